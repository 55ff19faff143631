#!/usr/bin/env bash
# Builds the R package's source tarball in build/r (installing what that needs when missing) and
# prints its path as its last line. The tarball carries its own copy of the C++ library's sources:
# R CMD check and R CMD INSTALL build it on a machine that sees nothing but the tarball.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh r-base-core r-cran-rcpp g++ make libmpfr-dev
version="$(sed -n 's/^project(flexfit VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
grep -qx "Version: $version" r/DESCRIPTION ||
  { echo "r-tarball.sh: r/DESCRIPTION does not have version $version" >&2; exit 1; }

out=build/r
stage="$out/flexfit"
rm -rf "$stage"
mkdir -p "$out"
cp -r r "$stage"
rm -f "$stage"/src/*.o "$stage"/src/*.so "$stage"/src/Makevars

# The library: its public header and the numerics behind it, and the results-file reading that
# flexfit-plot and the Python module share.
library="$stage/src/library"
mkdir -p "$library/include" "$library/src/plot" "$library/src/textio"
cp -r include/flexfit "$library/include/"
for part in math smoother derivatives analysis; do
  mkdir -p "$library/src/$part"
  cp src/$part/*.h src/$part/*.cpp "$library/src/$part/"
done
cp src/plot/results_file.h src/plot/results_file.cpp src/plot/plot_error.h src/plot/plot_error.cpp \
  "$library/src/plot/"
cp src/textio/free_form_reader.h src/textio/free_form_reader.cpp src/textio/connections.h \
  "$library/src/textio/"
cp LICENSE "$library/"

objects="$(cd "$stage/src" && find library -name '*.cpp' | LC_ALL=C sort | sed 's/\.cpp$/.o/' |
  tr '\n' ' ')"
# The version and the objects are filled in now; the flags by configure, where R installs it.
sed -i -e "s|@VERSION@|$version|" -e "s|@LIBRARY_OBJECTS@|$objects|" "$stage/src/Makevars.in"

# The registration of the compiled functions, from the binding's attributes.
Rscript -e 'Rcpp::compileAttributes(commandArgs(TRUE)[1])' "$stage" >/dev/null
(cd "$out" && R CMD build --no-build-vignettes flexfit >build.log) ||
  { cat "$out/build.log" >&2; exit 1; }
echo "$(pwd)/$out/flexfit_$version.tar.gz"

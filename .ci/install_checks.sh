#!/usr/bin/env bash
# CI: what a user gets. The Debian packages are built; the program is installed into a
# temporary prefix and the package unpacked into a temporary folder, and each runs --version,
# --help and the example session as an unprivileged user, with the same screen and results as
# the build tree the tests ran (build/test). A project of its own builds against the installed
# C++ library with find_package and with pkg-config, and runs; the installed Python module and
# the one of python3-flexfit import and fit, and so does the R package of r-cran-flexfit. Every
# manual page renders under man and mandoc without a warning; lintian finds no error in any of
# the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh man-db mandoc lintian pkgconf

reference=build/test/src/dialogue/flexfit
[ -x "$reference" ] || { echo "install_checks: run scripts/test.sh first" >&2; exit 1; }
reference="$(pwd)/$reference"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"  # the unprivileged user runs the programs below it

fail() {
  echo "install_checks: $*" >&2
  exit 1
}

# Runs "$@" as user nobody when root (the user the fault tests drop to), as it is otherwise.
unprivileged() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"
  else
    "$@"
  fi
}

# run_example PROGRAM EXAMPLES OUT [unprivileged]: the example session in a fresh copy of the
# folder EXAMPLES under OUT/work, its data file made read-only (the program only reads it);
# OUT/screen.txt holds the screen. Fails on a status other than 0, on anything written to
# standard error, or when the data file was changed.
run_example() {
  local program="$1" examples="$2" out="$3" as="${4:-}"
  mkdir -p "$out/work"
  cp -r "$examples" "$out/work/examples"
  [ -n "$as" ] && [ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$out/work"
  chmod a-w "$out/work/examples/growth.dat"
  local status=0
  (cd "$out/work" && $as "$program" <examples/session.txt >"$out/screen.txt" 2>"$out/errors.txt") ||
    status=$?
  [ "$status" -eq 0 ] || fail "$program: example session ended with status $status"
  [ ! -s "$out/errors.txt" ] || fail "$program wrote to standard error: $(cat "$out/errors.txt")"
  cmp -s "$out/work/examples/growth.dat" "$examples/growth.dat" || fail "$program changed the data"
}

run_example "$reference" examples "$scratch/reference"
"$reference" --version >"$scratch/reference/version.txt"
"$reference" --help >"$scratch/reference/help.txt"
grep -qE '^flexfit [0-9]+\.[0-9]+\.[0-9]+$' "$scratch/reference/version.txt" ||
  fail "--version printed: $(cat "$scratch/reference/version.txt")"

# check_program PROGRAM EXAMPLES NAME: --version, --help and the example session as the
# unprivileged user, each equal to the build tree's.
check_program() {
  local program="$1" examples="$2" out="$scratch/$3"
  run_example "$program" "$examples" "$out" unprivileged
  cmp "$out/screen.txt" "$scratch/reference/screen.txt" || fail "$3: the screen differs"
  cmp "$out/work/growth_rate.txt" "$scratch/reference/work/growth_rate.txt" ||
    fail "$3: the results differ"
  unprivileged "$program" --version >"$out/version.txt"
  cmp "$out/version.txt" "$scratch/reference/version.txt" || fail "$3: --version differs"
  unprivileged "$program" --help >"$out/help.txt"
  cmp "$out/help.txt" "$scratch/reference/help.txt" || fail "$3: --help differs"
  echo "$3: $(cat "$out/version.txt"), --help and the example session as the build tree's"
}

# The packages, built first: their build tree is also the one installed below.
bash scripts/package.sh | tee "$scratch/package.log"
package="$(tail -n 3 "$scratch/package.log" | head -n 1)"
python_package="$(tail -n 2 "$scratch/package.log" | head -n 1)"
r_package="$(tail -n 1 "$scratch/package.log")"
[ -f "$package" ] || fail "scripts/package.sh did not name the package flexfit: $package"
[ -f "$python_package" ] || fail "scripts/package.sh did not name python3-flexfit: $python_package"
[ -f "$r_package" ] || fail "scripts/package.sh did not name r-cran-flexfit: $r_package"

# cmake --install into a temporary prefix.
prefix="$scratch/prefix"
cmake --install build/package --prefix "$prefix" >/dev/null
for f in bin/flexfit share/doc/flexfit/README.md share/doc/flexfit/LICENSE \
  share/doc/flexfit/examples/growth.dat share/doc/flexfit/examples/session.txt; do
  [ -f "$prefix/$f" ] || fail "cmake --install left out $f"
done
for page in man/*.1; do
  cmp "$page" "$prefix/share/man/man1/${page#man/}" || fail "cmake --install: $page differs"
done
check_program "$prefix/bin/flexfit" "$prefix/share/doc/flexfit/examples" installed

# The C++ library from another project: the README's example program, built with
# find_package(flexfit 1.1 CONFIG) against the shared and the static library and with
# pkg-config; each prints a line a distinct age (14).
consumer="$scratch/consumer"
mkdir -p "$consumer"
awk '/^## Library/ { library = 1 } library && /^    #include <flexfit\/flexfit.h>/ { on = 1 }
     on && /^[^ ]/ { exit } on { sub(/^    /, ""); print }' README.md >"$consumer/main.cpp"
[ -s "$consumer/main.cpp" ] || fail "README.md has no C++ example in its Library section"
run_consumer() {
  "$1" >"$consumer/out.txt" || fail "$1 failed"
  [ "$(wc -l <"$consumer/out.txt")" -eq 14 ] || fail "$1 printed: $(cat "$consumer/out.txt")"
}
cmake -S .ci/consumer -B "$consumer/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCONSUMER_SOURCE="$consumer/main.cpp" >/dev/null ||
  fail "the consumer does not configure against $prefix"
cmake --build "$consumer/build" >/dev/null || fail "the consumer does not build against $prefix"
run_consumer "$consumer/build/consumer"
run_consumer "$consumer/build/consumer_static"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046  # pkg-config's words are the compiler's arguments
g++ -std=c++20 "$consumer/main.cpp" $(pkg-config --cflags --libs flexfit) \
  -Wl,-rpath,"$(pkg-config --variable=libdir flexfit)" -o "$consumer/pkg_config_consumer" ||
  fail "the consumer does not build with pkg-config"
run_consumer "$consumer/pkg_config_consumer"
unset PKG_CONFIG_PATH
echo "the README's C++ example: built with find_package (shared, static) and pkg-config, run"

# The Python module, from where cmake --install put it and from python3-flexfit unpacked; the
# example session's data, smoothed as the session does, gives the rates of its results file.
python_check() {
  PYTHONPATH="$1" /usr/bin/python3 - "$2" <<'PYTHON' || fail "the Python module under $1 failed"
import sys
import numpy as np
import flexfit
results = flexfit.read_results(sys.argv[1])
table = np.loadtxt(sys.argv[1].replace("growth_rate.txt", "examples/growth.dat"))
y = np.where(table[:, 1] > -998, table[:, 1], np.nan)
fit = flexfit.smooth(table[:, 0], y, derivative=1)
np.testing.assert_allclose(fit.estimate, results["DERIV"], rtol=1e-14)
print(f"flexfit {flexfit.__version__} from {flexfit.__file__}: the session's rates")
PYTHON
}
python_check "$prefix/lib/python3/dist-packages" "$scratch/reference/work/growth_rate.txt"

# The manual pages: rendered by man with nothing on standard error, NAME and SYNOPSIS
# present; mandoc's lint at the warning level passes.
for page in man/*.1; do
  MANWIDTH=80 man --warnings -l "$page" >"$scratch/page.txt" 2>"$scratch/page.err" ||
    fail "man -l $page failed"
  [ ! -s "$scratch/page.err" ] || fail "man --warnings -l $page: $(cat "$scratch/page.err")"
  grep -q '^NAME$' "$scratch/page.txt" || fail "$page has no NAME"
  grep -q '^SYNOPSIS$' "$scratch/page.txt" || fail "$page has no SYNOPSIS"
  mandoc -Tlint -W warning "$page" || fail "mandoc -Tlint -W warning $page"
  echo "$page: man and mandoc without a warning"
done

# The package unpacked, and its program run from there.
unpacked="$scratch/deb"
dpkg-deb -x "$package" "$unpacked"
chmod 755 "$unpacked"
for page in man/*.1; do
  zcat "$unpacked/usr/share/man/man1/${page#man/}.gz" | cmp - "$page" ||
    fail "the package's ${page#man/}.gz is not $page"
done
check_program "$unpacked/usr/bin/flexfit" "$unpacked/usr/share/doc/flexfit/examples" package
dpkg-deb -x "$python_package" "$scratch/python_deb"
python_check "$scratch/python_deb/usr/lib/python3/dist-packages" \
  "$scratch/reference/work/growth_rate.txt"

# The R package of r-cran-flexfit unpacked: the example session's data, smoothed as the session
# does, gives the rates of its results file, read by the package.
dpkg-deb -x "$r_package" "$scratch/r_deb"
R_LIBS="$scratch/r_deb/usr/lib/R/site-library" Rscript - "$scratch/reference/work/growth_rate.txt" \
  <<'R' || fail "the R package of $r_package failed"
results_path <- commandArgs(TRUE)[1]
library(flexfit)
stopifnot(startsWith(find.package("flexfit"), Sys.getenv("R_LIBS")))
results <- read_results(results_path)
table <- read.table(sub("growth_rate.txt", "examples/growth.dat", results_path, fixed = TRUE))
y <- ifelse(table[[2]] > -998, table[[2]], NA)
fit <- flexfit(table[[1]], y, derivative = 1)
stopifnot(isTRUE(all.equal(fit$estimate, results$DERIV, tolerance = 1e-14)))
cat("flexfit", as.character(packageVersion("flexfit")), "for R from r-cran-flexfit: the session's rates\n")
R

# lintian: errors fail the run; every other tag is shown.
for deb in "$package" "$python_package" "$r_package"; do
  cp "$deb" "$scratch/"
  lintian --fail-on error --display-level '>=pedantic' --info "$scratch/$(basename "$deb")" \
    >"$scratch/lintian.txt" 2>&1 || {
    cat "$scratch/lintian.txt"
    fail "lintian found errors in $deb"
  }
  grep -E '^[EWIPX]: ' "$scratch/lintian.txt" || echo "lintian: no tags on $(basename "$deb")"
done

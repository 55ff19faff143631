#!/usr/bin/env bash
# Builds the Debian packages flexfit, python3-flexfit and r-cran-flexfit in build/package
# (installing what that needs when missing) and prints their paths as its last three lines, in
# that order.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake ninja-build g++ libmpfr-dev dpkg-dev file python3-dev pybind11-dev python3-numpy \
  r-base-core r-cran-rcpp
arch="$(dpkg --print-architecture)"
if [ "$arch" != amd64 ]; then
  echo "package.sh: the package is built for amd64 only, and this machine is $arch" >&2
  exit 1
fi
# Debian's own build flags: stack protector, fortified functions, full RELRO. None of them
# touches the arithmetic.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
dir=build/package
# The Python module for Debian's python3, whatever python3 comes first on PATH.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DPython3_EXECUTABLE=/usr/bin/python3 \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir"
log="$dir/cpack.log"
(cd "$dir" && cpack -G DEB) | tee "$log"
# CPack names each file it wrote: "CPack: - package: PATH generated."
packages="$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log")"
grep '/flexfit_[^/]*\.deb$' <<<"$packages"
r_tarball="$(bash scripts/r-tarball.sh | tail -n 1)"
r_package="$(bash packaging/r_deb.sh "$r_tarball" "$dir")"
grep '/python3-flexfit_[^/]*\.deb$' <<<"$packages"
echo "$r_package"

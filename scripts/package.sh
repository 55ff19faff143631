#!/usr/bin/env bash
# Builds the Debian package of flexfit in build/package (installing what that needs when
# missing) and prints the package's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake ninja-build g++ libmpfr-dev dpkg-dev file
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
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir"
log="$dir/cpack.log"
(cd "$dir" && cpack -G DEB) | tee "$log"
# CPack names the file it wrote: "CPack: - package: PATH generated."
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log" | tail -n 1

#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test with CTest.
# FLEXFIT_SANITIZE=ON builds and runs them under AddressSanitizer and UBSan instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libbenchmark-dev libboost-dev libmpfr-dev \
  python3 python3-scipy time
sanitize="${FLEXFIT_SANITIZE:-OFF}"
dir=build/test
[ "$sanitize" = ON ] && dir=build/sanitize
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEXFIT_SANITIZE="$sanitize" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds everything (installing what is missing) and runs every test with CTest.
# FLEXFIT_SANITIZE=ON builds and runs them under AddressSanitizer and UBSan instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libbenchmark-dev libboost-dev libmpfr-dev \
  python3 python3-numpy python3-scipy python3-gmpy2 python3-mpmath time
# The Python module and its tests: pybind11 to build it, pytest, Dask for the example.
bash scripts/install-deps.sh python3-dev pybind11-dev python3-pytest python3-dask python3-distributed
# The plot tests read SVG, PNG and PDF pictures and check the manual page; they need gnuplot.
bash scripts/install-deps.sh libxml2-dev libpng-dev poppler-utils man-db mandoc
bash scripts/install-gnuplot.sh
sanitize="${FLEXFIT_SANITIZE:-OFF}"
dir=build/test
[ "$sanitize" = ON ] && dir=build/sanitize
# Line tables are all a failing test needs from the debugger (full debug information was a third
# of the build's time); the sanitizers' build at -O1, their usual level, compiles in two thirds of
# the time of -O2 and runs the tests nearly as fast.
flags="-O2 -g1 -DNDEBUG"
[ "$sanitize" = ON ] && flags="-O1 -g1 -DNDEBUG"
# Debian's Python, which has the modules installed above (another python3 may come first on PATH).
# The surveys and benchmarks, which no test runs, only with FLEXFIT_BY_HAND_PROGRAMS=ON.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEXFIT_SANITIZE="$sanitize" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  -DFLEXFIT_BY_HAND_PROGRAMS="${FLEXFIT_BY_HAND_PROGRAMS:-OFF}" \
  -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$dir"
# CTEST_PARALLEL_LEVEL, when set, limits the tests run at once (a machine shared with others).
ctest --test-dir "$dir" --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"

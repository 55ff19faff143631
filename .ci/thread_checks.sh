#!/usr/bin/env bash
# CI: the library called from 8 threads at once (tests/analysis/threads_test.cpp), built with
# ThreadSanitizer in build/tsan; a data race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake ninja-build g++ libgtest-dev libmpfr-dev
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLEXFIT_SANITIZE_THREAD=ON \
  -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build build/tsan --target library_threads_test
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build/tsan -R '^Threads\.' --output-on-failure

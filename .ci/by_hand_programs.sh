#!/usr/bin/env bash
# CI: the programs run by hand (the surveys beside the accuracy tests, the benchmarks), which no
# test runs and the README's test command leaves out, built in the test build (build/test, left
# by scripts/test.sh) so that they keep compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/test/build.ninja ] || { echo "by_hand_programs: run scripts/test.sh first" >&2; exit 1; }
cmake -S . -B build/test -DFLEXFIT_BY_HAND_PROGRAMS=ON >/dev/null
cmake --build build/test

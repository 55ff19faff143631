#!/usr/bin/env bash
# CI: the programs run by hand (the surveys beside the accuracy tests, the benchmarks), which no
# test runs and the README's test command leaves out, built in the test build (build/test, left
# by scripts/test.sh) so that they keep compiling. Only that is checked here, so they are compiled
# without optimization (at -O2 the benchmarks' candidate number types alone take minutes); a
# build for running them leaves FLEXFIT_BY_HAND_COMPILE_OPTIONS empty.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/test/build.ninja ] || { echo "by_hand_programs: run scripts/test.sh first" >&2; exit 1; }
cmake -S . -B build/test -DFLEXFIT_BY_HAND_PROGRAMS=ON "-DFLEXFIT_BY_HAND_COMPILE_OPTIONS=-O0;-g0" \
  >/dev/null
cmake --build build/test

#!/usr/bin/env bash
# CI: the test suite of the optimised build (build/test, left by scripts/test.sh) once more with
# glibc's FMA and AVX variants of its mathematical functions turned off, where that changes
# glibc's own exp on this CPU; elsewhere it says why it does not run.
set -euo pipefail
cd "$(dirname "$0")/.."
plain=glibc.cpu.hwcaps=-AVX2,-FMA,-AVX,-FMA4
probe=build/test/tests/reproducibility/glibc_exp_digest
[ -x "$probe" ] || { echo "plain_variants: run scripts/test.sh first" >&2; exit 1; }
if [ "$(GLIBC_TUNABLES='' "$probe")" = "$(GLIBC_TUNABLES="$plain" "$probe")" ]; then
  echo "plain_variants: skipped: GLIBC_TUNABLES=$plain does not change glibc's own exp on" \
    "this machine (no FMA or AVX2 variant to turn off)"
  exit 0
fi
echo "plain_variants: the test suite again with GLIBC_TUNABLES=$plain"
GLIBC_TUNABLES="$plain" ctest --test-dir build/test --output-on-failure \
  -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"

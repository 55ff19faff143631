#!/usr/bin/env bash
# Peak memory of one library call, measured with GNU time: the fit alone (SPAR at t = 2.5), the
# same fit with the spline's first derivative and its limits, and the fit then evaluate with
# limits at 10 n points; NORDER 2, 4, 10 at n = 1e5 (or the n given), with the ratios to the fit.
# Usage: bench/spline_peak_rss.sh [n]   (builds spline_memory in build/bench-release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
n="${1:-100000}"
bash "$root/scripts/install-deps.sh" time
cmake -S "$root" -B "$root/build/bench-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=ON -DFLEXFIT_BY_HAND_PROGRAMS=ON >/dev/null
cmake --build "$root/build/bench-release" --target spline_memory >/dev/null
bin="$root/build/bench-release/bench/spline_memory"
peak() {
  /usr/bin/time -v "$bin" "$@" 2>&1 >/dev/null |
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p'
}
printf '%-7s %8s %12s %12s %12s %8s %8s\n' NORDER n "fit (KB)" "spline (KB)" "evaluate" ratio "eval/fit"
for norder in 2 4 10; do
  fit=$(peak fit "$norder" "$n")
  spline=$(peak spline "$norder" "$n")
  evaluate=$(peak evaluate "$norder" "$n")
  printf '%-7s %8s %12s %12s %12s %8.2f %8.2f\n' "$norder" "$n" "$fit" "$spline" "$evaluate" \
    "$(echo "$spline / $fit" | bc -l)" "$(echo "$evaluate / $fit" | bc -l)"
done

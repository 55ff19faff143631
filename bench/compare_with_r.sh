#!/usr/bin/env bash
# compare_with_r.sh - FLEXFIT's GCV fit at NORDER 2 against R's smooth.spline, side by side.
#
# Like for like: NORDER 2 is the cubic smoothing spline (penalty on the second derivative), which
# is what smooth.spline fits; all.knots = TRUE puts a knot at every x, as FLEXFIT does (without
# it R uses fewer knots once there are more than 49 distinct x); cv = FALSE chooses the smoothing
# by GCV, method 3 here. Both fit the same bits (write_bench_data, unit weights, no ties), on the
# same core, and both sides count CPU time. Ours is BM_Fit/3/2/n: one SMOOTH call as the dialogue
# makes it, the search from its default start.
# What differs: R searches its own range of its own smoothing parameter with its own tolerance,
# so it makes its own number of trial fits (shown) and stops at a slightly different DF (both
# shown). R's default range ends at spar = 1.5, and on the larger set the GCV minimum lies past
# it: R then returns the fit at the end of its range (DF near 100 where the minimum has about
# 18), so a second row raises the top to 3 (control.spar = list(high = 3)), where R reaches the
# minimum that FLEXFIT finds. R's call also checks and sorts x and builds its result object;
# ours has the points sorted and merged before the call, as the dialogue does.
# For reference only, not like for like: a second derivative as each program gives it. R
# differentiates its cubic fit twice (predict(fit, x, deriv = 2)); FLEXFIT's answer to
# derivative order 2 is a fit at NORDER 4 (penalty on the fourth derivative) followed by its
# derivative step (BM_FitAndDerive/3/4/n).
#
# Usage: bench/compare_with_r.sh   Environment: BENCH_CPU (the core, default the last one),
# ROUNDS (default 5), SECONDS_PER_CASE (CPU seconds per case and round on each side, default 1).
# Each round runs R and ours once each, in turn (which goes first alternates); the ratio ours / R
# is formed per round, and the median over the rounds is printed with the smallest and largest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cpu="${BENCH_CPU:-$(($(nproc) - 1))}"
rounds="${ROUNDS:-5}"
seconds="${SECONDS_PER_CASE:-1}"

bash "$root/scripts/install-deps.sh" cmake ninja-build g++ libmpfr-dev libbenchmark-dev \
  libgtest-dev libboost-dev r-base-core python3

# The Release benchmark binary, in a build folder of its own (ninja leaves it alone when current).
# The benchmarks link the tests' support (the seed's smoother, their baseline), so the build
# keeps its tests configured; only the two programs are built.
build="$root/build/bench-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLEXFIT_BY_HAND_PROGRAMS=ON \
  >/dev/null
cmake --build "$build" -j 6 --target smoother_smooth_bench write_bench_data >/dev/null
bench="$build/bench/smoother_smooth_bench"

work="$(mktemp -d -t flexfit_compare_r.XXXXXX)"  # in $TMPDIR, or /tmp
trap 'rm -rf "$work"' EXIT
sizes=(1000 10000)
files=()
for n in "${sizes[@]}"; do
  "$build/bench/write_bench_data" "$n" "$work/data_$n.bin"
  files+=("$work/data_$n.bin")
done
filter='^BM_Fit/3/2/(1000|10000)$|^BM_FitAndDerive/3/4/(1000|10000)$'

run_r() {
  taskset -c "$cpu" Rscript "$root/bench/time_smooth_spline.R" "$seconds" "${files[@]}" \
    | sed "s/^/$1 /" >>"$work/r.txt"
}
run_ours() {
  taskset -c "$cpu" "$bench" --benchmark_filter="$filter" --benchmark_min_time="$seconds" \
    --benchmark_format=json --benchmark_out="$work/ours_$1.json" >/dev/null 2>&1
}
echo "$(Rscript -e 'cat(R.version.string)') and $(basename "$bench"), pinned to CPU $cpu;" \
  "$rounds rounds of $seconds s per case and side"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then run_r "$r" && run_ours "$r"; else run_ours "$r" && run_r "$r"; fi
done

/usr/bin/python3 - "$work" "$rounds" <<'EOF'
import json, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
r_ms, r_info = {}, {}
for line in open(f"{work}/r.txt"):
    rnd, _, kind, n, ms, calls, df, trials = line.split()
    r_ms.setdefault((kind, int(n)), {})[int(rnd)] = float(ms)
    r_info[(kind, int(n))] = (float(df), int(trials))
ours_ms, ours_info = {}, {}
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
for rnd in range(1, rounds + 1):
    for b in json.load(open(f"{work}/ours_{rnd}.json"))["benchmarks"]:
        ours_ms.setdefault(b["name"], {})[rnd] = b["cpu_time"] * scale[b["time_unit"]]
        ours_info[b["name"]] = (b["df"], int(b["ier"]) or int(b.get("derive_ier", 0)))
cases = [("GCV fit, cubic", "fit", "BM_Fit/3/2/{}"),
         ("GCV fit, R's spar up to 3", "fit_high3", "BM_Fit/3/2/{}"),
         ("reference: 2nd derivative", "fit_deriv2", "BM_FitAndDerive/3/4/{}")]
print(f"{'case':27} {'n':>6} {'ours ms':>9} {'R ms':>8} {'ours/R':>7} {'(min..max)':>14}"
      f" {'DF ours':>8} {'DF R':>7} {'R trials':>8}")
for label, kind, name in cases:
    for n in (1000, 10000):
        ours, r = ours_ms[name.format(n)], r_ms[(kind, n)]
        ratios = [ours[i] / r[i] for i in range(1, rounds + 1)]
        df, ier = ours_info[name.format(n)]
        note = "" if ier == 0 else f"  ours failed (ier {ier}): no measure"
        print(f"{label:27} {n:>6} {statistics.median(ours.values()):9.2f}"
              f" {statistics.median(r.values()):8.2f} {statistics.median(ratios):7.2f}"
              f" {min(ratios):6.2f}..{max(ratios):<6.2f} {df:8.3f} {r_info[(kind, n)][0]:7.3f}"
              f" {r_info[(kind, n)][1]:8d}{note}")
print("ours/R: CPU time per call, per round, median over the rounds;"
      " below 1 means FLEXFIT is faster.")
EOF

#!/usr/bin/env bash
# compare_with_mgcv.sh - the fitted spline with limits at the data points: FLEXFIT's Python call
# against mgcv's penalized regression spline with standard errors, side by side.
#
# Ours: flexfit.smooth(x, y, estimate="spline", t=2): NORDER 2 (the cubic smoothing spline, a
# knot at every x), SPAR by GCV, the fitted curve with its limits (sampling kind, sigma^2 = CV)
# at every point. mgcv's: gam(y ~ s(x, bs = "cr", k = 200)), a cubic regression spline of 200
# knots chosen by GCV (its default), then predict(fit, se.fit = TRUE) at the data points. Not
# the same fit (mgcv's basis is a low-rank one; ours is exact), but the same question: a smooth
# curve by GCV with its pointwise standard errors. Both read the same bits (write_bench_data,
# unit weights, no ties), run on the same core, count CPU time and include their language's
# call overhead.
#
# Usage: bench/compare_with_mgcv.sh   Environment: BENCH_CPU (the core, default the last one),
# ROUNDS (default 5), SECONDS_PER_CASE (CPU seconds per case and round on each side, default 2).
# Each round runs R and ours once each, in turn (which goes first alternates); the ratio ours / R
# is formed per round, and the median over the rounds is printed with the smallest and largest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cpu="${BENCH_CPU:-$(($(nproc) - 1))}"
rounds="${ROUNDS:-5}"
seconds="${SECONDS_PER_CASE:-2}"

bash "$root/scripts/install-deps.sh" cmake ninja-build g++ libmpfr-dev libbenchmark-dev \
  libgtest-dev libboost-dev python3 python3-dev pybind11-dev python3-numpy r-base-core \
  r-cran-mgcv

# The Release module and data writer, in a build folder of their own (ninja leaves them alone
# when current).
build="$root/build/bench-release"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
fi
if ! out="$(cmake --build "$build" -j 3 --target flexfit_python write_bench_data 2>&1)"; then
  echo "$out" >&2
  exit 1
fi

work="$(mktemp -d -t flexfit_compare_mgcv.XXXXXX)"  # in $TMPDIR, or /tmp
trap 'rm -rf "$work"' EXIT
sizes=(10000 100000)
files=()
for n in "${sizes[@]}"; do
  "$build/bench/write_bench_data" "$n" "$work/data_$n.bin"
  files+=("$work/data_$n.bin")
done

run_r() {
  taskset -c "$cpu" Rscript "$root/bench/time_mgcv.R" "$seconds" "${files[@]}" \
    | sed "s/^/$1 /" >>"$work/times.txt"
}
run_ours() {
  # One thread for numpy's BLAS too, though the call uses none.
  OPENBLAS_NUM_THREADS=1 PYTHONPATH="$build/python" taskset -c "$cpu" /usr/bin/python3 \
    "$root/bench/time_flexfit_spline.py" "$seconds" "${files[@]}" | sed "s/^/$1 /" \
    >>"$work/times.txt"
}
echo "$(Rscript -e 'cat(R.version.string, "mgcv", format(packageVersion("mgcv")))')" \
  "and flexfit $(PYTHONPATH="$build/python" /usr/bin/python3 -c 'import flexfit; print(flexfit.__version__)'),"\
  "pinned to CPU $cpu; $rounds rounds of $seconds s per case and side"
for ((r = 1; r <= rounds; r++)); do
  if ((r % 2)); then run_r "$r" && run_ours "$r"; else run_ours "$r" && run_r "$r"; fi
done

/usr/bin/python3 - "$work/times.txt" "$rounds" <<'PY'
import statistics, sys
path, rounds = sys.argv[1], int(sys.argv[2])
ms, df = {}, {}
for line in open(path):
    rnd, side, n, t, calls, d = line.split()
    ms.setdefault((side, int(n)), {})[int(rnd)] = float(t)
    df[(side, int(n))] = float(d)
print(f"{'n':>7} {'ours ms':>9} {'mgcv ms':>9} {'ours/mgcv':>10} {'(min..max)':>14}"
      f" {'DF ours':>8} {'EDF mgcv':>9}")
for n in sorted({n for _, n in ms}):
    ours, r = ms[("ours", n)], ms[("R", n)]
    ratios = [ours[i] / r[i] for i in range(1, rounds + 1)]
    print(f"{n:>7} {statistics.median(ours.values()):9.2f} {statistics.median(r.values()):9.2f}"
          f" {statistics.median(ratios):10.3f} {min(ratios):6.3f}..{max(ratios):<6.3f}"
          f" {df[('ours', n)]:8.3f} {df[('R', n)]:9.3f}")
print("ours/mgcv: CPU time per call, per round, median over the rounds;"
      " below 1 means FLEXFIT is faster.")
PY

#!/usr/bin/env bash
# Peak memory of flexfit on huge inputs, measured with GNU time: a 100 MB data file of records,
# a 100 MB data file that is one line, a 10 MB line, and a small file for comparison. The program
# holds fixed tables only, so the figures should not grow with the input.
# Usage: bench/peak_rss.sh [path/to/flexfit]   (default: builds build/release/src/dialogue/flexfit)
# With LIMITS_POINTS=n set, it measures instead the memory of the confidence limits: one GCV
# fit of n distinct points through the library at NORDER 2, 3 and 4, without and with limits,
# and the bytes a point the fit and the limits take (n = 1e5 takes minutes at NORDER 2, hours
# above: the limits' time is quadratic in n, their memory linear, so that the bytes a point at
# 1e4 and 2e4 serve; LIMITS_ORDERS="0 1" picks the derivative orders). Measured at 2e4: fit 359,
# 481 and 597 bytes a point at NORDER 2, 3 and 4, limits 133, 960 and 1350 (at 1e4 362, 471 and
# 594 against 116, 1000 and 1372); from NORDER 3 on nearly every row is formed in double-double
# at these n, whose smoother, estimate operator and block of eight rows are most of it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-}"
if [ -z "$bin" ]; then
  bash "$root/scripts/install-deps.sh" cmake ninja-build g++ time
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$root/build/release" --target flexfit >/dev/null
  bin="$root/build/release/src/dialogue/flexfit"
fi
bin="$(realpath "$bin")"
work="$(mktemp -d -t flexfit_peak_rss.XXXXXX)"  # in $TMPDIR, or /tmp
trap 'rm -rf "$work"' EXIT
cd "$work"

# Records "i y" with 1000 distinct X values, then repeated up to the size asked for.
records() {
  awk -v bytes="$1" 'BEGIN { n = 0; while (n < bytes) { s = (NR % 1000 + 1) " " (NR * 7 % 13) "\n";
    printf "%s", s; n += length(s); NR++ } }'
}

if [ -n "${LIMITS_POINTS:-}" ]; then
  # Through the library (the program holds at most 1000 observations): the Python module of
  # PYTHONPATH, by default the test build's.
  export PYTHONPATH="${PYTHONPATH:-$root/build/test/python}"
  cat >limits.py <<'PY'
import sys, numpy as np, flexfit
n, order, limits = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "1"
x = np.linspace(0, 10, n)
y = np.sin(x) + 0.3 * x + np.random.default_rng(1).normal(0, .2, n)
flexfit.smooth(x, y, derivative=order, t=2.0 if limits else None)
PY
  rss() {
    /usr/bin/time -v /usr/bin/python3 limits.py "$@" 2>time.txt >/dev/null
    sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' time.txt
  }
  n="$LIMITS_POINTS"
  base=$(rss 100 0 0)
  printf '%-6s %8s %12s %12s %14s %14s\n' NORDER points "fit (KB)" "limits (KB)" "fit B/pt" \
    "limits B/pt"
  for order in ${LIMITS_ORDERS:-0 1 2}; do
    fit=$(rss "$n" "$order" 0)
    limits=$(rss "$n" "$order" 1)
    printf '%-6s %8s %12s %12s %14s %14s\n' $((order + 2)) "$n" "$fit" "$limits" \
      $(((fit - base) * 1024 / n)) $(((limits - fit) * 1024 / n))
  done
  exit 0
fi

records 1000 >small.txt
records $((100 << 20)) >records_100mb.txt
{ head -c $((100 << 20)) /dev/zero | tr '\0' '7'; printf '\n'; records 20000; } >line_100mb.txt
{ printf '1 2 '; head -c $((10 << 20)) /dev/zero | tr '\0' '9'; printf '\n'; records 20000; } >line_10mb.txt

# One analysis with the GCV search, then a normal end.
answers=$'\n%s\n1\n-99\nyes\n1\n0\n3\n\nno\nout.txt\nno\n'
printf '%-18s %10s %14s %8s\n' "data file" "bytes" "peak RSS (KB)" "seconds"
for f in small.txt records_100mb.txt line_100mb.txt line_10mb.txt; do
  # shellcheck disable=SC2059
  printf "$answers" "$f" >keys.txt
  /usr/bin/time -v "$bin" <keys.txt >screen.txt 2>time.txt
  rss=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' time.txt)
  wall=$(sed -n 's/^[[:space:]]*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' time.txt)
  printf '%-18s %10s %14s %8s\n' "$f" "$(stat -c %s "$f")" "$rss" "$wall"
  grep -q '^data set?' screen.txt || { echo "run on $f did not end normally:"; tail -3 screen.txt; }
done

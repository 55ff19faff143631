#!/usr/bin/env bash
# Peak memory of flexfit on huge inputs, measured with GNU time: a 100 MB data file of records,
# a 100 MB data file that is one line, a 10 MB line, and a small file for comparison. The program
# holds fixed tables only, so the figures should not grow with the input.
# Usage: bench/peak_rss.sh [path/to/flexfit]   (default: builds build/release/src/dialogue/flexfit)
# With LIMITS_POINTS=n set, it measures instead the memory of the confidence limits: one GCV
# analysis of n distinct points at NORDER 2, 3 and 4, without and with limits, and the bytes a
# point the limits add beside those of the fit (n = 1e5 takes minutes at NORDER 2, far longer
# above: the limits' time is quadratic in n; LIMITS_ORDERS="0 1" picks the derivative orders).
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
  n="$LIMITS_POINTS"
  awk -v n="$n" 'BEGIN { for (i = 1; i <= n; i++) printf "%.17g %.17g\n", i * 10 / n, sin(i * 10 / n) + (i * 7919 % 13) / 30 }' >points.txt
  printf '%-6s %12s %18s %18s %14s\n' "NORDER" "points" "fit RSS (KB)" "limits RSS (KB)" "limits B/pt"
  for order in ${LIMITS_ORDERS:-0 1 2}; do
    printf '\npoints.txt\n1\n-99\nyes\n1\n%d\n3\n\nno\nfit.txt\nno\n' "$order" >keys.txt
    /usr/bin/time -v "$bin" <keys.txt >screen.txt 2>time.txt
    fit=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' time.txt)
    printf '\npoints.txt\n1\n-99\nyes\n1\n%d\n3\n\nyes\n2\nlimits.txt\nno\n' "$order" >keys.txt
    /usr/bin/time -v "$bin" <keys.txt >screen.txt 2>time.txt
    limits=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' time.txt)
    grep -q '^data set?' screen.txt || { echo "run at order $order did not end normally:"; tail -3 screen.txt; }
    printf '%-6s %12s %18s %18s %14s\n' $((order + 2)) "$n" "$fit" "$limits" \
      $(((limits - fit) * 1024 / n))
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

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) in build/fuzz and runs each
# for SECONDS (default 60), all at once, from the seeds in fuzz/corpus/<target>/.
# Exits 0 when no target found anything, 1 otherwise; findings land in build/fuzz/findings/.
# FUZZ_JOBS=N runs N fuzzing processes per target (default 1).
set -euo pipefail
seconds="${1:-60}"
jobs="${FUZZ_JOBS:-1}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/install-deps.sh libmpfr-dev  # the program's correctly rounded functions

bash scripts/install-deps.sh clang cmake ninja-build
# libFuzzer and the sanitizers come with the runtime of the clang that is installed.
bash scripts/install-deps.sh "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
build="$root/build/fuzz"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLEXFIT_FUZZ=ON -DFLEXFIT_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
targets=(fuzz_free_form_input fuzz_number_text fuzz_whole_program)
cmake --build "$build" --target "${targets[@]}"

# Longer inputs for the whole program, so a data file can hold more than 1000 records.
declare -A max_len=([fuzz_free_form_input]=2048 [fuzz_number_text]=10 [fuzz_whole_program]=12000)
declare -A dict=([fuzz_free_form_input]=free_form_input.dict [fuzz_whole_program]=whole_program.dict)

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
findings="$build/findings"
mkdir -p "$findings"
rm -rf "${findings:?}"/*
# Scratch files and sandboxes of the targets; a fuzzing process killed at the time limit
# cannot remove its own.
export FLEXFIT_FUZZ_TMP="$build/tmp"
mkdir -p "$FLEXFIT_FUZZ_TMP"
pids=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"  # new inputs go here, the committed seeds stay as they are
  logs="$build/logs/$t"
  mkdir -p "$work" "$logs"
  rm -rf "${logs:?}"/*
  words=()
  [ -n "${dict[$t]:-}" ] && words=(-dict="$root/fuzz/${dict[$t]}")
  # Fork mode goes on after a finding, so one run collects every fault it can reach.
  (
    cd "$logs"
    exec "$build/fuzz/$t" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len="${max_len[$t]}" \
      -artifact_prefix="$findings/$t-" "${words[@]}" "$work" "$root/fuzz/corpus/$t" \
      </dev/null >run.log 2>&1
  ) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  wait "${pids[$i]}" || true  # the verdict comes from the findings folder
  log="$build/logs/$t/run.log"
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
  execs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
  secs=$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$last")
  rate=$(( ${execs:-0} / (${secs:-0} > 0 ? ${secs:-1} : 1) ))
  found=$(find "$findings" -name "$t-*" | wc -l)
  echo "$t: ${execs:-0} executions, ${rate:-0} exec/s, $found finding(s)"
  if [ "$found" -gt 0 ] || [ -z "$last" ]; then
    status=1
    grep -h -B2 -A12 -E '^FINDING|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
      "$log" "$build"/logs/"$t"/*/*.log 2>/dev/null | head -80 || true
  fi
done
find "$findings" -type f | sed 's/^/finding: /'
rm -rf "${FLEXFIT_FUZZ_TMP:?}"/*
exit "$status"

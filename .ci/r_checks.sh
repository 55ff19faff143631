#!/usr/bin/env bash
# CI: the R package. scripts/install-r.sh installs it; its source tarball, with that installation,
# passes R CMD check --no-manual with no error and no warning (the notes are shown); its tests
# ran, none skipped, the comparison with the Python module of build/test included; and in a new R
# process the motorcycle example fits, draws and predicts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh r-base-core r-cran-rcpp r-cran-testthat r-cran-mass

fail() {
  echo "r_checks: $*" >&2
  exit 1
}

python_path="$(pwd)/build/test/python"
[ -f "$python_path/flexfit/__init__.py" ] || fail "run scripts/test.sh first (no Python module)"
tarball="$(bash scripts/r-tarball.sh | tail -n 1)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

export FLEXFIT_PYTHONPATH="$python_path" FLEXFIT_PYTHON=/usr/bin/python3
export MAKEFLAGS="${MAKEFLAGS:--j$(nproc)}"
# The one install command, into a library of its own, keeping the objects' symbol tables as R CMD
# check's own installation does for its check of the compiled code; R CMD check then checks that
# installation and its log, as a check farm does, rather than compiling the package again.
_R_SHLIB_BUILD_OBJECTS_SYMBOL_TABLES_=TRUE bash scripts/install-r.sh "$scratch/library" \
  >"$scratch/install.log" 2>&1 || {
  cat "$scratch/install.log"
  fail "scripts/install-r.sh failed"
}
(cd "$scratch" && R CMD check --no-manual --install="check:$scratch/install.log" \
  --library="$scratch/library" "$tarball" >check.out 2>&1) || {
  cat "$scratch/check.out"
  cat "$scratch"/flexfit.Rcheck/tests/testthat.Rout.fail 2>/dev/null || true
  fail "R CMD check failed"
}
log="$scratch/flexfit.Rcheck/00check.log"
if grep -E ' \.\.\. (WARNING|ERROR)' "$log"; then
  cat "$log"
  fail "R CMD check found warnings or errors"
fi
grep -E -A8 ' \.\.\. NOTE' "$log" || echo "R CMD check: no notes"
summary_line="$(grep -E '^\[ FAIL [0-9]+ \| WARN [0-9]+ \| SKIP [0-9]+ \| PASS [0-9]+ \]' \
  "$scratch/flexfit.Rcheck/tests/testthat.Rout" | tail -n 1)"
echo "R tests: $summary_line"
# Every test runs; the one skip allowed is that of the spline calls against a Python module that
# cannot make them (no evaluate), and only while the module has none.
skips=0
if ! PYTHONPATH="$python_path" /usr/bin/python3 -c 'import flexfit; flexfit.Fit.evaluate' 2>/dev/null; then
  echo "r_checks: the Python module has no evaluate: its comparison of the spline's calls is skipped"
  skips=1
fi
[[ "$summary_line" =~ ^\[\ FAIL\ 0\ \|\ WARN\ 0\ \|\ SKIP\ $skips\ \| ]] ||
  fail "the R tests did not all run and pass"

# The example in a new R process, from the library the install command made above.
# shellcheck disable=SC2016  # R code, not shell
(cd "$scratch" && R_LIBS="$scratch/library" Rscript -e 'library(flexfit); fit <- flexfit(MASS::mcycle$times, MASS::mcycle$accel, derivative = 1, estimate = "spline", t = 2); plot(fit); predict(fit, seq(0, 60, 0.5))' >example.txt 2>&1) ||
  { cat "$scratch/example.txt"; fail "the motorcycle example failed"; }
[ -s "$scratch/Rplots.pdf" ] || fail "the motorcycle example drew nothing"
rows="$(grep -cE '^[0-9]+ +[0-9.]+ ' "$scratch/example.txt")"
[ "$rows" -eq 121 ] || fail "predict printed $rows rows, not 121: $(cat "$scratch/example.txt")"
echo "the motorcycle example: fitted, drawn, predicted at 121 points"

#!/usr/bin/env bash
# Fails when the program imports a function of glibc's libm other than those whose result is
# exact or correctly rounded by IEEE 754 (the square root, rounding to whole numbers, ...):
# glibc picks CPU-dependent variants of the others (exp, log, cos, pow, ...) that differ in the
# last bit. Such functions belong in src/math/domain_functions.cpp, through MPFR.
# Usage: libm_imports_check.sh PROGRAM (or a shared library)
set -euo pipefail
program="$1"
libm="$(ldd "$program" | awk '$1 ~ /^libm\.so/ {print $3}')"
[ -f "$libm" ] || { echo "no libm among the libraries of $program"; exit 1; }
exact='sqrt|fabs|copysign|floor|ceil|trunc|round|lround|llround|rint|lrint|llrint|nearbyint'
exact+='|fmin|fmax|fmod|remainder|remquo|frexp|ldexp|scalbn|scalbln|modf|nextafter|nexttoward'
exact+='|ilogb|logb'
functions="$(nm -D --defined-only "$libm" | awk '{sub(/@.*/, "", $3); print $3}' | sort -u)"
imports="$(nm -D --undefined-only "$program" | awk '{sub(/@.*/, "", $2); print $2}' | sort -u)"
found="$(comm -12 <(echo "$functions") <(echo "$imports") | grep -vxE "($exact)[fl]?" || true)"
if [ -n "$found" ]; then
  echo "$program imports from libm: $(echo $found)"
  exit 1
fi
echo "$program imports from libm only: $(comm -12 <(echo "$functions") <(echo "$imports") | tr '\n' ' ')"

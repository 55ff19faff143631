#!/usr/bin/env bash
# Installs the R package flexfit from this clone, building what it needs (R, Rcpp, the compiler
# and MPFR are installed when missing): into the folder given, else R's site library
# (/usr/local/lib/R/site-library) as root and the user's own library (R_LIBS_USER) otherwise.
# MAKEFLAGS, when set, is passed on (for example -j4 to compile four files at once).
set -euo pipefail
cd "$(dirname "$0")/.."
tarball="$(bash scripts/r-tarball.sh | tail -n 1)"
library="${1:-}"
if [ -z "$library" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    library=/usr/local/lib/R/site-library
  else
    library="$(Rscript -e 'cat(path.expand(Sys.getenv("R_LIBS_USER")))')"
  fi
fi
mkdir -p "$library"
export MAKEFLAGS="${MAKEFLAGS:--j$(nproc)}"
R CMD INSTALL --library="$library" "$tarball"
echo "flexfit installed in $library"

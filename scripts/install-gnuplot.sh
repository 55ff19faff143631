#!/usr/bin/env bash
# Installs gnuplot-nox unless a gnuplot with the pngcairo, pdfcairo and svg terminals is on PATH
# already: gnuplot-nox conflicts with the desktop gnuplot packages and would remove them.
set -euo pipefail
if command -v gnuplot >/dev/null &&
  gnuplot -d -e 'set terminal pngcairo; set terminal pdfcairo; set terminal svg' \
    </dev/null >/dev/null 2>&1; then
  exit 0
fi
bash "$(dirname "$0")/install-deps.sh" gnuplot-nox

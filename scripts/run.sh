#!/usr/bin/env bash
# Builds flexfit and flexfit-plot (installing the build tools and gnuplot when missing) and
# starts flexfit.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake ninja-build g++ libmpfr-dev
bash scripts/install-gnuplot.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target flexfit flexfit-plot
exec build/release/src/dialogue/flexfit "$@"

#!/usr/bin/env bash
# Builds flexfit (installing the build tools when missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh cmake ninja-build g++
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/release --target flexfit
exec build/release/src/dialogue/flexfit "$@"

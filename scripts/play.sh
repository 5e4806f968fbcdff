#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAMBELORINA_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target tambelorina
exec build/src/app/tambelorina "$@"

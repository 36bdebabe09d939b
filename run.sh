#!/usr/bin/env bash
# Builds the game and its data and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRAVEL_TESTS=OFF >/dev/null
cmake --build build/release --target ostravel
exec build/release/ostravel

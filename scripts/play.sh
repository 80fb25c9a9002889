#!/usr/bin/env bash
# Builds Slowshot (release) and starts the game in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target slowshot
exec build/release/app/slowshot "$@"

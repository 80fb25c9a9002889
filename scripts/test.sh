#!/usr/bin/env bash
# Builds Slowshot with its tests (debug) and runs every test, headless.
set -euo pipefail
cd "$(dirname "$0")/.."
# Includes run down the game's layers (README, Architecture); a file reaching up fails before the build.
scripts/check-layers.sh
scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
# Tests never touch the player's save or sound card: a private home, offscreen video, silent audio.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0
ctest --preset debug -j "$(nproc)"
# The shipped level pack must pass its own check (missing templates, unwired areas, spawn points...).
build/debug/app/slowshot --log-level warning levels check

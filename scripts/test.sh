#!/usr/bin/env bash
# Builds Slowshot with its tests and runs every test, headless: first the debug build, then the whole suite
# again under the address and undefined-behaviour sanitizers (the asan preset), leaks included. CI runs
# exactly this. Both builds go through ccache, so a run after a small change rebuilds little.
set -euo pipefail
cd "$(dirname "$0")/.."
# Includes run down the game's layers (README, Architecture); a file reaching up fails before the build.
scripts/check-layers.sh
scripts/install-deps.sh
# Every C++ source is laid out as .clang-format says (scripts/check-format.sh --fix lays them out).
scripts/check-format.sh
jobs="$(nproc)"

# Tests never touch the player's save or sound card: a private home, offscreen video, silent audio.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0

cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug -j "$jobs"
# The shipped level packs must pass their own check (missing templates, unwired areas, spawn points...), and
# the bot must win every level under two seeds.
build/debug/app/slowshot --log-level warning levels check --play --seeds 2

# The game as scripts/play.sh builds it (release): a template used without its definition in view links in
# a debug build and not in an optimised one, so the player's build is built here too.
cmake --preset release >/dev/null
cmake --build --preset release --target slowshot

# The same suite under the sanitizers: any memory error, undefined behaviour or leak fails its test. The
# asan test preset sets the sanitizer options (CMakePresets.json); tests/lsan.supp is where a leak inside a
# system library (not ours to mend) would be listed.
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$jobs"

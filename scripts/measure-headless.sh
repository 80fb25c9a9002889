#!/usr/bin/env bash
# The headless runner's speed and peak memory on the shipped pack (a measurement, not a test).
#
#   scripts/measure-headless.sh [LEVELS] [BINARY]     defaults: 10 levels, the release build
#
# Runs `--headless --autoplay --levels LEVELS` with a fresh store under /usr/bin/time -v and prints the
# frames per wall second, the simulated seconds per wall second and the maximum resident set size.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=${1:-10}
bin=${2:-build/release/app/slowshot}
if [[ ! -x "$bin" ]]; then
    echo "no game binary at $bin (build it: cmake --preset release && cmake --build --preset release)" >&2
    exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "/usr/bin/time is missing (Debian package: time)" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0
/usr/bin/time -v "$bin" --log-level warning --headless --autoplay --levels "$levels" --store "$work/store.db" \
    --events "$work/events.jsonl" >"$work/out.txt" 2>"$work/time.txt"
summary=$(grep '"summary":true' "$work/out.txt" | tail -n 1)
echo "$summary"
field() { sed -E "s/.*\"$1\":([0-9.]+).*/\1/" <<<"$summary"; }
frames=$(field frames)
simulated=$(field simulatedSeconds)
wall=$(field wallSeconds)
rss=$(sed -nE 's/.*Maximum resident set size \(kbytes\): ([0-9]+).*/\1/p' "$work/time.txt")
awk -v f="$frames" -v s="$simulated" -v w="$wall" -v r="$rss" 'BEGIN {
    printf "frames per wall second: %.0f\nsimulated seconds per wall second: %.1f\npeak memory: %.1f MB\n",
        f / w, s / w, r / 1024 }'

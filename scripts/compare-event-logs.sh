#!/usr/bin/env bash
# Plays N levels (default 10) with the autoplay bot under a seed and writes the event log with what varies
# between runs taken out (the summary's wall seconds, the analytics kit's calendar timestamps), so two
# builds can be compared line for line:
#   scripts/compare-event-logs.sh record OUT.jsonl [BINARY] [LEVELS] [SEED]
#   scripts/compare-event-logs.sh compare A.jsonl B.jsonl      # exit 1 and the first differences
set -euo pipefail
case "${1:-}" in
  record)
    out=$2 bin=${3:-build/debug/app/slowshot} levels=${4:-10} seed=${5:-7}
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null HOME="$scratch" XDG_DATA_HOME="$scratch/data" \
      "$bin" --headless --autoplay --levels "$levels" --seed "$seed" --store "$scratch/s.db" \
      --events "$scratch/e.jsonl" --log-level warning >/dev/null
    sed -E 's/"wallSeconds":[0-9.e+-]+/"wallSeconds":0/; s/"timestamp":[0-9]+/"timestamp":0/' \
      "$scratch/e.jsonl" >"$out"
    echo "$(wc -l <"$out") event lines in $out"
    ;;
  compare)
    if diff -q "$2" "$3" >/dev/null; then echo "event logs identical ($(wc -l <"$2") lines)"; exit 0; fi
    diff "$2" "$3" | head -20
    exit 1
    ;;
  *) sed -n '2,6p' "$0"; exit 1 ;;
esac

#!/usr/bin/env bash
# The autoplay bot's win rate on the shipped level pack over many seeds (a measurement, not a test).
#
#   scripts/bot-win-rate.sh [SEEDS] [LEVELS] [BINARY]      defaults: 100 seeds, 10 levels, the release build
#
# Each seed is one headless run `--autoplay --levels LEVELS --seed N` with a fresh store, several at a time.
# A failed level counts as an ended level (the bot then retries it), so a run that fails once plays one
# level fewer of the pack. Prints one line per seed with a failure, the levels that failed most, and the
# totals: levels won / levels ended, and the seeds on which the bot won every level.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-100}
levels=${2:-10}
bin=${3:-build/release/app/slowshot}
if [[ ! -x "$bin" ]]; then
    echo "no game binary at $bin (build it: cmake --preset release && cmake --build --preset release)" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0

run_seed() {
    local seed=$1
    "$bin" --log-level off --headless --autoplay --levels "$levels" --seed "$seed" \
        --store "$work/store-$seed.db" --events "$work/events-$seed.jsonl" >"$work/out-$seed.txt" 2>&1 || true
}
export -f run_seed
export bin levels work
seq 1 "$seeds" | xargs -P "$(nproc)" -I{} bash -c 'run_seed {}'

won=0 failed=0 clean=0 broken=0
declare -A failedAt=()
for seed in $(seq 1 "$seeds"); do
    summary=$(grep '"summary":true' "$work/out-$seed.txt" | tail -n 1 || true)
    if [[ -z "$summary" ]]; then
        echo "seed $seed: no summary line (the run did not end normally)"
        broken=$((broken + 1))
        continue
    fi
    w=$(sed -E 's/.*"won":([0-9]+).*/\1/' <<<"$summary")
    f=$(sed -E 's/.*"failed":([0-9]+).*/\1/' <<<"$summary")
    won=$((won + w))
    failed=$((failed + f))
    if [[ "$f" == 0 && "$w" == "$levels" ]]; then
        clean=$((clean + 1))
    else
        lv=$(grep '"event":"onGameFailed"' "$work/events-$seed.jsonl" | sed -E 's/.*"level":([0-9]+).*/\1/' |
            tr '\n' ' ')
        echo "seed $seed: won $w, failed $f (failed on levels: ${lv:-none})"
        for l in $lv; do failedAt[$l]=$((${failedAt[$l]:-0} + 1)); done
    fi
done
for l in "${!failedAt[@]}"; do echo "level $l failed ${failedAt[$l]} times"; done | sort -t' ' -k2n
ended=$((won + failed))
rate=$(awk -v w="$won" -v e="$ended" 'BEGIN { printf "%.1f", e ? 100 * w / e : 0 }')
echo "seeds: $seeds  levels won: $won / $ended ($rate %)  seeds won without a failure: $clean / $seeds" \
    "  runs without a summary: $broken"

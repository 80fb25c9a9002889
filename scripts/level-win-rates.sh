#!/usr/bin/env bash
# The autoplay bot's win rate on each shipped level played alone, over many seeds (a measurement, not a
# test): how hard each level is for the human-like bot, so that no level stands out from its neighbours.
#
#   scripts/level-win-rates.sh [SEEDS] [STYLE] [BINARY] [JOBS]
#       defaults: 20 seeds, the human style (--autoplay=human; STYLE win is the perfect bot), the release
#       build, as many runs at a time as there are processors
#
# Each (level, seed) is one headless run `--autoplay=STYLE --levels 1 --level levels/level_NN --seed N`
# with a fresh store: the level is won when the run's summary says "won":1. Prints the table
# `level | won | of | rate`, then the total; a run that ends without a summary counts as lost and is named.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=${1:-20}
style=${2:-human}
bin=${3:-build/release/app/slowshot}
jobs=${4:-$(nproc)}
if [[ ! -x "$bin" ]]; then
    echo "no game binary at $bin (build it: cmake --preset release && cmake --build --preset release)" >&2
    exit 2
fi
levels=$(find assets/levels -maxdepth 1 -name 'level_[0-9]*.json' -printf '%f\n' | sed -E 's/\.json$//' | sort)
if [[ -z "$levels" ]]; then
    echo "no level files in assets/levels" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ALSOFT_LOGLEVEL=0

run_one() {
    local level=$1 seed=$2
    "$bin" --log-level off --headless --autoplay="$style" --levels 1 --level "levels/$level" --seed "$seed" \
        --store "$work/store-$level-$seed.db" >"$work/out-$level-$seed.txt" 2>&1 || true
}
export -f run_one
export bin style work
for level in $levels; do
    for seed in $(seq 1 "$seeds"); do echo "$level $seed"; done
done | xargs -P "$jobs" -n 2 bash -c 'run_one "$0" "$1"'

printf '%-9s | %4s | %4s | %6s\n' level won of rate
total=0 all=0
for level in $levels; do
    won=0
    for seed in $(seq 1 "$seeds"); do
        summary=$(grep '"summary":true' "$work/out-$level-$seed.txt" | tail -n 1 || true)
        if [[ -z "$summary" ]]; then
            echo "$level seed $seed: no summary line (the run did not end normally)" >&2
            continue
        fi
        if [[ "$(sed -E 's/.*"won":([0-9]+).*/\1/' <<<"$summary")" == 1 ]]; then won=$((won + 1)); fi
    done
    total=$((total + won))
    all=$((all + seeds))
    printf '%-9s | %4d | %4d | %5.1f%%\n' "${level#level_}" "$won" "$seeds" \
        "$(awk -v w="$won" -v n="$seeds" 'BEGIN { print 100 * w / n }')"
done
printf '%-9s | %4d | %4d | %5.1f%%\n' all "$total" "$all" "$(awk -v w="$total" -v n="$all" 'BEGIN { print 100 * w / n }')"

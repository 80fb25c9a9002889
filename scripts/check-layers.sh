#!/usr/bin/env bash
# Checks that includes run down the game's layers, never up:
#
#   director  core/GameManager.*   turns lifecycle events into screens, levels, music
#   ui        ui/                  screens and meta-game
#   ads       ads/                 advertising adapter, analytics
#   gameplay  characters/ levels/ shooting/ traps/ effects/   (free to include each other)
#   core      core/                hub, wallet, saved keys, helpers, sound, pool
#   engine    engine/              includes nothing of the game
#
# A file may include its own layer and the layers below it. app/, tests/ and bench/ sit on top and may
# include anything. Usage: scripts/check-layers.sh [ROOT] (default: the repository). Exit 1 on a violation.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

rank() { # path -> "rank name", or nothing for files outside the layers
  case "$1" in
    engine/*) echo "0 engine" ;;
    core/GameManager.h | core/GameManager.cpp) echo "5 director" ;;
    core/*) echo "1 core" ;;
    characters/* | levels/* | shooting/* | traps/* | effects/*) echo "2 gameplay" ;;
    ads/*) echo "3 ads" ;;
    ui/*) echo "4 ui" ;;
  esac
}

bad=0
checked=0
while IFS= read -r file; do
  read -r from_rank from_name <<<"$(rank "$file")"
  checked=$((checked + 1))
  while IFS=: read -r line target; do
    [ -n "$target" ] || continue
    r=$(rank "$target")
    [ -n "$r" ] || continue
    read -r to_rank to_name <<<"$r"
    if [ "$to_rank" -gt "$from_rank" ]; then
      echo "$file:$line: $from_name includes $target ($to_name sits above $from_name)"
      bad=$((bad + 1))
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
    sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/') || true
done < <(find engine core characters levels shooting traps effects ads ui \
  \( -name '*.h' -o -name '*.cpp' -o -name '*.inl' \) -not -path '*/imgui_backends/*' 2>/dev/null | sort)

if [ "$bad" -gt 0 ]; then
  echo "check-layers: $bad include(s) run against the layer direction (of $checked files)"
  exit 1
fi
echo "check-layers: $checked files, includes run down the layers"

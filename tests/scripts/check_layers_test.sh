#!/usr/bin/env bash
# The layer check passes on a tree whose includes run down the layers and fails, naming file and line, on
# each kind of upward include: the engine reaching into the game, core into gameplay, gameplay into the
# interface, the interface into the director.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{engine/scene,core,levels,shooting,ui,ads}
put() { printf '%s\n' "${@:2}" >"$tree/$1"; }
put engine/scene/World.h '#pragma once' '#include <vector>'
put core/User.h '#pragma once' '#include "engine/scene/World.h"'
put core/GameManager.cpp '#include "ui/UIGame.h"' '#include "core/User.h"'
put levels/Stage.cpp '#include "shooting/Gun.h"' '#include "core/User.h"'
put shooting/Gun.h '#pragma once' '#include "levels/Stage.h"'
put ads/Ads.cpp '#include "levels/Stage.h"'
put ui/UIGame.h '#pragma once' '#include "ads/Ads.h"' '#include "shooting/Gun.h"'

fail() { echo "FAIL: $*"; exit 1; }
out=$("$check" "$tree") || fail "a clean tree was refused: $out"

expect_refused() { # file, include, expected message part
  local saved; saved=$(cat "$tree/$1")
  printf '%s\n' "$saved" "#include \"$2\"" >"$tree/$1"
  if out=$("$check" "$tree"); then fail "$1 including $2 passed"; fi
  grep -q "^$1:$(($(wc -l <<<"$saved") + 1)): $3" <<<"$out" || fail "unexpected report for $1: $out"
  printf '%s\n' "$saved" >"$tree/$1"
}
expect_refused engine/scene/World.h core/User.h "engine includes core/User.h"
expect_refused core/User.h levels/Stage.h "core includes levels/Stage.h"
expect_refused levels/Stage.cpp ui/UIGame.h "gameplay includes ui/UIGame.h"
expect_refused shooting/Gun.h ads/Ads.h "gameplay includes ads/Ads.h"
expect_refused ads/Ads.cpp ui/UIGame.h "ads includes ui/UIGame.h"
expect_refused ui/UIGame.h core/GameManager.h "ui includes core/GameManager.h"
"$check" "$tree" >/dev/null || fail "the tree was not restored"
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format says (the copied ImGui backends
# keep their own layout). `scripts/check-format.sh --fix` rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.c' | grep -v '/imgui_backends/')
if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 clang-format -i
  exit 0
fi
if ! out=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format --dry-run --Werror 2>&1); then
  grep -E '^[^ ].*: error:' <<<"$out" | sed -E 's/:[0-9]+:[0-9]+: error:.*//' | sort -u | head -20
  echo "check-format: the files above are not laid out as .clang-format says (scripts/check-format.sh --fix)"
  exit 1
fi
echo "check-format: ${#files[@]} files laid out as .clang-format says"

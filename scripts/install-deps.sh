#!/usr/bin/env bash
# Installs the Debian packages Slowshot builds and runs with. Safe to run again: present packages are skipped.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config clang-format
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-dev
  libbullet-dev librecast-dev libopenal-dev libsqlite3-dev
  nlohmann-json3-dev libspdlog-dev libcli11-dev libglm-dev libstb-dev libimgui-dev libtbb-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core sqlite3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || true
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

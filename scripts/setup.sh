#!/usr/bin/env bash
# Installs the Debian packages Tessary builds with, when they are missing (through sudo when not root).
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config git lld
    libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev libepoxy-dev libglm-dev
    libbullet-dev libsqlite3-dev libcurl4-openssl-dev libpcre2-dev nlohmann-json3-dev libfmt-dev
    libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libcairo2-dev libtinygltf-dev
    fonts-wqy-microhei xvfb xauth clang-format sqlite3
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q "${missing[@]}"

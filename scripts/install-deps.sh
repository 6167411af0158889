#!/usr/bin/env bash
# Installs every Debian package Dorvik needs to build, test and run. Safe to run again.
set -euo pipefail

packages=(
    build-essential
    cmake
    ninja-build
    pkg-config
    qt6-base-dev
    qt6-base-private-dev
    qt6-charts-dev
    qt6-translations-l10n
    qt6-svg-dev
    libqt6sql6-sqlite
    libsqlite3-dev
    libgl-dev
    libqt6opengl6-dev
    libxkbcommon-dev
    libvulkan-dev
    nlohmann-json3-dev
    libxlsxwriter-dev
    libsodium-dev
    fonts-noto-cjk
    xvfb
    chromium
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

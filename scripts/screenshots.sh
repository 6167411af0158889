#!/usr/bin/env bash
# Takes a screenshot of every page and sheet that stands, in light and dark, English and
# Chinese, under a virtual display (Xvfb) with a farm of simulated miners on loopback.
# A tool for looking, not a test. Usage: scripts/screenshots.sh [folder] (default: screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."

folder="$(realpath -m "${1:-screenshots}")"
root="$(pwd)"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target screenshot_tour

# A profile of its own, so the tour never touches the operator's preferences or records.
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
mkdir -p "$folder"
(
    cd "$profile"
    XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1600x1000x24" "$root/build/tests/tour/screenshot_tour" "$folder"
)
echo "Screenshots in $folder"

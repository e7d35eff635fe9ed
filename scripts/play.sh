#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (see `tessary --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tessary tessary_desktop art
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]-} " != *" --headless "* ]]; then
    echo "There is no display here, so the game window cannot open." >&2
    echo "Run it headless instead, for example:" >&2
    echo "  build/release/tessary --headless --frames 600 --log -" >&2
    echo "or under a virtual display: xvfb-run -s '-screen 0 1080x1920x24' bash scripts/play.sh" >&2
    exit 1
fi
if [[ " ${args[*]-} " == *" --headless "* ]]; then
    exec build/release/tessary "${args[@]}"
fi
exec build/release/tessary "${args[@]}"

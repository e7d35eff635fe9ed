#!/usr/bin/env bash
# Writes screenshots of puzzle screens under a virtual display into DIR (default build/screenshots).
# Every run starts from a fresh data directory, with the location gate switched off and the start-up
# redirect off, so each screen opens directly.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
mkdir -p "$out"
bin="${TESSARY_BIN:-build/release/tessary}"
[ -x "$bin" ] || { cmake --preset release >/dev/null && cmake --build --preset release --target tessary art previews; }
settings="$(mktemp)"
echo '{"location": {"enabled": false}, "shell": {"startupRedirect": false}}' > "$settings"
shot() { # name scene frames [input]
    local data
    data="$(mktemp -d)"
    local extra=()
    [ -n "${4:-}" ] && extra=(--input "$4")
    xvfb-run -a -s "-screen 0 1080x1920x24" "$bin" --scene "$2" --frames "$3" --data-dir "$data" \
        --settings "$settings" --screenshot "$out/$1.png" "${extra[@]}" >/dev/null 2>&1 || true
    rm -rf "$data"
    [ -f "$out/$1.png" ] && echo "$out/$1.png"
}
shot tutorial-step1 GameScene 90
shot win-popup GameScene 300 tests/fixtures/puzzle/level1_win.txt
shot menu Menu 120
shot ui-demo UiDemo 30
rm -f "$settings"

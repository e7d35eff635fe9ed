#!/usr/bin/env bash
# Headless start to the first frame of the game scene, as a player's first frame of a level costs it:
# process start to exit after that frame (shutdown included), from a fresh data directory each run,
# with the store set to LEVEL (default 293, the biggest board). Prints every run and the median, in ms,
# and the peak resident memory (when GNU time is installed):
#   bash scripts/start-time.sh [RUNS] [LEVEL]        TESSARY_BIN=path/to/tessary picks the binary
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-21}" level="${2:-293}"
bin="${TESSARY_BIN:-build/release/tessary}"
[ -x "$bin" ] || { echo "build the game first: cmake --build --preset release" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo '{"location": {"enabled": false}, "shell": {"startupRedirect": false}}' > "$work/settings.json"
# A first headless run writes the store; the level is then set in it.
"$bin" --headless --scene GameScene --frames 1 --data-dir "$work/seed" --settings "$work/settings.json" >/dev/null
sqlite3 "$work/seed/prefs.sqlite3" "INSERT OR REPLACE INTO prefs (key, type, ivalue) VALUES ('game_level', 0, $level)"
times=()
for ((i = 0; i < runs; i++)); do
    rm -rf "$work/run" && cp -r "$work/seed" "$work/run"
    start=$(date +%s%N)
    "$bin" --headless --scene GameScene --frames 1 --data-dir "$work/run" --settings "$work/settings.json" >/dev/null
    times+=($(( ($(date +%s%N) - start) / 10000 )))  # hundredths of a millisecond
done
ms() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
line=""
for t in "${times[@]}"; do line+="$(ms "$t") "; done
echo "$line"
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
echo "median $(ms "$median") ms over $runs runs"
if [ -x /usr/bin/time ]; then
    rm -rf "$work/run" && cp -r "$work/seed" "$work/run"
    /usr/bin/time -f "peak resident %M KB" "$bin" --headless --scene GameScene --frames 1 --data-dir "$work/run" \
        --settings "$work/settings.json" >/dev/null
fi

#!/usr/bin/env bash
# The cost of one drawn frame of a scene in a window at 1080x1920 under a virtual display (Xvfb; with
# Mesa's software GL unless a GPU is there): each run plays N1 and N2 frames and takes the difference of
# the two walls divided by N2 - N1, so start-up drops out. Prints every run, the median per frame and
# the load average before and after (the figure is only comparable within one session on a busy machine).
#   bash scripts/frame-cost.sh [SCENE] [RUNS] [N1] [N2]    TESSARY_BIN=path/to/tessary picks the binary
# Extra options for the game go in FRAME_COST_ARGS (e.g. "--input walk.txt").
set -euo pipefail
cd "$(dirname "$0")/.."
scene="${1:-PhysicsDemo}" runs="${2:-5}" n1="${3:-30}" n2="${4:-330}"
bin="$(readlink -f "${TESSARY_BIN:-build/release/tessary}")"
[ -x "$bin" ] || { echo "build the game first: cmake --build --preset release" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "needs: apt-get install xvfb" >&2; exit 1; }
work="$(mktemp -d)"
# A screen a little larger than the window, so the window is not shrunk to fit it.
display=":$((200 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x2200x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY="$display"
echo '{"location": {"enabled": false}, "shell": {"startupRedirect": false}}' > "$work/settings.json"
now() { date +%s%N; }
play() { # frames -> "wall CPU" in microseconds (CPU: all the process's threads, the GL's included)
    rm -rf "$work/d"
    local s e
    s=$(now)
    # shellcheck disable=SC2086
    /usr/bin/time -f "%U %S" -o "$work/cpu" "$bin" --scene "$scene" --frames "$1" --data-dir "$work/d" \
        --settings "$work/settings.json" ${FRAME_COST_ARGS:-} >/dev/null 2>&1
    e=$(now)
    echo "$(((e - s) / 1000)) $(awk '{printf "%d", ($1 + $2) * 1000000}' "$work/cpu")"
}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
play "$n1" >/dev/null # warms the caches (files, shaders)
costs=() cpus=()
for ((i = 0; i < runs; i++)); do
    read -r aw ac <<<"$(play "$n1")"
    read -r bw bc <<<"$(play "$n2")"
    costs+=($(((bw - aw) * 100 / (n2 - n1) / 1000))) # hundredths of a millisecond
    cpus+=($(((bc - ac) * 100 / (n2 - n1) / 1000)))
done
ms() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
line="" cline=""
for c in "${costs[@]}"; do line+="$(ms "$c") "; done
for c in "${cpus[@]}"; do cline+="$(ms "$c") "; done
echo "$scene wall per frame (ms): $line"
echo "$scene CPU per frame (ms, every thread): $cline"
echo "median $(ms "$(median "${costs[@]}")") ms wall, $(ms "$(median "${cpus[@]}")") ms CPU per frame over $runs runs"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

#!/usr/bin/env bash
# A window's first frame of the game scene (level 1 from a fresh store): process start to exit after the
# first frame at 1080x1920 under a virtual display, interleaved with the floor: a bare SDL window with an
# OpenGL 3.3 core context that clears once and swaps (FLOOR, default ../shared/peers/bare-window.c, built
# here). Prints the medians in ms and each binary's difference from the floor:
#   bash scripts/first-frame.sh [RUNS] [TESSARY...]     default: 15 runs of build/release/tessary
# Give two binaries to compare them in the same run (the machine is shared: only same-run figures compare).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-15}"
shift || true
bins=("$@")
[ ${#bins[@]} -gt 0 ] || bins=(build/release/tessary)
floor_src="${FLOOR:-../shared/peers/bare-window.c}"
command -v Xvfb >/dev/null || { echo "needs: apt-get install xvfb" >&2; exit 1; }
[ -f "$floor_src" ] || { echo "the floor's source $floor_src is missing (set FLOOR)" >&2; exit 1; }
work="$(mktemp -d)"
display=":$((200 + RANDOM % 400))"
Xvfb "$display" -screen 0 1280x2200x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck disable=SC2046
gcc "$floor_src" -o "$work/floor" $(sdl2-config --cflags --libs) -lGL
sleep 1
export DISPLAY="$display"
echo '{"location": {"enabled": false}, "shell": {"startupRedirect": false}}' > "$work/settings.json"
for b in "${bins[@]}"; do # warms the caches (files, shaders, ready pictures)
    "$b" --scene GameScene --frames 1 --data-dir "$work/seed" --settings "$work/settings.json" >/dev/null 2>&1
done
wall() { # command... -> tenths of a millisecond
    local s
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    echo $((($(date +%s%N) - s) / 100000))
}
declare -A times
for ((i = 0; i < runs; i++)); do
    times[floor]+="$(wall "$work/floor") "
    for k in "${!bins[@]}"; do
        rm -rf "$work/d" && cp -r "$work/seed" "$work/d"
        times[$k]+="$(wall "${bins[$k]}" --scene GameScene --frames 1 --data-dir "$work/d" \
            --settings "$work/settings.json") "
    done
done
median() { printf '%s\n' $1 | sort -n | sed -n "$(((runs + 1) / 2))p"; }
ms() { printf '%d.%d' $(($1 / 10)) $(($1 % 10)); }
f=$(median "${times[floor]}")
echo "floor: $(ms "$f") ms"
for k in "${!bins[@]}"; do
    m=$(median "${times[$k]}")
    echo "${bins[$k]}: $(ms "$m") ms (floor + $(ms $((m - f))) ms)"
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

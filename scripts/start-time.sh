#!/usr/bin/env bash
# Headless start to the first frame of the game scene, as a player's first frame of a level costs it:
# process start to exit after that frame (shutdown included), from a fresh data directory each run,
# with the store set to LEVEL (default 293, the biggest board). Prints every run and the median, in ms,
# and the peak resident memory:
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
python3 - "$bin" "$work" "$runs" <<'PY'
import resource, shutil, statistics, subprocess, sys, time
bin, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = []
for i in range(runs):
    data = f"{work}/run"
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(f"{work}/seed", data)
    start = time.perf_counter()
    subprocess.run([bin, "--headless", "--scene", "GameScene", "--frames", "1", "--data-dir", data,
                    "--settings", f"{work}/settings.json"], stdout=subprocess.DEVNULL, check=True)
    times.append((time.perf_counter() - start) * 1000)
rss = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(" ".join(f"{t:.1f}" for t in times))
print(f"median {statistics.median(times):.1f} ms over {runs} runs, peak resident {rss:.1f} MB")
PY

#!/usr/bin/env bash
# The layers, checked on every build:
#  1. a header of the engine or of a subsystem, or any source of a subsystem, never includes a library
#     header that only the engine's .cpp files and back-ends may see;
#  2. each folder includes only the layers it is built on (engine <- shell, location, puzzle, runner),
#     and engine/core (with the frame tasks it starts), which the rest of the engine stands on, includes
#     nothing else of it.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
pattern='#\s*include\s*[<"](SDL|SDL2/|GL/|epoxy/|bullet/|btBullet|Bullet|LinearMath/|curl/|sqlite3|pcre2|httplib|tiny_gltf)'
status=0
dirs=()
for d in engine shell location puzzle runner; do
    [ -d "$root/$d" ] && dirs+=("$root/$d")
done
# Headers anywhere outside the back-ends, and any source of a Part: one grep over all of them.
while IFS= read -r hit; do
    echo "$hit"
    echo "layering: ${hit%%:*} includes a library header; keep it in an engine .cpp file" >&2
    status=1
# The Parts' folders are matched below the root, so a checkout that itself sits in a folder named like
# one of them (e.g. .../shell/engine) is not taken for a Part.
done < <(find "${dirs[@]}" \( -name '*.h' -o \( -path "$root/shell/*" -o -path "$root/location/*" \
    -o -path "$root/puzzle/*" -o -path "$root/runner/*" \) -name '*.cpp' \) -type f \
    -not -path "$root/engine/backend/*" -print0 |
    xargs -0 grep -nHE "$pattern" || true)

# Each layer and the project folders its files may include from.
allowed="engine:engine shell:engine,shell location:engine,location puzzle:engine,shell,puzzle runner:engine,shell,runner"
for layer in engine shell location puzzle runner; do
    [ -d "$root/$layer" ] || continue
    ok=$(tr ' ' '\n' <<<"$allowed" | sed -n "s/^$layer://p")
    if ! grep -rnE '#\s*include\s*"(engine|shell|location|puzzle|runner|app|tools|tests)/' "$root/$layer" \
        --include='*.h' --include='*.cpp' |
        awk -v ok=",$ok," -v layer="$layer" '{
            match($0, /#[ \t]*include[ \t]*"[^\/"]+\//)
            target = substr($0, RSTART, RLENGTH); sub(/.*"/, "", target); sub(/\/$/, "", target)
            if (index(ok, "," target ",") == 0) {
                split($0, where, ":")
                printf "layering: %s includes from %s/; %s/ is built on %s only\n", where[1], target, layer,
                    substr(ok, 2, length(ok) - 2) > "/dev/stderr"
                bad = 1
            }
        } END { exit bad }'; then
        status=1
    fi
done

# The puzzle core reaches the interface through the small interfaces the interface implements
# (puzzle/core/TutorialGate.h, SoundEffects.h), and holds only the view framework: the game manager
# keeps the view registry, the coin view is a panel.
while IFS= read -r hit; do
    echo "layering: ${hit%%:*} includes puzzle/ui beyond the view framework; add a small interface in" \
        "puzzle/core that the interface implements" >&2
    status=1
done < <(grep -rnE '#\s*include\s*"puzzle/ui/' "$root/puzzle/core" 2>/dev/null |
    grep -vE '"puzzle/ui/(BasePanel|UIManager|ViewId)\.h"' || true)
while IFS= read -r hit; do
    echo "layering: ${hit%%:*} includes another engine folder; engine/core stands on engine/tasks only" >&2
    status=1
done < <(grep -rnE '#\s*include\s*"engine/' "$root/engine/core" | grep -vE '#\s*include\s*"engine/(core|tasks)/' || true)
exit $status

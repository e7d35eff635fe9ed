#!/usr/bin/env bash
# The layers, checked on every build:
#  1. a header of the engine or of a subsystem, or any source of a subsystem, never includes a library
#     header that only the engine's .cpp files and back-ends may see;
#  2. each folder includes only the layers it is built on (engine <- shell, location, puzzle, runner),
#     and engine/core (with the frame tasks it starts), which the rest of the engine stands on, includes
#     nothing else of it.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
pattern='#\s*include\s*[<"](SDL|SDL2/|GL/|epoxy/|bullet/|btBullet|Bullet|LinearMath/|curl/|sqlite3|pcre2|httplib)'
status=0
dirs=()
for d in engine shell location puzzle runner; do
    [ -d "$root/$d" ] && dirs+=("$root/$d")
done
# Headers anywhere outside the back-ends, and any source of a Part.
while IFS= read -r file; do
    case "$file" in
    */engine/backend/*) continue ;;
    esac
    if grep -nE "$pattern" "$file"; then
        echo "layering: $file includes a library header; keep it in an engine .cpp file" >&2
        status=1
    fi
done < <(find "${dirs[@]}" \( -name '*.h' -o \( -path '*/shell/*' -o -path '*/location/*' -o -path '*/puzzle/*' -o -path '*/runner/*' \) -name '*.cpp' \) -type f)

# folder: the project folders its files may include from (besides its own)
allowed() {
    case "$1" in
    engine) echo "engine" ;;
    shell) echo "engine shell" ;;
    location) echo "engine location" ;;
    puzzle) echo "engine shell puzzle" ;;
    runner) echo "engine shell runner" ;;
    esac
}
for layer in engine shell location puzzle runner; do
    [ -d "$root/$layer" ] || continue
    ok=$(allowed "$layer")
    while IFS= read -r hit; do
        target=$(sed -E 's/.*#\s*include\s*"([^/"]+)\/.*/\1/' <<<"${hit#*:*:}")
        if ! grep -qw -- "$target" <<<"$ok"; then
            echo "layering: ${hit%%:*} includes from $target/; $layer/ is built on $ok only" >&2
            status=1
        fi
    done < <(grep -rnE '#\s*include\s*"(engine|shell|location|puzzle|runner|app|tools|tests)/' "$root/$layer" \
        --include='*.h' --include='*.cpp' || true)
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

#!/usr/bin/env bash
# Fails when a header of engine/core, engine/tasks, engine/data or of a Part includes a library that only
# the engine's .cpp files and back-ends may see.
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
# The Parts' folders are matched below the root, so a checkout that itself sits in a folder named like
# one of them (e.g. .../shell/engine) is not taken for a Part.
done < <(find "${dirs[@]}" \( -name '*.h' -o \( -path "$root/shell/*" -o -path "$root/location/*" -o -path "$root/puzzle/*" -o -path "$root/runner/*" \) -name '*.cpp' \) -type f)
exit $status

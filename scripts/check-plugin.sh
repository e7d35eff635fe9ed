#!/usr/bin/env bash
# The window back-end plug-in takes the engine from the executable that loads it. Every engine symbol
# the plug-in needs must therefore be exported by the executable, or opening a window fails at run time:
#   bash scripts/check-plugin.sh PLUGIN EXECUTABLE
set -euo pipefail
plugin="$1" exe="$2"
missing=$(comm -23 \
    <(nm -D --undefined-only "$plugin" | awk '$1 == "U" && $2 ~ /^_ZN?K?6engine/ {sub(/@.*/, "", $2); print $2}' | sort -u) \
    <(nm -D --defined-only "$exe" | awk '$3 ~ /^_ZN?K?6engine/ {print $3}' | sort -u))
if [ -n "$missing" ]; then
    echo "$missing" | c++filt | sed 's/^/plug-in: the executable does not export /' >&2
    exit 1
fi

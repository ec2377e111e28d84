#!/usr/bin/env bash
# Checks that folders include each other only downwards, so the layers stay a stack without
# cycles. Prints the folder graph with --graph.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each folder with its place, the lowest first; a folder may include its own and lower ones.
declare -A rank=([engine]=0 [messages]=1 [io]=2 [text]=3 [view]=4 [settings]=5 [command]=6
    [decode]=7 [platform]=8 [dialogs]=9 [textview]=10 [mainwindow]=11 [cli]=12 [app]=12)
edges=$(grep -rHoE '^#include "[a-z_]+(/decode)?/' src | sed -E \
    -e 's|^src/(core/\|ui/)?([a-z_]+)(/decode)?/[^:]*:#include "|\2\3 |' \
    -e 's|platform/decode|decode|g' -e 's|/$||' -e 's| platform/decode| decode|' \
    | awk '$1 != $2' | sort -u)
if [ "${1:-}" = "--graph" ]; then
    echo "$edges" | awk '{a[$1] = a[$1] " " $2} END {for (k in a) print k " ->" a[k]}' | sort
    exit 0
fi
status=0
while read -r from to; do
    [ -n "$from" ] || continue
    if [ -z "${rank[$from]+x}" ] || [ -z "${rank[$to]+x}" ]; then
        echo "unknown folder in: $from -> $to"; status=1
    elif [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
        echo "layer break: $from includes $to:"
        grep -rlE "^#include \"(platform/)?$to/" "src" | grep -E "/$from/" | sed 's/^/  /'
        status=1
    fi
done <<< "$edges"
exit $status

#!/usr/bin/env bash
# Whether straight lines come out as strokes: recall, direction and the odd share per mode, on a
# chart of straight lines and on the line pictures of run.sh:
#   lines.sh [--convert PATH] [--widths 60,100,160] [--modes tone,trace,mix]
# The chart's pictures are kept in ${XDG_CACHE_HOME:-~/.cache}/zumbrel-bench/trace_quality.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$here/pictures.sh" "$cache/pictures"
exec /usr/bin/python3 "$here/line_chart.py" --convert "$tool" --cache "$cache" \
    --pictures "$cache/pictures" "${args[@]}"

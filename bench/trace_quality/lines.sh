#!/usr/bin/env bash
# Whether straight lines come out as strokes: recall, direction and the odd share per mode, on a
# chart of straight lines and on the line pictures of run.sh:
#   lines.sh [--convert PATH] [--widths 60,100,160] [--modes tone,trace,mix]
# The chart's pictures are kept in ${XDG_CACHE_HOME:-~/.cache}/zumbrel-bench/trace_quality.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool="$here/../../build/bin/zumbrel-convert"
args=()
while (($#)); do
    case $1 in
        --convert) tool=$2; shift 2 ;;
        --convert=*) tool=${1#*=}; shift ;;
        *) args+=("$1"); shift ;;
    esac
done
cache="${XDG_CACHE_HOME:-$HOME/.cache}/zumbrel-bench/trace_quality"
"$here/../../scripts/apt_install.sh" imagemagick mate-backgrounds python3-numpy python3-pil \
    python3-scipy python3-skimage fonts-ipafont-gothic
[ -x "$tool" ] || { echo "no zumbrel-convert at $tool: build it first (scripts/build.sh build)" >&2; exit 1; }
"$here/pictures.sh" "$cache/pictures"
exec /usr/bin/python3 "$here/line_chart.py" --convert "$tool" --cache "$cache" \
    --pictures "$cache/pictures" "${args[@]}"

#!/usr/bin/env bash
# How much the text looks like its picture: zumbrel-convert in each of its modes (tone, and
# trace and mix where the tool has --mode) beside chafa and jp2a, on four photographs, a line
# drawing and the edges of a photograph, at widths 60, 100 and 160:
#   run.sh [--convert PATH] [--report FILE.md] [--label TEXT] [--widths 60,100,160] [--no-others]
# Prints SSIM per picture and the means of the line pictures and of the photographs, and the
# issue's targets met or missed. The pictures, the glyph atlas and the other tools' texts are
# kept in ${XDG_CACHE_HOME:-~/.cache}/zumbrel-bench/trace_quality; only zumbrel-convert runs
# again each time.
set -euo pipefail
# IPAGothic draws the drawing's text; chafa also learns its glyph shapes from it.
extra_packages=(chafa jp2a)
source "$(dirname "$0")/common.sh"

# The glyph atlas belongs to one rendering: a different font or drawing starts a new one.
mkdir -p "$cache/xdg"
chmod 700 "$cache/xdg"
probe="$cache/probe.png"
[ -s "$probe" ] || convert -size 24x4 gradient:black-white "$probe"
XDG_RUNTIME_DIR="$cache/xdg" QT_QPA_PLATFORM=offscreen "$tool" -w 24 --utf8 \
    --render "$cache/probe.$$.png" "$probe" >/dev/null
key=$(sha1sum <"$cache/probe.$$.png" | cut -c1-12)
rm -f "$cache/probe.$$.png"

"$here/pictures.sh" "$cache/pictures"
# Debian's Python, which has the packages above.
exec /usr/bin/python3 "$here/measure.py" --convert "$tool" --pictures "$cache/pictures" --cache "$cache" \
    --atlas "$cache/atlas-$key.npz" "${args[@]}"

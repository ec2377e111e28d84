#!/usr/bin/env bash
# Draws the README's colour examples with zumbrel-convert's own rendering, plain and in colour:
#   scripts/render_color_examples.sh [BUILD_DIR]
# A photograph of mate-backgrounds and a line drawing in coloured strokes, at width 100. The
# strokes are broad: a cell takes the mean colour of its pixels, so a thin line on white is pale.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tool="${1:-$here/../build}/bin/zumbrel-convert"
out="$here/../docs/color"
"$here/apt_install.sh" imagemagick mate-backgrounds
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

photo=/usr/share/backgrounds/mate/nature/LadyBird.jpg
w=$(identify -format '%w' "$photo")
convert "$photo" -gravity center -crop "${w}x$((w / 2))+0+0" +repage -resize '1920x960!' \
    -depth 8 -type TrueColor "$work/photo.png"
convert -size 1920x960 xc:white -fill none -strokewidth 22 \
    -stroke '#d02020' -draw "circle 300,300 300,120" \
    -stroke '#2060d0' -draw "ellipse 750,280 220,130 0,360" \
    -stroke '#20a040' -draw "rectangle 1060,120 1400,420" \
    -stroke '#e08000' -draw "polygon 1500,440 1700,120 1880,440" \
    -stroke '#8030b0' -draw "bezier 100,900 400,480 700,980 1000,560" \
    -stroke '#008080' -draw "roundrectangle 1100,600 1880,930 60,60" \
    -depth 8 -type TrueColor "$work/lines.png"

for name in photo lines; do
    mode=tone
    [ "$name" = lines ] && mode=trace
    "$tool" -w 100 -m "$mode" --color never --render "$out/$name-plain.png" -o /dev/null \
        "$work/$name.png"
    "$tool" -w 100 -m "$mode" --color always --render "$out/$name-color.png" -o /dev/null \
        "$work/$name.png"
done

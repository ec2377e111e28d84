#!/usr/bin/env bash
# The six pictures of the quality benchmark, 1920 x 960 each, made once into DIR:
#   pictures.sh DIR
# Four photographs (2:1 middle crops), a line drawing, and the edges of a photograph: the
# drawing and the edges are the "line" pictures, where strokes matter more than tone.
set -euo pipefail
dir=$1
mkdir -p "$dir"
nature=/usr/share/backgrounds/mate/nature
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf

for f in Aqua Dune YellowFlower LadyBird; do
    [ -s "$dir/$f.png" ] && continue
    w=$(identify -format '%w' "$nature/$f.jpg")
    convert "$nature/$f.jpg" -gravity center -crop "${w}x$((w / 2))+0+0" +repage \
        -resize '1920x960!' -depth 8 -type TrueColor "$dir/$f.png"
done

# Strokes 6 pixels wide: at width 160 a cell is 12 pixels, so a stroke covers half a cell.
if [ ! -s "$dir/Shapes.png" ]; then
    convert -size 1920x960 xc:white -fill none -stroke black -strokewidth 6 \
        -draw "circle 300,300 300,120" -draw "ellipse 750,280 220,130 0,360" \
        -draw "rectangle 1060,120 1400,420" -draw "polygon 1500,440 1700,120 1880,440" \
        -draw "line 60,900 600,900" -draw "line 60,560 60,900" -draw "line 120,900 560,560" \
        -draw "line 200,900 400,560" -draw "line 640,560 1000,900" \
        -draw "bezier 1050,900 1250,480 1450,980 1650,560" \
        -draw "roundrectangle 1100,600 1880,930 60,60" \
        -fill black -stroke none -font "$font" -pointsize 150 -draw "text 1170,830 'AA 変換'" \
        -depth 8 -type TrueColor "$dir/Shapes.png"
fi

if [ ! -s "$dir/Edges.png" ]; then
    convert "$nature/Garden.jpg" -gravity center -crop 2560x1280+0+0 +repage -resize '1920x960!' \
        -colorspace gray -canny 0x3+8%+25% -morphology Dilate Disk:1.5 -negate \
        -depth 8 -type TrueColor "$dir/Edges.png"
fi

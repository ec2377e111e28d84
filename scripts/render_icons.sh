#!/usr/bin/env bash
# Renders data/icons/zumbrel.svg into the committed hicolor PNG sizes: scripts/render_icons.sh
# Run it after changing the drawing; the build itself needs no SVG renderer.
set -euo pipefail
"$(dirname "$0")/apt_install.sh" librsvg2-bin
cd "$(dirname "$0")/../data/icons"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" zumbrel.svg --output "zumbrel-$size.png"
done

#!/usr/bin/env bash
# Draws the program's own logo (resource 2), 256 x 256: a violet tile with a white timer
# ring, a play mark inside it and a small emerald tick at the top of the ring, for "time
# rented on a console". Needs ImageMagick. Run it again after changing the drawing; the PNG
# is committed.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 1024x1024 xc:none \
  -draw "fill '#5B4BE8' roundrectangle 32,32 992,992 220,220" \
  -draw "fill '#7C6CFF' fill-opacity 0.55 roundrectangle 32,32 992,640 220,220" \
  -draw "fill none stroke white stroke-width 64 stroke-linecap round ellipse 512,512 280,280 -50,230" \
  -draw "fill '#34D399' stroke none roundrectangle 472,150 552,250 24,24" \
  -draw "fill white stroke none path 'M 432,372 L 432,652 L 664,512 Z'" \
  -resize 256x256 -strip -define png:exclude-chunks=date,time PNG32:rcdata_2_logo.png

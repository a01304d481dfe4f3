#!/usr/bin/env bash
# Draws the six 128 x 128 link-button pictures of the sign-in backdrop (a globe and simple
# marks for the five social services), each a disc in the button's colour with a white
# glyph. Needs ImageMagick. Run it again after changing a drawing; the PNGs are committed.
set -euo pipefail
cd "$(dirname "$0")"
# make NAME COLOUR: the glyph's drawing commands (ImageMagick MVG, on a 512 x 512 canvas)
# come on standard input. Drawn large, then reduced, for smooth edges. Curves are arcs:
# this ImageMagick fills the inside of wide stroked Bezier paths.
make() {
  local glyph
  glyph="fill '$2' stroke none circle 256,256 256,8
$(cat)"
  convert -size 512x512 xc:none -draw "$glyph" -resize 128x128 -strip \
    -define png:exclude-chunks=date,time "PNG32:$1"
}

make rcdata_10_website.png '#8B7CFF' <<'MVG'
fill none fill-opacity 0 stroke white stroke-width 26
circle 256,256 256,112
ellipse 256,256 62,144 0,360
line 112,256 400,256
line 138,184 374,184
line 138,328 374,328
MVG

make rcdata_11_instagram.png '#E85D9E' <<'MVG'
fill none stroke white stroke-width 28
roundrectangle 136,136 376,376 68,68
circle 256,256 256,200
fill white fill-opacity 1 stroke none
circle 320,192 320,174
MVG

make rcdata_12_facebook.png '#4A8DFF' <<'MVG'
fill white circle 304,190 304,105
fill '#4A8DFF' circle 304,190 304,147
rectangle 304,100 400,280
rectangle 200,190 400,280
fill white
rectangle 300,105 322,147
circle 322,126 322,105
rectangle 219,186 261,384
circle 240,384 240,405
roundrectangle 176,219 322,261 21,21
MVG

make rcdata_13_tiktok.png '#69C9D0' <<'MVG'
stroke-linecap round
fill none fill-opacity 0 stroke white stroke-width 36
line 282,128 282,330
fill white fill-opacity 1 stroke none
polygon 270,112 378,168 378,222 294,182
ellipse 230,336 60,50 0,360
MVG

make rcdata_14_youtube.png '#FF4D4D' <<'MVG'
fill white fill-opacity 1 stroke none
roundrectangle 110,160 402,352 60,60
fill '#FF4D4D'
polygon 226,204 226,308 318,256
MVG

make rcdata_15_whatsapp.png '#35D07F' <<'MVG'
stroke-linejoin round
fill none fill-opacity 0 stroke white stroke-width 26
path 'M 156,368 L 176,302 A 114,114 0 1,1 214,340 Z'
fill white fill-opacity 1 stroke none
path 'M 214,196 Q 204,256 254,302 Q 302,342 326,316 L 306,280 L 282,292 Q 252,274 236,240 L 250,216 Z'
MVG

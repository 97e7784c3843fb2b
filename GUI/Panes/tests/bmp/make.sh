#!/bin/sh
# Remakes the bitmap window's test pictures and their references with
# ImageMagick 6 (apt-get install imagemagick). Only a developer runs this;
# the pictures are committed and the build never needs ImageMagick.
#   plasma.png  the source: 13 x 6 pixels (rows padded in every format),
#               made by: convert -seed 7 -size 13x6 plasma:fractal
#               -fill '#ffffff' -draw 'point 0,0' -fill '#000000' -draw 'point 12,5' plasma.png
# Each NAME.bmp has NAME.ref.png beside it: ImageMagick's own decode of it.
set -e
cd "$(dirname "$0")"
convert plasma.png -colors 2 -type Palette BMP3:1bit.bmp
convert plasma.png -colors 12 -type Palette BMP3:4bit.bmp
convert plasma.png -colors 60 -type Palette -compress None BMP3:8bit.bmp
convert plasma.png -type TrueColor BMP3:24bit.bmp
convert plasma.png -alpha set -define bmp3:alpha=true BMP3:32bit.bmp
convert plasma.png -type TrueColor BMP:v5-24bit.bmp
convert plasma.png -type TrueColor -define bmp:subtype=RGB565 BMP:v5-bitfields-16bit.bmp
convert plasma.png -alpha set BMP:v5-bitfields-32bit.bmp
for f in *.bmp; do convert "$f" -alpha off -type TrueColor "PNG24:${f%.bmp}.ref.png"; done

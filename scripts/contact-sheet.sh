#!/usr/bin/env bash
# The golden pictures of the dialogs and windows on one contact sheet, for
# a person to look at: scripts/contact-sheet.sh [OUT.png]
# Every tests/golden/*.png picture of the tree (and tools/mfc-demo/golden)
# is scaled into a tile labelled with its name, five tiles a row. Needs
# ImageMagick's montage (Debian package imagemagick). The default output is
# build/contact-sheet.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/contact-sheet.png}
command -v montage > /dev/null || { echo "contact-sheet: montage (imagemagick) is not installed" >&2; exit 1; }
mapfile -t pictures < <(find . -path ./build -prune -o -path '*/golden/*.png' -print | sort)
[ ${#pictures[@]} -gt 0 ] || { echo "contact-sheet: no golden pictures" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
montage -label '%t' -font DejaVu-Sans -pointsize 12 -geometry '400x300>+8+8' -tile 5x -background white "${pictures[@]}" "$out"
echo "contact-sheet: ${#pictures[@]} pictures in $out"

#!/usr/bin/env bash
# Contact sheets, for a person to look at.
#
#   scripts/contact-sheet.sh [OUT.png]
# The golden pictures of the dialogs and windows: every tests/golden/*.png
# picture of the tree (and tools/mfc-demo/golden) is scaled into a tile
# labelled with its name, five tiles a row. The default output is
# build/contact-sheet.png.
#
#   scripts/contact-sheet.sh --scenarios FOLDER [OUT.png]
# The scenario runs: the contact sheet of each scenario (FOLDER/<name>/
# contact-sheet.png) as one tile labelled with the scenario's name, four
# tiles a row. The default output is FOLDER/all-scenarios.png. Scenarios
# without a sheet (skipped, or not run) are left out; with none at all
# nothing is written, and that is no failure.
#
# Needs ImageMagick's montage (Debian package imagemagick).
set -euo pipefail
command -v montage > /dev/null || { echo "contact-sheet: montage (imagemagick) is not installed" >&2; exit 1; }

if [ "${1:-}" = --scenarios ]; then
  folder=${2:?contact-sheet: --scenarios needs the scenarios folder}
  out=${3:-$folder/all-scenarios.png}
  pictures=()
  labels=()
  for sheet in "$folder"/*/contact-sheet.png; do
    [ -s "$sheet" ] || continue
    pictures+=("$sheet")
    labels+=(-label "$(basename "$(dirname "$sheet")")" "$sheet")
  done
  if [ ${#pictures[@]} = 0 ]; then
    echo "contact-sheet: no scenario left a contact sheet under $folder"
    exit 0
  fi
  rm -f "$out"
  # Each scenario's sheet is already made of tiles cropped to the program's
  # windows, labelled in a size one reads at that scale; four a row, each
  # kept within 1200 x 1200 (a sheet of up to three rows of steps at about
  # its own scale), keeps the sheet inside ImageMagick's default size
  # limits (16 K pixels a side) with many scenarios.
  montage -font DejaVu-Sans -pointsize 28 "${labels[@]}" -geometry '1200x1200>+16+16' -tile 4x -background white "$out"
  echo "contact-sheet: ${#pictures[@]} scenarios in $out"
  exit 0
fi

cd "$(dirname "$0")/.."
out=${1:-build/contact-sheet.png}
mapfile -t pictures < <(find . -path ./build -prune -o -path '*/golden/*.png' -print | sort)
[ ${#pictures[@]} -gt 0 ] || { echo "contact-sheet: no golden pictures" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
montage -label '%t' -font DejaVu-Sans -pointsize 12 -geometry '400x300>+8+8' -tile 5x -background white "${pictures[@]}" "$out"
echo "contact-sheet: ${#pictures[@]} pictures in $out"

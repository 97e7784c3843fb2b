#!/usr/bin/env bash
# Runs writer_xvfb_try.py on its own X server (1024 x 768, as the program's
# smoke test). Exit 77 (skipped) without xvfb-run; the script itself skips
# without LibreOffice, its Python bridge, xdotool or ImageMagick.
#
#   writer_xvfb_try.sh QUELIX QLX-TM FIXTURE.tmx WORK-FOLDER SHOTS-FOLDER
set -uo pipefail
if ! command -v xvfb-run > /dev/null; then
  echo "SKIPPED: xvfb-run is missing (package xvfb)"
  exit 77
fi
exec xvfb-run -a -n 170 -s "-screen 0 1024x768x24" python3 "$(dirname "$0")/writer_xvfb_try.py" "$@"

#!/usr/bin/env bash
# Runs writer_xvfb_try.py on its own X server (1024 x 768, as the program's
# smoke test). Exit 77 (skipped) without Xvfb; the script itself skips
# without LibreOffice, its Python bridge, xdotool or ImageMagick.
#
#   writer_xvfb_try.sh QUELIX QLX-TM FIXTURE.tmx WORK-FOLDER SHOTS-FOLDER
set -uo pipefail
if ! command -v Xvfb > /dev/null; then
  echo "SKIPPED: Xvfb is missing (package xvfb)"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../../../scripts/own-x-server.sh" python3 "$here/writer_xvfb_try.py" "$@"

#!/usr/bin/env bash
# Runs one scenario (a file under scenarios/) through the real program on
# an X server of its own with no window manager, as a user would: menus by
# their access keys, dialog controls by click and keys. A scenario file
# defines
#   prepare   (optional) outside the server: registry, TMs, documents, in $work
#   drive     on the server, with scenario_lib.sh: the user's steps and checks
#   verify    (optional) outside, afterwards: adds FAIL lines to $failures
# and may set screen (WIDTHxHEIGHT, 1024x768 by default). Each step's
# screenshot and the contact sheet of all of them stay in the artefact
# folder; the sheet's path is printed.
#
#   xvfb_scenario.sh <quelix> <qlx-tm> <scenario file> <artefact folder>
#
# Exit 77 (skipped) when a tool is missing or the scenario says it cannot
# run here (skip "why" in prepare).
set -uo pipefail

quelix=$1
qlx_tm=$2
scenario=$3
artefacts=$4
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xvfb_lib.sh"
require_tools Xvfb xdotool import convert compare montage

skip() {
  echo "SKIPPED: $*"
  exit 77
}

screen=1024x768
. "$scenario"
make_work "$artefacts"
rm -rf "$artefacts"/contact-sheet.png "$artefacts"/crop
write_registry ANNA
export HOME="$work" QLX_SOURCE="$here/../../.." QLX_SCREEN="$screen" quelix qlx_tm work shots="$artefacts" scenario
if declare -F prepare > /dev/null; then
  prepare
fi

write_inside <<'INSIDE'
. "$(dirname "$QLX_XVFB_LIB")/scenario_lib.sh"
. "$scenario"
drive
contact_sheet
touch "$work/scenario-ended"
INSIDE

# A script that stops half-way (an unset variable under set -u, a server
# gone) prints no more FAIL lines: without the mark of its end it fails.
rm -f "$work/scenario-ended"
failures=$(on_xvfb)
[ -e "$work/scenario-ended" ] ||
  failures+=$'\n'"FAIL: the scenario stopped before its end (an error in its script, or the X server went)"
if declare -F verify > /dev/null; then
  verify
fi
grep -q "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" "$artefacts/quelix.log" 2> /dev/null &&
  failures+=$'\n'"FAIL: the sanitizers reported a fault (see quelix.log)"
echo "contact sheet: $artefacts/contact-sheet.png"
report "$failures" "$artefacts/quelix.log"

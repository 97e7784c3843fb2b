#!/usr/bin/env bash
# The program under a real X server, driven as a person would: started on
# a 1024 x 768 screen with a fresh configuration and a small TM named on the
# command line, its title read after the splash, Tab moving the focus frame,
# Ctrl+O opening the file dialog and Esc closing it, File, Exit ending it
# with status 0, and the TM kept in the history ("TM1"). A screenshot of the
# screen is kept as an artefact with the status strip's colours sampled.
#
#   xvfb_smoke.sh <quelix> <qlx-tm> <artefact folder>
#
# Exit 77 (the test is skipped) when Xvfb, xdotool or ImageMagick is
# missing; every check is made and each failure named before the end.
set -uo pipefail

quelix=$1
qlx_tm=$2
artefacts=$3

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool import identify convert compare

make_work "$artefacts"
# A fresh configuration that knows the user, so the TM opens without asking.
write_registry SMOKE
"$qlx_tm" create "$work/Smoke" en-US de-DE > /dev/null || { echo "FAIL: qlx-tm could not make the TM"; exit 1; }

write_inside <<'INSIDE'
quelix=$1 tm=$2 shots=$3

"$quelix" "$tm" > "$shots/quelix.log" 2>&1 &
pid=$!

window=$(main_window "$pid")
[ -n "$window" ] || { fail "no main window titled \" MORVEX Lumivar\" (see the program's log)"; kill "$pid" 2> /dev/null; exit 0; }
title=$(xdotool getwindowname "$window")
case "$title" in
  " MORVEX Lumivar - Smoke"*) ;;
  *) fail "the title reads \"$title\", not \" MORVEX Lumivar - \" and the TM's name" ;;
esac

# Tab: the focus frame moves to the next pane.
import -window root "$shots/before-tab.png"
xdotool key Tab
sleep 1
import -window root "$shots/quelix-smoke.png"
changed=$(compare -metric AE "$shots/before-tab.png" "$shots/quelix-smoke.png" null: 2>&1 || true)
[ "${changed%% *}" != "0" ] || fail "Tab changed nothing on the screen"

# The status strip at the window's bottom in the menu colour, the screen
# beside the window black.
eval "$(xdotool getwindowgeometry --shell "$window")"
strip=$(convert "$shots/quelix-smoke.png" -format "%[pixel:p{$((X + WIDTH / 2)),$((Y + HEIGHT - 6))}]" info:)
outside=$(convert "$shots/quelix-smoke.png" -format "%[pixel:p{$((X + WIDTH + 20)),$((Y + HEIGHT + 20))}]" info:)
[ "$strip" = "srgb(212,208,200)" ] || fail "the status strip shows $strip, not the menu colour srgb(212,208,200)"
[ "$outside" = "srgb(0,0,0)" ] || fail "beside the window the screen shows $outside, not black"

# Ctrl+O: the open dialog; Esc closes it.
xdotool key ctrl+o
dialog=$(await_window "^Open Translation Memory")
if [ -n "$dialog" ]; then
  xdotool key Escape
  window_gone "^Open Translation Memory" || fail "Esc left the open dialog open"
else
  fail "Ctrl+O opened no dialog titled \"Open Translation Memory\""
fi

exit_by_menu "$pid" "at the end"
INSIDE

failures=$(on_xvfb "$quelix" "$work/Smoke.tmq" "$artefacts")

size=$(identify -format "%wx%h" "$artefacts/quelix-smoke.png" 2> /dev/null || echo "none")
[ "$size" = "1024x768" ] || failures+=$'\n'"FAIL: the screenshot is $size, not a 1024x768 PNG"
registry_holds '"TM1" sz ".*Smoke.tmq"' ||
  failures+=$'\n'"FAIL: the registry holds no \"TM1\" with the TM"

echo "screenshot: $artefacts/quelix-smoke.png"
report "$failures" "$artefacts/quelix.log"

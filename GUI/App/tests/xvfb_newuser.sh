#!/usr/bin/env bash
# The program tried under a real X server as a new user would: started on a
# 1024 x 768 screen with an empty configuration, it opens no TM; File, New
# (by mouse) asks for the user id, then the Create TM dialog takes its
# languages by typed letters and its name, Create... (by mouse) brings the
# save dialog into sight, a typed path makes the TM, the title names it and
# the status line shows its languages' flags. File, Exit ends the program;
# started again it lists the TM under File (and opens it, as the first TM of
# the history). Screenshots of every step are kept as artefacts.
#
#   xvfb_newuser.sh <quelix> <qlx-tm> <artefact folder>
#
# Exit 77 (the test is skipped) when Xvfb, xdotool or ImageMagick is
# missing; every check is made and each failure named before the end.
set -uo pipefail

quelix=$1
qlx_tm=$2
artefacts=$3

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool import convert compare

make_work "$artefacts"
mkdir -p "$work/tms"

write_inside <<'INSIDE'
quelix=$1 tms=$2 shots=$3
shot() { import -window root "$shots/$1.png"; }
# Starts the program and waits for its main window after the splash.
start() {
  "$quelix" > "$shots/quelix-$1.log" 2>&1 &
  pid=$!
  window=$(main_window "$pid")
}
# The colour of a point of the screenshot, relative to a window.
colour_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$2")"
  convert "$shots/$1.png" -format "%[pixel:p{$((X + $3)),$((Y + $4))}]" info:
}

start first
[ -n "$window" ] || { fail "no main window at the first start (see quelix-first.log)"; kill "$pid" 2> /dev/null; exit 0; }
title=$(xdotool getwindowname "$window")
[ "$title" = " MORVEX Lumivar" ] || fail "with an empty history the title reads \"$title\": a TM was opened"
shot 1-empty

# File, New by mouse: the menu bar's File, then its first item.
open_menu "$pid" mousemove --window "$window" 20 8 click 1
shot 2-file-menu
xdotool mousemove --window "$window" 51 30 click 1
sleep 3
shot 3-userid
xdotool type --delay 50 "anna"
xdotool key Return

create=$(await_window "^Create Translation Memory$")
[ -n "$create" ] || { fail "no Create Translation Memory dialog after the user id"; kill "$pid"; exit 0; }
sleep 1
# The languages by typed letters: the first "E" of the sources, the fourth
# "G" of the targets; then the name.
xdotool key alt+s Home
xdotool type --delay 200 "e"
xdotool key alt+t Home
xdotool type --delay 200 "gggg"
xdotool key alt+n
xdotool type --delay 50 "Tried by hand"
sleep 1
shot 4-create-dialog

# Create... by mouse: the save dialog comes into sight over the dialog.
xdotool mousemove --window "$create" 499 22 click 1
save=""
for _ in $(seq 1 40); do
  # Only a mapped (viewable) window is found.
  save=$(xdotool search --onlyvisible --name "^Create Translation Memory$" 2> /dev/null | grep -vx "$create" | head -1)
  [ -n "$save" ] && break
  sleep 0.5
done
sleep 1
shot 5-save-dialog
if [ -z "$save" ]; then
  fail "Create... showed no save dialog"
else
  eval "$(xdotool getwindowgeometry --shell "$save")"
  [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] &&
    [ "$WIDTH" -ge 200 ] && [ "$HEIGHT" -ge 100 ] ||
    fail "the save dialog lies at ${X},${Y} size ${WIDTH}x${HEIGHT}, not on the screen"
  # Its picture is on the screen: the region changed from the dialog below.
  changed=$(compare -metric AE -extract "${WIDTH}x${HEIGHT}+${X}+${Y}" "$shots/4-create-dialog.png" \
    "$shots/5-save-dialog.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt $((WIDTH * HEIGHT / 10)) ] 2> /dev/null ||
    fail "the screen where the save dialog lies barely changed ($changed pixels)"
fi
xdotool type --delay 30 "$tms/TryTM"
xdotool key Return

created=$(await_window "^ MORVEX Lumivar - TryTM")
shot 6-created
[ -n "$created" ] || fail "the title does not name the new TM: \"$(xdotool getwindowname "$window")\""
# The status line's flag pane shows the two flags, not the bare strip.
eval "$(xdotool getwindowgeometry --shell "$window")"
for x in 472 506; do
  empty=$(colour_at 1-empty "$window" "$x" $((HEIGHT - 12)))
  flag=$(colour_at 6-created "$window" "$x" $((HEIGHT - 12)))
  [ "$flag" != "$empty" ] || fail "no flag in the status line at x=$x (it shows $flag, as before)"
done
exit_by_menu "$pid" "after File, New"

# Started again: the TM is listed under File.
start again
[ -n "$window" ] || { fail "no main window at the second start (see quelix-again.log)"; kill "$pid" 2> /dev/null; exit 0; }
open_menu "$pid" key alt+f
shot 7-history
xdotool key Escape Escape
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# The history line below Exit: ink where the item's text stands.
ink=$(convert "$shots/7-history.png" -crop "200x14+$((X + 34))+$((Y + 244))" -format "%[fx:minima.intensity<0.3]" info:)
[ "$ink" = 1 ] || fail "File lists no TM below Exit"
exit_by_menu "$pid" "at the second start"
INSIDE

export HOME="$work"
failures=$(on_xvfb "$quelix" "$work/tms" "$artefacts")

registry_holds '"TM1" sz ".*/TryTM.tmq"' ||
  failures+=$'\n'"FAIL: the registry holds no \"TM1\" with the new TM"
info=$("$qlx_tm" info "$work/tms/TryTM" 2>&1)
grep -q "^Source language: en-AU" <<< "$info" || failures+=$'\n'"FAIL: the TM's source is not English (Australia)"
grep -q "^  1: de-DE" <<< "$info" || failures+=$'\n'"FAIL: the TM's target is not German (Germany)"
grep -q "^Name: Tried by hand" <<< "$info" || failures+=$'\n'"FAIL: the TM's name is not the one typed"
grep -q "^Creator: ANNA" <<< "$info" || failures+=$'\n'"FAIL: the TM's creator is not the user id typed"

echo "screenshots: $artefacts"
report "$failures" "$artefacts/quelix-*.log"

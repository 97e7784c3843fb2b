#!/usr/bin/env bash
# A drop-down list under a real X server with no window manager, as a person
# uses it: the Dialog Language dialog's list opens by a click on the box's
# arrow and shows below the box; a click on "German" chooses it; F4 and
# Alt+Down open the list too and Esc closes it; OK switches the language
# (the German menu then ends the program).
# Screenshots of each step are kept as artefacts.
#
#   xvfb_controls.sh <quelix> <artefact folder>
#
# Exit 77 (the test is skipped) when Xvfb, xdotool or ImageMagick is
# missing; every check is made and each failure named before the end.
set -uo pipefail

quelix=$1
artefacts=$2

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool import compare

make_work "$artefacts"
write_registry ANNA

write_inside <<'INSIDE'
quelix=$1 shots=$2

# Waits until the program shows $1 windows (the list has opened or closed),
# up to 60 s; false when the count stays another.
windows_become() {
  local _
  for _ in $(seq 1 120); do
    [ "$(shown_windows "$pid")" = "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

"$quelix" > "$shots/quelix.log" 2>&1 &
pid=$!
window=$(main_window "$pid")
[ -n "$window" ] || { fail "no main window (see quelix.log)"; kill "$pid" 2> /dev/null; exit 0; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# The menu bar as it reads in English, to see the German one come.
bar="$((WIDTH - 8))x16+$((X + 4))+$((Y + 2))"
import -window root -crop "$bar" +repage "$shots/00-english-bar.png"
open_menu "$pid" key alt+s
xdotool key l
dialog=$(await_window "^Dialog Language\$" 240 "$pid")
if [ -z "$dialog" ]; then
  fail "Settings, Dialog Language opened no dialog"
else
  # The dialog takes keys once it is the second window shown, and its
  # controls' places are known once it has been painted.
  windows_become 2 || fail "the dialog is not the only window beside the main window"
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  # From the dialog's corner (pinned fonts): the box's arrow, and the
  # second line of the list below the box.
  import -window root "$shots/01-closed.png"
  open_menu "$pid" mousemove $((X + 303)) $((Y + 38)) click 1
  import -window root "$shots/02-dropped-by-click.png"
  differ "$shots/01-closed.png" "$shots/02-dropped-by-click.png" || fail "a click on the arrow showed no list"
  xdotool mousemove $((X + 40)) $((Y + 69)) click 1
  windows_become 2 || fail "a click on German left the list open"
  sleep 0.5
  import -window root "$shots/03-german-clicked.png"
  differ "$shots/02-dropped-by-click.png" "$shots/03-german-clicked.png" || fail "a click on German left the list open"
  for keys in F4 alt+Down; do
    open_menu "$pid" key "$keys"
    import -window root "$shots/04-dropped-by-$keys.png"
    differ "$shots/03-german-clicked.png" "$shots/04-dropped-by-$keys.png" || fail "$keys showed no list"
    xdotool key Escape
    windows_become 2 || fail "Esc left the list of $keys open"
  done
  xdotool key Return
  window_gone "^Dialog Language\$" 240 || fail "Enter left the Dialog Language dialog open"
  # The menus are made again in German: the bar changes.
  for _ in $(seq 1 120); do
    import -window root -crop "$bar" +repage "$shots/05-bar.png"
    differ "$shots/00-english-bar.png" "$shots/05-bar.png" && break
    sleep 0.5
  done
  sleep 0.5
fi
import -window root "$shots/05-german.png"
# Datei, Beenden: the menu is German now.
exit_by_menu "$pid" "with the German menu" alt+d b
INSIDE

failures=$(on_xvfb "$quelix" "$artefacts")
# German, chosen by the click, is the user's setting now (1031).
registry_holds '"Language" dword 1031' ||
  failures+=$'\n'"FAIL: a click on \"German\" in the list did not choose it (the registry holds no 1031)"
report "$failures" "$artefacts"

#!/usr/bin/env bash
# The dialog language switched under a real X server as a translator does
# it: Settings, Dialog Language, German from the module in lng/ beside the
# program. Then the menu bar reads otherwise, the German mnemonics open the
# German dialog (found by its caption "Dialogsprache"), the status line
# prompts a menu item in other words, Ctrl+O opens the open dialog under its
# German title, and the choice survives a restart; switched back to English
# the menu bar is the English one again, pixel for pixel. Screenshots of
# each step are kept as artefacts.
#
#   xvfb_language.sh <quelix> <qlx-tm> <artefact folder>
#
# Exit 77 (the test is skipped) when Xvfb, xdotool or ImageMagick is
# missing, or when the German module is not beside the program; every check
# is made and each failure named before the end.
set -uo pipefail

quelix=$1
qlx_tm=$2
artefacts=$3

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool import convert compare
if [ ! -f "$(dirname "$quelix")/lng/QuelixDEU.lng" ]; then
  echo "SKIPPED: no German module in $(dirname "$quelix")/lng"
  exit 77
fi

make_work "$artefacts"
write_registry ANNA
"$qlx_tm" create "$work/Sprache" en-US de-DE --user ANNA > /dev/null || { echo "FAIL: qlx-tm could not make the TM"; exit 1; }

write_inside <<'INSIDE'
quelix=$1 tm=$2 shots=$3
pid=""

# Starts the program (run N) and waits for its main window.
start() {
  "$quelix" "$tm" > "$shots/quelix-$1.log" 2>&1 &
  pid=$!
  window=$(main_window "$pid" "^ MORVEX Lumivar - ")
  [ -n "$window" ] || { fail "run $1: no main window (see quelix-$1.log)"; kill "$pid" 2> /dev/null; exit 0; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# Opens the dialog language dialog through the menu with the given keys;
# checks its caption and keeps a picture.
language_dialog() {
  local keys=$1 caption=$2 shot=$3
  open_menu "$pid" key "${keys%% *}"
  xdotool key "${keys##* }"
  dialog=$(await_window "^$caption\$")
  [ -n "$dialog" ] || { fail "$keys opened no dialog titled \"$caption\""; return 1; }
  sleep 1
  import -window root "$shots/$shot"
}

# Crops a strip of the main window (its menu bar or its status line).
menu_bar() { convert "$1" -crop "$((WIDTH - 8))x16+$((X + 4))+$((Y + 1))" +repage "$2"; }
status_line() { convert "$1" -crop "440x14+$((X + 9))+$((Y + HEIGHT - 20))" +repage "$2"; }

# 1. English: the menu bar and the prompt of Settings, Project Settings.
start 1
import -window root "$shots/01-english.png"
menu_bar "$shots/01-english.png" "$shots/bar-english.png"
open_menu "$pid" key alt+s
xdotool key Down
sleep 1
import -window root "$shots/02-english-prompt.png"
status_line "$shots/02-english-prompt.png" "$shots/prompt-english.png"
xdotool key Escape
sleep 0.5
xdotool key Escape
sleep 1
import -window root "$shots/02-idle.png"
status_line "$shots/02-idle.png" "$shots/prompt-idle.png"
differ "$shots/prompt-english.png" "$shots/prompt-idle.png" || fail "the English menu item shows no prompt"

# 2. Settings, Dialog Language; German is the line after English.
if language_dialog "alt+s l" "Dialog Language" "03-dialog-language.png"; then
  xdotool key Down
  sleep 0.5
  import -window root "$shots/04-german-chosen.png"
  xdotool key Return
  sleep 2
fi
import -window root "$shots/05-german.png"
menu_bar "$shots/05-german.png" "$shots/bar-german.png"
differ "$shots/bar-english.png" "$shots/bar-german.png" || fail "the menu bar did not change"

# 3. German: its mnemonics open the dialog in German; its prompt differs.
if language_dialog "alt+e s" "Dialogsprache" "06-dialogsprache.png"; then
  xdotool key Escape
  sleep 1
fi
open_menu "$pid" key alt+e
xdotool key Down
sleep 1
import -window root "$shots/07-german-prompt.png"
status_line "$shots/07-german-prompt.png" "$shots/prompt-german.png"
differ "$shots/prompt-german.png" "$shots/prompt-idle.png" || fail "the German menu item shows no prompt"
differ "$shots/prompt-german.png" "$shots/prompt-english.png" || fail "the German prompt is the English one"
xdotool key Escape
sleep 0.5
xdotool key Escape
sleep 1

# 4. Ctrl+O: the open dialog under its German title.
xdotool key ctrl+o
open=$(await_window "^Translation Memory öffnen\$")
if [ -n "$open" ]; then
  import -window root "$shots/08-oeffnen.png"
  xdotool key Escape
  sleep 1
else
  fail "Ctrl+O opened no dialog titled \"Translation Memory öffnen\""
fi
exit_by_menu "$pid" "in German" alt+d b

# 5. The choice survives the restart; back to English.
start 2
import -window root "$shots/09-restarted.png"
menu_bar "$shots/09-restarted.png" "$shots/bar-restarted.png"
differ "$shots/bar-german.png" "$shots/bar-restarted.png" && fail "after the restart the menu bar is not the German one"
# The German list names the languages in German: "Deutsch", then "Englisch".
if language_dialog "alt+e s" "Dialogsprache" "10-dialogsprache.png"; then
  xdotool key Down
  sleep 0.5
  xdotool key Return
  sleep 2
fi
import -window root "$shots/11-english-again.png"
menu_bar "$shots/11-english-again.png" "$shots/bar-english-again.png"
differ "$shots/bar-english.png" "$shots/bar-english-again.png" && fail "back in English the menu bar is not the English one"
if language_dialog "alt+s l" "Dialog Language" "12-dialog-language.png"; then
  xdotool key Escape
  sleep 1
fi
exit_by_menu "$pid" "back in English"
INSIDE

failures=$(on_xvfb "$quelix" "$work/Sprache.tmq" "$artefacts")

# The language is kept as the user's setting: English (1033) at the end.
registry_holds '"Language" dword 1033' ||
  failures+=$'\n'"FAIL: the registry does not hold the language English (1033) at the end"

echo "screenshots: $artefacts"
report "$failures" "$artefacts/quelix-*.log"

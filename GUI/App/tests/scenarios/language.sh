# Settings, Dialog Language: German chosen in the list (a click on the box,
# a key) and OK clicked; the German menu then opens the German dialog
# ("Dialogsprache"), where English is chosen back; the English dialog comes
# again and the setting is English.
prepare() {
  [ -f "$(dirname "$quelix")/lng/QuelixDEU.lng" ] || skip "no German module beside the program"
}

# In the Dialog Language dialog titled $1: the list dropped by a click, the
# entry below or above (key $2) chosen by Enter, then OK clicked.
choose_language() {
  use_dialog "^$1$" 161 || return 1
  click 1113
  xdotool key "$2"
  sleep 0.5
  xdotool key Return
  sleep 0.5
  step "language-$1"
  click 1
  dialog_closed "OK"
}

drive() {
  start_quelix
  menu s l
  choose_language "Dialog Language" Down
  sleep 2
  step german
  menu e s
  choose_language "Dialogsprache" Up
  sleep 2
  menu s l
  use_dialog "^Dialog Language$" 161 || fail "back in English the English dialog did not come"
  step english-again
  xdotool key Escape
  exit_by_menu "$pid" "back in English"
}

verify() {
  registry_holds '"Language" dword 1033' || failures+=$'\n'"FAIL: the setting is not English (1033) at the end"
}

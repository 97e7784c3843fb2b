# Settings, Dialog Language: German chosen in the list (a click on the box,
# a key) and OK clicked, on a TM opened exclusively. The German menu then
# opens File, Properties, File, Setup and Options, Translation Memory Options
# with German titles, and the German Dialog Language dialog
# ("Dialogsprache"), whose list names the languages in German; English
# ("Englisch") is chosen back, the same dialogs come with English titles
# and the setting is English.
prepare() {
  [ -f "$(dirname "$quelix")/lng/QuelixDEU.lng" ] || skip "no German module beside the program"
  "$qlx_tm" create "$work/Spoken" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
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

# The menu keys $1 (menu and item, blank between) open a window titled $2
# (a pattern), shown as step $3 and left by Esc.
titled() {
  local shown
  # shellcheck disable=SC2086
  menu $1
  shown=$(await_window "$2" 60 "$pid")
  if [ -z "$shown" ]; then
    fail "the menu keys $1 opened no window titled \"$2\" (the program shows \"$(xdotool getwindowname "$(other_window 2)" 2> /dev/null)\")"
    xdotool key Escape Escape
    sleep 1
    return 1
  fi
  sleep 1
  step "$3"
  xdotool key Escape
  window_gone "$2" || fail "Esc left \"$2\" open"
}

drive() {
  start_quelix
  open_tm "$work/Spoken.tmq" exclusive || { stop_quelix; return; }
  menu s l
  choose_language "Dialog Language" Down
  sleep 2
  step german
  titled "d e" "^Eigenschaften des Translation Memory$" german-properties
  titled "d i" "^Einrichtung " german-setup
  titled "o t" "^Translation-Memory-Optionen$" german-options
  # Sorted in German: "Deutsch", then "Englisch".
  menu e s
  choose_language "Dialogsprache" Down
  sleep 2
  step english
  titled "f p" "^Translation Memory Properties$" english-properties
  titled "f s" "^Setup " english-setup
  titled "o t" "^Translation Memory Options$" english-options
  menu s l
  use_dialog "^Dialog Language$" 161 || fail "back in English the English dialog did not come"
  step english-again
  xdotool key Escape
  exit_by_menu "$pid" "back in English"
}

verify() {
  registry_holds '"Language" dword 1033' || failures+=$'\n'"FAIL: the setting is not English (1033) at the end"
}

# File, Properties of an open TM and its User List...: each dialog opens
# wholly on the screen, the user list's columns stand under their titles
# (the picture), and Close (clicked) leaves each.
prepare() {
  "$qlx_tm" create "$work/Shared" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  start_quelix "$work/Shared.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Shared.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  menu f p
  use_dialog "^Translation Memory Properties$" TMProperties || { stop_quelix; return; }
  local properties=$dialog
  on_screen "$dialog" 1024 768 || fail "the properties dialog lies off the screen"
  step properties
  click 1256
  if use_dialog "^Translation Memory Users$" TMUsers; then
    on_screen "$dialog" 1024 768 || fail "the user list lies off the screen"
    step user-list
    click 1
    dialog_closed "Close"
  fi
  use_dialog "^Translation Memory Properties$" TMProperties
  [ "$dialog" = "$properties" ] || fail "the properties dialog did not come back"
  click 2
  dialog_closed "Close"
  step closed
  exit_by_menu "$pid" "after the properties"
}

# Settings, Userid with no user id stored: the field is empty and OK does
# nothing, but Cancel (clicked) leaves the dialog and so does Esc, and the
# keys then reach the main window. File, Open asks for the id first; left
# by Esc, no file dialog follows and no TM opens. Asked again, "anna" typed
# and Enter: the file dialog follows, the TM opens and the id is kept (as
# ANNA). Tools, Concordance closed by Esc gives the keys back to the main
# window too.
prepare() {
  "$qlx_tm" create "$work/Nobody" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  # A configuration without the user id.
  write_registry ANNA
  grep -v '"Userid"' "$work/config/MORVEX/Quelix/registry.txt" > "$work/registry.txt"
  mv "$work/registry.txt" "$work/config/MORVEX/Quelix/registry.txt"
}

drive() {
  start_quelix
  step started
  menu s u
  use_dialog "^Userid$" Userid || { stop_quelix; return; }
  step no-userid
  click 1
  sleep 2
  step ok-clicked
  [ -n "$(xdotool search --onlyvisible --name '^Userid$' 2> /dev/null)" ] || fail "OK left the Userid dialog with no id typed"
  click 2
  dialog_closed "Cancel" && keys_reach_main menu-after-cancel "Cancel in the Userid dialog"
  menu s u
  use_dialog "^Userid$" Userid || { stop_quelix; return; }
  xdotool key Escape
  dialog_closed "Esc" && keys_reach_main menu-after-esc "Esc in the Userid dialog"

  # File, Open needs the id; without one it opens nothing.
  menu f o
  use_dialog "^Userid$" Userid || { stop_quelix; return; }
  step open-asks-userid
  xdotool key Escape
  dialog_closed "Esc before File, Open"
  [ -z "$(await_window "^Open Translation Memory$" 6 "$pid")" ] || fail "File, Open went on to the file dialog with no user id"
  xdotool key Escape
  sleep 1
  step open-left
  [ "$(main_title)" = " MORVEX Lumivar" ] || fail "with no user id the title reads \"$(main_title)\""
  keys_reach_main menu-after-open-left "the Userid dialog of File, Open"

  menu f o
  use_dialog "^Userid$" Userid || { stop_quelix; return; }
  xdotool type --delay 50 anna
  step userid-typed
  xdotool key Return
  dialog_closed "Enter"
  if [ -n "$(await_window "^Open Translation Memory$" 120 "$pid")" ]; then
    sleep 1
    xdotool type --delay 20 "$work/Nobody.tmq"
    xdotool key Return
    [ -n "$(await_window "^ MORVEX Lumivar - Nobody.tmq" 120 "$pid")" ] ||
      fail "File, Open of the TM after the user id left the title \"$(main_title)\""
    step opened
  else
    fail "File, Open showed no file dialog after the user id (the program shows: $(shown_titles))"
  fi

  menu t c
  if use_dialog "^Concordance$" Concordance; then
    step concordance
    xdotool key Escape
    dialog_closed "Esc" && keys_reach_main menu-after-concordance "Esc in Tools, Concordance"
  fi
  exit_by_menu "$pid" "after the user id"
}

verify() {
  registry_holds '"Userid" sz "ANNA"' || failures+=$'\n'"FAIL: the user id typed was not kept as ANNA"
}

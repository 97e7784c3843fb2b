# The access level a TM was opened with stands in the title for as long as
# it is open, not only in the open's first message: opened from the file
# dialog without Exclusive it reads "(Read-Write)" (and still does after a
# menu has been used and the message has gone), opened again with
# Exclusive ticked it reads "(Exclusive)".
prepare() {
  "$qlx_tm" create "$work/Levels" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  start_quelix
  open_tm "$work/Levels.tmq" || { stop_quelix; return; }
  step shared
  [ -n "$(await_window "^ MORVEX Lumivar - Levels.tmq \\(Read-Write\\)$" 20 "$pid")" ] ||
    fail "opened without Exclusive the title reads \"$(main_title)\", not the TM with \"(Read-Write)\""
  menu v
  xdotool key Escape Escape
  sleep 6
  step shared-later
  [[ "$(main_title)" == *"Levels.tmq (Read-Write)"* ]] || fail "later the title reads \"$(main_title)\" without the access level"
  menu f c
  [ -n "$(await_window "^ MORVEX Lumivar$" 120 "$pid")" ] || { fail "File, Close left the title \"$(main_title)\""; stop_quelix; return; }
  open_tm "$work/Levels.tmq" exclusive || { stop_quelix; return; }
  step exclusive
  [ -n "$(await_window "^ MORVEX Lumivar - Levels.tmq \\(Exclusive\\)$" 20 "$pid")" ] ||
    fail "opened with Exclusive the title reads \"$(main_title)\", not the TM with \"(Exclusive)\""
  exit_by_menu "$pid" "after the opens"
}

# Options, Translation Memory Options: every tab shown by Ctrl+Tab, OK by
# Enter; opened again it comes back on the screen and Esc leaves it.
prepare() {
  "$qlx_tm" create "$work/Optioned" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  start_quelix "$work/Optioned.tmq"
  menu o t
  tabs_tour options 5 || { stop_quelix; return; }
  xdotool key Return
  window_gone "^Translation Memory Options$" || fail "Enter left the options open"
  menu o t
  dialog=$(await_window "^Translation Memory Options$" 60 "$pid")
  [ -n "$dialog" ] || fail "the options did not open again"
  step reopened
  xdotool key Escape
  window_gone "^Translation Memory Options$" || fail "Esc left the options open"
  exit_by_menu "$pid" "after the options"
}

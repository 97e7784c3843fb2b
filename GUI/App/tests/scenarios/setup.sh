# File, Setup of a TM opened exclusively: every tab (Access Rights too)
# shown by Ctrl+Tab, OK by Enter; opened again it comes back on the screen
# and Esc leaves it. The TM is still whole for the command-line tool.
prepare() {
  "$qlx_tm" create "$work/SetUp" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  start_quelix
  open_tm "$work/SetUp.tmq" exclusive || { stop_quelix; return; }
  menu f s
  tabs_tour setup 7 || { stop_quelix; return; }
  local title
  title=$(xdotool getwindowname "$sheet")
  xdotool key Return
  window_gone "^$title$" || fail "Enter left the setup open"
  menu f s
  [ -n "$(await_window "^$title$" 60 "$pid")" ] || fail "the setup did not open again"
  step reopened
  xdotool key Escape
  window_gone "^$title$" || fail "Esc left the setup open"
  exit_by_menu "$pid" "after the setup"
}

verify() {
  "$qlx_tm" check "$work/SetUp" > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm check finds the TM damaged after the setup"
}

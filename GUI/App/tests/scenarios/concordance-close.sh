# A concordance result window (Tools, Concordance; a phrase typed, Search
# by its access key) closes by Esc, and then the keys reach the main window
# (a menu opens by its access key) without a click: the focus goes back to
# the window the user was in.
prepare() {
  "$qlx_tm" create "$work/Hits" en-US de-DE --user ANNA > /dev/null 2>&1 &&
    "$qlx_tm" import "$work/Hits" "$QUELIX_TEST_DATA/GUI/Shell/tests/data/match-fixture.tmx" --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  start_quelix "$work/Hits.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Hits.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  menu t c
  use_dialog "^Concordance$" Concordance || { stop_quelix; return; }
  type_into 1084 "printer is out of"
  xdotool key alt+s
  local hits
  hits=$(await_window '^"printer is out of" \(' 60 "$pid")
  [ -n "$hits" ] || { fail "Search showed no result window (shown: $(shown_titles))"; stop_quelix; return; }
  dialog=""
  sleep 1
  step hits
  xdotool key Escape
  window_gone '^"printer is out of" \(' 20 || { fail "Esc left the concordance result window open"; stop_quelix; return; }
  sleep 1
  step closed
  keys_reach_main menu-after-hits "the concordance result window closed"
  exit_by_menu "$pid" "after the concordance window"
}

# Tools, Concordance on a TM of real units: a phrase typed into its box
# and Search clicked (the click that follows typing reaches the button)
# opens the window of the hits; Options... (clicked) takes a maximum of hits
# typed and "Visible" clicked, OK keeps them in the settings.
prepare() {
  "$qlx_tm" create "$work/Hits" en-US de-DE --user ANNA > /dev/null 2>&1 &&
    "$qlx_tm" import "$work/Hits" "$QUELIX_TEST_DATA/GUI/Shell/tests/data/match-fixture.tmx" --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  start_quelix "$work/Hits.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Hits.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  step opened
  menu t c
  use_dialog "^Concordance$" Concordance || { stop_quelix; return; }
  type_into 1084 "the file"
  step phrase
  click 1085
  [ -n "$(await_window '^"the file" \(' 60 "$pid")" ] || { fail "Search showed no result window (shown: $(shown_titles))"; stop_quelix; return; }
  dialog=""
  sleep 1
  step hits
  xdotool key Escape
  window_gone '^"the file" \(' 20 || { fail "Esc left the concordance result window open"; stop_quelix; return; }
  menu t c
  use_dialog "^Concordance$" Concordance || { stop_quelix; return; }
  click 1089
  if use_dialog "^Concordance Options$" ConcordanceOptions; then
    type_into 1032 5
    click 1052
    step options
    click 1
    dialog_closed "OK"
  fi
  use_dialog "^Concordance$" Concordance && click 2 && dialog_closed "Cancel"
  exit_by_menu "$pid" "after the concordance"
}

verify() {
  registry_holds '"ConcordanceMaxHits" dword 5' || failures+=$'\n'"FAIL: the maximum of hits typed was not kept"
}

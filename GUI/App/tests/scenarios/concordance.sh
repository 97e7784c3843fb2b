# Tools, Concordance on a TM of real units: a phrase typed and Search
# clicked shows the hits; Options... (clicked) takes a maximum of hits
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
  sleep 3
  step hits
  differ "$shots/$(printf '%02d' $((step_number - 1)))-phrase.png" "$shots/$(printf '%02d' "$step_number")-hits.png" ||
    fail "Search showed nothing"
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

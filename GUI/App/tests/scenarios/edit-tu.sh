# Edit TU on a TM of real units: a concordance search shows a unit, a right
# click on it opens the unit's menu, its Edit item (by its access key) the
# Edit Translation Unit dialog; the target typed anew and Save clicked keep
# the new target in the TM (a lookup of the source finds it).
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
  type_into 1084 "file could not be found"
  click 1085
  local hits X Y WIDTH HEIGHT SCREEN WINDOW before
  hits=$(await_window '^"file could not be found" \(' 60 "$pid")
  [ -n "$hits" ] || { fail "Search showed no result window (shown: $(shown_titles))"; stop_quelix; return; }
  dialog=""
  sleep 1
  step hits
  # The flag before the unit's source, the first line of the list, stands
  # for the unit.
  eval "$(xdotool getwindowgeometry --shell "$hits")"
  before=$(shown_windows "$pid")
  open_menu "$pid" mousemove $((X + 9)) $((Y + 10)) click 3
  step unit-menu
  [ "$(shown_windows "$pid")" -gt "$before" ] || { fail "a right click on the unit opened no menu"; stop_quelix; return; }
  xdotool key e
  use_dialog "^Edit Translation Unit$" EditTU || { stop_quelix; return; }
  step edit-tu
  type_into 1007 "Die Datei fehlt."
  step target-typed
  click 1
  dialog_closed "Save" || { stop_quelix; return; }
  sleep 1
  step saved
  xdotool key Escape
  window_gone '^"file could not be found" \(' 20 || fail "Esc left the concordance result window open"
  exit_by_menu "$pid" "after Edit TU"
}

verify() {
  local found
  found=$("$qlx_tm" lookup "$work/Hits" "The file could not be found." --user ANNA 2>&1)
  grep -q "Die Datei fehlt\." <<< "$found" || failures+=$'\n'"FAIL: the target typed in Edit TU is not in the TM (lookup: $found)"
}

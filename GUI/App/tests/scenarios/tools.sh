# Tools, Analyse, Trademark Check and Translate on a document LibreOffice
# wrote, over a TM of real pairs: in each dialog Add... is clicked, the
# path typed into the file dialog, the start button pressed by its access
# key; Translate leaves the units' markers and a BAK copy.
prepare() {
  command -v soffice > /dev/null || skip "soffice is missing: the tools' document row needs LibreOffice"
  "$qlx_tm" create "$work/Coreutils" en-US de-DE --user ANNA > /dev/null 2>&1 &&
    "$qlx_tm" import "$work/Coreutils" "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  mkdir -p "$work/docs"
  cp "$QUELIX_TEST_DATA/GUI/App/tests/data/exit-codes.rtf" "$work/docs/"
}

# Runs the tool of the Tools menu key $1 (dialog title $2, template $3, file
# dialog title $4, start button's access key $5) on the document.
run_tool() {
  menu t "$1"
  use_dialog "^$2" "$3" || return 1
  click 1017
  [ -n "$(await_window "^$4$" 60 "$pid")" ] || { fail "Add... of $2 showed no file dialog"; xdotool key Escape; return 1; }
  sleep 1
  xdotool type --delay 20 "$work/docs/exit-codes.rtf"
  xdotool key Return
  window_gone "^$4$" || fail "the file dialog of $2 stayed open"
  sleep 1
  step "$3-ready"
  xdotool key "alt+$5"
  sleep 10
  step "$3-done"
  xdotool key Escape
  dialog_closed "Esc after the run"
}

drive() {
  start_quelix "$work/Coreutils.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Coreutils.tmq$" 60 "$pid")" ] || { fail "the TM did not open"; stop_quelix; return; }
  run_tool a "Analyse Files" Analyze "Files to Analyse" y
  run_tool r "Trademark Checker" TrademarkChecker "Files to Check" k
  run_tool t "Translate Files" Translate "Files to Translate" t
  # Once Translate's dialog has closed after a run the keys reach no window
  # here (no window manager gives the main window the keyboard back), so
  # the program is ended by force.
  stop_quelix
}

verify() {
  cp "$work/docs/exit-codes.rtf" "$shots/" 2> /dev/null
  [ -e "$work/docs/exit-codes.BAK" ] || failures+=$'\n'"FAIL: Translate made no BAK copy"
  grep -q '{0>' "$work/docs/exit-codes.rtf" 2> /dev/null || failures+=$'\n'"FAIL: Translate left no unit markers"
}

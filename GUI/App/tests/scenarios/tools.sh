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

drive() {
  start_quelix "$work/Coreutils.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Coreutils.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  run_tool a "Analyse Files" Analyze "Files to Analyse" y "$work/docs/exit-codes.rtf"
  run_tool r "Trademark Checker" TrademarkChecker "Files to Check" k "$work/docs/exit-codes.rtf"
  run_tool t "Translate Files" Translate "Files to Translate" t "$work/docs/exit-codes.rtf"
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

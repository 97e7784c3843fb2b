# A status-line message too long for the line is read whole by a click on
# it: a TM whose fuzzy-index file (.mtf) is gone opens with an error whose
# repair ("Run qlx-tm check ...") comes first, so the line shows it even
# cut; a click on the line shows a box with the whole text; after Enter the
# keys reach the main window.
prepare() {
  head -40 "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/pairs.txt"
  { "$qlx_tm" create "$work/Broken" en-US de-DE --user ANNA && "$qlx_tm" import "$work/Broken" "$work/pairs.txt"; } > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  rm -f "$work/Broken.mtf"
}

drive() {
  start_quelix "$work/Broken.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Broken.tmq" 120 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  local box X Y WIDTH HEIGHT SCREEN WINDOW
  # A box at the open is answered first.
  box=$(other_window 10)
  if [ -n "$box" ]; then
    xdotool key Return
    others_gone 60 || fail "Enter left the box of the open open"
  fi
  sleep 1
  step opened
  status_is_error || fail "the TM without its .mtf opened with no error in the status line"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 40)) $((Y + HEIGHT - 12)) click 1
  box=$(other_window 60)
  sleep 1
  step whole-message
  if [ -n "$box" ]; then
    xdotool key Return
    others_gone 60 || fail "Enter left the box of the whole message open"
    keys_reach_main menu-after-whole "the box of the whole message"
  else
    fail "a click on the cut message showed nothing more of it"
  fi
  exit_by_menu "$pid" "after the message"
}

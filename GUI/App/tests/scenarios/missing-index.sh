# A TM whose fuzzy-index table file (.mtf) is gone: the open says so at
# once (a box, or an error in the status line) rather than the first fuzzy
# lookup failing later.
prepare() {
  head -40 "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/pairs.txt"
  { "$qlx_tm" create "$work/Broken" en-US de-DE --user ANNA && "$qlx_tm" import "$work/Broken" "$work/pairs.txt"; } > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  rm -f "$work/Broken.mtf"
}

drive() {
  start_quelix "$work/Broken.tmq"
  local box
  box=$(other_window 20)
  sleep 1
  step opened
  if [ -n "$box" ]; then
    xdotool key Return
    sleep 1
    step answered
  else
    status_is_error || fail "the TM without its .mtf opened without a word"
  fi
  exit_by_menu "$pid" "after the open"
}

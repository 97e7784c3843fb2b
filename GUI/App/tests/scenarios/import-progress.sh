# A long import through File, Import (20,000 tab-separated pairs, large:
# with the rebuild of the fuzzy index at the end): while it runs the
# window keeps painting and the status line's progress moves (screenshots
# a second apart differ there), and a key pressed meanwhile is answered at
# once (Alt+V opens the View menu; File and the other menus that change
# the TM are grey while busy). All the pairs come in.
prepare() {
  awk -F'\t' 'NF == 2 { for (n = 1; n <= 50; ++n) print $1 " (" n ")\t" $2 " (" n ")" }' \
    "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" | head -20000 > "$work/pairs.txt"
  "$qlx_tm" create "$work/Long" en-US de-DE --user ANNA > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# The status line of the main window, into $work/$1.png.
status_strip() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root -crop "$((WIDTH - 8))x18+$((X + 4))+$((Y + HEIGHT - 22))" +repage "$work/$1.png"
}

drive() {
  start_quelix
  open_tm "$work/Long.tmq" exclusive || { stop_quelix; return; }
  menu f i
  use_dialog "^Import$" TMImport || { stop_quelix; return; }
  click 1073
  step dialog
  click 1
  choose_file "Open Import File" "$work/pairs.txt" 6 || { stop_quelix; return; }
  xdotool key Return
  dialog_closed "the file was chosen" || { stop_quelix; return; }
  dialog=""
  # Three looks at the status line a second apart while the import runs.
  local n moved=0
  status_strip look-0
  for n in 1 2 3; do
    sleep 1
    status_strip "look-$n"
    differ "$work/look-$((n - 1)).png" "$work/look-$n.png" && moved=$((moved + 1))
    step "importing-$n"
  done
  [ "$moved" -ge 2 ] || fail "the status line changed $moved times in three seconds of the import"
  local before
  before=$(shown_windows "$pid")
  open_menu "$pid" key alt+v
  step key-during-import
  [ "$(shown_windows "$pid")" -gt "$before" ] || fail "Alt+V during the import opened no menu"
  xdotool key Escape
  # The import's end: the status line stays the same for three seconds
  # (up to five minutes); File, Exit then ends the program.
  local _ still=0
  status_strip look-0
  for _ in $(seq 1 300); do
    sleep 1
    status_strip look-1
    if differ "$work/look-0.png" "$work/look-1.png"; then
      still=0
      cp "$work/look-1.png" "$work/look-0.png"
    else
      still=$((still + 1))
      [ "$still" -ge 3 ] && break
    fi
  done
  step imported
  exit_by_menu "$pid" "after the import"
}

verify() {
  local units
  units=$("$qlx_tm" info "$work/Long" 2>&1 | sed -n 's/^Translation units: \([0-9]*\);.*/\1/p')
  [ "$units" = 20000 ] || failures+=$'\n'"FAIL: the TM holds $units units, not the 20000 pairs"
}

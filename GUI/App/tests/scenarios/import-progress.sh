# A long import through File, Import (150,000 tab-separated pairs, large:
# with the rebuild of the fuzzy index at the end): while it runs the
# window keeps painting and the status line's progress moves (screenshots
# a second apart differ there), and a key pressed meanwhile is answered at
# once (Alt+V opens the View menu; File and the other menus that change
# the TM are grey while busy). That the import still ran when the key came
# is proved by the count moving on after the menu has closed. The import is
# not waited for (under the sanitizers it takes many minutes): the program
# is ended by force once the key has been seen answered mid-import.
prepare() { make_long_import Long; }

# The status line of the main window, into $work/$1.png.
status_strip() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root -crop "$((WIDTH - 8))x18+$((X + 4))+$((Y + HEIGHT - 22))" +repage "$work/$1.png"
}

drive() {
  start_long_import Long 1073 || return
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
  # The key, between two looks at the count, and a third look a second
  # after the menu has closed: the count moved on after the key, so the
  # import ran when the key came.
  local before
  status_strip before-key
  before=$(shown_windows "$pid")
  open_menu "$pid" key alt+v
  step key-during-import
  [ "$(shown_windows "$pid")" -gt "$before" ] || fail "Alt+V during the import opened no menu"
  xdotool key Escape
  sleep 0.5
  status_strip after-key
  sleep 1.5
  status_strip later
  step after-key
  differ "$work/after-key.png" "$work/later.png" ||
    fail "the count did not move after the key: the import was not running when the key came"
  stop_quelix
}

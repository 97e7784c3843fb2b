# A very small main window: made 400 x 300, and then 1 x 1 (where it
# keeps a least size of its own), with a TM open, the program keeps running
# and painting; at 400 x 300 its menus open by their access keys and a
# concordance search (Tools, Concordance, a phrase typed, Search clicked)
# shows its hits; made large again it paints its panes anew.
prepare() {
  "$qlx_tm" create "$work/Hits" en-US de-DE --user ANNA > /dev/null 2>&1 &&
    "$qlx_tm" import "$work/Hits" "$QUELIX_TEST_DATA/GUI/Shell/tests/data/match-fixture.tmx" --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# The number of colours in the main window's picture: a window that paints
# shows its frame, panes and texts in more than a few.
main_colours() {
  import -window "$main" "$shots/main.png" 2> /dev/null && convert "$shots/main.png" -format %k info: 2> /dev/null
}

# The main window made $1 x $2 ($3 names the step): the program lives on
# and, when $4 is given, paints in at least $4 colours.
resize_main() {
  xdotool windowsize "$main" "$1" "$2"
  sleep 2
  step "$3"
  kill -0 "$pid" 2> /dev/null || { fail "the program ended when its window was made $1 x $2"; return 1; }
  [ -z "${4:-}" ] && return 0
  local colours
  colours=$(main_colours)
  [ "${colours:-0}" -ge "$4" ] || fail "made $1 x $2 the main window shows ${colours:-no} colours: it does not paint"
}

drive() {
  start_quelix "$work/Hits.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Hits.tmq \\(" 60 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }
  step opened
  resize_main 400 300 small 8 || return
  keys_reach_main menu-small "the window was made small"
  menu t c
  use_dialog "^Concordance$" Concordance || { stop_quelix; return; }
  type_into 1084 "the file"
  click 1085
  [ -n "$(await_window '^"the file" \(' 60 "$pid")" ] || { fail "Search showed no result window in a small window (shown: $(shown_titles))"; stop_quelix; return; }
  dialog=""
  sleep 1
  step hits
  xdotool key Escape
  window_gone '^"the file" \(' 20 || { fail "Esc left the concordance result window open"; stop_quelix; return; }
  resize_main 1 1 tiny 8 || return
  resize_main 900 650 large 8 || return
  keys_reach_main menu-large "the window was made large again"
  exit_by_menu "$pid" "after the small window"
}

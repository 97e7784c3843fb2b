# Help where it was missing or silent: the Help of the Open Translation
# Memory file dialog (File, Open; Alt+H) and the Trademark Checker's Help
# (clicked, then Space on the focused button) open their own English pages
# in the user's viewer (a stand-in xdg-open that notes the page); a viewer
# that starts but cannot show the page (xdg-open finding no browser ends
# with status 3) is told in a box, and under the German dialog language the
# box is German (its title "Quelix-Hilfe"); after the box the keys reach
# the main window.
prepare() {
  "$qlx_tm" create "$work/Edges" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  mkdir -p "$work/viewer" "$work/failing"
  printf '#!/bin/sh\necho "$1" >> "$HOME/pages"\n' > "$work/viewer/xdg-open"
  printf '#!/bin/sh\necho "$1" >> "$HOME/failed"\nexit 3\n' > "$work/failing/xdg-open"
  chmod +x "$work/viewer/xdg-open" "$work/failing/xdg-open"
  # The program started with the stand-in viewer's folder first on the path
  # ($1 the folder's name); exec keeps the process the one waited for.
  local viewer
  for viewer in viewer failing; do
    printf '#!/bin/sh\nPATH="%s" exec "%s" "$@"\n' "$work/$viewer:$PATH" "$quelix" > "$work/quelix-$viewer"
    chmod +x "$work/quelix-$viewer"
  done
}

# Waits up to 2 minutes for the file $2 (the viewer's notes) to hold $1
# lines; the last.
noted() {
  local _
  for _ in $(seq 1 240); do
    [ "$(wc -l < "$2" 2> /dev/null || echo 0)" -ge "$1" ] && break
    sleep 0.5
  done
  tail -1 "$2" 2> /dev/null
}

# True when the page $1 is the page $2 (a file name) of the English help
# folder, there and not empty.
english_page() {
  [ "$(basename "$(dirname "$1")")" = Quelix.hlp ] && [ "$(basename "$1")" = "$2" ] && [ -s "$1" ]
}

drive() {
  local page box title
  quelix=$work/quelix-viewer start_quelix "$work/Edges.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Edges.tmq" 120 "$pid")" ] || { fail "the TM did not open (shown: $(shown_titles))"; stop_quelix; return; }

  # The file dialog's Help.
  menu f o
  if [ -n "$(await_window "^Open Translation Memory$" 120 "$pid")" ]; then
    sleep 1
    xdotool key alt+h
    page=$(noted 1 "$work/pages")
    step open-dialog-help
    english_page "$page" 4003.html || fail "the Help of Open Translation Memory opened \"$page\", not the English page 4003.html"
    xdotool key Escape
    window_gone "^Open Translation Memory$" || fail "Esc left the file dialog open"
  else
    fail "File, Open showed no file dialog"
  fi

  # The Trademark Checker's Help, clicked and by Space.
  menu t r
  if use_dialog "^Trademark Checker" TrademarkChecker; then
    click 1005
    page=$(noted 2 "$work/pages")
    step trademark-help-click
    english_page "$page" 2148.html || fail "a click on the Trademark Checker's Help opened \"$page\", not its page 2148.html"
    xdotool key space
    page=$(noted 3 "$work/pages")
    step trademark-help-space
    [ "$(wc -l < "$work/pages")" -ge 3 ] && english_page "$page" 2148.html ||
      fail "Space on the Trademark Checker's Help opened nothing"
    xdotool key Escape
    dialog_closed "Esc" || true
    dialog=""
  fi
  exit_by_menu "$pid" "with a viewer"

  # A viewer that fails, in German: a German box, then the keys reach the
  # main window.
  write_registry ANNA 'key "HKEY_CURRENT_USER" "Software" "MORVEX" "Quelix" "Last Session"' 'value "Language" dword 1031'
  quelix=$work/quelix-failing start_quelix "$work/Edges.tmq"
  [ -n "$(await_window "^ MORVEX Lumivar - Edges.tmq" 120 "$pid")" ] || { fail "the TM did not open in German"; stop_quelix; return; }
  menu h h
  page=$(noted 1 "$work/failed")
  [ -n "$page" ] || fail "Help Topics did not start the viewer"
  box=$(other_window 120)
  sleep 1
  step failing-viewer
  if [ -n "$box" ]; then
    title=$(xdotool getwindowname "$box")
    [ "$title" = Quelix-Hilfe ] || fail "the box of the failing viewer is titled \"$title\", not the German \"Quelix-Hilfe\""
    xdotool key Return
    others_gone 60 || fail "Enter left the box of the failing viewer open"
  else
    fail "a viewer that could not show the page (status 3) was not told"
  fi
  keys_reach_main menu-after-failing-viewer "the box of the failing viewer" d
  exit_by_menu "$pid" "after the failing viewer" alt+d b
}

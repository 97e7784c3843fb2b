# Help: Help Topics and a dialog's Help button open their pages in the
# user's viewer (a stand-in xdg-open that notes the page it is given), the
# English help folder's; where no viewer can be started a box says so and
# names the page's file. After the About box and that box close, the keys
# reach the main window again (no window manager gives it the keyboard
# back): a menu opens by its access key.
prepare() {
  "$qlx_tm" create "$work/Helped" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  mkdir -p "$work/viewer" "$work/no-viewer"
  cat > "$work/viewer/xdg-open" <<'VIEWER'
#!/bin/sh
echo "$1" >> "$HOME/pages"
VIEWER
  chmod +x "$work/viewer/xdg-open"
  # The program started with the path $1 (the stand-in viewer's folder
  # first, or no viewer at all); exec keeps the process the one waited for.
  local path
  for path in with-viewer:"$work/viewer:$PATH" no-viewer:"$work/no-viewer"; do
    printf '#!/bin/sh\nPATH="%s" exec "%s" "$@"\n' "${path#*:}" "$quelix" > "$work/quelix-${path%%:*}"
    chmod +x "$work/quelix-${path%%:*}"
  done
}

# Waits up to 2 minutes (a sanitizer build starting the viewer on a loaded
# machine has taken more than 30 s) for the viewer to have been given $1
# pages; the last.
page_shown() {
  local _
  for _ in $(seq 1 240); do
    [ "$(wc -l < "$work/pages" 2> /dev/null || echo 0)" -ge "$1" ] && break
    sleep 0.5
  done
  tail -1 "$work/pages" 2> /dev/null
}

# True when the page $1 is a page of the English help folder (there, not
# empty), index.html when $2 says "index", another page else.
english_page() {
  [ "$(basename "$(dirname "$1")")" = Quelix.hlp ] && [ -s "$1" ] || return 1
  if [ "$2" = index ]; then
    [ "$(basename "$1")" = index.html ]
  else
    [ "$(basename "$1")" != index.html ]
  fi
}

# The box the program shows now, answered by Enter, a screenshot first
# ($1 names the step); false when none comes.
answer_box() {
  local box
  box=$(other_window 60)
  [ -n "$box" ] || return 1
  sleep 1
  step "$1"
  xdotool key Return
  others_gone 60 || fail "Enter left the box of $1 open"
}

drive() {
  quelix=$work/quelix-with-viewer start_quelix "$work/Helped.tmq"
  menu h h
  page=$(page_shown 1)
  step help-topics
  english_page "$page" index || fail "Help Topics opened \"$page\", not the English index page"
  menu o r
  if use_dialog "^Term Recognition Options$" TermOptions; then
    click 1005
    page=$(page_shown 2)
    step options-help
    english_page "$page" topic ||
      fail "the Help button of Term Recognition Options opened \"$page\", not a page of its own"
    xdotool key Escape
    dialog_closed "Esc" || true
    dialog=""
  fi
  menu h a
  answer_box about || fail "Help, About showed no box"
  keys_reach_main menu-after-about "the About box"
  exit_by_menu "$pid" "with a viewer"

  # No viewer on the path: the box names the page's file.
  quelix=$work/quelix-no-viewer start_quelix "$work/Helped.tmq"
  menu h h
  answer_box no-viewer || fail "Help Topics without a viewer said nothing"
  keys_reach_main menu-after-no-viewer "the box that no viewer is there"
  exit_by_menu "$pid" "without a viewer"
}

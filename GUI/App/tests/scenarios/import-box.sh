# An error box in the middle of a long import (150,000 pairs through File,
# Import) does not leave the count going on alone in the status line: the
# program is asked to close while it imports (Alt+F4), which it refuses in
# an error box; after Enter has closed the box the status line's message
# field says again what runs ("Importing ...", as before the box) while the
# count moves on.
# The import is not waited for: the program is ended by force once the
# text has been seen back.
prepare() { make_long_import Boxed; }

# The status line's two fields of the main window into $work/$1-text.png
# (the messages, on the left) and $work/$1-count.png (the counts, on the
# right).
status_fields() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root "$work/now.png"
  convert "$work/now.png" -crop "$((WIDTH / 3))x14+$((X + 4))+$((Y + HEIGHT - 20))" +repage "$work/$1-text.png"
  convert "$work/now.png" -crop "$((WIDTH / 3))x14+$((X + WIDTH - WIDTH / 3 - 4))+$((Y + HEIGHT - 20))" +repage \
    "$work/$1-count.png"
}

# True when the picture $1 shows something (more than the one colour of an
# empty field).
shows_text() { [ "$(convert "$1" -format '%k' info:)" -gt 1 ]; }

drive() {
  start_long_import Boxed || return
  local _ box
  # The import's text: what the field holds steadily while the count moves.
  local steady=""
  for _ in $(seq 1 120); do
    status_fields before
    sleep 0.5
    status_fields running
    if shows_text "$work/running-text.png" && ! differ "$work/before-text.png" "$work/running-text.png" &&
      differ "$work/before-count.png" "$work/running-count.png"; then
      steady=yes
      break
    fi
  done
  step importing
  [ -n "$steady" ] || { fail "the import showed no steady text beside a moving count"; stop_quelix; return; }

  # The close refused while the import runs: an error box.
  xdotool key alt+F4
  box=$(other_window 60)
  sleep 1
  step busy-box
  [ -n "$box" ] || { fail "Alt+F4 during the import showed no box"; stop_quelix; return; }
  xdotool key Return
  others_gone 60 || fail "Enter left the box open"
  # The count moves on after the box, and the import's own text comes
  # back beside it (whatever was told meanwhile, such as which window is
  # active, has its few seconds first): the field as it was before the box.
  status_fields after-box
  local back=""
  for _ in $(seq 1 60); do
    sleep 0.5
    status_fields later
    differ "$work/running-text.png" "$work/later-text.png" || { back=yes; break; }
  done
  step after-box
  differ "$work/after-box-count.png" "$work/later-count.png" ||
    fail "the count did not move after the box: the import was not running"
  [ -n "$back" ] || fail "30 seconds after the box the status line still does not say what runs: the import's text is gone"
  [ -n "$(await_window "^ MORVEX Lumivar - Boxed.tmq" 4 "$pid")" ] || fail "the program closed during the import"
  stop_quelix
}

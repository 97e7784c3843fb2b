# Values out of range or in another form. Options, Translation Memory
# Options: "150" typed into Minimum Match Value (30 to 100): while it
# stands in the field the sheet itself says why, left of its buttons; then
# Tab: a box over the sheet says it again (the sheet covers the main
# window's status line, which says it too), Enter closes the box and leaves
# the sheet open, the field goes back to the value before, and after OK
# the setting is still that value.
# File, Setup on a TM opened exclusively: "Useable until" takes 31.12.2027,
# 12/31/2028 and 2029-12-31 in turn, OK (Enter) closes the setup each time
# and the TM then holds that date.
prepare() {
  "$qlx_tm" create "$work/Dated" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  write_registry ANNA 'value "MinMatch" dword 75'
}

# The part of the main window's status line left of the window $1 (which
# covers the rest) in a picture of the screen taken now, kept as $work/$2.png.
status_beside() {
  local X Y WIDTH HEIGHT SCREEN WINDOW left
  eval "$(xdotool getwindowgeometry --shell "$1")"
  left=$X
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root "$work/now.png"
  convert "$work/now.png" -crop "$((left - X - 6))x14+$((X + 4))+$((Y + HEIGHT - 20))" +repage "$work/$2.png"
}

# The sheet's bottom left, beside its buttons, where it tells a message
# ($sheet's window, without its border), from a picture of the screen taken
# now, kept as $work/$1.png.
sheet_message() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$sheet")"
  import -window root "$work/now.png"
  convert "$work/now.png" -crop "$((WIDTH * 2 / 5))x28+$((X + 4))+$((Y + HEIGHT - 32))" +repage "$work/$1.png"
}

# File, Setup: the date $1 typed into "Useable until" (reached by its
# access key), Enter; then File, Close and the TM's useable-until date
# read by qlx-tm must match $2; the TM is opened again from the history.
useable_until() {
  menu f s
  sheet=$(await_window "^Setup " 120 "$pid")
  [ -n "$sheet" ] || { fail "File, Setup showed no sheet (the program shows: $(shown_titles))"; return 1; }
  sleep 1
  local title held
  title=$(xdotool getwindowname "$sheet")
  xdotool key alt+u End shift+Home
  xdotool type --delay 50 "$1"
  sleep 1
  step "until-${1//\//-}"
  xdotool key Return
  if ! window_gone "^$title$"; then
    fail "the setup did not take \"$1\" as the useable-until date (Enter left it open)"
    xdotool key Escape
    window_gone "^$title$" || return 1
  fi
  menu f c
  [ -n "$(await_window "^ MORVEX Lumivar$" 120 "$pid")" ] || { fail "File, Close left the title \"$(main_title)\""; return 1; }
  held=$("$qlx_tm" info "$work/Dated" --user ANNA 2>&1 | grep '^Useable until:')
  grep -q "$2" <<< "$held" || fail "after \"$1\" the TM holds \"$held\", not the date $2"
  # Opened again from File's history, alone as before (the program keeps
  # the access asked for last).
  menu f 1
  [ -n "$(await_window "^ MORVEX Lumivar - Dated.tmq" 120 "$pid")" ] ||
    { fail "File, 1 (the history) left the title \"$(main_title)\""; return 1; }
  step reopened
}

drive() {
  start_quelix
  open_tm "$work/Dated.tmq" exclusive || { stop_quelix; return; }
  menu o t
  sheet=$(await_window "^Translation Memory Options$" 120 "$pid")
  [ -n "$sheet" ] || { fail "Options, Translation Memory Options showed no sheet"; stop_quelix; return; }
  sleep 1
  step options
  status_beside "$sheet" status-before
  xdotool key alt+v End shift+Home
  xdotool type --delay 50 150
  sleep 1
  step typed-150
  sheet_message typed
  [ "$(convert "$work/typed.png" -format '%k' info:)" -gt 1 ] ||
    fail "while 150 (the maximum is 100) stands in the field the sheet says nothing: its message lies under the sheet"
  xdotool key Tab
  local _
  for _ in $(seq 1 240); do
    status_beside "$sheet" status-after
    differ "$work/status-before.png" "$work/status-after.png" && break
    sleep 0.5
  done
  local box
  box=$(dialog=$sheet other_window 60)
  sleep 1
  step match-150
  differ "$work/status-before.png" "$work/status-after.png" ||
    fail "150 (the maximum is 100) was put back with no message in the status line"
  if [ -n "$box" ]; then
    xdotool key Return
    dialog=$sheet others_gone 60 || fail "Enter left the box of the value put back open"
    sleep 1
    step box-answered
    [ -n "$(await_window "^Translation Memory Options$" 4 "$pid")" ] || fail "the box took the options sheet with it"
  else
    fail "150 (the maximum is 100) was put back with no box over the sheet: its message lies under the sheet"
  fi
  xdotool key Return
  window_gone "^Translation Memory Options$" || fail "Enter left the options open"
  sleep 1
  step options-closed

  useable_until 31.12.2027 "Dec 31 .*2027" &&
    useable_until 12/31/2028 "Dec 31 .*2028" &&
    useable_until 2029-12-31 "Dec 31 .*2029"
  exit_by_menu "$pid" "after the values"
}

verify() {
  registry_holds '"MinMatch" dword 75$' || failures+=$'\n'"FAIL: the minimum match value is not the 75 it was before 150 was typed"
}

# File, Open with a TM in use: a text file named like a TM is refused in the
# status line and a name that does not exist is refused by the Open dialog;
# either way the working TM stays open and named in the title.
prepare() {
  "$qlx_tm" create "$work/Working" en-US de-DE --user ANNA > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TM"
  echo "not a translation memory" > "$work/fake.tmq"
}

# True when the title still names the working TM.
still_working() { [[ "$(main_title)" == " MORVEX Lumivar - Working.tmq ("* ]]; }

drive() {
  start_quelix
  open_tm "$work/Working.tmq" || { stop_quelix; return; }
  menu f o
  [ -n "$(await_window "^Open Translation Memory$" 60 "$pid")" ] || { fail "File, Open showed no file dialog"; stop_quelix; return; }
  sleep 1
  xdotool type --delay 20 "$work/fake.tmq"
  xdotool key Return
  window_gone "^Open Translation Memory$" || fail "the Open dialog stayed open for an existing file"
  sleep 3
  step fake-tm
  still_working || fail "after opening a file that is no TM the title reads \"$(main_title)\""
  status_is_error || fail "opening a file that is no TM showed no error in the status line"

  menu f o
  [ -n "$(await_window "^Open Translation Memory$" 60 "$pid")" ] || { fail "File, Open showed no file dialog"; stop_quelix; return; }
  sleep 1
  xdotool type --delay 20 "$work/mistyped.tmq"
  xdotool key Return
  sleep 3
  step mistyped-name
  [ -n "$(xdotool search --onlyvisible --name "^Open Translation Memory$")" ] ||
    fail "the Open dialog took a name that does not exist"
  # The box that says so is answered. Once that box has
  # closed the keys reach no window here (no window manager gives the
  # dialog the keyboard back), so the program is ended by force.
  xdotool key Return
  sleep 1
  step back
  still_working || fail "after a mistyped name the title reads \"$(main_title)\""
  stop_quelix
}

# File, New: the Create dialog's languages chosen in its lists, a name
# typed, Create... clicked, the path typed into the save dialog; the title
# names the new TM and the TM holds what was chosen.
drive() {
  start_quelix
  step empty
  menu f n
  use_dialog "^Create Translation Memory$" CreateTM || { stop_quelix; return; }
  click 1006
  xdotool key Home
  xdotool type --delay 200 e
  click 1007
  xdotool key Home
  xdotool type --delay 200 gggg
  type_into 1000 "Made in a scenario"
  step create-dialog
  click 1
  local save=""
  for _ in $(seq 1 240); do
    save=$(xdotool search --onlyvisible --name "^Create Translation Memory$" | grep -vx "$dialog" | head -1)
    [ -n "$save" ] && break
    sleep 0.5
  done
  step save-dialog
  [ -n "$save" ] || { fail "Create... showed no save dialog"; stop_quelix; return; }
  xdotool type --delay 20 "$work/Scenario"
  xdotool key Return
  [ -n "$(await_window "^ MORVEX Lumivar - Scenario" 120 "$pid")" ] || fail "the title does not name the new TM: \"$(main_title)\""
  step created
  exit_by_menu "$pid" "after creating the TM"
}

verify() {
  local info
  info=$("$qlx_tm" info "$work/Scenario" 2>&1)
  grep -q "^Source language: en-AU" <<< "$info" || failures+=$'\n'"FAIL: the TM's source is not English (Australia)"
  grep -q "^  1: de-DE" <<< "$info" || failures+=$'\n'"FAIL: the TM's target is not German (Germany)"
  grep -q "^Name: Made in a scenario" <<< "$info" || failures+=$'\n'"FAIL: the TM's name is not the one typed"
}

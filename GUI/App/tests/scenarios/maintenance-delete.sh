# File, Maintenance: Constraints... limits the list to the units created
# after 2023-11-20, Begin Search lists them, and the first two are deleted
# one after the other through the list's pop-up menu (Delete Translation
# Unit, the question answered Yes). File, Export with the same date
# constraint then writes a TMX file that xmllint finds well-formed and that
# lacks the two deleted units; the TM lost those two and nothing else.
prepare() {
  require_tools xmllint
  "$qlx_tm" create "$work/Kept" en-US de-DE --user ANNA > /dev/null 2>&1 &&
    "$qlx_tm" import "$work/Kept" "$QUELIX_TEST_DATA/GUI/Shell/tests/data/match-fixture.tmx" --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# Deletes the first unit the maintenance list shows: its pop-up menu by a
# right click on its source's flag, Delete, Yes to the question.
delete_first_listed() {
  local point
  point=$(control_point 1206) || return 1
  read -r x y <<< "$point"
  open_menu "$pid" mousemove "$((x - 41))" "$((y + 25))" click 3
  xdotool key d
  local question
  question=$(other_window 40)
  [ -n "$question" ] || { fail "Delete Translation Unit asked nothing"; xdotool key Escape; return 1; }
  sleep 1
  step "delete-question-$1"
  xdotool key Return
  sleep 2
  step "deleted-$1"
}

drive() {
  start_quelix
  open_tm "$work/Kept.tmq" exclusive || { stop_quelix; return; }
  menu f a
  use_dialog "^Translation Memory Maintenance" Maintenance || { stop_quelix; return; }
  click 1198
  local constraints
  constraints=$(other_window 60)
  [ -n "$constraints" ] || { fail "Constraints... showed no dialog"; stop_quelix; return; }
  use_dialog "^$(xdotool getwindowname "$constraints")$" TMExport || { stop_quelix; return; }
  creation_date_constraint ">2023-11-20"
  step maintenance-constraint
  click 1
  dialog_closed "OK of the constraints" || { stop_quelix; return; }
  use_dialog "^Translation Memory Maintenance" Maintenance || { stop_quelix; return; }
  click 1206
  sleep 2
  step listed
  delete_first_listed 1 && delete_first_listed 2
  click 1
  dialog_closed "Close" || { stop_quelix; return; }

  export_by_creation_date "$work/recent.tmx" ">2023-11-20" || { stop_quelix; return; }
  exit_by_menu "$pid" "after the export"
}

verify() {
  cp "$work/recent.tmx" "$shots/" 2> /dev/null
  xmllint --noout "$work/recent.tmx" 2> /dev/null || failures+=$'\n'"FAIL: the exported TMX is missing or not well-formed"
  local units all
  units=$(grep -c "<tu " "$work/recent.tmx" 2> /dev/null)
  # 8 or 9 units were created after 2023-11-20 (the day itself counted or
  # not), two of them deleted.
  [ "${units:-0}" -ge 6 ] && [ "${units:-0}" -le 7 ] ||
    failures+=$'\n'"FAIL: the export holds ${units:-no} units, not the 6 or 7 left of those created after 2023-11-20"
  grep -q 'Restart the computer' "$work/recent.tmx" 2> /dev/null &&
    failures+=$'\n'"FAIL: the export holds \"Restart the computer...\", one of the two units deleted"
  grep -q 'Choose a name for the new folder.' "$work/recent.tmx" 2> /dev/null ||
    failures+=$'\n'"FAIL: the export lacks \"Choose a name for the new folder.\", which was not deleted"
  "$qlx_tm" export "$work/Kept" "$work/all.tmx" --user ANNA > /dev/null 2>&1
  all=$(grep -c "<tu " "$work/all.tmx" 2> /dev/null)
  [ "${all:-0}" = 29 ] || failures+=$'\n'"FAIL: the TM holds ${all:-no} units after two of 31 were deleted"
}

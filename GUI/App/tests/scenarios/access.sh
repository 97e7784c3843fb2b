# A TM opened exclusively (the Open dialog's box ticked by its access key)
# offers Import; after Exit the program starts with it again, exclusively.
# A TM whose files are read-only opens through the password dialog with
# read-only access, and Import is not offered.
prepare() {
  mkdir -p "$work/ro"
  "$qlx_tm" create "$work/Working" en-US de-DE --user ANNA > /dev/null 2>&1 &&
    "$qlx_tm" create "$work/ro/Locked" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TMs"
  chmod 444 "$work"/ro/*
  chmod 555 "$work/ro"
  trap 'chmod 755 "$work/ro"; rm -rf "$work"' EXIT
}

drive() {
  start_quelix
  open_tm "$work/Working.tmq" exclusive || { stop_quelix; return; }
  import_offered || fail "a TM opened exclusively does not offer Import"
  step exclusive
  exit_by_menu "$pid" "with the exclusive TM"

  start_quelix
  [ -n "$(await_window "^ MORVEX Lumivar - Working.tmq \\(" 60 "$pid")" ] ||
    fail "the restarted program did not open the last TM: \"$(main_title)\""
  step restarted
  import_offered || fail "the last TM, opened exclusively before, came back without exclusive access"

  menu f o
  [ -n "$(await_window "^Open Translation Memory$" 60 "$pid")" ] || { fail "File, Open showed no file dialog"; stop_quelix; return; }
  sleep 1
  xdotool type --delay 20 "$work/ro/Locked.tmq"
  xdotool key Return
  if use_dialog "Read-Only" 149; then
    step read-only-logon
    click 1
    dialog_closed "OK"
  fi
  [ -n "$(await_window "^ MORVEX Lumivar - Locked.tmq \\(" 60 "$pid")" ] ||
    fail "the read-only TM did not open: \"$(main_title)\""
  step read-only
  ! import_offered || fail "a read-only TM offers Import"
  exit_by_menu "$pid" "with the read-only TM"
}

verify() {
  registry_holds '"AccessMode" dword 5' || failures+=$'\n'"FAIL: the registry does not keep exclusive access"
}

# A TM named by a relative path on the command line: it opens, and after
# Exit the program started again from another folder opens it once more
# from the history, which holds its full path.
prepare() {
  mkdir -p "$work/start/some/relative" "$work/elsewhere"
  "$qlx_tm" create "$work/start/some/relative/Side" en-US de-DE --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  cd "$work/start" || return
  start_quelix some/relative/Side.tmq
  cd "$work/elsewhere" || return
  [ -n "$(await_window "^ MORVEX Lumivar - Side.tmq" 120 "$pid")" ] ||
    fail "the relative path on the command line left the title \"$(main_title)\""
  step opened-relative
  exit_by_menu "$pid" "after the relative open"
  start_quelix
  [ -n "$(await_window "^ MORVEX Lumivar - Side.tmq" 120 "$pid")" ] ||
    fail "started from another folder the program shows \"$(main_title)\", not the TM of the history"
  sleep 1
  step reopened-elsewhere
  ! status_is_error || fail "started from another folder the status line shows an error"
  exit_by_menu "$pid" "after the reopen"
}

verify() {
  grep -q "$work/start/some/relative/Side" "$work/config/MORVEX/Quelix/registry.txt" ||
    failures+=$'\n'"FAIL: the history does not hold the TM's full path"
}

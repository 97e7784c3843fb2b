# File, Import into a TM opened exclusively: tab-separated pairs read with the default
# type (the Workbench text format) are refused and nothing comes in; the
# same pairs read as "Tab-separated pairs" and a TMX file read as TMX come
# in. Each import through the Import dialog's OK (clicked) and the file
# dialog (the type chosen by keys).
prepare() {
  head -40 "$QUELIX_TEST_DATA/bench/data/coreutils-de-pairs.tsv" > "$work/pairs.txt"
  cp "$QUELIX_TEST_DATA/GUI/Shell/tests/data/match-fixture.tmx" "$work/fixture.tmx"
  "$qlx_tm" create "$work/Import" en-US de-DE --user ANNA > /dev/null 2>&1 || failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

# Imports the file $1 with the type $2 entries below the first in the type
# list; $3 names the step.
import_file() {
  menu f i
  use_dialog "^Import$" TMImport || return 1
  step "$3-dialog"
  click 1
  [ -n "$(await_window "^Open Import File$" 60 "$pid")" ] || { fail "Import's OK showed no file dialog"; return 1; }
  sleep 1
  xdotool type --delay 20 "$1"
  xdotool key alt+t Home
  [ "$2" = 0 ] || xdotool key --repeat "$2" --delay 150 Down
  sleep 1
  step "$3-file"
  xdotool key Return
  dialog_closed "the file was chosen" || return 1
  dialog=""
  # The answer stands in the status line once the short import is over.
  sleep 3
  step "$3-answer"
}

drive() {
  start_quelix
  open_tm "$work/Import.tmq" exclusive || { stop_quelix; return; }
  import_file "$work/pairs.txt" 0 pairs-as-tmwin
  status_is_error || fail "pairs read as the default type were not refused in the status line"
  import_file "$work/pairs.txt" 6 pairs-as-tsv
  ! status_is_error || fail "the tab-separated pairs were refused"
  import_file "$work/fixture.tmx" 5 tmx
  ! status_is_error || fail "the TMX file was refused"
  step imported
  exit_by_menu "$pid" "after the imports"
}

verify() {
  local units
  units=$("$qlx_tm" info "$work/Import" 2>&1 | sed -n 's/^Translation units: \([0-9]*\);.*/\1/p')
  [ "$units" = $((40 + 31)) ] || failures+=$'\n'"FAIL: the TM holds $units units, not the 40 pairs and the 31 TMX units"
}

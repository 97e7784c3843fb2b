# File, Export with a date constraint: in the Export dialog the creation
# date is chosen from the field list by keys, Add clicked and a date typed
# as the criterion; the TMX file written (type chosen by keys in the save
# dialog) is well-formed for xmllint and holds only the units created after
# that date.
prepare() {
  require_tools xmllint
  "$qlx_tm" create "$work/Dated" en-US de-DE --user ANNA > /dev/null 2>&1 &&
    "$qlx_tm" import "$work/Dated" "$QUELIX_TEST_DATA/GUI/Shell/tests/data/match-fixture.tmx" --user ANNA > /dev/null 2>&1 ||
    failures+=$'\n'"FAIL: qlx-tm could not make the TM"
}

drive() {
  start_quelix
  open_tm "$work/Dated.tmq" exclusive || { stop_quelix; return; }
  export_by_creation_date "$work/recent.tmx" ">2023-11-20" || { stop_quelix; return; }
  exit_by_menu "$pid" "after the export"
}

verify() {
  cp "$work/recent.tmx" "$shots/" 2> /dev/null
  xmllint --noout "$work/recent.tmx" 2> /dev/null || failures+=$'\n'"FAIL: the exported TMX is missing or not well-formed"
  local units dates
  units=$(grep -c "<tu " "$work/recent.tmx" 2> /dev/null)
  dates=$(grep -o 'creationdate="[0-9]\{8\}' "$work/recent.tmx" 2> /dev/null | cut -d'"' -f2 | sort -u)
  [ "${units:-0}" -ge 8 ] && [ "${units:-0}" -le 9 ] ||
    failures+=$'\n'"FAIL: the export holds ${units:-no} units, not the 8 or 9 created after 2023-11-20"
  [ -z "$(awk '$1 < 20231120' <<< "$dates")" ] || failures+=$'\n'"FAIL: the export holds units created before 2023-11-20"
}

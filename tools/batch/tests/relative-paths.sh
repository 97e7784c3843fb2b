#!/bin/sh
# Word and OpenDocument files named relative to the current folder, as a
# user types them: counted and translated through the word-processor
# stand-in exactly as by their absolute paths, and the stand-in (with its
# LibreOffice) that a run started ends with that run instead of idling on.
# Exit 77 without LibreOffice.
#   relative-paths.sh QLX_BATCH QLX_TM FOLDER WORD_DATA ANALYSE_DATA
set -u
command -v soffice > /dev/null || exit 77
batch=$1 tm=$2 folder=$3 word=$4 data=$5
rm -rf "$folder" && mkdir -p "$folder/run" "$folder/docs" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
"$tm" create tm en-US de-DE --user ann > /dev/null && "$tm" import tm "$data/analyse-tm.tmx" --user ann > /dev/null ||
  exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The stand-ins and office processes of this test's own link folder.
left() {
  for p in $(pgrep -x 'WinWord|soffice.bin|oosplash'); do
    tr '\0' '\n' < "/proc/$p/environ" 2> /dev/null | grep -qx "XDG_RUNTIME_DIR=$folder/run" && echo "$p"
  done
}
ended() {
  for _ in $(seq 1 60); do
    [ -z "$(left)" ] && return 0
    sleep 0.5
  done
  return 1
}

# mode | the documents | what the CSV must hold for each (by its relative name)
while IFS='|' read -r mode documents want; do
  [ -n "$mode" ] || continue
  cp "$word/letter.docx" docs/letter.docx && cp "$word/letter.odt" docs/letter.odt
  # shellcheck disable=SC2086
  "$batch" tm --log run.log --mode "$mode" $documents --user ann > out.txt 2> err.txt
  status=$?
  [ $status = 0 ] || fail "$mode: exit status $status: $(cat err.txt)"
  for w in $want; do
    tr -d '\r' < run.csv | grep -q "^$w" || fail "$mode: the CSV lacks '$w': $(cat run.csv)"
  done
  ended || fail "$mode: the stand-in or its LibreOffice outlived the run: $(left)"
done << 'EOF'
count|docs/letter.docx docs/letter.odt|docs/letter.docx;3; docs/letter.odt;3;
translate|docs/letter.docx ./docs/../docs/letter.odt|docs/letter.docx;[0-9]*;[0-9] ./docs/../docs/letter.odt;[0-9]*;[0-9]
EOF
[ $failures = 0 ] && echo "relative paths converted, no stand-in left"

#!/bin/sh
# Word and OpenDocument files named relative to the current folder, as a
# user types them: counted and translated through the word-processor
# stand-in exactly as by their absolute paths, and the stand-in (with its
# LibreOffice) that a run started ends with that run instead of idling on,
# or, when a second run came meanwhile, with the last of them.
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
    tr '\0' '\n' 2> /dev/null < "/proc/$p/environ" | grep -qx "XDG_RUNTIME_DIR=$folder/run" && echo "$p"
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

# Two jobs overlapping share one stand-in: the second starts while the
# first runs and has conversions left when the first ends. The stand-in
# serves it to its end (no conversion fails, no second stand-in starts),
# then ends with its LibreOffice.
# (The first has three documents, so that it still runs when the second,
# slow to start in a sanitizer build on a loaded machine, asks for its
# first conversion.)
for i in 1 2 3 4 5 6; do cp "$word/letter.docx" "docs/b$i.docx"; done
for i in 1 2 3; do cp "$word/letter.docx" "docs/a$i.docx"; done
"$batch" tm --log a.log --mode count docs/a1.docx docs/a2.docx docs/a3.docx --user ann > a.out 2> a.err &
first=$!
for _ in $(seq 1 200); do
  [ -S run/quelix/dde/winword ] && break
  sleep 0.05
done
"$batch" tm --log b.log --mode count docs/b1.docx docs/b2.docx docs/b3.docx docs/b4.docx docs/b5.docx docs/b6.docx \
  --user ann > b.out 2> b.err &
second=$!
# Every stand-in of this folder seen while the jobs run.
: > standins.txt
while kill -0 $second 2> /dev/null; do
  pgrep -x WinWord | while read -r p; do
    tr '\0' '\n' 2> /dev/null < "/proc/$p/environ" | grep -qx "XDG_RUNTIME_DIR=$folder/run" && echo "$p"
  done >> standins.txt
  sleep 0.1
done &
watcher=$!
wait $first
status_a=$?
kill -0 $second 2> /dev/null || fail "overlap: the second job ended before the first"
wait $second
status_b=$?
wait $watcher
[ $status_a = 0 ] || fail "overlap: first job's status $status_a: $(cat a.err)"
[ $status_b = 0 ] || fail "overlap: second job's status $status_b: $(cat b.err)"
[ "$(tr -d '\r' < a.csv | grep -c '^docs/a[1-3].docx;3;')" = 3 ] || fail "overlap: the first job's CSV: $(cat a.csv)"
[ "$(tr -d '\r' < b.csv | grep -c '^docs/b[1-6].docx;3;')" = 6 ] || fail "overlap: the second job's CSV: $(cat b.csv)"
[ "$(sort -u standins.txt | wc -l)" = 1 ] || fail "overlap: stand-ins seen: $(sort -u standins.txt | tr '\n' ' ')"
ended || fail "overlap: the stand-in or its LibreOffice outlived both jobs: $(left)"
[ $failures = 0 ] && echo "relative paths converted, overlapping jobs served, no stand-in left"

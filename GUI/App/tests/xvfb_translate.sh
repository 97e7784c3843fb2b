#!/usr/bin/env bash
# The Translate tool tried in the program under a real X server, as a new
# user would: a TM made from real pairs (bench/data) named on the command
# line; Options, Translated Text Colours, "Suggestion" and OK; Tools,
# Translate; Add... with the path of a document LibreOffice wrote typed into
# the file dialog; the start button. The document is then written back with
# its original kept as BAK; every sentence the TM knows holds its German
# target between the unit markers (Courier New, dark magenta), the source in
# the suggested source colour (blue, 2), exact targets in dark green (11),
# the fuzzy one in dark yellow (14); LibreOffice (when installed) reads it.
# File, Exit ends the program with status 0 and the colours stay in the
# registry. Screenshots of the dialogs are kept as artefacts.
#
#   xvfb_translate.sh <quelix> <qlx-tm> <pairs.tsv> <document.rtf> <artefact folder>
#
# Exit 77 (the test is skipped) when Xvfb, xdotool or ImageMagick is
# missing; every check is made and each failure named before the end.
set -uo pipefail

quelix=$1
qlx_tm=$2
pairs=$3
document=$4
artefacts=$5

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool import

make_work "$artefacts"
mkdir -p "$work/docs"
# The term recognition server the program starts outlives it; the one this
# test's program started (found by the test's runtime folder) ends with it.
cleanup() {
  local p
  for p in $(pgrep -x Quorvane); do
    tr '\0' '\n' < "/proc/$p/environ" 2> /dev/null | grep -qx "XDG_RUNTIME_DIR=$work/runtime" && kill "$p"
  done
  rm -rf "$work"
}
trap cleanup EXIT
# A fresh configuration that knows the user, so the TM opens without asking,
# and keeps the BAK copy of a translated document (the default, said here).
write_registry TRY 'value "KeepBackup" dword 1' \
  'key "HKEY_CURRENT_USER" "Software" "MORVEX" "Quelix" "Tools"' 'value "TranslateMinMatch" dword 70'
"$qlx_tm" create "$work/Coreutils" en-US de-DE --user TRY > /dev/null &&
  "$qlx_tm" import "$work/Coreutils" "$pairs" --user TRY > /dev/null ||
  { echo "FAIL: qlx-tm could not make the TM"; exit 1; }
cp "$document" "$work/docs/exit-codes.rtf"

write_inside <<'INSIDE'
quelix=$1 tm=$2 doc=$3 shots=$4
# The first shown window whose title starts with the text, waited for while
# the program runs; empty when none came.
window() { await_window "^$1" 240 "$pid"; }
finish() {
  kill "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  exit 0
}

"$quelix" "$tm" > "$shots/quelix.log" 2>&1 &
pid=$!

main=$(main_window "$pid")
[ -n "$main" ] || { fail "no main window (see the program's log)"; finish; }

# Options, Translated Text Colours: the suggestion, then OK.
open_menu "$pid" key alt+o
xdotool key x
colours=$(window "Translated Text Colours")
[ -n "$colours" ] || { fail "Options, Translated Text Colours opened no dialog"; finish; }
sleep 1
xdotool key alt+u
sleep 1
import -window root "$shots/text-colours.png"
# The focus back on the source colour's list, so that Enter is OK again
# (the pressed Suggestion button was the default meanwhile).
xdotool key alt+s
sleep 0.5
xdotool key Return
window_gone "^Translated Text Colours" || { fail "OK left the colours dialog open"; finish; }

# Tools, Translate; Add... and the document's path typed into the file
# dialog.
open_menu "$pid" key alt+t
xdotool key t
translate=$(window "Translate Files - Coreutils  .English-German.$")
[ -n "$translate" ] || { fail "Tools, Translate opened no dialog titled \"Translate Files - Coreutils  (English-German)\""; finish; }
sleep 1
xdotool key alt+a
files=$(window "Files to Translate")
[ -n "$files" ] || { fail "Add... opened no file dialog titled \"Files to Translate\""; finish; }
sleep 1
xdotool type --delay 20 "$doc"
xdotool key Return
window_gone "^Files to Translate" || { fail "the file dialog stayed open"; finish; }
sleep 1
import -window root "$shots/translate-ready.png"

# Start: the document is written back with its BAK beside it.
xdotool key alt+t
for _ in $(seq 1 240); do
  [ -e "${doc%.rtf}.BAK" ] && break
  sleep 0.5
done
[ -e "${doc%.rtf}.BAK" ] || fail "the run made no BAK copy of the document"
sleep 2
import -window root "$shots/translate-done.png"

# Close the dialog, then File, Exit.
xdotool key Escape
window_gone "^Translate Files" || fail "Esc left the Translate dialog open"
exit_by_menu "$pid" "at the end"
INSIDE

failures=$(on_xvfb "$quelix" "$work/Coreutils.tmq" "$work/docs/exit-codes.rtf" "$artefacts")

cp "$work/docs/exit-codes.rtf" "$artefacts/exit-codes.rtf" 2> /dev/null
# The document's lines without their CRs, for the checks.
doc="$work/lines.rtf"
tr -d '\r' < "$work/docs/exit-codes.rtf" > "$doc"
cmp -s "$document" "$work/docs/exit-codes.BAK" || failures+=$'\n'"FAIL: the BAK copy is not the original document"
# Source in blue (2), the 100% targets in dark green (11), the fuzzy one in dark
# yellow (14), each colour the last of its run's words but for the fonts of
# the run's scripts (\hich, \dbch, \loch with their \af); the markers in the
# program's marker style.
expect() {
  grep -q -- "$1" "$doc" || failures+=$'\n'"FAIL: the translated document lacks $2"
}
scripts='\(\\[a-z]*[0-9]*\)* $'
expect "\\\\cf2\\\\lang1024$scripts" "the source in blue"
# The marker style keeps the number the document's sheet leaves it (style
# numbers of all kinds share one range).
mark=$(grep -o 'cs[0-9]* \\v\\f1\\fs24\\sub\\cf12 quelixMark;' "$doc" | head -1 | cut -d' ' -f1)
[ -n "$mark" ] || failures+=$'\n'"FAIL: the translated document's style sheet lacks the marker style"
expect "${mark:-cs}\\\\v\\\\f1\\\\fs24\\\\sub\\\\cf12 \\\\{0>}" "the opening marker"
expect "${mark:-cs}\\\\v\\\\f1\\\\fs24\\\\sub\\\\cf12 <\\\\}100\\\\{>}" "the 100% marker"
expect "${mark:-cs}\\\\v\\\\f1\\\\fs24\\\\sub\\\\cf12 <\\\\}[7-9][0-9]\\\\{>}" "a fuzzy marker"
expect '\\f1 \\fmodern\\fprq1 \\fcharset0 Courier New;' "Courier New for the markers"
expect '\\red128\\green0\\blue128;' "dark magenta at 12 of the colour table"
for target in "Mit einem Status beenden, der Erfolg signalisiert." \
  "Beim Wandeln m\\\\'fcssen zwei Zeichenketten angegeben werden."; do
  grep -B1 -- "^$target}" "$doc" | grep -q "\\\\cf11$scripts" ||
    failures+=$'\n'"FAIL: \"$target\" is not there as a dark green target"
done
grep -B1 -- "^Mit einem Status beenden, der Misserfolg signalisiert.}" "$doc" | grep -q "\\\\cf14$scripts" ||
  failures+=$'\n'"FAIL: the fuzzy target is not there in dark yellow"
grep -q '^Install LibreOffice on Debian before the course starts.\\par' "$doc" ||
  failures+=$'\n'"FAIL: the sentence the TM does not know was changed"
if command -v soffice > /dev/null; then
  if soffice -env:UserInstallation=file://"$work/lo" --headless --convert-to txt:Text --outdir "$work/txt" \
    "$work/docs/exit-codes.rtf" \
    > /dev/null 2>&1 && grep -q 'Beim Wandeln müssen zwei Zeichenketten angegeben werden.' "$work/txt/exit-codes.txt"; then
    :
  else
    failures+=$'\n'"FAIL: LibreOffice did not read the translated document"
  fi
fi
for colour in '"SourceColor" dword 2' '"ExactTargetColor" dword 11' '"FuzzyTargetColor" dword 14'; do
  registry_holds "$colour" ||
    failures+=$'\n'"FAIL: the registry holds no $colour"
done

echo "screenshots and the document: $artefacts"
report "$failures" "$artefacts/quelix.log"

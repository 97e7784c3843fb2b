#!/usr/bin/env bash
# A script drives the program a person runs: under a real X server quelix
# is started with a TM made from real pairs; a Python client attaches with
# GetActiveObject("Quelix.Application"), looks the first pair's source up
# and reads the hit (score 100, the pair's target); the TM pane then shows
# it (its part of the screen changes, screenshots before and after are
# kept). File, Exit still ends the program with status 0: an attached
# client does not hold it. Then a client's Dispatch starts a quelix of its
# own: it shows no splash and opens no TM of the history, refuses File,
# Exit while its client holds it, and ends with its client.
#
#   xvfb_automation.sh <quelix> <qlx-tm> <pairs.tsv> <artefact folder>
#
# The client's folder (tools/automation) must be on PYTHONPATH. Exit 77
# (the test is skipped) when Xvfb, xdotool or ImageMagick is missing;
# every check is made and each failure named before the end.
set -uo pipefail

quelix=$1
qlx_tm=$2
pairs=$3
artefacts=$4

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool import convert

make_work "$artefacts"
write_registry PERSON
"$qlx_tm" create "$work/Pairs" en-US de-DE > /dev/null &&
  "$qlx_tm" import "$work/Pairs" "$pairs" > /dev/null || { echo "FAIL: qlx-tm could not make the TM"; exit 1; }
IFS=$'\t' read -r source target < "$pairs"

cat > "$work/client.py" <<'CLIENT'
import sys
import quelix_auto

app = quelix_auto.GetActiveObject("Quelix.Application")
tm = app.TranslationMemory
tm.Search(sys.argv[1])
unit = tm.TranslationUnit
print("%d\t%d\t%s\t%s" % (tm.HitCount, unit.Score, unit.Target, tm.Filename))
CLIENT

cat > "$work/own.py" <<'OWN'
import sys
import quelix_auto

app = quelix_auto.Dispatch("Quelix.Application")
print(quelix_auto._started[-1].pid, app.Build, flush=True)
sys.stdin.readline()
OWN

write_inside <<'INSIDE'
quelix=$1 tm=$2 shots=$3 client=$4 source=$5 target=$6 own=$7 work=$8

"$quelix" "$tm" > "$shots/quelix.log" 2>&1 &
pid=$!

window=$(main_window "$pid" "^ MORVEX Lumivar - Pairs")
[ -n "$window" ] || { fail "no main window with the TM (see the program's log)"; kill "$pid" 2> /dev/null; exit 0; }
import -window root "$shots/before-search.png"

answer=$(timeout 120 python3 "$client" "$source" 2> "$shots/client.log")
IFS=$'\t' read -r hits score found file <<< "$answer"
[ "${hits:-0}" -ge 1 ] 2> /dev/null || fail "the look-up found no hit (answer \"$answer\", see client.log)"
[ "${score:-}" = 100 ] || fail "the hit scores \"${score:-}\", not 100"
[ "${found:-}" = "$target" ] || fail "the hit's target is \"${found:-}\", not \"$target\""
case "${file:-}" in
  *Pairs.tmq) ;;
  *) fail "the client sees the TM \"${file:-}\", not the one the person opened" ;;
esac
sleep 1
import -window root "$shots/after-search.png"

# The TM pane (the middle column's lower pane, under the source pane)
# shows the hit: dark text where it was blank.
eval "$(xdotool getwindowgeometry --shell "$window")"
crop="$((WIDTH * 2 / 5))x$((HEIGHT * 3 / 10))+$((X + WIDTH / 3))+$((Y + HEIGHT / 2))"
convert "$shots/before-search.png" -crop "$crop" +repage "$shots/tm-pane-before.png"
convert "$shots/after-search.png" -crop "$crop" +repage "$shots/tm-pane-after.png"
dark() { convert "$1" -colorspace Gray -threshold 50% -negate -format "%[fx:round(mean*w*h)]" info:; }
[ "$(dark "$shots/tm-pane-before.png")" = 0 ] || fail "the TM pane was not blank before the look-up"
[ "$(dark "$shots/tm-pane-after.png")" -gt 50 ] || fail "the TM pane shows no text after the client's look-up"

# File, Exit: the attached client does not hold the program.
xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus "$window"
exit_by_menu "$pid" "with a client attached"

# A client's own quelix (the person's run registered the class and left
# the TM in the history): no splash, no TM opened, only the main window;
# gone once the client ends.
mkfifo "$work/go"
python3 "$own" < "$work/go" > "$work/own.out" 2> "$shots/own.log" &
exec 3> "$work/go"
for _ in $(seq 1 480); do
  [ -s "$work/own.out" ] && break
  sleep 0.5
done
read -r own_pid build < "$work/own.out" || true
if [ "${build:-}" != 78 ]; then
  fail "the client's Dispatch got no program (see own.log)"
else
  window=""
  for _ in $(seq 1 60); do
    window=$(xdotool search --all --onlyvisible --pid "$own_pid" --name "^ MORVEX Lumivar" 2> /dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.5
  done
  import -window root "$shots/client-started.png"
  shown=$(xdotool search --onlyvisible --pid "$own_pid" 2> /dev/null | wc -l)
  [ "$shown" = 1 ] || fail "the client's quelix shows $shown windows, not only its main window (a splash?)"
  title=$(xdotool getwindowname "$window" 2> /dev/null)
  [ "$title" = " MORVEX Lumivar" ] || fail "the client's quelix is titled \"$title\": it opened a TM of the history"
  # File, Exit while the client holds it: refused with a box, still running.
  xdotool windowactivate --sync "$window" 2> /dev/null || xdotool windowfocus "$window"
  open_menu "$own_pid" key alt+f
  xdotool key x
  box=""
  for _ in $(seq 1 20); do
    box=$(xdotool search --all --onlyvisible --pid "$own_pid" --name "^Error$" 2> /dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.5
  done
  import -window root "$shots/held-close.png"
  [ -n "$box" ] || fail "File, Exit of the client's quelix showed no refusal"
  kill -0 "$own_pid" 2> /dev/null || fail "the client's quelix closed while its client held it"
  [ -z "$box" ] || { xdotool windowactivate --sync "$box" 2> /dev/null; xdotool key Return; }
fi
exec 3>&-
wait
if [ -n "${own_pid:-}" ]; then
  for _ in $(seq 1 60); do
    kill -0 "$own_pid" 2> /dev/null || break
    sleep 0.5
  done
  kill -0 "$own_pid" 2> /dev/null && { fail "the client's quelix outlived its client"; kill "$own_pid"; }
fi
INSIDE

failures=$(on_xvfb "$quelix" "$work/Pairs.tmq" "$artefacts" "$work/client.py" "$source" "$target" "$work/own.py" "$work")

echo "screenshots: $artefacts/before-search.png $artefacts/after-search.png $artefacts/client-started.png $artefacts/held-close.png"
report "$failures" "$artefacts/quelix.log $artefacts/client.log"

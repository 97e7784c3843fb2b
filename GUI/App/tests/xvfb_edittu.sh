#!/usr/bin/env bash
# Edit TU tried under a real X server as a translator does it: a TM of three
# TUs with text fields (made with qlx-tm), the word processor's lookup of
# one sentence through the link (the link's Python module stands in for the
# macro), the TU in the TM pane, its pop-up menu, Edit Translation Unit, a
# new target and a new text-field value typed, Save. The TM then holds the
# change and nothing else changed (qlx-tm exports before and after, compared
# unit by unit); the link's lookup finds the new target as an exact match;
# a second edit left with Cancel changes nothing. Screenshots of each step
# are kept as artefacts.
#
#   xvfb_edittu.sh <quelix> <qlx-tm> <artefact folder>
#
# Exit 77 (the test is skipped) when Xvfb, xdotool, xclip, ImageMagick
# or Python 3 is missing; every check is made and each failure named before
# the end.
set -uo pipefail

quelix=$1
qlx_tm=$2
artefacts=$3

. "$(dirname "$0")/xvfb_lib.sh"
require_tools Xvfb xdotool xclip import python3

make_work "$artefacts"
write_registry ANNA
cat > "$work/units.tmx" <<'TMX'
<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4">
<header creationtool="test" creationtoolversion="1" segtype="sentence" o-tmf="test" adminlang="en-US" srclang="en-US" datatype="plaintext"/>
<body>
<tu><prop type="Txt::Project">Printer manual</prop><prop type="Txt::Client">Acme</prop>
<tuv xml:lang="en-US"><seg>The printer is ready.</seg></tuv><tuv xml:lang="de-DE"><seg>Der Drucker ist bereit.</seg></tuv></tu>
<tu><prop type="Txt::Project">Printer manual</prop>
<tuv xml:lang="en-US"><seg>Press the green button.</seg></tuv><tuv xml:lang="de-DE"><seg>Drücken Sie die grüne Taste.</seg></tuv></tu>
<tu><tuv xml:lang="en-US"><seg>The paper tray is empty.</seg></tuv><tuv xml:lang="de-DE"><seg>Das Papierfach ist leer.</seg></tuv></tu>
</body></tmx>
TMX
tm="$work/Drucker"
{ "$qlx_tm" create "$tm" en-US de-DE --user ANNA && "$qlx_tm" import "$tm.tmq" "$work/units.tmx" --user ANNA &&
  "$qlx_tm" export "$tm.tmq" "$artefacts/before.tmx" --user ANNA; } > /dev/null ||
  { echo "FAIL: qlx-tm could not make the TM"; exit 1; }

# The word processor's Open of one paragraph, as the macro does it: the
# paragraph as RTF on the X clipboard (the program under X reads that one),
# the request over the link, the answer read back from the clipboard.
# Prints the reply and the unit that came back.
cat > "$work/lookup.py" <<'PY'
import subprocess
import sys
import time

import quelix_link as q

CURSOR = rb"\_\{\}\_"
body = sys.argv[1].encode()
rtf = (rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\stylesheet{\s0 Normal;}"
       rb"{\*\cs10 \additive\v quelixMark;}}" + CURSOR + body + rb"\par}")
subprocess.run(["xclip", "-selection", "clipboard", "-t", "text/rtf"], input=rtf, check=True,
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
# xclip returns before the copy it leaves behind has taken the clipboard
# (its request to the X server goes out when that copy first runs): a
# lookup sent at once could read the program's last answer instead. Up to
# 60 s: a loaded machine may be slow to run it.
read = ["xclip", "-o", "-selection", "clipboard", "-t", "text/rtf"]
for _ in range(600):
    if subprocess.run(read, capture_output=True).stdout == rtf:
        break
    time.sleep(0.1)
else:
    sys.exit("xclip did not take the clipboard")
with q.initiate("Quelix", "203#Word9#English", 120.0) as conv:
    reply = int(conv.request("Open#1", 120.0))
# The program has taken the clipboard over from xclip with its answer
# before it replies.
answer = subprocess.run(read, capture_output=True).stdout
print(reply, answer.decode("latin-1"))
PY

write_inside <<'INSIDE'
quelix=$1 tm=$2 shots=$3 lookup=$4

"$quelix" "$tm" > "$shots/quelix.log" 2>&1 &
pid=$!
window=$(main_window "$pid" "^ MORVEX Lumivar - ")
[ -n "$window" ] || { fail "no main window (see quelix.log)"; kill "$pid" 2> /dev/null; exit 0; }

# Looks the sentence up (the TM pane then shows its TU) and prints the
# reply and the answer; a reply that is no exact hit fails on standard
# error, apart from the answer.
look_up() {
  local answer
  answer=$(python3 "$lookup" "The printer is ready." 2>&1)
  case "$answer" in
    -3*|-4*) ;;
    *) fail "the lookup did not find the exact match: ${answer:0:200}" >&2 ;;
  esac
  echo "$answer"
}

# The TM pane's pop-up menu on its TU, then Edit Translation Unit.
open_editor() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  open_menu "$pid" mousemove $((X + 200)) $((Y + 100)) click 3
  import -window root "$shots/$1"
  xdotool key e
  editor=$(await_window "^Edit Translation Unit\$")
  [ -n "$editor" ] || fail "the TM pane's pop-up menu opened no \"Edit Translation Unit\""
  sleep 1
}

# Types into the focused edit, in place of all its text.
replace_text() {
  xdotool key ctrl+Home ctrl+shift+End
  xdotool type --delay 20 "$1"
}

# 1. The lookup brings the target and shows the TU in the TM pane.
answer=$(look_up)
case "$answer" in
  *"Der Drucker ist bereit."*) ;;
  *) fail "the lookup's answer on the X clipboard does not hold the target: $answer" ;;
esac
sleep 2
import -window root "$shots/01-tm-pane.png"

# 2. Edit: a new target (the focus starts there) and a new project.
open_editor "02-popup.png"
if [ -n "$editor" ]; then
  replace_text "Der Drucker ist jetzt bereit."
  xdotool key alt+x
  xdotool key alt+f
  replace_text "Printer guide"
  sleep 1
  import -window root "$shots/03-edited.png"
  xdotool key alt+v
  window_gone "^Edit Translation Unit\$" || fail "Save left the dialog open"
  sleep 2
  import -window root "$shots/04-saved.png"
fi

# 3. The link finds the TU again, exactly, with the new target.
answer=$(look_up)
case "$answer" in
  *"Der Drucker ist jetzt bereit."*) ;;
  *) fail "after the save the lookup does not bring the new target: $answer" ;;
esac
sleep 2
import -window root "$shots/05-looked-up-again.png"

# 4. Edit again, change the target, Cancel.
open_editor "06-popup.png"
if [ -n "$editor" ]; then
  replace_text "Verworfen."
  xdotool key Escape
  window_gone "^Edit Translation Unit\$" || fail "Cancel left the dialog open"
  sleep 1
fi
import -window root "$shots/07-cancelled.png"

exit_by_menu "$pid" "at the end"
INSIDE

failures=$(on_xvfb "$quelix" "$tm.tmq" "$artefacts" "$work/lookup.py")

# The TM holds the new target and project of the first TU, and nothing else
# changed: every other unit, variant and property is as before (the change
# date and user of the edited TU may be new).
"$qlx_tm" export "$tm.tmq" "$artefacts/after.tmx" --user ANNA > /dev/null ||
  failures+=$'\n'"FAIL: qlx-tm could not export the TM after the edit"
failures+=$'\n'$(python3 - "$artefacts/before.tmx" "$artefacts/after.tmx" <<'PY'
import sys
import xml.etree.ElementTree as ET

LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def units(path):
    out = []
    for tu in ET.parse(path).getroot().iter("tu"):
        props = sorted((p.get("type"), p.text) for p in tu.findall("prop"))
        segs = [(v.get(LANG), "".join(v.find("seg").itertext())) for v in tu.findall("tuv")]
        dates = {k: v for k, v in tu.attrib.items() if k not in ("changedate", "changeid")}
        out.append((segs, props, dates))
    return out


before, after = units(sys.argv[1]), units(sys.argv[2])
want = list(before)
segs, props, dates = want[0]
want[0] = ([segs[0], ("de-DE", "Der Drucker ist jetzt bereit.")],
           sorted([("Txt::Client", "Acme"), ("Txt::Project", "Printer guide")]), dates)
if after != want:
    print("FAIL: the TM does not hold exactly the edit:\n  want %r\n  got  %r" % (want, after))
PY
)

echo "screenshots: $artefacts"
report "$failures" "$artefacts/quelix.log"

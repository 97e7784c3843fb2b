#!/bin/sh
# Kills (SIGKILL) qlx-batch at random moments of Translate and of Clean up
# over a set of documents (RTF; .docx and .odt too when LibreOffice is
# installed), and after each kill checks that
#   - every document is either as it was before the run (old) or the whole
#     result of an uninterrupted run (new), never anything between, and a
#     new one has the old one as its backup;
#   - the TM is sound (qlx-tm check);
#   - the same run again tells the truth: status 0 with "finished
#     successfully!" closing its log, every document then processed, and no
#     temporary file of the killed run left beside the documents.
# RTF results are compared byte for byte with those of an uninterrupted
# run; a .docx or .odt (whose bytes LibreOffice makes anew each time) is
# new when it is a whole zip file whose text is translated (Translate) or
# holds no source left (Clean up).
#
#   bench/batch/kill_campaign.sh [--kills N] [--rtf-only] QLX_BATCH QLX_TM FOLDER
#     --kills N   kills per tool (default 20)
#     --rtf-only  RTF documents only, even with LibreOffice installed
# Prints one line per kill and "every document old or new, every status
# true" at the end; exit status 1 when a check failed.
set -u
kills=20 rtf_only=0
while [ $# -gt 3 ]; do
  case $1 in
  --kills) kills=$2 && shift 2 ;;
  --rtf-only) rtf_only=1 && shift ;;
  *) echo "usage: kill_campaign.sh [--kills N] [--rtf-only] QLX_BATCH QLX_TM FOLDER" >&2 && exit 2 ;;
  esac
done
[ $# = 3 ] || { echo "usage: kill_campaign.sh [--kills N] [--rtf-only] QLX_BATCH QLX_TM FOLDER" >&2 && exit 2; }
batch=$1 tm=$2 folder=$3
rm -rf "$folder" && mkdir -p "$folder/run" "$folder/docs" "$folder/old" && chmod 700 "$folder/run" && cd "$folder" ||
  exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A TM that knows two of the three sentences of every paragraph.
cat > pairs.tmx << 'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>
<tu><tuv xml:lang="en-US"><seg>The printer is connected to the office network.</seg></tuv><tuv xml:lang="de-DE"><seg>Der Drucker ist mit dem Büronetz verbunden.</seg></tuv></tu>
<tu><tuv xml:lang="en-US"><seg>Turn off the scanner before you move it.</seg></tuv><tuv xml:lang="de-DE"><seg>Schalten Sie den Scanner aus, bevor Sie ihn bewegen.</seg></tuv></tu>
</body></tmx>
EOF
"$tm" create tm en-US de-DE --user ann > /dev/null && "$tm" import tm pairs.tmx --user ann > /dev/null ||
  { echo "FAIL: no TM" && exit 1; }

# Four RTF documents of 80 paragraphs; the office documents are made from
# a fifth by LibreOffice.
document() {
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n'
  p=0
  while [ $p -lt 80 ]; do
    printf '\\pard\\plain\\f0 The printer is connected to the office network. Paragraph %d of document %s. Turn off the scanner before you move it.\\par\n' $p "$1"
    p=$((p + 1))
  done
  printf '}\n'
}
for n in 1 2 3 4; do document $n > "old/doc$n.rtf"; done
kinds=rtf
if [ $rtf_only = 0 ] && command -v soffice > /dev/null; then
  document office > office.rtf
  for kind in docx odt; do
    timeout 300 soffice --headless "-env:UserInstallation=file://$folder/office" --convert-to $kind office.rtf \
      > /dev/null 2>&1 && mv office.$kind old/office-$kind.$kind || fail "LibreOffice made no .$kind"
  done
  kinds="rtf docx odt"
fi
documents=$(cd old && ls)

# Whether a document is "new": the RTF equals the uninterrupted run's
# result; a .docx or .odt is a whole zip whose text is translated
# (translate) or holds no source sentence the TM knows (cleanup).
is_new() {
  case $2 in
  *.rtf) cmp -s "$2" "$3/$(basename "$2")" ;;
  *)
    python3 - "$1" "$2" << 'PY'
import re, sys, zipfile
mode, path = sys.argv[1:3]
try:
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            sys.exit(1)
        xml = ''.join(z.read(n).decode('utf-8', 'replace') for n in z.namelist() if n.endswith('.xml'))
except Exception:
    sys.exit(1)
text = re.sub(r'<[^>]+>', '', xml)
ok = 'Drucker' in text and (mode == 'translate' or 'connected to the office network' not in text)
sys.exit(0 if ok else 1)
PY
    ;;
  esac
}

# run MODE LOG: the tool over every document of docs/.
run() {
  # shellcheck disable=SC2046
  "$batch" tm --log "$2" --mode "$1" $(for d in $documents; do echo "docs/$d"; done) --user ann --min-match 70 \
    $([ "$1" = cleanup ] && echo --update tm) > /dev/null 2> run.err
}

# The uninterrupted results: new/translate from old, new/cleanup from it;
# how long each run takes bounds the moments of the kills.
for mode in translate cleanup; do
  rm -rf docs && mkdir docs
  if [ $mode = translate ]; then cp old/* docs/; else cp new/translate/* docs/; fi
  start=$(date +%s%N)
  run $mode whole.log || fail "the uninterrupted $mode failed: $(cat run.err)"
  eval "ms_$mode=$((($(date +%s%N) - start) / 1000000))"
  mkdir -p new/$mode && for d in $documents; do cp "docs/$d" new/$mode/; done
done
[ $failures = 0 ] || exit 1
echo "uninterrupted: translate ${ms_translate} ms, cleanup ${ms_cleanup} ms ($(echo $documents | wc -w) documents: $kinds)"

k=1
while [ $k -le "$kills" ]; do
  for mode in translate cleanup; do
    if [ $mode = translate ]; then before=old; else before=new/translate; fi
    rm -rf docs && mkdir docs && cp $before/* docs/
    eval "ms=\$ms_$mode"
    delay=$(awk -v s="$(od -An -N4 -tu4 /dev/urandom)" -v ms="$ms" 'BEGIN { printf "%.3f", (s % (ms + 1)) / 1000 }')
    run $mode killed.log &
    pid=$!
    sleep "$delay"
    kill -9 $pid 2> /dev/null
    wait $pid 2> /dev/null
    old=0 new=0
    for d in $documents; do
      base=${d%.*}
      if cmp -s "$before/$d" "docs/$d"; then
        old=$((old + 1))
      elif is_new $mode "docs/$d" new/$mode; then
        new=$((new + 1))
        cmp -s "$before/$d" "docs/$base.BAK" || fail "$mode, kill $k after ${delay}s: $d is new but its backup is not the old one"
      else
        fail "$mode, kill $k after ${delay}s: $d is neither old nor new"
      fi
    done
    "$tm" check tm --user ann > check.out 2>&1 || fail "$mode, kill $k: the TM is not sound: $(tail -n 3 check.out)"
    # The same run again: it ends true, every document processed, nothing
    # of the killed run left.
    if run $mode again.log; then
      tr -d '\r' < again.log | grep -q "finished successfully! " || fail "$mode, kill $k: status 0 but the log says otherwise"
    else
      fail "$mode, kill $k: the run after the kill failed: $(cat run.err)"
    fi
    # (A document translated twice is coloured anew: RTF is judged by its
    # text here.)
    for d in $documents; do
      case $d in
      *.rtf)
        grep -q 'Drucker' "docs/$d" && { [ $mode = translate ] || ! grep -q 'connected to the office network' "docs/$d"; } ||
          fail "$mode, kill $k: $d not processed by the run after"
        ;;
      *) is_new $mode "docs/$d" new/$mode || fail "$mode, kill $k: $d not processed by the run after" ;;
      esac
    done
    # A conversion the stand-in still made for the killed run while the
    # run after it swept (the files were open then) is swept by the next.
    left=$(ls docs | grep '^\$QLX' | tr '\n' ' ')
    if [ -n "$left" ]; then
      echo "note: $mode, kill $k: left after the run after it: $left"
      run $mode again.log || fail "$mode, kill $k: the second run after the kill failed: $(cat run.err)"
      left=$(ls docs | grep '^\$QLX' | tr '\n' ' ')
      [ -z "$left" ] || fail "$mode, kill $k: left beside the documents after two runs: $left"
    fi
    echo "$mode kill $k after ${delay}s: $old old, $new new"
  done
  k=$((k + 1))
done
[ $failures = 0 ] && echo "every document old or new, every status true"
[ $failures = 0 ]

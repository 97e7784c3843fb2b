#!/bin/sh
# A Translate job run by qlx-batch-job and killed (SIGKILL) at several
# points: every document is afterwards either its original bytes, or the
# whole translated result with the original kept as its BAK.
#   kill-translate.sh QLX_BATCH_JOB QLX_TM FOLDER ANALYSE_DATA
set -u
tool=$1 tm=$2 folder=$3 data=$4
rm -rf "$folder" && mkdir -p "$folder/run" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
"$tm" create tm en-US de-DE --user ann > /dev/null && "$tm" import tm "$data/analyse-tm.tmx" --user ann > /dev/null || exit 1

# Ten documents of sixty paragraphs, each with sentences the TM knows.
mkdir originals
n=0
while [ $n -lt 10 ]; do
  {
    printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n'
    p=0
    while [ $p -lt 60 ]; do
      printf '\\pard\\plain\\f0 The printer is connected to the office network. Paragraph %d of document %d. Turn off the scanner before you move it.\\par\n' $p $n
      p=$((p + 1))
    done
    printf '}\n'
  } > originals/doc$n.rtf
  n=$((n + 1))
done

failures=0
for delay in 0.5 1 2 3 5; do
  rm -f doc*.rtf doc*.BAK run.log run.csv
  cp originals/doc*.rtf .
  {
    printf '[Translate]\nFiles=10\nLogFile=%s/run.log\nWhenChanged=0\nMinMatch=70\n' "$folder"
    n=0
    while [ $n -lt 10 ]; do printf 'File%d=%s/doc%d.rtf\n' $((n + 1)) "$folder" $n; n=$((n + 1)); done
  } > job.ini
  "$tool" tm job.ini Translate --user ann > /dev/null 2>&1 &
  pid=$!
  sleep $delay
  kill -9 $pid 2> /dev/null
  wait $pid 2> /dev/null
  n=0 translated=0
  while [ $n -lt 10 ]; do
    if cmp -s originals/doc$n.rtf doc$n.rtf; then
      :
    elif cmp -s originals/doc$n.rtf doc$n.BAK && tail -c 8 doc$n.rtf | grep -q '}' &&
         [ "$(grep -c 'Drucker' doc$n.rtf)" -gt 0 ]; then
      translated=$((translated + 1))
    else
      echo "after ${delay}s: doc$n.rtf is neither the original nor a whole translation"
      failures=$((failures + 1))
    fi
    n=$((n + 1))
  done
  echo "killed after ${delay}s: $translated of 10 documents translated"
done
[ $failures -eq 0 ] && echo "every document whole"

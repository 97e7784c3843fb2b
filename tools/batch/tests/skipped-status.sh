#!/bin/sh
# Translate runs that skip a document, through qlx-batch and through
# qlx-batch-job alike: beside a document that is translated, one that is a
# FIFO, an RTF past its size bound, a .docx with no word processor, or one
# whose write-back fails (a file-size limit, as a full disk would). Each
# tool ends with status 1 and says "finished with 1 document skipped", as
# the log's closing line does; the good document is translated and the
# skipped one is as it was. A run that skips nothing ends with 0 and
# "finished successfully!". A plain-text file named .rtf is the same
# document to both tools: converted through the word processor (skipped by
# both without LibreOffice).
#   skipped-status.sh QLX_BATCH QLX_BATCH_JOB QLX_TM FOLDER ANALYSE_DATA
set -u
batch=$1 job=$2 tm=$3 folder=$4 data=$5
rm -rf "$folder" && mkdir -p "$folder/run" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
"$tm" create tm en-US de-DE --user ann > /dev/null && "$tm" import tm "$data/analyse-tm.tmx" --user ann > /dev/null ||
  exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The bad document of each row, made anew before each run.
make_bad() {
  rm -f pipe.rtf big.rtf broken.docx large.rtf plain.rtf
  case $1 in
  fifo) mkfifo pipe.rtf ;;
  big) printf '{\\rtf1 ' > big.rtf && truncate -s 129M big.rtf ;;  # sparse
  docx) printf 'PK\003\004 not a zip' > broken.docx ;;
  write)
    # A picture of 1.2 MB and one sentence: its translation cannot be
    # written under a limit of 1 MB.
    { printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\pict\\pngblip '
      head -c 1200000 /dev/zero | tr '\0' '0'
      printf '}\\pard\\plain\\f0 The printer is connected to the network.\\par}'; } > large.rtf ;;
  plain) printf 'The printer is connected to the network.\n' > plain.rtf ;;
  esac
}
# How a row's tool runs: a .docx without the word processor (no soffice on
# PATH), a failing write under a file-size limit whose signal is ignored,
# so that the write fails as on a full disk.
run() {
  case $row in
  docx) PATH=/nonexistent "$@" ;;
  write) (trap '' XFSZ && prlimit --fsize=1000000 -- "$@") ;;
  *) "$@" ;;
  esac
}
# The log's closing line: the one before the separator of its last run.
closing() { tr -d '\r' < "$1" | grep -v '^=*$' | grep 'finished\|aborted' | tail -n 1; }

# row | the bad document | what the tools say at the end ("" : nothing skipped)
while IFS='|' read -r row bad said; do
  [ -n "$row" ] || continue
  # Without LibreOffice nothing converts the plain text: both skip it.
  [ "$row" != plain ] || command -v soffice > /dev/null || said="finished with 1 document skipped"
  for tool in batch job; do
    cp "$data/golden-a.rtf" good.rtf
    make_bad "$row"
    [ -p "$bad" ] || cp "$bad" "$bad.before"
    rm -f run.log
    if [ $tool = batch ]; then
      run "$batch" tm --log run.log --mode translate good.rtf "$bad" --user ann --min-match 70 > out.txt 2> err.txt
      status=$?
      last=$(tail -n 1 err.txt)
      want=${said:+qlx-batch: $said}
    else
      printf '[Translate]\nFiles=2\nFile1=%s/good.rtf\nFile2=%s/%s\nLogFile=%s/run.log\nWhenChanged=0\nMinMatch=70\n' \
        "$folder" "$folder" "$bad" "$folder" > job.ini
      run "$job" tm job.ini Translate --user ann > out.txt 2> err.txt
      status=$?
      last=$(grep '^finished with' out.txt)
      want=$said
    fi
    if [ -n "$said" ]; then
      [ $status = 1 ] || fail "$row, $tool: exit status $status, not 1: $(cat err.txt)"
      [ "$last" = "$want" ] || fail "$row, $tool: said '$last', not '$want'"
      closing run.log | grep -q "^Translate finished with 1 document skipped " ||
        fail "$row, $tool: the log closes with '$(closing run.log)'"
      [ -p "$bad" ] || cmp -s "$bad" "$bad.before" || fail "$row, $tool: the skipped $bad changed"
    else
      [ $status = 0 ] || fail "$row, $tool: exit status $status, not 0: $(cat err.txt)"
      [ -z "$last" ] || [ $tool = batch ] || fail "$row, $tool: said '$last'"
      closing run.log | grep -q "^Translate finished successfully! " ||
        fail "$row, $tool: the log closes with '$(closing run.log)'"
      grep -q 'fcronetz\|Drucker' "$bad" || fail "$row, $tool: $bad is not translated"
    fi
    grep -q 'fcronetz\|Drucker' good.rtf || fail "$row, $tool: good.rtf is not translated"
  done
done << 'EOF'
fifo|pipe.rtf|finished with 1 document skipped
big|big.rtf|finished with 1 document skipped
docx|broken.docx|finished with 1 document skipped
write|large.rtf|finished with 1 document skipped
plain|plain.rtf|
EOF
[ $failures = 0 ] && echo "every status true"

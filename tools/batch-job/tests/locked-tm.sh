#!/bin/sh
# A Translate job file whose TM another process holds exclusively (qlx-tm's
# batch lookup, waiting on a FIFO for its queries): qlx-batch-job gives up
# after the TM's lock wait with the lock error and exit status 1, and
# touches neither the document nor the TM. Once the other process lets go,
# the same job runs and translates the document.
#   locked-tm.sh QLX_BATCH_JOB QLX_TM FOLDER ANALYSE_DATA
set -u
tool=$1 tm=$2 folder=$3 data=$4
rm -rf "$folder" && mkdir -p "$folder/run" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
"$tm" create tm en-US de-DE --user ann > /dev/null && "$tm" import tm "$data/analyse-tm.tmx" --user ann > /dev/null || exit 1
cp "$data/golden-a.rtf" doc.rtf
printf '[Translate]\nFiles=1\nFile1=%s/doc.rtf\nLogFile=%s/run.log\nWhenChanged=1\nTranslateTerms=0\nMinMatch=70\n' \
  "$folder" "$folder" > job.ini
tm_hash() { cat tm.tmq tm.iix tm.mdf tm.mtf tm.mwf | sha256sum; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkfifo queries
"$tm" lookup tm --batch queries --out hits.tsv --user ann > holder.log 2>&1 &
holder=$!
# Held once the holder, its TM open, waits for a writer of the FIFO.
held=no
for _ in $(seq 1 300); do
  case $(cat /proc/$holder/wchan 2> /dev/null) in
    wait_for_partner | fifo_open) held=yes; break ;;
  esac
  sleep 0.1
done
[ $held = yes ] || { fail "the other process did not take the TM"; kill $holder; exit 1; }
before=$(tm_hash)

"$tool" tm job.ini Translate --user ann > first.out 2> first.err
status=$?
[ $status = 1 ] || fail "exit status $status while the TM was held, not 1"
grep -q "^qlx-batch-job: tm: gave up waiting for the TM, another process holds it: .*in use by another user.* (31001)$" first.err ||
  fail "no lock error on standard error: $(cat first.err)"
cmp -s "$data/golden-a.rtf" doc.rtf || fail "the document changed"
[ ! -e doc.BAK ] || fail "a backup was made"
[ ! -e run.log ] || fail "a log was written"
[ "$(tm_hash)" = "$before" ] || fail "the TM's files changed"

: > queries
wait $holder || fail "the holder failed: $(cat holder.log)"

# Let go: the same job now translates.
"$tool" tm job.ini Translate --user ann > second.out 2>&1 || fail "the job failed once the TM was free: $(cat second.out)"
cmp -s "$data/golden-a.rtf" doc.BAK && grep -q 'Drucker' doc.rtf || fail "the document was not translated"
[ $failures = 0 ] && echo "locked TM refused, nothing lost"

#!/bin/sh
# Text deleted under tracked changes (\deleted) is neither counted nor
# offered: the sentences around it match the TM as they read without it,
# and it stays a deletion in the document, between the units where it
# stands between sentences. Each case through Analyse, Translate and Clean
# up, run by qlx-batch and by qlx-batch-job (the same engine, through the
# dialogs).
#   tracked-deletions.sh QLX_BATCH QLX_TM FOLDER QLX_BATCH_JOB
set -u
tool=$1 tm=$2 folder=$3 job=$4
. "$(dirname "$0")/fresh-folder.sh"
pairs 'Open the cover.=Öffnen Sie die Abdeckung.;Press the green button.=Drücken Sie die grüne Taste.' > pairs.tmx
"$tm" import tm pairs.tmx > /dev/null || fail "no TM"
deleted='{\deleted\revauthdel1 The old sentence goes away.}'

# case | paragraphs of the document | segments | words | deletion kept by Clean up
while IFS='|' read -r name body segments words kept; do
  [ -n "$name" ] || continue
  rm -f doc.* run.*
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\*\\revtbl{Unknown;}{Editor;}}\\pard %s}' "$body" > doc.rtf
  "$tool" tm --log run.log --mode analyse doc.rtf 2> err.txt || fail "$name: analyse: $(cat err.txt)"
  grep -q "1 document: $(counted "$segments" segment), $(counted "$words" word); words by band: repetitions 0, 100% $words," err.txt ||
    fail "$name: deleted text counted or offered: $(cat err.txt)"
  "$tool" tm --log run.log --mode translate doc.rtf 2> err.txt || fail "$name: translate: $(cat err.txt)"
  grep -q "1 document: $(counted "$segments" segment), $segments translated" err.txt || fail "$name: not translated: $(cat err.txt)"
  grep -q '{\\deleted\\revauthdel1 The old sentence goes away\.' doc.rtf || fail "$name: Translate lost the deletion"
  "$tool" tm --log run.log --mode cleanup doc.rtf 2> err.txt || fail "$name: clean up: $(cat err.txt)"
  grep -q "1 document: $(counted "$segments" segment), $segments cleaned" err.txt || fail "$name: not cleaned: $(cat err.txt)"
  if [ "$kept" = yes ]; then
    grep -q '{\\deleted\\revauthdel1 The old sentence goes away\.' doc.rtf || fail "$name: Clean up lost the deletion"
  fi
  ! grep -q 'Open the\|Press the' doc.rtf || fail "$name: a source left"
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\*\\revtbl{Unknown;}{Editor;}}\\pard %s}' "$body" > doc.rtf
  run_job Analyze doc.rtf && grep -q "^Total  *$(counted "$segments" segment)  *$(counted "$words" word)" job.txt ||
    fail "$name, qlx-batch-job: deleted text counted or offered: $(cat job.txt)"
  run_job Translate doc.rtf && grep -q "^Translated  *$(counted "$segments" segment)" job.txt &&
    grep -q '{\\deleted\\revauthdel1 The old sentence goes away\.' doc.rtf ||
    fail "$name, qlx-batch-job: not translated or the deletion lost: $(cat job.txt)"
  run_job Cleanup doc.rtf && grep -q "^Cleaned  *$(counted "$segments" segment)" job.txt ||
    fail "$name, qlx-batch-job: not cleaned: $(cat job.txt)"
  ! grep -q 'Open the\|Press the' doc.rtf || fail "$name, qlx-batch-job: a source left"
done << CASES
between two sentences|Open the cover.$deleted Press the green button.\\par|2|7|yes
before a sentence|$deleted Open the cover.\\par|1|3|yes
a paragraph of its own|$deleted\\par\\pard Open the cover.\\par|1|3|yes
inside a sentence|Open the {\\deleted\\revauthdel1 The old sentence goes away.}cover.\\par|1|3|no
CASES
echo "deleted text left alone"

#!/bin/sh
# Text boxes are counted, translated and cleaned as body text, wherever the
# shape stands: directly in the paragraph, in a SHAPE field's result (as
# LibreOffice writes Word text boxes and drawing text boxes), in a group of
# shapes, as an old drawing object's text, in a paragraph that holds
# nothing else, or glued to the end of a sentence (which still matches its
# translation exactly). Each case through Analyse, Translate and Clean up,
# run by qlx-batch and by qlx-batch-job (the same engine, through the
# dialogs).
#   text-boxes.sh QLX_BATCH QLX_TM FOLDER QLX_BATCH_JOB
set -u
tool=$1 tm=$2 folder=$3 job=$4
. "$(dirname "$0")/fresh-folder.sh"
pairs 'Open the cover.=Öffnen Sie die Abdeckung.;Press the green button.=Drücken Sie die grüne Taste.' > pairs.tmx
"$tm" import tm pairs.tmx > /dev/null || fail "no TM"

# case | paragraphs of the document
while IFS='|' read -r name body; do
  [ -n "$name" ] || continue
  rm -f doc.* run.* unknown.tmx
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard %s}' "$body" > doc.rtf
  words=$(grep -o 'shptxt\|dptxbxtext' doc.rtf | sort | uniq -c)
  "$tool" tm --log run.log --mode analyse --unknown unknown.tmx doc.rtf 2> err.txt || fail "$name: analyse: $(cat err.txt)"
  grep -q '1 document: 2 segments, 7 words; words by band: repetitions 0, 100% 7,' err.txt ||
    fail "$name: the box not counted: $(cat err.txt)"
  "$tool" tm --log run.log --mode translate doc.rtf 2> err.txt || fail "$name: translate: $(cat err.txt)"
  grep -q '1 document: 2 segments, 2 translated' err.txt || fail "$name: the box not translated: $(cat err.txt)"
  "$tool" tm --log run.log --mode cleanup doc.rtf 2> err.txt || fail "$name: clean up: $(cat err.txt)"
  grep -q '1 document: 2 segments, 2 cleaned' err.txt || fail "$name: the box not cleaned: $(cat err.txt)"
  grep -q "Dr\\\\'fccken Sie die gr\\\\'fcne Taste." doc.rtf && ! grep -q 'Press the green' doc.rtf ||
    fail "$name: the box does not hold its translation alone"
  [ "$(grep -o 'shptxt\|dptxbxtext' doc.rtf | sort | uniq -c)" = "$words" ] || fail "$name: the box's groups changed"
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard %s}' "$body" > doc.rtf
  run_job Analyze doc.rtf && grep -q '^Total  *2 segments  *7 words' job.txt ||
    fail "$name, qlx-batch-job: the box not counted: $(cat job.txt)"
  run_job Translate doc.rtf && grep -q '^Translated  *2 segments' job.txt ||
    fail "$name, qlx-batch-job: the box not translated: $(cat job.txt)"
  run_job Cleanup doc.rtf && grep -q '^Cleaned  *2 segments' job.txt ||
    fail "$name, qlx-batch-job: the box not cleaned: $(cat job.txt)"
  grep -q "Dr\\\\'fccken Sie die gr\\\\'fcne Taste." doc.rtf && ! grep -q 'Press the green' doc.rtf ||
    fail "$name, qlx-batch-job: the box does not hold its translation alone"
done << 'CASES'
in the paragraph|{\shp{\*\shpinst\shpleft0{\sp{\sn shapeType}{\sv 202}}{\shptxt Press the green button.\par}}}Open the cover.\par
in a field's result|Open the cover. {\field{\*\fldinst SHAPE }{\fldrslt{\shp{\*\shpinst{\shptxt \pard Press the green button.\par\pard}}}}}\par
in a group of shapes|{\shpgrp{\*\shpinst{\shp{\*\shpinst{\shptxt Press the green button.\par}}}}}Open the cover.\par
an old drawing object|{\*\do\dobxcolumn\dptxbx{\dptxbxtext Press the green button.\par}}Open the cover.\par
alone in its paragraph|{\field{\*\fldinst SHAPE }{\fldrslt{\shp{\*\shpinst{\shptxt Press the green button.\par}}}}}\par\pard Open the cover.\par
right after the sentence|Open the cover.{\shp{\*\shpinst{\shptxt Press the green button.\par}}}\par
in a field right after the sentence|Open the cover.{\field{\*\fldinst SHAPE }{\fldrslt{\shp{\*\shpinst{\shptxt \pard Press the green button.\par\pard}}}}}\par
CASES
echo "text boxes walked"

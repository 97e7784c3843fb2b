#!/bin/sh
# Translate and the tags of an HTML page: a hit whose target lacks the
# sentence's tags (a TM target without the link, or with the tags as text)
# is not put in, so the page keeps its link and code; the sentence is left
# for the translator. The same sentence without tags is translated.
#   tags-kept.sh QLX_BATCH QLX_TM FOLDER
set -u
tool=$1 tm=$2 folder=$3
. "$(dirname "$0")/fresh-tm.sh"
cat > pairs.tmx << 'TMX'
<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>
<tu><tuv xml:lang="en-US"><seg>See the whole guide for more details.</seg></tuv><tuv xml:lang="de-DE"><seg>Siehe die ganze Anleitung.</seg></tuv></tu>
<tu><tuv xml:lang="en-US"><seg>Run &lt;code&gt;make&lt;/code&gt; to build it now.</seg></tuv><tuv xml:lang="de-DE"><seg>Führen Sie &lt;code&gt;make&lt;/code&gt; aus.</seg></tuv></tu>
</body></tmx>
TMX
"$tm" import tm pairs.tmx > /dev/null || fail "no import"

# case | paragraph of the page | translate options | translated | text that must not be in the bilingual file
while IFS='|' read -r name paragraph options count banned; do
  [ -n "$name" ] || continue
  rm -f page.*
  printf '<html><head><title>T</title></head><body><p>%s</p></body></html>' "$paragraph" > page.htm
  # shellcheck disable=SC2086
  "$tool" tm --log run.log --mode translate $options page.htm 2> err.txt || fail "$name: $(cat err.txt)"
  grep -q "segments\?, $count translated" err.txt || fail "$name: not $count translated: $(cat err.txt)"
  if [ -n "$banned" ] && grep -q -- "$banned" page.htm.bif; then fail "$name: $banned in $(cat page.htm.bif)"; fi
done << 'CASES'
a link the fuzzy target lacks|See the <a href="g.html">guide</a> for more details.|--min-match 50|0|Anleitung
tags the target holds as text|Run <code>make</code> to build it now.|--min-match 50|0|Führen
the sentence without its link|See the guide for more details.|--min-match 50|1|
CASES
echo "tags kept or sentence left"

#!/bin/sh
# Exact matches and where the blanks stand: a TU whose source has the
# document sentence's words but its blanks elsewhere ("rgb(255, 0 ,0)" for
# "rgb(255, 0, 0)") is no exact match. Translate at 100 leaves the sentence
# for the translator; below 100 it puts that TU in as a fuzzy hit; a TU
# written as the document writes it wins over it; blanks doubled or at the
# ends count as one.
#   blanks-exact.sh QLX_BATCH QLX_TM FOLDER
set -u
tool=$1 tm=$2 folder=$3
. "$(dirname "$0")/fresh-tm.sh"

# A TMX file of the pairs "source=target;source=target".
tmx() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>\n'
  echo "$1" | tr ';' '\n' | while IFS='=' read -r source target; do
    printf '<tu><tuv xml:lang="en-US"><seg>%s</seg></tuv><tuv xml:lang="de-DE"><seg>%s</seg></tuv></tu>\n' "$source" "$target"
  done
  printf '</body></tmx>\n'
}

# case | TM pairs | document sentence | translate options | translated | target put in
while IFS='|' read -r name pairs sentence options count target; do
  [ -n "$name" ] || continue
  rm -rf tm.* doc.* run.*
  tmx "$pairs" > pairs.tmx
  "$tm" create tm en-US de-DE > /dev/null && "$tm" import tm pairs.tmx > /dev/null || fail "$name: no TM"
  printf '{\\rtf1\\ansi \\pard %s\\par}' "$sentence" > doc.rtf
  # shellcheck disable=SC2086
  "$tool" tm --log run.log --mode translate $options doc.rtf 2> err.txt || fail "$name: $(cat err.txt)"
  grep -q "1 document: 1 segment, $count translated" err.txt || fail "$name: not $count translated: $(cat err.txt)"
  if [ -n "$target" ]; then
    grep -q "$target" doc.rtf || fail "$name: $target not put in"
  fi
  ! grep -q 'Elsewhere' doc.rtf || [ "$target" = Elsewhere ] || fail "$name: the translation of the other sentence was put in"
done << 'CASES'
blanks elsewhere at 100|Use rgb(255, 0 ,0) here.=Elsewhere|Use rgb(255, 0, 0) here.||0|
blanks elsewhere below 100|Use rgb(255, 0 ,0) here.=Elsewhere|Use rgb(255, 0, 0) here.|--min-match 95|1|Elsewhere
the sentence as written wins|Use rgb(255, 0 ,0) here.=Elsewhere;Use rgb(255, 0, 0) here.=Written|Use rgb(255, 0, 0) here.|--min-match 95|1|Written
blanks doubled count as one|Use rgb(255, 0, 0) here.=Written|Use  rgb(255,  0, 0)   here.||1|Written
CASES
echo "blanks decide exact matches"

#!/bin/sh
# Analyse and Translate count the same words and placeables in a document:
# the tags of an HTML page's working RTF are placeables in both, never
# words. Real pages installed with the system's documentation (those that
# are there), a page of our own and an RTF document; each analysed and
# translated with an empty TM, the totals of the two logs compared. The
# unknown-phrase export of the page of our own holds no tag as text (tags
# go as placeholders).
#   counts-agree.sh QLX_BATCH QLX_TM FOLDER ANALYSE_DATA
set -u
tool=$1 tm=$2 folder=$3 data=$4
. "$(dirname "$0")/fresh-tm.sh"
printf '<html><head><title>Links</title></head><body><p>See <a href="guide.html">the <b>whole</b> guide</a> for more. It has <code>make</code> and <i>more</i>.</p></body></html>\n' > own.html

# The segments, words and placeables of the log's last total line.
totals() { grep '^ Total ' "$1" | tail -n 1 | awk '{ gsub(",", ""); print $2, $3, $5 }'; }

pages=0
for page in own.html "$data/golden-a.rtf" /usr/share/doc/base-passwd/users-and-groups.html \
            /usr/share/doc/bzip2/manual.html /usr/share/doc/fontconfig/fontconfig-user.html /usr/share/doc/bc/bc.html; do
  [ -f "$page" ] || continue
  name=$(basename "$page")
  mkdir -p "a/$pages" "t/$pages" && cp "$page" "a/$pages/$name" && cp "$page" "t/$pages/$name"
  "$tool" tm --log "a$pages.log" --mode analyse --unknown "u$pages.tmx" "a/$pages/$name" 2> /dev/null || fail "$name: analyse failed"
  "$tool" tm --log "t$pages.log" --mode translate "t/$pages/$name" 2> /dev/null || fail "$name: translate failed"
  analysed=$(totals "a$pages.log") translated=$(totals "t$pages.log")
  [ -n "$analysed" ] && [ "$analysed" = "$translated" ] ||
    fail "$name: analyse counts '$analysed', translate '$translated' (segments, words, placeables)"
  case $name in
    *.html) [ "${analysed##* }" -gt 0 ] || fail "$name: no placeables counted" ;;
  esac
  echo "$name: $analysed"
  pages=$((pages + 1))
done
# The tags travel as placeholders (<ph>) of their stored code; the text
# between them is the sentence's.
sed 's/<ph>[^<]*<\/ph>//g' u0.tmx > u0.text
grep -q 'See the whole guide for more.' u0.text || fail "the unknown phrases lack the page's sentence: $(cat u0.tmx)"
grep -q '<ph>[^<]*href[^<]*</ph>' u0.tmx || fail "the unknown phrases lack the link's tag as a placeholder: $(cat u0.tmx)"
! grep -q -i -e 'href' -e '&lt;' u0.text || fail "the unknown phrases hold tags as text: $(grep -i -e href -e '&lt;' u0.text)"
echo "counts agree in $pages documents"

#!/bin/sh
# A page is written in the encoding it declares: read through the working
# RTF and written back, an XML or XHTML page declared ISO-8859-1 or US-ASCII
# (read as windows-1252, as browsers read it) keeps its declaration, holds
# no byte its encoding lacks, and an XML reader reads every character as it
# was: curly quotes, the euro sign and accented letters as character
# references where the encoding lacks them.
#   declared-encoding.sh QLX_CONVERT FOLDER
set -u
convert=$1 folder=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$folder" && mkdir -p "$folder" && cd "$folder" || exit 1
text='He said \223hello\224 for 5 \200 and caf\351.'

# case | extension | the page before the text | after it | bytes the output may not hold
while IFS='|' read -r name extension head tail banned; do
  [ -n "$name" ] || continue
  printf "$head<p>$text</p>$tail\n" > "page.$extension"
  "$convert" to-rtf "page.$extension" page.rtf --reader sgml 2> err.txt || fail "$name: to-rtf: $(cat err.txt)"
  "$convert" from-rtf page.rtf "out.$extension" 2> err.txt || fail "$name: from-rtf: $(cat err.txt)"
  python3 - "out.$extension" "$banned" "$name" << 'PY' || exit 1
import re, sys
import xml.etree.ElementTree as ET
path, banned, name = sys.argv[1:4]
data = open(path, 'rb').read()
declared = re.search(rb'encoding="([^"]+)"', data).group(1).decode()
if any(lo <= b <= hi for b in data for lo, hi in [tuple(int(x, 16) for x in banned.split('-'))]):
    sys.exit('FAIL: %s: bytes its encoding %s lacks' % (name, declared))
read = ''.join(ET.fromstring(data).itertext())
if read != 'He said \u201chello\u201d for 5 \u20ac and caf\u00e9.':
    sys.exit('FAIL: %s: an XML reader reads %r under %s' % (name, read, declared))
PY
done << 'CASES'
XML declared ISO-8859-1|xml|<?xml version="1.0" encoding="ISO-8859-1"?>\n<doc>|</doc>|80-9f
XHTML declared ISO-8859-1 twice|xhtml|<?xml version="1.0" encoding="iso-8859-1"?>\n<html><head><meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1"/></head><body>|</body></html>|80-9f
XML declared US-ASCII|xml|<?xml version="1.0" encoding="US-ASCII"?>\n<doc>|</doc>|80-ff
XML declared windows-1252|xml|<?xml version="1.0" encoding="windows-1252"?>\n<doc>|</doc>|100-100
CASES
echo "pages written as declared"

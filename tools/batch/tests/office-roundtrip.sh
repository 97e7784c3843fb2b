#!/bin/sh
# Documents a word processor made, and real HTML pages, through Translate
# with an empty TM and then Clean up: the word processor shows each result
# as it showed the original, its HTML and text exports equal (styles with
# their numbers and fonts, pictures, sizes after \plain). Skipped (77)
# without LibreOffice.
#   office-roundtrip.sh QLX_BATCH QLX_TM FOLDER
# The documents: a guide with a floating picture, headings in a sans font,
# styles with fonts for Asian and complex scripts, a table, a footnote and
# fields, made into RTF by LibreOffice; two of the system's HTML pages as
# they are and made into RTF.
set -u
command -v soffice > /dev/null || exit 77
tool=$1 tm=$2 folder=$3
rm -rf "$folder" && mkdir -p "$folder/run" "$folder/docs" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
office() { timeout 300 soffice --headless "-env:UserInstallation=file://$folder/office" "$@" > /dev/null 2>&1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 - << 'PY' > docs/guide.html
import base64, struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
rows = b''.join(b'\0' + bytes([200, 30, 30]) * 16 for _ in range(12))
png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 12, 8, 2, 0, 0, 0))
       + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
print(f'''<!DOCTYPE html><html><head><meta charset="utf-8"><title>Printer guide</title>
<style>h3 {{ font-family: "Liberation Sans", sans-serif }} p {{ font-family: "Liberation Serif" }}</style></head><body>
<h1>Printer guide</h1>
<p><img src="data:image/png;base64,{base64.b64encode(png).decode()}" align="left" width="64" height="48" alt="logo">The printer is connected to the network. It prints on both sides.</p>
<h3>Paper trays</h3>
<p>Open the tray<a class="sdfootnoteanc" name="sdfootnote1anc" href="#sdfootnote1sym"><sup>1</sup></a> and load the paper. Close it again.</p>
<table border="1"><tr><td>Tray one holds letters.</td><td>Tray two holds envelopes.</td></tr></table>
<p>Printed on <sdfield type=DATETIME sdval="46000" sdnum="1033;1033;MM/DD/YY">12/09/25</sdfield>. Page <sdfield type=PAGE subtype=RANDOM format=PAGE>1</sdfield> of the guide.</p>
<div id="sdfootnote1"><p class="sdfootnote"><a class="sdfootnotesym" name="sdfootnote1sym" href="#sdfootnote1anc">1</a>The upper tray is the first one.</p></div>
</body></html>''')
PY
documents=""
for page in /usr/share/doc/base-passwd/users-and-groups.html /usr/share/doc/libffi8/html/Simple-Example.html; do
  [ -f "$page" ] || continue
  name=$(basename "$page" .html)
  cp "$page" "docs/$name.html" && documents="$documents $name.html"
done
(cd docs && office --infilter="HTML (StarWriter)" --convert-to "rtf:Rich Text Format" *.html)
# Named apart from the pages, whose exports would have the same names.
for page in docs/*.html; do
  name=$(basename "$page" .html)
  mv "docs/$name.rtf" "docs/$name-office.rtf" && documents="$documents $name-office.rtf" ||
    fail "LibreOffice made no RTF of $name.html"
done
rm -f docs/guide.html

"$tm" create tm en-US de-DE > /dev/null || exit 1
mkdir before after
for document in $documents; do
  cp "docs/$document" "before/$document" && cp "docs/$document" "after/$document"
  "$tool" tm --log run.log --mode translate "after/$document" > /dev/null &&
    "$tool" tm --log run.log --mode cleanup "after/$document" > /dev/null || fail "$document: the tools failed"
done
for side in before after; do
  # shellcheck disable=SC2086
  (cd $side && office --convert-to "html:HTML (StarWriter)" --outdir html $documents &&
     office --convert-to "txt:Text (encoded):UTF8" --outdir text $documents)
done
for document in $documents; do
  name=${document%.*}
  [ -s "before/html/$name.html" ] && [ -s "before/text/$name.txt" ] || { fail "$document: LibreOffice exported nothing"; continue; }
  cmp -s "before/text/$name.txt" "after/text/$name.txt" || fail "$document: text export differs"
  diff "before/html/$name.html" "after/html/$name.html" > differences || fail "$document: HTML export differs: $(head -20 differences)"
done
echo "$(echo $documents | wc -w) documents"
[ $failures = 0 ] && echo "round trips equal in LibreOffice"

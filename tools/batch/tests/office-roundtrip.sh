#!/bin/sh
# Documents a word processor made, and real HTML pages, through Translate
# with an empty TM and then Clean up: the word processor shows each result
# as it showed the original, its HTML and text exports equal (styles with
# their numbers and fonts, pictures, sizes after \plain). Then through
# Translate with a TM that translates every sentence (made from Analyse's
# export of the documents' unknown segments) and Clean up: only the text
# changes, each line of the text export the translation of its original
# line. Skipped (77) without LibreOffice.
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
# A TM with a target for every sentence of the documents: Analyse's export
# of the unknown segments in their stored form, each target its source with
# the letters a-z rotated by 13 outside codes (control words, tag groups,
# fields, notes, pictures), so that lengths, formatting and codes stay.
mkdir before after full
for document in $documents; do cp "docs/$document" "before/$document"; done
# shellcheck disable=SC2086
(cd before && "$tool" ../tm --log ../analyse.log --mode analyse --unknown ../unknown.txt --unknown-format tmwin $documents > /dev/null) ||
  fail "Analyse failed"
python3 - unknown.txt rotated.txt << 'PY' || fail "no TUs to translate every sentence"
import re, sys
data = open(sys.argv[1], encoding='utf-8', errors='surrogateescape', newline='').read()
codes = set(re.findall(r'\\cs(\d+) \{\\StB[^}]*\}\{\\StN quelix', data))
kept = {'field', 'fldinst', 'footnote', 'pict', 'shp', 'object', 'bkmkstart', 'bkmkend', 'xe', 'tc'}
def rotate(text):
    out, frozen, leading, i = [], [False], False, 0
    while i < len(text):
        c = text[i]
        if c == '\\':
            m = re.match(r"\\([a-zA-Z]+)(-?\d+)? ?|\\'[0-9a-fA-F]{2}|\\.", text[i:], re.S)
            if leading and (m.group(1) in kept or m.group(0) == '\\*' or (m.group(1) == 'cs' and m.group(2) in codes)):
                frozen[-1] = True
            out.append(m.group(0))
            i += len(m.group(0))
            continue
        if c == '{':
            frozen.append(frozen[-1])
        elif c == '}':
            frozen.pop()
        elif 'a' <= c <= 'z' and not frozen[-1]:
            c = chr((ord(c) - 84) % 26 + 97)
        leading = c == '{'
        out.append(c)
        i += 1
    return ''.join(out)
data, pairs = re.subn(r'(<Seg L=en-US>(.*?)\r\n<Seg L=de-DE>)n/a\r\n',
                      lambda m: m.group(1) + rotate(m.group(2)) + '\r\n', data, flags=re.S)
open(sys.argv[2], 'w', encoding='utf-8', errors='surrogateescape', newline='').write(data)
sys.exit(pairs == 0)
PY
"$tm" create every en-US de-DE > /dev/null && "$tm" import every rotated.txt --format tmwin > /dev/null || fail "no TM of every sentence"
# The empty TM's pass (after) must change nothing LibreOffice shows; the
# full TM's pass (full) only the text. A translated page comes back from
# its bilingual file.
for document in $documents; do
  cp "docs/$document" "after/$document" && cp "docs/$document" "full/$document"
  "$tool" tm --log run.log --mode translate "after/$document" > /dev/null &&
    "$tool" tm --log run.log --mode cleanup "after/$document" > /dev/null || fail "$document: the tools failed"
  translated=$document
  case $document in *.html) translated=$document.bif ;; esac
  "$tool" every --log full.log --mode translate "full/$document" 2> translate.err > /dev/null &&
    "$tool" every --log full.log --mode cleanup "full/$translated" > /dev/null || fail "$document: the tools failed with every sentence"
  grep -q 'documents\{0,1\}: \([0-9]*\) segments\{0,1\}, \1 translated' translate.err ||
    fail "$document: not every sentence translated: $(head -1 translate.err)"
done
for side in before after full; do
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
# With every sentence translated: the HTML exports equal but for their text
# nodes, and the text exports line for line, each character the original's
# or its rotation; each document has translated lines.
# shellcheck disable=SC2086
python3 - $documents << 'PY' || failures=$((failures + 1))
import re, sys
def read(path):
    try:
        return open(path, encoding='utf-8', errors='replace').read()
    except OSError:
        return None
# The tags and attributes; the translated text is German, so LibreOffice
# wraps it in language spans, splits the runs of a font around them and
# writes a date field's format in German: these are left out.
def skeleton(html):
    tags, spans, fonts, closed = [], [], [], None
    for tag in re.sub(r'>[^<]*<', '><', html).split('><'):
        tag = re.sub(r'(sdnum="[0-9]+);[^"]*"', r'\1"', tag)
        if tag.startswith('span'):
            spans.append(tag == 'span lang="de-DE"')
            if spans[-1]:
                continue
        elif tag == '/span' and spans and spans.pop():
            continue
        elif tag.startswith('font '):
            fonts.append(tag)
            if tags and tags[-1] == '/font' and closed == tag:
                tags.pop()
                continue
        elif tag == '/font':
            closed = fonts.pop() if fonts else None
        tags.append(tag)
    return tags
rot = lambda c: chr((ord(c) - 84) % 26 + 97) if 'a' <= c <= 'z' else c
faults = 0
for document in sys.argv[1:]:
    name = document.rsplit('.', 1)[0]
    before, full = read(f'before/html/{name}.html'), read(f'full/html/{name}.html')
    if full is None or skeleton(before) != skeleton(full):
        old, new = skeleton(before), skeleton(full or '')
        at = next((i for i, (a, b) in enumerate(zip(old, new)) if a != b), min(len(old), len(new)))
        print(f'FAIL: {document}: HTML export differs beyond the text at tag {at}: {old[at:at + 3]} -> {new[at:at + 3]}')
        faults += 1
    # Blanks doubled in a stored sentence are one in the document's.
    before, full = ([re.sub(' +', ' ', line) for line in (read(f'{side}/text/{name}.txt') or '').split('\n')]
                    for side in ('before', 'full'))
    wrong = [i for i, (a, b) in enumerate(zip(before, full))
             if len(a) != len(b) or any(y != x and y != rot(x) for x, y in zip(a, b))]
    translated = sum(a != b for a, b in zip(before, full))
    if len(before) != len(full) or wrong or not translated:
        at = wrong[0] if wrong else min(len(before), len(full)) - 1
        print(f'FAIL: {document}: text export with every sentence translated: {len(before)} lines, {len(full)}, '
              f'{translated} translated; line {at + 1}: {before[at]!r} -> {full[at]!r}')
        faults += 1
    print(f'{document}: {translated} of {len(before)} lines translated')
sys.exit(faults > 0)
PY
echo "$(echo $documents | wc -w) documents"
[ $failures = 0 ] && echo "round trips equal in LibreOffice"

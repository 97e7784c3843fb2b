#!/bin/sh
# A document made by LibreOffice, as .odt and as .docx, through Analyse,
# Translate and Clean up, compared part by part with the original: the text
# box counted and translated, the heading's outline level, bold and Asian
# font kept where nothing is translated, translated runs without a Western
# font for their Asian text, the tracked deletion (right after a translated
# sentence) still a deletion, nothing hidden (a deletion, a text box's anchor
# or a footnote's start right after a unit's end marker), the comment kept,
# and none of the tools' own styles left. Skipped (77) without LibreOffice.
#   office-document.sh QLX_BATCH QLX_TM QLX_LINK FIXTURE.fodt FOLDER
set -u
command -v soffice > /dev/null || exit 77
tool=$1 tm=$2 link=$3 fixture=$4 folder=$5
. "$(dirname "$0")/fresh-folder.sh"
cp "$fixture" edges.fodt && office --convert-to odt edges.fodt && office --convert-to docx edges.fodt &&
  [ -f edges.odt ] && [ -f edges.docx ] || fail "LibreOffice made no documents of the fixture"
pairs 'Press the green button.=Drücken Sie die grüne Taste.;Open the cover of the printer.=Öffnen Sie die Abdeckung des Druckers.;Clicking a file opens it.=Ein Klick auf eine Datei öffnet sie.;Wait until the display shows the main menu.=Warten Sie, bis das Display das Hauptmenü zeigt.' > pairs.tmx
"$tm" import tm pairs.tmx > /dev/null || fail "no TM"
trap '"$link" execute WinWord System "[FileExit]" > /dev/null 2>&1' EXIT

for kind in odt docx; do
  document="$folder/doc.$kind"
  cp "edges.$kind" "$document"
  three_tools "$document" "$kind: " '1 document: 9 segments, [0-9]* words; words by band: repetitions 0, 100% 33,' \
    "Analyse does not count the text box and the sentences around the deletion" '1 document: 9 segments, 6'
  python3 - "edges.$kind" "$document" "$kind" << 'PY' || exit 1
import re, sys, zipfile
original, result, kind = sys.argv[1:4]
def parts(path):
    with zipfile.ZipFile(path) as z:
        return {name: z.read(name).decode('utf-8', 'replace') for name in z.namelist() if name.endswith('.xml')}
before, after = parts(original), parts(result)
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)
def text(xml):
    return re.sub(r'<[^>]+>', '', xml)
if kind == 'odt':
    body, styles = after['content.xml'], after['content.xml'] + after['styles.xml']
    boxes = ''.join(re.findall(r'<draw:text-box.*?</draw:text-box>', body, re.S))
    check('outline-level="2"' in ''.join(re.findall(r'<text:h [^>]*>', body)), 'the heading lost its outline level')
    chunk = [c for c in re.split(r'</text:[hp]>', body) if '印刷機' in c][0]
    heading = chunk[max(chunk.rfind('<text:h '), chunk.rfind('<text:p ')):]
    for name in re.findall(r'text:style-name="([^"]+)"', heading):
        style = re.search(r'<style:style style:name="%s".*?</style:style>' % re.escape(name), body, re.S)
        props = style.group(0) if style else ''
        check('font-name-asian' not in props and 'font-weight' not in props and 'font-size=' not in props,
              'the heading has fonts or bold of its own: %s' % props)
    deletion = re.search(r'<text:deletion>.*?</text:deletion>', body, re.S)
    check(deletion is not None and 'The old sentence goes away.' in deletion.group(0), 'the tracked deletion is gone')
    check('Check this word.' in ''.join(re.findall(r'<office:annotation.*?</office:annotation>', body, re.S)),
          'the comment is gone')
    check(not re.search(r'style:name="quelix', styles), "the tools' styles are left in the document")
    check('text:display="none"' not in styles, 'text is hidden')
    text_body = re.sub(r'<office:annotation.*?</office:annotation>', '', body, flags=re.S)
    for name in set(re.findall(r'<text:span text:style-name="([^"]+)"', text_body)):
        style = re.search(r'<style:style style:name="%s".*?</style:style>' % re.escape(name), body, re.S)
        check(not style or 'font-name-asian="Times New Roman"' not in style.group(0),
              'a run of the text has Times New Roman for Asian text')
else:
    body, styles = after['word/document.xml'], after['word/styles.xml']
    boxes = ''.join(re.findall(r'<w:txbxContent>.*?</w:txbxContent>', body, re.S))
    heading = re.search(r'<w:style [^>]*w:styleId="Heading2".*?</w:style>', styles, re.S)
    check(heading is not None and 'w:outlineLvl w:val="1"' in heading.group(0), 'the heading style lost its outline level')
    paragraph = [p for p in re.findall(r'<w:p[ >].*?</w:p>', body, re.S) if 'Heading2' in p][0]
    check('w:eastAsia="Times New Roman"' not in paragraph and '<w:b w:val="false"/>' not in paragraph,
          'the heading has a Western Asian font or lost its bold: %s' % paragraph)
    check('The old sentence goes away.' in ''.join(re.findall(r'<w:del .*?</w:del>', body, re.S)), 'the tracked deletion is gone')
    check('Check this word.' in after.get('word/comments.xml', ''), 'the comment is gone')
    check(not re.search(r'w:styleId="quelix', styles), "the tools' styles are left in the document")
    check('<w:vanish' not in body and '<w:vanish' not in styles, 'text is hidden')
    check('w:eastAsia="Times New Roman"' not in body, 'a run has Times New Roman for Asian text')
check('Drücken Sie die grüne Taste.' in text(boxes) and 'Press the green' not in text(boxes), 'the text box is not translated')
for sentence in ['Öffnen Sie die Abdeckung des Druckers.', 'Ein Klick auf eine Datei öffnet sie.', 'Warten Sie, bis das Display']:
    check(sentence in text(body), 'not translated: ' + sentence)
check('The printer 印刷機' in text(body), 'the heading changed')
for failure in failures:
    print('FAIL: %s: %s' % (kind, failure))
sys.exit(1 if failures else 0)
PY
done
echo "documents handed back whole"

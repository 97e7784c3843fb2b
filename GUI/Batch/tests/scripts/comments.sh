#!/bin/sh
# A comment anchored right after a sentence, in a document LibreOffice makes
# (.odt, through the word-processor stand-in): the sentences on both sides
# match the TM exactly and are translated (Translate, then Clean up), and the
# comment is kept. Skipped (77) without LibreOffice.
#   comments.sh QLX_BATCH QLX_TM QLX_LINK FOLDER
set -u
command -v soffice > /dev/null || exit 77
tool=$1 tm=$2 link=$3 folder=$4
. "$(dirname "$0")/fresh-folder.sh"
cat > comment.fodt << 'FODT'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:p>Open the cover.<office:annotation><dc:creator>Tina</dc:creator><text:p>Check this.</text:p></office:annotation> Press the green button.</text:p>
</office:text></office:body></office:document>
FODT
office --convert-to odt comment.fodt
[ -f comment.odt ] || fail "LibreOffice made no document"
pairs 'Open the cover.=Öffnen Sie die Abdeckung.;Press the green button.=Drücken Sie die grüne Taste.' > pairs.tmx
"$tm" import tm pairs.tmx > /dev/null || fail "no TM"
trap '"$link" execute WinWord System "[FileExit]" > /dev/null 2>&1' EXIT

three_tools "$folder/comment.odt" "" ': 2 segments, 7 words; words by band: repetitions 0, 100% 7,' \
  "the sentences do not match exactly" ': 2 segments, 2'
python3 - "$folder/comment.odt" << 'PY' || exit 1
import re, sys, zipfile
body = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode('utf-8')
comments = ''.join(re.findall(r'<office:annotation.*?</office:annotation>', body, re.S))
text = re.sub(r'<[^>]+>', '', re.sub(r'<office:annotation.*?</office:annotation>', '', body, flags=re.S))
failures = [what for ok, what in [
    ('Check this.' in comments, 'the comment is gone'),
    ('Öffnen Sie die Abdeckung.' in text and 'Drücken Sie die grüne Taste.' in text, 'not translated: ' + text),
    ('Open the' not in text and 'Press the' not in text, 'a source left: ' + text)] if not ok]
for failure in failures:
    print('FAIL: %s' % failure)
sys.exit(1 if failures else 0)
PY
echo "comments kept apart"

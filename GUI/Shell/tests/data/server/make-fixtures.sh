#!/bin/bash
# Remakes the command server's fixture paragraphs from their LibreOffice
# sources: each <name>.fodt is converted to RTF by LibreOffice and its body
# paragraph, from the first \pard to the closing \par, is kept as <name>.rtf.
# The word CURSOR in a source marks where the test puts the cursor marker.
# Needs soffice; the tests read only the committed .rtf files.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
soffice -env:UserInstallation="file://$work/profile" --headless --convert-to rtf --outdir "$work/out" ./*.fodt > /dev/null
# A line break ends a control word: it becomes a blank there and is dropped
# elsewhere, so the paragraph is one line.
for rtf in "$work"/out/*.rtf; do
  python3 - "$rtf" "$(basename "$rtf")" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="latin-1").read().replace("\r", "")
body = text[text.index("\\pard\\plain"):text.rindex("\\par") + 4]
body = re.sub(r"(\\[a-z]+-?[0-9]*)\n", r"\1 ", body).replace("\n", "")
open(sys.argv[2], "w", encoding="latin-1").write(body)
PY
done

#!/bin/bash
# Remakes the word-processor documents of the conversion tests from their
# LibreOffice source: letter.fodt is saved by LibreOffice as letter.docx,
# letter.doc and letter.odt. Needs soffice; the tests read only the committed
# documents (and skip where soffice is missing, as they need it to convert).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for format in 'docx:MS Word 2007 XML' 'doc:MS Word 97' 'odt:writer8'; do
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to "$format" --outdir . letter.fodt > /dev/null
done

#!/bin/sh
# Writes box-anchors-docx.rtf and box-anchors-odt.rtf next to itself:
# LibreOffice Writer's RTF of box-anchors.fodt as the batch tools get it
# from a Word document (the text saved as .docx, then as RTF: each box in
# a SHAPE field at the end of its paragraph) and from an OpenDocument text
# (saved as .odt, then as RTF: each box where it is anchored). Needs
# soffice; not run in CI (the tests read the committed files).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
office() { HOME=$work soffice -env:UserInstallation=file://$work/profile --headless --convert-to "$@" > /dev/null; }
cp "$here/box-anchors.fodt" "$work/docx.fodt"
cp "$here/box-anchors.fodt" "$work/odt.fodt"
cd "$work"
office docx docx.fodt && office rtf docx.docx
office odt odt.fodt && office rtf odt.odt
cp docx.rtf "$here/box-anchors-docx.rtf"
cp odt.rtf "$here/box-anchors-odt.rtf"

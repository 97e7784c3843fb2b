#!/bin/sh
# Makes the analysis tests' RTF documents from their LibreOffice sources
# (*.fodt beside this script). Run by hand after changing a source; the
# tests read the committed .rtf files and never need LibreOffice.
set -eu
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
soffice -env:UserInstallation=file://"$profile" --headless --convert-to rtf --outdir . ./*.fodt

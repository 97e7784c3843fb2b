#!/usr/bin/env bash
# Writes xlate-document.rtf, the RTF LibreOffice makes of xlate-document.fodt
# (three fonts, one character style). Run by hand when the fixture changes;
# the tests read the committed RTF and never start LibreOffice.
set -euo pipefail
cd "$(dirname "$0")"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
soffice --headless -env:UserInstallation=file://"$out"/profile --convert-to rtf --outdir "$out" xlate-document.fodt >/dev/null
cp "$out"/xlate-document.rtf xlate-document.rtf

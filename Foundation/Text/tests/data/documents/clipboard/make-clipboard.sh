#!/usr/bin/env bash
# Writes LibreOffice's copies of the clipboard paragraphs of this folder:
# for each <name>.rtf (written by the clipboard context; rewrite them with
# QUELIX_WRITE_CLIPBOARD_FIXTURES=1 text_tests
# --gtest_filter='ClipboardLibreOffice*'), <name>.lo.rtf opened and saved as
# RTF and <name>.fodt saved as flat text by `soffice --headless`. Not run in
# CI: the tests read the committed files and redo the step where soffice is
# installed.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=()
for f in *.rtf; do
  case "$f" in *.lo.rtf) continue ;; esac
  files+=("$f")
done
for format in rtf fodt; do
  soffice -env:UserInstallation=file://"$work"/profile --headless --convert-to "$format" \
    --outdir "$work"/out "${files[@]}" > /dev/null 2>&1
done
for f in "${files[@]}"; do
  name=${f%.rtf}
  cp "$work/out/$name.rtf" "$name.lo.rtf"
  # The viewer and printer settings say nothing about the text: left out.
  python3 -c 'import re, sys; s = open(sys.argv[1]).read(); open(sys.argv[2], "w").write(re.sub(r"<office:settings>.*?</office:settings>", "", s, flags=re.S))' \
    "$work/out/$name.fodt" "$name.fodt"
done

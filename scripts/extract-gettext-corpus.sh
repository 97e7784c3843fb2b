#!/usr/bin/env bash
# Writes the tokenizer's test corpus Foundation/Lingua/tests/data/gettext-corpus.txt
# from the installed keyboard-layout catalogs (xkeyboard-config, MIT/X11
# licence) of English, German, French, Spanish, Japanese and Chinese: the
# translations of every catalog and the English originals once (from the
# British catalog), one per line as "<language> TAB <text>" with \\ \n \t \r
# escaped, so each language's lines are in that language. The catalog
# headers (translator names and addresses) are left out.
# Needs msgunfmt (package gettext). Usage: scripts/extract-gettext-corpus.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=Foundation/Lingua/tests/data/gettext-corpus.txt
{
  for lang in en_GB de fr es ja zh_CN; do
    msgunfmt --no-wrap "/usr/share/locale/$lang/LC_MESSAGES/xkeyboard-config.mo" | python3 -c '
import sys, ast
lang = sys.argv[1]
entries = []  # (keyword, text) in file order
for line in sys.stdin:
    line = line.rstrip("\n")
    if line.startswith("\"") and entries:
        entries[-1][1] += ast.literal_eval(line)
    elif line.startswith(("msgid", "msgstr")):
        entries.append([line.split(" ", 1)[0], ast.literal_eval(line.split(" ", 1)[1])])
header = False
for keyword, text in entries:
    if keyword == "msgid":
        header = text == ""
    if not text or (header and keyword.startswith("msgstr")):
        continue
    if keyword == "msgid" and lang != "en":
        continue
    esc = text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t").replace("\r", "\\r")
    print(lang + "\t" + esc)
' "${lang%%_*}"
  done
} > "$out"
wc -l "$out"

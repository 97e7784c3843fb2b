#!/bin/bash
# Translate beside Analyse and a peer: how fast Quelix pre-translates a
# document of 2,000 sentences from a TM, with terms off and on, next to
# its own analysis of the same document in the same run and next to
# translate-toolkit's pretranslate on the same pairs.
#
#   QLX_BATCH=build/release/tools/batch/qlx-batch QLX_TM=build/release/tools/tm/qlx-tm \
#     bash bench/translate/translate_beside_peer.sh
#
# Needs: the tm-bench data ($TM_BENCH_DATA, default /tmp/tm-bench-data: its
# q-de/tm-all TM and queries-all.tsv; see ../shared/tm-bench), LibreOffice
# (soffice) to make the document, translate-toolkit (odf2xliff, xliff2po,
# pretranslate) and GNU time. Everything it makes goes to $RUNS/translate
# (default /tmp/bench-runs/translate).
#
# The document holds the 2,000 queries of the tm-bench set, one a
# paragraph, as in the analysis benchmark. Terms: a glossary of 5,000
# entries made from the TM's pairs (the longest word of each source and
# its position's word in the target), served by qlx-batch itself
# (--glossary). Each run starts from a fresh copy of the document; words
# per second count the words of the document (the analysis' total).
#
# SIZES="10000" measures the small TM; SKIP_TTK=1 leaves the peer out (its
# pretranslate takes about 1.4 s a unit at the full corpus).
set -euo pipefail

DATA=${TM_BENCH_DATA:-/tmp/tm-bench-data}
Q=$DATA/q-de
OUT=${RUNS:-/tmp/bench-runs}/translate
QLX_BATCH=$(readlink -f "${QLX_BATCH:-build/release/tools/batch/qlx-batch}")
QLX_TM=$(readlink -f "${QLX_TM:-build/release/tools/tm/qlx-tm}")
SIZES=${SIZES-"all"}
for tool in soffice odf2xliff xliff2po pretranslate /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -f "$Q/queries-all.tsv" ] || { echo "missing: $Q/queries-all.tsv (see ../shared/tm-bench)" >&2; exit 1; }
mkdir -p "$OUT/docs"

python3 - "$OUT/docs" "$Q/queries-all.tsv" <<'PY'
import csv, sys
from xml.sax.saxutils import escape
out, queries = sys.argv[1], sys.argv[2]
with open(queries, encoding='utf-8', newline='') as f:
    rows = list(csv.DictReader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
with open(f'{out}/queries.fodt', 'w', encoding='utf-8') as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>\n')
    f.write(''.join(f'<text:p>{escape(r["query"])}</text:p>\n' for r in rows))
    f.write('</office:text></office:body></office:document>\n')
PY
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
( cd "$OUT/docs" && soffice -env:UserInstallation=file://"$profile" --headless --convert-to rtf queries.fodt >/dev/null &&
  soffice -env:UserInstallation=file://"$profile" --headless --convert-to odt queries.fodt >/dev/null )
odf2xliff --progress=none "$OUT/docs/queries.odt" "$OUT/docs/queries.xlf"
xliff2po --progress=none "$OUT/docs/queries.xlf" "$OUT/docs/queries.po"

measure() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                        /Maximum resident/ { m = $2 / 1024 } END { printf "%.2f %.0f", s, m }' "$1"; }
rate() { awk -v w="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? w / s : 0) }'; }

printf '\n%-6s %-22s %9s %9s %11s %8s\n' size side wall_s words words_per_s peak_mb
for size in $SIZES; do
  run=$OUT/tm-$size
  rm -rf "$run" && mkdir -p "$run/run"
  export XDG_RUNTIME_DIR=$run/run XDG_CONFIG_HOME=$run/config
  "$QLX_TM" create "$run/tm" en-US de-DE >/dev/null
  "$QLX_TM" import "$run/tm" "$Q/tm-$size.tmx" --format tmx >/dev/null
  # 5,000 terms from the TM's pairs.
  python3 - "$Q/tm-$size.tmx" "$run/glossary.tsv" <<'PY'
import re, sys, xml.etree.ElementTree as ET
seen, lines = set(), []
for tu in ET.parse(sys.argv[1]).getroot().iter('tu'):
    segs = [''.join(s.itertext()) for s in tu.iter('seg')]
    if len(segs) < 2:
        continue
    src, tgt = re.findall(r'[A-Za-z]{4,}', segs[0]), re.findall(r'\w{4,}', segs[1])
    if not src or not tgt:
        continue
    word = max(src, key=len).lower()
    if word in seen:
        continue
    seen.add(word)
    lines.append(f'1\t{word}\t{tgt[min(src.index(max(src, key=len)), len(tgt) - 1)]}\t1\t1\t\n')
    if len(lines) == 5000:
        break
# The glossary file is UTF-8 (docs/formats/glossary-tsv.md); the stand-in
# speaks the TM source language's page to the program.
with open(sys.argv[2], 'w', encoding='utf-8') as f:
    f.write('#codepage 1252\n')
    f.writelines(lines)
PY
  words=0
  for side in analyse translate translate+terms; do
    cp "$OUT/docs/queries.rtf" "$run/queries.rtf"
    case $side in
      analyse) args=(--mode analyse --min-match 50) ;;
      translate) args=(--mode translate --min-match 70) ;;
      translate+terms) args=(--mode translate --min-match 70 --terms replace --glossary "$run/glossary.tsv") ;;
    esac
    /usr/bin/time -v -o "$run/$side.time" "$QLX_BATCH" "$run/tm" --log "$run/$side.log" "${args[@]}" \
      "$run/queries.rtf" 2>"$run/$side.err"
    read -r wall mb <<<"$(measure "$run/$side.time")"
    [ "$side" = analyse ] && words=$(awk '/^ Total / { gsub(",", "", $3); w = $3 } END { print w }' "$run/$side.log")
    printf '%-6s %-22s %9s %9s %11s %8s\n' "$size" "quelix $side" "$wall" "$words" "$(rate "$words" "$wall")" "$mb"
  done
  [ -n "${SKIP_TTK:-}" ] && continue
  /usr/bin/time -v -o "$run/ttk.time" pretranslate --progress=none --tm "$Q/tm-$size.tmx" -s 70 \
    -t "$OUT/docs/queries.po" -i "$OUT/docs/queries.po" -o "$run/queries.po"
  read -r wall mb <<<"$(measure "$run/ttk.time")"
  printf '%-6s %-22s %9s %9s %11s %8s\n' "$size" "translate-toolkit" "$wall" "$words" "$(rate "$words" "$wall")" "$mb"
done

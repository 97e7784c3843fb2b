#!/bin/bash
# Analyse beside a peer: how fast Quelix counts the match bands of a set of
# documents against a TM, next to translate-toolkit doing the same job
# (pretranslate against the TM, then pocount), on the same texts and the
# same TM pairs.
#
#   QLX_BATCH=build/release/tools/batch/qlx-batch QLX_TM=build/release/tools/tm/qlx-tm \
#     bash bench/analyse/analyse_beside_peer.sh
#
# Needs: the tm-bench data ($TM_BENCH_DATA, default /tmp/tm-bench-data: its
# q-de/tm-10000 and tm-all TMs and queries-all.tsv; see ../shared/tm-bench),
# LibreOffice (soffice) to make the documents, translate-toolkit
# (odf2xliff, xliff2po, pretranslate, pocount) and GNU time. Everything it
# makes goes to $RUNS/analyse (default /tmp/bench-runs/analyse).
#
# The documents: the GPL-3 and Apache-2.0 texts of /usr/share/common-licenses
# and a document of the 2,000 queries of the tm-bench set (held-out
# sentences and edited TM sentences, so that every band is populated), one
# a paragraph. LibreOffice writes each as RTF for Quelix and as ODT, which
# odf2xliff and xliff2po turn into PO files for translate-toolkit.
#
# Each side's wall time, words per second and peak memory are printed side
# by side with the ratio, at 10 k TUs and at the full corpus. The band
# counts differ by design: Quelix cuts paragraphs into sentences, the PO
# files hold one unit per paragraph; pocount counts a fuzzy unit as fuzzy
# whatever its value. Both are printed for a look, not compared.
#
# SIZES="10000" measures the small TM alone; SKIP_TTK=1 runs Quelix alone
# (translate-toolkit's pretranslate takes about 1.4 s a unit at the full
# corpus, so about an hour for these documents).
set -euo pipefail

DATA=${TM_BENCH_DATA:-/tmp/tm-bench-data}
Q=$DATA/q-de
OUT=${RUNS:-/tmp/bench-runs}/analyse
QLX_BATCH=${QLX_BATCH:-build/release/tools/batch/qlx-batch}
QLX_TM=${QLX_TM:-build/release/tools/tm/qlx-tm}
SIZES=${SIZES-"10000 all"}
QLX_BATCH=$(readlink -f "$QLX_BATCH")
QLX_TM=$(readlink -f "$QLX_TM")
for tool in soffice odf2xliff xliff2po pretranslate pocount /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -f "$Q/queries-all.tsv" ] || { echo "missing: $Q/queries-all.tsv (see ../shared/tm-bench)" >&2; exit 1; }
mkdir -p "$OUT/docs" "$OUT/po"

# ---- the documents
python3 - "$OUT/docs" "$Q/queries-all.tsv" <<'EOF'
import csv, sys
from xml.sax.saxutils import escape
out, queries = sys.argv[1], sys.argv[2]
head = ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3" '
        'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>\n')
tail = '</office:text></office:body></office:document>\n'
def write(name, paragraphs):
    with open(f'{out}/{name}.fodt', 'w', encoding='utf-8') as f:
        f.write(head + ''.join(f'<text:p>{escape(p)}</text:p>\n' for p in paragraphs) + tail)
for name in ('GPL-3', 'Apache-2.0'):
    text = open(f'/usr/share/common-licenses/{name}', encoding='utf-8').read()
    write(name, [' '.join(block.split()) for block in text.split('\n\n') if block.strip()])
with open(queries, encoding='utf-8', newline='') as f:
    rows = list(csv.DictReader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
write('queries', [r['query'] for r in rows])
EOF
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
( cd "$OUT/docs" && soffice -env:UserInstallation=file://"$profile" --headless --convert-to rtf ./*.fodt >/dev/null &&
  soffice -env:UserInstallation=file://"$profile" --headless --convert-to odt ./*.fodt >/dev/null )
for doc in GPL-3 Apache-2.0 queries; do
  odf2xliff --progress=none "$OUT/docs/$doc.odt" "$OUT/docs/$doc.xlf"
  xliff2po --progress=none "$OUT/docs/$doc.xlf" "$OUT/po/$doc.po"
done

# "wall_s peak_mb" of a /usr/bin/time -v report
measure() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                        /Maximum resident/ { m = $2 / 1024 } END { printf "%.2f %.0f", s, m }' "$1"; }

printf '\n%-6s %-16s %9s %9s %11s %8s\n' size side wall_s words words_per_s peak_mb
for size in $SIZES; do
  run=$OUT/tm-$size
  rm -rf "$run" && mkdir -p "$run/pre"
  # ---- Quelix: a TM of the pairs, then the analysis of the three documents
  "$QLX_TM" create "$run/tm" en-US de-DE >/dev/null
  "$QLX_TM" import "$run/tm" "$Q/tm-$size.tmx" --format tmx >/dev/null
  /usr/bin/time -v -o "$run/qlx.time" "$QLX_BATCH" "$run/tm" --log "$run/analysis.log" --mode analyse --min-match 50 \
    "$OUT/docs/GPL-3.rtf" "$OUT/docs/Apache-2.0.rtf" "$OUT/docs/queries.rtf" 2>"$run/qlx.err"
  read -r q_wall q_mb <<<"$(measure "$run/qlx.time")"
  q_words=$(awk '/^ Total / { gsub(",", "", $3); w = $3 } END { print w }' "$run/analysis.log")
  # ---- translate-toolkit: pretranslate against the same pairs, then pocount
  if [ -n "${SKIP_TTK:-}" ]; then
    printf '%-6s %-16s %9s %9s %11s %8s\n' "$size" quelix "$q_wall" "$q_words" \
      "$(awk -v w="$q_words" -v s="$q_wall" 'BEGIN { printf "%.0f", (s > 0 ? w / s : 0) }')" "$q_mb"
    sed -n '/^Analyse Total/,/^ Total/p' "$run/analysis.log" | sed -n '3,$p' | sed 's/^/    /'
    continue
  fi
  /usr/bin/time -v -o "$run/ttk.time" sh -c '
    for po in "$1"/*.po; do pretranslate --progress=none --tm "$2" -s 50 -t "$po" -i "$po" -o "$3/$(basename "$po")"; done
    pocount --csv "$3"/*.po > "$4"' sh "$OUT/po" "$Q/tm-$size.tmx" "$run/pre" "$run/pocount.csv"
  read -r t_wall t_mb <<<"$(measure "$run/ttk.time")"
  t_words=$(awk -F', *' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Total Source Words") c = i }
                          NR > 1 { w += $c } END { print w }' "$run/pocount.csv")
  q_rate=$(awk -v w="$q_words" -v s="$q_wall" 'BEGIN { printf "%.0f", (s > 0 ? w / s : 0) }')
  t_rate=$(awk -v w="$t_words" -v s="$t_wall" 'BEGIN { printf "%.0f", (s > 0 ? w / s : 0) }')
  printf '%-6s %-16s %9s %9s %11s %8s\n' "$size" quelix "$q_wall" "$q_words" "$q_rate" "$q_mb"
  printf '%-6s %-16s %9s %9s %11s %8s\n' "$size" translate-toolkit "$t_wall" "$t_words" "$t_rate" "$t_mb"
  awk -v a="$q_rate" -v b="$t_rate" -v s="$size" \
    'BEGIN { printf "%-6s ratio            %s (target: at least 10)\n", s, (b > 0 ? sprintf("%.1f", a / b) : "-") }'
  echo "  bands, Quelix (words, sentences):"
  sed -n '/^Analyse Total/,/^ Total/p' "$run/analysis.log" | sed -n '3,$p' | sed 's/^/    /'
  echo "  bands, translate-toolkit (pocount, words, paragraphs):"
  sed 's/^/    /' "$run/pocount.csv"
done

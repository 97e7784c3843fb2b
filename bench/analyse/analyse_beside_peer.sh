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
# Each side's wall time, user and system CPU seconds with their ratio
# (sys/user), words per second and peak memory are printed side by side with
# the ratio of the rates, at 10 k TUs and at the full corpus. The band counts
# differ by design: Quelix cuts paragraphs into sentences, the PO files hold
# one unit per paragraph; pocount counts a fuzzy unit as fuzzy whatever its
# value. Both are printed for a look, not compared.
#
# SIZES="10000" measures the small TM alone; SKIP_TTK=1 runs Quelix alone and
# needs neither translate-toolkit nor the ODT and PO copies of the documents
# (translate-toolkit's pretranslate takes about 1.4 s a unit at the full
# corpus, so about an hour for these documents).
#
# TTK_SAMPLE=N makes translate-toolkit's figures AN ESTIMATE of its rate:
# pretranslate and pocount run on the first N units of each PO file only (the
# same sample every run), and its words a second are the sample's words over
# the sample's time. Quelix still analyses every document whole. The output
# says so, and its rows are marked "translate-toolkit~".
set -euo pipefail

DATA=${TM_BENCH_DATA:-/tmp/tm-bench-data}
Q=$DATA/q-de
OUT=${RUNS:-/tmp/bench-runs}/analyse
QLX_BATCH=${QLX_BATCH:-build/release/tools/batch/qlx-batch}
QLX_TM=${QLX_TM:-build/release/tools/tm/qlx-tm}
SIZES=${SIZES-"10000 all"}
SKIP_TTK=${SKIP_TTK:-}
TTK_SAMPLE=${TTK_SAMPLE:-}
QLX_BATCH=$(readlink -f "$QLX_BATCH")
QLX_TM=$(readlink -f "$QLX_TM")
tools="soffice /usr/bin/time"
[ -n "$SKIP_TTK" ] || tools="$tools odf2xliff xliff2po pretranslate pocount"
for tool in $tools; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[[ -z "$TTK_SAMPLE" || "$TTK_SAMPLE" =~ ^[1-9][0-9]*$ ]] || { echo "TTK_SAMPLE: a number of units, at least 1" >&2; exit 1; }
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
( cd "$OUT/docs" && soffice -env:UserInstallation=file://"$profile" --headless --convert-to rtf ./*.fodt >/dev/null )
PO=$OUT/po
if [ -z "$SKIP_TTK" ]; then
  ( cd "$OUT/docs" && soffice -env:UserInstallation=file://"$profile" --headless --convert-to odt ./*.fodt >/dev/null )
  for doc in GPL-3 Apache-2.0 queries; do
    odf2xliff --progress=none "$OUT/docs/$doc.odt" "$OUT/docs/$doc.xlf"
    xliff2po --progress=none "$OUT/docs/$doc.xlf" "$OUT/po/$doc.po"
  done
  if [ -n "$TTK_SAMPLE" ]; then
    # the first $TTK_SAMPLE units of each PO file, its header kept
    PO=$OUT/po-first-$TTK_SAMPLE
    rm -rf "$PO" && mkdir -p "$PO"
    /usr/bin/python3 - "$TTK_SAMPLE" "$OUT/po" "$PO" <<'EOF'
import glob, os, sys
from translate.storage import po
n, src, dst = int(sys.argv[1]), sys.argv[2], sys.argv[3]
for path in sorted(glob.glob(f'{src}/*.po')):
    with open(path, 'rb') as f:
        store = po.pofile(f.read())
    kept, left = [], n
    for unit in store.units:
        if unit.isheader():
            kept.append(unit)
        elif left > 0 and not unit.isobsolete():
            kept.append(unit)
            left -= 1
    store.units = kept
    with open(f'{dst}/{os.path.basename(path)}', 'wb') as f:
        store.serialize(f)
EOF
  fi
fi

# "wall_s user_s sys_s peak_mb" of a /usr/bin/time -v report
measure() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                        /User time \(seconds\)/ { u = $2 } /System time \(seconds\)/ { y = $2 }
                        /Maximum resident/ { m = $2 / 1024 } END { printf "%.2f %.2f %.2f %.0f", s, u, y, m }' "$1"; }
rate() { awk -v w="$1" -v s="$2" 'BEGIN { printf "%.0f", (s > 0 ? w / s : 0) }'; }
# one row: size side wall_s user_s sys_s words words_per_s peak_mb, with sys/user after sys_s
row() { printf '%-6s %-18s %8s %8s %7s %8s %8s %11s %8s\n' "$1" "$2" "$3" "$4" "$5" \
          "$(awk -v u="$4" -v y="$5" 'BEGIN { if (u > 0) printf "%.3f", y / u; else printf "-" }')" "$6" "$7" "$8"; }

[ -z "$TTK_SAMPLE" ] || [ -n "$SKIP_TTK" ] ||
  printf '\ntranslate-toolkit~ is AN ESTIMATE of its rate: pretranslate and pocount on the first %s units of each PO file only; Quelix analyses every document whole\n' "$TTK_SAMPLE"
printf '\n%-6s %-18s %8s %8s %7s %8s %8s %11s %8s\n' size side wall_s user_s sys_s sys/user words words_per_s peak_mb
for size in $SIZES; do
  run=$OUT/tm-$size
  rm -rf "$run" && mkdir -p "$run/pre"
  # ---- Quelix: a TM of the pairs, then the analysis of the three documents
  "$QLX_TM" create "$run/tm" en-US de-DE >/dev/null
  "$QLX_TM" import "$run/tm" "$Q/tm-$size.tmx" --format tmx >/dev/null
  /usr/bin/time -v -o "$run/qlx.time" "$QLX_BATCH" "$run/tm" --log "$run/analysis.log" --mode analyse --min-match 50 \
    "$OUT/docs/GPL-3.rtf" "$OUT/docs/Apache-2.0.rtf" "$OUT/docs/queries.rtf" 2>"$run/qlx.err"
  read -r q_wall q_user q_sys q_mb <<<"$(measure "$run/qlx.time")"
  q_words=$(awk '/^ Total / { gsub(",", "", $3); w = $3 } END { print w }' "$run/analysis.log")
  q_rate=$(rate "$q_words" "$q_wall")
  row "$size" quelix "$q_wall" "$q_user" "$q_sys" "$q_words" "$q_rate" "$q_mb"
  if [ -n "$SKIP_TTK" ]; then
    sed -n '/^Analyse Total/,/^ Total/p' "$run/analysis.log" | sed -n '3,$p' | sed 's/^/    /'
    continue
  fi
  # ---- translate-toolkit: pretranslate against the same pairs, then pocount
  /usr/bin/time -v -o "$run/ttk.time" sh -c '
    for po in "$1"/*.po; do pretranslate --progress=none --tm "$2" -s 50 -t "$po" -i "$po" -o "$3/$(basename "$po")"; done
    pocount --csv "$3"/*.po > "$4"' sh "$PO" "$Q/tm-$size.tmx" "$run/pre" "$run/pocount.csv"
  read -r t_wall t_user t_sys t_mb <<<"$(measure "$run/ttk.time")"
  t_words=$(awk -F', *' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "Total Source Words") c = i }
                          NR > 1 { w += $c } END { print w }' "$run/pocount.csv")
  t_rate=$(rate "$t_words" "$t_wall")
  row "$size" "translate-toolkit${TTK_SAMPLE:+~}" "$t_wall" "$t_user" "$t_sys" "$t_words" "$t_rate" "$t_mb"
  awk -v a="$q_rate" -v b="$t_rate" -v s="$size" -v est="${TTK_SAMPLE:+ (translate-toolkit estimated on a sample)}" \
    'BEGIN { printf "%-6s ratio              %s (target: at least 10)%s\n", s, (b > 0 ? sprintf("%.1f", a / b) : "-"), est }'
  echo "  bands, Quelix (words, sentences):"
  sed -n '/^Analyse Total/,/^ Total/p' "$run/analysis.log" | sed -n '3,$p' | sed 's/^/    /'
  echo "  bands, translate-toolkit (pocount, words, paragraphs${TTK_SAMPLE:+, the first $TTK_SAMPLE of each file}):"
  sed 's/^/    /' "$run/pocount.csv"
done

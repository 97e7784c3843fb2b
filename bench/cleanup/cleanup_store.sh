#!/bin/bash
# Clean up storing translations: how many TUs a second Clean up stores in
# a TM when every translated sentence of a document is new to it.
#
#   QLX_BATCH=build/release/tools/batch/qlx-batch QLX_TM=build/release/tools/tm/qlx-tm \
#     bash bench/cleanup/cleanup_store.sh
#
# Needs: the tm-bench data ($TM_BENCH_DATA, default /tmp/tm-bench-data: its
# q-de/tm-10000 pairs; see ../shared/tm-bench) and GNU time. Everything it
# makes goes to $RUNS/cleanup (default /tmp/bench-runs/cleanup).
#
# The document: the sources of the first $UNITS pairs (default 10,000), one
# a paragraph, written as RTF; Translate puts in their targets from a TM of
# the same pairs. Then Clean up with "--update tm" stores every translated
# sentence in an empty TM: TUs a second are the TUs that TM holds afterwards
# over the wall time of the Clean up. The same for $RUNS_IN_A_ROW runs
# (default 3), each from a fresh copy of the translated document.
set -euo pipefail

DATA=${TM_BENCH_DATA:-/tmp/tm-bench-data}
Q=$DATA/q-de
OUT=${RUNS:-/tmp/bench-runs}/cleanup
QLX_BATCH=$(readlink -f "${QLX_BATCH:-build/release/tools/batch/qlx-batch}")
QLX_TM=$(readlink -f "${QLX_TM:-build/release/tools/tm/qlx-tm}")
UNITS=${UNITS:-10000}
RUNS_IN_A_ROW=${RUNS_IN_A_ROW:-3}
command -v /usr/bin/time >/dev/null || { echo "missing: /usr/bin/time" >&2; exit 1; }
[ -f "$Q/tm-10000.tsv" ] || { echo "missing: $Q/tm-10000.tsv (see ../shared/tm-bench)" >&2; exit 1; }
rm -rf "$OUT" && mkdir -p "$OUT"
cd "$OUT"

python3 - "$Q/tm-10000.tsv" "$UNITS" source.rtf pairs.tmx <<'PY'
import sys
from xml.sax.saxutils import escape
tsv, units, rtf, tmx = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rows = [line.rstrip('\n').split('\t') for line in open(tsv, encoding='utf-8')][:units]
def rtf_text(s):
    out = []
    for c in s:
        if c in '\\{}':
            out.append('\\' + c)
        elif ord(c) < 128:
            out.append(c)
        else:
            n = ord(c)
            out.append('\\u%d?' % (n - 65536 if n > 32767 else n))
    return ''.join(out)
with open(rtf, 'w', encoding='ascii') as f:
    f.write('{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\n')
    for _, source, _ in rows:
        f.write('\\pard\\plain\\f0\\fs20 ' + rtf_text(source) + '\\par\n')
    f.write('}\n')
with open(tmx, 'w', encoding='utf-8') as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header creationtool="bench" creationtoolversion="1" '
            'segtype="sentence" o-tmf="none" adminlang="en-US" srclang="en-US" datatype="plaintext"/><body>\n')
    for _, source, target in rows:
        f.write('<tu><tuv xml:lang="en-US"><seg>%s</seg></tuv><tuv xml:lang="de-DE"><seg>%s</seg></tuv></tu>\n'
                % (escape(source), escape(target)))
    f.write('</body></tmx>\n')
PY
"$QLX_TM" create full en-US de-DE >/dev/null
"$QLX_TM" import full pairs.tmx --format tmx >/dev/null
cp source.rtf translated.rtf
"$QLX_BATCH" full --log translate.log --mode translate translated.rtf 2>translate.err
grep 'documents:' translate.err

# "wall_s user_s sys_s" of a /usr/bin/time -v report
measure() { awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
                        /User time/ { u = $2 } /System time/ { y = $2 } END { printf "%.2f %.2f %.2f", s, u, y }' "$1"; }

printf '\n%-4s %9s %9s %8s %8s %8s\n' run tus wall_s user_s sys_s tus_per_s
for run in $(seq 1 "$RUNS_IN_A_ROW"); do
  rm -f empty.* doc.rtf doc.BAK && cp translated.rtf doc.rtf
  "$QLX_TM" create empty en-US de-DE >/dev/null
  /usr/bin/time -v -o cleanup.time "$QLX_BATCH" empty --log cleanup.log --mode cleanup --update tm doc.rtf 2>cleanup.err
  read -r wall user sys <<<"$(measure cleanup.time)"
  tus=$("$QLX_TM" info empty | awk -F': *' 'tolower($1) ~ /units/ { gsub(/[^0-9]/, "", $2); print $2; exit }')
  printf '%-4s %9s %9s %8s %8s %8s\n' "$run" "$tus" "$wall" "$user" "$sys" \
    "$(awk -v n="$tus" -v s="$wall" 'BEGIN { printf "%.0f", (s > 0 ? n / s : 0) }')"
done
grep 'documents:' cleanup.err

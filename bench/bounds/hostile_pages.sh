#!/usr/bin/env bash
# The hostile documents of scripts/hostile-documents.sh (an entity bomb,
# 200,000 "<div/>", end tags in attribute values and in comments, a tag of
# 200,000 attributes, a FIFO, 100,000 fonts, an RTF past its size bound),
# each converted by qlx-convert, with the bound beside each row: refused
# (status 1 and a message) or converted (status 0) within 2 s and 500 MB.
#
#   bench/bounds/hostile_pages.sh [QLX_CONVERT]
#     QLX_CONVERT  default build/release/tools/convert/qlx-convert
# Exit status 1 when a row misses its bound.
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/release/tools/convert/qlx-convert}
echo "load: $(cat /proc/loadavg)"
status=0
printf '%-18s %-10s %8s %7s  %-16s %s\n' document status seconds "peak MB" bound message
scripts/hostile-documents.sh "$tool" | awk '
  # name "status" S seconds "s" MB "MB" message...
  {
    name = $1; status = $3; seconds = $4; mb = $6
    message = ""
    for (i = 8; i <= NF; ++i) message = message (i > 8 ? " " : "") $i
    ok = (status == 0 || status == 1) && seconds <= 2 && mb <= 500
    missed += !ok
    printf "%-18s %-10s %8.2f %7d  %-16s %s\n", name, status == 0 ? "converted" : status == 1 ? "refused" : "status " status,
           seconds, mb, ok ? "2 s, 500 MB: ok" : "2 s, 500 MB: MISSED", substr(message, 1, 70)
  }
  END { exit missed > 0 }' || status=$?
echo "load: $(cat /proc/loadavg)"
exit $status

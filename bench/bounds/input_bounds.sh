#!/usr/bin/env bash
# Inputs whose bound must not grow with them, made on the fly (streamed into
# FOLDER, never committed) and given to the tools as a user would:
#   xml   an XML document of &e; references to a 1,000-character entity,
#         qlx-convert to-rtf --reader sgml: refused at the absolute cap of
#         the entity expansion (36004, "Entity references expand to more
#         than 33554432 characters");
#   tsv   two pairs and then one pair on a line without a line end whose
#         source is that long, qlx-tm import:
#         the line refused as it is read ("Segment longer than 4194304
#         bytes"), the two pairs before it stored;
#   dos, tm2  the same in a TM-DOS and a TM/2 file: the unit refused as
#         its line is read, the two before it stored.
# Each row: the status, seconds and peak resident MB (/usr/bin/time), the
# message. Exit status 1 when a row is not refused with its message, or
# (full size) takes more than its bound of time.
#
#   bench/bounds/input_bounds.sh QLX_CONVERT QLX_TM FOLDER [--full]
#     --full   the sizes as reported: a 72 MB document and a 1 GiB line,
#              each under prlimit --as=1G on every processor the shell may
#              use (a Release build: sanitizer builds reserve more address
#              space than any such cap allows);
#              without it 3 MB and 40 MiB, no cap (as CTest runs it).
set -uo pipefail
convert=$1 tm=$2 folder=$3
full=${4:-}
if [ "$full" = --full ]; then
  xml_bytes=72000000 line_bytes=1073741824 cap=(prlimit --as=1073741824 --) bound=60
else
  xml_bytes=3000000 line_bytes=41943040 cap=() bound=600
fi
rm -rf "$folder" && mkdir -p "$folder/run" && chmod 700 "$folder/run" && cd "$folder" || exit 1
export XDG_CONFIG_HOME="$folder/config" XDG_RUNTIME_DIR="$folder/run"
for name in tsv dos tm2; do "$tm" create "tm-$name" en-US de-DE > /dev/null || exit 1; done

{ printf '<?xml version="1.0"?>\n<!DOCTYPE d [<!ENTITY e "%s">]>\n<d>' "$(head -c 1000 /dev/zero | tr '\0' x)"
  yes '&e;' | tr -d '\n' | head -c "$xml_bytes"
  printf '</d>\n'; } > bomb.xml
{ printf 'The printer is ready.\tDer Drucker ist bereit.\nThe scanner is off.\tDer Scanner ist aus.\n'
  head -c "$line_bytes" /dev/zero | tr '\0' x
  printf '\tLang.'; } > long.tsv
{ printf 'The printer is ready.\r\n\r\nDer Drucker ist bereit.\r\n**\r\n'
  printf 'The scanner is off.\r\n\r\nDer Scanner ist aus.\r\n**\r\n'
  head -c "$line_bytes" /dev/zero | tr '\0' x; } > long.dos
{ printf '<Source>The printer is ready.</Source>\r\n<Target>Der Drucker ist bereit.</Target>\r\n</Segment>\r\n'
  printf '<Source>The scanner is off.</Source>\r\n<Target>Der Scanner ist aus.</Target>\r\n</Segment>\r\n'
  printf '<Source>'; head -c "$line_bytes" /dev/zero | tr '\0' x; } > long.tm2

missed=0
printf '%-6s %12s %7s %8s %8s  %s\n' input bytes status seconds "peak MB" message
# name | the file | the expected message | the command (FILE for the file)
while IFS='|' read -r name file said command; do
  # shellcheck disable=SC2086
  /usr/bin/time -f '%e %M' -o time.txt "${cap[@]}" $(echo "$command" | sed "s|FILE|$file|; s|^convert|$convert|; s|^tm|$tm|") \
    > out.txt 2> err.txt
  status=$?
  read -r seconds kb < <(tail -n 1 time.txt)
  message=$(cat err.txt out.txt report.tsv 2> /dev/null | grep -o -m 1 -- "$said")
  printf '%-6s %12s %7s %8s %8d  %s\n' "$name" "$(stat -c %s "$file")" "$status" "$seconds" $((kb / 1024)) \
    "${message:-$(tail -n 1 err.txt)}"
  ok=yes
  [ -n "$message" ] || ok=no
  [ "$name" != xml ] || [ "$status" = 1 ] || ok=no
  awk -v s="$seconds" -v b="$bound" 'BEGIN { exit !(s <= b) }' || ok=no
  if [ "$name" != xml ]; then
    grep -q 'added 2' out.txt || ok=no
    [ "$("$tm" lookup "tm-$name" 'The scanner is off.' | grep -c 'Der Scanner ist aus.')" -ge 1 ] || ok=no
  fi
  [ $ok = yes ] || { missed=$((missed + 1)); echo "MISSED: $name: $(cat out.txt err.txt | tail -n 5)"; }
done << 'EOF'
xml|bomb.xml|Entity references expand to more than 33554432 characters|convert to-rtf FILE bomb.rtf --reader sgml
tsv|long.tsv|Segment longer than 4194304 bytes|tm import tm-tsv FILE --format tsv --report report.tsv
dos|long.dos|Segment longer than 4194304 bytes|tm import tm-dos FILE --format tmdos --report report.tsv
tm2|long.tm2|Segment longer than 4194304 bytes|tm import tm-tm2 FILE --format tm2 --report report.tsv
EOF
rm -f bomb.xml long.tsv long.dos long.tm2 bomb.rtf
[ $missed = 0 ] && echo "refused within their bounds"

#!/bin/sh
# Trademark check over names inside longer tokens: a trademark of the
# glossary met only inside a URL, a host name or a mail address is not
# listed nor marked; met as a word of its own it is, and the mark goes on
# that word, not on the name inside a URL before it.
#   trademark-urls.sh QLX_BATCH QLX_TM FOLDER
set -u
tool=$1 tm=$2 folder=$3
. "$(dirname "$0")/fresh-tm.sh"
printf '1\tGitHub\t\t1\t1\t\tA\tArial\tOWNER\tGitHub Inc.\n' > marks.tsv

# case | sentence | trademarks listed | the marked text, if any
while IFS='|' read -r name sentence listed marked; do
  [ -n "$name" ] || continue
  printf '{\\rtf1\\ansi \\pard %s\\par}' "$sentence" > doc.rtf
  "$tool" tm --log run.log --mode trademark --glossary marks.tsv doc.rtf 2> err.txt || fail "$name: $(cat err.txt)"
  count=$(tail -n +2 doc.tm | grep -c .)
  [ "$count" = "$listed" ] || fail "$name: $count trademarks listed, not $listed: $(cat doc.tm)"
  found=$(tr -d '\r\n' < doc.rtf | grep -o '{\\cs8\\b\\cf5 [^}]*}' | sed 's/^{\\cs8\\b\\cf5 //; s/}$//' | tr '\n' ',')
  [ "$found" = "$marked" ] || fail "$name: marked '$found', not '$marked'"
  rm -f doc.tm doc.ptl run.*
done << 'CASES'
inside a URL|The code is at https://github.com/libffi/libffi today.|0|
inside a host name and a mail address|Ask at github.com or mail info@github.com now.|0|
a word of its own|The code is on GitHub today.|1|GitHub,
a word before the stop|The code is on GitHub.|1|GitHub,
a word after a URL holding the name|The code is at https://github.com/x on GitHub today.|1|GitHub,
CASES
echo "trademarks inside URLs left alone"

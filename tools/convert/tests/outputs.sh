#!/bin/sh
# qlx-convert writes its output whole or not at all: a road that fails
# leaves an existing output as it was, an output that is an input (by any
# path: the same name, another spelling, a hard link, a symbolic link) is
# refused before anything is written, and a road that works replaces the
# output and leaves no temporary file beside it.
#   outputs.sh QLX_CONVERT FOLDER
set -u
tool=$1 folder=$2
rm -rf "$folder" && mkdir -p "$folder/sub" && cd "$folder" || exit 1
printf '<html><body><p>The printer is ready.</p></body></html>\n' > p.html
printf 'keep me\n' > keep.rtf
printf 'old page\n' > page.html
ln p.html hard.html
ln -s p.html soft.html
state() { cat p.html keep.rtf page.html | sha256sum; ls -A; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
before=$(state)

# case | what standard error says | the arguments
while IFS='|' read -r name said arguments; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086
  "$tool" $arguments > out.txt 2> err.txt
  status=$?
  [ $status = 1 ] || fail "$name: exit status $status, not 1"
  grep -q -- "$said" err.txt || fail "$name: standard error lacks '$said': $(cat err.txt)"
  rm -f out.txt err.txt
  [ "$(state)" = "$before" ] || fail "$name: something changed: $(ls -A)"
done << 'END'
to-rtf of a missing page|No such file|to-rtf missing.html keep.rtf
from-rtf of a missing working file|No such file|from-rtf missing.rtf page.html
to-rtf into its input|p.html is the input p.html|to-rtf p.html p.html
to-rtf into its input by another path|sub/../p.html is the input p.html|to-rtf p.html sub/../p.html
to-rtf into a hard link of its input|hard.html is the input p.html|to-rtf p.html hard.html
to-rtf into a symbolic link to its input|soft.html is the input p.html|to-rtf p.html soft.html
END

"$tool" to-rtf p.html keep.rtf || fail "to-rtf failed"
grep -q 'The printer is ready' keep.rtf || fail "keep.rtf is not the page's RTF"
[ "$(ls -A | grep -c '^\.keep')" = 0 ] || fail "a temporary file was left: $(ls -A)"
# An output that is a symbolic link: the file it names is replaced, the
# link stays, no temporary file is left in either folder.
printf 'old\n' > sub/target.rtf
ln -s sub/target.rtf link.rtf
"$tool" to-rtf p.html link.rtf || fail "to-rtf into a link failed"
[ -L link.rtf ] || fail "link.rtf is no link any more"
grep -q 'The printer is ready' sub/target.rtf || fail "sub/target.rtf is not the page's RTF"
[ -z "$(find . -name '.*' ! -name .)" ] || fail "a temporary file was left: $(find . -name '.*' ! -name .)"
[ $failures = 0 ] && echo "outputs whole or untouched"

#!/bin/sh
# qlx-tm and a TM with all four passwords set: a level outside 1..5 or a
# wrong password opens nothing (lookup, batch, info) and leaves every file of
# the TM as it was, an intruder never joins the user list, and a non-ASCII
# password opens whatever the locale the commands run under.
# Usage: access.sh QLX-TM FOLDER
set -u
Q=$1
D=$2
rm -rf "$D" && mkdir -p "$D" || exit 1
failed=0
fail() { echo "FAILED: $*"; failed=1; }
hash_tm() { cat "$D"/tm.* | sha256sum; }

LC_ALL=C.UTF-8 "$Q" create "$D/tm" en-US de-DE --password superuser=Grüße --password exclusive=ex \
  --password read-only=Ölé --password read-write=rw --user anna >/dev/null || exit 1
printf 'Hello world.\tHallo Welt.\n' >"$D/pairs.tsv"
LC_ALL=C.UTF-8 "$Q" import "$D/tm" "$D/pairs.tsv" --password ex --user anna >/dev/null || fail "import"
before=$(hash_tm)

for level in -1 0 6 4294967295 4294967296; do
  for password in wrong '' Grüße; do
    if "$Q" lookup "$D/tm" 'Hello world.' --level "$level" --password "$password" --user intruder >/dev/null 2>&1; then
      fail "lookup at level $level with '$password' opened"
    fi
  done
done
for level in 1 2 3 4 5; do
  "$Q" lookup "$D/tm" 'Hello world.' --level "$level" --password wrong --user intruder >/dev/null 2>&1 &&
    fail "lookup at level $level with a wrong password opened"
done
"$Q" lookup "$D/tm" --batch "$D/pairs.tsv" --out "$D/out.txt" --password wrong --user intruder >/dev/null 2>&1 &&
  fail "batch with a wrong password opened"
"$Q" info "$D/tm" --password wrong --user intruder >/dev/null 2>&1 && fail "info with a wrong password opened"
[ "$(hash_tm)" = "$before" ] || fail "a refused open changed the TM's files"

# The same characters open under any locale; a near miss does not.
for env in LANG=C LC_ALL=C.UTF-8 LANG=de_DE.ISO-8859-1 LC_ALL=POSIX; do
  env -u LANG -u LC_ALL $env "$Q" lookup "$D/tm" 'Hello world.' --level 5 --password Grüße --user anna >/dev/null 2>&1 ||
    fail "superuser password under $env"
  env -u LANG -u LC_ALL $env "$Q" info "$D/tm" --password Ölé --user anna >/dev/null 2>&1 ||
    fail "read-only password under $env"
done
"$Q" info "$D/tm" --password Ole --user anna >/dev/null 2>&1 && fail "a near miss opened"
"$Q" info "$D/tm" --password Ölé --user anna | grep -q intruder && fail "the intruder joined the user list"

# A data file without write bits reads at level 1 with the read-only
# password, and no further.
chmod a-w "$D/tm.tmq"
before=$(hash_tm)
"$Q" lookup "$D/tm" 'Hello world.' --level 1 --password Ölé --user intruder >/dev/null 2>&1 ||
  fail "level 1 on a read-only data file"
"$Q" lookup "$D/tm" 'Hello world.' --level 2 --password Ölé --user intruder >/dev/null 2>&1 &&
  fail "level 2 on a read-only data file"
"$Q" lookup "$D/tm" 'Hello world.' --level 1 --password wrong --user intruder >/dev/null 2>&1 &&
  fail "level 1 with a wrong password"
[ "$(hash_tm)" = "$before" ] || fail "reading a read-only TM changed its files"
chmod u+w "$D/tm.tmq"

[ $failed = 0 ] && echo "access: all cases held"
exit $failed

#!/bin/sh
# Every help context id the program asks for (scripts/help-context-ids.sh:
# every dialog template's with a Help button, the sheets' and the file
# dialogs') has a page in the built English and German help folders, and each folder's
# index.html (Help Topics) links to it.
# Usage: help_pages.sh <source root> <folder quelix is built in>
set -u
o_Source=$1
o_Built=$2
i_Failures=0
s_Fail() { echo "FAIL: $*"; i_Failures=$((i_Failures + 1)); }
o_Ids=$(sh "$o_Source/scripts/help-context-ids.sh" "$o_Source") || s_Fail "the id list cannot be made"
i_Count=$(echo "$o_Ids" | grep -c .)
# A broken collector would pass every folder: the dialogs ask for dozens.
[ "$i_Count" -ge 30 ] || s_Fail "only $i_Count help context ids found"
# A dialog template with a Help button whose help id the list cannot find.
for i_Id in $o_Ids; do
  case $i_Id in unresolved-*) s_Fail "no help id found: $i_Id" ;; esac
done
o_Ids=$(echo "$o_Ids" | grep -v '^unresolved-')
for o_Folder in "$o_Built/Quelix.hlp" "$o_Built/lng/QuelixDEU.hlp"; do
  [ -s "$o_Folder/index.html" ] || s_Fail "$o_Folder/index.html missing"
  for i_Id in $o_Ids; do
    [ -s "$o_Folder/$i_Id.html" ] || s_Fail "$o_Folder/$i_Id.html missing"
    grep -q "href=\"$i_Id.html\"" "$o_Folder/index.html" 2>/dev/null || s_Fail "$o_Folder/index.html does not list $i_Id"
  done
done
echo "$i_Count ids, $i_Failures failures"
[ "$i_Failures" -eq 0 ]

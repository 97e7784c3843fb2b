#!/bin/sh
# Lists, one a line and sorted, every help context id the program asks for
# (each needs a page <id>.html in every help folder):
#  - the dialogs' "sn_HelpContext = <id>" constants;
#  - the table viewers' context ids (CT_DialogTableViewer's last argument);
#  - the template ids of the dialogs and property pages whose Help asks by
#    template: v_ShowHelp(sn_Template) in X.cpp takes X.h's sn_Template, and
#    every TM setup page (CT_SheetTMSetupPage(sn_Template)) its own;
#  - the file dialogs' topics: the key of every CT_LV_UI::sb_GetFilename
#    call (its help topic; a constant resolved in the caller's own header or
#    source, a variable by the "...Title" constants the caller names) and
#    the fixed topics of CT_CommonDlgFilename's other users.
# Usage: help-context-ids.sh [source root]
set -eu
cd "${1:-$(dirname "$0")/..}"
s_Numbers() { o_Name=$1; shift; grep -hoE "$o_Name = [0-9]+" "$@" 2>/dev/null | grep -oE '[0-9]+$' || true; }
# The value of a constant named in a source: from its own header and source
# first, else from a header of its folder.
s_Constant() {
  s_Numbers "$1" "${2%.cpp}.h" "$2" | head -1 | grep . || s_Numbers "$1" "$(dirname "$2")"/*.h | head -1
}
{
  grep -rhoE 'sn_HelpContext = [0-9]+' Dialogs GUI Foundation --include=*.h | grep -oE '[0-9]+$'
  grep -hoE 'CT_DialogTableViewer\("[A-Za-z]+", .*, [0-9]+\)' Dialogs/Viewers.cpp | grep -oE '[0-9]+\)$' | tr -d ')'
  for o_Source in $(grep -lE 'v_ShowHelp\(sn_Template\)' Dialogs/*.cpp); do
    s_Numbers sn_Template "${o_Source%.cpp}.h"
  done
  for o_Source in $(grep -lE 'CT_SheetTMSetupPage\(sn_Template\)' Dialogs/*.h Dialogs/*.cpp); do
    s_Numbers sn_Template "${o_Source%.*}.h"
  done
  for o_Source in $(grep -rlE 'sb_GetFilename\(' Dialogs GUI --include=*.cpp | grep -v /tests/); do
    for o_Key in $(tr '\n' ' ' < "$o_Source" | grep -oE 'sb_GetFilename\([^,]*,[^,]*,' | sed -E 's/.*,[[:space:]]*([^,[:space:]][^,]*[^,[:space:]]|[^,[:space:]])[[:space:]]*,$/\1/' | grep -vE ' '); do
      case $o_Key in
      [0-9]*) echo "$o_Key" ;;
      sn_*)
        i_Key=$(s_Constant "$o_Key" "$o_Source")
        # Unresolved: a line no page can answer, so the check names it.
        [ -n "$i_Key" ] || i_Key="unresolved-$o_Key-in-$(basename "$o_Source")"
        echo "$i_Key" ;;
      *)
        for o_Title in $(grep -oE 'sn_[A-Za-z]*Title\b' "$o_Source" | sort -u); do
          s_Constant "$o_Title" "$o_Source"
        done ;;
      esac
    done
  done
  grep -rhoE 'sn_(FileDialogHelp|DefaultFileHelp) = [0-9]+' Dialogs GUI --include=*.h --include=*.cpp | grep -oE '[0-9]+$'
} | sort -nu

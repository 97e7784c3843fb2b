#!/bin/sh
# Lists, one a line and sorted, every help context id the program asks for
# (each needs a page <id>.html in every help folder):
#  - from the resources: every dialog template of the program's resource
#    scripts that has a Help button gives the help id of the dialog class
#    that loads it (the class whose constructor names the template, or
#    whose sn_Template is its number): the class's sn_HelpContext, its
#    template number where its Help asks by template, or a table viewer's
#    context id. A template with a Help button whose class, help id or
#    help call is not found is listed under a name no page has
#    ("unresolved-template-..."), so the check fails;
#  - the dialogs' "sn_HelpContext = <id>" constants (the property sheets
#    among them, which have no template of their own);
#  - the table viewers' context ids (CT_DialogTableViewer's last argument);
#  - the template ids of the dialogs and property pages whose Help asks by
#    template: v_ShowHelp(sn_Template) in X.cpp takes X.h's sn_Template, and
#    every TM setup page (CT_SheetTMSetupPage(sn_Template)) its own;
#  - the context menus' commands where F1 on a highlighted item shows help
#    on that item (the panes' menu and the TU list's): the items of each
#    menu as the resource script holds it;
#  - the file dialogs' topics: the key of every CT_LV_UI::sb_GetFilename
#    call (its help topic; a constant resolved in the caller's own header or
#    source, a variable by the "...Title" constants the caller names) and
#    the fixed topics of CT_CommonDlgFilename's other users.
# The menu's Help Topics opens index.html, which the check asks for too.
# Usage: help-context-ids.sh [source root]
set -eu
cd "${1:-$(dirname "$0")/..}"
s_Numbers() { o_Name=$1; shift; grep -hoE "$o_Name = [0-9]+" "$@" 2>/dev/null | grep -oE '[0-9]+$' || true; }
# The value of a constant named in a source: from its own header and source
# first, else from a header of its folder.
s_Constant() {
  s_Numbers "$1" "${2%.cpp}.h" "$2" | head -1 | grep . || s_Numbers "$1" "$(dirname "$2")"/*.h | head -1
}
# The dialog templates of the program's own resource scripts (not the
# tests', not a language module's: those mirror these) that have a Help
# button.
s_HelpTemplates() {
  # shellcheck disable=SC2046
  awk '/^DIALOG / { o_Name = $2; b_Help = 0 }
    /^[[:space:]]*CONTROL BUTTON [0-9-]+ "&?Help"/ { b_Help = 1 }
    /^END/ { if (o_Name != "" && b_Help) print o_Name; o_Name = "" }' \
    $(find Dialogs GUI -name '*.rc' ! -path '*/tests/*' ! -path '*/lng/*' | sort)
}
o_Headers=$(find Dialogs GUI -name '*.h' ! -path '*/tests/*' | sort)
o_Sources=$(find Dialogs GUI -name '*.cpp' ! -path '*/tests/*' | sort)
# The class declaration of $1, from "class $1" to its "};".
s_ClassBlock() {
  # shellcheck disable=SC2086
  awk -v c="$1" '$1 == "class" && ($2 == c || $2 == c ":") && !/;[[:space:]]*$/ { b = 1 } b { print } b && /^};/ { b = 0 }' $o_Headers
}
# The classes loading template $1: the class whose declaration names it
# (an sn_Template number or an sqccz_Template name), or a named one by the
# constructor that hands its name to the base.
s_TemplateClasses() {
  case $1 in
  [0-9]*) o_Value=$1 ;;
  *) o_Value="\"$1\"" ;;
  esac
  {
    # shellcheck disable=SC2086
    awk -v v="$o_Value" '$1 == "class" && $2 ~ /^CT_/ && !/;[[:space:]]*$/ { c = $2; sub(/:$/, "", c) } /^};/ { c = "" }
      c != "" && index($0, "_Template = " v) && substr($0, index($0, "_Template = " v) + length("_Template = " v), 1) !~ /[0-9A-Za-z]/ {
        print c }' $o_Headers
    case $1 in
    [0-9]*) ;;
    *)
      # shellcheck disable=SC2086
      for o_File in $(grep -lF "(\"$1\"" $o_Sources); do
        tr '\n' ' ' < "$o_File" | grep -oE "CT_([A-Za-z0-9_]+)::CT_\1\([^;{]*\)[[:space:]]*:[[:space:]]*[A-Za-z_]+\(\"$1\"" |
          sed 's/::.*//'
      done ;;
    esac
  } | sort -u
}
# The help id of template $1's dialog class $2, empty when its Help asks
# for none this script can tell: the class's sn_HelpContext, else its
# template number where its source asks by template, else a table viewer's
# context id; and only where the class's source calls for help at all.
# shellcheck disable=SC2086
s_ClassHelpId() {
  o_Defining=$(grep -lF "$2::" $o_Sources)
  [ -n "$o_Defining" ] && grep -qE '(v_Help|ShowHelp)\(' $o_Defining || return 0
  o_Block=$(s_ClassBlock "$2")
  i_Id=$(echo "$o_Block" | grep -oE 'sn_HelpContext = [0-9]+' | grep -oE '[0-9]+$' | head -1)
  if [ -z "$i_Id" ] && echo "$o_Block" | grep -qE "sn_Template = $1\b" && grep -qE 'ShowHelp\(sn_Template\)' $o_Defining; then
    i_Id=$1
  fi
  if [ -z "$i_Id" ]; then
    i_Id=$(cat $o_Defining | tr '\n' ' ' | grep -oE "CT_DialogTableViewer\(\"$1\",[^;{]*, [0-9]+\)" | grep -oE '[0-9]+\)$' | tr -d ')')
  fi
  echo "$i_Id"
}
{
  for o_Template in $(s_HelpTemplates); do
    o_Classes=$(s_TemplateClasses "$o_Template")
    [ -n "$o_Classes" ] || { echo "unresolved-template-$o_Template-no-class"; continue; }
    for o_Class in $o_Classes; do
      i_Id=$(s_ClassHelpId "$o_Template" "$o_Class")
      echo "${i_Id:-unresolved-template-$o_Template-$o_Class}"
    done
  done
  # The context menus whose F1 asks for help on the highlighted item (the
  # source that hears CT_PopupMenu::sn_NotifyHelp and shows help): every
  # command item of the menus it loads by name.
  # shellcheck disable=SC2086
  for o_Source in $(grep -lF 'CT_PopupMenu::sn_NotifyHelp' $o_Sources | xargs -r grep -lE 'ShowHelp\('); do
    for o_Menu in $(grep -oE 'u"[A-Za-z0-9_]+"' "$o_Source" | sed -E 's/^u"(.*)"$/\1/'); do
      # shellcheck disable=SC2046
      awk -v m="$o_Menu" 'toupper($1) == "MENU" && toupper($2) == toupper(m) { b = 1; next }
        b && $1 == "ITEM" { print $2 } /^END/ { b = 0 }' \
        $(find Dialogs GUI -name '*.rc' ! -path '*/tests/*' ! -path '*/lng/*' | sort)
    done
  done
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
} | sort -u | sort -n

#!/bin/sh
# Lists, one a line and sorted, every help context id the program asks for
# (each needs a page <id>.html in every help folder):
#  - the dialogs' "sn_HelpContext = <id>" constants;
#  - the table viewers' context ids (CT_DialogTableViewer's last argument);
#  - the template ids of the dialogs and property pages whose Help asks by
#    template: v_ShowHelp(sn_Template) in X.cpp takes X.h's sn_Template, and
#    every TM setup page (CT_SheetTMSetupPage(sn_Template)) its own.
# Usage: help-context-ids.sh [source root]
set -eu
cd "${1:-$(dirname "$0")/..}"
s_Numbers() { o_Name=$1; shift; grep -hoE "$o_Name = [0-9]+" "$@" | grep -oE '[0-9]+$' || true; }
{
  grep -rhoE 'sn_HelpContext = [0-9]+' Dialogs GUI Foundation --include=*.h | grep -oE '[0-9]+$'
  grep -hoE 'CT_DialogTableViewer\("[A-Za-z]+", .*, [0-9]+\)' Dialogs/Viewers.cpp | grep -oE '[0-9]+\)$' | tr -d ')'
  for o_Source in $(grep -lE 'v_ShowHelp\(sn_Template\)' Dialogs/*.cpp); do
    s_Numbers sn_Template "${o_Source%.cpp}.h"
  done
  for o_Source in $(grep -lE 'CT_SheetTMSetupPage\(sn_Template\)' Dialogs/*.h Dialogs/*.cpp); do
    s_Numbers sn_Template "${o_Source%.*}.h"
  done
} | sort -nu

// Type records of item classes that the document model tests for by type
// (the paragraph at the head of a text, the empty test of a mark) and whose
// classes live with the group kinds: formatting item <- group <- unit <-
// paragraph, each a kind of CT_RTF_Item. The classes take these records as
// their own; until an object of them exists, a test item may answer with
// one of them to stand for it.
#pragma once

#include "Foundation/Text/TextDLLMain.h"
#include "Platform/Basis/Core/Type.h"

struct QLX_TEXT_API CT_RTF_ItemTypes
{
  static CT_Type sco_FormattingItem;  // "CT_RTF_FormattingItem", base CT_RTF_Item
  static CT_Type sco_Group;           // "CT_RTF_Group", base formatting item
  static CT_Type sco_Unit;            // "CT_RTF_Unit", base group
  static CT_Type sco_Paragraph;       // "CT_RTF_Paragraph", base unit
};

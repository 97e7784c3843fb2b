// Test helpers for the coarse segmentation: texts built from a layout in
// which marker characters ('{', '}', '<', '>') are plain text, and texts
// described back with their coarse segments.
//
// Layout: items separated by "|".
//   text, text/b,v   a string item, with formatting words after the last "/"
//   ""               an empty string item
//   @                a position without mark
//   ^                an empty paragraph marker
//   #word            a group with that destination word (#footnote, ...)
//   [word]           a control item holding the word
//   ~Name            a special item by its ID name (~Tab)
// Description: the items separated by "|"; a string as its text with
// "/words" when it has formatting, "^", "#word", "[...]", "~Name" as above, a
// lone position "@", a position of another mark "@?", a bare item "$"; a
// coarse segment's start position "(" and end position ")" with the type's
// letter (v, s, t) and the sub-segment number, a main source's start
// carrying "=similarity": "(s=87|Hallo|s)|(t|Hello|t)".
#pragma once

#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Foundation/Text/tests/ItemLayout.h"

#include <string>

namespace coarse_layout
{
inline void v_Build(CT_RTF_Text* pco_Text, const std::string& o_Layout)
{
  size_t n_Begin = 0;
  while (n_Begin <= o_Layout.size())
  {
    size_t n_Bar = o_Layout.find('|', n_Begin);
    if (n_Bar == std::string::npos)
      n_Bar = o_Layout.size();
    const std::string o = o_Layout.substr(n_Begin, n_Bar - n_Begin);
    n_Begin = n_Bar + 1;
    CT_RTF_Item* pco_Item = nullptr;
    if (o == "@")
      pco_Item = new CT_RTF_Position;
    else if (o == "^")
      pco_Item = new CT_RTF_Paragraph;
    else if (o.size() > 1 && o[0] == '#')
    {
      auto* pco = new CT_RTF_Group;
      pco->vv_SetControl(item_layout::h(o.substr(1)));
      pco_Item = pco;
    }
    else if (o.size() > 2 && o[0] == '[' && o.back() == ']')
      pco_Item = item_layout::pco_Controls(o.substr(1, o.size() - 2));
    else
    {
      const size_t n_Slash = o.rfind('/');
      const std::string o_Body = o.substr(0, n_Slash);
      CT_RTF_FormattingItem* pco = nullptr;
      if (o_Body.size() > 1 && o_Body[0] == '~')
      {
        auto* pco_Special = new CT_RTF_SpecialItem;
        pco_Special->v_SetID(CT_RTF_SpecialItem::seo_GetID(o_Body.substr(1).c_str()));
        pco = pco_Special;
      }
      else
      {
        auto* pco_String = new CT_RTF_StringItem;
        if (o_Body != "\"\"")
          *pco_String->pco_GetString() = CT_UString(o_Body, 65001);
        pco = pco_String;
      }
      if (n_Slash != std::string::npos)
        item_layout::v_TakeFormatting(pco, o.substr(n_Slash + 1));
      pco_Item = pco;
    }
    pco_Text->v_InTakeItem(0, pco_Item);
  }
}

// The position's token: "(s=87", "(t1", "v)", ...; "@" for a lone one.
inline std::string o_DescribePosition(const CT_RTF_Position* pcco)
{
  const CT_RTF_CoarseSegment* pcco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pcco);
  if (!pcco_Segment)
    return pcco->pco_GetMark() ? "@?" : "@";
  std::string o(1, "nvst"[pcco_Segment->eo_GetType() & 3]);
  if (pcco_Segment->n_GetNumber() != 0)
    o += std::to_string(pcco_Segment->n_GetNumber());
  if (pcco->n_GetMarkPosition() == 2)
    return o + ")";
  if (pcco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Source && pcco_Segment->n_GetNumber() == 0)
  {
    o += '=';
    o += std::to_string(pcco_Segment->n_GetSimilarity());
  }
  return "(" + o;
}

// The text in description form; "invalid" when the model's invariants are
// broken.
inline std::string o_Describe(const CT_RTF_Text& o_Text)
{
  if (!o_Text.b_IsValid())
    return "invalid";
  std::string o_Out;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pco = o_Text.pco_AtGetItem(n);
    if (n > 1)
      o_Out += '|';
    if (const auto* pcco_Position = static_cast<const CT_RTF_Position*>(pco->vpv_IsA(CT_RTF_Position::spcco_GetType())))
      o_Out += o_DescribePosition(pcco_Position);
    else if (pco->vpv_IsA(CT_RTF_Paragraph::spcco_GetType()))
      o_Out += "^";
    else if (const auto* pcco_Group =
               static_cast<const CT_RTF_Group*>(pco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      const CT_RTF_Control* pcco_Control = CT_RTF_Control::spcco_GetControl(pcco_Group->h_GetControl());
      o_Out += '#';
      o_Out += pcco_Control ? pcco_Control->qccz_GetText() : "";
    }
    else if (const auto* pcco_Controls =
               static_cast<const CT_RTF_ControlItem*>(pco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
    {
      o_Out += '[';
      o_Out += item_layout::o_DescribePairs(pcco_Controls->pco_GetControls(), " ");
      o_Out += ']';
    }
    else if (const auto* pcco =
               static_cast<const CT_RTF_FormattingItem*>(pco->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
    {
      if (const auto* pcco_Special =
            static_cast<const CT_RTF_SpecialItem*>(pco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
      {
        o_Out += '~';
        o_Out += CT_RTF_SpecialItem::sqccz_GetText(pcco_Special->eo_GetID());
      }
      else
      {
        const auto* pcco_String = static_cast<const CT_RTF_StringItem*>(pco);
        const std::string o(CT_CString(*pcco_String->pco_GetString(), 65001).o_GetText());
        o_Out += o.empty() ? "\"\"" : o;
      }
      if (pcco->pco_GetFormatting()->pcco_GetControls()->n_GetItems() > 0)
      {
        o_Out += '/';
        o_Out += item_layout::o_DescribePairs(pcco->pco_GetFormatting()->pcco_GetControls(), ",");
      }
    }
    else
      o_Out += "$";
  }
  return o_Out;
}
}  // namespace coarse_layout

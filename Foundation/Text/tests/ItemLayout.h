// Test helpers: texts of content items built from a compact layout and
// described back in the same form, for the editing and group-kind tests.
//
// Layout: items separated by "|" (blanks belong to the items).
//   text           a string item ("" for an empty one)
//   text/b,fs20    the same with formatting (words taken in order)
//   <Tab>          a special item by its ID name; <Tab>/b with formatting
//   @              a position without mark
//   @A1, @a2       a position in slot 1 (2) of mark A (upper case: bounded,
//                  two slots) or a (lower case: unbounded)
//   [pard s2]      a control item with its words
//   {}  {xe}       a plain group, a group with its destination word
//   {fldinst:a|b}  the same with content
//   ^  ^[pard]     a paragraph marker, empty or holding one control item
//   %              an empty section marker
// Descriptions write marks by their letters in the layout (a copy's marks
// are lettered in order of first appearance).
#pragma once

#include "Foundation/Text/RTF/Model/Unit.h"

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace item_layout
{
inline unsigned h(const std::string& o_Word)
{
  return CT_RTF_Control::sh_GetControl(o_Word.c_str());
}

// "fs20" -> (fs, 20); "b" -> (b, 0 when bHasValue is false).
inline std::pair<unsigned, int> o_Word(const std::string& o)
{
  const size_t n_Digit = o.find_first_of("-0123456789");
  return {h(o.substr(0, n_Digit)), n_Digit == std::string::npos ? 0 : std::stoi(o.substr(n_Digit))};
}

// Splits at "|" outside braces.
inline std::vector<std::string> ao_Split(const std::string& o_Layout)
{
  std::vector<std::string> ao;
  if (o_Layout.empty())
    return ao;
  int n_Depth = 0;
  std::string o;
  for (char c : o_Layout)
  {
    if (c == '|' && n_Depth == 0)
    {
      ao.push_back(o);
      o.clear();
      continue;
    }
    n_Depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    o += c;
  }
  ao.push_back(o);
  return ao;
}

inline void v_TakeFormatting(CT_RTF_FormattingItem* pco_Item, const std::string& o_Words)
{
  std::istringstream o_In(o_Words);
  for (std::string o; std::getline(o_In, o, ',');)
  {
    // "b" alone is the toggle on; "b0" off.
    auto [h_Word, i_Value] = o_Word(o);
    if (o.find_first_of("-0123456789") == std::string::npos && CT_RTF_Control::spcco_GetControl(h_Word) &&
        CT_RTF_Control::spcco_GetControl(h_Word)->eo_GetType() == CT_RTF_Control::es_TypeToggle)
      i_Value = 1;
    pco_Item->pco_GetFormatting()->n_TakeItem(h_Word, i_Value, nullptr);
  }
}

inline CT_RTF_ControlItem* pco_Controls(const std::string& o_Words)
{
  auto* pco = new CT_RTF_ControlItem;
  std::istringstream o_In(o_Words);
  for (std::string o; o_In >> o;)
  {
    auto [h_Word, i_Value] = o_Word(o);
    pco->pco_GetControls()->v_AtTakeItem(0, h_Word, i_Value);
  }
  return pco;
}

// Appends the layout's items to the text; marks are looked up in (and added
// to) the map, so several texts can share letters.
inline void v_Build(CT_RTF_Text* pco_Text, const std::string& o_Layout,
                    std::map<char, CT_RTF_Mark*>* po_Marks = nullptr)
{
  std::map<char, CT_RTF_Mark*> o_Own;
  std::map<char, CT_RTF_Mark*>& o_Marks = po_Marks ? *po_Marks : o_Own;
  for (const std::string& o : ao_Split(o_Layout))
  {
    if (o == "\"\"")
    {
      pco_Text->v_InTakeItem(0, new CT_RTF_StringItem);
      continue;
    }
    if (!o.empty() && o[0] == '@')
    {
      auto* pco_Position = new CT_RTF_Position;
      pco_Text->v_InTakeItem(0, pco_Position);
      if (o.size() > 1)
      {
        CT_RTF_Mark*& pco_Mark = o_Marks[o[1]];
        if (!pco_Mark)
          pco_Mark = new CT_RTF_Mark(std::isupper(static_cast<unsigned char>(o[1])) ? 2u : 0u);
        pco_Mark->v_AtTakePosition(static_cast<unsigned>(std::stoul(o.substr(2))), pco_Position);
      }
      continue;
    }
    if (!o.empty() && o[0] == '[' && o.back() == ']')
    {
      pco_Text->v_InTakeItem(0, pco_Controls(o.substr(1, o.size() - 2)));
      continue;
    }
    if (o == "%")
    {
      pco_Text->v_InTakeItem(0, new CT_RTF_Section);
      continue;
    }
    if (!o.empty() && o[0] == '^')
    {
      auto* pco_Paragraph = new CT_RTF_Paragraph;
      if (o.size() > 1)
      {
        CT_RTF_Text o_Content;
        v_Build(&o_Content, o.substr(1));
        pco_Paragraph->vv_SetContent(&o_Content);
      }
      pco_Text->v_InTakeItem(0, pco_Paragraph);
      continue;
    }
    if (!o.empty() && o[0] == '{' && o.back() == '}')
    {
      auto* pco_Group = new CT_RTF_Group;
      const std::string o_Inner = o.substr(1, o.size() - 2);
      const size_t n_Colon = o_Inner.find(':');
      const std::string o_Control = o_Inner.substr(0, n_Colon);
      if (!o_Control.empty())
        pco_Group->vv_SetControl(h(o_Control));
      if (n_Colon != std::string::npos)
        v_Build(pco_Group->pcco_GetContent(), o_Inner.substr(n_Colon + 1), &o_Marks);
      pco_Text->v_InTakeItem(0, pco_Group);
      continue;
    }
    // A string or special item, with formatting after the last "/".
    const size_t n_Slash = o.rfind('/');
    const std::string o_Body = o.substr(0, n_Slash);
    CT_RTF_FormattingItem* pco_Item = nullptr;
    if (o_Body.size() > 2 && o_Body[0] == '<' && o_Body.back() == '>')
    {
      auto* pco_Special = new CT_RTF_SpecialItem;
      pco_Special->v_SetID(CT_RTF_SpecialItem::seo_GetID(o_Body.substr(1, o_Body.size() - 2).c_str()));
      pco_Item = pco_Special;
    }
    else
    {
      auto* pco_String = new CT_RTF_StringItem;
      *pco_String->pco_GetString() = CT_UString(o_Body);
      pco_Item = pco_String;
    }
    if (n_Slash != std::string::npos)
      v_TakeFormatting(pco_Item, o.substr(n_Slash + 1));
    pco_Text->v_InTakeItem(0, pco_Item);
  }
}

inline std::string o_DescribePairs(const CT_RTF_Controls* pcco, const char* qccz_Separator)
{
  std::string o;
  for (unsigned k = 1; k <= pcco->n_GetItems(); ++k)
  {
    unsigned h_Word = 0;
    int i_Value = 0;
    pcco->v_AtGetItem(k, &h_Word, &i_Value);
    const CT_RTF_Control* pcco_Control = CT_RTF_Control::spcco_GetControl(h_Word);
    o += (k > 1 ? qccz_Separator : "") + std::string(pcco_Control ? pcco_Control->qccz_GetText() : "?");
    const bool b_Toggle = pcco_Control && pcco_Control->eo_GetType() == CT_RTF_Control::es_TypeToggle;
    if (i_Value != 0 && !(b_Toggle && i_Value == 1))
      o += std::to_string(i_Value);
    else if (b_Toggle && i_Value == 0)
      o += "0";
  }
  return o;
}

// The text in layout form; "invalid" when an invariant is broken.
inline std::string o_Describe(const CT_RTF_Text& o_Text)
{
  if (!o_Text.b_IsValid())
    return "invalid";
  std::map<const CT_RTF_Mark*, char> o_Letters;
  std::string o_Out;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    CT_RTF_Item* pco = o_Text.pco_AtGetItem(n);
    if (n > 1)
      o_Out += '|';
    if (const auto* pcco = static_cast<const CT_RTF_Position*>(pco->vpv_IsA(CT_RTF_Position::spcco_GetType())))
    {
      o_Out += '@';
      if (const CT_RTF_Mark* pcco_Mark = pcco->pco_GetMark())
      {
        auto [it, b_New] = o_Letters.try_emplace(pcco_Mark, static_cast<char>('a' + o_Letters.size()));
        (void)b_New;
        o_Out += pcco_Mark->n_GetMaxPositions() ? static_cast<char>(std::toupper(it->second)) : it->second;
        o_Out += std::to_string(pcco->n_GetMarkPosition());
      }
      continue;
    }
    if (const auto* pcco = static_cast<const CT_RTF_ControlItem*>(pco->vpv_IsA(CT_RTF_ControlItem::spcco_GetType())))
    {
      o_Out += '[';
      o_Out += o_DescribePairs(pcco->pco_GetControls(), " ");
      o_Out += ']';
      continue;
    }
    if (const auto* pcco = static_cast<const CT_RTF_Paragraph*>(pco->vpv_IsA(CT_RTF_Paragraph::spcco_GetType())))
    {
      o_Out += '^';
      o_Out += o_Describe(*pcco->pcco_GetContent());
      continue;
    }
    if (pco->vpv_IsA(CT_RTF_Section::spcco_GetType()))
    {
      o_Out += "%";
      continue;
    }
    if (const auto* pcco = static_cast<const CT_RTF_Group*>(pco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      const CT_RTF_Control* pcco_Control = CT_RTF_Control::spcco_GetControl(pcco->h_GetControl());
      o_Out += '{';
      o_Out += pcco_Control ? pcco_Control->qccz_GetText() : "";
      if (pcco->pcco_GetContent()->n_GetItems() > 0)
      {
        o_Out += ':';
        o_Out += o_Describe(*pcco->pcco_GetContent());
      }
      o_Out += "}";
      continue;
    }
    const auto* pcco_Item =
      static_cast<const CT_RTF_FormattingItem*>(pco->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
    if (!pcco_Item)
    {
      o_Out += "?";
      continue;
    }
    if (const auto* pcco = static_cast<const CT_RTF_SpecialItem*>(pco->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType())))
    {
      o_Out += '<';
      o_Out += CT_RTF_SpecialItem::sqccz_GetText(pcco->eo_GetID());
      o_Out += '>';
    }
    else
    {
      const std::string o_String(
        CT_CString(*static_cast<const CT_RTF_StringItem*>(pco)->pco_GetString(), 0).o_GetText());
      o_Out += o_String.empty() ? "\"\"" : o_String;
    }
    if (pcco_Item->pco_GetFormatting()->pcco_GetControls()->n_GetItems() > 0)
    {
      o_Out += '/';
      o_Out += o_DescribePairs(pcco_Item->pco_GetFormatting()->pcco_GetControls(), ",");
    }
  }
  return o_Out;
}
}  // namespace item_layout

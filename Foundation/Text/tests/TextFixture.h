// Test helpers for the document model: texts built from a compact layout
// and described back in the same form.
//
// Layout: tokens separated by blanks. A number is a plain item whose data
// pointer is that number; "." is a position without mark; a letter and a
// digit ("a1") is a position in slot 1 of mark a. An upper-case letter
// makes a bounded mark of two slots, a lower-case one an unbounded mark.
// A description letters the marks of a text by first appearance, so a copy
// of mark a into another text is "a" there too, and a second mark in one
// text "b".
#pragma once

#include "Foundation/Text/RTF/Model/Text.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace text_test
{
inline void* pv_Tag(uintptr_t n)
{
  return reinterpret_cast<void*>(n);
}

// Appends the layout's items to the text.
inline void v_Build(CT_RTF_Text* pco_Text, const std::string& o_Layout)
{
  std::map<char, CT_RTF_Mark*> o_Marks;
  std::istringstream o_In(o_Layout);
  for (std::string o; o_In >> o;)
  {
    if (std::isdigit(static_cast<unsigned char>(o[0])))
    {
      auto* pco = new CT_RTF_Item;
      pco->v_SetData(pv_Tag(std::stoul(o)));
      pco_Text->v_InTakeItem(0, pco);
      continue;
    }
    auto* pco_Position = new CT_RTF_Position;
    pco_Text->v_InTakeItem(0, pco_Position);
    if (o == ".")
      continue;
    CT_RTF_Mark*& pco_Mark = o_Marks[o[0]];
    if (!pco_Mark)
      pco_Mark = new CT_RTF_Mark(std::isupper(static_cast<unsigned char>(o[0])) ? 2u : 0u);
    pco_Mark->v_AtTakePosition(static_cast<unsigned>(std::stoul(o.substr(1))), pco_Position);
  }
}

// The text in layout form (marks lettered by first appearance, upper case
// for bounded ones); "invalid" when an invariant is broken.
inline std::string so_Describe(const CT_RTF_Text& o_Text)
{
  if (!o_Text.b_IsValid())
    return "invalid";
  std::map<const CT_RTF_Mark*, char> o_Letters;
  std::string o_Out;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    if (!o_Out.empty())
      o_Out += ' ';
    if (!pcco->vpv_IsA(CT_RTF_Position::spcco_GetType()))
    {
      o_Out += std::to_string(reinterpret_cast<uintptr_t>(pcco->pv_GetData()));
      continue;
    }
    const auto* pcco_Position = static_cast<const CT_RTF_Position*>(pcco);
    const CT_RTF_Mark* pcco_Mark = pcco_Position->pco_GetMark();
    if (!pcco_Mark)
    {
      o_Out += '.';
      continue;
    }
    auto [it, b_New] = o_Letters.try_emplace(pcco_Mark, static_cast<char>('a' + o_Letters.size()));
    (void)b_New;
    o_Out += pcco_Mark->n_GetMaxPositions() ? static_cast<char>(std::toupper(it->second)) : it->second;
    o_Out += std::to_string(pcco_Position->n_GetMarkPosition());
  }
  return o_Out;
}
}  // namespace text_test

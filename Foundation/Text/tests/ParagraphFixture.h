// Test helpers for the paragraph parser: headers from RTF, fragments parsed
// into texts, and texts described with their formatting.
//
// Description: as RtfReadFixture.h, and every formatting item that carries
// formatting is followed by it in slashes: "bold"/\b1/; a group's ID,
// word and content are given as there: {S \s0: [p:\pard]}.
#pragma once

#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/tests/RtfReadFixture.h"

#include <memory>
#include <string>

namespace rtf_paragraph_test
{
using namespace rtf_read_test;

inline std::string o_Pairs(const CT_RTF_Controls* pcco)
{
  std::string o;
  for (unsigned n = 1; n <= pcco->n_GetItems(); ++n)
  {
    unsigned h = 0;
    int i = 0;
    pcco->v_AtGetItem(n, &h, &i);
    o += o_Word(h, true, i);
  }
  return o;
}

inline std::string o_Formatted(const CT_RTF_Text& o_Text);

inline std::string o_FormattedItem(const CT_RTF_Item* pcco)
{
  std::string o;
  if (const auto* pcco_Group = static_cast<const CT_RTF_Group*>(pcco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
  {
    o += '{';
    o += pcco_Group->qccz_GetID();
    if (pcco_Group->h_GetControl())
    {
      if (o.size() > 1)
        o += ' ';
      o += o_Word(pcco_Group->h_GetControl(), pcco_Group->b_GetValue(), pcco_Group->i_GetValue());
    }
    else if (pcco_Group->b_GetValue())
    {
      o += ' ';
      o += std::to_string(pcco_Group->i_GetValue());
    }
    if (const auto* pcco_Note = static_cast<const CT_RTF_Note*>(pcco->vpv_IsKindOf(CT_RTF_Note::spcco_GetType())))
      o += " ref(" + o_Formatted(*pcco_Note->pcco_GetTextReference()) + ")";
    if (const auto* pcco_Note =
          static_cast<const CT_RTF_Annotation*>(pcco->vpv_IsKindOf(CT_RTF_Annotation::spcco_GetType())))
      o += " ref(" + o_Formatted(*pcco_Note->pcco_GetTextReference()) + ")";
    const std::string o_Content = o_Formatted(*pcco_Group->pcco_GetContent());
    o += ':';
    if (!o_Content.empty())
      o += " " + o_Content;
    o += '}';
  }
  else
    o = o_DescribeItem(pcco);
  if (const auto* pcco_Formatted =
        static_cast<const CT_RTF_FormattingItem*>(pcco->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
    if (pcco_Formatted->pco_GetFormatting()->pcco_GetControls()->n_GetItems())
    {
      o += '/';
      o += o_Pairs(pcco_Formatted->pco_GetFormatting()->pcco_GetControls());
      o += '/';
    }
  return o;
}

inline std::string o_Formatted(const CT_RTF_Text& o_Text)
{
  std::string o;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    if (n > 1)
      o += ' ';
    o += o_FormattedItem(o_Text.pco_AtGetItem(n));
  }
  return o;
}

// A header read from RTF ("{\rtf1 ...}") with all four tables.
inline std::unique_ptr<CT_RTF_Header> po_Header(std::string_view o_Rtf)
{
  auto po = std::make_unique<CT_RTF_Header>();
  po->v_TakeColorTable(new CT_RTF_ColorTable);
  po->v_TakeFontTable(new CT_RTF_FontTable);
  po->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  po->v_TakeFileTable(new CT_RTF_FileTable);
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_ParseHeader().b_Parse(&o_Scanner, po.get());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return po;
}

// The fragment parsed into the text (emptied first) with the header as old
// and new one; the description, " E<code>" with an error left pending.
inline std::string o_Read(std::string_view o_Rtf, CT_RTF_Text* pco_Text, CT_RTF_Header* pco_Header = nullptr,
                          const CT_RTF_GroupPatterns* pcco_Patterns = nullptr, CT_RTF_Header* pco_New = nullptr)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  CT_RTF_ParseParagraph::sb_ParseFragment(o_Rtf, pco_Text, 0, pco_Header, pco_New ? pco_New : pco_Header, pcco_Patterns,
                                          0);
  std::string o = o_Formatted(*pco_Text);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    o += " E" + std::to_string(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return o;
}

inline std::string o_Read(std::string_view o_Rtf, CT_RTF_Header* pco_Header = nullptr,
                          const CT_RTF_GroupPatterns* pcco_Patterns = nullptr)
{
  CT_RTF_Text o_Text;
  return o_Read(o_Rtf, &o_Text, pco_Header, pcco_Patterns);
}
}  // namespace rtf_paragraph_test

// Reads a whole RTF document the way the file contexts do: the header with
// all four tables, the document and section preambles, then one paragraph
// after another, each into a text of its own, with the same header as old
// and new header and the default group patterns of its style sheet.
// Shared by the tests, the fuzz target, the benchmark and rtf-probe.
#pragma once

#include "Foundation/Text/RTF/Model/GroupPatterns.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <memory>
#include <string_view>
#include <vector>

namespace rtf_document
{
struct st_Document
{
  CT_RTF_Header o_Header;
  CT_RTF_GroupPatterns o_Patterns;
  CT_RTF_Text o_Preamble;  // document and section preambles
  std::vector<std::unique_ptr<CT_RTF_Text>> apo_Paragraphs;
  unsigned n_Error = 0;  // the error left pending, 0 none (it is cleared)
};

// n_Chunk: the input's block size (0 whole).
inline void v_Read(std::string_view o_Rtf, st_Document* pso, size_t n_Chunk = 0)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  pco_Errors->v_ClearError();
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), n_Chunk);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  CT_RTF_Header* pco_Header = &pso->o_Header;
  pco_Header->v_TakeColorTable(new CT_RTF_ColorTable);
  pco_Header->v_TakeFontTable(new CT_RTF_FontTable);
  pco_Header->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  pco_Header->v_TakeFileTable(new CT_RTF_FileTable);
  if (CT_RTF_ParseHeader().b_Parse(&o_Scanner, pco_Header))
  {
    CT_RTF_GroupPatterns::sv_AppendDefaults(&pso->o_Patterns, pco_Header->pco_GetStyleSheet());
    CT_RTF_ParseDocument o_Document;
    o_Document.v_Set(&o_Scanner, -1, -1, pco_Header, pco_Header, nullptr);
    o_Document.b_Parse(&pso->o_Preamble);
    CT_RTF_ParseSection o_Section;
    o_Section.v_Set(&o_Scanner, -1, -1, pco_Header, pco_Header, nullptr);
    if (!pco_Errors->b_IsPending())
      o_Section.b_Parse(&pso->o_Preamble);
    CT_RTF_ParseParagraph o_Parser;
    o_Parser.v_Set(&o_Scanner, -1, -1, pco_Header, pco_Header, &pso->o_Patterns);
    while (!pco_Errors->b_IsPending())
    {
      auto po = std::make_unique<CT_RTF_Text>();
      if (!o_Parser.b_Parse(po.get()))
        break;
      pso->apo_Paragraphs.push_back(std::move(po));
    }
  }
  pso->n_Error = pco_Errors->b_IsPending() ? pco_Errors->n_GetErrorCode() : 0;
  pco_Errors->v_ClearError();
}

// The index of the item after the paragraph item (1 when there is none);
// section words may stand before the paragraph item.
inline unsigned n_TextStart(const CT_RTF_Text* pcco)
{
  for (unsigned n = 1; n <= pcco->n_GetItems(); ++n)
    if (pcco->pco_AtGetItem(n)->vpv_IsA(CT_RTF_Paragraph::spcco_GetType()))
      return n + 1;
  return 1;
}
}  // namespace rtf_document

// The RTF contexts' reading equipment (TextContextReader.h).
#include "Foundation/Text/RTF/Contexts/TextContextReader.h"

#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Contexts/TextContext.h"

// Runs three parsers on one shared scanner, so whichever parser reads moves the position the
// others go on from, and the offset reported here. The input is attached first, the header read
// next, and the parsers set up after that.
uint64_t CT_RTFContext::n_GetOffset() const
{
  return m_o_Scanner.pco_GetInput() ? m_o_Scanner.n_GetOffset() : 0;
}

bool CT_RTFContext::b_ReadHeader(CT_RTF_Header* pco_Header)
{
  return CT_RTF_ParseHeader().b_Parse(&m_o_Scanner, pco_Header);
}

void CT_RTFContext::v_SetUp(CT_RTF_ParseParagraph* pco_Parser, int i_Level, CT_TextContext* pco_Context)
{
  // The context's headers and group patterns are fetched during this call, so they must be in
  // place before it.
  pco_Parser->v_Set(&m_o_Scanner, i_Level, -1, pco_Context->pco_GetOldHeader(), pco_Context->pco_GetNewHeader(),
                    pco_Context->pco_GetGroupPatterns());
}

void CT_RTFContext::v_SetUpAll(int i_Level, CT_TextContext* pco_Context)
{
  v_SetUp(&m_o_DocumentParser, i_Level, pco_Context);
  v_SetUp(&m_o_SectionParser, i_Level, pco_Context);
  v_SetUp(&m_o_ParagraphParser, i_Level, pco_Context);
}

void CT_RTFContext::v_ClearTexts()
{
  m_o_DocumentText.v_Set();
  m_o_SectionText.v_Set();
  m_o_ParagraphText.v_Set();
}

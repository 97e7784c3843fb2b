// The reading equipment of the RTF contexts (the clipboard and the file
// context): one scanner over the context's input, the header, document,
// section and paragraph parsers on it, and the document, section and
// paragraph texts they read into.
//
// The context sets the input, reads the header into a header it has reset
// as it needs, sets the parsers up and runs them in its own order (a parser
// set up at level -1 takes the scanner's level at that moment, so a context
// may set each one up just before it reads).
//
// Errors: the sticky error (CT_ErrorManager) with its location; the
// parsers' and the scanner's pass through.
// Ownership: the reader owns its scanner, parsers and texts, not the input.
// Threads: one reader on one thread.
#pragma once

#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Model/Text.h"

#include <cstdint>

class CT_Input;
class CT_RTF_Header;
class CT_TextContext;

class QLX_TEXT_API CT_RTFContext
{
public:
  // The scanner reads from the input; null detaches it.
  void v_SetInput(CT_Input* pco_Input) { m_o_Scanner.v_SetInput(pco_Input); }
  // The bytes the scanner has read; 0 without an input.
  uint64_t n_GetOffset() const;

  // Reads "{\rtfN" and the header into the header; false with the error
  // pending.
  bool b_ReadHeader(CT_RTF_Header* pco_Header);
  // Sets the parser up on the scanner at the level with the context's old
  // and new headers and group patterns.
  void v_SetUp(CT_RTF_ParseParagraph* pco_Parser, int i_Level, CT_TextContext* pco_Context);
  // The same for all three parsers.
  void v_SetUpAll(int i_Level, CT_TextContext* pco_Context);
  // Empties the three texts.
  void v_ClearTexts();

  CT_RTF_ParseDocument* pco_GetDocumentParser() { return &m_o_DocumentParser; }
  CT_RTF_ParseSection* pco_GetSectionParser() { return &m_o_SectionParser; }
  CT_RTF_ParseParagraph* pco_GetParagraphParser() { return &m_o_ParagraphParser; }
  CT_RTF_Text* pco_GetDocumentText() { return &m_o_DocumentText; }
  const CT_RTF_Text* pcco_GetDocumentText() const { return &m_o_DocumentText; }
  CT_RTF_Text* pco_GetSectionText() { return &m_o_SectionText; }
  CT_RTF_Text* pco_GetParagraphText() { return &m_o_ParagraphText; }

private:
  CT_RTF_Scanner m_o_Scanner;
  CT_RTF_ParseDocument m_o_DocumentParser;
  CT_RTF_ParseSection m_o_SectionParser;
  CT_RTF_ParseParagraph m_o_ParagraphParser;
  CT_RTF_Text m_o_DocumentText;
  CT_RTF_Text m_o_SectionText;
  CT_RTF_Text m_o_ParagraphText;
};

// CT_TranslationMemory::pco_ParseText: a document segment parsed into the
// TM's numbering (TranslationMemory.h).
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Foundation/Text/RTF/Model/HeaderTables.h"
#include "Foundation/Text/RTF/Read/ParseHeader.h"
#include "Foundation/Text/RTF/Read/ParseParagraph.h"
#include "Foundation/Text/RTF/Read/Scanner.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"
#include "TranslationMemory/XlateTM.h"
#include "TranslationMemory/TranslationMemory.h"

#include <memory>

namespace
{
// Turns a segment's RTF into text items and returns the coarse segment mark found in them. A whole
// document first has its header read into the empty tables made here, and a copy of that header is
// mapped to the TM's numbers; a bare fragment goes straight to the paragraph parser without
// headers. Both paths share one scanner, so each parser goes on where the last one stopped. After
// the paragraphs are read, the segment is built, given its paragraph's formatting and, on request,
// written out in stored form.
std::unique_ptr<CT_RTF_Header> spo_NewHeader()
{
  auto po = std::make_unique<CT_RTF_Header>();
  po->v_TakeColorTable(new CT_RTF_ColorTable);
  po->v_TakeFontTable(new CT_RTF_FontTable);
  po->v_TakeStyleSheet(new CT_RTF_StyleSheet);
  po->v_TakeFileTable(new CT_RTF_FileTable);
  return po;
}
}  // namespace

CT_RTF_Mark* CT_TranslationMemory::pco_ParseText(CT_RTF_Text* pco_Text, const CT_CString* pcco_Rtf,
                                                 unsigned n_LanguageID, CT_String* pco_Stored)
{
  QLX_RETURN_IF_ERROR(nullptr);
  const std::string_view o_Rtf = pcco_Rtf->o_GetText();
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  pco_Text->v_Set();

  // A whole document brings its own tables: the parser reads its numbers
  // in them and writes the TM's, mapped from a copy.
  std::unique_ptr<CT_RTF_Header> po_Document, po_Mapped;
  // The test is for the very first bytes, so text with anything before the brace is read as a
  // fragment and both headers stay null.
  if (o_Rtf.starts_with("{\\rtf1"))
  {
    po_Document = spo_NewHeader();
    CT_RTF_ParseHeader().b_Parse(&o_Scanner, po_Document.get());
    QLX_RETURN_IF_ERROR(nullptr);
    // The copy has to be made after the header is parsed and before the mapping, which changes the
    // copy while the document's own tables keep the numbers used in the input.
    po_Mapped = std::make_unique<CT_RTF_Header>(po_Document.get());
    CT_RTF_XlateTM o_Xlate;
    o_Xlate.v_MakeXlateFontTable(po_Mapped->pco_GetFontTable(), this);
    QLX_RETURN_IF_ERROR(nullptr);
    o_Xlate.v_MakeXlateStyleSheet(po_Mapped->pco_GetStyleSheet(), po_Document->pco_GetStyleSheet(), this,
                                  po_Document->pco_GetFontTable());
    QLX_RETURN_IF_ERROR(nullptr);
    // The document and section preambles are passed over.
    CT_RTF_ParseDocument o_Document;
    o_Document.v_Set(&o_Scanner, -1, -1, po_Document.get(), po_Mapped.get(), nullptr);
    o_Document.b_Parse(pco_Text);
    CT_RTF_ParseSection o_Section;
    o_Section.v_Set(&o_Scanner, -1, -1, po_Document.get(), po_Mapped.get(), nullptr);
    o_Section.b_Parse(pco_Text);
    QLX_RETURN_IF_ERROR(nullptr);
    // Starts the text afresh after the preambles, because the code below counts on the paragraph
    // being item 1 and the segment start item 2.
    pco_Text->v_Set();
  }
  CT_RTF_ParseParagraph o_Parser;
  o_Parser.v_Set(&o_Scanner, -1, -1, po_Document.get(), po_Mapped.get(), m_pco_GroupPatterns);
  o_Parser.v_SetDefLanguage(static_cast<int>(n_LanguageID));
  o_Parser.v_SetDefCodePage(static_cast<int>(CT_LocaleInfo::sn_GetDefaultANSICodePage(n_LanguageID)));
  // The work is done in the condition: each call adds to the same text until the parser reports
  // that nothing more follows.
  while (o_Parser.b_Parse(pco_Text))
  {
  }
  QLX_RETURN_IF_ERROR(nullptr);
  CT_RTF_BuildCoarseSegments(nullptr, pco_Text, CT_RTF_CoarseSegment::es_Source, 1, 0);
  QLX_RETURN_IF_ERROR(nullptr);

  // The segment starts at item 2, right after the paragraph.
  const auto* pcco_Start = static_cast<const CT_RTF_Position*>(
    pco_Text->pco_InGetItem(2) ? pco_Text->pco_InGetItem(2)->vpv_IsA(CT_RTF_Position::spcco_GetType()) : nullptr);
  auto* pco_Segment =
    pcco_Start
      ? static_cast<CT_RTF_CoarseSegment*>(pcco_Start->pco_GetMark()
                                             ? pcco_Start->pco_GetMark()->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType())
                                             : nullptr)
      : nullptr;
  // Without a segment at item 2 the result is nullptr, and pco_Stored keeps its old content.
  if (pco_Segment == nullptr)
    return nullptr;
  if (const auto* pcco_Paragraph = static_cast<const CT_RTF_FormattingItem*>(
        pco_Text->pco_AtGetItem(1)->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
    pco_Segment->v_SetFormatting(pcco_Paragraph->pco_GetFormatting());
  if (pco_Stored != nullptr)
  {
    pco_Stored->vv_Clear();
    // Only the items strictly between the segment's start and end positions are written. With the
    // start at 2 and the end at 6, n_From is 3 and n_To is 6, so items 3 to 5 go out.
    const unsigned n_From = pco_Segment->n_InGetPosition(1) + 1;
    const unsigned n_To = pco_Segment->n_InGetPosition(2);
    CT_MemoryOutput o_Out;
    // In an empty segment the end directly follows the start, so n_From equals n_To; nothing is
    // emitted and the stored text comes from no bytes.
    if (n_To > n_From)
      CT_RTF_EmitDatabase(o_Out, pco_Text, n_From, n_To - 1, 1);
    CT_CString o_Bytes;
    o_Bytes.v_SetCodePage(0);
    o_Bytes.v_Append(o_Out.o_GetBytes());
    pco_Stored->v_Set(&o_Bytes);
  }
  return pco_Segment;
}

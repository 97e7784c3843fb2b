// A stand-in for the word processor's macro, for the tests: it holds a
// document (read with rtf_document::v_Read), puts the paragraph at its
// cursor on the clipboard with the cursor marker, drives one request of the
// clipboard context (open, unit, edit, close) and pastes what the context
// put on the clipboard over that paragraph, the cursor where the context
// left it. The document is written back with rtf_document::o_Write.
//
// v_TranslateAll walks every paragraph from its start, sentence by
// sentence: each request makes the unit at the cursor, gives it a target
// (the source with its letters upper-cased), leaves the cursor behind the
// unit and closes it (colours 0 and 0); "nothing to translate" moves on to
// the next paragraph. Any other error stops the walk and is returned.
#pragma once

#include "Foundation/Text/RTF/Write/EmitFile.h"
#include "Foundation/Text/RTF/Write/EmitHeader.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Text/tests/ClipboardContextFixture.h"
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/DocumentWriter.h"
#include "Platform/Basis/Services/Clipboard.h"

#include <string>

namespace word_processor
{
class CT_StandIn
{
public:
  explicit CT_StandIn(std::string_view o_Rtf) { rtf_document::v_Read(o_Rtf, &m_so_Document); }

  const rtf_document::st_Document& ro_GetDocument() const { return m_so_Document; }
  std::string o_Write() const { return rtf_document::o_Write(m_so_Document); }

  // Translates every sentence; the first error other than "nothing to
  // translate" (0 none).
  unsigned n_TranslateAll(CT_RTFClipboardContext* pco_Context)
  {
    for (size_t n = 0; n < m_so_Document.apo_Paragraphs.size(); ++n)
    {
      unsigned n_Cursor = rtf_document::n_TextStart(m_so_Document.apo_Paragraphs[n].get());
      // At most one unit per item: a walk that does not move on stops.
      for (unsigned n_Guard = 0; n_Guard <= m_so_Document.apo_Paragraphs[n]->n_GetItems(); ++n_Guard)
      {
        const unsigned n_Error = n_Request(pco_Context, n, &n_Cursor);
        if (n_Error == CT_TextContext::sn_NothingToTranslate || n_Error == CT_TextContext::sn_EmptyParagraph)
          break;
        if (n_Error != 0)
          return n_Error;
      }
    }
    return 0;
  }

private:
  // The paragraph with the cursor marker before item n_Cursor, as a whole
  // document.
  std::string o_Clipboard(size_t n_Paragraph, unsigned n_Cursor) const
  {
    CT_RTF_Text o_Paragraph(m_so_Document.apo_Paragraphs[n_Paragraph].get());
    auto* pco_Open = new CT_RTF_SpecialItem;
    pco_Open->v_SetID(CT_RTF_SpecialItem::es_NonBreakingHyphen);
    auto* pco_Braces = new CT_RTF_StringItem;
    pco_Braces->pco_GetString()->v_Set(u"{}");
    auto* pco_Close = new CT_RTF_SpecialItem;
    pco_Close->v_SetID(CT_RTF_SpecialItem::es_NonBreakingHyphen);
    o_Paragraph.v_InTakeItem(static_cast<int>(n_Cursor), pco_Close);
    o_Paragraph.v_InTakeItem(static_cast<int>(n_Cursor), pco_Braces);
    o_Paragraph.v_InTakeItem(static_cast<int>(n_Cursor), pco_Open);
    CT_MemoryOutput o_Out;
    o_Out.vv_Append("{\\rtf1", 6);
    CT_RTF_EmitHeader(o_Out, &m_so_Document.o_Header, 0, 0);
    CT_RTF_Emit(o_Out).vv_Emit(&m_so_Document.o_Preamble, 1, m_so_Document.o_Preamble.n_GetItems());
    CT_RTF_EmitFile(o_Out, &o_Paragraph, 1, o_Paragraph.n_GetItems(), nullptr);
    o_Out.vv_Append("}", 1);
    return std::string(o_Out.o_GetBytes());
  }

  // One request on the paragraph; the error of the unit step (0 none).
  unsigned n_Request(CT_RTFClipboardContext* pco_Context, size_t n_Paragraph, unsigned* pn_Cursor)
  {
    CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
    pco_Errors->v_ClearError();
    const std::string o_Rtf = o_Clipboard(n_Paragraph, *pn_Cursor);
    const CT_Buffer o_Bytes(o_Rtf.data(), static_cast<unsigned>(o_Rtf.size()));
    CT_Clipboard::sv_Set(&o_Bytes, CT_ClipboardContext::sacc_Format);
    pco_Context->vv_Open(nullptr);
    // The markers in the document's hidden marker style, as the shell sets it.
    if (const CT_RTF_StyleSheet* pcco_Sheet = pco_Context->pco_GetNewHeader()->pco_GetStyleSheet())
      if (const CT_RTF_Style* pcco_Mark = pcco_Sheet->pco_GetStyle(u"quelixMark"))
        pco_Context->v_SetTagFormatting(pcco_Mark);
    if (pco_Context->vb_GetNextUnit())
      clipboard_test::v_TranslateUpperAt(pco_Context, true);
    const unsigned n_Error = pco_Errors->n_GetErrorCode();
    pco_Errors->v_ClearError();
    CT_Clipboard::sv_Empty();
    pco_Context->vv_Close(0, 0);
    if (n_Error != 0)
      return n_Error;
    CT_Buffer o_Pasted;
    CT_Clipboard::sv_Get(&o_Pasted, CT_ClipboardContext::sacc_Format);
    rtf_document::st_Document so;
    rtf_document::v_Read(std::string_view(static_cast<const char*>(o_Pasted.pcv_GetData()), o_Pasted.n_GetSize()), &so);
    if (so.n_Error != 0 || so.apo_Paragraphs.size() != 1)
      return so.n_Error != 0 ? so.n_Error : 1;
    // The pasted paragraph takes the old one's place; the cursor marker
    // goes, the cursor stays where it stood.
    CT_RTF_Text* pco_Pasted = so.apo_Paragraphs[0].get();
    *pn_Cursor = 0;
    for (unsigned n = 1; n + 2 <= pco_Pasted->n_GetItems() && *pn_Cursor == 0; ++n)
    {
      const auto* pcco_Hyphen = pco_IsA<const CT_RTF_SpecialItem>(pco_Pasted->pco_AtGetItem(n));
      const auto* pcco_Braces = pco_IsA<const CT_RTF_StringItem>(pco_Pasted->pco_AtGetItem(n + 1));
      if (pcco_Hyphen && pcco_Hyphen->i_GetCharacterCode() == 0x5F && pcco_Braces &&
          pcco_Braces->pco_GetString()->o_GetText() == u"{}")
      {
        pco_Pasted->v_DeleteItemsMarks(static_cast<int>(n), static_cast<int>(n) + 2);
        pco_Pasted->v_MergeStringItems(static_cast<int>(n) - 1, static_cast<int>(n));
        *pn_Cursor = n;
      }
    }
    if (*pn_Cursor == 0)
      return 2;
    m_so_Document.apo_Paragraphs[n_Paragraph] = std::move(so.apo_Paragraphs[0]);
    return 0;
  }

  rtf_document::st_Document m_so_Document;
};
}  // namespace word_processor

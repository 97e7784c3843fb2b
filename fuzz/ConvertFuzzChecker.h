// The event checker of the markup readers' fuzz targets: checks the order
// of a reader's events (one document start first, one end last, no empty
// text or tag, no paragraph end without content, units in order where they
// are allowed) and keeps them as text for comparing two reads.
#pragma once

#include "FuzzSupport.h"
#include "Convert/Events/Emitter.h"
#include "Convert/SGML/EncodingNames.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace convert_fuzz
{
// Checks the order of the events and keeps them as text.
class CT_Checker : public CT_Convert_Emitter
{
public:
  // A page the tags' encoding declarations are taken as declaring; 0: as read.
  uint32_t m_n_Declare = 0;

  void vv_BeginDocument(int32_t i_CodePage, bool b_Unicode) override
  {
    sv_Check(!m_b_Begun);
    m_b_Begun = true;
    m_i_CodePage = i_CodePage;
    m_b_Unicode = b_Unicode;
  }
  void vv_Text(std::u16string_view o) override { v_Content(u'T', o); }
  void vv_Tag(std::u16string_view o, et_TagKind eo) override
  {
    // A tag of the tokenizer whose quote is left open (an odd number of
    // one quote character in it) ended at its first '>'.
    m_b_OpenQuote = m_b_OpenQuote ||
                    (o.size() > 1 && o[0] == u'<' &&
                     (std::count(o.begin(), o.end(), u'"') % 2 != 0 || std::count(o.begin(), o.end(), u'\'') % 2 != 0));
    if (eo == es_External)
    {
      sv_Check(!o.empty() && m_b_Begun && !m_b_Ended);
      m_o += u'X';
      m_o += m_n_Declare ? so_Convert_DeclareEncoding(o, m_n_Declare) : std::u16string(o);
      m_o += u'\0';
    }
    else
      v_Content(u'I', m_n_Declare ? so_Convert_DeclareEncoding(o, m_n_Declare) : std::u16string(o));
  }
  void vv_LineBreak() override { v_Content(u'L', u"\n"); }
  void vv_EndParagraph() override
  {
    sv_Check(m_i_Unit == 0);
    sv_Check(m_b_Content);
    m_b_Content = false;
    m_o += u'P';
  }
  // Units: only where m_b_Units allows them, source, target and end in
  // order inside a paragraph.
  void vv_BeginUnit() override
  {
    sv_Check(m_b_Units && m_i_Unit == 0 && m_b_Begun && !m_b_Ended);
    m_i_Unit = 1;
    m_b_Content = true;
    m_o += u"U[";
  }
  void vv_UnitTarget(uint32_t n) override
  {
    sv_Check(m_i_Unit == 1 && n <= 100);
    m_i_Unit = 2;
    m_o += u"U|";
  }
  void vv_EndUnit() override
  {
    sv_Check(m_i_Unit == 2);
    m_i_Unit = 0;
    m_o += u"U]";
  }
  void vv_EndDocument() override
  {
    sv_Check(m_b_Begun && !m_b_Ended && !m_b_Content);
    m_b_Ended = true;
  }

  std::u16string m_o;
  int32_t m_i_CodePage = 0;
  bool m_b_Unicode = false;
  bool m_b_Ended = false;
  bool m_b_Units = false;
  bool m_b_OpenQuote = false;  // a tag left a quote open

private:
  void v_Content(char16_t c, std::u16string_view o)
  {
    sv_Check(!o.empty() && m_b_Begun && !m_b_Ended);
    m_b_Content = true;
    m_o += c;
    m_o += o;
    m_o += u'\0';
  }
  bool m_b_Begun = false;
  bool m_b_Content = false;
  int m_i_Unit = 0;  // 0 outside a unit, 1 in its source, 2 in its target
};

// Reads the document, writes it back in the page it was read in and reads
// that again: the second read must give the events of the first, except
// that a tag declaring an encoding declares the one written. Checked for
// single-byte pages and UTF-8 (where every character read is one the page
// can write), and when the written document is read in the same page:
// without a head a declaration is looked for in the first 1024 bytes, and
// escaped text before it may push it out of them. Pages with a tag that
// leaves a quote open are read, not compared (see below).
template <class Reader>
void sv_CheckRewrite(std::string_view o_Bytes, const CT_Convert_ReaderSettings& ro_Settings)
{
  CT_Checker o_First;
  if (!Reader(&o_First, "", &ro_Settings).b_ReadBytes(o_Bytes))
  {
    // The one refusal of a document in memory: entities expanding past
    // their bounds (the page read by the tokenizer, for the HTML reader).
    CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
    sv_Check(pco_Errors->b_IsPending() && pco_Errors->n_GetErrorCode() == CT_SGMLReader::sn_InputError);
    pco_Errors->v_ClearError();
    return;
  }
  sv_Check(o_First.m_b_Ended);
  const bool b_Utf16 = o_Bytes.substr(0, 2) == "\xFF\xFE" || o_Bytes.substr(0, 2) == "\xFE\xFF";
  const uint32_t n_Page = o_First.m_b_Unicode ? CT_CodePage::sn_Utf8 : static_cast<uint32_t>(o_First.m_i_CodePage);
  if (b_Utf16 || (n_Page != CT_CodePage::sn_Utf8 && !CT_CodePage::sb_IsSingleByte(n_Page)))
    return;
  CT_MemoryOutput o_Output;
  CT_SGMLEmitter o_Emitter(&o_Output, &ro_Settings, o_First.m_b_Unicode ? -1 : o_First.m_i_CodePage);
  sv_Check(Reader(&o_Emitter, "", &ro_Settings).b_ReadBytes(o_Bytes));
  // A UTF-8 mark is not an event; the written document keeps it so that
  // it is read in the same encoding.
  const std::string o_Written =
    (o_Bytes.substr(0, 3) == "\xEF\xBB\xBF" ? "\xEF\xBB\xBF" : "") + std::string(o_Output.o_GetBytes());
  CT_Checker o_Expected;
  o_Expected.m_n_Declare = o_Emitter.n_GetCodePage();
  sv_Check(Reader(&o_Expected, "", &ro_Settings).b_ReadBytes(o_Bytes));
  CT_Checker o_Second;
  sv_Check(Reader(&o_Second, "", &ro_Settings).b_ReadBytes(o_Written));
  if (o_Second.m_i_CodePage != o_First.m_i_CodePage || o_Second.m_b_Unicode != o_First.m_b_Unicode)
    return;
  // After a tag that left a quote open, quote characters written in the
  // text (a resolved "&quot;") can close it on the next read, and the tag
  // then runs on: the bytes came back, their reading differs.
  if (o_First.m_b_OpenQuote)
    return;
  sv_Check(o_Second.m_o == o_Expected.m_o);
  sv_Check(!CT_ErrorManager::spco_ErrorManager->b_IsPending());
}
}  // namespace convert_fuzz

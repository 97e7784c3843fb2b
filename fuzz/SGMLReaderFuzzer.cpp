// Fuzz target for the SGML/XML/HTML reader and the markup writer.
//
// The first byte chooses the markup (HTML, SGML, XML) and the document
// code page (1252, 932, 1251); the rest is the document. Invariants:
//   - reading never fails and sends its events in order: one document
//     start first, one end last, no empty text or tag, no paragraph end
//     without content before it;
//   - written back in the page it was read in (UTF-8 for a Unicode
//     document without a UTF-16 mark) and read again, a document gives
//     the same events, so tags and text survive, except that a tag
//     declaring an encoding declares the one written; this is checked for
//     single-byte pages and UTF-8, where every character read is one the
//     page can write, and when the written page is read in the same page
//     (escaped text may push a declaration out of the prescan's bytes).
#include "ConvertFuzzChecker.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cstdint>
#include <string>

using convert_fuzz::CT_Checker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  static const et_Convert_Markup saeo_Markups[] = {et_Convert_Markup::es_HTML, et_Convert_Markup::es_SGML,
                                                   et_Convert_Markup::es_XML};
  static const uint32_t san_Pages[] = {1252, 932, 1251};
  CT_Convert_ReaderSettings o_Settings;
  o_Settings.v_SetMarkup(saeo_Markups[data[0] % 3]);
  o_Settings.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, san_Pages[data[0] / 3 % 3]);
  o_Settings.v_SetCodePage(CT_Convert_ReaderSettings::es_Fallback, 1252);
  for (const char16_t* qcuz : {u"b", u"i", u"a", u"br"})
    o_Settings.v_SetClass(qcuz, et_Convert_ElementClass::es_Internal);
  o_Settings.v_SetClass(u"script", et_Convert_ElementClass::es_Protected);
  o_Settings.v_SetEntity(u"q", u"Q");
  const std::string_view o_Bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  CT_Checker o_First;
  sv_Check(CT_SGMLReader(&o_First, "", &o_Settings).b_ReadBytes(o_Bytes));
  sv_Check(o_First.m_b_Ended);
  const bool b_Utf16 = o_Bytes.substr(0, 2) == "\xFF\xFE" || o_Bytes.substr(0, 2) == "\xFE\xFF";
  const uint32_t n_Page = o_First.m_b_Unicode ? CT_CodePage::sn_Utf8 : static_cast<uint32_t>(o_First.m_i_CodePage);
  if (b_Utf16 || (n_Page != CT_CodePage::sn_Utf8 && !CT_CodePage::sb_IsSingleByte(n_Page)))
    return 0;
  CT_MemoryOutput o_Output;
  CT_SGMLEmitter o_Emitter(&o_Output, &o_Settings, o_First.m_b_Unicode ? -1 : o_First.m_i_CodePage);
  sv_Check(CT_SGMLReader(&o_Emitter, "", &o_Settings).b_ReadBytes(o_Bytes));
  // A UTF-8 mark is not an event; the written document keeps it so that
  // it is read in the same encoding.
  const std::string o_Written =
    (o_Bytes.substr(0, 3) == "\xEF\xBB\xBF" ? "\xEF\xBB\xBF" : "") + std::string(o_Output.o_GetBytes());
  CT_Checker o_Expected;
  o_Expected.m_n_Declare = o_Emitter.n_GetCodePage();
  sv_Check(CT_SGMLReader(&o_Expected, "", &o_Settings).b_ReadBytes(o_Bytes));
  CT_Checker o_Second;
  sv_Check(CT_SGMLReader(&o_Second, "", &o_Settings).b_ReadBytes(o_Written));
  // Without a head the declaration is looked for in the first 1024 bytes:
  // escaped text before it may push it out of them, and then the page read
  // differs.
  if (o_Second.m_i_CodePage != o_First.m_i_CodePage || o_Second.m_b_Unicode != o_First.m_b_Unicode)
    return 0;
  sv_Check(o_Second.m_o == o_Expected.m_o);
  sv_Check(!CT_ErrorManager::spco_ErrorManager->b_IsPending());
  return 0;
}

// Fuzz target for the SGML/XML/HTML reader and the markup writer.
//
// The first byte chooses the markup (HTML, SGML, XML) and the document
// code page (1252, 932, 1251); the rest is the document. Invariants:
//   - reading never fails (but for entities past their bounds, refused
//     with CT_SGMLReader::sn_InputError) and sends its events in order:
//     one document start first, one end last, no empty text or tag, no
//     paragraph end without content before it;
//   - written back in the page it was read in (UTF-8 for a Unicode
//     document without a UTF-16 mark) and read again, a document gives
//     the same events, so tags and text survive, except that a tag
//     declaring an encoding declares the one written; this is checked for
//     single-byte pages and UTF-8, where every character read is one the
//     page can write, and when the written page is read in the same page
//     (escaped text may push a declaration out of the prescan's bytes).
#include "ConvertFuzzChecker.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"

#include <cstdint>
#include <string>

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

  convert_fuzz::sv_CheckRewrite<CT_SGMLReader>(o_Bytes, o_Settings);
  return 0;
}

// Fuzz target for the HTML reader and the markup writer.
//
// The first byte chooses the page's code page when it declares none (1252,
// 932, 1251) and the line-end filter's mode; the rest is the page.
// Invariants:
//   - reading never fails (but for entities past their bounds in a page
//     the tokenizer reads) and sends its events in order
//     (ConvertFuzzChecker.h), through the filter too;
//   - written back in the page it was read in and read again, a page gives
//     the same events: tags come back byte for byte, text as it was read
//     (a tag declaring an encoding declares the one written). Checked for
//     single-byte pages and UTF-8, where every character read is one the
//     page can write, and when the written page is read in the same page.
#include "ConvertFuzzChecker.h"
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/Settings/SGMLSettings.h"

#include <cstdint>
#include <string>

using convert_fuzz::CT_Checker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The parser's tree is deep for deeply nested pages; beyond this size a
  // run only takes longer.
  if (size == 0 || size > 64 * 1024)
    return 0;
  static const uint32_t san_Pages[] = {1252, 932, 1251};
  CT_Convert_ReaderSettings o_Settings;
  o_Settings.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, san_Pages[data[0] % 3]);
  o_Settings.v_SetCodePage(CT_Convert_ReaderSettings::es_Fallback, 1252);
  for (const char16_t* qcuz : {u"b", u"i", u"a", u"br", u"span"})
    o_Settings.v_SetClass(qcuz, et_Convert_ElementClass::es_Internal);
  o_Settings.v_SetClass(u"style", et_Convert_ElementClass::es_Protected);
  o_Settings.v_SetClass(u"pre", et_Convert_ElementClass::es_PreserveSpace);
  const std::string_view o_Bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  CT_Checker o_Filtered;
  Filter::CT_CRLFFilter o_Filter(&o_Filtered, data[0] / 3 % 3, &o_Settings);
  if (CT_HTMLReader(&o_Filter, "", &o_Settings).b_ReadBytes(o_Bytes))
    sv_Check(o_Filtered.m_b_Ended);
  // else an entity bomb in a page the tokenizer reads: the rewrite check
  // sees the same refusal.

  convert_fuzz::sv_CheckRewrite<CT_HTMLReader>(o_Bytes, o_Settings);
  return 0;
}

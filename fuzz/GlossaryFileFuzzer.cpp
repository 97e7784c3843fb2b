// Reads arbitrary bytes as a glossary file, then asks the terminology
// service a few items over it. A refusal names a line; a glossary that
// reads has every entry in its index's letter order.
#include "FuzzSupport.h"

#include "StandIns/Glossary/GlossaryService.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  CT_Glossary o;
  std::string o_Error;
  if (!o.b_Read(std::string_view(reinterpret_cast<const char*>(pb_Data), n_Size), &o_Error))
  {
    sv_Check(o_Error.starts_with("line "));
    return 0;
  }
  for (unsigned n = 1; n <= 3; ++n)
  {
    const std::vector<st_GlossaryEntry>& ao = o.ao_GetIndex(n);
    for (size_t i = 1; i < ao.size(); ++i)
      sv_Check(!(ao[i].o_Key < ao[i - 1].o_Key));
  }
  CT_GlossaryService o_Service(&o);
  for (const char16_t* qcuz : {u"a", u"gl_next_entry", u"gl_field_info", u"gl_next_field", u"gl_target", u"#b",
                               u"gl_setindex#2", u"gl_match_entry", u"gl_next_entry"})
    o_Service.o_Answer(1, qcuz);
  return 0;
}

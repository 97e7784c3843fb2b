// Reads arbitrary bytes as the terminology program's "gl_field_info"
// replies, one a line (Latin-1 widened): a reply that goes on has its first
// character as kind and a typeface that is a part of the reply without ':'.
#include "FuzzSupport.h"

#include "GUI/Shell/GlossariaInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  std::u16string o_All(pb_Data, pb_Data + n_Size);
  for (size_t n_Start = 0; n_Start <= o_All.size();)
  {
    const size_t n_End = std::min(o_All.find(u'\n', n_Start), o_All.size());
    const std::u16string o_Info = o_All.substr(n_Start, n_End - n_Start);
    char16_t u_Kind = 0;
    std::u16string o_Typeface;
    if (CT_GlossariaInterface::sb_ParseFieldInfo(o_Info, &u_Kind, &o_Typeface))
    {
      sv_Check(!o_Info.empty() && u_Kind == o_Info[0] && u_Kind != u'I');
      sv_Check(o_Typeface.find(u':') == std::u16string::npos);
      sv_Check(o_Typeface.empty() || o_Info.compare(2, o_Typeface.size(), o_Typeface) == 0);
    }
    n_Start = n_End + 1;
  }
  return 0;
}

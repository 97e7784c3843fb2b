// Formats an arbitrary format text (UTF-16 and 8-bit) with a fixed set of
// arguments of every kind, so bad directives, missing and wrong-kind
// arguments and huge widths are exercised. The formatter must never read
// past its arguments or its buffers.
#include "Platform/Basis/Text/Format.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096)
    return 0;
  const std::string o_Format8(reinterpret_cast<const char*>(data), size);
  std::u16string o_Format16;
  for (size_t i = 0; i + 1 < size; i += 2)
    o_Format16.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  const char acz_Unterminated[3] = {'a', 'b', 'c'};
  const CT_ArgPack o_Args(-7, 42u, 3.5, "text", u"wide", static_cast<const void*>(acz_Unterminated),
                          static_cast<long long>(-1));
  const CT_ArgList o_List = o_Args;
  std::string o_Out8;
  v_FormatArgs(o_Out8, o_Format8.c_str(), o_List.ao_Get(), 1252);
  std::u16string o_Out16;
  v_FormatArgs(o_Out16, o_Format16.c_str(), o_List.ao_Get(), 932);
  return 0;
}

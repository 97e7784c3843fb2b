// Stored segment text as the automation objects hand it to clients
// (OLE/OLEText.h): arbitrary bytes decoded in a code page picked by the
// first byte, "\uN" sequences given back as characters; the result is never
// longer than the input. The rest of the input, read as UTF-16 text without
// backslashes and zeros, must survive the way to the client's bytes and back
// in the single-byte Windows pages.
#include "FuzzSupport.h"

#include "OLE/OLEText.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const uint32_t san_Pages[] = {1252, 1250, 1251, 1253, 1257, 874, 932, 936, 65001};
  if (size == 0 || size > 4096)
    return 0;
  const uint32_t n_Page = san_Pages[data[0] % (sizeof san_Pages / sizeof san_Pages[0])];
  const std::string o_Stored(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::u16string o_Text = so_FromStored(o_Stored.c_str(), n_Page);
  sv_Check(o_Text.size() <= o_Stored.size());

  std::u16string o_Client;
  for (size_t n = 1; n + 1 < size; n += 2)
  {
    const char16_t u = static_cast<char16_t>(data[n] | (data[n + 1] << 8));
    if (u != 0 && u != u'\\')
      o_Client += u;
  }
  const bool b_SingleByte = n_Page == 874 || (n_Page >= 1250 && n_Page <= 1258);
  if (b_SingleByte)
  {
    const CT_CString o_Bytes = so_ToRtfBytes(o_Client, n_Page, false);
    sv_Check(so_FromStored(std::string(o_Bytes.o_GetText()).c_str(), n_Page) == o_Client);
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return 0;
}

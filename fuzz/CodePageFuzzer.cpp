// Decodes arbitrary bytes in one of the supported code pages (picked by the
// first byte) and encodes the result again. Single-byte Windows pages must
// give the input back unchanged; every page must stay within its buffers.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const uint32_t san_Pages[] = {874,  932,  936,  949,  950, 1250, 1251, 1252,  1253,  1254,
                                       1255, 1256, 1257, 1258, 437, 850,  866,  65001, 20127, 28591};
  if (size == 0)
    return 0;
  const uint32_t n_Page = san_Pages[data[0] % (sizeof san_Pages / sizeof san_Pages[0])];
  const char* qcc_Bytes = reinterpret_cast<const char*>(data + 1);
  const size_t n_Length = size - 1;

  std::u16string o_Text;
  if (!CT_CodePage::sb_ToUnicode(n_Page, qcc_Bytes, n_Length, o_Text))
    std::abort();  // every page of the list is supported
  std::string o_Bytes;
  bool b_UsedDefault = false;
  if (!CT_CodePage::sb_FromUnicode(n_Page, o_Text.data(), o_Text.size(), o_Bytes, &b_UsedDefault))
    std::abort();
  const bool b_WindowsSingleByte = n_Page == 874 || (n_Page >= 1250 && n_Page <= 1258);
  if (b_WindowsSingleByte && (b_UsedDefault || o_Bytes != std::string(qcc_Bytes, n_Length)))
    std::abort();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  return 0;
}

// Fuzz target for the reader of the feature spill file.
//
// Input: byte 0 is the user-record size (0 to 15), byte 1 the most features
// the reader takes per record; the rest is the file. The file is read to
// its end: every record must be read whole or skipped, the end must be told
// from damage (an error pending exactly when the read stopped short of the
// end), and the file must have no name in the temporary folder once open.
#include "Foundation/Database/Matrix/PersistentFeatureArray.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2 || size > 65536)
    return 0;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();
  const unsigned n_UserRecordSize = data[0] % 16;
  const unsigned n_Max = data[1];
  CT_PersistentFeatureArray o_Spill;
  if (!o_Spill.b_Open(n_UserRecordSize))
    std::abort();
  if (::access(o_Spill.o_GetSystemPath().c_str(), F_OK) == 0)
    std::abort();
  if (::pwrite(o_Spill.h_GetHandle(), data + 2, size - 2, 0) != static_cast<ssize_t>(size - 2))
    std::abort();
  std::vector<uint32_t> an_Features(n_Max + 1);
  std::vector<uint8_t> ab_User(n_UserRecordSize + 1);
  unsigned n = 0;
  for (size_t n_Records = 0; n_Records <= size; ++n_Records)
  {
    if (o_Spill.b_Read(&n, an_Features.data(), n_Max, ab_User.data()))
    {
      if (n == 0 || n > n_Max)
        std::abort();
      continue;
    }
    if (o_Spill.b_IsAtEnd() || o_Errors.b_IsPending())
      break;
    if (n != 0)  // a skipped record reports no features
      std::abort();
  }
  if (o_Spill.b_IsAtEnd() == o_Errors.b_IsPending())
    std::abort();
  o_Errors.v_ClearError();
  o_Spill.v_Close();
  return 0;
}

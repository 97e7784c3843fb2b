// Fuzz target for the reader of the feature spill file.
//
// Input: byte 0 is the user-record size (0 to 15), byte 1 the most features
// the reader takes per record; the rest is the file. The file is read to
// its end: every record must be read whole or skipped, the end must be told
// from damage (an error pending exactly when the read stopped short of the
// end), and the file must have no name in the temporary folder once open.
// The temporary folder is a private one of the process (TMPDIR), in memory
// where the system allows: the check is then that it stays empty, and it
// costs nothing however many files the system's folder holds.
#include "FuzzSupport.h"
#include "Foundation/Database/Matrix/PersistentFeatureArray.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace
{
const std::string& so_TemporaryFolder()
{
  static const std::string so = [] {
    const std::string& o_Folder = so_FuzzFolder("qlx-spill-fuzz", true);
    sv_Check(::setenv("TMPDIR", o_Folder.c_str(), 1) == 0);
    return o_Folder;
  }();
  return so;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2 || size > 65536)
    return 0;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();
  const unsigned n_UserRecordSize = data[0] % 16;
  const unsigned n_Max = data[1];
  const std::string& o_Folder = so_TemporaryFolder();
  CT_PersistentFeatureArray o_Spill;
  if (!o_Spill.b_Open(n_UserRecordSize))
    std::abort();
  if (!std::filesystem::is_empty(o_Folder))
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

// Fuzz target for the flat record file reader (CT_FlatDataFile), the base of
// the exchange-file formats.
//
// The input is a flat file. Walking it record by record from id 0 must
// either give each record (never longer than what is left of the file) or
// stop with 31005 at a length that runs past the end; the walk reaches the
// end of the file exactly when every record was whole.
#include "FuzzSupport.h"
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/FlatDataFile.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

const std::string& so_File()
{
  static const std::string so = so_FuzzFolder("qlx-flat-fuzz") + "/fuzz.txt";
  return so;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  const std::string& o_Path = so_File();
  std::ofstream(o_Path, std::ios::binary | std::ios::trunc)
    .write(reinterpret_cast<const char*>(pb_Data), static_cast<std::streamsize>(n_Size));
  o_Errors.v_ClearError();

  const CT_WinFile o_Name(o_Path.c_str());
  CT_FlatFileDatabase o_Database(&o_Name, 1, 0);
  CT_FlatDataFile o_File(&o_Database);
  o_File.vv_Open(CT_DatabaseFile::et_LockRead, 1);
  sv_Check(!o_Errors.b_IsPending());
  uint64_t n_At = 0;
  while (n_At < n_Size)
  {
    CT_Buffer o;
    o_File.vv_GetRecord(static_cast<unsigned>(n_At), &o);
    if (o_Errors.b_IsPending())
    {
      sv_Check(o_Errors.n_GetErrorCode() == CT_DatabaseError::sn_Damaged);
      const uint64_t n_Left = n_Size - n_At;
      sv_Check(n_Left < 4 || (pb_Data[n_At] | uint64_t(pb_Data[n_At + 1]) << 8 | uint64_t(pb_Data[n_At + 2]) << 16 |
                              uint64_t(pb_Data[n_At + 3]) << 24) > n_Left - 4);
      break;
    }
    sv_Check(o.n_GetSize() <= n_Size - n_At - 4);
    n_At += 4 + o.n_GetSize();
  }
  o_Errors.v_ClearError();
  o_File.vv_Close(0);
  return 0;
}

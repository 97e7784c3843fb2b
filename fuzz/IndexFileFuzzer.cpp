// Fuzz target for the key index file reader (CT_IndexFile).
//
// Index files are at least 16 KB, so the input describes one compactly:
//   byte 0   pages in the file (mod 8)
//   byte 1   page-table entries given (mod 16)
//   byte 2   seed of the operations
//   byte 3   bytes cut from the end of the file (times 97)
//   256      the header (zero-filled when the input is shorter)
//   4 each   the page-table entries given, from offset 256
//   then per page: a 16-bit length and that many bytes at the page's start.
// The file is opened for writing, checked, walked both ways, searched, and
// given adds and deletes. Refusals must be the index's own codes; a file
// that passed the whole-file check must pass it still after the changes
// and open again.
#include "FuzzSupport.h"
#include "Foundation/Database/IndexFile/IndexFile.h"
#include "Foundation/Database/IndexFile/IndexFormatInt.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace
{
using namespace qlx_index;
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

const std::string& so_File()
{
  static const std::string so = so_FuzzFolder("qlx-index-fuzz") + "/fuzz.iix";
  return so;
}

std::string so_Expand(const uint8_t* pb, size_t n_Size)
{
  if (n_Size < 4)
    return std::string(reinterpret_cast<const char*>(pb), n_Size);
  const unsigned n_Pages = pb[0] % 8, n_Table = pb[1] % 16, n_Cut = pb[3] * 97u;
  std::string o(sn_FirstPage + n_Pages * sn_PageSize, '\0');
  size_t n_At = 4;
  const auto v_Copy = [&](size_t n_To, size_t n_Length) {
    n_Length = std::min(n_Length, n_Size - n_At);
    o.replace(n_To, n_Length, reinterpret_cast<const char*>(pb + n_At), n_Length);
    n_At += n_Length;
  };
  v_Copy(0, sn_HeaderSize);
  v_Copy(sn_HeaderSize, 4 * n_Table);
  for (unsigned n = 0; n < n_Pages && n_At + 2 <= n_Size; ++n)
  {
    const size_t n_Length = std::min<size_t>(pb[n_At] | pb[n_At + 1] << 8, sn_PageSize);
    n_At += 2;
    v_Copy(sn_FirstPage + n * sn_PageSize, n_Length);
  }
  o.resize(o.size() - std::min<size_t>(n_Cut, o.size()));
  return o;
}

bool sb_Expected(uint32_t n_Code)
{
  return n_Code == CT_IndexFile::sn_ErrorDamaged || n_Code == CT_IndexFile::sn_ErrorDuplicate ||
         n_Code == CT_IndexFile::sn_ErrorNotThere || n_Code == CT_IndexFile::sn_ErrorFull;
}

// A key of the index's type made from a number.
CT_Buffer o_KeyOf(const CT_IndexFile& o, unsigned n)
{
  std::string o_Text = "k";
  o_Text += std::to_string(n);
  switch (o.eo_GetKeyType())
  {
  case CT_IndexFile::et_KeyNarrow:
    return CT_Buffer(o_Text.c_str(), static_cast<unsigned>(o_Text.size() + 1));
  case CT_IndexFile::et_KeyWide:
  {
    const std::u16string o_Wide(o_Text.begin(), o_Text.end());
    return CT_Buffer(o_Wide.c_str(), static_cast<unsigned>(2 * (o_Wide.size() + 1)));
  }
  default:
  {
    std::string o_Key(1024, static_cast<char>(n));
    return CT_Buffer(o_Key.data(), 1024);
  }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  const std::string& o_Path = so_File();
  const std::string o_Bytes = so_Expand(pb_Data, n_Size);
  std::ofstream(o_Path, std::ios::binary | std::ios::trunc)
    .write(o_Bytes.data(), static_cast<std::streamsize>(o_Bytes.size()));
  o_Errors.v_ClearError();
  const unsigned n_Seed = n_Size > 2 ? pb_Data[2] : 0;

  const CT_WinFile o_Name(o_Path.c_str());
  CT_IndexFile o(&o_Name);
  o.v_Open(CT_IndexFile::et_ModeWrite, nullptr, 0);
  if (o_Errors.b_IsPending())
  {
    const uint32_t n_Code = o_Errors.n_GetErrorCode();
    sv_Check(n_Code == CT_IndexFile::sn_ErrorNotIndex || n_Code == CT_IndexFile::sn_ErrorDamaged ||
             n_Code == CT_IndexFile::sn_ErrorLocale);
    sv_Check(!o.b_IsOpen());
    o_Errors.v_ClearError();
    return 0;
  }
  const bool b_Valid = o.b_IsValid();
  bool b_Damage = false;
  const auto v_Settle = [&] {
    if (o_Errors.b_IsPending())
    {
      sv_Check(sb_Expected(o_Errors.n_GetErrorCode()));
      b_Damage = b_Damage || o_Errors.n_GetErrorCode() == CT_IndexFile::sn_ErrorDamaged;
      o_Errors.v_ClearError();
    }
  };
  CT_Buffer o_Key;
  unsigned n_Steps = 0;
  for (unsigned n = o.n_GetFirstKey(&o_Key); n != 0 && n_Steps < 20000; n = o.n_GetNextKey(&o_Key))
    ++n_Steps;
  v_Settle();
  for (unsigned n = o.n_GetLastKey(&o_Key); n != 0 && n_Steps < 40000; n = o.n_GetPreviousKey(&o_Key))
    ++n_Steps;
  v_Settle();
  for (unsigned n_Op = 0; n_Op < 12; ++n_Op)
  {
    const unsigned n_Key = (n_Seed * 31 + n_Op * 7) % 40;
    CT_Buffer o_Sought = o_KeyOf(o, n_Key);
    switch ((n_Seed >> (n_Op % 8)) % 4)
    {
    case 0:
    case 1:
      o.v_AddKey(&o_Sought, 1 + n_Op % 3);
      break;
    case 2:
      o.v_DeleteKey(&o_Sought, 1 + n_Op % 3);
      break;
    default:
      if (unsigned n_Ref = o.n_GetKey(&o_Sought); n_Ref != 0)
        o.v_DeleteKey(&o_Sought, n_Ref);
      break;
    }
    v_Settle();
  }
  if (b_Valid && !b_Damage)
    sv_Check(o.b_IsValid());
  o.v_Close();
  o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
  if (b_Valid && !b_Damage)
    sv_Check(!o_Errors.b_IsPending() && o.b_IsValid());
  o_Errors.v_ClearError();
  o.v_Close();
  return 0;
}

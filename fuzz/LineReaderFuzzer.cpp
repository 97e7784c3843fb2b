// Reads arbitrary bytes as text lines, 8-bit and UTF-16, through a file
// object with a small buffer (its size picked by the first byte). Every call
// must give a line of at most 1024 characters, take at least as many
// characters as it returns, return 0 only at the end, and together the calls
// must take the whole file (less a byte-order mark and an odd last byte).
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
template <class T_String, unsigned N_Width, class F_Read>
uint64_t n_ReadAll(CT_WinFile* pco_File, F_Read f_Read)
{
  uint64_t n_Taken = 0;
  T_String o_Line;
  while (const unsigned n_Result = f_Read(pco_File, &o_Line))
  {
    if (o_Line.vn_GetLength() > CT_File::sn_LinePiece || n_Result < o_Line.vn_GetLength() ||
        n_Result > o_Line.vn_GetLength() + 2)
      std::abort();
    n_Taken += n_Result;
  }
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending() || !o_Line.vb_IsEmpty() ||
      pco_File->n_GetPosition() + N_Width <= pco_File->n_GetSize())
    std::abort();
  return n_Taken;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // An anonymous file, named through /proc, so runs leave nothing behind.
  static const int sh_File = ::memfd_create("lines", MFD_CLOEXEC);
  static const std::string so_Path = "/proc/self/fd/" + std::to_string(sh_File);
  if (size == 0)
    return 0;
  const unsigned n_BufferSize = 1 + data[0];
  if (sh_File < 0 || ::ftruncate(sh_File, 0) != 0 ||
      ::pwrite(sh_File, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
    std::abort();
  const uint64_t n_Bytes = size - 1;

  CT_WinFile o_File(so_Path.c_str(), n_BufferSize);
  o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead);
  if (n_ReadAll<CT_CString, 1>(&o_File, [](CT_WinFile* p, CT_CString* o) { return p->n_ReadLineCSequential(o); }) !=
      n_Bytes)
    std::abort();

  o_File.vn_Seek(0);
  const bool b_Mark = n_Bytes >= 2 && ((data[1] == 0xFF && data[2] == 0xFE) || (data[1] == 0xFE && data[2] == 0xFF));
  const uint64_t n_Units =
    n_ReadAll<CT_UString, 2>(&o_File, [](CT_WinFile* p, CT_UString* o) { return p->n_ReadLineUSequential(o); });
  if (n_Units != n_Bytes / 2 - (b_Mark ? 1 : 0))
    std::abort();
  return 0;
}

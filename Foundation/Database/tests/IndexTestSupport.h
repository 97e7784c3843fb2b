// Helpers of the key index tests: key buffers of each key type, a fixture
// with a file folder, and reading a file's little-endian words.
#pragma once

#include "Foundation/Database/IndexFile/IndexFile.h"
#include "Foundation/Database/IndexFile/IndexFormatInt.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <cstring>
#include <string>

// A narrow key with its terminator.
inline CT_Buffer o_NarrowKey(const std::string& o)
{
  return CT_Buffer(o.c_str(), static_cast<unsigned>(o.size() + 1));
}
// A wide key with its terminator.
inline CT_Buffer o_WideKey(const std::u16string& o)
{
  return CT_Buffer(o.c_str(), static_cast<unsigned>(2 * (o.size() + 1)));
}
inline CT_Buffer o_BinaryKey(const std::string& o)
{
  return CT_Buffer(o.data(), static_cast<unsigned>(o.size()));
}
// A binary key of n bytes holding a big-endian number, so byte order is number order.
inline CT_Buffer o_NumberKey(uint32_t n_Value, unsigned n_Size)
{
  std::string o(n_Size, '\0');
  for (unsigned n = 0; n < 4 && n < n_Size; ++n)
    o[n_Size - 1 - n] = static_cast<char>(n_Value >> (8 * n));
  return o_BinaryKey(o);
}
inline std::string o_Bytes(const CT_Buffer& o)
{
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}
inline uint32_t n_Word(const std::string& o_File, size_t n_At)
{
  uint32_t n = 0;
  std::memcpy(&n, o_File.data() + n_At, 4);
  return n;
}
inline void v_SetWord(std::string& o_File, size_t n_At, uint32_t n)
{
  std::memcpy(o_File.data() + n_At, &n, 4);
}

class IndexTestFolder : public FileTestFolder
{
public:
  CT_WinFile o_Name(const std::string& o_File = "keys.iix") const { return CT_WinFile(o_Path(o_File).c_str()); }
};

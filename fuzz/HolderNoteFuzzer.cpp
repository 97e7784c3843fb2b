// Fuzz target for the reader of a TM's holder note.
//
// Input: the note's bytes. The clause is empty or a line of text that
// names a level from 1 to 5, never longer than the note allows, without
// control characters.
#include "Foundation/Database/Database/HolderNote.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string o_Clause = CT_HolderNote::so_Describe(std::string_view(reinterpret_cast<const char*>(data), size));
  if (o_Clause.empty())
    return 0;
  if (o_Clause.size() > CT_HolderNote::sn_MaxBytes || o_Clause.find(" at level ") == std::string::npos)
    std::abort();
  for (const char c : o_Clause)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      std::abort();
  return 0;
}

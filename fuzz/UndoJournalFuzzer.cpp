// Fuzz target for the reader of the undo journal.
//
// Input: the journal's bytes; where the input reaches the boot id, this
// boot's id is put there, so that the entries are read. Every entry read
// back must name file 0 or 1, hold 1 to 16384 bytes and lie below 2^32.
#include "Foundation/Database/Database/UndoJournal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  static const std::string so_Store = "/tmp/undo_journal_fuzzer." + std::to_string(::getpid());
  std::string o_Bytes(reinterpret_cast<const char*>(data), size);
  const std::string& o_Boot = CT_UndoJournal::so_BootId();
  if (o_Bytes.size() >= 16 + o_Boot.size())
    o_Bytes.replace(16, o_Boot.size(), o_Boot);
  std::ofstream(so_Store + ".jnl", std::ios::binary | std::ios::trunc) << o_Bytes;
  uint64_t n_Stamp = 0;
  if (size >= 16)
    std::memcpy(&n_Stamp, data + 8, 8);
  std::vector<CT_UndoJournal::st_Entry> aso;
  CT_UndoJournal o(std::u16string(so_Store.begin(), so_Store.end()));
  const bool b_Read = o.b_Read(n_Stamp, &aso);
  if (!b_Read && !aso.empty())
    std::abort();
  for (const CT_UndoJournal::st_Entry& so : aso)
    if (so.n_File > CT_UndoJournal::et_Table || so.ab_Bytes.empty() ||
        so.ab_Bytes.size() > CT_UndoJournal::sn_MaxEntry || so.n_Offset + so.ab_Bytes.size() > (uint64_t(1) << 32))
      std::abort();
  o.v_Remove();
  return 0;
}

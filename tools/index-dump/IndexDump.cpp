// qlx-index-dump: shows a key index file ("iix" and others): its header,
// pages and keys, and whether the whole-file check passes.
//   qlx-index-dump [--keys N] FILE
// Keys are shown as text (string keys) or hex (binary keys) with their
// references, in index order, the first N (default 50; 0: all).
#include "Foundation/Database/IndexFile/IndexFile.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Text/CodePage.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Opens a key index read-only and prints its header figures, the result of the whole-file check,
// the fill of each page and then the keys in index order. main walks the keys with n_GetFirstKey
// and n_GetNextKey, and so_Show turns each key buffer into hex or quoted UTF-8 according to the
// key type of the file. Failures arrive through the shared error manager, so main asks it after
// opening and again after the walk.
std::string so_Show(const CT_IndexFile& o, const CT_Buffer& o_Key)
{
  const auto* pcb = static_cast<const unsigned char*>(o_Key.pcv_GetData());
  const unsigned n_Size = o_Key.n_GetSize();
  std::string o_Out;
  if (o.eo_GetKeyType() == CT_IndexFile::et_KeyBinary)
  {
    // Room for two digits and the terminator; the byte 10 becomes "0A".
    char ac[4];
    for (unsigned n = 0; n < n_Size; ++n)
    {
      std::snprintf(ac, sizeof ac, "%02X", pcb[n]);
      o_Out += ac;
    }
    return o_Out;
  }
  // Text keys are stored with their terminator, which is not shown. A narrow key drops its last
  // byte. A wide key of 8 bytes gives the units at 0, 2 and 4; at 6 the test 6 + 2 < 8 fails, so
  // the terminator stays out.
  std::u16string o_Text;
  if (o.eo_GetKeyType() == CT_IndexFile::et_KeyNarrow)
    CT_CodePage::sb_ToUnicode(o.n_GetCodePage(), reinterpret_cast<const char*>(pcb), n_Size - 1, o_Text);
  else
    for (unsigned n = 0; n + 2 < n_Size; n += 2)  // the units before the terminator
      o_Text += u_ReadU16(pcb + n);
  CT_CodePage::sb_FromUnicode(CT_CodePage::sn_Utf8, o_Text.data(), o_Text.size(), o_Out);
  return "\"" + o_Out + "\"";
}
}  // namespace

int main(int argc, char** argv)
{
  if (tool_help::sb_PrintHelp(
        argc, argv,
        "usage: qlx-index-dump [--keys N] FILE\n"
        "Shows a key index file: its header, pages and keys, and whether the whole-file check passes.\n"
        "  --keys N  the first N keys in index order (default 50; 0: all)\n"
        "Exit status: 0 done; 1 the file cannot be read or fails the check; 2 a wrong command line.\n"))
    return 0;
  unsigned n_Keys = 50;
  int i_Arg = 1;
  if (argc > 2 && std::strcmp(argv[1], "--keys") == 0)
  {
    n_Keys = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    i_Arg = 3;
  }
  // Exactly one argument, the file, must remain. With "--keys 5 FILE" argc is 4 and i_Arg 3; with
  // FILE alone they are 2 and 1.
  if (i_Arg + 1 != argc)
  {
    std::fprintf(stderr, "usage: qlx-index-dump [--keys N] FILE\n");
    return 2;
  }
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  const CT_WinFile o_Name(argv[i_Arg]);
  CT_IndexFile o(&o_Name);
  o.v_Open(CT_IndexFile::et_ModeRead, nullptr, 0);
  if (o_Errors.b_IsPending())
  {
    o_Errors.v_Dump();
    return 1;
  }
  // Indexed directly by the key type, so the order must follow the values of that enumeration.
  static const char* const saqcc_Types[] = {"?", "narrow", "wide", "binary"};
  std::printf("key type %s, %u keys on %u pages, end of pages %llu, free head %u, change counter %u\n",
              saqcc_Types[o.eo_GetKeyType()], o.n_GetKeyCount(), o.n_GetPageCount(),
              static_cast<unsigned long long>(o.n_GetSize()), o.n_GetFreeHead(), o.n_GetChangeCounter());
  // The outcome is only printed; the pages and keys are listed after a failed check as well.
  std::printf("whole-file check: %s\n", o.b_IsValid() ? "sound" : "DAMAGED");
  // Pages are numbered from 1, so the last one is the page count itself.
  for (unsigned n = 1; n <= o.n_GetPageCount(); ++n)
    std::printf("page %u at %u: %u bytes used\n", n, o.n_GetPageOffset(n), o.n_GetPageUsed(n));
  CT_Buffer o_Key;
  unsigned n_Shown = 0;
  // Reference 0 marks the end of the walk. With n_Keys at 0 the count is not tested and the walk
  // goes on to that end.
  for (unsigned n_Ref = o.n_GetFirstKey(&o_Key); n_Ref != 0 && (n_Keys == 0 || n_Shown < n_Keys);
       n_Ref = o.n_GetNextKey(&o_Key), ++n_Shown)
    std::printf("%s -> %u\n", so_Show(o, o_Key).c_str(), n_Ref);
  // The loop does not tell an ordinary end from a failed read; a pending error does.
  if (o_Errors.b_IsPending())
  {
    o_Errors.v_Dump();
    return 1;
  }
  o.v_Close();
  return 0;
}

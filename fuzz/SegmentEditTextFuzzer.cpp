// The stored segment text as the Edit TU dialog shows and saves it: decoded
// in its language's code page, checked for unbalanced braces, encoded back.
// Input: one byte choosing the page (1252, 1251, 932, 936), then the stored
// bytes. The brace check answers -1 or a position inside the text; for the
// single-byte pages one round of decoding and encoding settles the text.
#include "FuzzSupport.h"

#include "Dialogs/EditTU.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  if (n_Size < 1)
    return 0;
  static constexpr unsigned san_Pages[] = {1252, 1251, 932, 936};
  const unsigned n_Page = san_Pages[pb_Data[0] % 4];
  const bool b_DBCS = n_Page == 932 || n_Page == 936;
  const std::string_view o_Stored(reinterpret_cast<const char*>(pb_Data + 1), n_Size - 1);
  const int i_Brace = CT_DialogEditTU::si_FindUnmatchedBrace(o_Stored, b_DBCS ? n_Page : 0);
  sv_Check(i_Brace >= -1 && i_Brace < static_cast<int>(o_Stored.size()));
  if (i_Brace >= 0)
    sv_Check(o_Stored[static_cast<size_t>(i_Brace)] == '{' || o_Stored[static_cast<size_t>(i_Brace)] == '}');
  const std::u16string o_Shown = CT_DialogEditTU::so_Decode(o_Stored, n_Page, b_DBCS);
  const std::string o_Saved = CT_DialogEditTU::so_Encode(o_Shown, n_Page, b_DBCS);
  if (!b_DBCS)
    sv_Check(CT_DialogEditTU::so_Encode(CT_DialogEditTU::so_Decode(o_Saved, n_Page, false), n_Page, false) == o_Saved);
  return 0;
}

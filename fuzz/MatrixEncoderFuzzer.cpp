// Fuzz target for the fuzzy index's encoders on arbitrary sentences.
//
// The first byte picks the encoder: 0..3 the Japanese, Chinese, Thai and
// Korean script encoders over the rest as UTF-16 (little-endian pairs),
// with a character limit and a buffer size from the next two bytes; 4 a
// character n-gram set with the size, switches and buffer size of the next
// three bytes, a mapping read from the following bytes (input byte, symbol
// count 0..3 with bit 4 set, else no mapping; symbols) up to a 0xFF byte, and the rest as text.
// Every key must fit its buffer and lie below the encoder's feature count,
// and a sorted key must ascend strictly.
#include "FuzzSupport.h"
#include "Foundation/Database/Matrix/Encoders/MatrixCharSet.h"
#include "Foundation/Database/Matrix/Encoders/ScriptMatrixEncoders.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
void sv_CheckKey(const std::vector<unsigned>& an, unsigned n, unsigned n_Max, unsigned n_Used, bool b_Sorted)
{
  sv_Check(n <= n_Max);
  for (unsigned k = 0; k < n; ++k)
  {
    sv_Check(an[k] < n_Used);
    sv_Check(!b_Sorted || k == 0 || an[k - 1] < an[k]);
  }
}

void sv_Script(unsigned n_Encoder, const uint8_t* data, size_t size)
{
  if (size < 2)
    return;
  const unsigned n_Limit = data[0] == 0xFF ? CT_MatrixEncoder::sn_NoLimit : data[0];
  const unsigned n_Max = data[1];
  std::u16string o_Text;
  for (size_t n = 2; n + 1 < size; n += 2)
    o_Text += static_cast<char16_t>(data[n] | (data[n + 1] << 8));
  std::unique_ptr<CT_MatrixEncoder> po;
  switch (n_Encoder)
  {
  case 0:
    po = std::make_unique<CT_JapaneseMatrixEncoder>();
    break;
  case 1:
    po = std::make_unique<CT_ChineseMatrixEncoder>();
    break;
  case 2:
    po = std::make_unique<CT_ThaiMatrixEncoder>();
    break;
  default:
    po = std::make_unique<CT_KoreanMatrixEncoder>();
    break;
  }
  const CT_UString o_String(o_Text);
  std::vector<unsigned> an(n_Max + 1u);
  for (int i_Sorted = 0; i_Sorted < 2; ++i_Sorted)
  {
    const unsigned n = po->vn_ComputeKey(&o_String, an.data(), n_Max, n_Limit, i_Sorted);
    sv_CheckKey(an, n, n_Max, po->vn_GetUsedFeatures(), i_Sorted != 0);
  }
}

void sv_NGram(const uint8_t* data, size_t size)
{
  if (size < 3)
    return;
  CT_MatrixCharSet o_Set(data[0] & 7u);
  const int i_Boundary = data[1] & 1;
  const int i_StepOne = (data[1] >> 1) & 1;
  const unsigned n_Max = data[2] * 8u;
  size_t n = 3;
  while (n + 1 < size && data[n] != 0xFF)
  {
    const char c_Byte = static_cast<char>(data[n]);
    const unsigned n_Count = data[n + 1] & 3u;
    const bool b_Mapped = (data[n + 1] & 4u) != 0;  // else the byte keeps no mapping
    n += 2;
    std::string o_Symbols;
    for (unsigned k = 0; k < n_Count && n < size; ++k, ++n)
      o_Symbols += static_cast<char>(data[n]);
    if (b_Mapped)
      o_Set.v_AddChar(c_Byte, o_Symbols.c_str());
  }
  const std::string o_Text(reinterpret_cast<const char*>(data) + std::min(n + 1, size),
                           reinterpret_cast<const char*>(data) + size);
  std::vector<unsigned> an(n_Max + 1u);
  for (int i_Sorted = 0; i_Sorted < 2; ++i_Sorted)
  {
    const unsigned n_Count = o_Set.n_Encode(o_Text.c_str(), an.data(), n_Max, i_Sorted, i_Boundary, i_StepOne);
    sv_CheckKey(an, n_Count, n_Max, o_Set.n_GetNrFeatures(), i_Sorted != 0);
  }
  // A copy encodes alike.
  CT_MatrixCharSet o_Copy(o_Set);
  std::vector<unsigned> an_Copy(n_Max + 1u);
  const unsigned n_Count = o_Set.n_Encode(o_Text.c_str(), an.data(), n_Max, 0, i_Boundary, i_StepOne);
  sv_Check(o_Copy.n_Encode(o_Text.c_str(), an_Copy.data(), n_Max, 0, i_Boundary, i_StepOne) == n_Count);
  for (unsigned k = 0; k < n_Count; ++k)
    sv_Check(an[k] == an_Copy[k]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > 4096)
    return 0;
  if (data[0] % 5 < 4)
    sv_Script(data[0] % 5, data + 1, size - 1);
  else
    sv_NGram(data + 1, size - 1);
  return 0;
}

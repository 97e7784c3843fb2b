// Reads arbitrary bytes as a term recognition result array. A result that
// reads must write back to the same bytes.
#include "FuzzSupport.h"

#include "GUI/Shell/GlossariaResult.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb_Data, size_t n_Size)
{
  st_TermResult so;
  if (sb_ParseTermResult({pb_Data, n_Size}, &so))
  {
    const std::vector<uint8_t> ab = so_MakeTermResult(so);
    sv_Check(ab.size() == n_Size && std::equal(ab.begin(), ab.end(), pb_Data));
  }
  return 0;
}

// Fuzz target for the reader of the reorganisation marker.
//
// Input: the marker's bytes. A marker that decodes must encode to the same
// bytes (the format has one spelling of each marker); one that does not
// must leave the output untouched.
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 4096)
    return 0;
  CT_ReorganizeMarker::st_Marker so_Marker;
  so_Marker.o_Target = "untouched";
  const CT_ReorganizeMarker::st_Marker so_Before = so_Marker;
  if (!CT_ReorganizeMarker::sb_Decode(data, size, &so_Marker))
  {
    if (!(so_Marker == so_Before))
      std::abort();
    return 0;
  }
  const auto ab = CT_ReorganizeMarker::sab_Encode(so_Marker);
  if (ab.size() != size || std::memcmp(ab.data(), data, size) != 0)
    std::abort();
  return 0;
}

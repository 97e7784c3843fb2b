// Reads compiled resource bytes of each kind. A dialog-language module is
// loaded from disk and may be damaged or foreign, so every reader must
// refuse bad bytes without reading past their end. Input: a selector byte
// (which kind's reader), then the bytes. Accepted bytes are checked against
// what the reader promises: menus no deeper than their limit, pictures
// inside the input.
#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Basis/Services/Resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
uint32_t n_Depth(const std::vector<st_ResourceMenuItem>& ao_Items)
{
  uint32_t n = 0;
  for (const st_ResourceMenuItem& o : ao_Items)
    n = std::max(n, n_Depth(o.ao_Items));
  return n + 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > 65536)
    return 0;
  static const uint16_t san_Kinds[] = {sn_ResourceCursor, sn_ResourceBitmap, sn_ResourceIcon,
                                       sn_ResourceMenu,   sn_ResourceDialog, sn_ResourceAccelerators};
  const uint16_t n_Kind = san_Kinds[data[0] % 6];
  const unsigned char* qcb = data + 1;
  const size_t n_Size = size - 1;
  const uint32_t n_Checked = n_CheckResource(n_Kind, qcb, n_Size);
  if (n_Checked != 0 && n_Checked != sn_ResourceDataNotFound)
    std::abort();
  if (n_Kind == sn_ResourceMenu)
  {
    std::vector<st_ResourceMenuItem> ao;
    if (n_ReadResourceMenu(qcb, n_Size, &ao) == 0 && n_Depth(ao) > sn_MenuMaxDepth + 1)
      std::abort();
  }
  else if (n_Kind != sn_ResourceDialog && n_Kind != sn_ResourceAccelerators)
  {
    st_ResourcePicture o;
    if (n_ReadResourcePicture(n_Kind, qcb, n_Size, &o) == 0 &&
        (o.qcb_File < qcb || o.qcb_File + o.n_Size != qcb + n_Size))
      std::abort();
  }
  return 0;
}

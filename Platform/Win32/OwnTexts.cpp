#include "Platform/Win32/OwnTexts.h"

#include "Platform/Basis/Services/LoadString.h"

namespace qlx_win32
{
namespace
{
// Any object of this library names the module that holds its own table.
constexpr char kc_Anchor = 0;
}  // namespace

std::u16string o_OwnText(HINSTANCE h_Module, et_OwnText e_Id)
{
  uint32_t n_Length = 0;
  const char16_t* qcuz_Text = CT_LoadString::sqcuz_FindString(h_Module, e_Id, &n_Length);
  if (qcuz_Text == nullptr || n_Length == 0)
    qcuz_Text = CT_LoadString::sqcuz_FindString(CT_LoadString::sh_GetModuleOfAddress(&kc_Anchor), e_Id, &n_Length);
  return qcuz_Text != nullptr ? std::u16string(qcuz_Text, n_Length) : std::u16string();
}
}  // namespace qlx_win32

// The texts of the setup block set by kind (TranslationMemory.h): the four
// passwords, the name, the copyright notice and the description.
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <string>

namespace
{
// Sets one text of the setup block in memory, chosen by kind; storing it is left to a later write
// of the setup. Each text is first brought to UTF-16, a null one becoming empty, and then to the
// 8-bit form of its fixed field. Passwords go through the checked conversion and can be refused,
// while the other texts are cut to fit.
std::u16string so_Wide(const CT_String* pcco_Text)
{
  if (pcco_Text == nullptr)
    return {};
  CT_UString o;
  o.v_Set(pcco_Text);
  return std::u16string(o.o_GetText());
}

// 8-bit text cut to n_Width - 1 characters, the rest of the field zeros.
template <size_t N>
void sv_SetNarrowText(char (&ac_Field)[N], const CT_String* pcco_Text)
{
  std::u16string o_Text = so_Wide(pcco_Text);
  if (o_Text.size() > N - 1)
    o_Text.resize(N - 1);
  const CT_UString o_Given(o_Text);
  CT_CString o_Stored;
  o_Stored.v_Set(&o_Given);
  // Limited a second time, because the converted text may need more bytes than it had UTF-16
  // units.
  const size_t n_Length = std::min<size_t>(o_Stored.vn_GetLength(), N - 1);
  std::fill(std::copy_n(o_Stored.qccz_GetString(), n_Length, ac_Field), std::end(ac_Field), '\0');
}
}  // namespace

bool CT_TranslationMemory::b_SetSetupText(unsigned n_Kind, const CT_String* pcco_Text)
{
  std::u16string o_Text = so_Wide(pcco_Text);
  switch (n_Kind)
  {
  case es_ReadOnlyPassword:
  case es_ReadWritePassword:
  case es_MaintenancePassword:
  case es_SuperuserPassword:
  {
    // A password of 20 units is cut to its first 14 rather than refused for its length.
    if (o_Text.size() > 14)
      o_Text.resize(14);
    // The maintenance kind is kept in the slot named exclusive. The last arm can only mean the
    // superuser, as the case labels let no other kind in.
    char(&ac_Slot)[15] = n_Kind == es_ReadOnlyPassword      ? m_so_Setup.ac_ReadOnlyPassword
                         : n_Kind == es_ReadWritePassword   ? m_so_Setup.ac_ReadWritePassword
                         : n_Kind == es_MaintenancePassword ? m_so_Setup.ac_ExclusivePassword
                                                            : m_so_Setup.ac_SuperuserPassword;
    return CT_TMSetupBlock::sb_SetPassword(ac_Slot, o_Text);
  }
  case es_Name:
    sv_SetNarrowText(m_so_Setup.ac_Name, pcco_Text);
    return true;
  case es_Copyright:
    sv_SetNarrowText(m_so_Setup.ac_Copyright, pcco_Text);
    return true;
  case es_Description:
    sv_SetNarrowText(m_so_Setup.ac_Description, pcco_Text);
    return true;
  default:
    return false;
  }
}

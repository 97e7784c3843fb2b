// Language tests and the user list of a TM (TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

#include "Platform/Basis/Containers/Buffer.h"

namespace
{
// A sub-language below 3 asks for any sub-language of the primary.
constexpr unsigned sn_AnySubBelow = 3;
constexpr unsigned sn_UserListResource = 5;

bool sb_Matches(unsigned n_Primary, unsigned* pn_Sub, unsigned n_EntryPrimary, unsigned n_EntrySub)
{
  if (n_Primary != n_EntryPrimary || pn_Sub == nullptr)
    return false;
  if (*pn_Sub >= sn_AnySubBelow && *pn_Sub != n_EntrySub)
    return false;
  *pn_Sub = n_EntrySub;
  return true;
}
}  // namespace

bool CT_TranslationMemory::b_IsSourceLanguage(unsigned n_Primary, unsigned* pn_Sub) const
{
  return sb_Matches(n_Primary, pn_Sub, n_GetSourcePrimary(), n_GetSourceSub());
}

const st_TMLanguage* CT_TranslationMemory::pcso_GetCurrentTarget() const
{
  const int i = m_i_CurrentTarget < 0 ? 0 : m_i_CurrentTarget;
  return &m_so_Setup.aso_Targets[static_cast<unsigned>(i) % st_TMSetup::sn_MaxTargets];
}

bool CT_TranslationMemory::b_IsTargetLanguage(unsigned n_Primary, unsigned* pn_Sub) const
{
  const st_TMLanguage* pcso = pcso_GetCurrentTarget();
  return sb_Matches(n_Primary, pn_Sub, pcso->n_Primary, pcso->n_Sub);
}

void CT_TranslationMemory::v_ReadUserList()
{
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  CT_Buffer o_Bytes;
  pcco_GetDataFile()->vv_GetResource(sn_UserListResource, &o_Bytes);
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
  // A UTF-16 string resource: 16-bit units, the terminator included.
  const unsigned n_Units = o_Bytes.n_GetSize() / 2;
  std::u16string o_Text(n_Units, u'\0');
  for (unsigned n = 0; n < n_Units; ++n)
  {
    const auto* pcb = static_cast<const unsigned char*>(o_Bytes.pcv_GetData()) + 2 * n;
    o_Text[n] = static_cast<char16_t>(pcb[0] | pcb[1] << 8);
  }
  const size_t n_End = o_Text.find(u'\0');
  if (n_End != std::u16string::npos)
    o_Text.resize(n_End);
  const CT_UString o_List(o_Text);
  m_pco_Users->v_String2Map(&o_List, su_ListSeparator);
}

// Language tests and the user list of a TM (TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// A sub-language below 3 asks for any sub-language of the primary.
constexpr unsigned sn_AnySubBelow = 3;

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
  v_ReadUserListLocked();
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

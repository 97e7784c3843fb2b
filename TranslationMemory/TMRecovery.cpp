// CT_TranslationMemory: what keeps a kill from leaving a TM half made or
// half changed: create builds the TM beside and switches it into place, and
// the last step of an open mends what a killed writer left (contracts in
// TranslationMemory.h).
#include "TranslationMemory/TranslationMemory.h"

#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/Records/RecordManager.h"

void CT_TranslationMemory::v_Create(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  QLX_RETURN_IF_ERROR();
  vv_Close();
  QLX_RETURN_IF_ERROR();
  CT_UString o_Temporary;
  if (!b_ReserveBeside(&o_Temporary))
    return QLX_ADD_LOCATION();
  const CT_WinFile o_Name(o_Temporary.qcuz_GetString());
  // The new TM takes everything this object was given for it.
  CT_TranslationMemory o_New(&o_Name, this);
  const auto v_Build = [&] {
    o_New.vv_Create(eo_Primary, eo_Sub, CT_Matrix::et_SourceMapped, 0, sn_RecordHeaderSize, sn_BlockSize,
                    sn_ResourceCount);
    if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
      o_New.vv_Close();
  };
  if (!b_BuildInPlace(o_Temporary, v_Build))
    return QLX_ADD_LOCATION();
  // Open as the create leaves it: exclusively, as superuser.
  v_ReadSetupRecord();
  QLX_RETURN_IF_ERROR();
  const CT_CString o_Password(m_so_Setup.ac_SuperuserPassword);
  v_Open(si_LevelSuperuser, &o_Password);
}

void CT_TranslationMemory::v_OpenPastDamage(int i_Level, const CT_String* pcco_Password)
{
  if (auto* pco_File = dynamic_cast<CT_MorvexDataFile*>(pcco_GetDataFile()))
    pco_File->pcco_GetRecordManager()->v_SetReadPastDamage(true);
  v_Open(i_Level, pcco_Password);
}

bool CT_TranslationMemory::b_IsDataDamaged() const
{
  const auto* pcco_File = dynamic_cast<const CT_MorvexDataFile*>(pcco_GetDataFile());
  return pcco_File && pcco_File->pcco_GetRecordManager()->b_IsDamaged();
}

bool CT_TranslationMemory::b_WritesNothing() const
{
  return b_IsDataDamaged() || b_IsIndexDamaged();
}

void CT_TranslationMemory::v_SettleAfterOpen(int i_Level)
{
  QLX_RETURN_IF_ERROR();
  if (b_WritesNothing())
    return;
  // A rebuild learns thousands of rows in the time a few hundred single
  // row adds take: an exclusive open keys what lacks its key, then learns
  // what lacks its row in one rebuild.
  if (!b_IsExclusive())
    return v_SettleAfterKill(i_Level >= si_LevelReadWrite);
  v_SettleAfterKill(false);
  const unsigned n_Behind = n_GetRowsBehind();
  QLX_RETURN_IF_ERROR();
  if (n_Behind != 0)
    v_FinishPartialAdds();
}

void CT_TranslationMemory::v_OpenForRepair(int i_Level, const CT_String* pcco_Password)
{
  // A damaged data file gives what it can: its setup and every record
  // whose own entry checks.
  if (auto* pco_File = dynamic_cast<CT_MorvexDataFile*>(pcco_GetDataFile()))
    pco_File->pcco_GetRecordManager()->v_SetReadPastDamage(true);
  m_b_ForRepair = true;
  v_Open(i_Level, pcco_Password);
  m_b_ForRepair = false;
}

// CT_MatrixDatabase: a damaged identity index answered for by the data file
// (the contract is in MatrixDatabase.h). Every record carries its source,
// so its identity key can be made again: one walk of the data file hashes
// every record's key into a sorted list in memory, which then stands in
// for the index in exact searches and in the count, until a repair
// rebuilds the index.
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/IndexFile/IndexFile.h"
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <string>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// "the file ... is damaged" without the tag word: the damage as the caller
// names it.
std::u16string so_Damaged(const std::u16string& o_Path)
{
  return std::u16string(
    CT_DatabaseError::so_DropTag(CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged, o_Path)));
}
}  // namespace

void CT_MatrixDatabase::v_CheckIdentity(bool b_Count)
{
  if (!m_pco_IdentityMap || !m_pco_DataFile || m_b_Exclusive || b_IsIdentityDamaged())
    return;
  if (!b_Lock(CT_DatabaseFile::et_LockRead))
    return QLX_ADD_LOCATION();
  // An index that does not open (header, page table) names its own damage;
  // one that opens is read whole, or its keys counted against the records.
  std::u16string o_Damage;
  m_pco_IdentityMap->v_Lock(CT_DatabaseFile::et_LockRead);
  if (const st_Error* pso = o_Errors.pso_GetError())
  {
    if (!sb_IsDamage(pso->n_Code) && pso->n_Code != CT_IndexFile::sn_ErrorNotIndex)
    {
      QLX_ADD_LOCATION();
      return v_UnlockDataFile();
    }
    o_Damage = CT_DatabaseError::so_DropTag(o_Errors.qcuz_GetErrorMessage());
    o_Errors.v_ClearError();
  }
  else
  {
    const std::u16string o_Path(m_pco_IdentityMap->pcco_GetFile()->o_GetPath().o_GetText());
    const auto* pcco_Index = dynamic_cast<const CT_MorvexIndexFile*>(m_pco_IdentityMap->pcco_GetIndexFile());
    if (!b_Count && pcco_Index != nullptr && !pcco_Index->pco_GetIndex()->b_IsValid())
      o_Damage = so_Damaged(o_Path);
    const unsigned n_Keys = b_Count ? m_pco_IdentityMap->pcco_GetIndexFile()->vn_GetKeyCount() : 0;
    const unsigned n_Records = m_pco_DataFile->vn_GetRecordCount();
    if (o_Errors.b_IsPending())
    {
      o_Errors.v_ClearError();
      o_Damage = so_Damaged(o_Path);
    }
    else if (b_Count && n_Keys != n_Records)
    {
      const std::string o_Counts =
        ": it holds " + std::to_string(n_Keys) + " keys for " + std::to_string(n_Records) + " records";
      o_Damage = o_Path + std::u16string(o_Counts.begin(), o_Counts.end());
    }
    m_pco_IdentityMap->v_Unlock();
  }
  if (!o_Damage.empty())
  {
    m_o_IdentityDamage = o_Damage;
    v_ReadIdentityFromData();
  }
  v_UnlockDataFile();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_MatrixDatabase::v_ReadIdentityFromData()
{
  m_an_IdentityFromData.clear();
  m_n_IdentityRecords = m_pco_DataFile->vn_GetRecordCount();
  const std::unique_ptr<CT_MatrixRecord> po = vpo_NewRecord();
  if (!po)
    return;
  // A damaged record is stepped over (the walk's robust mode): it is no
  // unit either lookup could find.
  CT_Buffer o_Bytes;
  for (unsigned n_Id = m_pco_DataFile->vn_GetNextRecord(0, &o_Bytes, 1); n_Id != 0 && !o_Errors.b_IsPending();
       n_Id = m_pco_DataFile->vn_GetNextRecord(n_Id, &o_Bytes, 1))
  {
    po->vv_SetRecord(&o_Bytes);
    const CT_String* pcco_Key = o_Errors.b_IsPending() ? nullptr : po->vpcco_GetIdentityKey();
    if (o_Errors.b_IsPending() || pcco_Key == nullptr)
    {
      o_Errors.v_ClearError();
      continue;
    }
    m_an_IdentityFromData.push_back(uint64_t{CT_IdentityMap::sn_Hash(pcco_Key)} << 32 | n_Id);
  }
  std::sort(m_an_IdentityFromData.begin(), m_an_IdentityFromData.end());
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

unsigned CT_MatrixDatabase::n_SearchIdentity(CT_MatrixHits* pco_Hits, const CT_String* pcco_Key)
{
  if (m_o_IdentityDamage.empty())
    return m_pco_IdentityMap->n_Search(pco_Hits, pcco_Key);
  pco_Hits->v_Set();
  // Records another process added since the walk are walked for too.
  if (m_pco_DataFile->vn_GetRecordCount() != m_n_IdentityRecords)
    v_ReadIdentityFromData();
  QLX_RETURN_IF_ERROR(0);
  const uint64_t n_Hash = CT_IdentityMap::sn_Hash(pcco_Key);
  unsigned n_Position = 0;
  for (auto it = std::lower_bound(m_an_IdentityFromData.begin(), m_an_IdentityFromData.end(), n_Hash << 32);
       it != m_an_IdentityFromData.end() && *it >> 32 == n_Hash && n_Position < pco_Hits->n_GetMaxHits(); ++it)
  {
    ++n_Position;
    pco_Hits->v_SetScoreAt(100, n_Position);
    pco_Hits->v_SetRowAt(0, n_Position);
    pco_Hits->v_SetReferenceAt(static_cast<unsigned>(*it), n_Position);
    pco_Hits->v_SetHits(n_Position);
  }
  return n_Position;
}

unsigned CT_MatrixDatabase::n_CountIdentity()
{
  if (m_o_IdentityDamage.empty())
  {
    const unsigned n = m_pco_IdentityMap->pcco_GetIndexFile()->vn_GetKeyCount();
    QLX_RETURN_IF_ERROR(0);
    return n;
  }
  if (!b_Lock(CT_DatabaseFile::et_LockRead))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  if (m_pco_DataFile->vn_GetRecordCount() != m_n_IdentityRecords)
    v_ReadIdentityFromData();
  v_UnlockDataFile();
  QLX_RETURN_IF_ERROR(0);
  return static_cast<unsigned>(m_an_IdentityFromData.size());
}

bool CT_MatrixDatabase::b_RefuseForIdentityDamage()
{
  if (m_o_IdentityDamage.empty())
    return false;
  o_Errors.v_SetErrorText(CT_DatabaseError::sn_Damaged,
                          CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged,
                                                      m_pco_IdentityMap->pcco_GetFile()->o_GetPath().o_GetText()));
  QLX_ADD_LOCATION();
  return true;
}

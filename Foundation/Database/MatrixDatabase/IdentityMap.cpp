/*
 * Stores text hashes as 4-byte index keys and finds the references under them. Adds, deletes and
 * searches share the key buffer m_o_Key, which a search's walk also overwrites with the keys it
 * meets. Index failures stay in the error manager, where the callers look for them.
 */
#include "Foundation/Database/MatrixDatabase/IdentityMap.h"

#include "Platform/Basis/Containers/HashFunction.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <cstring>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Read(const void* pv)
{
  // Copied bytewise, since a key's address need not be aligned for a 32-bit read.
  uint32_t n = 0;
  std::memcpy(&n, pv, sizeof n);
  return n;
}
}  // namespace

CT_IdentityMap::CT_IdentityMap(CT_DatabaseIndexFile* pco_Index) : m_pco_Index(pco_Index) {}

CT_IdentityMap::~CT_IdentityMap() = default;

int CT_IdentityMap::si_Compare(const void* pv_First, const void* pv_Second)
{
  const uint32_t n_First = sn_Read(pv_First), n_Second = sn_Read(pv_Second);
  // Compared, not subtracted: 1 minus 4294967295 wraps to 2 and would order the smaller key last.
  return n_First > n_Second ? 1 : n_First < n_Second ? -1 : 0;
}

uint32_t CT_IdentityMap::sn_Hash(const CT_String* pcco_Text)
{
  // A null text fails both casts and is hashed as an empty wide string.
  if (const auto* pcco_Narrow = dynamic_cast<const CT_CString*>(pcco_Text))
    return CT_HashFunction::sn_HashCaseQCZ(pcco_Narrow->qccz_GetString(), -1);
  if (const auto* pcco_Wide = dynamic_cast<const CT_UString*>(pcco_Text))
    return CT_HashFunction::sn_HashCaseQUZ(pcco_Wide->qcuz_GetString(), -1);
  CT_UString o_Wide;
  if (pcco_Text != nullptr)
    o_Wide.vv_Append(*pcco_Text);
  return CT_HashFunction::sn_HashCaseQUZ(o_Wide.qcuz_GetString(), -1);
}

uint32_t CT_IdentityMap::n_MakeKey(const CT_String* pcco_Text)
{
  const uint32_t n_Hash = sn_Hash(pcco_Text);
  v_SetKey(n_Hash);
  return n_Hash;
}

void CT_IdentityMap::v_SetKey(uint32_t n_Hash)
{
  m_o_Key.v_Set(&n_Hash, sizeof n_Hash, m_o_Key.n_GetGrowth());
}

void CT_IdentityMap::v_Create()
{
  m_pco_Index->vv_Create(4u, 1);
}

void CT_IdentityMap::v_Open(CT_DatabaseFile::et_Lock eo_Level)
{
  m_pco_Index->vv_Open(eo_Level);
}

void CT_IdentityMap::v_Close()
{
  // The set's failed create closes its map even when the index was never opened.
  if (m_pco_Index->vb_IsOpen())
    m_pco_Index->vv_Close(1);
}

void CT_IdentityMap::v_Flush()
{
  if (m_pco_Index->vb_IsOpen())
    m_pco_Index->vv_Flush();
}

void CT_IdentityMap::v_Lock(CT_DatabaseFile::et_Lock eo_Level)
{
  m_pco_Index->vb_Lock(eo_Level, CT_DatabaseFile::sn_LockTries, CT_DatabaseFile::sn_LockWaitMs);
}

void CT_IdentityMap::v_Unlock()
{
  m_pco_Index->vv_Unlock();
}

void CT_IdentityMap::v_AddReference(const CT_String* pcco_Text, unsigned n_Reference)
{
  v_AddHashReference(sn_Hash(pcco_Text), n_Reference);
}

void CT_IdentityMap::v_AddHashReference(uint32_t n_Hash, unsigned n_Reference)
{
  v_SetKey(n_Hash);
  m_pco_Index->vv_AddKey(&m_o_Key, n_Reference);
}

void CT_IdentityMap::v_DeleteReference(const CT_String* pcco_Text, unsigned n_Reference)
{
  n_MakeKey(pcco_Text);
  // Several records can share a hash, so the reference picks the entry to remove.
  m_pco_Index->vv_DeleteKey(&m_o_Key, n_Reference);
}

unsigned CT_IdentityMap::n_Search(CT_MatrixHits* pco_Hits, const CT_String* pcco_Text)
{
  // Cleared before the lock, so a refused lock leaves no hits of an earlier search.
  pco_Hits->v_Set();
  const uint32_t n_Hash = n_MakeKey(pcco_Text);
  // One lock around the walk: a lock per call would reopen the index and
  // lose its place after the first hit.
  if (!m_pco_Index->vb_Lock(CT_DatabaseFile::et_LockRead, CT_DatabaseFile::sn_LockTries,
                            CT_DatabaseFile::sn_LockWaitMs))
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  unsigned n_Position = 0;
  // The key read back is checked at each step, or the walk would run on into the next hash. With
  // room for 2 hits and references 5, 9 and 12 under the hash, 12 is fetched but not stored.
  for (unsigned n_Reference = m_pco_Index->vn_GetKey(&m_o_Key);
       n_Reference != 0 && !o_Errors.b_IsPending() && m_o_Key.n_GetSize() == 4 &&
       sn_Read(m_o_Key.pcv_GetData()) == n_Hash && n_Position < pco_Hits->n_GetMaxHits();
       n_Reference = m_pco_Index->vn_GetNextKey(&m_o_Key))
  {
    // Hit positions count from 1, so the last one is also the number stored.
    ++n_Position;
    pco_Hits->v_SetScoreAt(100, n_Position);
    pco_Hits->v_SetRowAt(0, n_Position);
    pco_Hits->v_SetReferenceAt(n_Reference, n_Position);
    pco_Hits->v_SetHits(n_Position);
  }
  m_pco_Index->vv_Unlock();
  // A broken walk ends the loop just as a finished one does; only the pending error tells them
  // apart, and it is read after the unlock to catch that call's failure too.
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  return n_Position;
}

void CT_IdentityMap::v_GetEntries(std::vector<uint64_t>* pan_Entries)
{
  pan_Entries->clear();
  if (!m_pco_Index->vb_Lock(CT_DatabaseFile::et_LockRead, CT_DatabaseFile::sn_LockTries,
                            CT_DatabaseFile::sn_LockWaitMs))
    return QLX_ADD_LOCATION();
  CT_Buffer o_Key;
  // The hash is widened before the shift, which would not fit 32 bits: hash 2 with reference 7
  // gives 8589934599.
  for (unsigned n_Reference = m_pco_Index->vn_GetFirstKey(&o_Key);
       n_Reference != 0 && !o_Errors.b_IsPending() && o_Key.n_GetSize() == 4;
       n_Reference = m_pco_Index->vn_GetNextKey(&o_Key))
    pan_Entries->push_back(uint64_t{sn_Read(o_Key.pcv_GetData())} << 32 | n_Reference);
  m_pco_Index->vv_Unlock();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_IdentityMap::v_Delete()
{
  m_pco_Index->vv_Delete();
}

void CT_IdentityMap::v_Rename(const CT_String* pcco_Name)
{
  // A failure stays pending, and from it the set's rename knows to give the matrix files their old
  // name back.
  m_pco_Index->vv_Rename(pcco_Name);
}

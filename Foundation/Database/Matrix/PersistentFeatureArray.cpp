// The spill file of a combined rebuild: records written, read back, dropped.
#include "Foundation/Database/Matrix/PersistentFeatureArray.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"

#include <cstring>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
}  // namespace

CT_PersistentFeatureArray::~CT_PersistentFeatureArray()
{
  v_Exit();
}

// The shortest length starts at the largest 32-bit value so that the first row written replaces
// it. Clearing the reading flag here is what makes the array writable again after a rewind.
void CT_PersistentFeatureArray::v_Init()
{
  m_n_Count = 0;
  m_n_Shortest = 0xFFFFFFFF;
  m_n_Longest = 0;
  m_b_Reading = false;
  m_b_AtEnd = false;
  m_n_UserRecordSize = 0;
  m_n_Bytes = 0;
  m_ab_Gathered.clear();
}

// Records still gathered in memory are dropped, not written: the file has no name, so nothing
// could read them after the close.
void CT_PersistentFeatureArray::v_Close()
{
  m_ab_Gathered.clear();
  if (b_IsOpen())
    vv_Close();
}

bool CT_PersistentFeatureArray::b_Open(unsigned n_UserRecordSize)
{
  v_Close();
  v_Init();
  // The file never has a name: it lives on its descriptor, and the system
  // frees it when the descriptor goes, even when the process is killed.
  // Messages name it as the folder's "$QLX.pfa".
  CT_UString o_Name;
  CT_FileSystem::sv_GetTemporaryFolder(&o_Name);
  o_Name.vv_Append(CT_UString(u"$QLX.pfa"));
  vv_Set(&o_Name, sn_BufferSize);
  v_OpenUnnamed();
  QLX_RETURN_IF_ERROR(false);
  m_n_UserRecordSize = n_UserRecordSize;
  m_ab_Gathered.reserve(sn_BufferSize);
  return true;
}

// The buffer is emptied before the error check, so a failed write is not tried again with the same
// records.
bool CT_PersistentFeatureArray::b_WriteGathered()
{
  if (m_ab_Gathered.empty())
    return true;
  vn_Write(m_ab_Gathered.data(), static_cast<unsigned>(m_ab_Gathered.size()));
  m_ab_Gathered.clear();
  QLX_RETURN_IF_ERROR(false);
  return true;
}

bool CT_PersistentFeatureArray::b_Write(unsigned n, const uint32_t* pn_Features, const void* pv_UserRecord)
{
  // A row without features counts towards the shortest and longest lengths but is neither stored
  // nor counted in m_n_Count, so a stored count of 0 can only mean damage to b_Read.
  m_n_Shortest = std::min(m_n_Shortest, n);
  m_n_Longest = std::max(m_n_Longest, n);
  if (n == 0)
    return true;
  if (!b_IsOpen() || m_b_Reading)
  {
    o_Errors.v_SetErrorText(CT_FileSystem::sn_InvalidHandle, u"The spill file is not open for writing.");
    QLX_ADD_LOCATION();
    return false;
  }
  // A record is the feature count, the features and the user record, without padding: 3 features
  // and 8 user bytes take 4 + 12 + 8 = 24 bytes.
  const size_t n_Record = 4 + size_t(4) * n + m_n_UserRecordSize;
  const size_t n_At = m_ab_Gathered.size();
  m_ab_Gathered.resize(n_At + n_Record);
  uint8_t* pb = m_ab_Gathered.data() + n_At;
  std::memcpy(pb, &n, 4);
  std::memcpy(pb + 4, pn_Features, size_t(4) * n);
  if (m_n_UserRecordSize != 0)
    std::memcpy(pb + 4 + size_t(4) * n, pv_UserRecord, m_n_UserRecordSize);
  m_n_Bytes += n_Record;
  ++m_n_Count;
  if (m_ab_Gathered.size() >= sn_BufferSize && !b_WriteGathered())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_PersistentFeatureArray::b_Rewind()
{
  // Records still in the buffer must reach the file before the seek, or reading would end short of
  // them. Once reading, b_Write refuses, so a second rewind has nothing to write.
  if (!m_b_Reading && !b_WriteGathered())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  // The file has no name any more: reading starts over on the same descriptor.
  vn_Seek(0);
  QLX_RETURN_IF_ERROR(false);
  m_b_Reading = true;
  m_b_AtEnd = false;
  return true;
}

void CT_PersistentFeatureArray::v_SetDamaged()
{
  o_Errors.v_SetErrorText(CT_DatabaseError::sn_Damaged,
                          CT_DatabaseError::so_Format(CT_DatabaseError::sn_Damaged, o_GetPath().o_GetText()));
  QLX_ADD_LOCATION();
}

bool CT_PersistentFeatureArray::b_ReadAll(void* pv_Out, unsigned n_Length)
{
  const unsigned n_Read = vn_Read(pv_Out, n_Length);
  QLX_RETURN_IF_ERROR(false);
  if (n_Read != n_Length)
  {
    v_SetDamaged();
    return false;
  }
  return true;
}

// False has three meanings: the end (m_b_AtEnd set), a failure (error set), or a record longer
// than n_Max, skipped with neither set, after which the caller can read on. The count stays 0 in
// each case.
bool CT_PersistentFeatureArray::b_Read(unsigned* pn, uint32_t* pn_Features, unsigned n_Max, void* pv_UserRecord)
{
  *pn = 0;
  if (!m_b_Reading && !b_Rewind())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  uint32_t n_Count = 0;
  const unsigned n_Read = vn_Read(&n_Count, 4);
  QLX_RETURN_IF_ERROR(false);
  if (n_Read == 0)
  {
    m_b_AtEnd = true;
    return false;
  }
  if (n_Read != 4 || n_Count == 0)
  {
    v_SetDamaged();
    return false;
  }
  if (n_Count > n_Max)
  {
    // The count is already consumed, so the skip covers features and user record: 10 features and
    // 8 user bytes move 48 bytes, to the next record's count.
    vn_Seek(int64_t(n_Count) * 4 + m_n_UserRecordSize, et_Current);
    QLX_RETURN_IF_ERROR(false);
    return false;
  }
  if (!b_ReadAll(pn_Features, n_Count * 4) ||
      (m_n_UserRecordSize != 0 && !b_ReadAll(pv_UserRecord, m_n_UserRecordSize)))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  *pn = n_Count;
  return true;
}

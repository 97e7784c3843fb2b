// CT_TranslationMemory: the user list, the users' records and logon stamps,
// and the penalty users (TranslationMemory.h). The user record's bytes:
// docs/formats/tm-user-record.md.
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TMResourceNumbers.h"
#include "TranslationMemory/TMWords.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// Offsets in the first record of a user record (TU header slots).
constexpr unsigned sn_FirstLengthOffset = 0;
constexpr unsigned sn_LogonStampOffset = 4;
constexpr unsigned sn_LastSavedOffset = 8;

constexpr char16_t sqcuz_Guest[] = u"GUEST";
constexpr char16_t su_StyleSeparator = 11;

unsigned sn_Resource(unsigned n_User)
{
  return tm_resources::sn_UserRecordBase + n_User;
}

const uint8_t* spcb(const CT_Buffer* pcco)
{
  return static_cast<const uint8_t*>(pcco->pcv_GetData());
}

// A user record is rewritten at every logon and logoff with bytes of the
// same length (the stamps change): where the data file can, in place, so
// that the file does not grow with every session. A logon changes the
// logon stamp alone, which a power cut may take back unharmed (the process
// it marks is gone with it): that rewrite is not b_Durable, so that a logon
// holds the TM's write lock for one write, not for a wait on the disk.
void sv_RewriteUserRecord(CT_DatabaseDataFile* pco_File, unsigned n_User, const CT_Buffer* pcco_Bytes,
                          bool b_Durable = true)
{
  if (auto* pco_Morvex = dynamic_cast<CT_MorvexDataFile*>(pco_File))
    pco_Morvex->v_RewriteResource(sn_Resource(n_User), pcco_Bytes, b_Durable);
  else
    pco_File->vv_UpdateResource(sn_Resource(n_User), pcco_Bytes);
}
}  // namespace

// ---- the record

unsigned CT_TranslationMemory::n_CurrentUser() const
{
  return m_pco_Users->n_Get(&m_o_User);
}

bool CT_TranslationMemory::b_ReadUserRecord(unsigned n_User, CT_Buffer* pco_Bytes, unsigned* pn_First)
{
  pcco_GetDataFile()->vv_GetResource(sn_Resource(n_User), pco_Bytes);
  QLX_RETURN_IF_ERROR(false);
  // The first record is a whole TU record (57 bytes at least) inside the
  // resource; the second takes the rest.
  const unsigned n_Size = pco_Bytes->n_GetSize();
  const unsigned n_First = n_Size >= 4 ? n_ReadU32(spcb(pco_Bytes) + sn_FirstLengthOffset) : 0;
  if (n_First < CT_TURecord::sn_EmptySize || n_First > n_Size)
  {
    sv_RaiseAppError(es_AppInconsistentData);
    QLX_ADD_LOCATION();
    return false;
  }
  *pn_First = n_First;
  return true;
}

void CT_TranslationMemory::v_LoadUserRecord(const CT_Buffer* pcco_Bytes, unsigned n_First)
{
  const CT_Buffer o_First(spcb(pcco_Bytes), n_First);
  const CT_Buffer o_Second(spcb(pcco_Bytes) + n_First, pcco_Bytes->n_GetSize() - n_First);
  CT_TURecord* pco = m_pco_WorkRecord;
  pco->vv_SetRecord(&o_First);
  QLX_RETURN_IF_ERROR();
  // An index the targets no longer reach (they were edited since the record
  // was saved) falls back to the first.
  const unsigned n_Target = pco->n_GetSystemField(CT_TURecord::es_Field1024);
  m_i_CurrentTarget = n_Target < m_so_Setup.n_Targets ? static_cast<int>(n_Target) : 0;
  m_pco_ProjectValues->v_Assign(pco->pcco_GetAttributes());
  m_pco_ProjectTextFields->v_Set(8);
  unsigned n_Field = 0;
  CT_CString o_Text;
  for (const char* pcc = nullptr; pco->b_GetNextTextField(&n_Field, &pcc);)
  {
    pco->b_GetTextField(&o_Text, n_Field);
    m_pco_ProjectTextFields->v_Insert(&o_Text, n_Field);
  }
  if (const char* pcc_Styles = pco->pc_GetSegment(n_GetSourcePrimary(), n_GetSourceSub()))
  {
    const CT_CString o_Styles(pcc_Styles);
    m_pco_NonXlatableParagraphStyles->v_String2Map(&o_Styles, su_StyleSeparator);
  }
  pco->vv_SetRecord(&o_Second);
  QLX_RETURN_IF_ERROR();
  m_pco_FilterValues->v_Assign(pco->pcco_GetAttributes());
}

void CT_TranslationMemory::v_SaveUserRecord(int i_New)
{
  QLX_RETURN_IF_ERROR();
  if (m_i_OpenedLevel == si_LevelReadOnlyFile || pcco_GetDataFile() == nullptr)
    return;
  const unsigned n_User = n_CurrentUser();
  if (n_User == 0)
    return;
  vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR();
  // The record reaches the device after the lock is let go, so that the
  // other processes' locks do not wait for the disk; it has reached it when
  // this returns.
  v_SaveUserRecordLocked(n_User, i_New != 0, false);
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
  if (auto* pco_Morvex = dynamic_cast<CT_MorvexDataFile*>(pcco_GetDataFile()))
    pco_Morvex->v_ForceRewrites();
}

void CT_TranslationMemory::v_SaveUserRecordLocked(unsigned n_User, bool b_New, bool b_Durable)
{
  CT_TURecord* pco = m_pco_WorkRecord;
  pco->v_Clear();
  pco->n_SetSystemField(CT_TURecord::es_Field1024, static_cast<unsigned>(m_i_CurrentTarget));
  pco->n_SetSystemField(CT_TURecord::es_UsageDate, CT_Time::sn_GetTime());
  pco->v_SetAttributes(m_pco_ProjectValues);
  pco->v_SetTextFields(m_pco_ProjectTextFields, false);
  if (b_New)
    m_pco_NonXlatableParagraphStyles->n_Insert(u"DO NOT TRANSLATE");
  if (!m_pco_NonXlatableParagraphStyles->b_IsEmpty())
  {
    CT_CString o_Styles;
    m_pco_NonXlatableParagraphStyles->v_Map2String(&o_Styles, su_StyleSeparator);
    QLX_RETURN_IF_ERROR();
    pco->v_SetSegment(&o_Styles, n_GetSourcePrimary(), n_GetSourceSub(), true);
    QLX_RETURN_IF_ERROR();
  }
  pco->n_SetSystemField(CT_TURecord::es_CreationDate, pco->n_GetLength());
  CT_Buffer o_Bytes(*pco->pcco_GetRecord());
  pco->v_Clear();
  pco->v_SetAttributes(m_pco_FilterValues);
  o_Bytes.v_Append(pco->pcco_GetRecord()->pcv_GetData(), pco->n_GetLength());
  pco->v_Clear();

  // Replaced when there; added for a new user, or when the record went
  // missing (adding replaces a damaged record under the number too).
  CT_DatabaseDataFile* pco_File = pcco_GetDataFile();
  if (!b_New)
  {
    sv_RewriteUserRecord(pco_File, n_User, &o_Bytes, b_Durable);
    if (!so_Errors.b_IsPending())
      return;
    so_Errors.v_ClearError();
  }
  pco_File->vv_AddResource(sn_Resource(n_User), &o_Bytes);
  QLX_RETURN_IF_ERROR();
}

// ---- logon

bool CT_TranslationMemory::b_LogOn()
{
  QLX_RETURN_IF_ERROR(false);
  if (pcco_GetDataFile() == nullptr)
    return true;
  const bool b_ReadOnly = m_i_OpenedLevel == si_LevelReadOnlyFile || b_WritesNothing();
  vv_Lock(b_ReadOnly ? CT_DatabaseFile::et_LockRead : CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR(false);
  const bool b = b_LogOnLocked(b_ReadOnly);
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR(false);
  return b;
}

bool CT_TranslationMemory::b_LogOnLocked(bool b_ReadOnly)
{
  // The list as stored now: another process may have added users.
  v_ReadUserListLocked();
  QLX_RETURN_IF_ERROR(false);
  unsigned n_User = n_CurrentUser();
  if (n_User == 0 && b_ReadOnly)
  {
    n_User = m_pco_Users->n_Get(sqcuz_Guest);
    if (n_User == 0)
      n_User = 1;
  }
  else if (n_User == 0)
  {
    n_User = m_pco_Users->n_Insert(&m_o_User);
    v_WriteUserListLocked();
    QLX_RETURN_IF_ERROR(false);
    v_SaveUserRecordLocked(n_User, true);
    QLX_RETURN_IF_ERROR(false);
  }
  CT_Buffer o_Bytes;
  unsigned n_First = 0;
  if (!b_ReadUserRecord(n_User, &o_Bytes, &n_First))
  {
    // A missing or damaged record is made anew; a reader cannot.
    if (b_ReadOnly)
      return false;
    so_Errors.v_ClearError();
    v_SaveUserRecordLocked(n_User, true);
    QLX_RETURN_IF_ERROR(false);
    if (!b_ReadUserRecord(n_User, &o_Bytes, &n_First))
      return false;
  }
  if (!b_ReadOnly)
  {
    v_WriteU32(static_cast<uint8_t*>(o_Bytes.pv_GetData()) + sn_LogonStampOffset, CT_Time::sn_GetTime());
    sv_RewriteUserRecord(pcco_GetDataFile(), n_User, &o_Bytes, false);
    QLX_RETURN_IF_ERROR(false);
  }
  v_LoadUserRecord(&o_Bytes, n_First);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

unsigned CT_TranslationMemory::n_AddUser(const CT_String* pcco_Name)
{
  QLX_RETURN_IF_ERROR(0);
  if (pcco_Name == nullptr || pcco_Name->vb_IsEmpty())
    return 0;
  unsigned n_User = m_pco_Users->n_Get(pcco_Name);
  // A reader writes nothing: at levels 1 and 2 a new name gets a number in
  // memory only (no TU it could name is ever stored by him).
  const bool b_Reader = m_i_OpenedLevel == si_LevelReadOnlyFile || m_i_OpenedLevel == si_LevelReadOnly;
  if (n_User != 0 || pcco_GetDataFile() == nullptr || b_Reader)
    return n_User != 0 ? n_User : m_pco_Users->n_Insert(pcco_Name);
  vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR(0);
  v_ReadUserListLocked();
  n_User = so_Errors.b_IsPending() ? 0 : m_pco_Users->n_Get(pcco_Name);
  if (n_User == 0 && !so_Errors.b_IsPending())
  {
    n_User = m_pco_Users->n_Insert(pcco_Name);
    v_WriteUserListLocked();
  }
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR(0);
  return n_User;
}

// ---- other users

bool CT_TranslationMemory::b_IsUsedByOthers()
{
  QLX_RETURN_IF_ERROR(false);
  if (pcco_GetDataFile() == nullptr)
    return false;
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR(false);
  v_ReadUserListLocked();
  bool b_Used = false;
  const unsigned n_Self = n_CurrentUser();
  CT_Buffer o_Bytes;
  unsigned n_First = 0;
  for (unsigned u = 1; !so_Errors.b_IsPending() && !b_Used && u <= m_pco_Users->n_GetCount(); ++u)
  {
    if (u == n_Self)
      continue;
    if (b_ReadUserRecord(u, &o_Bytes, &n_First))
      b_Used = n_ReadU32(spcb(&o_Bytes) + sn_LogonStampOffset) != 0;
    else
      so_Errors.v_ClearError();
  }
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR(false);
  return b_Used;
}

void CT_TranslationMemory::v_GetUserInfo(CT_String* pco_Name, unsigned* pn_LastSaved, unsigned* pn_LogonStamp,
                                         unsigned n_User)
{
  if (pco_Name)
    pco_Name->v_Set(m_pco_Users->pcco_Get(n_User));
  *pn_LastSaved = *pn_LogonStamp = 0;
  QLX_RETURN_IF_ERROR();
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  CT_Buffer o_Bytes;
  unsigned n_First = 0;
  if (b_ReadUserRecord(n_User, &o_Bytes, &n_First))
  {
    *pn_LastSaved = n_ReadU32(spcb(&o_Bytes) + sn_LastSavedOffset);
    *pn_LogonStamp = n_ReadU32(spcb(&o_Bytes) + sn_LogonStampOffset);
  }
  else
    so_Errors.v_ClearError();
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

bool CT_TranslationMemory::b_GetUserRecordNames(CT_AttributeValueSet* pco_Values, std::vector<unsigned>* pan_TextFields)
{
  QLX_RETURN_IF_ERROR(false);
  if (pcco_GetDataFile() == nullptr)
    return true;
  vv_Lock(CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR(false);
  v_ReadUserListLocked();
  CT_Buffer o_Bytes;
  unsigned n_First = 0;
  CT_TURecord o_Record(this);
  for (unsigned u = 1; !so_Errors.b_IsPending() && u <= m_pco_Users->n_GetCount(); ++u)
  {
    if (!b_ReadUserRecord(u, &o_Bytes, &n_First))
    {
      so_Errors.v_ClearError();
      continue;
    }
    const CT_Buffer o_First(spcb(&o_Bytes), n_First);
    const CT_Buffer o_Second(spcb(&o_Bytes) + n_First, o_Bytes.n_GetSize() - n_First);
    o_Record.vv_SetRecord(&o_First);
    if (so_Errors.b_IsPending())
    {
      so_Errors.v_ClearError();
      continue;
    }
    pco_Values->v_MergeSet(o_Record.pcco_GetAttributes());
    unsigned n_Field = 0;
    for (const char* pcc = nullptr; o_Record.b_GetNextTextField(&n_Field, &pcc);)
      pan_TextFields->push_back(n_Field);
    o_Record.vv_SetRecord(&o_Second);
    if (so_Errors.b_IsPending())
      so_Errors.v_ClearError();
    else
      pco_Values->v_MergeSet(o_Record.pcco_GetAttributes());
  }
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

void CT_TranslationMemory::v_LogOffOtherUsers()
{
  QLX_RETURN_IF_ERROR();
  if (pcco_GetDataFile() == nullptr)
    return;
  vv_Lock(CT_DatabaseFile::et_LockWrite, 0, 0);
  QLX_RETURN_IF_ERROR();
  v_ReadUserListLocked();
  const unsigned n_Self = n_CurrentUser();
  CT_Buffer o_Bytes;
  unsigned n_First = 0;
  for (unsigned u = 1; !so_Errors.b_IsPending() && u <= m_pco_Users->n_GetCount(); ++u)
  {
    if (u == n_Self)
      continue;
    if (!b_ReadUserRecord(u, &o_Bytes, &n_First))
    {
      so_Errors.v_ClearError();
      continue;
    }
    if (n_ReadU32(spcb(&o_Bytes) + sn_LogonStampOffset) == 0)
      continue;
    v_WriteU32(static_cast<uint8_t*>(o_Bytes.pv_GetData()) + sn_LogonStampOffset, 0);
    sv_RewriteUserRecord(pcco_GetDataFile(), u, &o_Bytes);
  }
  vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

// ---- penalty users

void CT_TranslationMemory::v_SetPenaltyUsers(const CT_String* pcco_List, unsigned n_Kind, int i_Clear,
                                             char16_t u_Separator)
{
  if (i_Clear != 0)
    m_pco_PenaltyUsers->v_Set(8);
  if (pcco_List == nullptr)
    return;
  CT_UString o_Text;
  o_Text.v_Set(pcco_List);
  sb_ForEachWord(o_Text.o_GetText(), u_Separator, [&](std::u16string_view o_Word) {
    m_pco_PenaltyUsers->v_Insert(o_Word, n_Kind);
    return false;
  });
}

unsigned CT_TranslationMemory::n_GetUserPenalty(const CT_String* pcco_User) const
{
  switch (m_pco_PenaltyUsers->n_Get(pcco_User))
  {
  case sn_PenaltyMachineTranslation:
    return m_so_Penalties.n_MachineTranslation;
  case sn_PenaltyAlignment:
    return m_so_Penalties.n_Alignment;
  default:
    return 0;
  }
}

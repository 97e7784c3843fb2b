// CT_TranslationMemory: create, open and close, access levels, record
// permissions and the reorganisation (contract in TranslationMemory.h).
#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/ShareLock.h"
#include "Platform/Basis/Records/RecordManager.h"
#include "Platform/Basis/Time/Time.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TMResourceNumbers.h"
#include "TranslationMemory/TMSetupBlock.h"
#include "TranslationMemory/TMWords.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <unistd.h>

#include <iterator>
#include <memory>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr unsigned sn_SecondsPerDay = 86400;
constexpr uint32_t sn_CodeUseabilityExpired = 50005;
constexpr uint32_t sn_CodeNeedsExclusive = 50006;

// Whether the given password equals a stored slot. A slot holds 8-bit text
// in the system ANSI code page (terminated within its 15 bytes); both sides
// are compared as UTF-16 text, so a password given in any width or code page
// meets the slot as the same characters (two 8-bit texts would otherwise be
// compared byte for byte, whatever their pages).
bool sb_Equals(const CT_String* pcco_Password, const char* qcc_Slot)
{
  const CT_UString o_Slot(qcc_Slot);
  CT_UString o_Given;
  o_Given.v_Set(pcco_Password);
  return o_Given.vi_Compare(o_Slot) == 0;
}

bool sb_IsEmpty(const CT_String* pcco_Password)
{
  return pcco_Password == nullptr || pcco_Password->vb_IsEmpty();
}
}  // namespace

// ---- access levels

bool CT_TranslationMemory::b_IsFileReadOnly() const
{
  const CT_DatabaseDataFile* pcco_Data = pcco_GetDataFile();
  if (pcco_Data == nullptr || pcco_Data->vpcco_GetFile() == nullptr)
    return false;
  return CT_FileSystem::sb_IsReadOnly(pcco_Data->vpcco_GetFile()->o_GetPath());
}

int CT_TranslationMemory::n_GetAccessLevel(const CT_String* pcco_Password)
{
  const st_TMSetup& so = m_so_Setup;
  m_an_ProtectedValues.v_Set(8);
  m_i_ProjectPassword = 0;
  if (b_IsFileReadOnly())
    return so.ac_ReadOnlyPassword[0] == 0 || sb_Equals(pcco_Password, so.ac_ReadOnlyPassword) ? si_LevelReadOnlyFile
                                                                                              : 0;
  const bool b_Superuser = so.ac_SuperuserPassword[0] == 0 || sb_Equals(pcco_Password, so.ac_SuperuserPassword);
  if (!sb_Equals(pcco_Password, so.ac_SuperuserPassword))
  {
    // Each project password entry holds passwords separated by LF (the
    // first empty one ends them); an entry none of whose passwords was
    // given protects its value.
    const CT_UString o_Empty;
    const CT_String& ro_Given = pcco_Password ? *pcco_Password : o_Empty;
    for (unsigned n = 1; n <= m_pco_ProjectPasswords->n_GetCount(); ++n)
    {
      const bool b_Given =
        sb_ForEachWord(m_pco_ProjectPasswords->pcco_GetTextAt(n)->o_GetText(), u'\n',
                       [&](std::u16string_view o_Word) { return CT_UString(o_Word).vi_Compare(ro_Given) == 0; });
      if (b_Given)
        m_i_ProjectPassword = 1;
      else
        m_an_ProtectedValues.v_Insert(m_pco_ProjectPasswords->n_GetNumberAt(n));
    }
  }
  if (b_Superuser)
    return si_LevelSuperuser;
  if (!sb_IsEmpty(pcco_Password) && sb_Equals(pcco_Password, so.ac_ExclusivePassword))
    return si_LevelExclusive;
  if (so.ac_ReadWritePassword[0] == 0 || sb_Equals(pcco_Password, so.ac_ReadWritePassword) || m_i_ProjectPassword != 0)
    return si_LevelReadWrite;
  if (so.ac_ReadOnlyPassword[0] == 0 || sb_Equals(pcco_Password, so.ac_ReadOnlyPassword))
    return si_LevelReadOnly;
  return 0;
}

unsigned CT_TranslationMemory::n_GetTUCount() const
{
  if (pcco_GetIdentityMap() == nullptr)
    return 0;
  // Counting changes nothing the caller sees: a damaged identity index is
  // counted in the data file, whose keys are read again when it grew.
  const unsigned n = const_cast<CT_TranslationMemory*>(this)->n_CountIdentity();
  QLX_RETURN_IF_ERROR(0);
  return n;
}

// ---- create

void CT_TranslationMemory::vv_Create(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
                                     CT_Matrix::et_MatrixSource eo_Source, unsigned n_ExtraFeatures,
                                     unsigned n_RecordHeaderSize, unsigned n_BlockSize, unsigned n_ResourceCount)
{
  QLX_RETURN_IF_ERROR();
  vv_Close();
  QLX_RETURN_IF_ERROR();
  CT_MatrixDatabase::vv_Create(eo_Primary, eo_Sub, eo_Source, n_ExtraFeatures, n_RecordHeaderSize, n_BlockSize,
                               n_ResourceCount);
  QLX_RETURN_IF_ERROR();
  v_CreateSteps(eo_Primary, eo_Sub);
  if (so_Errors.b_IsPending())
    return v_Abandon(true, true);
}

void CT_TranslationMemory::v_CreateSteps(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  m_so_Setup.so_Source.n_Primary = eo_Primary;
  m_so_Setup.so_Source.n_Sub = eo_Sub;
  if (m_o_Rules.vb_IsEmpty())
    CT_RTF_Segmentator::sv_GetDefaultRules(&m_o_Rules, CT_Language::sn_MakeLanguageID(eo_Primary, eo_Sub));
  QLX_RETURN_IF_ERROR();
  // A TM made as a copy of another already names its user.
  const bool b_Copy = m_pco_Users->n_Get(&m_o_User) != 0;
  if (!b_Copy)
  {
    m_so_Setup.n_CreationTime = CT_Time::sn_GetTime();
    CT_TMSetupBlock::sv_SetText(m_so_Setup.au_Creator, std::size(m_so_Setup.au_Creator), m_o_User.o_GetText());
  }
  v_WriteNewSetup();
  QLX_RETURN_IF_ERROR();
  // Texts stored into the new TM are read with the patterns of its style
  // sheet, as an opened TM reads them: tag groups are placeables, not text.
  v_UpdateGroupPatterns();
  if (!b_Copy && !b_LogOn())
    return QLX_ADD_LOCATION();
  v_LoadSourceTools();
  QLX_RETURN_IF_ERROR();
  v_LoadTargetTools();
  QLX_RETURN_IF_ERROR();
  m_i_OpenedLevel = m_i_GrantedLevel = si_LevelSuperuser;
  m_an_ProtectedValues.v_Set(8);
  vv_Flush();
  QLX_RETURN_IF_ERROR();
}

// ---- open and close

void CT_TranslationMemory::vv_Open(et_Lock, CT_Language::et_Primary, CT_Language::et_Sub)
{
  v_ReadSetupRecord();
  QLX_RETURN_IF_ERROR();
  const CT_CString o_Password(m_so_Setup.ac_SuperuserPassword);
  v_Open(si_LevelExclusive, &o_Password);
}

void CT_TranslationMemory::v_Open(int i_Level, const CT_String* pcco_Password)
{
  vv_Close();
  QLX_RETURN_IF_ERROR();
  // A level no password grants (0 and below, or past the superuser's) opens
  // nothing: refused before any file is touched, so that "level 0" is never
  // met by the 0 a wrong password grants.
  if (i_Level < si_LevelReadOnlyFile || i_Level > si_LevelSuperuser)
  {
    sv_RaiseAppError(es_AppInvalidPassword);
    return QLX_ADD_LOCATION();
  }
  if (const CT_DatabaseDataFile* pcco_Data = pcco_GetDataFile())
    m_h_InUse = CT_ShareLock::sh_HoldInUse(CT_WinFile::so_GetSystemPath(pcco_Data->vpcco_GetFile()->o_GetPath()));
  bool b_LoggedOn = false;
  v_OpenSteps(i_Level, pcco_Password, &b_LoggedOn);
  // A TM held alone says who holds it to those who wait for it.
  if (b_IsExclusive() && m_i_OpenedLevel >= si_LevelExclusive)
    if (const CT_DatabaseDataFile* pcco_Data = pcco_GetDataFile())
      m_o_HolderNote.b_Write(CT_WinFile::so_GetSystemPath(pcco_Data->vpcco_GetFile()->o_GetPath()),
                             CT_WinFile::so_ToUtf8(m_o_User.o_GetText()), m_i_OpenedLevel);
  // A damaged identity index is found before anything reads it: exact
  // lookups and the count then come from the data file.
  if (!so_Errors.b_IsPending())
    v_CheckIdentity(false);
  // What a killed writer left is mended (or, for a reader that cannot,
  // left to the next writer) before the TM is used.
  if (!so_Errors.b_IsPending())
    v_SettleAfterOpen(i_Level);
  // Keys a killed writer left unfiled are filed now where the open may
  // write; a key count that still differs from the records' is answered
  // for by the data file.
  if (!so_Errors.b_IsPending())
    v_CheckIdentity(true);
  if (!so_Errors.b_IsPending())
  {
    // Exports that a kill stopped leave part files: in the TM's folder, and
    // elsewhere named by their notes beside the TM; a killed holder leaves
    // its note.
    if (const CT_DatabaseDataFile* pcco_Data = pcco_GetDataFile())
    {
      const std::string o_DataFile = CT_WinFile::so_GetSystemPath(pcco_Data->vpcco_GetFile()->o_GetPath());
      CT_TMFile::sv_RemoveDeadParts(o_DataFile);
      CT_TMFile::sv_RemoveDeadExports(o_DataFile);
      CT_HolderNote::sv_RemoveLeft(o_DataFile);
    }
    return;
  }
  // An exclusive TM whose identity index alone failed stays open, so that
  // it can be rebuilt from its records.
  const bool b_Exclusive = b_IsExclusive();
  const CT_DatabaseMatrix* pcco_Matrix = pcco_GetMatrix();
  const CT_IdentityMap* pcco_Map = pcco_GetIdentityMap();
  if (b_LoggedOn && b_Exclusive && pcco_Matrix && pcco_Matrix->b_IsOpen() && pcco_Map && !pcco_Map->b_IsOpen())
    return;
  if (b_LoggedOn && b_Exclusive && m_b_ForRepair && pcco_GetDataFile() && pcco_GetDataFile()->vb_IsOpen())
    return;
  v_Abandon(b_LoggedOn, false);
}

void CT_TranslationMemory::v_OpenSteps(int i_Level, const CT_String* pcco_Password, bool* pb_LoggedOn)
{
  if (!b_Recover())
    return;
  const et_Lock eo_Mode = i_Level == si_LevelReadOnlyFile ? CT_DatabaseFile::et_LockRead
                          : i_Level >= si_LevelExclusive  ? CT_DatabaseFile::et_LockExclusive
                                                          : CT_DatabaseFile::et_LockWrite;
  // The password is judged on the setup as stored, never on whatever the
  // object holds: first under a read lock, so that a password too weak (or
  // a data file that cannot be written) is refused before the stronger
  // lock is asked for, then again under that lock.
  const auto b_Judge = [&] {
    m_i_GrantedLevel = n_GetAccessLevel(pcco_Password);
    if (m_i_GrantedLevel >= i_Level)
      return true;
    sv_RaiseAppError(es_AppInvalidPassword);
    QLX_ADD_LOCATION();
    return false;
  };
  v_ReadSetupRecord();
  QLX_RETURN_IF_ERROR();
  if (!b_Judge())
    return;
  const CT_ToolsHold o_Tools(this);
  QLX_RETURN_IF_ERROR();
  // The opening thread is as a rule the one that looks up: its batch reads
  // are readied now rather than in its first weak lookup (and, as the
  // tools, before the data file is locked).
  CT_RecordManager::sv_PrepareBatches();
  // A shared open reads under a read lock, which the other readers share:
  // only the logon stamp needs the write lock, and the logon takes it for
  // itself, briefly. An exclusive open holds the file from here on.
  vv_Lock(i_Level >= si_LevelExclusive ? eo_Mode : CT_DatabaseFile::et_LockRead, 0, 0);
  QLX_RETURN_IF_ERROR();
  if (pcco_GetDataFile() != nullptr)
    v_ReadSetupRecordLocked();
  QLX_RETURN_IF_ERROR();
  if (!b_Judge())
    return;
  m_i_OpenedLevel = i_Level;
  m_i_CurrentTarget = 0;
  v_SetExclusive(i_Level > si_LevelReadWrite);

  v_ReadSetup();
  QLX_RETURN_IF_ERROR();
  const auto eo_Primary = static_cast<CT_Language::et_Primary>(m_so_Setup.so_Source.n_Primary);
  const auto eo_Sub = static_cast<CT_Language::et_Sub>(m_so_Setup.so_Source.n_Sub);
  v_SetLanguage(eo_Primary, eo_Sub);

  const uint32_t n_Until = m_so_Setup.n_UseableUntil;
  if (n_Until != 0 && m_i_GrantedLevel < si_LevelSuperuser &&
      CT_Time::sn_GetTime() / sn_SecondsPerDay > n_Until / sn_SecondsPerDay)
  {
    sv_RaiseAppError(sn_CodeUseabilityExpired);
    return QLX_ADD_LOCATION();
  }

  v_LoadSourceTools();
  QLX_RETURN_IF_ERROR();
  v_LoadTargetTools();
  QLX_RETURN_IF_ERROR();

  // The indexes before the logon, so that a TM whose fuzzy index cannot be
  // opened is logged on as a reader: exclusively the identity index and the
  // fuzzy index (mapped; the data file is held already), else the fuzzy
  // index alone.
  if (b_IsExclusive())
    CT_MatrixDatabase::vv_Open(CT_DatabaseFile::et_LockExclusive, eo_Primary, eo_Sub);
  else if (CT_DatabaseMatrix* pco_Matrix = pcco_GetMatrix())
    pco_Matrix->vv_Open(eo_Mode, eo_Primary, eo_Sub, CT_Matrix::et_SourceFile);
  const CT_IdentityMap* pcco_Map = pcco_GetIdentityMap();
  const bool b_MapUsable = !b_IsExclusive() || pcco_Map == nullptr || pcco_Map->b_IsOpen();
  // A damaged fuzzy index keeps the TM open for reading (a repair takes
  // the error instead and rebuilds).
  if (so_Errors.b_IsPending() && !m_b_ForRepair && b_MapUsable)
    b_TakeIndexDamage();
  // Any other failure of an exclusive open that kept the data file stays
  // pending past the logon (v_Open decides whether the TM stays open to be
  // rebuilt).
  if (so_Errors.b_IsPending() && (!b_IsExclusive() || !pcco_GetDataFile() || !pcco_GetDataFile()->vb_IsOpen()))
    return QLX_ADD_LOCATION();
  // A shared logon that writes its stamp takes the write lock itself, so
  // the read lock goes first: two readers raising theirs would each wait
  // for the other's.
  const bool b_StampsShared = !b_IsExclusive() && i_Level != si_LevelReadOnlyFile;
  if (b_StampsShared)
  {
    vv_Unlock(0, 0);
    QLX_RETURN_IF_ERROR();
  }
  const CT_SavedError o_Failure;
  if (!b_LogOn())
    return QLX_ADD_LOCATION();
  *pb_LoggedOn = true;
  o_Failure.v_Restore();
  QLX_RETURN_IF_ERROR();
  if (!b_StampsShared)
    vv_Unlock(0, 0);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::v_Abandon(bool b_LoggedOn, bool b_RemoveFiles)
{
  QLX_ADD_LOCATION();
  const CT_SavedError o_Saved;
  if (b_LoggedOn && m_i_OpenedLevel > si_LevelReadOnlyFile && !b_WritesNothing())
  {
    v_SaveUserRecord(0);
    so_Errors.v_ClearError();
  }
  CT_MatrixDatabase::vv_Close();
  if (b_RemoveFiles)
  {
    CT_MatrixDatabase::vv_Delete();
    so_Errors.v_ClearError();
  }
  m_i_OpenedLevel = 0;
  m_an_ProtectedValues.v_Set(8);
  v_DropInUse();
  o_Saved.v_Restore();
}

void CT_TranslationMemory::vv_Close()
{
  if (m_i_OpenedLevel > si_LevelReadOnlyFile && !so_Errors.b_IsPending() && !b_WritesNothing())
    v_SaveUserRecord(0);
  CT_MatrixDatabase::vv_Close();
  m_i_OpenedLevel = m_i_GrantedLevel = 0;
  m_an_ProtectedValues.v_Set(8);
  v_DropInUse();
}

void CT_TranslationMemory::vv_FilesReplaced()
{
  if (m_h_InUse < 0)
    return;
  // The new mark first: the set is never seen free between the two.
  const int h_New =
    CT_ShareLock::sh_HoldInUse(CT_WinFile::so_GetSystemPath(pcco_GetDataFile()->vpcco_GetFile()->o_GetPath()));
  v_DropInUse();
  m_h_InUse = h_New;
}

void CT_TranslationMemory::v_DropInUse()
{
  if (m_h_InUse >= 0)
    ::close(m_h_InUse);
  m_h_InUse = -1;
  m_o_HolderNote.v_Remove();
}

// ---- records

bool CT_TranslationMemory::b_IsChangeAllowed(const CT_TURecord* pcco_Record) const
{
  if (m_i_OpenedLevel <= si_LevelReadOnly)
    return false;
  if (m_i_OpenedLevel >= si_LevelSuperuser || m_an_ProtectedValues.n_GetCount() == 0)
    return true;
  const CT_AttributeValueSet* pcco_Set = pcco_Record->pcco_GetAttributes();
  for (unsigned n = 1; n <= pcco_Set->n_GetCount(); ++n)
  {
    const st_AttributeValues* pcso = pcco_Set->pcso_GetAt(n);
    for (unsigned v = 1; v <= pcso->n_GetCount(); ++v)
    {
      const uint32_t n_Code = static_cast<uint32_t>(pcso->i_Attribute) | uint32_t{pcso->n_GetValueAt(v)} << 16;
      if (m_an_ProtectedValues.n_Find(n_Code) != 0)
        return false;
    }
  }
  return true;
}

void CT_TranslationMemory::vv_AddRecord(CT_MatrixRecord* pco_Record)
{
  QLX_RETURN_IF_ERROR();
  if (m_i_OpenedLevel <= si_LevelReadOnly)
  {
    sv_RaiseAppError(es_AppNoWritePermission);
    return QLX_ADD_LOCATION();
  }
  CT_MatrixDatabase::vv_AddRecord(pco_Record);
  QLX_RETURN_IF_ERROR();
}

std::unique_ptr<CT_MatrixRecord> CT_TranslationMemory::vpo_NewRecord()
{
  return std::make_unique<CT_TURecord>(this);
}

void CT_TranslationMemory::vv_DeleteRecord(CT_MatrixRecord* pco_Record)
{
  QLX_RETURN_IF_ERROR();
  if (!b_IsChangeAllowed(static_cast<const CT_TURecord*>(pco_Record)))
  {
    sv_RaiseAppError(es_AppNoWritePermission);
    return QLX_ADD_LOCATION();
  }
  CT_MatrixDatabase::vv_DeleteRecord(pco_Record);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::vv_ReplaceRecord(CT_MatrixRecord* pco_Old, CT_MatrixRecord* pco_New)
{
  QLX_RETURN_IF_ERROR();
  if (m_i_OpenedLevel <= si_LevelReadOnly || !b_IsChangeAllowed(static_cast<const CT_TURecord*>(pco_Old)))
  {
    sv_RaiseAppError(es_AppNoWritePermission);
    return QLX_ADD_LOCATION();
  }
  CT_MatrixDatabase::vv_ReplaceRecord(pco_Old, pco_New);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::vv_UpdateRecord(CT_MatrixRecord* pco_Record)
{
  QLX_RETURN_IF_ERROR();
  if (!b_IsChangeAllowed(static_cast<const CT_TURecord*>(pco_Record)))
  {
    sv_RaiseAppError(es_AppNoWritePermission);
    return QLX_ADD_LOCATION();
  }
  CT_MatrixDatabase::vv_UpdateRecord(pco_Record);
  QLX_RETURN_IF_ERROR();
}

// ---- reorganisation

void CT_TranslationMemory::vv_ReOrganize(CT_MatrixDatabase* pco_Target, CT_MatrixRecord* pco_Record)
{
  QLX_RETURN_IF_ERROR();
  if (!b_IsExclusive())
  {
    sv_RaiseAppError(sn_CodeNeedsExclusive);
    return QLX_ADD_LOCATION();
  }
  const int i_Level = m_i_OpenedLevel;
  std::unique_ptr<CT_TURecord> po_Work;
  if (pco_Record == nullptr)
  {
    po_Work = std::make_unique<CT_TURecord>(this);
    pco_Record = po_Work.get();
  }
  CT_MatrixDatabase::vv_ReOrganize(pco_Target, pco_Record);
  if (so_Errors.b_IsHoldError() || so_Errors.b_IsPending())
    return QLX_ADD_LOCATION();
  delete m_pco_WorkRecord;
  m_pco_WorkRecord = new CT_TURecord(this);
  m_i_OpenedLevel = i_Level;
}

void CT_TranslationMemory::vv_MarkRebuilt(unsigned n_Rows)
{
  QLX_RETURN_IF_ERROR();
  m_so_Setup.n_ReorganisationTime = CT_Time::sn_GetTime();
  m_so_Setup.n_ReorganisationRows = n_Rows;
  CT_Buffer o_Bytes;
  o_Bytes.v_SetSize(CT_TMSetupBlock::sn_SetupBlockSize);
  CT_TMSetupBlock::sv_Write(&m_so_Setup, static_cast<uint8_t*>(o_Bytes.pv_GetData()));
  v_Scramble(&o_Bytes);
  pcco_GetDataFile()->vv_UpdateResource(tm_resources::sn_Setup, &o_Bytes);
  QLX_RETURN_IF_ERROR();
}

void CT_TranslationMemory::vv_CopySetup(const CT_MatrixDatabase* pcco_Source)
{
  QLX_RETURN_IF_ERROR();
  CT_DatabaseDataFile* pco_From = pcco_Source ? pcco_Source->pcco_GetDataFile() : nullptr;
  if (pco_From == nullptr || pcco_GetDataFile() == nullptr)
    return;
  CT_Buffer o_Bytes;
  for (unsigned u = 1; u <= m_pco_Users->n_GetCount(); ++u)
  {
    pco_From->vv_GetResource(tm_resources::sn_UserRecordBase + u, &o_Bytes);
    if (so_Errors.b_IsPending())
    {
      so_Errors.v_ClearError();
      continue;
    }
    pcco_GetDataFile()->vv_AddResource(tm_resources::sn_UserRecordBase + u, &o_Bytes);
    QLX_RETURN_IF_ERROR();
  }
}

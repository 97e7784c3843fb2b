// CT_MatrixDatabase: construction, the file set (create, open, close,
// flush, delete, rename, size) and the locks with the lock wait. Records
// and find are in MatrixDatabaseRecords.cpp.
#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Foundation/Database/IndexFile/MorvexIndexFile.h"
#include "Foundation/Database/Matrix/Encoders/WordListDB.h"
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Database/Matrix/SentenceMatrix.h"
#include "Foundation/Database/MatrixDatabase/ReorganizeMarker.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/ShareLock.h"
#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

QLX_DEFINE_TYPE(CT_MatrixDatabase, CT_Forum)

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// The files of a set by name, with a delete mark held on each existing one
// while create, delete or rename run: a file that another open refuses to
// let go stops the whole operation before anything is touched, and no one
// can open a marked file without delete sharing until the marks go.
class CT_SetFiles
{
public:
  struct st_File
  {
    std::string o_Path;   // system path, found case-blind
    bool b_Pair = false;  // one of the fuzzy index's two files
    CT_UString o_Extension;
    bool b_Exists = false;
    int h_Mark = -1;
    std::string o_Aside;  // where the file was moved during a create
  };

  void v_Add(const CT_WinFile* pcco_File, bool b_Pair)
  {
    if (pcco_File == nullptr)
      return;
    st_File& so = m_aso_Files.emplace_back();
    so.o_Path = CT_WinFile::so_GetSystemPath(pcco_File->o_GetPath());
    so.b_Pair = b_Pair;
    pcco_File->v_GetExtension(&so.o_Extension);
  }
  ~CT_SetFiles()
  {
    for (st_File& so : m_aso_Files)
      if (so.h_Mark >= 0)
        ::close(so.h_Mark);
  }

  // Marks every existing file. False with the error pending, nothing held,
  // when one is in use elsewhere (32), read-only (5), or, with b_NeedPair,
  // when a file of the fuzzy index is missing (2).
  bool b_Hold(bool b_NeedPair)
  {
    for (st_File& so : m_aso_Files)
    {
      so.b_Exists = ::access(so.o_Path.c_str(), F_OK) == 0;
      if (!so.b_Exists)
      {
        if (b_NeedPair && so.b_Pair)
          return b_Fail(ENOENT, so.o_Path);
        continue;
      }
      if (CT_FileSystem::sb_IsReadOnly(so_Name(so.o_Path)))
        return b_Fail(EACCES, so.o_Path);
      if (!CT_ShareLock::sb_HoldForDelete(so.o_Path, &so.h_Mark))
      {
        QLX_ADD_LOCATION();
        v_Release();
        return false;
      }
    }
    return true;
  }
  // False with 31001 naming the set (o_Name, its data file) pending when
  // any of its files is open elsewhere: another process has the set open
  // at any level (an open TM marks its data file in use from open to close,
  // also between its locks), or another object of this process does. A set
  // in use is never replaced under its users.
  bool b_NoneOpenElsewhere(std::u16string_view o_Name) const { return !b_AnyOpenElsewhere() || sb_RefuseInUse(o_Name); }
  // b_Hold(false) for a create: a file open elsewhere without delete
  // sharing refuses with its sharing violation (32), as b_Hold does; any
  // other open elsewhere (looked for before this object's own marks) with
  // 31001, as b_NoneOpenElsewhere does. Nothing held on a refusal.
  bool b_HoldUnused(std::u16string_view o_Name)
  {
    const bool b_Open = b_AnyOpenElsewhere();
    if (!b_Hold(false))
      return false;
    if (!b_Open)
      return true;
    v_Release();
    return sb_RefuseInUse(o_Name);
  }
  void v_Release()
  {
    for (st_File& so : m_aso_Files)
      if (so.h_Mark >= 0)
      {
        ::close(so.h_Mark);
        so.h_Mark = -1;
      }
  }
  // Renames each existing file to a name of its own beside it, so that a
  // create can make the set anew and still put the old one back. False
  // with the error pending, everything back in place, when one cannot move.
  bool b_MoveAside()
  {
    for (st_File& so : m_aso_Files)
    {
      if (!so.b_Exists)
        continue;
      so.o_Aside = so.o_Path + "." + std::to_string(::getpid()) + ".replaced";
      if (!CT_FileSystem::sb_Rename(so_Name(so.o_Path), so_Name(so.o_Aside)))
      {
        so.o_Aside.clear();
        QLX_ADD_LOCATION();
        const CT_SavedError o_Saved;
        v_PutBack();
        o_Saved.v_Restore();
        return false;
      }
    }
    return true;
  }
  // Removes what is under the set's names now and puts the files moved
  // aside back.
  void v_PutBack()
  {
    for (st_File& so : m_aso_Files)
    {
      if (::access(so.o_Path.c_str(), F_OK) == 0)
        CT_FileSystem::sb_Remove(so_Name(so.o_Path));
      if (!so.o_Aside.empty() && CT_FileSystem::sb_Rename(so_Name(so.o_Aside), so_Name(so.o_Path)))
        so.o_Aside.clear();
    }
  }
  // Removes the files moved aside: the new set stands.
  void v_DropAside()
  {
    for (st_File& so : m_aso_Files)
      if (!so.o_Aside.empty() && CT_FileSystem::sb_Remove(so_Name(so.o_Aside)))
        so.o_Aside.clear();
  }
  const std::vector<st_File>& aso_GetFiles() const { return m_aso_Files; }

private:
  static CT_UString so_Name(const std::string& o_Path) { return CT_UString(CT_WinFile::so_FromUtf8(o_Path)); }
  bool b_AnyOpenElsewhere() const
  {
    return std::any_of(m_aso_Files.begin(), m_aso_Files.end(),
                       [](const st_File& so) { return CT_ShareLock::sb_IsOpenElsewhere(so.o_Path); });
  }
  static bool sb_RefuseInUse(std::u16string_view o_Name)
  {
    o_Errors.v_SetErrorText(CT_DatabaseError::sn_LockFailed,
                            CT_DatabaseError::so_Format(CT_DatabaseError::sn_LockFailed, o_Name));
    QLX_ADD_LOCATION();
    return false;
  }
  bool b_Fail(int i_Errno, const std::string& o_Path)
  {
    v_Release();
    CT_FileSystem::sv_SetFileError(i_Errno, o_Path);
    QLX_ADD_LOCATION();
    return false;
  }

  std::vector<st_File> m_aso_Files;
};

// Whether an error of an open means that others hold the file (rather than
// that it is damaged or missing).
bool sb_InUse(uint32_t n_Code)
{
  return n_Code == CT_DatabaseError::sn_LockFailed || n_Code == CT_FileSystem::sn_SharingViolation ||
         n_Code == CT_FileSystem::sn_AccessDenied;
}

// The files of a set: the fuzzy index's pair and its word list (named as
// its data file, with "mwf"), the data file and the identity index.
void sv_AddFiles(CT_SetFiles* pco_Files, const CT_Matrix* pcco_Matrix, const CT_DatabaseDataFile* pcco_DataFile,
                 const CT_IdentityMap* pcco_IdentityMap)
{
  if (pcco_Matrix)
  {
    pco_Files->v_Add(pcco_Matrix->pcco_GetDataFile(), true);
    pco_Files->v_Add(pcco_Matrix->pcco_GetTableFile(), true);
    CT_WinFile o_Words(*pcco_Matrix->pcco_GetDataFile());
    o_Words.v_SetExtension(CT_UString(u"mwf"));
    pco_Files->v_Add(&o_Words, false);
  }
  if (pcco_DataFile)
    pco_Files->v_Add(pcco_DataFile->vpcco_GetFile(), false);
  if (pcco_IdentityMap)
    pco_Files->v_Add(pcco_IdentityMap->pcco_GetFile(), false);
}

// The set as messages name it: its data file's path.
std::u16string so_SetName(const CT_DatabaseDataFile* pcco_DataFile)
{
  return pcco_DataFile ? std::u16string(pcco_DataFile->vpcco_GetFile()->o_GetPath().o_GetText()) : std::u16string();
}

}  // namespace

// ---- Construction

CT_MatrixDatabase::CT_MatrixDatabase(const CT_WinFile* pcco_Name, int i_IdentityMap,
                                     CT_Database::et_Type eo_DatabaseType, CT_DatabaseMatrix::et_Type eo_MatrixType)
  : m_eo_DatabaseType(eo_DatabaseType), m_eo_MatrixType(eo_MatrixType)
{
  v_Make(pcco_Name, i_IdentityMap);
}

CT_MatrixDatabase::CT_MatrixDatabase(const CT_WinFile* pcco_Name, const CT_MatrixDatabase* pcco_Model)
  : m_eo_DatabaseType(pcco_Model->m_eo_DatabaseType), m_eo_MatrixType(pcco_Model->m_eo_MatrixType)
{
  v_Make(pcco_Name, pcco_Model->m_pco_IdentityMap != nullptr);
}

CT_MatrixDatabase::CT_MatrixDatabase(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

void CT_MatrixDatabase::sv_Init()
{
  static CT_MatrixDatabase so_Prototype(&sco_Type);
}

void CT_MatrixDatabase::v_Make(const CT_WinFile* pcco_Name, int i_IdentityMap)
{
  if (m_eo_DatabaseType == CT_Database::et_RecordDatabase)
  {
    m_pco_Database = std::make_unique<CT_MorvexDatabase>(pcco_Name, 2, 1);
    QLX_RETURN_IF_ERROR();
    const CT_UString o_Data(u"tmq");
    m_pco_DataFile = std::make_unique<CT_MorvexDataFile>(m_pco_Database.get(), &o_Data);
    if (i_IdentityMap != 0)
    {
      const CT_UString o_Index(u"iix");
      m_pco_IdentityMap = std::make_unique<CT_IdentityMap>(
        new CT_MorvexIndexFile(m_pco_Database.get(), &o_Index, &CT_IdentityMap::si_Compare));
    }
  }
  if (m_eo_MatrixType == CT_DatabaseMatrix::et_SentenceMatrix)
    m_pco_Matrix = std::make_unique<CT_SentenceMatrix>(pcco_Name);
}

CT_MatrixDatabase::~CT_MatrixDatabase()
{
  vv_Close();
  m_pco_Matrix.reset();
  m_pco_DataFile.reset();
  m_pco_IdentityMap.reset();
  m_pco_Database.reset();
}

const CT_WinFile* CT_MatrixDatabase::pcco_GetFile() const
{
  return m_pco_Database ? m_pco_Database->pcco_GetFile() : nullptr;
}

// Both 0 while the fuzzy index is closed (a damaged one included), with no
// error: a count asked of a set that holds no open index.
unsigned CT_MatrixDatabase::n_GetRows() const
{
  return m_pco_Matrix && m_pco_Matrix->b_IsOpen() ? m_pco_Matrix->n_GetRows() : 0;
}

unsigned CT_MatrixDatabase::n_GetColumns() const
{
  return m_pco_Matrix && m_pco_Matrix->b_IsOpen() ? m_pco_Matrix->n_GetColumns() : 0;
}

// ---- The file set

void CT_MatrixDatabase::vv_Create(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub,
                                  CT_Matrix::et_MatrixSource eo_Source, unsigned n_ExtraFeatures,
                                  unsigned n_RecordHeaderSize, unsigned n_BlockSize, unsigned n_ResourceMaxCount)
{
  vv_Close();
  if (!b_Recover())
    return;
  // A set that another process holds is refused before anything is
  // touched; the set there was is moved aside (never removed first), so a
  // failed create removes only what it made and puts the old set back.
  CT_SetFiles o_Files;
  sv_AddFiles(&o_Files, m_pco_Matrix.get(), m_pco_DataFile.get(), m_pco_IdentityMap.get());
  if (!o_Files.b_HoldUnused(so_SetName(m_pco_DataFile.get())) || !o_Files.b_MoveAside())
    return QLX_ADD_LOCATION();
  const auto v_Fail = [&] {
    QLX_ADD_LOCATION();
    const CT_SavedError o_Saved;
    if (m_pco_IdentityMap)
      m_pco_IdentityMap->v_Close();
    if (m_pco_DataFile)
      m_pco_DataFile->vv_Close(1);
    if (m_pco_Matrix)
      m_pco_Matrix->vv_Close();
    o_Files.v_PutBack();
    o_Saved.v_Restore();
  };
  if (m_pco_Matrix)
  {
    m_pco_Matrix->vv_Create(1, eo_Primary, eo_Sub, eo_Source, n_ExtraFeatures);
    if (o_Errors.b_IsPending())
      return v_Fail();
  }
  if (m_pco_DataFile)
  {
    m_pco_DataFile->vv_Create(n_RecordHeaderSize, n_BlockSize, n_ResourceMaxCount);
    if (o_Errors.b_IsPending())
      return v_Fail();
  }
  if (m_pco_IdentityMap)
  {
    m_pco_IdentityMap->v_Create();
    if (o_Errors.b_IsPending())
      return v_Fail();
  }
  o_Files.v_DropAside();
  m_eo_Primary = eo_Primary;
  m_eo_Sub = eo_Sub;
  m_b_Exclusive = true;
}

void CT_MatrixDatabase::v_KeepNoUndoJournals()
{
  if (m_pco_Matrix)
    m_pco_Matrix->v_SetJournaling(false);
  if (m_pco_IdentityMap)
    if (auto* pco_Index = dynamic_cast<CT_MorvexIndexFile*>(m_pco_IdentityMap->pcco_GetIndexFile()))
      pco_Index->pco_GetIndex()->v_SetJournaled(false);
}

void CT_MatrixDatabase::v_MakeScratch()
{
  v_KeepNoUndoJournals();
  m_b_Scratch = true;
  if (m_pco_Matrix)
    m_pco_Matrix->v_SetDurable(false);
  if (auto* pco_Data = dynamic_cast<CT_MorvexDataFile*>(m_pco_DataFile.get()))
    pco_Data->pcco_GetRecordManager()->v_SetScratch(true);
  if (auto* pco_Sentences = dynamic_cast<CT_SentenceMatrix*>(m_pco_Matrix.get()))
    if (auto* pco_Words = dynamic_cast<CT_WordMatrixEncoder*>(pco_Sentences->pco_GetEncoder()))
      if (CT_WordListDB* pco_List = pco_Words->pcco_GetWordListDB())
        pco_List->v_SetScratch(true);
}

bool CT_MatrixDatabase::b_IsFree() const
{
  CT_SetFiles o_Files;
  sv_AddFiles(&o_Files, m_pco_Matrix.get(), m_pco_DataFile.get(), m_pco_IdentityMap.get());
  return o_Files.b_NoneOpenElsewhere(so_SetName(m_pco_DataFile.get()));
}

bool CT_MatrixDatabase::b_BuildInPlace(const CT_String& o_Target, const std::function<void()>& f_Build)
{
  vv_Close();
  if (!b_Recover())
    return false;
  const CT_UString o_TM(std::u16string(pcco_GetFile()->o_GetPath().o_GetText()));
  // The set there is stays held against other users to the end.
  CT_SetFiles o_Files;
  sv_AddFiles(&o_Files, m_pco_Matrix.get(), m_pco_DataFile.get(), m_pco_IdentityMap.get());
  if (!o_Files.b_HoldUnused(so_SetName(m_pco_DataFile.get())))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  const CT_ReorganizeMarker::CT_Guard o_Guard(o_TM, CT_ReorganizeMarker::es_Rebuild);
  if (!o_Guard.b_IsHeld())
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_SharingViolation, CT_WinFile::so_ToUtf8(o_TM.o_GetText()));
    QLX_ADD_LOCATION();
    return false;
  }
  if (!CT_ReorganizeMarker::sb_BeginBuild(o_TM, o_Target))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  f_Build();
  if (!o_Errors.b_IsPending())
    CT_ReorganizeMarker::sb_Commit(o_TM, o_Target);
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    const CT_SavedError o_Saved;
    CT_ReorganizeMarker::sb_Abandon(o_TM);
    o_Saved.v_Restore();
    return false;
  }
  // Committed: a failure of the switch is finished by the next open.
  o_Files.v_Release();
  if (CT_ReorganizeMarker::sb_Switch(o_TM))
    return true;
  QLX_ADD_LOCATION();
  return false;
}

void CT_MatrixDatabase::vv_Open(et_Lock eo_Level, CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  if (!b_Recover())
    return;
  CT_Matrix::et_MatrixSource eo_Source = CT_Matrix::et_SourceFile;
  if (m_b_Exclusive)
  {
    eo_Level = CT_DatabaseFile::et_LockExclusive;
    eo_Source = CT_Matrix::et_SourceMapped;
  }
  const bool b_Exclusive = eo_Level == CT_DatabaseFile::et_LockExclusive;
  if (m_pco_DataFile)
  {
    m_pco_DataFile->vv_Open(eo_Level, 1);
    QLX_RETURN_IF_ERROR();
  }
  // The opens of a large set's parts take a while each: a busy caller's
  // windows (a rebuild reopening its set) are served between them.
  CT_Matrix::sv_PumpMessages();
  // At level 3 a damaged (or missing) identity index is kept pending while
  // the fuzzy index opens, so the set can still be opened to be rebuilt
  // from its records.
  std::unique_ptr<CT_SavedError> po_Damage;
  if (m_pco_IdentityMap)
  {
    m_pco_IdentityMap->v_Open(eo_Level);
    if (const st_Error* pso = o_Errors.pso_GetError())
    {
      QLX_ADD_LOCATION();
      if (!b_Exclusive || sb_InUse(pso->n_Code))
      {
        if (m_pco_DataFile)
          m_pco_DataFile->vv_Close(0);
        return;
      }
      po_Damage = std::make_unique<CT_SavedError>();
    }
  }
  CT_Matrix::sv_PumpMessages();
  if (m_pco_Matrix)
    m_pco_Matrix->vv_Open(eo_Level, eo_Primary, eo_Sub, eo_Source);
  CT_Matrix::sv_PumpMessages();
  const bool b_MatrixFailed = o_Errors.b_IsPending();
  if (b_MatrixFailed && !b_Exclusive)
  {
    QLX_ADD_LOCATION();
    if (m_pco_IdentityMap)
      m_pco_IdentityMap->v_Close();
    if (m_pco_DataFile)
      m_pco_DataFile->vv_Close(0);
    return;
  }
  m_eo_Primary = eo_Primary;
  m_eo_Sub = eo_Sub;
  m_b_Exclusive = b_Exclusive;
  if (po_Damage && !b_MatrixFailed)
    po_Damage->v_Restore();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

void CT_MatrixDatabase::vv_Close()
{
  m_o_IndexDamage.clear();
  m_aso_MatrixHolds.clear();
  m_o_IdentityDamage.clear();
  m_an_IdentityFromData.clear();
  // Each part of a large set writes a while: a busy caller's windows (a
  // rebuild closing its target) are served between them, as in the open.
  if (m_pco_DataFile)
    m_pco_DataFile->vv_Close(1);
  CT_Matrix::sv_PumpMessages();
  if (m_pco_IdentityMap)
    m_pco_IdentityMap->v_Close();
  CT_Matrix::sv_PumpMessages();
  if (m_pco_Matrix)
    m_pco_Matrix->vv_Close();
  m_b_Exclusive = false;
}

void CT_MatrixDatabase::vv_Flush()
{
  // Served between the parts, as the close.
  if (m_pco_DataFile)
    m_pco_DataFile->vv_Flush();
  QLX_RETURN_IF_ERROR();
  CT_Matrix::sv_PumpMessages();
  if (m_pco_IdentityMap)
    m_pco_IdentityMap->v_Flush();
  QLX_RETURN_IF_ERROR();
  CT_Matrix::sv_PumpMessages();
  if (m_pco_Matrix)
    m_pco_Matrix->vv_Flush();
  QLX_RETURN_IF_ERROR();
}

void CT_MatrixDatabase::vv_Delete()
{
  vv_Close();
  CT_SetFiles o_Files;
  sv_AddFiles(&o_Files, m_pco_Matrix.get(), m_pco_DataFile.get(), m_pco_IdentityMap.get());
  if (!o_Files.b_Hold(true))
    return QLX_ADD_LOCATION();
  // The marks are held throughout: no one opens the set half removed.
  if (m_pco_Matrix)
    m_pco_Matrix->vv_DeleteMatrixFiles();
  QLX_RETURN_IF_ERROR();
  if (m_pco_DataFile)
    m_pco_DataFile->vv_Delete();
  QLX_RETURN_IF_ERROR();
  if (m_pco_IdentityMap)
    m_pco_IdentityMap->v_Delete();
  QLX_RETURN_IF_ERROR();
  if (m_pco_Database)
    m_pco_Database->vv_Delete();
  QLX_RETURN_IF_ERROR();
}

void CT_MatrixDatabase::vv_Rename(const CT_String* pcco_Name)
{
  vv_Close();
  CT_SetFiles o_Sources;
  sv_AddFiles(&o_Sources, m_pco_Matrix.get(), m_pco_DataFile.get(), m_pco_IdentityMap.get());
  if (!o_Sources.b_Hold(true))
    return QLX_ADD_LOCATION();
  // A target that exists would stop the rename half-way: refuse it first.
  for (const CT_SetFiles::st_File& so : o_Sources.aso_GetFiles())
  {
    if (!so.b_Exists)
      continue;
    CT_WinFile o_Target(*pcco_Name);
    o_Target.v_SetExtension(so.o_Extension);
    if (CT_FileSystem::sb_IsExistent(o_Target.o_GetPath()))
    {
      CT_FileSystem::sv_SetFileError(EEXIST, CT_WinFile::so_GetSystemPath(o_Target.o_GetPath()));
      return QLX_ADD_LOCATION();
    }
  }

  // Each part renamed back, last first, when a later one fails.
  const CT_WinFile o_OldName(*m_pco_Database->pcco_GetFile());
  const auto v_Back = [&](int n_Done) {
    const CT_SavedError o_Saved;
    if (n_Done >= 2 && m_pco_IdentityMap)
      m_pco_IdentityMap->v_Rename(&o_OldName.o_GetPath());
    if (n_Done >= 1 && m_pco_Matrix)
      m_pco_Matrix->vv_RenameMatrixFiles(&o_OldName.o_GetPath());
    o_Saved.v_Restore();
    QLX_ADD_LOCATION();
  };
  if (m_pco_Matrix)
  {
    m_pco_Matrix->vv_RenameMatrixFiles(pcco_Name);
    if (o_Errors.b_IsPending())
      return v_Back(0);
  }
  if (m_pco_IdentityMap)
  {
    m_pco_IdentityMap->v_Rename(pcco_Name);
    if (o_Errors.b_IsPending())
      return v_Back(1);
  }
  if (m_pco_DataFile)
  {
    m_pco_DataFile->vv_Rename(pcco_Name);
    if (o_Errors.b_IsPending())
      return v_Back(2);
  }
  if (m_pco_Database)
    m_pco_Database->vv_Rename(pcco_Name);
  QLX_RETURN_IF_ERROR();
}

uint64_t CT_MatrixDatabase::vn_GetOccupiedDiskSpace()
{
  // A file the set does not hold open (a shared set between operations)
  // is measured on disk; one that is not there counts 0.
  const auto n_OnDisk = [](const CT_WinFile* pcco_File) {
    uint64_t n = 0;
    if (pcco_File && CT_FileSystem::sb_IsExistent(pcco_File->o_GetPath()) &&
        !CT_FileSystem::sb_GetSize(pcco_File->o_GetPath(), &n))
      QLX_ADD_LOCATION();
    return n;
  };
  const auto n_Size = [&](CT_DatabaseFile* pco) {
    return pco->vb_IsOpen() ? pco->vn_GetSize() : n_OnDisk(pco->vpcco_GetFile());
  };
  uint64_t n = 0;
  if (m_pco_DataFile)
    n += n_Size(m_pco_DataFile.get());
  if (m_pco_IdentityMap)
    n += n_Size(m_pco_IdentityMap->pcco_GetIndexFile());
  if (m_pco_Matrix && m_pco_Matrix->b_IsOpen())
    n += m_pco_Matrix->n_GetDataFileSize() + m_pco_Matrix->n_GetTableFileSize();
  else if (m_pco_Matrix)
    n += n_OnDisk(m_pco_Matrix->pcco_GetDataFile()) + n_OnDisk(m_pco_Matrix->pcco_GetTableFile());
  return n;
}

// ---- A fuzzy index that cannot be opened

bool CT_MatrixDatabase::sb_IsDamage(uint32_t n_Code)
{
  switch (n_Code)
  {
  case CT_FileSystem::sn_FileNotFound:
  case CT_DatabaseError::sn_Damaged:
  case CT_DatabaseError::sn_NotRecordFile:
  case CT_ExcBase::sn_BadMagic:
  case CT_ExcBase::sn_Corrupt:
  case CT_ExcBase::sn_ListEnds:
    return true;
  default:
    return false;
  }
}

bool CT_MatrixDatabase::b_TakeIndexDamage()
{
  const st_Error* pso = o_Errors.pso_GetError();
  if (pso == nullptr || !sb_IsDamage(pso->n_Code) || !m_pco_Matrix || m_pco_Matrix->b_IsOpen())
    return false;
  m_o_IndexDamage = CT_DatabaseError::so_DropTag(o_Errors.qcuz_GetErrorMessage());
  if (m_o_IndexDamage.empty())
    for (const char c : "error " + std::to_string(pso->n_Code))
      m_o_IndexDamage.push_back(static_cast<char16_t>(c));
  o_Errors.v_ClearError();
  return true;
}

bool CT_MatrixDatabase::b_RefuseForIndexDamage()
{
  if (m_o_IndexDamage.empty())
    return false;
  // The index is named by the file of it that is gone when one is, and
  // the name and cause go with the error, so that the program's own text
  // can say them.
  const CT_WinFile* pcco_Named = m_pco_Matrix->pcco_GetDataFile();
  if (CT_FileSystem::sb_IsExistent(pcco_Named->o_GetPath()) &&
      !CT_FileSystem::sb_IsExistent(m_pco_Matrix->pcco_GetTableFile()->o_GetPath()))
    pcco_Named = m_pco_Matrix->pcco_GetTableFile();
  const std::u16string o_Name(pcco_Named->o_GetPath().o_GetText());
  o_Errors.v_SetError(CT_ExcBase::sn_Corrupt, u"Database: the fuzzy index %s is damaged: %s", o_Name, m_o_IndexDamage);
  QLX_ADD_LOCATION();
  return true;
}

// ---- Locks

unsigned CT_MatrixDatabase::sn_GetLockRounds()
{
  static const unsigned sn_Rounds = [] {
    const char* qccz = std::getenv(sqccz_LockWaitVariable);
    if (qccz == nullptr)
      return sn_LockRounds;
    char* pc_End = nullptr;
    const unsigned long n_Seconds = std::strtoul(qccz, &pc_End, 10);
    if (pc_End == qccz || *pc_End != '\0' || n_Seconds < 1 || n_Seconds > 3600)
      return sn_LockRounds;
    return std::max(1u, static_cast<unsigned>(n_Seconds * 1000 / (sn_LockAttempts * sn_LockAttemptMs)));
  }();
  return sn_Rounds;
}

bool CT_MatrixDatabase::b_Lock(et_Lock eo_Level)
{
  if (eo_Level >= CT_DatabaseFile::et_LockWrite && b_RefuseForIndexDamage())
    return false;
  if (!m_pco_DataFile)
    return true;
  // A lock that holds the data file already only counts: the outermost one
  // has looked.
  if (m_b_Exclusive || m_b_LeaveMarker || m_pco_DataFile->eo_GetLock() != CT_DatabaseFile::et_LockNone)
    return b_LockWaiting(eo_Level);
  // A rebuild of this set that stopped between its commit and its switch
  // leaves the old files in place until someone finishes the switch: it is
  // finished first, so that nothing is read from or written into files
  // that the switch replaces. Its renames wait for every process inside
  // an operation on the old files (a sharing violation), and a marker that
  // stays (a rebuild in the folder keeps recovery off) is waited for as a
  // lock is: in rounds of sn_LockAttempts looks, each round heard by the
  // listeners, for as many rounds as a lock waits.
  if (m_o_MarkerPath.empty())
    m_o_MarkerPath =
      CT_ReorganizeMarker::so_MarkerPath(CT_UString(std::u16string(pcco_GetFile()->o_GetPath().o_GetText())));
  bool b_Held = false;
  for (unsigned n_Round = 1, n_Look = 1;; ++n_Look)
  {
    if (CT_ReorganizeMarker::sb_IsMarked(m_o_MarkerPath) && !b_Recover())
    {
      const uint32_t n_Code = o_Errors.n_GetErrorCode();
      if (n_Code != CT_FileSystem::sn_SharingViolation && n_Code != CT_DatabaseError::sn_LockFailed)
        return false;
      o_Errors.v_ClearError();
      b_Held = false;
    }
    if (!CT_ReorganizeMarker::sb_IsMarked(m_o_MarkerPath))
    {
      if (!b_LockWaiting(eo_Level))
        return false;
      if (!CT_ReorganizeMarker::sb_IsMarked(m_o_MarkerPath))
        break;
      v_UnlockDataFile();
    }
    CT_Clock::sv_Sleep(sn_LockAttemptMs);
    if (n_Look % sn_LockAttempts != 0)
      continue;
    o_Errors.v_SetErrorText(
      CT_DatabaseError::sn_LockFailed,
      CT_DatabaseError::so_Format(CT_DatabaseError::sn_LockFailed, so_SetName(m_pco_DataFile.get())));
    if (!b_WaitAnotherRound(&n_Round))
      return false;
    b_Held = true;
    ++n_Round;
  }
  // A wait that ended well leaves nothing behind.
  if (b_Held && !o_Errors.b_IsPending())
    o_Errors.v_ClearError();
  // Another program replaced the files (a rebuild, a salvage, a new TM) or
  // put back a copy: what this set keeps of them is read again.
  if (m_pco_DataFile->vn_GetRenewals() != m_n_Renewals && !b_Renew())
  {
    QLX_ADD_LOCATION();
    const CT_SavedError o_Saved;
    v_UnlockDataFile();
    o_Saved.v_Restore();
    return false;
  }
  return true;
}

bool CT_MatrixDatabase::b_Renew()
{
  // A find that holds the fuzzy index keeps it to its end; the next lock
  // renews.
  if (!m_aso_MatrixHolds.empty())
    return true;
  m_n_Renewals = m_pco_DataFile->vn_GetRenewals();
  m_an_IdentityFromData.clear();
  m_n_IdentityRecords = 0;
  if (m_pco_Matrix && m_pco_Matrix->b_IsOpen() && m_pco_Matrix->eo_GetLock() == CT_DatabaseFile::et_LockNone)
  {
    const et_Lock eo_Level = m_pco_Matrix->eo_GetOpenLevel();
    const CT_Matrix::et_MatrixSource eo_Source = m_pco_Matrix->eo_GetSource();
    m_pco_Matrix->vv_Close();
    m_pco_Matrix->vv_Open(eo_Level, m_eo_Primary, m_eo_Sub, eo_Source);
    QLX_RETURN_IF_ERROR(false);
  }
  vv_FilesReplaced();
  return !o_Errors.b_IsPending();
}

bool CT_MatrixDatabase::b_LockWaiting(et_Lock eo_Level)
{
  bool b_Held = false;
  for (unsigned n_Round = 1;; ++n_Round)
  {
    if (m_pco_DataFile->vb_Lock(eo_Level, sn_LockAttempts, sn_LockAttemptMs))
    {
      // A wait that ended well leaves nothing behind.
      if (b_Held && !o_Errors.b_IsPending())
        o_Errors.v_ClearError();
      return true;
    }
    const st_Error* pso = o_Errors.pso_GetError();
    if (pso == nullptr || pso->n_Code != CT_DatabaseError::sn_LockFailed || !b_WaitAnotherRound(&n_Round))
    {
      QLX_ADD_LOCATION();
      return false;
    }
    b_Held = true;
  }
}

bool CT_MatrixDatabase::b_WaitAnotherRound(unsigned* pn_Round)
{
  if (*pn_Round >= sn_GetLockRounds())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  o_Errors.v_HoldError();
  switch (vn_Speak(nullptr, sn_NotifyLockWait, *pn_Round))
  {
  case sn_AnswerRestart:
    *pn_Round = 0;
    break;
  case sn_AnswerGiveUp:
  {
    const std::u16string o_Text(CT_DatabaseError::so_DropTag(o_Errors.qcuz_GetErrorMessage()));
    o_Errors.v_ClearError();
    o_Errors.v_SetErrorText(CT_DatabaseError::sn_LockFailed, o_Text);
    QLX_ADD_LOCATION();
    return false;
  }
  default:
    break;
  }
  return true;
}

void CT_MatrixDatabase::v_UnlockDataFile()
{
  if (m_pco_DataFile)
    m_pco_DataFile->vv_Unlock();
}

bool CT_MatrixDatabase::b_LockMatrix(et_Lock eo_Level, et_Lock* peo_Previous)
{
  *peo_Previous = eo_Level;
  if (b_RefuseForIndexDamage())
    return false;
  if (m_b_Exclusive || !m_pco_Matrix)
    return true;
  // The engine's lock does not count: a lock of a caller's vv_Lock at this
  // level or above is kept, and a weaker one comes back at the unlock.
  const et_Lock eo_Held = m_pco_Matrix->eo_GetLock();
  *peo_Previous = eo_Held;
  if (eo_Held >= eo_Level)
    return true;
  m_pco_Matrix->v_Lock(eo_Level, sn_MatrixLockTries);
  if (o_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

void CT_MatrixDatabase::v_UnlockMatrix(et_Lock eo_Previous)
{
  if (m_b_Exclusive || !m_pco_Matrix || m_pco_Matrix->eo_GetLock() == eo_Previous)
    return;
  // An unlock that fails must not hide the error of the operation.
  if (o_Errors.b_IsPending())
  {
    const CT_SavedError o_Saved;
    m_pco_Matrix->v_Lock(eo_Previous, sn_MatrixLockTries);
    o_Saved.v_Restore();
    return;
  }
  m_pco_Matrix->v_Lock(eo_Previous, sn_MatrixLockTries);
  QLX_RETURN_IF_ERROR();
}

void CT_MatrixDatabase::vv_Lock(et_Lock eo_Level, int i_LockMatrix, int i_LockIdentityMap)
{
  // Before the exclusive set's shortcut: a damaged index refuses writers
  // and finds in every mode.
  if ((eo_Level >= CT_DatabaseFile::et_LockWrite || (i_LockMatrix != 0 && m_pco_Matrix)) && b_RefuseForIndexDamage())
    return;
  // A damaged identity index is read from the data file instead, and
  // nothing is written under it.
  const bool b_LockMap = i_LockIdentityMap != 0 && m_pco_IdentityMap;
  if (b_LockMap && eo_Level >= CT_DatabaseFile::et_LockWrite && b_RefuseForIdentityDamage())
    return;
  if (m_b_Exclusive)
    return;
  if (!b_Lock(eo_Level))
    return;
  // The fuzzy index's lock nests as the data file's does: a lock held at
  // this level or above (a caller's hold across operations) is kept, and
  // the unlock returns to it.
  if (i_LockMatrix != 0 && m_pco_Matrix)
  {
    et_Lock eo_Previous;
    if (!b_LockMatrix(eo_Level, &eo_Previous))
    {
      QLX_ADD_LOCATION();
      v_UnlockDataFile();
      return;
    }
    // A list that cannot be held now is opened by each find as before,
    // which then meets what stopped it here.
    bool b_Words = eo_Level == CT_DatabaseFile::et_LockRead && eo_Previous == CT_DatabaseFile::et_LockNone;
    if (b_Words && !m_pco_Matrix->vb_HoldFeaturesForReading(true))
    {
      b_Words = false;
      o_Errors.v_ClearError();
    }
    m_aso_MatrixHolds.push_back({eo_Previous, b_Words});
  }
  if (b_LockMap && !b_IsIdentityDamaged())
  {
    m_pco_IdentityMap->v_Lock(eo_Level);
    if (o_Errors.b_IsPending())
    {
      QLX_ADD_LOCATION();
      if (i_LockMatrix != 0 && m_pco_Matrix)
        v_PopMatrixLock();
      v_UnlockDataFile();
    }
  }
}

void CT_MatrixDatabase::v_PopMatrixLock()
{
  if (m_aso_MatrixHolds.empty())
    return;
  const st_MatrixHold so = m_aso_MatrixHolds.back();
  m_aso_MatrixHolds.pop_back();
  // A list that fails to let go must not hide the error of the operation.
  if (so.b_Words && o_Errors.b_IsPending())
  {
    const CT_SavedError o_Saved;
    m_pco_Matrix->vb_HoldFeaturesForReading(false);
    o_Saved.v_Restore();
  }
  else if (so.b_Words)
    m_pco_Matrix->vb_HoldFeaturesForReading(false);
  v_UnlockMatrix(so.eo_Previous);
}

void CT_MatrixDatabase::vv_Unlock(int i_UnlockMatrix, int i_UnlockIdentityMap)
{
  if (m_b_Exclusive)
    return;
  if (i_UnlockMatrix != 0 && m_pco_Matrix)
    v_PopMatrixLock();
  if (i_UnlockIdentityMap != 0 && m_pco_IdentityMap && !b_IsIdentityDamaged())
    m_pco_IdentityMap->v_Unlock();
  v_UnlockDataFile();
  if (o_Errors.b_IsPending())
    QLX_ADD_LOCATION();
}

// CT_Matrix: files, the engine's border, the find's scale and the combined
// rebuild; and CT_MatrixDebug's two settings.
#include "Foundation/Database/Matrix/Matrix.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/UndoJournal.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Database/Matrix/MatrixImp.h"
#include "Foundation/Database/Matrix/PersistentFeatureArray.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// Puts an error-translating layer over a matrix engine that stores its data in a pair of files.
// Calls that change or query the matrix mostly run as lambdas through x_Engine or b_Engine, which
// turn a caught engine exception into the pending error and a fallback result. Feature numbers are
// checked before the engine sees them, and find thresholds and scores are rescaled on the way in
// and out. A combined rebuild writes each record to a spill while the engine counts it, then
// rewinds the spill and learns from it, so start, adds and end must come in that order. The
// message pump and the debug settings are shared by the whole process.
QLX_DEFINE_TYPE_ROOT(CT_Matrix)

namespace
{
// Bound once, when this unit's statics are initialised, so the manager must exist by then; a
// pointer changed later is not followed here.
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// The length of the text an error of the wrapper may have, in characters.
constexpr size_t sn_ErrorTextLength = 511;
// Not enough memory, as the system reports it.
constexpr uint32_t sn_NoMemory = 8;
// Rows learnt between two calls of the message pump.
constexpr uint32_t sn_PumpRows = 64;

// One pump serves every matrix, and it is read and written without a lock.
CT_Matrix::pf_MessagePump spf_Pump = nullptr;

// Makes an owned copy, so the text does not depend on the lifetime of the path object the view was
// taken from.
std::u16string so_Utf16(std::u16string_view o_Text)
{
  return std::u16string(o_Text);
}
}  // namespace

// ---- Construction and files

CT_Matrix::CT_Matrix(const CT_WinFile* pcco_File)
{
  v_Null();
  v_Init(pcco_File);
}

// Names no files and leaves m_b_Open at its default of false, so destroying the prototype closes
// nothing.
CT_Matrix::CT_Matrix(CT_Type* pco_Type)
{
  v_Null();
  pco_Type->v_SetPrototype(this);
}

void CT_Matrix::sv_Init()
{
  // A function-local static is built on the first call only; calling again registers no second
  // prototype.
  static CT_Matrix so_Prototype(&sco_Type);
}

void CT_Matrix::sv_SetMessagePump(pf_MessagePump pf_Pump)
{
  spf_Pump = pf_Pump;
}

void CT_Matrix::sv_PumpMessages()
{
  if (spf_Pump != nullptr)
    spf_Pump();
}

CT_Matrix::~CT_Matrix()
{
  // Inside a destructor a virtual call reaches this class's own vv_Close, so a derived class that
  // overrides it must do its own closing in its own destructor.
  vv_Close();
  v_Exit();
}

void CT_Matrix::v_Null()
{
  m_pco_Spill.reset();
}

void CT_Matrix::v_Init(const CT_WinFile* pcco_File)
{
  m_b_Open = false;
  m_o_TableFile.vv_Set(pcco_File);
  m_o_TableFile.v_SetExtension(CT_UString(u"mtf"));
  m_o_DataFile.vv_Set(pcco_File);
  m_o_DataFile.v_SetExtension(CT_UString(u"mdf"));
}

void CT_Matrix::v_Exit()
{
  m_pco_Spill.reset();
}

void CT_Matrix::vv_DeleteMatrixFiles()
{
  // The chain stops at the first failure. The undo journal goes last, so it stays as long as
  // either file could not be removed.
  if (!CT_FileSystem::sb_Remove(m_o_DataFile.o_GetPath()) || !CT_FileSystem::sb_Remove(m_o_TableFile.o_GetPath()) ||
      !CT_UndoJournal::sb_RemoveFor(m_o_DataFile.o_GetPath()))
    QLX_ADD_LOCATION();
}

void CT_Matrix::vv_RenameMatrixFiles(const CT_String* pcco_NewName)
{
  CT_WinFile::st_PathParts so_Parts;
  CT_WinFile::sv_SplitPath(CT_WinFile::so_GetText(*pcco_NewName), &so_Parts);
  const std::u16string o_Base = so_Parts.o_Drive + so_Parts.o_Folder + so_Parts.o_Name;
  const CT_UString o_Table(o_Base + u".mtf");
  // Both old paths are copied before their rename, because the way back needs them.
  const CT_UString o_OldTable(m_o_TableFile.o_GetPath());
  m_o_TableFile.vv_Rename(&o_Table);
  // Nothing has to be undone at this point: the data file has not been touched yet.
  QLX_RETURN_IF_ERROR();
  const CT_UString o_Data(o_Base + u".mdf");
  const CT_UString o_OldData(m_o_DataFile.o_GetPath());
  m_o_DataFile.vv_Rename(&o_Data);
  // The journal of a pair a kill stopped in a change goes with it.
  if (!o_Errors.b_IsPending() && !CT_UndoJournal::sb_RenameFor(o_OldData, o_Data))
  {
    // The journal's error is set aside while the data file gets its old name back, then restored.
    // Being pending again, it also leads into the next block, which takes the table file back.
    const CT_SavedError o_Saved;
    m_o_DataFile.vv_Rename(&o_OldData);
    o_Saved.v_Restore();
  }
  // Reached with an error either from the data file's rename or from the journal's; in both cases
  // the table file is the one still under the new name.
  if (o_Errors.b_IsPending())
  {
    // The pair keeps one name: the table file goes back.
    const CT_SavedError o_Saved;
    m_o_TableFile.vv_Rename(&o_OldTable);
    o_Saved.v_Restore();
    QLX_ADD_LOCATION();
  }
}

// ---- The border

void CT_Matrix::v_SetError(unsigned n_Code, const char16_t* qcuz_Operation) const
{
  // A full disk is no fault of the fuzzy index: its message is the system's
  // own, as every other file's.
  if (n_Code == CT_FileSystem::sn_DiskFull)
  {
    // This path skips the "Matrix Error" text altogether and always names the data file, even when
    // the table file was being written.
    CT_FileSystem::sv_SetWindowsError(n_Code, CT_WinFile::so_GetSystemPath(m_o_DataFile.o_GetPath()));
    return QLX_ADD_LOCATION();
  }
  const std::u16string o_Path = so_Utf16(m_o_DataFile.o_GetPath().o_GetText());
  std::u16string o_Reason;
  if (n_Code == CT_FileSystem::sn_FileNotFound)
  {
    // The pair's file that is gone, by name (the table file may be the one).
    const bool b_TableGone = !CT_FileSystem::sb_IsExistent(m_o_TableFile.o_GetPath()) &&
                             CT_FileSystem::sb_IsExistent(m_o_DataFile.o_GetPath());
    // The table file is named only when it alone is missing; with both gone, or neither, the
    // message names the data file.
    o_Reason =
      u"the file " + so_Utf16((b_TableGone ? m_o_TableFile : m_o_DataFile).o_GetPath().o_GetText()) + u" is missing";
  }
  else if (CT_DatabaseError::sqcuz_GetErrorMessage(n_Code, 0) != nullptr)
  {
    o_Reason = so_Utf16(CT_DatabaseError::so_DropTag(CT_DatabaseError::so_Format(n_Code, o_Path)));
    // The reason is continued by ", data file ...", so a closing full stop would land in the
    // middle of the sentence.
    if (!o_Reason.empty() && o_Reason.back() == u'.')
      o_Reason.pop_back();
  }
  else
  {
    // A code without a text still gives a usable reason: 77 would read "error 77". Copying char by
    // char into UTF-16 is correct here because the text is plain ASCII.
    const std::string o_Number = "error " + std::to_string(n_Code);
    o_Reason.assign(o_Number.begin(), o_Number.end());
  }
  std::u16string o_Text = u"Matrix Error: " + o_Reason + u", data file " + o_Path;
  if (qcuz_Operation != nullptr)
    o_Text += u": " + std::u16string(qcuz_Operation);
  // The cut is made at the end, so with a very long path the operation's word is lost first and
  // the reason at the front survives.
  if (o_Text.size() > sn_ErrorTextLength)
    o_Text.resize(sn_ErrorTextLength);
  o_Errors.v_SetErrorText(n_Code, std::move(o_Text));
  QLX_ADD_LOCATION();
}

// R is deduced from the fallback, which is why callers write 0u or uint64_t(0): a plain 0 would
// make the result an int. The fallback may equal a genuine answer, so a caller that must tell them
// apart has to look at the pending error.
template <class R, class F>
R CT_Matrix::x_Engine(const char16_t* qcuz_Operation, R x_Fallback, F&& f) const
{
  try
  {
    return f();
  }
  catch (const CT_ExcBase& o_Error)
  {
    v_SetError(o_Error.n_GetCode(), qcuz_Operation);
  }
  catch (const std::bad_alloc&)
  {
    v_SetError(sn_NoMemory, qcuz_Operation);
  }
  return x_Fallback;
}

// For calls whose own result does not matter: whatever f returns is dropped, and true means only
// that no exception was caught.
template <class F>
bool CT_Matrix::b_Engine(const char16_t* qcuz_Operation, F&& f) const
{
  return x_Engine(qcuz_Operation, false, [&] {
    f();
    return true;
  });
}

bool CT_Matrix::b_CheckFeatureSpace(const uint32_t* pn_Features, unsigned n_Count) const
{
  if (m_o_Engine.b_IsEmpty())
    return true;  // the engine refuses the call itself
  const uint32_t n_Columns = m_o_Engine.dt_QueryColumns();
  // Features count from 0, so with 100 columns 99 passes and 100 is refused. An empty list passes.
  return std::all_of(pn_Features, pn_Features + n_Count, [&](uint32_t n) { return n < n_Columns; });
}

// The operation's word is the caller's, so the message names the call that was refused and not
// this check.
bool CT_Matrix::b_CheckFeatures(const uint32_t* pn_Features, unsigned n_Count, const char16_t* qcuz_Operation) const
{
  if (b_CheckFeatureSpace(pn_Features, n_Count))
    return true;
  v_SetError(sn_FeatureOutside, qcuz_Operation);
  return false;
}

// ---- Create, open, close

void CT_Matrix::v_Create(et_MatrixSource eo_Source, unsigned n_Columns, unsigned n_DataCache, unsigned n_TableCache,
                         unsigned n_UserRecordSize, int i_Lock)
{
  // An object may be reused: a pair still open, and a combined rebuild still running, are ended
  // first.
  vv_Close();
  const std::u16string o_Data = so_Utf16(m_o_DataFile.o_GetPath().o_GetText());
  const std::u16string o_Table = so_Utf16(m_o_TableFile.o_GetPath().o_GetText());
  if (!b_Engine(u"Create", [&] {
        // Any value other than the first two sources ends up as the RAM image.
        switch (eo_Source)
        {
        case et_SourceFile:
          m_o_Engine =
            CT_KVTMatrix::sco_FileCreate(o_Data, o_Table, n_Columns, n_DataCache, n_TableCache, n_UserRecordSize);
          break;
        case et_SourceMapped:
          m_o_Engine = CT_KVTMatrix::sco_MemCreate(o_Data, o_Table, n_Columns, n_UserRecordSize);
          break;
        default:
          m_o_Engine = CT_KVTMatrix::sco_RAMCreate(o_Data, o_Table, n_Columns, n_UserRecordSize);
          break;
        }
      }))
    return;
  // Set only after the engine was made, so a failed create leaves the object closed. The level and
  // source that vv_Open records are not changed here.
  m_b_Open = true;
  // The engine object is new, so the remembered settings have to be handed to it again, before any
  // row is changed.
  v_SetJournaling(m_b_Journaling);
  v_SetDurable(m_b_Durable);
  if (i_Lock != 0)
    v_Lock(CT_DatabaseFile::et_LockExclusive, sn_LockTries);
}

void CT_Matrix::vv_Open(et_Lock eo_Lock, et_MatrixSource eo_Source, unsigned n_DataCache, unsigned n_TableCache)
{
  vv_Close();
  const std::u16string o_Data = so_Utf16(m_o_DataFile.o_GetPath().o_GetText());
  const std::u16string o_Table = so_Utf16(m_o_TableFile.o_GetPath().o_GetText());
  const bool b_ReadOnly = eo_Lock == CT_DatabaseFile::et_LockRead;
  if (!b_Engine(u"Open", [&] {
        switch (eo_Source)
        {
        case et_SourceFile:
          m_o_Engine = CT_KVTMatrix::sco_FileOpen(o_Data, o_Table, b_ReadOnly, n_DataCache, n_TableCache);
          break;
        case et_SourceMapped:
          m_o_Engine = CT_KVTMatrix::sco_MemOpen(o_Data, o_Table, b_ReadOnly);
          break;
        default:
          m_o_Engine = CT_KVTMatrix::sco_RAMOpen(o_Data, o_Table, b_ReadOnly);
          break;
        }
      }))
    return;
  m_b_Open = true;
  m_eo_OpenLevel = eo_Lock;
  m_eo_Source = eo_Source;
  v_SetJournaling(m_b_Journaling);
  v_SetDurable(m_b_Durable);
  // A lock that cannot be had does not close the pair again: the object stays open with the error
  // pending, so callers must check the error as well as b_IsOpen.
  if (eo_Lock == CT_DatabaseFile::et_LockExclusive)
    v_Lock(CT_DatabaseFile::et_LockExclusive, sn_LockTries);
}

void CT_Matrix::v_SetJournaling(bool b_Journaling)
{
  // Stored even when there is no engine implementation to tell; the next create or open then
  // applies it.
  m_b_Journaling = b_Journaling;
  if (CT_MatrixImp* pco_Imp = m_o_Engine.pcco_GetMatrixImp())
    pco_Imp->v_SetJournaling(b_Journaling);
}

void CT_Matrix::v_SetDurable(bool b_Durable)
{
  m_b_Durable = b_Durable;
  if (CT_MatrixImp* pco_Imp = m_o_Engine.pcco_GetMatrixImp())
    pco_Imp->v_SetDurable(b_Durable);
}

void CT_Matrix::vv_Close()
{
  // Must come before the engine is closed, since stopping a rebuild also makes the engine abandon
  // its passes.
  if (m_pco_Spill)
    v_StopCombined();
  if (!m_b_Open)
    return;
  // The engine is closed even when it cannot be unlocked: a page cache
  // writes back at the unlock, and the failure is reported all the same.
  b_Engine(u"Close", [&] { m_o_Engine.v_Lock(CT_KVTMatrix::et_LockNone, sn_LockTries); });
  // The write-back takes a while on a large index: a busy caller's windows
  // are served before the close's own writes.
  sv_PumpMessages();
  b_Engine(u"Close", [&] { m_o_Engine.v_Close(); });
  // Replaced and marked closed even if the close failed, so a second vv_Close does nothing and a
  // new open starts from a fresh engine.
  m_o_Engine = CT_KVTMatrix();
  m_b_Open = false;
}

void CT_Matrix::vv_Flush()
{
  if (m_b_Open)
    b_Engine(u"Flush", [&] { m_o_Engine.v_Flush(); });
}

// ---- Locks and rows

void CT_Matrix::v_Lock(et_Lock eo_Level, unsigned n_Tries)
{
  // The level crosses the border as a number here and is cast back in eo_GetLock, so both enums
  // must number the levels alike.
  b_Engine(u"Lock", [&] { m_o_Engine.v_Lock(static_cast<unsigned>(eo_Level), n_Tries); });
}

CT_Matrix::et_Lock CT_Matrix::eo_GetLock() const
{
  return x_Engine(nullptr, CT_DatabaseFile::et_LockNone, [&] { return static_cast<et_Lock>(m_o_Engine.eo_GetLock()); });
}

void CT_Matrix::v_BreakLock()
{
  b_Engine(u"Unlock", [&] { m_o_Engine.v_BreakLock(); });
}

void CT_Matrix::v_GetStamp(uint32_t& n_Low, uint32_t& n_High) const
{
  // Gives both halves a value even when the engine throws before writing them.
  n_Low = n_High = 0;
  b_Engine(nullptr, [&] { m_o_Engine.v_QueryStamp(n_Low, n_High); });
}

uint32_t CT_Matrix::n_Add(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord)
{
  if (!b_CheckFeatures(pn_Features, n_Count, u"Add"))
    return 0;
  return x_Engine(u"Add", 0u, [&] { return m_o_Engine.n4_Add(pn_Features, n_Count, pv_UserRecord); });
}

void CT_Matrix::v_Change(uint32_t n_Row, const void* pv_UserRecord)
{
  b_Engine(u"Change", [&] { m_o_Engine.v_Change(n_Row, pv_UserRecord); });
}

void CT_Matrix::v_Delete(const uint32_t* pn_Features, unsigned n_Count, uint32_t n_Row)
{
  if (b_CheckFeatures(pn_Features, n_Count, u"Delete"))
    b_Engine(u"Delete", [&] { m_o_Engine.v_Delete(pn_Features, n_Count, n_Row); });
}

bool CT_Matrix::b_RowExists(uint32_t n_Row) const
{
  return x_Engine(u"RowExists", false, [&] { return m_o_Engine.b_RowExists(n_Row); });
}

void CT_Matrix::v_Read(uint32_t n_Row, void* pv_Buffer, uint32_t n_Length) const
{
  b_Engine(u"Read", [&] { m_o_Engine.v_Read(n_Row, pv_Buffer, n_Length); });
}

void CT_Matrix::v_WriteUserData(const CT_Buffer* pcco_Buffer)
{
  b_Engine(u"WriteUserData", [&] { m_o_Engine.v_WriteUserBlock(pcco_Buffer); });
}

void CT_Matrix::v_ReadUserData(CT_Buffer* pco_Buffer) const
{
  b_Engine(u"ReadUserData", [&] { m_o_Engine.v_ReadUserBlock(pco_Buffer); });
}

// As in the queries below, a null operation leaves the message ending at the path. A 0 may be the
// true count or a failure; the pending error decides.
uint32_t CT_Matrix::n_GetRows() const
{
  return x_Engine(nullptr, 0u, [&] { return m_o_Engine.n4_QueryRows(); });
}

uint32_t CT_Matrix::n_GetColumns() const
{
  return x_Engine(nullptr, 0u, [&] { return m_o_Engine.dt_QueryColumns(); });
}

uint32_t CT_Matrix::n_GetUsedColumns() const
{
  return x_Engine(nullptr, 0u, [&] { return m_o_Engine.n_GetUsedColumns(); });
}

uint32_t CT_Matrix::n_GetUserRecordSize() const
{
  return x_Engine(nullptr, 0u, [&] { return m_o_Engine.n_GetUserRecordSize(); });
}

uint64_t CT_Matrix::n_GetDataFileSize() const
{
  return x_Engine(nullptr, uint64_t(0), [&] { return m_o_Engine.n_GetDataFileSize(); });
}

uint64_t CT_Matrix::n_GetTableFileSize() const
{
  return x_Engine(nullptr, uint64_t(0), [&] { return m_o_Engine.n_GetTableFileSize(); });
}

bool CT_Matrix::b_Verify()
{
  // False is both the engine's negative answer and the fallback after an exception; only the
  // latter leaves a new error pending.
  return x_Engine(nullptr, false, [&] { return m_o_Engine.b_Verify(); });
}

uint32_t CT_Matrix::n_FindBadRowRecord() const
{
  return x_Engine(nullptr, 0u, [&] { return m_o_Engine.n_FindBadRowRecord(); });
}

bool CT_Matrix::b_HasRowChecks() const
{
  return x_Engine(nullptr, false, [&] { return m_o_Engine.b_HasRowChecks(); });
}

// ---- Find

void CT_Matrix::sv_ConvertScores(uint32_t* pn_Scores, unsigned n_Hits)
{
  // Converts in place with integer division, so 9999 becomes 99 and only 10000 gives 100. Running
  // it twice over the same scores would scale them twice.
  for (unsigned n = 0; n < n_Hits; ++n)
    pn_Scores[n] /= 100;
}

uint32_t CT_Matrix::n_Find(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count,
                           CT_KVTMatrix::et_ScoringMode eo_Mode, uint32_t n_Threshold, uint32_t* pn_Rows,
                           uint32_t* pn_Scores, void* pv_UserRecords, unsigned n_MaxHits, uint32_t* pn_QueryShares)
{
  // A single find is a list of one ask, so both entry points share the same check and scaling.
  CT_KVTMatrix::st_FastAsk so_Ask{eo_Mode,   n_Threshold,    n_MaxHits,      pn_Rows,
                                  pn_Scores, pv_UserRecords, pn_QueryShares, 0};
  v_FindEach(pn_Features, pi_Required, n_Count, &so_Ask, 1);
  return so_Ask.n_Found;
}

void CT_Matrix::v_FindEach(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count,
                           CT_KVTMatrix::st_FastAsk* paso_Asks, unsigned n_Asks)
{
  // Cleared before anything can fail, so each early return below leaves the asks with no hits.
  for (unsigned n = 0; n < n_Asks; ++n)
    paso_Asks[n].n_Found = 0;
  if (!b_CheckFeatures(pn_Features, n_Count, u"Find"))
    return;
  // The engine gets copies, so the caller's thresholds keep the 0 to 100 scale and the asks can be
  // used again. The copied pointers still lead to the caller's buffers, where the engine's results
  // arrive directly.
  std::vector<CT_KVTMatrix::st_FastAsk> aso_Scaled(paso_Asks, paso_Asks + n_Asks);
  // A threshold of 70 becomes 7000. The product is taken in 64 bits and capped: 50000000 would
  // give 5000000000, which in 32 bits wraps to 705032704, a lower threshold than asked for.
  for (CT_KVTMatrix::st_FastAsk& so : aso_Scaled)
    so.n_Threshold = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(so.n_Threshold) * 100, UINT32_MAX));
  if (!b_Engine(u"Find",
                [&] { m_o_Engine.dt_FastFindEach(pn_Features, pi_Required, n_Count, aso_Scaled.data(), n_Asks); }))
    return;
  for (unsigned n = 0; n < n_Asks; ++n)
  {
    // Only the count has to be copied back. Scores are rescaled just for the hits found, and each
    // ask needs its own score buffer, or shared scores would be divided more than once.
    paso_Asks[n].n_Found = aso_Scaled[n].n_Found;
    sv_ConvertScores(paso_Asks[n].pn_Scores, paso_Asks[n].n_Found);
  }
}

// ---- Statistics and learning

void CT_Matrix::v_StartStatistics()
{
  b_Engine(u"StartStatistics", [&] { m_o_Engine.v_StartStatistics(); });
}

void CT_Matrix::v_AddStatistic(const uint32_t* pn_Features, unsigned n_Count)
{
  if (b_CheckFeatures(pn_Features, n_Count, u"AddStatistic"))
    b_Engine(u"AddStatistic", [&] { m_o_Engine.v_AddStatistic(pn_Features, n_Count); });
}

void CT_Matrix::v_GetCounts(uint32_t& n_Rows, uint32_t* pn_Counts) const
{
  b_Engine(u"GetCounts", [&] { m_o_Engine.v_GetCounts(n_Rows, pn_Counts); });
}

void CT_Matrix::v_StartLearn()
{
  b_Engine(u"StartLearn", [&] { m_o_Engine.v_StartLearn(); });
}

uint32_t CT_Matrix::n_AddLearn(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord)
{
  if (!b_CheckFeatures(pn_Features, n_Count, u"AddLearn"))
    return 0;
  return x_Engine(u"AddLearn", 0u, [&] { return m_o_Engine.n4_AddLearn(pn_Features, n_Count, pv_UserRecord); });
}

uint32_t CT_Matrix::n_EndLearn()
{
  return x_Engine(u"EndLearn", 0u, [&] { return m_o_Engine.dt_EndLearn(); });
}

// ---- Combined rebuild

void CT_Matrix::v_StopCombined()
{
  // The spill is dropped first, so b_IsCombining is false even if the engine then fails to abandon
  // its passes.
  m_pco_Spill.reset();
  b_Engine(u"EndLearn", [&] { m_o_Engine.v_AbandonPasses(); });
}

void CT_Matrix::v_StartCombined()
{
  // A second start only stops the running rebuild; it takes one more call to begin a new one.
  if (m_pco_Spill)
  {
    v_StopCombined();
    return;
  }
  // The fallback is not 0 because user records of no bytes are a valid size and must not look like
  // a failure.
  const uint32_t n_UserRecordSize =
    x_Engine(u"StartStatistics", 0xFFFFFFFFu, [&] { return m_o_Engine.n_GetUserRecordSize(); });
  if (n_UserRecordSize == 0xFFFFFFFF)
    return;
  m_pco_Spill = std::make_unique<CT_PersistentFeatureArray>();
  // The spill is opened before the engine starts counting, so a failure here leaves no engine pass
  // to abandon.
  if (!m_pco_Spill->b_Open(n_UserRecordSize))
  {
    QLX_ADD_LOCATION();
    m_pco_Spill.reset();
    return;
  }
  // If the engine refuses to start, dropping the spill is enough and v_StopCombined is not needed.
  if (!b_Engine(u"StartStatistics", [&] { m_o_Engine.v_StartStatistics(); }))
    m_pco_Spill.reset();
}

uint32_t CT_Matrix::n_AddCombined(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord)
{
  if (!m_pco_Spill)
  {
    v_SetError(CT_ExcBase::sn_WrongState, u"AddStatistic");
    return 0;
  }
  // The order matters: a refused feature never reaches the spill. If counting fails after the
  // write, the spill holds a record the statistics lack, so the whole rebuild is stopped instead
  // of skipping that record.
  if (!b_CheckFeatures(pn_Features, n_Count, u"AddStatistic") ||
      !m_pco_Spill->b_Write(n_Count, pn_Features, pv_UserRecord) ||
      !b_Engine(u"AddStatistic", [&] { m_o_Engine.v_AddStatistic(pn_Features, n_Count); }))
  {
    QLX_ADD_LOCATION();
    v_StopCombined();
    return 0;
  }
  return m_pco_Spill->n_GetCount();
}

uint32_t CT_Matrix::n_EndCombined()
{
  if (!m_pco_Spill)
  {
    v_SetError(CT_ExcBase::sn_WrongState, u"EndLearn");
    return 0;
  }
  CT_PersistentFeatureArray& o_Spill = *m_pco_Spill;
  // The spill has just been written, so it must go back to its start before it can be read; the
  // engine then changes from counting to learning.
  if (!o_Spill.b_Rewind() || !b_Engine(u"StartLearn", [&] { m_o_Engine.v_StartLearn(); }))
  {
    QLX_ADD_LOCATION();
    v_StopCombined();
    return 0;
  }
  // At least one byte, so data() points to real storage even when the user records are empty; the
  // feature buffer below does the same.
  std::vector<uint8_t> ab_UserRecord(std::max(1u, n_GetUserRecordSize()));
  // Sized once for the longest vector spilled, so one buffer serves every read; its size is also
  // passed to b_Read as the limit.
  std::vector<uint32_t> an_Features(std::max(1u, o_Spill.n_GetMaxFeatureVectorLength()));
  // Holds the last row learnt and also paces the pump: with rows numbered 1, 2, 3 and so on, it
  // runs before the first record and again after rows 64 and 128.
  uint32_t n_Row = 0;
  unsigned n_Count = 0;
  while (o_Spill.b_Read(&n_Count, an_Features.data(), unsigned(an_Features.size()), ab_UserRecord.data()))
  {
    // The learning pass of a large TM takes seconds: the caller's windows
    // are kept alive meanwhile.
    if (n_Row % sn_PumpRows == 0)
      sv_PumpMessages();
    // Row 0 is no row but the sign of a failure, whose error n_AddLearn has already set.
    n_Row = n_AddLearn(an_Features.data(), n_Count, ab_UserRecord.data());
    if (n_Row == 0)
    {
      QLX_ADD_LOCATION();
      v_StopCombined();
      return 0;
    }
  }
  // The spill reader reports its end and its failures alike: only the end
  // finishes the learning.
  if (!o_Spill.b_IsAtEnd())
  {
    // A read that stopped early without an error of its own still has to leave one, or the caller
    // would take the 0 for an empty rebuild.
    if (!o_Errors.b_IsPending())
      v_SetError(CT_DatabaseError::sn_Damaged, u"AddLearn");
    QLX_ADD_LOCATION();
    v_StopCombined();
    return 0;
  }
  // Called through b_Engine and not n_EndLearn, whose 0 would not show whether the call failed.
  if (!b_Engine(u"EndLearn", [&] { m_o_Engine.dt_EndLearn(); }))
  {
    QLX_ADD_LOCATION();
    v_StopCombined();
    return 0;
  }
  m_pco_Spill.reset();
  // Still 0 when nothing was spilled, which is a success: no error is pending then.
  return n_Row;
}

// ---- CT_MatrixDebug

namespace
{
unsigned sn_DebugLog = 0;
// The name in force until sv_SetFile replaces it.
char sac_DebugFile[CT_MatrixDebug::sn_FileBufferSize] = "/tmp/MatrixDebug.log";
}  // namespace

void CT_MatrixDebug::sv_SetLog(unsigned n_Level)
{
  sn_DebugLog = n_Level;
}

unsigned CT_MatrixDebug::sn_GetLog()
{
  return sn_DebugLog;
}

void CT_MatrixDebug::sv_SetFile(const char* qccz_Name)
{
  if (qccz_Name == nullptr)
    return;
  // One byte is kept for the terminator, so a name of 1500 bytes is cut to 1023 and the buffer
  // always ends in a zero.
  const size_t n_Length = std::min(std::strlen(qccz_Name), sizeof sac_DebugFile - 1);
  std::memcpy(sac_DebugFile, qccz_Name, n_Length);
  sac_DebugFile[n_Length] = '\0';
}

const char* CT_MatrixDebug::qccz_GetFile()
{
  // Points into the shared buffer, so the text changes with the next sv_SetFile; a caller that
  // needs to keep it must copy it.
  return sac_DebugFile;
}

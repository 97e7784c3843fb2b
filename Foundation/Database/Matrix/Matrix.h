// CT_Matrix: the system's handle on one fuzzy-index matrix.
//
// The matrix lives in a file pair named after the translation memory: the
// data file (extension "mdf") and the table file ("mtf"), kept by the
// engine CT_KVTMatrix. CT_Matrix names the files, chooses how the engine
// reaches them (page cache, mapping or RAM image), forwards every operation
// and is the engine's border: every exception the engine throws becomes the
// sticky error "Matrix Error: <text of the code>, data file <path>:
// <operation>" with the engine's code, and the call returns 0 (or nothing);
// no exception leaves this class. It refuses feature numbers outside the
// matrix itself (32014, the engine untouched) and scales the find between
// the 0-100 scale of the system and the engine's 0-10000.
//
// Combined rebuild: v_StartCombined, n_AddCombined per record, then
// n_EndCombined replace the statistics walk and the learning walk over the
// records by one walk. The records go to a spill file in the temporary
// folder (PersistentFeatureArray.h) while they are counted, and are learnt
// from there, in the order written, so rows are numbered in walk order.
// A rebuild that stops, by a failure or by a second v_StartCombined, removes
// the spill file and returns the engine to its open state (a rebuild stopped
// in the learning leaves an empty matrix); the failure stays pending. The
// caller holds lock level 3 throughout.
//
// Lifecycle: closed -> open (v_Create or vv_Open) -> closed (vv_Close or
// destruction). The files stay on disk; vv_DeleteMatrixFiles removes them.
// One thread per object; other processes coordinate through the engine's
// locks and update stamp.
#pragma once

#include "Foundation/Database/Database/Database.h"
#include "Foundation/Database/DatabaseDLLMain.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Files/WinFile.h"

#include <cstdint>
#include <memory>

class CT_Buffer;
class CT_PersistentFeatureArray;

class QLX_DATABASE_API CT_Matrix
{
  QLX_TYPE_ROOT(CT_Matrix)
public:
  enum et_MatrixSource : unsigned
  {
    et_SourceFile = 1,    // the engine's page cache over file reads and writes
    et_SourceMapped = 2,  // the whole file mapped
    et_SourceRAM = 3,     // the whole file in memory, written back at close
  };
  using et_Lock = CT_DatabaseFile::et_Lock;
  static constexpr uint32_t sn_FeatureOutside = 32014;
  static constexpr unsigned sn_LockTries = 10;

  // Names the data and table files after the file (extensions "mdf" and
  // "mtf"); nothing is opened.
  explicit CT_Matrix(const CT_WinFile* pcco_File);
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_Matrix(CT_Type* pco_Type);
  static void sv_Init();
  // The message pump the long loops of the database's bulk operations call
  // (the fuzzy index's learning pass among them), so that the program's
  // windows stay alive; the program sets it (null: none). Calling it with
  // none set does nothing.
  using pf_MessagePump = void (*)();
  static void sv_SetMessagePump(pf_MessagePump pf_Pump);
  static void sv_PumpMessages();
  // Closes; a spill file still there is removed.
  virtual ~CT_Matrix();
  CT_Matrix(const CT_Matrix&) = delete;
  CT_Matrix& operator=(const CT_Matrix&) = delete;

  // ---- Files
  // The engine's open of the source: read-only exactly for level 1, the
  // file source with the two cache sizes. Level 3 then takes the write lock
  // (10 tries); levels 0 and 2 take none.
  virtual void vv_Open(et_Lock eo_Lock, et_MatrixSource eo_Source, unsigned n_DataCache, unsigned n_TableCache);
  // Unlocks and closes the engine; nothing when not open.
  virtual void vv_Close();
  virtual void vv_Flush();
  // Removes the data file, then the table file (a failure on the first keeps
  // the second). Errors: the file system's, pending.
  virtual void vv_DeleteMatrixFiles();
  // Renames the pair to the new name's drive, folder and name, with the
  // extensions "mtf" and "mdf" (the new name's own extension is ignored):
  // the table file first, then the data file.
  virtual void vv_RenameMatrixFiles(const CT_String* pcco_NewName);
  // Off: row changes keep no undo journal, and a kill inside one leaves the
  // pair refused (CT_MatrixImp::v_SetJournaling). For a pair a kill throws
  // away anyway. On by default; holds over opens until changed.
  void v_SetJournaling(bool b_Journaling);
  // Off: flushes force nothing to the device (CT_MatrixImp::v_SetDurable).
  // For a pair thrown away when its writer stops. On by default; holds
  // over opens until changed.
  void v_SetDurable(bool b_Durable);

  const CT_WinFile* pcco_GetDataFile() const { return &m_o_DataFile; }
  const CT_WinFile* pcco_GetTableFile() const { return &m_o_TableFile; }
  const CT_KVTMatrix* pcco_GetKVTMatrix() const { return &m_o_Engine; }
  bool b_IsOpen() const { return m_b_Open; }
  // The level and the source of the last vv_Open, so that a
  // set whose files were replaced under it can open the pair again as it
  // was opened.
  et_Lock eo_GetOpenLevel() const { return m_eo_OpenLevel; }
  et_MatrixSource eo_GetSource() const { return m_eo_Source; }

  // A new pair of n_Columns columns and user records of n_UserRecordSize
  // bytes; with i_Lock not 0 it is then write-locked (level 3, 10 tries).
  void v_Create(et_MatrixSource eo_Source, unsigned n_Columns, unsigned n_DataCache, unsigned n_TableCache,
                unsigned n_UserRecordSize, int i_Lock);

  // ---- Locks
  void v_Lock(et_Lock eo_Level, unsigned n_Tries);
  et_Lock eo_GetLock() const;
  void v_BreakLock();
  void v_GetStamp(uint32_t& n_Low, uint32_t& n_High) const;

  // ---- Rows (0 or nothing on failure, the error pending)
  uint32_t n_Add(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord);
  void v_Change(uint32_t n_Row, const void* pv_UserRecord);
  void v_Delete(const uint32_t* pn_Features, unsigned n_Count, uint32_t n_Row);
  bool b_RowExists(uint32_t n_Row) const;
  void v_Read(uint32_t n_Row, void* pv_Buffer, uint32_t n_Length) const;
  void v_WriteUserData(const CT_Buffer* pcco_Buffer);
  void v_ReadUserData(CT_Buffer* pco_Buffer) const;
  uint32_t n_GetRows() const;
  uint32_t n_GetColumns() const;
  uint32_t n_GetUsedColumns() const;
  uint32_t n_GetUserRecordSize() const;
  uint64_t n_GetDataFileSize() const;
  uint64_t n_GetTableFileSize() const;
  bool b_Verify();
  uint32_t n_FindBadRowRecord() const;
  bool b_HasRowChecks() const;

  // ---- Find
  // The engine's fast find with the threshold (0 to 100) times 100; the
  // scores come back divided by 100 (rounded down), the query shares (when
  // pn_QueryShares is not null) as the engine gives them, 0 to 10000.
  // Returns the hits.
  uint32_t n_Find(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count,
                  CT_KVTMatrix::et_ScoringMode eo_Mode, uint32_t n_Threshold, uint32_t* pn_Rows, uint32_t* pn_Scores,
                  void* pv_UserRecords, unsigned n_MaxHits, uint32_t* pn_QueryShares = nullptr);
  // The engine's find of several asks in one pass (dt_FastFindEach), each
  // ask's threshold 0 to 100 and its scores as n_Find gives them; after an
  // error every ask has found nothing.
  void v_FindEach(const uint32_t* pn_Features, const int* pi_Required, unsigned n_Count,
                  CT_KVTMatrix::st_FastAsk* paso_Asks, unsigned n_Asks);
  static void sv_ConvertScores(uint32_t* pn_Scores, unsigned n_Hits);

  // ---- Statistics, learning and the combined rebuild
  void v_StartStatistics();
  void v_AddStatistic(const uint32_t* pn_Features, unsigned n_Count);
  void v_GetCounts(uint32_t& n_Rows, uint32_t* pn_Counts) const;
  void v_StartLearn();
  uint32_t n_AddLearn(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord);
  uint32_t n_EndLearn();
  void v_StartCombined();
  // The number of records spilled so far; 0 on failure (the rebuild stops).
  uint32_t n_AddCombined(const uint32_t* pn_Features, unsigned n_Count, const void* pv_UserRecord);
  // The row of the last record learnt (0 for none, or on failure).
  uint32_t n_EndCombined();
  bool b_IsCombining() const { return m_pco_Spill != nullptr; }

  // ---- Errors
  // Sets the sticky error (unless one is pending) with the code and the
  // text "Matrix Error: <code's text>, data file <path>: <operation>" (no
  // ": <operation>" when it is null), and adds the location.
  void v_SetError(unsigned n_Code, const char16_t* qcuz_Operation) const;
  // True when every feature is below the column count.
  bool b_CheckFeatureSpace(const uint32_t* pn_Features, unsigned n_Count) const;

protected:
  void v_Init(const CT_WinFile* pcco_File);
  void v_Exit();
  void v_Null();

private:
  // Runs an engine call; an exception becomes the error with the
  // operation's word, and the result is then the fallback.
  template <class R, class F>
  R x_Engine(const char16_t* qcuz_Operation, R x_Fallback, F&& f) const;
  template <class F>
  bool b_Engine(const char16_t* qcuz_Operation, F&& f) const;
  // Refuses (32014) features outside the matrix; true when they are inside.
  bool b_CheckFeatures(const uint32_t* pn_Features, unsigned n_Count, const char16_t* qcuz_Operation) const;
  // Ends a combined rebuild that will not be finished: the spill file goes,
  // the engine returns to its open state.
  void v_StopCombined();

  bool m_b_Open = false;
  et_Lock m_eo_OpenLevel = CT_DatabaseFile::et_LockNone;
  et_MatrixSource m_eo_Source = et_SourceFile;
  bool m_b_Journaling = true;
  bool m_b_Durable = true;
  CT_KVTMatrix m_o_Engine;
  CT_WinFile m_o_DataFile;
  CT_WinFile m_o_TableFile;
  std::unique_ptr<CT_PersistentFeatureArray> m_pco_Spill;
};

// Two debug settings kept for callers; nothing in the system reads them.
class QLX_DATABASE_API CT_MatrixDebug
{
public:
  static constexpr unsigned sn_FileBufferSize = 1024;
  static void sv_SetLog(unsigned n_Level);
  static unsigned sn_GetLog();
  // Copies the name (a null pointer changes nothing); a name longer than
  // the buffer is cut to its first 1023 bytes.
  static void sv_SetFile(const char* qccz_Name);
  static const char* qccz_GetFile();
};

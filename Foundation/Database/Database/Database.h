// The database file framework: a database is a set of files that share one
// base name, each file with its own extension.
//
//   CT_Database           the set as a whole: its naming file object and two
//                         creation values that no code of this library reads;
//   CT_DatabaseFile       one file of a set, with the lock level and count
//                         that every locking file keeps (a virtual base);
//   CT_DatabaseDataFile   a file of records and resources (CT_Type-registered);
//   CT_DatabaseIndexFile  a sorted key index with a reference per key.
//
// Lock levels (et_Lock): 0 none (the file is closed), 1 read (read-only,
// shared with other readers), 2 write (read and write, shared with no one),
// 3 exclusive (as write; a matrix database opened at this level keeps its
// files open and skips its per-operation locks).
//
// The lock contract, which every locking file keeps through b_TakeLock and
// v_ReleaseLock:
//   1. A lock at or below the level held only counts up; nothing reopens.
//   2. Otherwise the file is opened again at the level asked. A sharing
//      violation (error 32) is cleared, followed by a wait of the given
//      milliseconds on the process clock (CT_Clock), and tried again, up to
//      `tries` attempts in all; any other failure returns false with its
//      error pending. A file that can be woken when its holder lets go
//      (b_TakeLock's b_Wait) tries again at each wake within the attempt's
//      milliseconds, so the attempts still span the same time.
//   3. On success the level becomes the one asked and the count 1, also
//      when a weaker lock was held before.
//   4. When every attempt met a sharing violation: error 31001 with the
//      file's path in its text (cut to 255 units), false.
//   A stronger lock that fails has closed the file on its way (a file is
//   reopened, never opened twice), so the level and count then drop to 0:
//   the weaker lock held before is gone, and later unlocks do nothing.
//   5. An unlock counts down; at 0 the file closes and the level is 0.
//
// Errors are the sticky error of CT_ErrorManager; the defaults of these
// classes raise none. Thread-safety: a file object is used by one thread at
// a time; processes share files through the lock levels.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Core/Type.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Time/Clock.h"

#include <cstdint>
#include <functional>
#include <type_traits>

class QLX_DATABASE_API CT_Database
{
public:
  // The kind of database a matrix database makes.
  enum et_Type : unsigned
  {
    et_RecordDatabase = 1,
  };

  // Keeps a copy of the name (not open) and the two creation values.
  CT_Database(const CT_WinFile* pcco_Name, unsigned n_Value, int i_Value);
  virtual ~CT_Database();
  CT_Database(const CT_Database&) = delete;
  CT_Database& operator=(const CT_Database&) = delete;

  // Flushes the naming file object when it is open.
  virtual void vv_Flush();
  virtual void vv_Delete() = 0;
  virtual void vv_Rename(const CT_String* pcco_Name) = 0;

  const CT_WinFile* pcco_GetFile() const { return &m_o_Name; }
  unsigned n_GetCreationValue() const { return m_n_Value; }
  int i_GetCreationFlag() const { return m_i_Value; }

private:
  CT_WinFile m_o_Name;
  unsigned m_n_Value;
  int m_i_Value;
};

class QLX_DATABASE_API CT_DatabaseFile
{
public:
  enum et_Lock : int
  {
    et_LockNone = 0,
    et_LockRead = 1,
    et_LockWrite = 2,
    et_LockExclusive = 3,
  };
  // The lock each record or key operation takes around its call.
  static constexpr unsigned sn_LockTries = 10;
  static constexpr unsigned sn_LockWaitMs = 100;

  explicit CT_DatabaseFile(CT_Database* pco_Database) : m_pco_Database(pco_Database) {}
  virtual ~CT_DatabaseFile();
  CT_DatabaseFile(const CT_DatabaseFile&) = delete;
  CT_DatabaseFile& operator=(const CT_DatabaseFile&) = delete;

  CT_Database* pcco_GetDatabase() const { return m_pco_Database; }
  et_Lock eo_GetLock() const { return m_eo_Lock; }
  int i_GetLockCount() const { return m_i_LockCount; }

  virtual bool vb_IsOpen() const { return false; }
  virtual void vv_Close(int) {}
  // Flushes the owner when this file is open and has one.
  virtual void vv_Flush();
  virtual bool vb_Lock(et_Lock, unsigned, unsigned) { return false; }
  virtual void vv_Unlock() {}
  virtual void vv_Delete() {}
  virtual void vv_Rename(const CT_String*) {}
  virtual const CT_WinFile* vpcco_GetFile() const { return nullptr; }
  virtual uint64_t vn_GetSize() { return 0; }

protected:
  // The lock contract above, for implementations: b_Open opens the file at
  // a level (leaving error 32 on a sharing violation), v_CloseFile closes it.
  // b_Wait(ms) waits at most ms after a sharing violation: true when woken
  // early for another try, false when the time ran out; the first form
  // sleeps, in short pauses first.
  template <class F_Open>
  bool b_TakeLock(et_Lock eo_Level, unsigned n_Tries, unsigned n_Milliseconds, F_Open b_Open)
  {
    // Short pauses first (CT_RetryPace), as a wake: a holder that lets go
    // soon is not slept out for the whole interval, and each attempt still
    // ends after its interval.
    CT_RetryPace o_Pace(uint64_t{n_Tries} * n_Milliseconds, n_Milliseconds);
    return b_TakeLock(eo_Level, n_Tries, n_Milliseconds, b_Open, [&](unsigned n_Ms) {
      const unsigned n_Slept = o_Pace.n_Sleep(n_Ms);
      return n_Slept != 0 && n_Slept < n_Ms;
    });
  }
  template <class F_Open, class F_Wait>
  bool b_TakeLock(et_Lock eo_Level, unsigned n_Tries, unsigned n_Milliseconds, F_Open b_Open, F_Wait b_Wait);
  template <class F_Close>
  void v_ReleaseLock(F_Close v_CloseFile);
  // Runs f under a lock of the level (sn_LockTries at sn_LockWaitMs) and
  // releases it; when the lock fails, f's zero value with the error pending.
  template <class F>
  auto o_Locked(et_Lock eo_Level, F f) -> decltype(f());
  void v_SetLock(et_Lock eo_Level, int i_Count)
  {
    m_eo_Lock = eo_Level;
    m_i_LockCount = i_Count;
  }
  // Error 31001 for this file (the lock contract's step 4).
  void v_SetLockError() const;
  // The state after a failed lock: none when the file was closed; false.
  bool b_LockFailed()
  {
    if (!vb_IsOpen())
      v_SetLock(et_LockNone, 0);
    return false;
  }
  // Whether the pending error is a sharing violation; if so it is cleared.
  static bool sb_TakeSharingViolation();
  static void sv_Sleep(unsigned n_Milliseconds);
  static uint64_t sn_GetTicks();

private:
  CT_Database* m_pco_Database;
  et_Lock m_eo_Lock = et_LockNone;
  int m_i_LockCount = 0;
};

template <class F_Open, class F_Wait>
bool CT_DatabaseFile::b_TakeLock(et_Lock eo_Level, unsigned n_Tries, unsigned n_Milliseconds, F_Open b_Open,
                                 F_Wait b_Wait)
{
  if (m_eo_Lock >= eo_Level)
  {
    ++m_i_LockCount;
    return true;
  }
  for (unsigned n_Try = 0; n_Try < n_Tries; ++n_Try)
  {
    const uint64_t n_End = sn_GetTicks() + n_Milliseconds;
    for (bool b_Woken = true; b_Woken;)
    {
      if (b_Open(eo_Level))
      {
        v_SetLock(eo_Level, 1);
        return true;
      }
      if (!sb_TakeSharingViolation())
        return b_LockFailed();
      const uint64_t n_Now = sn_GetTicks();
      b_Woken = n_Now <= n_End && b_Wait(static_cast<unsigned>(n_End - n_Now));
    }
  }
  v_SetLockError();
  return b_LockFailed();
}

template <class F_Close>
void CT_DatabaseFile::v_ReleaseLock(F_Close v_CloseFile)
{
  if (m_i_LockCount <= 0)
    return;
  if (--m_i_LockCount == 0)
  {
    v_CloseFile();
    m_eo_Lock = et_LockNone;
  }
}

template <class F>
auto CT_DatabaseFile::o_Locked(et_Lock eo_Level, F f) -> decltype(f())
{
  if (!vb_Lock(eo_Level, sn_LockTries, sn_LockWaitMs))
  {
    QLX_ADD_LOCATION();
    return decltype(f())();
  }
  if constexpr (std::is_void_v<decltype(f())>)
  {
    f();
    vv_Unlock();
  }
  else
  {
    const auto o_Result = f();
    vv_Unlock();
    return o_Result;
  }
}

class QLX_DATABASE_API CT_DatabaseDataFile : public virtual CT_DatabaseFile
{
  QLX_TYPE_ROOT(CT_DatabaseDataFile)
public:
  explicit CT_DatabaseDataFile(CT_Database* pco_Database) : CT_DatabaseFile(pco_Database) {}
  // The type's prototype, made once by sv_Init (the module's start-up).
  explicit CT_DatabaseDataFile(CT_Type* pco_Type);
  static void sv_Init();
  ~CT_DatabaseDataFile() override;

  // Every default does nothing; those with a result return 0.
  virtual void vv_Open(et_Lock, int) {}
  virtual void vv_Create(unsigned, unsigned, unsigned) {}
  // The new record's id, 0 on failure.
  virtual unsigned vn_AddRecord(const CT_Buffer*) { return 0; }
  virtual void vv_GetRecord(unsigned, CT_Buffer*) {}
  // Reads the records of n_Count ids into the distinct buffers apco_Out[0 ..
  // n_Count) as as many calls of vv_GetRecord would, one after another, and
  // calls f_After(i) after record i in list order: with the record in its
  // buffer, or with the error its read met pending (its buffer then empty).
  // f_After returns false to stop (the records after i are not handed
  // out; what it left pending stays), true to go on with no error pending
  // (a record it skipped). So the first error in list order is the one the
  // caller meets, whatever the order the reads ran in. Called with no
  // error pending. The default reads one record after another; a file may
  // read them all first, at once.
  virtual void vv_GetRecords(const unsigned* an_Ids, unsigned n_Count, CT_Buffer* const* apco_Out,
                             const std::function<bool(unsigned)>& f_After);
  virtual void vv_UpdateRecord(unsigned, const CT_Buffer*) {}
  virtual void vv_UpdateRecordHeader(unsigned, const CT_Buffer*) {}
  virtual void vv_DeleteRecord(unsigned) {}
  virtual void vv_AddResource(unsigned, const CT_Buffer*) {}
  virtual void vv_GetResource(unsigned, CT_Buffer*) {}
  virtual void vv_UpdateResource(unsigned, const CT_Buffer*) {}
  virtual void vv_DeleteResource(unsigned) {}
  // Whether the resource is there, while the caller holds a lock (no error
  // either way).
  virtual bool vb_HasResource(unsigned) { return false; }
  // The record after n_Id (0: the first) into the buffer; its id, 0 after
  // the last. A nonzero robust flag walks past damage.
  virtual unsigned vn_GetNextRecord(unsigned, CT_Buffer*, int) { return 0; }
  virtual unsigned vn_GetRecordHeaderSize() { return 0; }
  virtual unsigned vn_GetBlockSize() { return 0; }
  virtual unsigned vn_GetResourceMaxCount() { return 0; }
  virtual unsigned vn_GetRecordCount() { return 0; }
  virtual unsigned vn_GetResourceCount() { return 0; }
  // The greatest record id in the file, while the caller holds a lock; 0
  // when there is none or the file cannot tell.
  virtual unsigned vn_GetLastRecordId() { return 0; }
  // Writes made between the two calls, under a write lock the caller holds
  // throughout, reach the file together or not at all: a process killed in
  // between leaves none of them, and a group that ends with an error
  // pending is dropped and the file closed (the caller still releases its
  // lock). A file that cannot group writes each one on its own.
  virtual void vv_BeginGroup() {}
  virtual void vv_EndGroup() {}
  // How many times a lock met the file changed in a way that its tables
  // could not follow (replaced, made anew, put back from a copy), so that
  // it read the file whole again; 0 for a file that keeps nothing.
  virtual uint64_t vn_GetRenewals() const { return 0; }
};

class QLX_DATABASE_API CT_DatabaseIndexFile : public virtual CT_DatabaseFile
{
public:
  using pf_Compare = int (*)(const void*, const void*);
  enum et_KeyType : int
  {
    et_KeyNarrow = 1,
    et_KeyWide = 2,
    et_KeyBinary = 3,
  };

  CT_DatabaseIndexFile(CT_Database* pco_Database, pf_Compare pf) : CT_DatabaseFile(pco_Database), m_pf_Compare(pf) {}
  ~CT_DatabaseIndexFile() override;

  virtual void vv_Create(et_KeyType eo_Type, unsigned n_Locale, int i_Duplicates) = 0;
  virtual void vv_Create(unsigned n_KeySize, int i_Duplicates) = 0;
  virtual void vv_Open(et_Lock eo_Level) = 0;
  virtual void vv_AddKey(const CT_Buffer* pcco_Key, unsigned n_Reference) = 0;
  virtual void vv_DeleteKey(const CT_Buffer* pcco_Key, unsigned n_Reference) = 0;
  virtual unsigned vn_GetKey(CT_Buffer* pco_Key) = 0;
  virtual unsigned vn_GetNextKey(CT_Buffer* pco_Key) = 0;
  virtual unsigned vn_GetPreviousKey(CT_Buffer* pco_Key) = 0;
  virtual unsigned vn_GetLastKey(CT_Buffer* pco_Key) = 0;
  virtual unsigned vn_GetFirstKey(CT_Buffer* pco_Key) = 0;
  virtual unsigned vn_GetKeyCount() = 0;
  // Key operations made between the two calls, under a write lock the
  // caller holds throughout, reach the file together or not at all: a
  // process killed in between leaves none of them, and a group that ends
  // with an error pending is taken back. An index that cannot group makes
  // each one on its own.
  virtual void vv_BeginGroup() {}
  virtual void vv_EndGroup() {}

  pf_Compare pf_GetCompare() const { return m_pf_Compare; }

private:
  pf_Compare m_pf_Compare;
};

/*
 * Turns a memory failure into a call of the installed handler and passes its answer back to the
 * reporter. A report copies the handler pointer, lets go of the failing pool's lock, passes a
 * per-thread re-entry guard, calls the handler and then takes the pool's lock again. The handler
 * pointer and the guard's table are shared by all threads, so both are used under the global lock,
 * which is released before the handler runs.
 */
#include "Foundation/Memory/MemoryError.h"

#include "Foundation/Memory/PageMemoryInt.h"
#include "Foundation/Memory/PoolLayoutInt.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace
{
constexpr int si_MaxThreads = 25;

struct st_ReentryEntry
{
  uint32_t n_Thread;
  int32_t i_Depth;
};

// Guarded by the global lock.
CT_MemError::pf_Handler spf_Handler = &CT_MemError::si_DefaultMemErrorHandler;
st_ReentryEntry sao_Reentry[si_MaxThreads];
int si_ReentryCount = 0;

// Indexed by error code, so the order is fixed: code 14 reads MEM_BAD_POINTER.
const char* const sapccz_Names[16] = {
  "MEM_INTERNAL_ERROR", "MEM_INTERNAL_ERROR",   "",
  "MEM_BLOCK_TOO_BIG",  "MEM_ALLOC_ZERO",       "MEM_RESIZE_FAILED",
  "MEM_LOCK_ERROR",     "MEM_EXCEEDED_CEILING", "MEM_TOO_MANY_PAGES",
  "MEM_TOO_MANY_TASKS", "MEM_BAD_MEM_POOL",     "MEM_BAD_BLOCK",
  "MEM_BAD_FREE_BLOCK", "MEM_BAD_HANDLE",       "MEM_BAD_POINTER",
  "MEM_WRONG_TASK",
};

const char scz_OutOfMemory[] = "Out of memory.  Please free some memory, then choose retry.";
const char scz_Reentered[] = "\r\nTamberlux error handler recursively re-entered.\n\r";
const char scz_TableFull[] = "\r\nMemory errors in too many threads concurrently.\n\r";

uint32_t sn_ThreadId()
{
  static thread_local uint32_t tl_n_Id = 0;
  if (tl_n_Id == 0)
    tl_n_Id = static_cast<uint32_t>(syscall(SYS_gettid));
  return tl_n_Id;
}

// Writes without touching any heap: the handler may run out of memory.
void sv_WriteError(const char* qccz_First, const char* qccz_Second)
{
  const char* apccz[] = {CT_MemError::sqccz_GetMemErrorCaption(), ": ", qccz_First, qccz_Second, "\n"};
  for (const char* qccz : apccz)
  {
    size_t n = std::strlen(qccz);
    // write may take only part of the text; the loop goes on with the rest and gives up on an
    // error.
    while (n > 0)
    {
      ssize_t i = write(STDERR_FILENO, qccz, n);
      if (i <= 0)
        return;
      qccz += i;
      n -= static_cast<size_t>(i);
    }
  }
}

// Finds (or adds) the calling thread's entry and raises its depth; answers
// whether the handler may run.
bool sb_GuardMemErrorReentry(uint32_t n_Code)
{
  // Out of memory may nest once: depths 0 and 1 run for that code, only depth 0 for others.
  int i_Allowed = n_Code == CT_MemError::sn_OutOfMemory ? 1 : 0;
  uint32_t n_Thread = sn_ThreadId();
  CT_PoolCore::sv_LockGlobal();
  st_ReentryEntry* pso_Entry = nullptr;
  for (int i = 0; i < si_ReentryCount; ++i)
    if (sao_Reentry[i].n_Thread == n_Thread)
      pso_Entry = &sao_Reentry[i];
  if (!pso_Entry && si_ReentryCount < si_MaxThreads)
  {
    pso_Entry = &sao_Reentry[si_ReentryCount++];
    *pso_Entry = {n_Thread, 0};
  }
  int i_Depth = pso_Entry ? pso_Entry->i_Depth++ : -1;
  CT_PoolCore::sv_UnlockGlobal();
  if (!pso_Entry)
  {
    sv_WriteError(scz_TableFull, "");
    return false;
  }
  // Only the first refused depth prints, 2 for out of memory and 1 otherwise; deeper ones are
  // refused silently.
  if (i_Depth == i_Allowed + 1)
    sv_WriteError(scz_Reentered, "");
  return i_Depth <= i_Allowed;
}

void sv_LowerReentry()
{
  uint32_t n_Thread = sn_ThreadId();
  CT_PoolCore::sv_LockGlobal();
  for (int i = 0; i < si_ReentryCount; ++i)
    if (sao_Reentry[i].n_Thread == n_Thread)
    {
      // The last entry fills the gap, so the entries in use stay at the front.
      if (--sao_Reentry[i].i_Depth <= 0)
        sao_Reentry[i] = sao_Reentry[--si_ReentryCount];
      break;
    }
  CT_PoolCore::sv_UnlockGlobal();
}
}  // namespace

const char* CT_MemError::sqccz_GetMemErrorText(uint32_t n_Code)
{
  if (n_Code == sn_OutOfMemory)
    return scz_OutOfMemory;
  return n_Code >= 3 && n_Code <= 14 ? sapccz_Names[n_Code] : sapccz_Names[1];
}

int CT_MemError::si_DefaultMemErrorHandler(st_MemError* pso_Error)
{
  sv_WriteError(sqccz_GetMemErrorText(pso_Error ? pso_Error->n_Code : sn_Internal), "");
  return 0;
}

// Null is accepted and turns reports off; a pointer that is not to code is refused with null and
// the old handler stays.
CT_MemError::pf_Handler CT_MemError::spf_SetMemErrorHandler(pf_Handler pf_New)
{
  if (pf_New && pf_New != &si_DefaultMemErrorHandler &&
      !CT_PageMemory::sb_IsCodePointer(reinterpret_cast<const void*>(pf_New)))
    return nullptr;
  CT_PoolCore::sv_LockGlobal();
  pf_Handler pf_Old = spf_Handler;
  spf_Handler = pf_New;
  CT_PoolCore::sv_UnlockGlobal();
  return pf_Old;
}

int CT_MemError::si_ReportMemError(void* pv_Subject, uint32_t n_Code)
{
  CT_PoolCore::sv_LockGlobal();
  pf_Handler pf = spf_Handler;
  CT_PoolCore::sv_UnlockGlobal();
  if (!pf)
    return 0;
  if (pf != &si_DefaultMemErrorHandler && !CT_PageMemory::sb_IsCodePointer(reinterpret_cast<const void*>(pf)))
  {
    // The handler's code has gone (its module was unloaded).
    CT_PoolCore::sv_LockGlobal();
    // Another thread may have installed a new handler since the copy was taken; that one must
    // stay.
    if (spf_Handler == pf)
      spf_Handler = &si_DefaultMemErrorHandler;
    CT_PoolCore::sv_UnlockGlobal();
    pf = &si_DefaultMemErrorHandler;
  }

  // Release every hold of the pool's lock so that the handler may use the pool.
  st_MemPool* pso_Pool = nullptr;
  int32_t i_Holds = 0;
  if (n_Code != sn_BadPointer && pv_Subject && CT_PoolCore::sb_IsPool(static_cast<st_MemPool*>(pv_Subject)))
  {
    pso_Pool = static_cast<st_MemPool*>(pv_Subject);
    if (CT_PoolCore::sb_IsSerialised(pso_Pool) && CT_PoolCore::sb_Lock(pso_Pool))
    {
      // The depth includes the hold just taken: at 3, this loop unlocks three times and the one
      // after the handler locks twice, which restores the caller's holds.
      i_Holds = pso_Pool->o_Lock.i_Depth;
      for (int32_t i = 0; i < i_Holds; ++i)
        CT_PoolCore::sv_Unlock(pso_Pool);
    }
  }

  int i_Answer = 0;
  if (sb_GuardMemErrorReentry(n_Code))
  {
    st_MemError so_Error{n_Code, pv_Subject};
    i_Answer = pf(&so_Error);
  }
  // Needed after a refusal too, since the guard has already raised the depth; when the table was
  // full there is no entry to lower.
  sv_LowerReentry();

  // The handler may have destroyed the pool, so it is checked before each lock.
  for (int32_t i = 1; i < i_Holds && CT_PoolCore::sb_IsPool(pso_Pool); ++i)
    CT_PoolCore::sb_Lock(pso_Pool);
  return i_Answer;
}

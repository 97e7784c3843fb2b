// Shared pools: the shared-memory object, its lock file and the common free
// address; attaching and detaching; the process registry and its lock; the
// pool's process-shared mutex.
#include "Foundation/Memory/RegionPool.h"

#include "Foundation/Memory/MemoryError.h"
#include "Foundation/Memory/RegionLayoutInt.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

using namespace MemoryLayout;

namespace
{
constexpr uint32_t sn_HeaderBytes = 4096;
constexpr uint64_t sn_Unit = CT_RegionMemory::sn_Unit;
constexpr size_t sn_MaxName = 200;
constexpr const char* sqccz_ProcessLockName = "Tamberlux401MutexMovShrName";
// The search space for a common address: the user address space of x86-64
// without its lowest and highest granules.
constexpr uintptr_t sn_SpaceLow = 0x10000;
constexpr uintptr_t sn_SpaceHigh = uintptr_t{0x7FFFFFFF} << 16;

// A private generator (splitmix64): picking names and addresses must neither
// disturb nor depend on the process's rand().
class CT_PoolRandom
{
public:
  explicit CT_PoolRandom(uint64_t n_Seed) : m_n_State(n_Seed) {}
  uint64_t n_Next()
  {
    uint64_t n = (m_n_State += 0x9E3779B97F4A7C15u);
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9u;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBu;
    return n ^ (n >> 31);
  }

private:
  uint64_t m_n_State;
};

// ---- the process registry ----

struct st_PoolEntry
{
  st_PoolEntry* pso_Next;
  st_PoolEntry* pso_Prev;
  st_MemPool* pso_Pool;
  int i_Mapping;   // the shared-memory object; -1 for a region pool
  int i_LockFile;  // the pool's lock file, locked shared; -1 for a region pool
  char ac_Object[sn_MaxName + 2];
};

std::recursive_mutex& so_RegistryLock()
{
  static std::recursive_mutex so;
  return so;
}
st_PoolEntry* spso_Entries = nullptr;  // ring; guarded by the registry lock
int si_ProcessLockFile = -1;
int si_ProcessLockDepth = 0;

st_PoolEntry* spso_FindEntry(const st_MemPool* pso_Pool)
{
  st_PoolEntry* pso = spso_Entries;
  if (pso)
    do
    {
      if (pso->pso_Pool == pso_Pool)
        return pso;
      pso = pso->pso_Next;
    } while (pso != spso_Entries);
  return nullptr;
}

// The lock folder, made (owner only) when missing. False when it cannot be
// had or a folder of that name belongs to someone else. One per user,
// whatever the environment: every process of the user that opens a pool
// must meet the others there.
char sac_TestingFolder[256];  // guarded by the registry lock

bool sb_LockFolder(char* pc_Path, size_t n_Size)
{
  int i = sac_TestingFolder[0] ? snprintf(pc_Path, n_Size, "%s/quelix", sac_TestingFolder)
                               : snprintf(pc_Path, n_Size, "/tmp/quelix-%u", static_cast<unsigned>(getuid()));
  if (i < 0 || static_cast<size_t>(i) >= n_Size)
    return false;
  if (mkdir(pc_Path, 0700) != 0 && errno != EEXIST)
    return false;
  struct stat so
  {
  };
  return lstat(pc_Path, &so) == 0 && S_ISDIR(so.st_mode) && so.st_uid == getuid();
}

bool sb_LockPath(const char* qccz_Name, char* pc_Path, size_t n_Size)
{
  char ac_Folder[512];
  if (!sb_LockFolder(ac_Folder, sizeof ac_Folder))
    return false;
  int i = snprintf(pc_Path, n_Size, "%s/%s", ac_Folder, qccz_Name);
  return i > 0 && static_cast<size_t>(i) < n_Size;
}

int si_Flock(int i_File, int i_Operation)
{
  int i;
  while ((i = flock(i_File, i_Operation)) != 0 && errno == EINTR)
  {
  }
  return i;
}

// "/name" for a pool name without slashes.
bool sb_ObjectName(const char* qccz_Name, char* pc_Object)
{
  size_t n = qccz_Name ? strnlen(qccz_Name, sn_MaxName + 1) : 0;
  if (n == 0 || n > sn_MaxName || memchr(qccz_Name, '/', n))
    return false;
  pc_Object[0] = '/';
  std::memcpy(pc_Object + 1, qccz_Name, n + 1);
  return true;
}

// ---- the pool's lock file ----

// Claims a fresh "ZVL<hex>" name for the pool with an exclusively created
// lock file, locked shared; a name in use is replaced by a new one.
int si_ClaimLockName(st_MemPool* pso_Pool, mode_t n_Mode)
{
  CT_PoolRandom o_Random(reinterpret_cast<uintptr_t>(pso_Pool) ^ static_cast<uint64_t>(gettid()));
  for (int i = 0; i < 64; ++i)
  {
    // The product of two 16-bit numbers: at most 8 hexadecimal digits.
    uint32_t n = static_cast<uint32_t>((o_Random.n_Next() >> 48) * (o_Random.n_Next() >> 48));
    char ac_Name[sizeof pso_Pool->o_Region.ac_LockName];
    snprintf(ac_Name, sizeof ac_Name, "ZVL%lX", static_cast<unsigned long>(n));
    char ac_Path[768];
    if (!sb_LockPath(ac_Name, ac_Path, sizeof ac_Path))
      return -1;
    int i_File = open(ac_Path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, n_Mode);
    if (i_File >= 0)
    {
      if (si_Flock(i_File, LOCK_SH) != 0)
      {
        unlink(ac_Path);
        close(i_File);
        return -1;
      }
      std::memcpy(pso_Pool->o_Region.ac_LockName, ac_Name, sizeof ac_Name);
      return i_File;
    }
    if (errno != EEXIST)
      return -1;
  }
  errno = EEXIST;
  return -1;
}

void sv_RemoveLockFile(const st_MemPool* pso_Pool)
{
  char ac_Name[sizeof pso_Pool->o_Region.ac_LockName + 1] = {};
  std::memcpy(ac_Name, pso_Pool->o_Region.ac_LockName, sizeof pso_Pool->o_Region.ac_LockName);
  char ac_Path[768];
  if (sb_LockPath(ac_Name, ac_Path, sizeof ac_Path))
    unlink(ac_Path);
}

// Opens the lock file of an existing pool and locks it shared; -1 when the
// file is gone (its pool was just removed by its last process).
int si_OpenLockFile(const st_MemPool* pso_Pool)
{
  char ac_Name[sizeof pso_Pool->o_Region.ac_LockName + 1] = {};
  std::memcpy(ac_Name, pso_Pool->o_Region.ac_LockName, sizeof pso_Pool->o_Region.ac_LockName);
  char ac_Path[768];
  if (std::strncmp(ac_Name, "ZVL", 3) != 0 || !sb_LockPath(ac_Name, ac_Path, sizeof ac_Path))
    return -1;
  int i_File = open(ac_Path, O_RDWR | O_CLOEXEC);
  if (i_File < 0)
    return -1;
  struct stat so
  {
  };
  if (si_Flock(i_File, LOCK_SH) != 0 || fstat(i_File, &so) != 0 || so.st_nlink == 0)
  {
    close(i_File);
    return -1;
  }
  return i_File;
}

// ---- the common free address ----

struct st_Span
{
  uintptr_t n_Start;
  uintptr_t n_End;
};

// The mappings of a process (0: this one), in address order.
bool sb_ReadMappings(pid_t i_Process, std::vector<st_Span>* pao_Spans)
{
  char ac_Path[64];
  if (i_Process)
    snprintf(ac_Path, sizeof ac_Path, "/proc/%d/maps", static_cast<int>(i_Process));
  else
    snprintf(ac_Path, sizeof ac_Path, "/proc/self/maps");
  FILE* pso_File = fopen(ac_Path, "re");
  if (!pso_File)
    return false;
  char ac_Line[1024];
  while (fgets(ac_Line, sizeof ac_Line, pso_File))
  {
    unsigned long n_Start = 0, n_End = 0;
    if (sscanf(ac_Line, "%lx-%lx", &n_Start, &n_End) == 2)
      pao_Spans->push_back({n_Start, n_End});
    // A line longer than the buffer: skip its rest.
    while (!std::strchr(ac_Line, '\n') && fgets(ac_Line, sizeof ac_Line, pso_File))
    {
    }
  }
  fclose(pso_File);
  std::sort(pao_Spans->begin(), pao_Spans->end(),
            [](const st_Span& o_A, const st_Span& o_B) { return o_A.n_Start < o_B.n_Start; });
  return !pao_Spans->empty();
}

// An address from which n_Bytes are free in this process and in every listed
// one, searching upwards from pv_Address or from a random point in the upper
// half of the space, wrapping once to its bottom; 0 when there is none.
uintptr_t sn_FindCommonFreeAddress(void* pv_Address, uint64_t n_Bytes, unsigned n_Count, const pid_t* ai_Processes)
{
  std::vector<std::vector<st_Span>> aao_Spans(n_Count + 1);
  for (unsigned i = 0; i <= n_Count; ++i)
    if (!sb_ReadMappings(i ? ai_Processes[i - 1] : 0, &aao_Spans[i]))
      return 0;
  uintptr_t n_Candidate;
  if (pv_Address)
    n_Candidate = (reinterpret_cast<uintptr_t>(pv_Address) + sn_Unit - 1) & ~(sn_Unit - 1);
  else
  {
    timespec so_Now{};
    clock_gettime(CLOCK_MONOTONIC, &so_Now);
    CT_PoolRandom o_Random(reinterpret_cast<uintptr_t>(&so_Now) ^ static_cast<uint64_t>(gettid()) ^
                           static_cast<uint64_t>(so_Now.tv_nsec));
    uintptr_t n_Half = (sn_SpaceHigh - sn_SpaceLow) / 2;
    n_Candidate = (sn_SpaceLow + n_Half + (o_Random.n_Next() * o_Random.n_Next()) % n_Half) & ~(sn_Unit - 1);
  }
  uintptr_t n_Origin = n_Candidate;
  bool b_Wrapped = false;
  for (;;)
  {
    if (n_Candidate < sn_SpaceLow || n_Candidate > sn_SpaceHigh || sn_SpaceHigh - n_Candidate < n_Bytes)
    {
      if (b_Wrapped)
        return 0;
      b_Wrapped = true;
      n_Candidate = sn_SpaceLow;
      continue;
    }
    if (b_Wrapped && n_Candidate >= n_Origin)
      return 0;
    bool b_Moved = false;
    for (const std::vector<st_Span>& ao : aao_Spans)
      for (const st_Span& o : ao)
      {
        if (o.n_End <= n_Candidate)
          continue;
        if (o.n_Start >= n_Candidate + n_Bytes)
          break;
        n_Candidate = (o.n_End + sn_Unit - 1) & ~(sn_Unit - 1);
        b_Moved = true;
      }
    if (!b_Moved)
      return n_Candidate;
  }
}

// ---- create, attach, detach ----

void sv_Unmap(void* pv, uint64_t n_Bytes)
{
  QLX_MEM_UNPOISON(pv, n_Bytes);
  munmap(pv, n_Bytes);
}

// The whole creation under the process lock and the creation gate; undoes
// every step on failure and leaves errno to the failing one.
st_MemPool* spso_CreateShared(void* pv_Address, unsigned n_Count, const pid_t* ai_Processes, mode_t n_Mode,
                              const char* qccz_Object, uint64_t n_Bytes, unsigned n_Flags)
{
  int i_Mapping = shm_open(qccz_Object, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, n_Mode);
  if (i_Mapping < 0)
    return nullptr;  // EEXIST: the existing pool stays as it is
  void* pv = MAP_FAILED;
  int i_LockFile = -1;
  st_MemPool* pso_Pool = nullptr;
  int i_Error = ENOMEM;
  uintptr_t n_At = 0;
  if (ftruncate(i_Mapping, static_cast<off_t>(n_Bytes)) != 0)
    i_Error = errno;
  else if ((n_At = sn_FindCommonFreeAddress(pv_Address, n_Bytes, n_Count, ai_Processes)) != 0)
  {
    pv = mmap(reinterpret_cast<void*>(n_At), n_Bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED_NOREPLACE,
              i_Mapping, 0);
    if (pv == MAP_FAILED)
      i_Error = errno;
    else if (pv == reinterpret_cast<void*>(n_At))
      pso_Pool = CT_RegionMemory::spso_InitRegionHeader(sn_HeaderBytes, n_Bytes, n_Flags, pv);
  }
  if (pso_Pool)
  {
    i_LockFile = si_ClaimLockName(pso_Pool, n_Mode);
    if (i_LockFile < 0)
      i_Error = errno;
    else if (CT_RegionCore::sb_OpenRegion(pso_Pool, n_Flags))
    {
      if (CT_RegionCore::sb_AddEntry(pso_Pool, i_Mapping, i_LockFile, qccz_Object))
        return pso_Pool;
      pso_Pool->n_Signature = 0;
      CT_RegionCore::sv_UnregisterGranules(pso_Pool);
    }
    if (i_LockFile >= 0)
    {
      sv_RemoveLockFile(pso_Pool);
      close(i_LockFile);
    }
  }
  if (pv != MAP_FAILED)
    sv_Unmap(pv, n_Bytes);
  close(i_Mapping);
  shm_unlink(qccz_Object);
  errno = i_Error;
  return nullptr;
}

// Opens the shared pool named qccz_Object in this process.
st_MemPool* spso_OpenShared(const char* qccz_Object)
{
  int i_Mapping = shm_open(qccz_Object, O_RDWR | O_CLOEXEC, 0);
  if (i_Mapping < 0)
    return nullptr;
  // Read the base and size from the header before mapping the whole range.
  struct stat so
  {
  };
  uint8_t* pn_Base = nullptr;
  uint64_t n_Usable = 0;
  if (fstat(i_Mapping, &so) == 0 && static_cast<uint64_t>(so.st_size) >= 2 * sn_Unit)
    if (void* pv_Peek = mmap(nullptr, sn_Unit, PROT_READ, MAP_SHARED, i_Mapping, 0); pv_Peek != MAP_FAILED)
    {
      const st_MemPool* pso = static_cast<const st_MemPool*>(pv_Peek);
      if (pso->n_Signature == sn_PoolSignature && (pso->n_Flags & sn_PoolShared) &&
          (reinterpret_cast<uintptr_t>(pso->o_Region.pn_Base) & (sn_Unit - 1)) == 0 &&
          pso->o_Region.n_Usable <= static_cast<uint64_t>(so.st_size) && pso->o_Region.n_Usable >= 2 * sn_Unit)
      {
        pn_Base = pso->o_Region.pn_Base;
        n_Usable = pso->o_Region.n_Usable;
      }
      munmap(pv_Peek, sn_Unit);
    }
  st_MemPool* pso_Pool = reinterpret_cast<st_MemPool*>(pn_Base);
  if (!pn_Base || spso_FindEntry(pso_Pool))
  {
    close(i_Mapping);
    errno = pn_Base ? 0 : EINVAL;
    return pn_Base ? pso_Pool : nullptr;
  }
  void* pv = mmap(pn_Base, n_Usable, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED_NOREPLACE, i_Mapping, 0);
  int i_Error = errno;
  if (pv == pn_Base)
  {
    int i_LockFile = -1;
    if (pso_Pool->n_Signature == sn_PoolSignature && pso_Pool->o_Region.pn_Base == pn_Base &&
        (i_LockFile = si_OpenLockFile(pso_Pool)) >= 0)
    {
      if (CT_RegionCore::sb_RegisterGranules(pso_Pool))
      {
        if (CT_RegionCore::sb_AddEntry(pso_Pool, i_Mapping, i_LockFile, qccz_Object))
          return pso_Pool;
        CT_RegionCore::sv_UnregisterGranules(pso_Pool);
      }
      close(i_LockFile);
    }
    i_Error = ENOENT;
  }
  if (pv != MAP_FAILED)
    munmap(pv, n_Usable);
  close(i_Mapping);
  errno = i_Error;
  return nullptr;
}
}  // namespace

// ---- the registry ----

void CT_RegionCore::sv_LockProcesses()
{
  so_RegistryLock().lock();
  if (si_ProcessLockDepth++ > 0)
    return;
  if (si_ProcessLockFile < 0)
  {
    char ac_Path[768];
    if (sb_LockPath(sqccz_ProcessLockName, ac_Path, sizeof ac_Path))
      si_ProcessLockFile = open(ac_Path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  }
  if (si_ProcessLockFile >= 0)
    si_Flock(si_ProcessLockFile, LOCK_EX);
}

void CT_RegionCore::sv_UnlockProcesses()
{
  if (--si_ProcessLockDepth == 0 && si_ProcessLockFile >= 0)
  {
    si_Flock(si_ProcessLockFile, LOCK_UN);
    // Kept while the process has pools open, closed with its last.
    if (!spso_Entries)
    {
      close(si_ProcessLockFile);
      si_ProcessLockFile = -1;
    }
  }
  so_RegistryLock().unlock();
}

namespace
{
// A forked child inherits the parent's lock files with their open file
// descriptions, and with them the parent's shared locks: its detach would
// find no other holder and remove a pool the parent still uses. The child
// takes use marks of its own instead. (The registry lock is not taken around
// the fork: the child's thread could not give a recursive lock back that
// its parent's thread took.)
void sv_ChildAfterFork()
{
  if (st_PoolEntry* pso = spso_Entries)
    do
    {
      if (pso->i_LockFile >= 0)
      {
        close(pso->i_LockFile);
        pso->i_LockFile = si_OpenLockFile(pso->pso_Pool);
      }
      pso = pso->pso_Next;
    } while (pso != spso_Entries);
  if (si_ProcessLockFile >= 0 && si_ProcessLockDepth == 0)
  {
    close(si_ProcessLockFile);
    si_ProcessLockFile = -1;  // opened again when next needed
  }
}
}  // namespace

bool CT_RegionCore::sb_AddEntry(st_MemPool* pso_Pool, int i_Mapping, int i_LockFile, const char* qccz_Object)
{
  st_PoolEntry* pso = static_cast<st_PoolEntry*>(CT_PageMemory::spv_AllocHeapBytes(sizeof(st_PoolEntry)));
  if (!pso)
  {
    CT_MemError::si_ReportMemError(nullptr, CT_MemError::sn_OutOfMemory);
    return false;
  }
  pso->pso_Pool = pso_Pool;
  pso->i_Mapping = i_Mapping;
  pso->i_LockFile = i_LockFile;
  if (qccz_Object)
    std::memcpy(pso->ac_Object, qccz_Object, strnlen(qccz_Object, sn_MaxName + 1) + 1);
  static const bool sb_ForkHandled = pthread_atfork(nullptr, nullptr, sv_ChildAfterFork) == 0;
  (void)sb_ForkHandled;
  sv_LockProcesses();
  if (!spso_Entries)
    pso->pso_Next = pso->pso_Prev = spso_Entries = pso;
  else
  {
    pso->pso_Next = spso_Entries;
    pso->pso_Prev = spso_Entries->pso_Prev;
    spso_Entries->pso_Prev->pso_Next = pso;
    spso_Entries->pso_Prev = pso;
  }
  sv_UnlockProcesses();
  return true;
}

bool CT_RegionCore::sb_IsOpen(const st_MemPool* pso_Pool)
{
  std::lock_guard<std::recursive_mutex> o_Guard(so_RegistryLock());
  return spso_FindEntry(pso_Pool) != nullptr;
}

st_MemPool* CT_PoolCore::spso_NextOpenRegionPool(const st_MemPool* pso_After)
{
  std::lock_guard<std::recursive_mutex> o_Guard(so_RegistryLock());
  st_PoolEntry* pso = spso_Entries;
  if (!pso)
    return nullptr;
  if (pso_After)
  {
    st_PoolEntry* pso_Entry = spso_FindEntry(pso_After);
    if (!pso_Entry || pso_Entry->pso_Next == spso_Entries)
      return nullptr;
    pso = pso_Entry->pso_Next;
  }
  // Region pools that are not shared are on the pool list already.
  for (;;)
  {
    if (pso->i_Mapping >= 0)
      return pso->pso_Pool;
    pso = pso->pso_Next;
    if (pso == spso_Entries)
      return nullptr;
  }
}

// ---- the shared pool's mutex ----

bool CT_RegionCore::sb_InitSharedLock(st_MemPool* pso_Pool)
{
  pthread_mutexattr_t o_Attributes;
  if (pthread_mutexattr_init(&o_Attributes) != 0)
    return false;
  bool b_Done = pthread_mutexattr_setpshared(&o_Attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                pthread_mutexattr_setrobust(&o_Attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                pthread_mutexattr_settype(&o_Attributes, PTHREAD_MUTEX_RECURSIVE) == 0 &&
                pthread_mutex_init(&pso_Pool->o_Region.o_Mutex, &o_Attributes) == 0;
  pthread_mutexattr_destroy(&o_Attributes);
  return b_Done;
}

uintptr_t CT_PoolCore::sn_SharedSelf()
{
  return static_cast<uintptr_t>(gettid());
}

namespace
{
// The mutex's holder died: its holds died with it.
int si_TakeOver(st_MemPool* pso_Pool, int i_Result)
{
  if (i_Result != EOWNERDEAD)
    return i_Result;
  pthread_mutex_consistent(&pso_Pool->o_Region.o_Mutex);
  pso_Pool->o_Lock.i_Depth = 0;
  pso_Pool->o_Lock.i_TryLockHold = 0;
  return 0;
}
}  // namespace

// Every hold is one level of the recursive mutex, so the mutex's count and the
// depth agree; a hold that takes over a try-lock's gives its level back.
bool CT_PoolCore::sb_LockShared(st_MemPool* pso_Pool)
{
  pthread_mutex_t* pso_Mutex = &pso_Pool->o_Region.o_Mutex;
  if (si_TakeOver(pso_Pool, pthread_mutex_lock(pso_Mutex)) != 0)
    return false;
  st_PoolLock& o_Lock = pso_Pool->o_Lock;
  o_Lock.n_Owner.store(sn_SharedSelf(), std::memory_order_relaxed);
  if (o_Lock.i_TryLockHold)
  {
    o_Lock.i_TryLockHold = 0;
    pthread_mutex_unlock(pso_Mutex);
  }
  else
    ++o_Lock.i_Depth;
  return true;
}

void CT_PoolCore::sv_UnlockShared(st_MemPool* pso_Pool)
{
  st_PoolLock& o_Lock = pso_Pool->o_Lock;
  if (o_Lock.i_Depth <= 0 || o_Lock.n_Owner.load(std::memory_order_relaxed) != sn_SharedSelf())
    return;
  if (o_Lock.i_Depth == 1)
    o_Lock.i_TryLockHold = 0;
  if (--o_Lock.i_Depth == 0)
    o_Lock.n_Owner.store(0, std::memory_order_relaxed);
  pthread_mutex_unlock(&pso_Pool->o_Region.o_Mutex);
}

bool CT_PoolCore::sb_TryLockShared(st_MemPool* pso_Pool)
{
  pthread_mutex_t* pso_Mutex = &pso_Pool->o_Region.o_Mutex;
  if (si_TakeOver(pso_Pool, pthread_mutex_trylock(pso_Mutex)) != 0)
    return false;
  st_PoolLock& o_Lock = pso_Pool->o_Lock;
  o_Lock.n_Owner.store(sn_SharedSelf(), std::memory_order_relaxed);
  if (o_Lock.i_TryLockHold)
  {
    pthread_mutex_unlock(pso_Mutex);  // one try-lock hold at a time
    return true;
  }
  ++o_Lock.i_Depth;
  o_Lock.i_TryLockHold = 1;
  return true;
}

// ---- detach ----

void CT_PoolCore::sv_DetachRegionPool(st_MemPool* pso_Pool)
{
  bool b_Shared = (pso_Pool->n_Flags & sn_PoolShared) != 0;
  if (b_Shared && sb_IsSerialised(pso_Pool) && sb_HoldsLock(pso_Pool))
  {
    // Holds of this thread would block the other processes for good.
    st_PoolLock& o_Lock = pso_Pool->o_Lock;
    o_Lock.n_Owner.store(0, std::memory_order_relaxed);
    o_Lock.i_TryLockHold = 0;
    for (; o_Lock.i_Depth > 0; --o_Lock.i_Depth)
      pthread_mutex_unlock(&pso_Pool->o_Region.o_Mutex);
  }
  if (!b_Shared)
  {
    sv_UnlinkPool(pso_Pool);
    pso_Pool->n_Signature = 0;
  }
  CT_RegionCore::sv_UnregisterGranules(pso_Pool);
  uint8_t* pn_Base = pso_Pool->o_Region.pn_Base;
  uint64_t n_Usable = pso_Pool->o_Region.n_Usable;

  CT_RegionCore::sv_LockProcesses();
  st_PoolEntry* pso = spso_FindEntry(pso_Pool);
  if (pso)
  {
    if (pso->pso_Next == pso)
      spso_Entries = nullptr;
    else
    {
      pso->pso_Prev->pso_Next = pso->pso_Next;
      pso->pso_Next->pso_Prev = pso->pso_Prev;
      if (spso_Entries == pso)
        spso_Entries = pso->pso_Next;
    }
    if (pso->i_LockFile >= 0)
    {
      // Nobody else holds the lock file: this was the last process, and the
      // object goes as a mapping goes with its last view.
      if (si_Flock(pso->i_LockFile, LOCK_EX | LOCK_NB) == 0)
      {
        sv_RemoveLockFile(pso_Pool);
        shm_unlink(pso->ac_Object);
      }
      close(pso->i_LockFile);
    }
  }
  if (pso && pso->i_Mapping >= 0)
  {
    sv_Unmap(pn_Base, n_Usable);
    close(pso->i_Mapping);
  }
  else if (!b_Shared)
    CT_RegionCore::sv_DecommitRange(pso_Pool);
  CT_PageMemory::v_FreeHeapBytes(pso);
  CT_RegionCore::sv_UnlockProcesses();
}

// ---- public operations ----

st_MemPool* CT_RegionPool::spso_CreateSharedPool(const char* qccz_Name, uint32_t n_RangeBytes, unsigned n_Flags)
{
  return spso_CreateSharedPoolAt(nullptr, 0, nullptr, 0, qccz_Name, n_RangeBytes, n_Flags);
}

st_MemPool* CT_RegionPool::spso_CreateSharedPoolAt(void* pv_Address, unsigned n_ProcessCount, const pid_t* an_Processes,
                                                   mode_t n_Mode, const char* qccz_Name, uint32_t n_RangeBytes,
                                                   unsigned n_Flags)
{
  char ac_Object[sn_MaxName + 2];
  if (!sb_ObjectName(qccz_Name, ac_Object) || (n_ProcessCount && !an_Processes))
  {
    errno = EINVAL;
    return nullptr;
  }
  uint64_t n_Bytes = sn_RoundUp64(std::max(n_RangeBytes, sn_MinSharedBytes), sn_Unit);
  n_Flags = (n_Flags | sn_PoolShared) & ~unsigned{sn_PoolInRegion};
  CT_PoolCore::sv_EnterPoolCreation();
  CT_RegionCore::sv_LockProcesses();
  st_MemPool* pso_Pool =
    spso_CreateShared(pv_Address, n_ProcessCount, an_Processes, n_Mode ? n_Mode : 0600, ac_Object, n_Bytes, n_Flags);
  int i_Error = errno;
  CT_RegionCore::sv_UnlockProcesses();
  CT_PoolCore::sv_LeavePoolCreation();
  errno = i_Error;
  return pso_Pool;
}

st_MemPool* CT_RegionPool::spso_AttachSharedPool(void* pv_Pool, const char* qccz_Name)
{
  st_MemPool* pso_Pool = static_cast<st_MemPool*>(pv_Pool);
  if (pso_Pool && CT_RegionCore::sb_IsOpen(pso_Pool))
    return pso_Pool;
  char ac_Object[sn_MaxName + 2];
  bool b_ByName = qccz_Name != nullptr;
  if (b_ByName ? !sb_ObjectName(qccz_Name, ac_Object) : !pso_Pool)
  {
    errno = EINVAL;
    return nullptr;
  }
  CT_PoolCore::sv_EnterPoolCreation();
  CT_RegionCore::sv_LockProcesses();
  st_MemPool* pso_Open = nullptr;
  if (b_ByName)
    pso_Open = spso_OpenShared(ac_Object);
  else if (CT_PageMemory::sb_IsReadable(pso_Pool, sizeof(st_MemPool), 1) && pso_Pool->n_Signature == sn_PoolSignature &&
           (pso_Pool->n_Flags & sn_PoolInRegion) && pso_Pool->o_Region.pn_Base == reinterpret_cast<uint8_t*>(pso_Pool))
  {
    // A region pool in a range that this process maps itself.
    if (CT_RegionCore::sb_RegisterGranules(pso_Pool))
    {
      if (CT_RegionCore::sb_AddEntry(pso_Pool, -1, -1, nullptr))
        pso_Open = pso_Pool;
      else
        CT_RegionCore::sv_UnregisterGranules(pso_Pool);
    }
  }
  else
    errno = EINVAL;
  int i_Error = errno;
  CT_RegionCore::sv_UnlockProcesses();
  CT_PoolCore::sv_LeavePoolCreation();
  // Take the pool's lock once: a lock that a dead process left is taken over
  // here. Outside the process lock, which a holder of the pool's lock may
  // need to detach.
  if (pso_Open && CT_PoolCore::sb_IsSerialised(pso_Open))
  {
    if (!CT_PoolCore::sb_Lock(pso_Open))
    {
      CT_MemPool::sb_DestroyPool(pso_Open);
      errno = ENOTRECOVERABLE;
      return nullptr;
    }
    CT_PoolCore::sv_Unlock(pso_Open);
  }
  errno = i_Error;
  return pso_Open;
}

void CT_RegionPool::sv_TestingOnlyUseLockFolder(const char* qccz_Folder)
{
  std::lock_guard<std::recursive_mutex> o_Guard(so_RegistryLock());
  snprintf(sac_TestingFolder, sizeof sac_TestingFolder, "%s", qccz_Folder ? qccz_Folder : "");
}

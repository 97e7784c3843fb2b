// Pools in an address range of their own: region pools and shared pools.
//
// A region pool lives in a range that its creator has reserved (for example
// with mmap and PROT_NONE). Its header is committed at the range's start and
// its pages are cut from the range in 64 KB units: the header part runs from
// the start (moved up to 4 KB) to the next 64 KB boundary, or is one whole
// unit when the start is on one; whole units follow. Page size 0xFFFF (one
// unit) and large-block threshold 0x3FFF, fixed block size 24.
//
// A shared pool is a region pool in a POSIX shared-memory object that every
// process maps at one address, so its blocks can be handed between processes
// as plain pointers and any of them may allocate and free. The pool named "N"
// is the object "/N"; its range is at least 256 KB (0x40000). The address is
// chosen free in this process and in every listed process (from their
// /proc/<pid>/maps) at creation; a later mapping there makes attaching fail.
//
// Locks: a shared pool is serialised across processes by a robust,
// process-shared, recursive mutex in its header. A process that dies holding
// it blocks nobody: the next locker takes it over (the dead holder's
// operation may have been cut short; the pool is used as it is). The header
// also keeps the pool's lock name "ZVL<hex>", which names its lock file in the
// lock folder (/tmp/quelix-<uid>, one per user whatever the environment): every
// process with the pool open holds a shared lock on it, and the process that
// detaches last removes the object and the file, as a mapping vanishes with
// its last view. Creating, opening and removing those objects, and the first
// and last registration of a process, run under the lock file
// "Tamberlux401MutexMovShrName" in the same folder.
//
// Cost: creation and attachment are a few system calls, plus one read of
// the memory map of every listed process; each operation on a shared pool
// takes its mutex (no system call while uncontended).
//
// Threads: every operation is thread-safe. Each process keeps a registry of
// the region and shared pools it has open.
//
// Ownership: CT_MemPool::sb_DestroyPool detaches such a pool from the calling
// process. A region pool ends there and its range is decommitted (the
// reservation stays the caller's); a shared pool's view is unmapped and its
// pages stay intact for the other processes.
//
// Failure: null, with errno from the failing call (EEXIST when a shared pool
// of that name exists: the existing one is not touched; EINVAL for a bad name
// or a range too small; ENOMEM when no common free address exists). No memory
// for a registry entry: error 2 through the memory error handler.
#pragma once

#include <sys/types.h>

#include <cstdint>

struct st_MemPool;

class CT_RegionPool
{
public:
  static constexpr uint32_t sn_MinSharedBytes = 0x40000;

  // A pool in [pv_Start, pv_Start + n_RangeBytes), which the caller has
  // reserved. The range must hold the header part and one more 64 KB unit.
  // Flags: CT_MemPool::sn_Serialise, sn_LockPages, and sn_Shared for a range
  // the caller shares with other processes (they open it with
  // spso_AttachSharedPool by address).
  static st_MemPool* spso_CreatePoolInRegion(void* pv_Start, uint32_t n_RangeBytes, unsigned n_Flags);

  // A new shared pool of at least n_RangeBytes (raised to 0x40000) named
  // qccz_Name (no '/'), at an address chosen free in this process.
  static st_MemPool* spso_CreateSharedPool(const char* qccz_Name, uint32_t n_RangeBytes, unsigned n_Flags);
  // The same, searching upwards from pv_Address (null: a random point in the
  // upper half of the address space) for an address free in this process and
  // in each of the n_ProcessCount listed processes. n_Mode gives the access
  // of the object and its lock file (0: owner only).
  static st_MemPool* spso_CreateSharedPoolAt(void* pv_Address, unsigned n_ProcessCount, const pid_t* an_Processes,
                                             mode_t n_Mode, const char* qccz_Name, uint32_t n_RangeBytes,
                                             unsigned n_Flags);

  // Opens a shared pool in this process: the pool already open at pv_Pool,
  // else the one named qccz_Name, mapped at its creator's address (null when
  // that address is taken here). Without a name, pv_Pool may also be a region
  // pool in a range that this process maps itself.
  static st_MemPool* spso_AttachSharedPool(void* pv_Pool, const char* qccz_Name);

  // For the tests: lock files in <folder>/quelix instead of the user's lock
  // folder (null: the user's again).
  static void sv_TestingOnlyUseLockFolder(const char* qccz_Folder);
};

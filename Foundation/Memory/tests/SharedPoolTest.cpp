// Region pools and shared pools. The shared-pool tests run a second process:
// this program again (fork and exec), limited to the peer test below, which
// reads its task from the environment and writes its findings to a pipe.
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolLayoutInt.h"
#include "Foundation/Memory/PoolWalk.h"
#include "Foundation/Memory/RegionPool.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t sn_Unit = 0x10000;

// An inaccessible reservation on a 64 KB boundary for region pools.
struct st_Reservation
{
  uint8_t* pn = nullptr;
  size_t n_Bytes;
  void* pv_Map = MAP_FAILED;
  explicit st_Reservation(size_t n) : n_Bytes(n + sn_Unit)
  {
    pv_Map = mmap(nullptr, n_Bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pv_Map != MAP_FAILED)
      pn = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(pv_Map) + sn_Unit - 1) & ~uintptr_t{sn_Unit - 1});
  }
  ~st_Reservation()
  {
    if (pv_Map != MAP_FAILED)
      munmap(pv_Map, n_Bytes);
  }
};

using RegionPool = MemoryTest;

size_t sn_FreeRanges(const st_MemPool* pso_Pool, uint32_t* pn_Units)
{
  size_t n = 0;
  const MemoryLayout::st_PageDescriptor* pso_Head = pso_Pool->o_Region.pso_FreeRanges;
  const MemoryLayout::st_PageDescriptor* pso = pso_Head;
  if (pso)
    do
    {
      ++n;
      *pn_Units = pso->n_Unused;
      pso = pso->pso_Next;
    } while (pso != pso_Head);
  return n;
}
}  // namespace

TEST_F(RegionPool, TheRangeMustHoldTheHeaderPartAndOneUnit)
{
  struct st_Case
  {
    uint32_t n_Offset;  // of the start from a 64 KB boundary
    uint32_t n_Range;
    uint32_t n_HeaderPart;  // 0: refused
  };
  const st_Case ao_Cases[] = {
    {0, 2 * sn_Unit, sn_Unit},
    {0, 2 * sn_Unit - 1, 0},
    {0, 3 * sn_Unit - 1, sn_Unit},  // the part of a unit is not usable
    {4096, 60 * 1024 + sn_Unit, 60 * 1024},
    {4096, 60 * 1024 + sn_Unit - 1, 0},
    {100, 3996 + 60 * 1024 + sn_Unit, 60 * 1024},  // the start moves up to 4096
    {100, 3996 + 60 * 1024 + sn_Unit - 1, 0},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(testing::Message() << "offset " << o.n_Offset << ", range " << o.n_Range);
    st_Reservation o_Range(4 * sn_Unit);
    ASSERT_NE(o_Range.pn, nullptr);
    st_MemPool* pso_Pool = CT_RegionPool::spso_CreatePoolInRegion(o_Range.pn + o.n_Offset, o.n_Range, 0);
    if (o.n_HeaderPart == 0)
    {
      EXPECT_EQ(pso_Pool, nullptr);
      continue;
    }
    ASSERT_NE(pso_Pool, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pso_Pool),
              (reinterpret_cast<uintptr_t>(o_Range.pn) + o.n_Offset + 4095) & ~uintptr_t{4095});
    EXPECT_EQ(CT_MemPool::sn_GetPoolSize(pso_Pool), o.n_HeaderPart);
    EXPECT_EQ(pso_Pool->o_Region.n_Usable, uint64_t{o.n_HeaderPart} + sn_Unit);
    EXPECT_EQ(pso_Pool->n_PageSize, 0xFFFFu);
    EXPECT_EQ(pso_Pool->n_LargeBlockSize, 0x3FFFu);
    // The one unit holds one page; the range has room for no second.
    void* pv = CT_MemPool::spv_AllocFromPool(pso_Pool, 40, 0);
    EXPECT_NE(pv, nullptr);
    EXPECT_EQ(CT_MemPool::spv_AllocFromPool(pso_Pool, 2000, 0), nullptr);
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));
    EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  }
}

TEST_F(RegionPool, BlocksComeFromTheRangeAndGoBackOnDestruction)
{
  st_Reservation o_Range(16 * sn_Unit);
  ASSERT_NE(o_Range.pn, nullptr);
  st_MemPool* pso_Pool = CT_RegionPool::spso_CreatePoolInRegion(o_Range.pn, 16 * sn_Unit, CT_MemPool::sn_Serialise);
  ASSERT_NE(pso_Pool, nullptr);
  EXPECT_EQ(CT_RegionPool::spso_AttachSharedPool(pso_Pool, nullptr), pso_Pool);

  uint8_t* pn_Small = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Pool, 40, 0));
  uint8_t* pn_Medium = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Pool, 2000, 0));
  uint32_t n_Size = CT_MemPool::sn_GetPoolSize(pso_Pool);
  uint8_t* pn_Large = static_cast<uint8_t*>(CT_MemPool::spv_AllocFromPool(pso_Pool, 100000, 0));
  for (uint8_t* pn : {pn_Small, pn_Medium, pn_Large})
  {
    ASSERT_NE(pn, nullptr);
    EXPECT_GE(pn, o_Range.pn);
    EXPECT_LT(pn, o_Range.pn + 16 * sn_Unit);
  }
  // A large block takes whole units: 100000 bytes + its page header take two.
  EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pn_Large), 2 * sn_Unit - 32);
  std::memset(pn_Large, 0x5A, 100000);
  uint8_t* pn_Grown = static_cast<uint8_t*>(CT_MemPool::spv_ResizeBlock(pn_Large, 5 * sn_Unit, 0));
  ASSERT_NE(pn_Grown, nullptr);
  EXPECT_EQ(pn_Grown[99999], 0x5A);
  EXPECT_GE(CT_MemPool::sn_GetBlockSize(pn_Grown), 5 * sn_Unit);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Pool));

  // More than the range holds fails; the pool goes on.
  EXPECT_EQ(CT_MemPool::spv_AllocFromPool(pso_Pool, 16 * sn_Unit, 0), nullptr);
  // An address above the committed top is no block.
  ClearCodes();
  EXPECT_FALSE(CT_MemPool::sb_FreeBlock(o_Range.pn + 14 * sn_Unit + 64));
  EXPECT_EQ(Codes(), std::vector<uint32_t>{CT_MemError::sn_BadPointer});

  // The large page, grown by whole units, counted what it took and gives
  // all of it back.
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pn_Grown));
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(pso_Pool), n_Size);
  for (uint8_t* pn : {pn_Small, pn_Medium})
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pn));
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 0u);
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  // The pool is gone and its range is inaccessible again.
  ClearCodes();
  EXPECT_EQ(CT_MemPool::sn_GetPoolSize(pso_Pool), cn_MemFailure);
  EXPECT_EQ(Codes(), std::vector<uint32_t>{CT_MemError::sn_BadPool});
  EXPECT_FALSE(CT_PageMemory::sb_IsReadable(o_Range.pn, 16, 1));
}

TEST_F(RegionPool, AdjacentFreedPagesJoinInAnyOrder)
{
  const int aai_Orders[][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& ai_Order : aai_Orders)
  {
    SCOPED_TRACE(testing::Message() << ai_Order[0] << ai_Order[1] << ai_Order[2]);
    st_Reservation o_Range(8 * sn_Unit);
    st_MemPool* pso_Pool = CT_RegionPool::spso_CreatePoolInRegion(o_Range.pn, 8 * sn_Unit, 0);
    ASSERT_NE(pso_Pool, nullptr);
    void* apv[3];
    for (void*& pv : apv)
      ASSERT_NE(pv = CT_MemPool::spv_AllocFromPool(pso_Pool, 40000, 0), nullptr);  // a large page of one unit
    uint32_t n_Units = 0;
    for (int i : ai_Order)
      EXPECT_TRUE(CT_MemPool::sb_FreeBlock(apv[i]));
    EXPECT_EQ(sn_FreeRanges(pso_Pool, &n_Units), 1u);
    EXPECT_EQ(n_Units, 3u);
    // The joined range serves a page of three units.
    void* pv = CT_MemPool::spv_AllocFromPool(pso_Pool, 3 * sn_Unit - 64, 0);
    EXPECT_EQ(pv, apv[0]);
    EXPECT_EQ(sn_FreeRanges(pso_Pool, &n_Units), 0u);
    CT_MemPool::sb_FreeBlock(pv);
    EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  }
}

// ---- shared pools ----

namespace
{
// Each test gets a lock folder of its own and names that no other run uses;
// whatever it leaves is removed.
class SharedPool : public MemoryTest
{
protected:
  void SetUp() override
  {
    MemoryTest::SetUp();
    char ac_Folder[] = "/tmp/qlx-shared-XXXXXX";
    ASSERT_NE(mkdtemp(ac_Folder), nullptr);
    m_s_Runtime = ac_Folder;
    CT_RegionPool::sv_TestingOnlyUseLockFolder(ac_Folder);
    setenv("QLX_PEER_LOCKS", ac_Folder, 1);  // the peers use it too
  }
  void TearDown() override
  {
    for (const std::string& s : m_as_Names)
      shm_unlink(("/" + s).c_str());
    std::filesystem::remove_all(m_s_Runtime);
    CT_RegionPool::sv_TestingOnlyUseLockFolder(nullptr);
    unsetenv("QLX_PEER_LOCKS");
    MemoryTest::TearDown();
  }
  std::string Name()
  {
    m_as_Names.push_back("qlx-test-" + std::to_string(getpid()) + "-" + std::to_string(m_as_Names.size()));
    return m_as_Names.back();
  }
  // Files in the lock folder whose names start with "ZVL".
  size_t PoolLockFiles() const
  {
    size_t n = 0;
    std::error_code o_Error;
    for (const auto& o : std::filesystem::directory_iterator(m_s_Runtime + "/quelix", o_Error))
      n += o.path().filename().string().rfind("ZVL", 0) == 0;
    return n;
  }

  struct st_Peer
  {
    pid_t i_Process;
    int i_Output;
  };
  // Runs the peer test in a new process with the given task.
  static st_Peer Spawn(const std::string& s_Action, const std::string& s_Name, const void* pv_Pool,
                       const void* pv_Block = nullptr)
  {
    int ai_Pipe[2];
    if (pipe(ai_Pipe) != 0)
      return {-1, -1};
    char ac_Pool[32], ac_Block[32];
    snprintf(ac_Pool, sizeof ac_Pool, "%p", pv_Pool);
    snprintf(ac_Block, sizeof ac_Block, "%p", pv_Block);
    pid_t i_Process = fork();
    if (i_Process == 0)
    {
      close(ai_Pipe[0]);
      setenv("QLX_PEER_ACTION", s_Action.c_str(), 1);
      setenv("QLX_PEER_NAME", s_Name.c_str(), 1);
      setenv("QLX_PEER_POOL", ac_Pool, 1);
      setenv("QLX_PEER_BLOCK", ac_Block, 1);
      setenv("QLX_PEER_OUT", std::to_string(ai_Pipe[1]).c_str(), 1);
      execl("/proc/self/exe", "memory_tests", "--gtest_also_run_disabled_tests",
            "--gtest_filter=SharedPoolPeer.DISABLED_Run", "--gtest_brief=1", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ai_Pipe[1]);
    return {i_Process, ai_Pipe[0]};
  }
  static std::string ReadLine(int i_Input)
  {
    std::string s;
    char c;
    while (read(i_Input, &c, 1) == 1 && c != '\n')
      s += c;
    return s;
  }
  // The peer's exit status; -1 when it ran out of time (it is killed then).
  static int Wait(const st_Peer& o, int i_Seconds = 60)
  {
    auto o_End = std::chrono::steady_clock::now() + std::chrono::seconds(i_Seconds);
    int i_Status = 0;
    while (waitpid(o.i_Process, &i_Status, WNOHANG) == 0)
    {
      if (std::chrono::steady_clock::now() > o_End)
      {
        kill(o.i_Process, SIGKILL);
        waitpid(o.i_Process, &i_Status, 0);
        close(o.i_Output);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(o.i_Output);
    return WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : 128 + WTERMSIG(i_Status);
  }

  std::string m_s_Runtime;
  std::vector<std::string> m_as_Names;
};

bool sb_ObjectExists(const std::string& s_Name)
{
  int i = shm_open(("/" + s_Name).c_str(), O_RDONLY, 0);
  if (i >= 0)
    close(i);
  return i >= 0;
}
}  // namespace

TEST_F(SharedPool, CreationRaisesTheRangeAndRefusesATakenName)
{
  std::string s_Name = Name();
  st_MemPool* pso_Pool = CT_RegionPool::spso_CreateSharedPool(s_Name.c_str(), 100 * 1024, 0);
  ASSERT_NE(pso_Pool, nullptr);
  EXPECT_EQ(pso_Pool->o_Region.n_Usable, 0x40000u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pso_Pool) % sn_Unit, 0u);
  EXPECT_TRUE(CT_PoolCore::sb_IsSerialised(pso_Pool));
  EXPECT_EQ(std::strncmp(pso_Pool->o_Region.ac_LockName, "ZVL", 3), 0);
  EXPECT_LE(std::strlen(pso_Pool->o_Region.ac_LockName), 11u);
  EXPECT_EQ(PoolLockFiles(), 1u);

  errno = 0;
  EXPECT_EQ(CT_RegionPool::spso_CreateSharedPool(s_Name.c_str(), 0x40000, 0), nullptr);
  EXPECT_EQ(errno, EEXIST);
  void* pv = CT_MemPool::spv_AllocFromPool(pso_Pool, 100, 0);  // the first pool is untouched
  EXPECT_NE(pv, nullptr);
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));

  for (const char* qccz : {static_cast<const char*>(nullptr), "", "a/b"})
  {
    errno = 0;
    EXPECT_EQ(CT_RegionPool::spso_CreateSharedPool(qccz, 0x40000, 0), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(CT_RegionPool::spso_AttachSharedPool(nullptr, Name().c_str()), nullptr);

  // The last process to detach removes the object and the lock file.
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  EXPECT_FALSE(sb_ObjectExists(s_Name));
  EXPECT_EQ(PoolLockFiles(), 0u);
}

TEST_F(SharedPool, TwoProcessesAllocateAndFreeInOnePool)
{
  std::string s_Name = Name();
  st_MemPool* pso_Pool = CT_RegionPool::spso_CreateSharedPool(s_Name.c_str(), 0x80000, 0);
  ASSERT_NE(pso_Pool, nullptr);
  char* pc_Mine = static_cast<char*>(CT_MemPool::spv_AllocFromPool(pso_Pool, 64, 0));
  ASSERT_NE(pc_Mine, nullptr);
  std::strcpy(pc_Mine, "from the creator");

  st_Peer o_Peer = Spawn("share", s_Name, pso_Pool, pc_Mine);
  std::string s_Block = ReadLine(o_Peer.i_Output);
  EXPECT_EQ(Wait(o_Peer), 0);
  // The peer freed the creator's block and left one of its own.
  char* pc_Theirs = reinterpret_cast<char*>(std::strtoull(s_Block.c_str(), nullptr, 16));
  ASSERT_NE(pc_Theirs, nullptr);
  EXPECT_STREQ(pc_Theirs, "from the peer");
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 1u);
  EXPECT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Pool));
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pc_Theirs));
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Pool), 0u);
  // The peer has detached; this process still has the pool.
  EXPECT_TRUE(sb_ObjectExists(s_Name));
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  EXPECT_FALSE(sb_ObjectExists(s_Name));
}

TEST_F(SharedPool, AttachingFailsWhereTheAddressIsTaken)
{
  std::string s_Name = Name();
  st_MemPool* pso_Pool = CT_RegionPool::spso_CreateSharedPool(s_Name.c_str(), 0x40000, 0);
  ASSERT_NE(pso_Pool, nullptr);
  EXPECT_EQ(Wait(Spawn("taken", s_Name, pso_Pool)), 0);
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
}

TEST_F(SharedPool, AHolderThatDiesBlocksNoOne)
{
  std::string s_Name = Name();
  st_MemPool* pso_Pool = CT_RegionPool::spso_CreateSharedPool(s_Name.c_str(), 0x40000, 0);
  ASSERT_NE(pso_Pool, nullptr);
  st_Peer o_Holder = Spawn("hold", s_Name, pso_Pool);
  ASSERT_EQ(ReadLine(o_Holder.i_Output), "locked");
  kill(o_Holder.i_Process, SIGKILL);
  EXPECT_EQ(Wait(o_Holder), 128 + SIGKILL);

  // The next process to attach takes the lock over, and so does this one.
  EXPECT_EQ(Wait(Spawn("use", s_Name, pso_Pool)), 0);
  ASSERT_TRUE(CT_MemPool::sb_LockPool(pso_Pool));
  EXPECT_TRUE(CT_MemPool::sb_UnlockPool(pso_Pool));
  void* pv = CT_MemPool::spv_AllocFromPool(pso_Pool, 100, 0);
  EXPECT_NE(pv, nullptr);
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv));
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  EXPECT_FALSE(sb_ObjectExists(s_Name));
}

TEST_F(SharedPool, AForkedChildThatDetachesLeavesThePoolToItsParent)
{
  std::string s_Name = Name();
  st_MemPool* pso_Pool = CT_RegionPool::spso_CreateSharedPool(s_Name.c_str(), 0x80000, 0);
  ASSERT_NE(pso_Pool, nullptr);
  void* pv_Before = CT_MemPool::spv_AllocFromPool(pso_Pool, 200, 0);
  pid_t i_Child = fork();
  if (i_Child == 0)
  {
    // The child has the pool open through its parent's registry.
    bool b_Ok = CT_RegionPool::spso_AttachSharedPool(nullptr, s_Name.c_str()) == pso_Pool;
    void* pv = CT_MemPool::spv_AllocFromPool(pso_Pool, 300, 0);
    b_Ok = b_Ok && pv && CT_MemPool::sb_FreeBlock(pv) && CT_MemPool::sb_DestroyPool(pso_Pool);
    _exit(b_Ok ? 0 : 1);
  }
  int i_Status = 0;
  ASSERT_EQ(waitpid(i_Child, &i_Status, 0), i_Child);
  EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);

  EXPECT_TRUE(sb_ObjectExists(s_Name)) << "the parent still uses it";
  EXPECT_EQ(PoolLockFiles(), 1u);
  void* pv_After = CT_MemPool::spv_AllocFromPool(pso_Pool, 500, 0);
  ASSERT_NE(pv_After, nullptr);
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv_After));
  EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv_Before));
  // The enumeration of pools shows it.
  bool b_Listed = false;
  st_PoolInfo so_Info;
  for (int i = CT_PoolWalk::si_FirstPoolInfo(&so_Info); i == 1; i = CT_PoolWalk::si_NextPoolInfo(&so_Info))
    b_Listed = b_Listed || so_Info.pso_Pool == pso_Pool;
  EXPECT_TRUE(b_Listed);

  // A process with another runtime folder in its environment meets it too.
  EXPECT_EQ(Wait(Spawn("elsewhere", s_Name, pso_Pool)), 0);
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
  EXPECT_FALSE(sb_ObjectExists(s_Name));
  EXPECT_EQ(PoolLockFiles(), 0u);
}

// The second process of the tests above; skipped (disabled) in a normal run.
TEST(SharedPoolPeer, DISABLED_Run)
{
  const char* qccz_Action = getenv("QLX_PEER_ACTION");
  ASSERT_NE(qccz_Action, nullptr);
  alarm(30);  // a peer that hangs fails
  std::string s_Action = qccz_Action;
  const char* qccz_Name = getenv("QLX_PEER_NAME");
  void* pv_Pool = reinterpret_cast<void*>(std::strtoull(getenv("QLX_PEER_POOL"), nullptr, 16));
  FILE* pso_Out = fdopen(std::atoi(getenv("QLX_PEER_OUT")), "w");
  ASSERT_NE(pso_Out, nullptr);
  CT_RegionPool::sv_TestingOnlyUseLockFolder(getenv("QLX_PEER_LOCKS"));
  if (s_Action == "elsewhere")
  {
    // Another runtime folder in the environment changes nothing.
    setenv("XDG_RUNTIME_DIR", "/tmp/qlx-another-runtime-folder", 1);
    s_Action = "use";
  }

  if (s_Action == "taken")
  {
    void* pv = mmap(pv_Pool, sn_Unit, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    ASSERT_EQ(pv, pv_Pool);
    EXPECT_EQ(CT_RegionPool::spso_AttachSharedPool(nullptr, qccz_Name), nullptr);
    munmap(pv, sn_Unit);
    fclose(pso_Out);
    return;
  }
  if (s_Action == "share")
  {
    errno = 0;
    EXPECT_EQ(CT_RegionPool::spso_CreateSharedPool(qccz_Name, 0x40000, 0), nullptr);
    EXPECT_EQ(errno, EEXIST);
  }
  st_MemPool* pso_Pool = CT_RegionPool::spso_AttachSharedPool(nullptr, qccz_Name);
  ASSERT_EQ(pso_Pool, pv_Pool);
  EXPECT_EQ(CT_RegionPool::spso_AttachSharedPool(nullptr, qccz_Name), pso_Pool);
  if (s_Action == "hold")
  {
    ASSERT_TRUE(CT_MemPool::sb_LockPool(pso_Pool));
    fprintf(pso_Out, "locked\n");
    fflush(pso_Out);
    for (;;)
      pause();
  }
  if (s_Action == "share")
  {
    char* pc_Theirs = reinterpret_cast<char*>(std::strtoull(getenv("QLX_PEER_BLOCK"), nullptr, 16));
    EXPECT_STREQ(pc_Theirs, "from the creator");
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pc_Theirs));
    void* pv_Large = CT_MemPool::spv_AllocFromPool(pso_Pool, 100000, CT_MemPool::sn_ZeroFill);
    ASSERT_NE(pv_Large, nullptr);
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pv_Large));
  }
  char* pc_Mine = static_cast<char*>(CT_MemPool::spv_AllocFromPool(pso_Pool, 100, 0));
  ASSERT_NE(pc_Mine, nullptr);
  std::strcpy(pc_Mine, "from the peer");
  if (s_Action == "use")
  {
    EXPECT_TRUE(CT_MemPool::sb_FreeBlock(pc_Mine));
  }
  fprintf(pso_Out, "%p\n", static_cast<void*>(pc_Mine));
  fclose(pso_Out);
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso_Pool));
}

// The queue of a data file's lock: waiters are served in the order they
// began to wait, so back-to-back writers cannot keep a reader out, a
// killed waiter's ticket blocks nobody, and a waiter is woken when the lock
// it waits for is let go.
#include "Foundation/Database/Database/LockQueue.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/Time/Clock.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_TakeError()
{
  const uint32_t n = so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
  so_Errors.v_ClearError();
  return n;
}

// The inotify instances this process holds and the watches in them.
struct st_Watching
{
  unsigned n_Instances = 0;
  unsigned n_Watches = 0;
};
st_Watching so_Watching()
{
  st_Watching so;
  for (const auto& ro : std::filesystem::directory_iterator("/proc/self/fd"))
  {
    std::error_code o_Error;
    if (std::filesystem::read_symlink(ro.path(), o_Error) != "anon_inode:inotify")
      continue;
    ++so.n_Instances;
    std::ifstream o_Info("/proc/self/fdinfo/" + ro.path().filename().string());
    for (std::string o_Line; std::getline(o_Info, o_Line);)
      so.n_Watches += o_Line.rfind("inotify wd:", 0) == 0;
  }
  return so;
}

// What the processes of a test share: the writers' completed steps and the
// flag that stops them.
struct st_Shared
{
  std::atomic<int> i_Steps{0};
  std::atomic<bool> b_Stop{false};
};

class LockQueue : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    m_o_Data = o_Path("Memory.TMQ");
    auto po = po_Open();
    (*po)->vv_Create(56, 512, 512);
    (*po)->vv_Close(0);
    ASSERT_EQ(sn_TakeError(), 0u);
  }

  // A data file object of the TM of its own (one per process).
  struct st_File
  {
    CT_WinFile o_Name;
    std::unique_ptr<CT_MorvexDatabase> po_Database;
    std::unique_ptr<CT_MorvexDataFile> po_File;
    CT_MorvexDataFile* operator->() const { return po_File.get(); }
  };
  std::unique_ptr<st_File> po_Open() const
  {
    auto po = std::make_unique<st_File>();
    po->o_Name = CT_WinFile(m_o_Data.c_str());
    po->po_Database = std::make_unique<CT_MorvexDatabase>(&po->o_Name, 2, 1);
    const CT_UString o_Extension(u"TMQ");
    po->po_File = std::make_unique<CT_MorvexDataFile>(po->po_Database.get(), &o_Extension);
    return po;
  }

  // One read lock with the tries given, released again; the error it left.
  uint32_t n_TryRead(unsigned n_Tries, unsigned n_Milliseconds) const
  {
    auto po = po_Open();
    if ((*po)->vb_Lock(CT_DatabaseFile::et_LockRead, n_Tries, n_Milliseconds))
      (*po)->vv_Unlock();
    return sn_TakeError();
  }

  // A child that takes a ticket and then waits to be killed.
  pid_t i_TicketHolder() const
  {
    int ah[2];
    if (::pipe(ah) != 0)
      return -1;
    const pid_t i_Pid = ::fork();
    if (i_Pid == 0)
    {
      CT_LockQueue o_Queue(m_o_Data);
      const char c = o_Queue.b_Take() ? 't' : 'n';
      if (::write(ah[1], &c, 1) != 1)
        ::_exit(2);
      for (;;)
        ::pause();
    }
    char c = 0;
    const bool b_Ready = i_Pid > 0 && ::read(ah[0], &c, 1) == 1 && c == 't';
    ::close(ah[0]);
    ::close(ah[1]);
    return b_Ready ? i_Pid : -1;
  }

  // A child that holds a lock of the level until n_Waiters tickets were
  // taken in the queue, then unlocks and exits, or dies by SIGKILL (the
  // kernel closing its files). Returns once the child holds the lock.
  pid_t i_Holding(CT_DatabaseFile::et_Lock eo_Level, bool b_Killed, unsigned n_Waiters = 1) const
  {
    int ah[2];
    if (::pipe(ah) != 0)
      return -1;
    const pid_t i_Pid = ::fork();
    if (i_Pid == 0)
    {
      auto po = po_Open();
      const char c = (*po)->vb_Lock(eo_Level, 1, 0) ? 'h' : 'n';
      if (::write(ah[1], &c, 1) != 1 || c != 'h')
        ::_exit(2);
      // The queue file is as long as its highest slot taken.
      const std::string o_Queue = CT_LockQueue::so_QueuePath(m_o_Data);
      const auto n_Wanted = static_cast<off_t>(8 + 8 * n_Waiters);
      if (!CT_Clock::sb_WaitUntil(
            [&] {
              struct stat so;
              return ::stat(o_Queue.c_str(), &so) == 0 && so.st_size >= n_Wanted;
            },
            30000, 1))
        ::_exit(3);
      if (b_Killed)
        ::raise(SIGKILL);
      (*po)->vv_Unlock();
      ::_exit(0);
    }
    char c = 0;
    const bool b_Ready = i_Pid > 0 && ::read(ah[0], &c, 1) == 1 && c == 'h';
    ::close(ah[0]);
    ::close(ah[1]);
    return b_Ready ? i_Pid : -1;
  }

  std::string m_o_Data;
};
}  // namespace

// Tickets are served in the order they were taken; a lock without one
// waits for every live ticket; the last ticket to leave removes the file.
TEST_F(LockQueue, TicketsAreServedInArrivalOrder)
{
  EXPECT_EQ(CT_LockQueue::so_QueuePath("/Srv/TM/Manuals.TMQ"), "/Srv/TM/manuals.queue");
  const std::string o_File = o_Path("memory.queue");
  {
    auto po_First = std::make_unique<CT_LockQueue>(m_o_Data);
    CT_LockQueue o_Second(m_o_Data), o_Fresh(m_o_Data);
    EXPECT_TRUE(o_Fresh.b_MayTry());
    ASSERT_TRUE(po_First->b_Take());
    ASSERT_TRUE(o_Second.b_Take());
    // The counter, then one number per slot, little-endian.
    std::string o_Bytes(24, '\0');
    o_Bytes[0] = 2;
    o_Bytes[8] = 1;
    o_Bytes[16] = 2;
    EXPECT_EQ(so_ReadFile(o_File), o_Bytes);
    EXPECT_TRUE(po_First->b_MayTry());
    EXPECT_FALSE(o_Second.b_MayTry());
    EXPECT_FALSE(o_Fresh.b_MayTry());
    // A fresh lock of the data file defers: its tries fail as sharing.
    EXPECT_EQ(n_TryRead(2, 1), CT_DatabaseError::sn_LockFailed);
    po_First.reset();
    EXPECT_TRUE(o_Second.b_MayTry());
    EXPECT_FALSE(o_Fresh.b_MayTry());
    EXPECT_TRUE(std::filesystem::exists(o_File));
  }
  EXPECT_FALSE(std::filesystem::exists(o_File));
  EXPECT_EQ(n_TryRead(1, 1), 0u);
}

// A reader's ticket keeps only writers back, a writer's ticket every lock:
// the readers queued behind a writer may all try once it has gone, not one
// after another, and a writer waits for the tickets before its own,
// readers' too, so that readers never keep it out. A reader's slot is
// read-locked; a write-locked one (every ticket of an earlier build) counts
// as a writer's.
TEST_F(LockQueue, ReadersTicketsKeepOnlyWritersBack)
{
  const std::string o_File = o_Path("memory.queue");
  const auto i_SlotLock = [&](unsigned n_Slot) {
    const int h = ::open(o_File.c_str(), O_RDONLY);
    struct flock so
    {
    };
    so.l_type = F_WRLCK;
    so.l_whence = SEEK_SET;
    so.l_start = 8 + 8 * off_t{n_Slot};
    so.l_len = 8;
    const int i = h >= 0 && ::fcntl(h, F_OFD_GETLK, &so) == 0 ? so.l_type : -1;
    if (h >= 0)
      ::close(h);
    return i;
  };
  auto po_Writer = std::make_unique<CT_LockQueue>(m_o_Data);
  auto po_Reader1 = std::make_unique<CT_LockQueue>(m_o_Data, true);
  auto po_Reader2 = std::make_unique<CT_LockQueue>(m_o_Data, true);
  CT_LockQueue o_Writer2(m_o_Data), o_FreshReader(m_o_Data, true), o_FreshWriter(m_o_Data);
  ASSERT_TRUE(po_Writer->b_Take());
  ASSERT_TRUE(po_Reader1->b_Take());
  ASSERT_TRUE(po_Reader2->b_Take());
  EXPECT_EQ(i_SlotLock(0), F_WRLCK);
  EXPECT_EQ(i_SlotLock(1), F_RDLCK);
  EXPECT_EQ(i_SlotLock(2), F_RDLCK);
  EXPECT_EQ(i_SlotLock(3), F_UNLCK);
  // Behind the writer: every reader, with a ticket or fresh.
  EXPECT_TRUE(po_Writer->b_MayTry());
  EXPECT_FALSE(po_Reader1->b_MayTry());
  EXPECT_FALSE(po_Reader2->b_MayTry());
  EXPECT_FALSE(o_FreshReader.b_MayTry());
  // The writer gone: the readers all may, a fresh writer may not.
  po_Writer.reset();
  EXPECT_TRUE(po_Reader1->b_MayTry());
  EXPECT_TRUE(po_Reader2->b_MayTry());
  EXPECT_TRUE(o_FreshReader.b_MayTry());
  EXPECT_FALSE(o_FreshWriter.b_MayTry());
  // A writer's ticket after the readers' waits for both; a fresh reader
  // now waits for it.
  ASSERT_TRUE(o_Writer2.b_Take());
  EXPECT_FALSE(o_Writer2.b_MayTry());
  EXPECT_TRUE(po_Reader2->b_MayTry());
  EXPECT_FALSE(o_FreshReader.b_MayTry());
  po_Reader1.reset();
  EXPECT_FALSE(o_Writer2.b_MayTry());
  po_Reader2.reset();
  EXPECT_TRUE(o_Writer2.b_MayTry());
}

// A waiter killed while it holds a ticket blocks nobody: a fresh lock goes
// through at its first try; the next ticket to leave removes the file the
// dead one left.
TEST_F(LockQueue, KilledWaiterBlocksNobody)
{
  const pid_t i_Pid = i_TicketHolder();
  ASSERT_GT(i_Pid, 0);
  EXPECT_EQ(n_TryRead(2, 1), CT_DatabaseError::sn_LockFailed);
  ASSERT_EQ(::kill(i_Pid, SIGKILL), 0);
  int i_Status = 0;
  ASSERT_EQ(::waitpid(i_Pid, &i_Status, 0), i_Pid);
  EXPECT_EQ(n_TryRead(1, 1), 0u);
  EXPECT_TRUE(std::filesystem::exists(o_Path("memory.queue")));
  {
    CT_LockQueue o_Queue(m_o_Data);
    EXPECT_TRUE(o_Queue.b_Take());
    EXPECT_TRUE(o_Queue.b_MayTry());
  }
  EXPECT_FALSE(std::filesystem::exists(o_Path("memory.queue")));
}

// The file a killed only waiter left is removed by the set's open, never
// while a live ticket is in it or a taker holds its counter.
TEST_F(LockQueue, IdleQueueFileIsRemovedWithoutItsTickets)
{
  const std::string o_File = o_Path("memory.queue");
  EXPECT_FALSE(CT_LockQueue::sb_RemoveIdle(m_o_Data));
  const pid_t i_Dead = i_TicketHolder();
  ASSERT_GT(i_Dead, 0);
  const pid_t i_Live = i_TicketHolder();
  ASSERT_GT(i_Live, 0);
  ASSERT_EQ(::kill(i_Dead, SIGKILL), 0);
  ASSERT_EQ(::waitpid(i_Dead, nullptr, 0), i_Dead);
  EXPECT_FALSE(CT_LockQueue::sb_RemoveIdle(o_Path("Memory.mdf")));
  EXPECT_TRUE(std::filesystem::exists(o_File));
  ASSERT_EQ(::kill(i_Live, SIGKILL), 0);
  ASSERT_EQ(::waitpid(i_Live, nullptr, 0), i_Live);
  EXPECT_TRUE(CT_LockQueue::sb_RemoveIdle(m_o_Data));
  EXPECT_FALSE(std::filesystem::exists(o_File));

  // A taker that holds the counter (between its open and its ticket) keeps
  // the file.
  const pid_t i_Left = i_TicketHolder();
  ASSERT_GT(i_Left, 0);
  ASSERT_EQ(::kill(i_Left, SIGKILL), 0);
  ASSERT_EQ(::waitpid(i_Left, nullptr, 0), i_Left);
  const int h = ::open(o_File.c_str(), O_RDWR);
  ASSERT_GE(h, 0);
  struct flock so
  {
  };
  so.l_type = F_WRLCK;
  so.l_whence = SEEK_SET;
  so.l_len = 8;
  ASSERT_EQ(::fcntl(h, F_OFD_SETLK, &so), 0);
  EXPECT_FALSE(CT_LockQueue::sb_RemoveIdle(m_o_Data));
  ::close(h);
  EXPECT_TRUE(CT_LockQueue::sb_RemoveIdle(m_o_Data));
  EXPECT_FALSE(std::filesystem::exists(o_File));
}

// Other processes lock the data file back to back (each asks again as
// soon as it released): two writers, or three readers whose holds overlap
// (so the file is never free of readers). A lock of the other kind that
// asks meanwhile gets it within a few of their steps, counted in steps,
// not in time: a reader is not starved by writers, nor a writer by
// readers that pass each other's tickets.
TEST_F(LockQueue, NoLockIsStarvedByOthersBackToBack)
{
  struct st_Case
  {
    const char* qccz_Name;
    CT_DatabaseFile::et_Lock eo_Others;
    int i_Others;
    CT_DatabaseFile::et_Lock eo_Asker;
  };
  const st_Case aso_Cases[] = {
    {"a reader beside two writers", CT_DatabaseFile::et_LockWrite, 2, CT_DatabaseFile::et_LockRead},
    {"a writer beside three readers", CT_DatabaseFile::et_LockRead, 3, CT_DatabaseFile::et_LockWrite},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    void* pv = ::mmap(nullptr, sizeof(st_Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pv, MAP_FAILED);
    st_Shared* pso = new (pv) st_Shared();
    std::vector<pid_t> ai_Others(static_cast<size_t>(so.i_Others), -1);
    for (pid_t& i_Pid : ai_Others)
    {
      i_Pid = ::fork();
      ASSERT_GE(i_Pid, 0);
      if (i_Pid != 0)
        continue;
      auto po = po_Open();
      while (!pso->b_Stop)
      {
        if ((*po)->vb_Lock(so.eo_Others, 100000, 1))
        {
          CT_Clock::sv_Sleep(3);
          ++pso->i_Steps;
          (*po)->vv_Unlock();
        }
        so_Errors.v_ClearError();
      }
      ::_exit(0);
    }
    // Queued, the asker waits for the holders and the tickets taken before
    // its own; the rest is slack for an asker descheduled between counting
    // and asking on a loaded machine (11 steps were seen under a full
    // parallel test run). Starved, it would wait hundreds of steps.
    constexpr int si_MaxSteps = 25;
    for (int i_Round = 0; i_Round < 5; ++i_Round)
    {
      const int i_Start = pso->i_Steps + 5;
      while (pso->i_Steps < i_Start)
        CT_Clock::sv_Sleep(1);
      auto po = po_Open();
      const int i_Before = pso->i_Steps;
      const bool b_Locked = (*po)->vb_Lock(so.eo_Asker, 1000, 2);
      const int i_After = pso->i_Steps;
      EXPECT_TRUE(b_Locked) << sn_TakeError();
      EXPECT_LE(i_After - i_Before, si_MaxSteps) << "round " << i_Round;
      if (b_Locked)
        (*po)->vv_Unlock();
    }
    pso->b_Stop = true;
    for (const pid_t i_Pid : ai_Others)
    {
      int i_Status = -1;
      ASSERT_EQ(::waitpid(i_Pid, &i_Status, 0), i_Pid);
      EXPECT_EQ(i_Status, 0);
    }
    ::munmap(pv, sizeof(st_Shared));
  }
}

// A process that holds the data file through one object does not queue for
// another: a writer of another process that waits (queued) for the first
// object must not keep the second out, or neither would move.
TEST_F(LockQueue, HolderOfTheFileDoesNotQueueBehindItsWaiters)
{
  // The writer is forked before the parent locks, so that it inherits no
  // open file of the parent's lock.
  int ah[2];
  ASSERT_EQ(::pipe(ah), 0);
  const pid_t i_Writer = ::fork();
  ASSERT_GE(i_Writer, 0);
  if (i_Writer == 0)
  {
    char c = 0;
    if (::read(ah[0], &c, 1) != 1)
      ::_exit(2);
    auto po = po_Open();
    const bool b_Locked = (*po)->vb_Lock(CT_DatabaseFile::et_LockWrite, 10000, 1);
    if (b_Locked)
      (*po)->vv_Unlock();
    ::_exit(b_Locked ? 0 : 1);
  }
  auto po_A = po_Open();
  EXPECT_TRUE((*po_A)->vb_Lock(CT_DatabaseFile::et_LockRead, 1, 1));
  ASSERT_EQ(::write(ah[1], "g", 1), 1);
  ::close(ah[0]);
  ::close(ah[1]);
  // The writer meets A, takes a ticket and waits.
  EXPECT_TRUE(CT_Clock::sb_WaitUntil([&] { return !CT_LockQueue(m_o_Data).b_MayTry(); }, 5000, 1));
  {
    // Some tries: the waiting writer, woken by B's own opens, may try the
    // file at the same moment, and a try of its own keeps B out for that
    // moment. Queued behind it, B would never come in while A holds.
    auto po_B = po_Open();
    EXPECT_TRUE((*po_B)->vb_Lock(CT_DatabaseFile::et_LockRead, 50, 10)) << sn_TakeError();
    (*po_B)->vv_Unlock();
  }
  // Released, the writer goes on.
  (*po_A)->vv_Unlock();
  int i_Status = -1;
  ASSERT_EQ(::waitpid(i_Writer, &i_Status, 0), i_Writer);
  EXPECT_EQ(i_Status, 0);
  EXPECT_EQ(sn_TakeError(), 0u);
}

// A lock that waits is woken when the holder lets go, also when the holder
// is killed, not at its next try: the waiter's interval here is far longer
// than the whole test may take. Rows: the holder's level, the waiter's, and
// whether the holder unlocks or dies.
TEST_F(LockQueue, WaiterIsWokenWhenTheHolderLetsGo)
{
  struct st_Case
  {
    CT_DatabaseFile::et_Lock eo_Holder;
    CT_DatabaseFile::et_Lock eo_Waiter;
    bool b_Killed;
  };
  constexpr st_Case aso_Cases[] = {
    {CT_DatabaseFile::et_LockWrite, CT_DatabaseFile::et_LockRead, false},
    {CT_DatabaseFile::et_LockRead, CT_DatabaseFile::et_LockWrite, false},
    {CT_DatabaseFile::et_LockWrite, CT_DatabaseFile::et_LockWrite, true},
    {CT_DatabaseFile::et_LockRead, CT_DatabaseFile::et_LockExclusive, true},
  };
  constexpr unsigned sn_IntervalMs = 60000;
  for (const st_Case& so : aso_Cases)
  {
    const pid_t i_Holder = i_Holding(so.eo_Holder, so.b_Killed);
    ASSERT_GT(i_Holder, 0);
    auto po = po_Open();
    const uint64_t n_Start = CT_Clock::sn_GetTicks();
    EXPECT_TRUE((*po)->vb_Lock(so.eo_Waiter, 2, sn_IntervalMs)) << sn_TakeError();
    EXPECT_LT(CT_Clock::sn_GetTicks() - n_Start, sn_IntervalMs / 2) << so.eo_Holder << " " << so.eo_Waiter;
    (*po)->vv_Unlock();
    int i_Status = -1;
    ASSERT_EQ(::waitpid(i_Holder, &i_Status, 0), i_Holder);
    EXPECT_EQ(so.b_Killed ? WTERMSIG(i_Status) : WEXITSTATUS(i_Status), so.b_Killed ? SIGKILL : 0);
  }
  EXPECT_FALSE(std::filesystem::exists(o_Path("memory.queue")));
  // The waits of a thread share one watching instance, which outlives them
  // (closing it would hold the lock just taken for milliseconds), and
  // leave no watch in it.
  const st_Watching so = so_Watching();
  EXPECT_EQ(so.n_Instances, 1u);
  EXPECT_EQ(so.n_Watches, 0u);
}

// Waiters in the queue are woken in turn: a writer that queued first gets
// the lock when the holder lets go, and a reader behind it when the writer
// is done, each long before its interval.
TEST_F(LockQueue, QueuedWaitersAreWokenInTurn)
{
  constexpr unsigned sn_IntervalMs = 60000;
  const pid_t i_Holder = i_Holding(CT_DatabaseFile::et_LockRead, false, 2);
  ASSERT_GT(i_Holder, 0);
  const pid_t i_Writer = ::fork();
  ASSERT_GE(i_Writer, 0);
  if (i_Writer == 0)
  {
    auto po = po_Open();
    const bool b_Locked = (*po)->vb_Lock(CT_DatabaseFile::et_LockWrite, 2, sn_IntervalMs);
    if (b_Locked)
      (*po)->vv_Unlock();
    ::_exit(b_Locked ? 0 : 1);
  }
  // The writer queued behind the holder; the reader now queues behind it.
  ASSERT_TRUE(CT_Clock::sb_WaitUntil([&] { return !CT_LockQueue(m_o_Data).b_MayTry(); }, 5000, 1));
  auto po = po_Open();
  const uint64_t n_Start = CT_Clock::sn_GetTicks();
  EXPECT_TRUE((*po)->vb_Lock(CT_DatabaseFile::et_LockRead, 2, sn_IntervalMs)) << sn_TakeError();
  EXPECT_LT(CT_Clock::sn_GetTicks() - n_Start, sn_IntervalMs / 2);
  (*po)->vv_Unlock();
  for (const pid_t i_Pid : {i_Holder, i_Writer})
  {
    int i_Status = -1;
    ASSERT_EQ(::waitpid(i_Pid, &i_Status, 0), i_Pid);
    EXPECT_EQ(i_Status, 0);
  }
}

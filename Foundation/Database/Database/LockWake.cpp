// Waiting for a data file's lock by being woken (LockWake.h).
#include "Foundation/Database/Database/LockWake.h"

#include "Foundation/Database/Database/LockQueue.h"
#include "Platform/Basis/Files/ShareLock.h"
#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
// A holder letting go closes the file; a rebuild replaces or removes it.
constexpr uint32_t sn_DataEvents = IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// A ticket leaving closes the queue file it held open for writing.
constexpr uint32_t sn_QueueEvents = IN_CLOSE_WRITE | IN_DELETE_SELF;

bool sb_HasSystemClock()
{
  return CT_Clock::spco_GetClock() == CT_SystemClock::spco_GetInstance();
}

// The thread's inotify instance, made at its first wait and kept: closing
// one waits for the kernel's grace period (2 ms, at times 20), which a
// wake ending just after its lock was taken spent holding the data file.
// Watches come and go with each wake (removing one waits for nothing). A
// child forked from the thread makes an instance of its own: the one it
// inherited is its parent's too.
class CT_ThreadNotify
{
public:
  ~CT_ThreadNotify()
  {
    if (m_h >= 0)
      ::close(m_h);
  }
  int h_Get()
  {
    if (m_h >= 0 && m_i_Process != ::getpid())
    {
      ::close(m_h);
      m_h = -1;
    }
    if (m_h < 0)
    {
      m_h = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      m_i_Process = ::getpid();
    }
    return m_h;
  }

private:
  int m_h = -1;
  pid_t m_i_Process = 0;
};
thread_local CT_ThreadNotify so_Notify;
}  // namespace

CT_LockWake::CT_LockWake(const std::string& o_DataFile, unsigned n_Access, unsigned n_Share)
  : m_o_QueuePath(CT_LockQueue::so_QueuePath(o_DataFile)), m_n_Access(n_Access), m_n_Share(n_Share)
{
  if (!sb_HasSystemClock())
    return;
  m_h_Notify = so_Notify.h_Get();
  if (m_h_Notify < 0)
    return;
  // The watch first: a release after it is an event, one before it shows
  // in the look of the first wait (which drops what an earlier wake of the
  // instance left in it).
  m_i_DataWatch = ::inotify_add_watch(m_h_Notify, o_DataFile.c_str(), sn_DataEvents);
  if (m_i_DataWatch >= 0)
    m_h_Data = ::open(o_DataFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (m_h_Data < 0)
    v_Unwatch();
}

CT_LockWake::~CT_LockWake()
{
  if (m_h_Data >= 0)
    ::close(m_h_Data);
  v_Unwatch();
}

void CT_LockWake::v_Unwatch()
{
  for (int* pi_Watch : {&m_i_DataWatch, &m_i_QueueWatch})
    if (*pi_Watch >= 0)
      ::inotify_rm_watch(m_h_Notify, std::exchange(*pi_Watch, -1));
  m_h_Notify = -1;
}

bool CT_LockWake::b_Wait(unsigned n_Milliseconds, CT_LockQueue* pco_Queue)
{
  if (m_h_Notify < 0)
  {
    CT_Clock::sv_Sleep(n_Milliseconds);
    return false;
  }
  // The queue file exists for as long as the lock holds a ticket in it.
  if (m_i_QueueWatch < 0 && pco_Queue && pco_Queue->b_HasTicket())
    m_i_QueueWatch = ::inotify_add_watch(m_h_Notify, m_o_QueuePath.c_str(), sn_QueueEvents);
  v_Drain();
  if (b_IsWorthTrying(pco_Queue))
  {
    // At once the first time in a row; after a try that failed all the
    // same, after a pause that doubles each time (or an event sooner).
    if (m_n_Pause == 0)
    {
      m_n_Pause = 1;
      return true;
    }
    const unsigned n_Pause = std::min(m_n_Pause, n_Milliseconds);
    m_n_Pause = std::min(2 * m_n_Pause, std::max(n_Milliseconds, 1u));
    pollfd so{m_h_Notify, POLLIN, 0};
    if (::poll(&so, 1, static_cast<int>(n_Pause)) < 0 && errno != EINTR)
      CT_Clock::sv_Sleep(n_Pause);
    v_Drain();
    return n_Pause < n_Milliseconds;
  }
  const uint64_t n_End = CT_Clock::sn_GetTicks() + n_Milliseconds;
  for (uint64_t n_Now = CT_Clock::sn_GetTicks(); n_Now < n_End; n_Now = CT_Clock::sn_GetTicks())
  {
    pollfd so{m_h_Notify, POLLIN, 0};
    const int i = ::poll(&so, 1, static_cast<int>(n_End - n_Now));
    if (i < 0 && errno != EINTR)
    {
      CT_Clock::sv_Sleep(static_cast<unsigned>(n_End - n_Now));
      break;
    }
    if (i <= 0)
      continue;
    v_Drain();
    if (b_IsWorthTrying(pco_Queue))
    {
      m_n_Pause = 0;
      return true;
    }
  }
  m_n_Pause = 0;
  return false;
}

bool CT_LockWake::b_IsWorthTrying(CT_LockQueue* pco_Queue)
{
  return (!pco_Queue || pco_Queue->b_MayTry()) && !CT_ShareLock::sb_WouldConflict(m_h_Data, m_n_Access, m_n_Share);
}

void CT_LockWake::v_Drain()
{
  alignas(inotify_event) char ac[4096];
  while (::read(m_h_Notify, ac, sizeof ac) > 0)
  {
  }
}

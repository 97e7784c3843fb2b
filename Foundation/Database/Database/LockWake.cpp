// Waiting for a data file's lock by being woken (LockWake.h).
#include "Foundation/Database/Database/LockWake.h"

#include "Foundation/Database/Database/LockQueue.h"
#include "Platform/Basis/Files/ShareLock.h"
#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <cerrno>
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
}  // namespace

CT_LockWake::CT_LockWake(const std::string& o_DataFile, unsigned n_Access, unsigned n_Share)
  : m_o_QueuePath(CT_LockQueue::so_QueuePath(o_DataFile)), m_n_Access(n_Access), m_n_Share(n_Share)
{
  if (!sb_HasSystemClock())
    return;
  m_h_Notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_h_Notify < 0)
    return;
  // The watch first: a release after it is an event, one before it shows
  // in the look of the first wait.
  if (::inotify_add_watch(m_h_Notify, o_DataFile.c_str(), sn_DataEvents) >= 0)
    m_h_Data = ::open(o_DataFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (m_h_Data < 0)
  {
    ::close(m_h_Notify);
    m_h_Notify = -1;
  }
}

CT_LockWake::~CT_LockWake()
{
  if (m_h_Data >= 0)
    ::close(m_h_Data);
  if (m_h_Notify >= 0)
    ::close(m_h_Notify);
}

bool CT_LockWake::b_Wait(unsigned n_Milliseconds, CT_LockQueue* pco_Queue)
{
  if (m_h_Notify < 0)
  {
    CT_Clock::sv_Sleep(n_Milliseconds);
    return false;
  }
  // The queue file exists for as long as the lock holds a ticket in it.
  if (!m_b_WatchesQueue && pco_Queue && pco_Queue->b_HasTicket())
    m_b_WatchesQueue = ::inotify_add_watch(m_h_Notify, m_o_QueuePath.c_str(), sn_QueueEvents) >= 0;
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

// The queue of a file set's lock (LockQueue.h).
#include "Foundation/Database/Database/LockQueue.h"

#include "Foundation/Database/Database/SetGate.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The counter, then the slots.
constexpr off_t sn_CounterSize = 8;
constexpr off_t sn_SlotsEnd = sn_CounterSize + off_t{CT_LockQueue::sn_Slots} * CT_LockQueue::sn_SlotSize;
// How often a taker looks again when the file it locked was removed.
constexpr unsigned sn_TakeRounds = 4;

int sh_Open(const std::string& o_Path, int i_Flags)
{
  int h;
  do
    h = ::open(o_Path.c_str(), i_Flags | O_CLOEXEC, 0666);
  while (h < 0 && errno == EINTR);
  return h;
}

// An OFD lock of the range (F_UNLCK releases it); waiting when b_Wait.
bool sb_Lock(int h, short i_Type, off_t n_Start, off_t n_Length, bool b_Wait)
{
  struct flock so
  {
  };
  so.l_type = i_Type;
  so.l_whence = SEEK_SET;
  so.l_start = n_Start;
  so.l_len = n_Length;
  int i;
  do
    i = ::fcntl(h, b_Wait ? F_OFD_SETLKW : F_OFD_SETLK, &so);
  while (i != 0 && errno == EINTR);
  return i == 0;
}

// The first slot from n_Start on that another lock holds, or -1; the type
// of that lock in *pi_Type (F_RDLCK: a reader's ticket). A lock test
// reports any one lock of the range, not the first: the range before the
// one reported is tested again until nothing is left before it.
off_t sn_LiveSlot(int h, off_t n_Start, short* pi_Type = nullptr)
{
  off_t n_Found = -1;
  for (off_t n_End = sn_SlotsEnd; n_Start < n_End;)
  {
    struct flock so
    {
    };
    so.l_type = F_WRLCK;
    so.l_whence = SEEK_SET;
    so.l_start = n_Start;
    so.l_len = n_End - n_Start;
    if (::fcntl(h, F_OFD_GETLK, &so) != 0 || so.l_type == F_UNLCK)
      break;
    n_Found = so.l_start < n_Start ? n_Start : so.l_start;
    if (pi_Type)
      *pi_Type = so.l_type;
    n_End = n_Found;
  }
  return n_Found;
}

uint64_t sn_Read(int h, off_t n_Offset)
{
  unsigned char ac[8] = {};
  if (::pread(h, ac, sizeof ac, n_Offset) != static_cast<ssize_t>(sizeof ac))
    return 0;
  return n_ReadU64(ac);
}

bool sb_Write(int h, off_t n_Offset, uint64_t n)
{
  unsigned char ac[8];
  v_WriteU64(ac, n);
  return ::pwrite(h, ac, sizeof ac, n_Offset) == static_cast<ssize_t>(sizeof ac);
}

bool sb_IsNamed(int h, const std::string& o_Path)
{
  struct stat so_Held, so_Named;
  return ::fstat(h, &so_Held) == 0 && ::stat(o_Path.c_str(), &so_Named) == 0 && so_Held.st_dev == so_Named.st_dev &&
         so_Held.st_ino == so_Named.st_ino;
}

// The data files this process holds locks on: the count of locks per file
// (device, inode).
using t_FileId = std::pair<uint64_t, uint64_t>;
std::mutex so_HeldMutex;
std::map<t_FileId, unsigned>& ro_HeldFiles()
{
  static std::map<t_FileId, unsigned> so;
  return so;
}

bool sb_FileId(const std::string& o_Path, t_FileId* po_Id)
{
  struct stat so;
  if (::stat(o_Path.c_str(), &so) != 0)
    return false;
  *po_Id = {uint64_t{so.st_dev}, uint64_t{so.st_ino}};
  return true;
}
}  // namespace

std::string CT_LockQueue::so_QueuePath(const std::string& o_SetFile)
{
  std::string o_Path = CT_SetGate::so_GatePath(o_SetFile);
  o_Path.resize(o_Path.size() - std::string_view(".gate").size());
  return o_Path + ".queue";
}

CT_LockQueue::CT_LockQueue(const std::string& o_DataFile, bool b_Reader)
  : m_o_Path(so_QueuePath(o_DataFile)), m_b_Reader(b_Reader)
{
}

CT_LockQueue::~CT_LockQueue()
{
  v_Leave();
}

bool CT_LockQueue::b_MayTry()
{
  if (m_h_Queue < 0)
  {
    const int h = sh_Open(m_o_Path, O_RDONLY);
    if (h < 0)
      return true;
    const bool b_Free = !b_IsKeptBack(h, false);
    ::close(h);
    return b_Free;
  }
  // Numbers are written under the counter's write lock: read them under
  // its read lock. A slot nobody holds is a ticket that left (or died).
  if (!sb_Lock(m_h_Queue, F_RDLCK, 0, sn_CounterSize, true))
    return true;
  const bool b_Older = b_IsKeptBack(m_h_Queue, true);
  sb_Lock(m_h_Queue, F_UNLCK, 0, sn_CounterSize, false);
  return !b_Older;
}

bool CT_LockQueue::b_IsKeptBack(int h, bool b_Older) const
{
  short i_Type = F_WRLCK;
  for (off_t n = sn_LiveSlot(h, sn_CounterSize, &i_Type); n >= 0; n = sn_LiveSlot(h, n + sn_SlotSize, &i_Type))
    if ((!m_b_Reader || i_Type != F_RDLCK) && (!b_Older || sn_Read(h, n) < m_n_Number))
      return true;
  return false;
}

bool CT_LockQueue::b_Take()
{
  if (m_h_Queue >= 0)
    return true;
  for (unsigned n_Round = 0; n_Round < sn_TakeRounds; ++n_Round)
  {
    const int h = sh_Open(m_o_Path, O_RDWR | O_CREAT);
    if (h < 0)
      return false;
    // The last ticket to leave removes the file under the counter's lock:
    // a file locked after that is no longer the queue.
    if (!sb_Lock(h, F_WRLCK, 0, sn_CounterSize, true) || !sb_IsNamed(h, m_o_Path))
    {
      ::close(h);
      continue;
    }
    for (unsigned n_Slot = 0; n_Slot < sn_Slots; ++n_Slot)
    {
      const off_t n_Offset = sn_CounterSize + off_t{n_Slot} * sn_SlotSize;
      if (!sb_Lock(h, F_WRLCK, n_Offset, sn_SlotSize, false))
        continue;
      const uint64_t n_Number = sn_Read(h, 0) + 1;
      if (!sb_Write(h, 0, n_Number) || !sb_Write(h, n_Offset, n_Number))
        break;
      // A reader's ticket is read-locked (turned on the spot, so no other
      // taker meets the slot free): it keeps only writers back.
      if (m_b_Reader)
        sb_Lock(h, F_RDLCK, n_Offset, sn_SlotSize, false);
      sb_Lock(h, F_UNLCK, 0, sn_CounterSize, false);
      m_h_Queue = h;
      m_n_Slot = n_Slot;
      m_n_Number = n_Number;
      return true;
    }
    ::close(h);  // every slot taken, or the file cannot be written
    return false;
  }
  return false;
}

void CT_LockQueue::v_Leave()
{
  if (m_h_Queue < 0)
    return;
  if (sb_Lock(m_h_Queue, F_WRLCK, 0, sn_CounterSize, true))
  {
    sb_Lock(m_h_Queue, F_UNLCK, sn_CounterSize + off_t{m_n_Slot} * sn_SlotSize, sn_SlotSize, false);
    if (sn_LiveSlot(m_h_Queue, sn_CounterSize) < 0)
      ::unlink(m_o_Path.c_str());
  }
  ::close(m_h_Queue);  // releases the ticket and the counter
  m_h_Queue = -1;
}

bool CT_LockQueue::sb_RemoveIdle(const std::string& o_SetFile)
{
  const std::string o_Path = so_QueuePath(o_SetFile);
  const int h = sh_Open(o_Path, O_RDWR);
  if (h < 0)
    return false;
  const bool b_Removed = sb_Lock(h, F_WRLCK, 0, sn_CounterSize, false) && sb_IsNamed(h, o_Path) &&
                         sn_LiveSlot(h, sn_CounterSize) < 0 && ::unlink(o_Path.c_str()) == 0;
  ::close(h);
  return b_Removed;
}

bool CT_LockQueue::sb_IsHeldHere(const std::string& o_DataFile)
{
  {
    const std::lock_guard<std::mutex> o_Lock(so_HeldMutex);
    if (ro_HeldFiles().empty())
      return false;
  }
  t_FileId o_Id;
  if (!sb_FileId(o_DataFile, &o_Id))
    return false;
  const std::lock_guard<std::mutex> o_Lock(so_HeldMutex);
  return ro_HeldFiles().count(o_Id) != 0;
}

CT_LockQueue::CT_Held::CT_Held(const std::string& o_DataFile)
{
  t_FileId o_Id;
  if (!sb_FileId(o_DataFile, &o_Id))
    return;
  m_n_Device = o_Id.first;
  m_n_Inode = o_Id.second;
  m_b_Counted = true;
  const std::lock_guard<std::mutex> o_Lock(so_HeldMutex);
  ++ro_HeldFiles()[o_Id];
}

CT_LockQueue::CT_Held::~CT_Held()
{
  if (!m_b_Counted)
    return;
  const std::lock_guard<std::mutex> o_Lock(so_HeldMutex);
  const auto it = ro_HeldFiles().find({m_n_Device, m_n_Inode});
  if (it != ro_HeldFiles().end() && --it->second == 0)
    ro_HeldFiles().erase(it);
}

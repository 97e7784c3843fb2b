// The queue of a file set's lock: processes that wait for a set's data file
// are served in the order they began to wait.
//
// Without a queue a lock that meets a holder sleeps and tries again, and a
// process that releases the lock and asks again at once (a writer's next
// step) finds it free before the sleeper wakes: back-to-back writers can
// keep a reader out until its tries run out. With the queue, a lock that
// failed its first try takes a ticket, and every fresh lock of the data
// file may try only when no live ticket older than its own keeps it back
// (a lock without a ticket: when no live ticket at all keeps it back). A
// writer is kept back by every ticket, a reader by writers' tickets only:
// readers share the lock, so those queued behind a writer all go in once
// it is done, and a writer waits for the tickets before its own and no
// more. A writer's next step then queues behind the reader that waits,
// and the reader gets the lock once the step under way is done.
//
// The queue is the file "<folder>/<base>.queue" (base in ASCII lower case,
// as the gate's), of a counter and 64 ticket slots of 8 bytes each, locked
// with OFD byte-range locks (docs/formats/lock-queue.md). A ticket is a
// lock on its slot (a read lock for a reader's ticket, else a write lock;
// an earlier build's tickets are all write locks, so they count as
// writers') and the number written there, so a killed
// waiter's ticket vanishes with its process and never blocks anyone; the
// last ticket to leave removes the file, and the set's next open removes a
// file that its only ticket holder left when killed. Where the file cannot be made (a
// read-only folder) or every slot is taken, a waiter goes without a ticket
// and retries as before.
//
// Who queues: only a lock taken afresh (the file not yet held by this
// object). A holder that raises its level, a process that already holds
// the data file through another object (CT_Held: counted per file, by
// device and inode, process-wide), and the process that holds the set's
// gate shut never wait for tickets: waiters queue behind them, never the
// other way round.
//
// Errors: none of its own (a failing system call leaves the lock unqueued).
// Cost of a fresh lock: an open that fails (no queue file) or an open, one
// lock test and a close; a stat more while this process holds any data
// file. Thread-safety: an object belongs to one thread; threads of one
// process queue as processes do; the count of held files is guarded.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <cstdint>
#include <string>

class QLX_DATABASE_API CT_LockQueue
{
public:
  static constexpr unsigned sn_Slots = 64;
  static constexpr unsigned sn_SlotSize = 8;

  // The queue's path for a file of the set (any extension, UTF-8).
  static std::string so_QueuePath(const std::string& o_SetFile);

  // One lock's place in the queue of the set of `o_DataFile`, for a read
  // lock when b_Reader (else a write lock); holds nothing until b_Take, and
  // gives its ticket back when destroyed.
  explicit CT_LockQueue(const std::string& o_DataFile, bool b_Reader = false);
  ~CT_LockQueue();
  CT_LockQueue(const CT_LockQueue&) = delete;
  CT_LockQueue& operator=(const CT_LockQueue&) = delete;

  // Whether this lock may try now: no live ticket that keeps it back
  // older than its own (or, without a ticket, none at all).
  bool b_MayTry();
  // Takes a ticket unless one is held; false when none could be had.
  bool b_Take();
  bool b_HasTicket() const { return m_h_Queue >= 0; }

  // Removes the queue file of the set of `o_SetFile` when no ticket in it
  // is live (its waiters left or were killed), as a leaving ticket would:
  // under the counter's lock, not waited for (a queue in use is its
  // tickets' to remove), and only the file still of that name. A taker that
  // opened the file before it went finds it gone and makes a new one.
  // True when it removed the file. The set's open calls it.
  static bool sb_RemoveIdle(const std::string& o_SetFile);

  // Whether this process holds a lock on the data file (UTF-8 path) through
  // any object: such a lock must not queue, or it would wait behind
  // tickets that wait for its own holder.
  static bool sb_IsHeldHere(const std::string& o_DataFile);

  // One lock held on a data file, counted from construction (the file's
  // device and inode then; a file that cannot be looked at counts nothing)
  // to destruction.
  class QLX_DATABASE_API CT_Held
  {
  public:
    explicit CT_Held(const std::string& o_DataFile);
    ~CT_Held();
    CT_Held(const CT_Held&) = delete;
    CT_Held& operator=(const CT_Held&) = delete;

  private:
    uint64_t m_n_Device = 0;
    uint64_t m_n_Inode = 0;
    bool m_b_Counted = false;
  };

private:
  void v_Leave();
  // Whether a live ticket in the queue file h keeps this lock back (any
  // for a writer, a writer's for a reader); with b_Older only one of a
  // smaller number than this lock's own.
  bool b_IsKeptBack(int h, bool b_Older) const;

  std::string m_o_Path;
  bool m_b_Reader;
  int m_h_Queue = -1;
  unsigned m_n_Slot = 0;
  uint64_t m_n_Number = 0;
};

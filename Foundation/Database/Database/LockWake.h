// Waiting for a data file's lock by being woken rather than by polling.
//
// A lock that meets a holder used to sleep its whole try interval and try
// again, so a process that waited behind seven others lost up to an
// interval at each of them. A CT_LockWake is made by such a lock at its
// first wait and watches, with inotify, for a close of the data file (a
// holder letting go, also one killed: the kernel closes its files) and, once
// the lock holds a ticket, for a close of the queue file (a ticket ahead
// leaving, docs/formats/lock-queue.md). Woken, it looks whether the lock is
// worth trying: its turn in the queue has come and no open of the data
// file holds a share mark the lock's open would conflict with (tested with
// F_OFD_GETLK through a descriptor of its own that holds no marks, so the
// look opens and closes nothing and wakes no other waiter).
//
// Nothing on disk changes: holders do nothing new, and a waiter of an
// earlier build beside this one keeps polling. The wait never outlasts the
// interval it is given, so where no event comes (another machine's
// holder, a file the watch cannot follow, the set's gate shut) the lock
// tries at its old pace; where the watch cannot be made (no inotify
// instance left, the file gone) it sleeps as before. A wake needs real
// time: under a test clock (CT_Clock other than the system clock) it sleeps
// on that clock.
//
// A lock's own failed try closes the data file too: the wait drops the
// events that came before it and looks at the state instead, so a release
// between the try and the wait is not lost. A look that answers "try" sends
// the lock to try at once the first time in a row, and after a try that
// failed all the same only after a pause of 1, 2, 4, ... ms (an event ends
// it sooner), so a look that is wrong (the gate shut with no holder)
// cannot make the lock spin, and a release whose event was dropped costs
// the lock a pause, not its whole interval (every waiter queued behind it
// waited that interval too).
//
// Errors: none (a failing system call leaves the lock to its interval).
// Cost: one inotify instance per thread that ever waited, kept until the
// thread ends (closing one takes milliseconds, which a lock just taken
// would spend holding the file); each wake adds and removes its watches.
// Thread-safety: an object belongs to one lock of one thread.
#pragma once

#include "Foundation/Database/DatabaseDLLMain.h"

#include <string>

class CT_LockQueue;

class QLX_DATABASE_API CT_LockWake
{
public:
  // Watches the data file (UTF-8 path) for an open with the share-lock
  // access and share bits n_Access and n_Share (CT_ShareLock).
  CT_LockWake(const std::string& o_DataFile, unsigned n_Access, unsigned n_Share);
  ~CT_LockWake();
  CT_LockWake(const CT_LockWake&) = delete;
  CT_LockWake& operator=(const CT_LockWake&) = delete;

  // Waits at most n_Milliseconds for the lock to be worth trying; true when
  // it is (woken early), false when the time ran out. pco_Queue is the
  // lock's place in the queue when it queues (its turn is part of "worth
  // trying"), else null.
  bool b_Wait(unsigned n_Milliseconds, CT_LockQueue* pco_Queue);

private:
  bool b_IsWorthTrying(CT_LockQueue* pco_Queue);
  void v_Drain();
  // Removes this wake's watches from the thread's instance.
  void v_Unwatch();

  std::string m_o_QueuePath;
  unsigned m_n_Access;
  unsigned m_n_Share;
  int m_h_Notify = -1;  // the thread's inotify instance while it watches
  int m_h_Data = -1;
  int m_i_DataWatch = -1;
  int m_i_QueueWatch = -1;
  unsigned m_n_Pause = 0;  // before a try a look sends it to; 0: none
};

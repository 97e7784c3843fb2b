#include "Platform/Basis/Files/BatchRead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>

#include <liburing.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
// Pieces in flight at once: a lookup reads at most a few hundred.
constexpr unsigned sn_RingEntries = 256;
constexpr int64_t sn_NotDone = INT64_MIN;

std::atomic<bool> so_Refused{false};  // the kernel refused a ring: preads for the rest of the process
std::atomic<bool> so_Allowed{true};
// Counts up in a child made by fork (from the first ring on): a ring made
// under another count is the parent's. Cheaper than asking the process id
// (a system call) at every batch.
std::atomic<unsigned> so_Forks{0};
void sv_CountFork()
{
  so_Forks.fetch_add(1, std::memory_order_relaxed);
}

// Reads the piece from byte n_Done on by pread, up to its length or the
// file's end; the bytes it holds then, or -errno.
int64_t sn_ReadRest(int h_File, const CT_BatchRead::st_Piece& so, int64_t n_Done)
{
  auto* pb = static_cast<unsigned char*>(so.pv_Buffer);
  while (n_Done < so.n_Length)
  {
    const ssize_t i_Read = ::pread(h_File, pb + n_Done, so.n_Length - static_cast<size_t>(n_Done),
                                   static_cast<off_t>(so.n_Offset + static_cast<uint64_t>(n_Done)));
    if (i_Read < 0 && errno == EINTR)
      continue;
    if (i_Read < 0)
      return -errno;
    if (i_Read == 0)
      break;
    n_Done += i_Read;
  }
  return n_Done;
}

// The calling thread's ring, made at its first batch. A ring belongs to the
// process that made it: a child made by fork shares the parent's mapping
// and closes its copy before it makes its own.
struct st_Ring
{
  io_uring o_Ring{};
  bool b_Made = false;
  unsigned n_Forks = 0;  // so_Forks when o_Ring was made

  ~st_Ring() { v_Close(); }

  bool b_Own() const { return b_Made && n_Forks == so_Forks.load(std::memory_order_relaxed); }

  void v_Close()
  {
    if (b_Made)
      io_uring_queue_exit(&o_Ring);
    b_Made = false;
  }

  bool b_Ready()
  {
    if (b_Own())
      return true;
    v_Close();
    if (so_Refused.load(std::memory_order_relaxed))
      return false;
    // One thread submits, and completions wait for its next call rather
    // than interrupt it; kernels that know neither flag take the ring
    // without them.
    int i = io_uring_queue_init(sn_RingEntries, &o_Ring, IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_COOP_TASKRUN);
    if (i == -EINVAL)
      i = io_uring_queue_init(sn_RingEntries, &o_Ring, 0);
    if (i < 0)
    {
      so_Refused.store(true, std::memory_order_relaxed);
      return false;
    }
    static std::once_flag so_Once;
    std::call_once(so_Once, [] { ::pthread_atfork(nullptr, nullptr, sv_CountFork); });
    b_Made = true;
    n_Forks = so_Forks.load(std::memory_order_relaxed);
    return true;
  }

  // Reads up to sn_RingEntries pieces through the ring; a piece it could
  // not hand over keeps sn_NotDone. When the ring fails it is closed, and
  // made again by the next batch.
  void v_Read(int h_File, CT_BatchRead::st_Piece* aso, unsigned n_Count)
  {
    for (unsigned i = 0; i < n_Count; ++i)
    {
      io_uring_sqe* pso = io_uring_get_sqe(&o_Ring);  // never null: the ring is empty and n_Count fits
      io_uring_prep_read(pso, h_File, aso[i].pv_Buffer, aso[i].n_Length, aso[i].n_Offset);
      pso->user_data = i;
      aso[i].i_Result = sn_NotDone;
    }
    const int i_Submitted = io_uring_submit(&o_Ring);
    const unsigned n_Submitted = i_Submitted > 0 ? static_cast<unsigned>(i_Submitted) : 0;
    // Every read handed over is waited for: the kernel writes into the
    // caller's buffers until its completion arrives.
    for (unsigned n_Reaped = 0; n_Reaped < n_Submitted;)
    {
      io_uring_cqe* pso = nullptr;
      const int i = io_uring_wait_cqe(&o_Ring, &pso);
      if (i == -EINTR || i == -EAGAIN || i == -EBUSY)
        continue;
      if (i < 0)
        break;
      if (pso->user_data < n_Count)
        aso[pso->user_data].i_Result = pso->res;
      io_uring_cqe_seen(&o_Ring, pso);
      ++n_Reaped;
    }
    if (n_Submitted != n_Count)
      v_Close();
  }
};

thread_local st_Ring so_Ring;
}  // namespace

void CT_BatchRead::sv_Read(int h_File, st_Piece* aso_Pieces, unsigned n_Count)
{
  // A lone piece costs one call either way.
  const bool b_Ring = so_Allowed.load(std::memory_order_relaxed) && n_Count > 1;
  for (unsigned n_First = 0; n_First < n_Count; n_First += sn_RingEntries)
  {
    st_Piece* aso = aso_Pieces + n_First;
    const unsigned n = std::min(sn_RingEntries, n_Count - n_First);
    const bool b_Ringed = b_Ring && so_Ring.b_Ready();
    if (b_Ringed)
      so_Ring.v_Read(h_File, aso, n);
    // A piece the ring did not take, read short or failed is read by
    // pread, which gives the bytes up to the file's end or the errno a lone
    // read meets.
    for (unsigned i = 0; i < n; ++i)
    {
      st_Piece& so = aso[i];
      if (!b_Ringed || so.i_Result == sn_NotDone || so.i_Result < 0)
        so.i_Result = sn_ReadRest(h_File, so, 0);
      else if (so.i_Result < so.n_Length)
        so.i_Result = sn_ReadRest(h_File, so, so.i_Result);
    }
  }
}

void CT_BatchRead::sv_Prepare()
{
  if (so_Allowed.load(std::memory_order_relaxed))
    so_Ring.b_Ready();
}

bool CT_BatchRead::sb_UsesRing()
{
  return so_Allowed.load(std::memory_order_relaxed) && so_Ring.b_Own();
}

void CT_BatchRead::sv_TESTING_ONLY_AllowRing(bool b_Allow)
{
  so_Allowed.store(b_Allow, std::memory_order_relaxed);
}

// CT_BatchRead: reads many pieces of one open file at once, for a caller
// that knows every offset before it needs the first byte (the candidates of
// a lookup).
//
//   st_Piece ao[n] = {{offset, buffer, length}, ...};
//   CT_BatchRead::sv_Read(fd, ao, n);   // each piece gets its n_Result
//
// Each piece ends with n_Result: the bytes read into its buffer (as many as
// asked unless the file ends first; 0 at or past the end), or minus the
// errno of a failed read. Nothing else is touched: no file position, no
// sticky error, no state of a file object, so a caller may read into its
// own buffers while it holds the file object's lock.
//
// Costs: on this kind of virtual machine a pread of a few hundred bytes
// from the page cache costs about 3 us, most of it entering and leaving the
// kernel; the batch hands every read to the kernel in one call of an
// io_uring ring (about 0.9 us a piece for 270 pieces of 512 bytes, against
// 2.9 us by pread one after another; a thread pool of 4 took more CPU and
// no less time on a loaded machine). Reads the page cache cannot serve at
// once run in the kernel's own workers, side by side. Each thread has a
// ring of its own (about 30 KB and one descriptor, made at its first batch
// and closed when the thread ends); a child process made by fork closes
// the copies it inherited and makes its own. Where the kernel refuses rings (an old kernel, a container that
// forbids them) every batch is read by pread one piece after another, for
// the rest of the process. A piece the ring reads short or fails is read
// again by pread, so the results are those of preads in every case.
//
// Thread-safety: any thread may read batches at the same time; the
// buffers are the caller's.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <cstdint>

class QLX_BASIS_API CT_BatchRead
{
public:
  struct st_Piece
  {
    uint64_t n_Offset = 0;
    void* pv_Buffer = nullptr;
    unsigned n_Length = 0;
    int64_t i_Result = 0;  // bytes read, or -errno
  };

  static void sv_Read(int h_File, st_Piece* aso_Pieces, unsigned n_Count);
  // Makes the calling thread's ring now, so that its first batch does not
  // pay for it (about 0.6 ms on this kind of virtual machine); nothing when
  // it has one or rings are refused.
  static void sv_Prepare();

  // Whether the calling thread's batches go through a ring (after its
  // first batch; false before).
  static bool sb_UsesRing();
  // For tests of both paths: false makes every later batch of the process
  // read by pread (rings made stay unused), true allows rings again.
  static void sv_TESTING_ONLY_AllowRing(bool b_Allow);
};

// CT_MemIO: a file reached through one shared memory mapping.
//
// A writable cache maps the file MAP_SHARED with a view of whole megabytes
// (at least 1 MB, at least the file's size) and makes the file as long as
// the view while it is mapped; the view grows in 1 MB steps when a write or
// v_Reserve reaches past it. The data length starts at the file's size and
// grows to the end of every 2048-byte page written; closing cuts the file to
// the data length rounded up to 2048. A read-only cache (mode 0) maps just
// the file's size and never changes the file. Reads past the view see zeros.
// The file's blocks on the disk are taken (posix_fallocate) for its bytes
// at the open and ahead of the writes that reach past them, so that a full
// disk is error 112 there, never a signal at a write through the view.
//
// The file stays open, with the share mode of the open mode, from
// construction to close; the lock operations do nothing. v_Flush and
// v_WriteThrough make the mapped bytes durable with msync.
#pragma once

#include "Foundation/Database/Matrix/ImageIO.h"

class QLX_DATABASE_API CT_MemIO final : public CT_ImageIO
{
public:
  CT_MemIO(std::u16string o_Name, unsigned n_Mode);
  ~CT_MemIO() override;

  void v_Flush() override;
  // The mapping's changes are the operating system's already.
  bool vb_WriteBack() override { return true; }
  void v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length) override;

private:
  void v_Load(uint64_t n_FileSize) override;
  void v_Grow(uint64_t n_ImageSize) override;
  void v_Back(uint64_t n_End) override;
  void v_Release() noexcept override;
  void v_Finish() override;
};

// CT_RAMIO: a file read whole into one buffer of the heap.
//
// The buffer has a capacity of whole megabytes (at least 1 MB, at least the
// file's size), zero past the file's bytes, and grows in 1 MB steps when a
// write or v_Reserve reaches past it. The data length starts at the file's
// size and grows to the end of every 2048-byte page written; closing a
// writable cache writes the first data-length bytes back and cuts the file
// there. A read-only cache (mode 0) never changes the file. Reads past the
// buffer see zeros.
//
// The file stays open, with the share mode of the open mode, from
// construction to close; the lock operations do nothing. Changed bytes reach
// the file only through v_Flush (the range of pages changed since the last
// one, then the length, then fdatasync) and v_Close, which flushes.
#pragma once

#include "Foundation/Database/Matrix/ImageIO.h"

#include <cstdint>

class QLX_DATABASE_API CT_RAMIO final : public CT_ImageIO
{
public:
  CT_RAMIO(std::u16string o_Name, unsigned n_Mode);
  ~CT_RAMIO() override;

  void v_Reset() override;
  void v_Flush() override;
  bool vb_WriteBack() override { return false; }
  uint8_t* pv_Write(uint32_t n_Offset) override;
  void v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length) override;

private:
  void v_Load(uint64_t n_FileSize) override;
  void v_Grow(uint64_t n_ImageSize) override;
  void v_Release() noexcept override;
  void v_Finish() override;

  // Pages changed since the last write-back: [m_n_ChangedFrom, m_n_ChangedTo).
  uint64_t m_n_ChangedFrom = UINT64_MAX;
  uint64_t m_n_ChangedTo = 0;
  bool m_b_LengthChanged = false;
};

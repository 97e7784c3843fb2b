// CT_MemIO: a file reached through one shared memory mapping.
//
// A writable cache maps the file MAP_SHARED with a view of whole megabytes
// (at least 1 MB, at least the file's size) and makes the file as long as
// the view while it is mapped; the view grows in 1 MB steps when a write or
// v_Reserve reaches past it. The data length starts at the file's size and
// grows to the end of every 2048-byte page written; closing cuts the file to
// the data length rounded up to 2048. A read-only cache (mode 0) maps just
// the file's size and never changes the file. Reads past the view see zeros.
//
// The file stays open, with the share mode of the open mode, from
// construction to close; the lock operations do nothing. v_Flush and
// v_WriteThrough make the mapped bytes durable with msync.
#pragma once

#include "Foundation/Database/Matrix/Cache.h"

class QLX_DATABASE_API CT_MemIO : public CT_Cache
{
public:
  static constexpr uint64_t sn_ViewStep = 1 << 20;

  CT_MemIO(std::u16string o_Name, unsigned n_Mode);
  ~CT_MemIO() override;

  void v_Invalidate() override {}
  void v_Reset() override;
  void v_Flush() override;
  // The mapping's changes are the operating system's already.
  bool vb_WriteBack() override { return true; }
  void v_FlushAndReopen() override {}
  const uint8_t* pv_Read(uint32_t n_Offset) override
  {
    v_CheckOffset(n_Offset);
    const uint32_t n_Page = n_Offset - n_Offset % sn_PageSize;
    return n_Page < m_n_ViewSize ? m_pb_View + n_Offset : sab_ZeroPage + (n_Offset - n_Page);
  }
  uint8_t* pv_Write(uint32_t n_Offset) override;
  void v_LockRead(unsigned) override {}
  void v_LockWrite(unsigned) override {}
  void v_Unlock() override {}
  void v_Reserve(uint32_t n_Offset, uint32_t n_Length) override;
  uint64_t vn_GetSize() override { return m_n_DataLength; }
  void v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length) override;
  void v_Close() override;

private:
  void v_Map(uint64_t n_ViewSize);
  void v_Unmap() noexcept;

  uint8_t* m_pb_View = nullptr;
  uint64_t m_n_ViewSize = 0;  // writable: a multiple of 1 MB; read-only: the file's size
  uint64_t m_n_DataLength = 0;
  bool m_b_Closed = false;
};

// CT_ImageIO: what a cache does alike when it holds the whole file as one
// block of memory (a mapping or a heap buffer), the image.
//
// The image is m_n_ImageSize bytes at m_pb_Image; a writable cache's image
// is whole megabytes (at least 1 MB, at least the file's size) and grows in
// 1 MB steps when a write or v_Reserve reaches past it. Reads past the image
// see zeros. The data length starts at the file's size, grows to the end of
// every 2048-byte page written, and v_Reset keeps only the first page's
// bytes and makes it 0. The lock operations do nothing but count as loads
// (CT_Cache::n_GetLoads).
//
// The file stays open from construction to close. A derived cache's
// constructor calls v_Open, which opens the file and hands its size to
// v_Load; on a failure the image is released, the file closed and the error
// passed on. v_Close runs v_Finish (write-back and close), then releases
// the image and closes the file whatever happened, and passes on the first
// failure. A derived cache's destructor calls v_CloseQuietly.
#pragma once

#include "Foundation/Database/Matrix/Cache.h"

#include <cstdint>

class QLX_DATABASE_API CT_ImageIO : public CT_Cache
{
public:
  static constexpr uint64_t sn_ImageStep = 1 << 20;

  void v_Invalidate() override {}
  void v_Reset() override;
  void v_FlushAndReopen() override {}
  const uint8_t* pv_Read(uint32_t n_Offset) override
  {
    v_CheckOffset(n_Offset);
    const uint32_t n_InPage = n_Offset % sn_PageSize;
    return n_Offset - n_InPage < m_n_ImageSize ? m_pb_Image + n_Offset : sab_ZeroPage + n_InPage;
  }
  bool vb_HoldsWholeFile() const override { return true; }
  uint8_t* pv_Write(uint32_t n_Offset) override;
  // The image stays; a mapping shows what others wrote while no lock was held.
  void v_LockRead(unsigned) override { v_CountLoad(); }
  void v_LockWrite(unsigned) override { v_CountLoad(); }
  void v_Unlock() override { v_CountLoad(); }
  void v_Reserve(uint32_t n_Offset, uint32_t n_Length) override;
  uint64_t vn_GetSize() override { return m_n_DataLength; }
  void v_Close() final;

protected:
  using CT_Cache::CT_Cache;

  // The size of a writable image for a file of n_FileSize bytes.
  static uint64_t sn_ImageSize(uint64_t n_FileSize);
  static uint64_t sn_RoundUp(uint64_t n_Value, uint64_t n_Step) { return (n_Value + n_Step - 1) / n_Step * n_Step; }

  void v_Open();
  void v_CloseQuietly() noexcept;

  // Makes the image for a file of n_FileSize bytes and sets the data length.
  virtual void v_Load(uint64_t n_FileSize) = 0;
  // Makes the image n_ImageSize bytes long, more than it is, keeping its bytes.
  virtual void v_Grow(uint64_t n_ImageSize) = 0;
  virtual void v_Release() noexcept = 0;
  // Writes back what the file lacks and closes it; v_Close does the rest.
  virtual void v_Finish() = 0;
  // Before the first write below n_End (within the image): makes the image's
  // storage up to there sure to take the write, and raises m_n_Backed to at
  // least n_End. A heap buffer is sure already.
  virtual void v_Back(uint64_t) { m_n_Backed = UINT64_MAX; }

  uint64_t m_n_DataLength = 0;
  uint64_t m_n_Backed = 0;  // bytes from the start that writes may reach (v_Back)

private:
  bool m_b_Closed = false;
};

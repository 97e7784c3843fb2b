/*
 * Keeps a file's image in one heap buffer and writes changes back as a single range. pv_Write
 * widens that range and notes a changed length, v_Reset marks the length too, and v_Flush writes,
 * cuts, syncs and then clears the marks. v_Finish flushes before it closes the file.
 */
#include "Foundation/Database/Matrix/RAMIO.h"

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Memory/Heap.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t sn_NotEnoughMemory = 8;
}  // namespace

CT_RAMIO::CT_RAMIO(std::u16string o_Name, unsigned n_Mode) : CT_ImageIO(std::move(o_Name), n_Mode)
{
  // Called here because virtual calls made in the base constructor would not reach this class's
  // overrides.
  v_Open();
}

CT_RAMIO::~CT_RAMIO()
{
  v_CloseQuietly();
}

void CT_RAMIO::v_Load(uint64_t n_FileSize)
{
  v_Grow(sn_ImageSize(n_FileSize));
  m_n_DataLength = n_ReadFile(0, m_pb_Image, n_FileSize);
}

void CT_RAMIO::v_Grow(uint64_t n_ImageSize)
{
  auto* pb_Buffer = static_cast<uint8_t*>(CT_Heap::spv_Realloc(m_pb_Image, n_ImageSize));
  if (!pb_Buffer)
    v_Throw(sn_NotEnoughMemory);
  // Only the added tail is zeroed; a size below the current one would wrap the subtraction.
  std::memset(pb_Buffer + m_n_ImageSize, 0, n_ImageSize - m_n_ImageSize);
  m_pb_Image = pb_Buffer;
  m_n_ImageSize = n_ImageSize;
}

void CT_RAMIO::v_Release() noexcept
{
  CT_Heap::sv_Free(m_pb_Image);
  m_pb_Image = nullptr;
  m_n_ImageSize = 0;
}

uint8_t* CT_RAMIO::pv_Write(uint32_t n_Offset)
{
  const uint64_t n_DataLength = m_n_DataLength;
  uint8_t* pb_Byte = CT_ImageIO::pv_Write(n_Offset);
  m_b_LengthChanged = m_b_LengthChanged || m_n_DataLength != n_DataLength;
  // With 2048-byte pages, offset 5000 gives page 4096, so the range takes in 4096 up to 6144.
  const uint64_t n_Page = n_Offset - n_Offset % sn_PageSize;
  m_n_ChangedFrom = std::min(m_n_ChangedFrom, n_Page);
  m_n_ChangedTo = std::max(m_n_ChangedTo, n_Page + sn_PageSize);
  return pb_Byte;
}

void CT_RAMIO::v_Reset()
{
  CT_ImageIO::v_Reset();
  m_b_LengthChanged = true;
}

void CT_RAMIO::v_Flush()
{
  if (n_GetMode() == et_Read || !b_IsOpen())
    return;
  // The range ends on a page boundary, which can lie past the data length.
  const uint64_t n_ChangedTo = std::min(m_n_ChangedTo, m_n_DataLength);
  if (m_n_ChangedFrom < n_ChangedTo)
    v_WriteFile(m_n_ChangedFrom, m_pb_Image + m_n_ChangedFrom, n_ChangedTo - m_n_ChangedFrom);
  if (m_b_LengthChanged)
    v_TruncateFile(m_n_DataLength);
  if (m_n_ChangedFrom != UINT64_MAX || m_b_LengthChanged)
    v_SyncFile();
  // Cleared last, so an exception from a step above keeps the marks for the next flush.
  m_n_ChangedFrom = UINT64_MAX;
  m_n_ChangedTo = 0;
  m_b_LengthChanged = false;
}

void CT_RAMIO::v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length)
{
  // The bytes go to the file now and again with the next write-back.
  std::memcpy(pv_Write(n_Offset), pv_Bytes, n_Length);
  v_WriteFile(n_Offset, pv_Bytes, n_Length);
  v_SyncFile();
}

void CT_RAMIO::v_Finish()
{
  v_Flush();
  v_CloseFile();
}

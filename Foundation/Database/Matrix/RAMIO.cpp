#include "Foundation/Database/Matrix/RAMIO.h"

#include "Foundation/Database/Database/ExcBase.h"
#include "Foundation/Memory/Heap.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{
uint64_t sn_RoundUp(uint64_t n_Value, uint64_t n_Step)
{
  return (n_Value + n_Step - 1) / n_Step * n_Step;
}
constexpr uint32_t sn_NotEnoughMemory = 8;
}  // namespace

CT_RAMIO::CT_RAMIO(std::u16string o_Name, unsigned n_Mode) : CT_Cache(std::move(o_Name), n_Mode)
{
  try
  {
    v_OpenFile();
    const uint64_t n_FileSize = n_QueryFileSize();
    if (n_FileSize >= sn_OffsetLimit)
      v_Throw(87);
    v_Grow(std::max(sn_CapacityStep, sn_RoundUp(n_FileSize, sn_CapacityStep)));
    m_n_DataLength = n_ReadFile(0, m_pb_Buffer, n_FileSize);
  }
  catch (...)
  {
    v_Release();
    v_CloseFileQuietly();
    m_b_Closed = true;
    throw;
  }
}

CT_RAMIO::~CT_RAMIO()
{
  try
  {
    v_Close();
  }
  catch (...)
  {
    // A destructor stays silent; v_Close is the way to hear of failures.
  }
}

void CT_RAMIO::v_Grow(uint64_t n_Capacity)
{
  auto* pb_Buffer = static_cast<uint8_t*>(CT_Heap::spv_Realloc(m_pb_Buffer, n_Capacity));
  if (!pb_Buffer)
    v_Throw(sn_NotEnoughMemory);
  std::memset(pb_Buffer + m_n_Capacity, 0, n_Capacity - m_n_Capacity);
  m_pb_Buffer = pb_Buffer;
  m_n_Capacity = n_Capacity;
}

void CT_RAMIO::v_Release() noexcept
{
  CT_Heap::sv_Free(m_pb_Buffer);
  m_pb_Buffer = nullptr;
  m_n_Capacity = 0;
}

void CT_RAMIO::v_Reserve(uint32_t n_Offset, uint32_t n_Length)
{
  const uint64_t n_End = uint64_t(n_Offset) + n_Length;
  if (n_GetMode() == et_Read || n_End <= m_n_Capacity)
    return;
  if (n_End > sn_OffsetLimit)
    v_Throw(87);
  v_Grow(sn_RoundUp(n_End, sn_CapacityStep));
}

uint8_t* CT_RAMIO::pv_Write(uint32_t n_Offset)
{
  v_CheckWritable();
  v_CheckOffset(n_Offset);
  const uint64_t n_PageEnd = n_Offset - n_Offset % sn_PageSize + sn_PageSize;
  if (n_PageEnd > m_n_Capacity)
    v_Reserve(n_Offset, sn_PageSize - n_Offset % sn_PageSize);
  if (n_PageEnd > m_n_DataLength)
  {
    m_n_DataLength = n_PageEnd;
    m_b_LengthChanged = true;
  }
  m_n_ChangedFrom = std::min<uint64_t>(m_n_ChangedFrom, n_PageEnd - sn_PageSize);
  m_n_ChangedTo = std::max(m_n_ChangedTo, n_PageEnd);
  return m_pb_Buffer + n_Offset;
}

void CT_RAMIO::v_Reset()
{
  v_CheckWritable();
  // Only the first page keeps its bytes, as in a file cut to one page.
  if (m_n_DataLength > sn_PageSize)
    std::memset(m_pb_Buffer + sn_PageSize, 0, m_n_DataLength - sn_PageSize);
  m_n_DataLength = 0;
  m_b_LengthChanged = true;
}

void CT_RAMIO::v_Flush()
{
  if (n_GetMode() == et_Read || !b_IsOpen())
    return;
  if (m_n_ChangedFrom < std::min(m_n_ChangedTo, m_n_DataLength))
    v_WriteFile(m_n_ChangedFrom, m_pb_Buffer + m_n_ChangedFrom, std::min(m_n_ChangedTo, m_n_DataLength) - m_n_ChangedFrom);
  if (m_b_LengthChanged)
    v_TruncateFile(m_n_DataLength);
  if (m_n_ChangedFrom != UINT64_MAX || m_b_LengthChanged)
    v_SyncFile();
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

void CT_RAMIO::v_Close()
{
  if (m_b_Closed)
    return;
  m_b_Closed = true;
  std::exception_ptr o_First;
  try
  {
    v_Flush();
    v_CloseFile();
  }
  catch (...)
  {
    o_First = std::current_exception();
  }
  v_CloseFileQuietly();
  v_Release();
  if (o_First)
    std::rethrow_exception(o_First);
}

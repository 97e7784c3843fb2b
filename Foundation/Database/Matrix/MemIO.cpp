#include "Foundation/Database/Matrix/MemIO.h"

#include "Foundation/Database/Database/ExcBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
uint64_t sn_RoundUp(uint64_t n_Value, uint64_t n_Step)
{
  return (n_Value + n_Step - 1) / n_Step * n_Step;
}
}  // namespace

CT_MemIO::CT_MemIO(std::u16string o_Name, unsigned n_Mode) : CT_Cache(std::move(o_Name), n_Mode)
{
  try
  {
    v_OpenFile();
    m_n_DataLength = n_QueryFileSize();
    if (m_n_DataLength >= sn_OffsetLimit)
      v_Throw(87);
    v_Map(n_GetMode() == et_Read ? m_n_DataLength : std::max(sn_ViewStep, sn_RoundUp(m_n_DataLength, sn_ViewStep)));
  }
  catch (...)
  {
    v_Unmap();
    v_CloseFileQuietly();
    m_b_Closed = true;
    throw;
  }
}

CT_MemIO::~CT_MemIO()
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

void CT_MemIO::v_Map(uint64_t n_ViewSize)
{
  if (n_ViewSize == 0)
    return;
  const bool b_Writable = n_GetMode() != et_Read;
  // Pages of a shared mapping past the end of the file are not backed: the
  // file is made as long as the view before it is mapped.
  if (b_Writable && n_QueryFileSize() < n_ViewSize)
    v_TruncateFile(n_ViewSize);
  void* pv_View = ::mmap(nullptr, n_ViewSize, b_Writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED,
                         h_GetHandle(), 0);
  if (pv_View == MAP_FAILED)
    v_ThrowErrno(errno);
  m_pb_View = static_cast<uint8_t*>(pv_View);
  m_n_ViewSize = n_ViewSize;
}

void CT_MemIO::v_Unmap() noexcept
{
  if (m_pb_View)
    ::munmap(m_pb_View, m_n_ViewSize);
  m_pb_View = nullptr;
  m_n_ViewSize = 0;
}

void CT_MemIO::v_Reserve(uint32_t n_Offset, uint32_t n_Length)
{
  const uint64_t n_End = uint64_t(n_Offset) + n_Length;
  if (n_GetMode() == et_Read || n_End <= m_n_ViewSize)
    return;
  if (n_End > sn_OffsetLimit)
    v_Throw(87);
  const uint64_t n_ViewSize = sn_RoundUp(n_End, sn_ViewStep);
  v_TruncateFile(n_ViewSize);
  void* pv_View = ::mremap(m_pb_View, m_n_ViewSize, n_ViewSize, MREMAP_MAYMOVE);
  if (pv_View == MAP_FAILED)
    v_ThrowErrno(errno);
  m_pb_View = static_cast<uint8_t*>(pv_View);
  m_n_ViewSize = n_ViewSize;
}

uint8_t* CT_MemIO::pv_Write(uint32_t n_Offset)
{
  v_CheckWritable();
  v_CheckOffset(n_Offset);
  const uint64_t n_PageEnd = n_Offset - n_Offset % sn_PageSize + sn_PageSize;
  if (n_PageEnd > m_n_ViewSize)
    v_Reserve(n_Offset, sn_PageSize - n_Offset % sn_PageSize);
  m_n_DataLength = std::max(m_n_DataLength, n_PageEnd);
  return m_pb_View + n_Offset;
}

void CT_MemIO::v_Reset()
{
  v_CheckWritable();
  // Only the first page keeps its bytes, as in a file cut to one page.
  if (m_n_DataLength > sn_PageSize)
    std::memset(m_pb_View + sn_PageSize, 0, m_n_DataLength - sn_PageSize);
  m_n_DataLength = 0;
}

void CT_MemIO::v_Flush()
{
  if (m_pb_View && n_GetMode() != et_Read && ::msync(m_pb_View, m_n_ViewSize, MS_SYNC) != 0)
    v_ThrowErrno(errno);
}

void CT_MemIO::v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length)
{
  std::memcpy(pv_Write(n_Offset), pv_Bytes, n_Length);
  const uint64_t n_SystemPage = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t n_Start = n_Offset / n_SystemPage * n_SystemPage;
  const uint64_t n_End = sn_RoundUp(uint64_t(n_Offset) + n_Length, n_SystemPage);
  if (::msync(m_pb_View + n_Start, std::min(n_End, m_n_ViewSize) - n_Start, MS_SYNC) != 0)
    v_ThrowErrno(errno);
}

void CT_MemIO::v_Close()
{
  if (m_b_Closed)
    return;
  m_b_Closed = true;
  std::exception_ptr o_First;
  auto v_Step = [&o_First](auto f_Step) {
    try
    {
      f_Step();
    }
    catch (...)
    {
      if (!o_First)
        o_First = std::current_exception();
    }
  };
  v_Step([this] { v_Flush(); });
  v_Unmap();
  if (n_GetMode() != et_Read && b_IsOpen())
  {
    v_Step([this] { v_TruncateFile(sn_RoundUp(m_n_DataLength, sn_PageSize)); });
    v_Step([this] { v_SyncFile(); });
  }
  v_Step([this] { v_CloseFile(); });
  v_CloseFileQuietly();
  if (o_First)
    std::rethrow_exception(o_First);
}

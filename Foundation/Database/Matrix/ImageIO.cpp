/*
 * The steps common to whole-file caches are here, while derived classes supply the storage through
 * v_Load, v_Grow, v_Back and v_Release. A write first extends the image, then has its storage
 * backed, and only then raises the data length. Closing releases everything even when the
 * write-back fails.
 */
#include "Foundation/Database/Matrix/ImageIO.h"

#include "Foundation/Database/Database/ExcBase.h"

#include <algorithm>
#include <cstring>
#include <exception>

uint64_t CT_ImageIO::sn_ImageSize(uint64_t n_FileSize)
{
  // An empty file gets 1048576 bytes, one of 1500000 bytes gets 2097152.
  return std::max(sn_ImageStep, sn_RoundUp(n_FileSize, sn_ImageStep));
}

void CT_ImageIO::v_Open()
{
  try
  {
    v_OpenFile();
    const uint64_t n_FileSize = n_QueryFileSize();
    if (n_FileSize >= sn_OffsetLimit)
      v_Throw(87);
    v_Load(n_FileSize);
  }
  catch (...)
  {
    v_Release();
    v_CloseFileQuietly();
    // Turns a later v_Close into a no-op, as file and image are already gone.
    m_b_Closed = true;
    throw;
  }
}

void CT_ImageIO::v_CloseQuietly() noexcept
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

void CT_ImageIO::v_Reserve(uint32_t n_Offset, uint32_t n_Length)
{
  const uint64_t n_End = uint64_t(n_Offset) + n_Length;
  if (n_GetMode() == et_Read || n_End <= m_n_ImageSize)
    return;
  if (n_End > sn_OffsetLimit)
    v_Throw(87);
  v_Grow(sn_RoundUp(n_End, sn_ImageStep));
}

uint8_t* CT_ImageIO::pv_Write(uint32_t n_Offset)
{
  v_CheckWritable();
  v_CheckOffset(n_Offset);
  // Whole pages count: offset 5000 gives a page end of 6144, so 1144 bytes are reserved from
  // there.
  const uint64_t n_PageEnd = n_Offset - n_Offset % sn_PageSize + sn_PageSize;
  if (n_PageEnd > m_n_ImageSize)
    v_Reserve(n_Offset, sn_PageSize - n_Offset % sn_PageSize);
  if (n_PageEnd > m_n_Backed)
    v_Back(n_PageEnd);
  m_n_DataLength = std::max(m_n_DataLength, n_PageEnd);
  return m_pb_Image + n_Offset;
}

void CT_ImageIO::v_Reset()
{
  v_CheckWritable();
  v_CountLoad();
  // Only the first page keeps its bytes, as in a file cut to one page.
  if (m_n_DataLength > sn_PageSize)
    std::memset(m_pb_Image + sn_PageSize, 0, m_n_DataLength - sn_PageSize);
  m_n_DataLength = 0;
}

void CT_ImageIO::v_Close()
{
  if (m_b_Closed)
    return;
  m_b_Closed = true;
  std::exception_ptr o_First;
  try
  {
    v_Finish();
  }
  catch (...)
  {
    // Held back until the file is closed and the image released.
    o_First = std::current_exception();
  }
  v_CloseFileQuietly();
  v_Release();
  if (o_First)
    std::rethrow_exception(o_First);
}

#include "Foundation/Database/Matrix/MemIO.h"

#include "Foundation/Database/Database/ExcBase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <sys/mman.h>
#include <unistd.h>

CT_MemIO::CT_MemIO(std::u16string o_Name, unsigned n_Mode) : CT_ImageIO(std::move(o_Name), n_Mode)
{
  v_Open();
}

CT_MemIO::~CT_MemIO()
{
  v_CloseQuietly();
}

void CT_MemIO::v_Load(uint64_t n_FileSize)
{
  m_n_DataLength = n_FileSize;
  const bool b_Writable = n_GetMode() != et_Read;
  const uint64_t n_ViewSize = b_Writable ? sn_ImageSize(n_FileSize) : n_FileSize;
  if (n_ViewSize == 0)
    return;
  // Pages of a shared mapping past the end of the file are not backed: the
  // file is made as long as the view before it is mapped. A write to a page
  // of a hole that the disk has no room for would end the process (SIGBUS):
  // the file's own bytes get their blocks now (holes a killed writer left
  // included), the rest of the view as writes reach it (v_Back).
  if (b_Writable)
  {
    v_AllocateFile(n_FileSize);
    m_n_Backed = n_FileSize;
  }
  if (b_Writable && n_FileSize < n_ViewSize)
    v_TruncateFile(n_ViewSize);
  void* pv_View =
    ::mmap(nullptr, n_ViewSize, b_Writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, h_GetHandle(), 0);
  if (pv_View == MAP_FAILED)
    v_ThrowErrno(errno);
  m_pb_Image = static_cast<uint8_t*>(pv_View);
  m_n_ImageSize = n_ViewSize;
}

void CT_MemIO::v_Grow(uint64_t n_ImageSize)
{
  v_TruncateFile(n_ImageSize);
  void* pv_View = ::mremap(m_pb_Image, m_n_ImageSize, n_ImageSize, MREMAP_MAYMOVE);
  if (pv_View == MAP_FAILED)
    v_ThrowErrno(errno);
  m_pb_Image = static_cast<uint8_t*>(pv_View);
  m_n_ImageSize = n_ImageSize;
}

void CT_MemIO::v_Back(uint64_t n_End)
{
  // In steps, so that a run of page writes takes blocks a few times a
  // megabyte, not once a page; never past the view (the file's length).
  constexpr uint64_t sn_BackStep = 256 << 10;
  const uint64_t n_To = std::min(m_n_ImageSize, sn_RoundUp(n_End, sn_BackStep));
  v_AllocateFile(n_To);
  m_n_Backed = n_To;
}

void CT_MemIO::v_Release() noexcept
{
  if (m_pb_Image)
    ::munmap(m_pb_Image, m_n_ImageSize);
  m_pb_Image = nullptr;
  m_n_ImageSize = 0;
}

void CT_MemIO::v_Flush()
{
  if (m_pb_Image && n_GetMode() != et_Read && b_IsDurable() && ::msync(m_pb_Image, m_n_ImageSize, MS_SYNC) != 0)
    v_ThrowErrno(errno);
}

void CT_MemIO::v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length)
{
  std::memcpy(pv_Write(n_Offset), pv_Bytes, n_Length);
  if (!b_IsDurable())
    return;
  const uint64_t n_SystemPage = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  const uint64_t n_Start = n_Offset / n_SystemPage * n_SystemPage;
  const uint64_t n_End = sn_RoundUp(uint64_t(n_Offset) + n_Length, n_SystemPage);
  if (::msync(m_pb_Image + n_Start, std::min(n_End, m_n_ImageSize) - n_Start, MS_SYNC) != 0)
    v_ThrowErrno(errno);
}

void CT_MemIO::v_Finish()
{
  // Every step is tried; the first failure is the one passed on.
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
  v_Release();
  if (n_GetMode() != et_Read && b_IsOpen())
  {
    // Writes leave the length at a page's end; a length inside a page is
    // the loaded file's own (a damaged one), kept as it was.
    v_Step([this] { v_TruncateFile(m_n_DataLength); });
    v_Step([this] { v_SyncFile(); });
  }
  v_Step([this] { v_CloseFile(); });
  if (o_First)
    std::rethrow_exception(o_First);
}

// The shared view of a CT_WinFile (WinFile.h, "Mapping").
#include "Platform/Basis/Files/WinFile.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"

#include <cerrno>

#include <sys/mman.h>

// Unmapping gives up only the address range; the file keeps its length and stays open. A second
// call finds null and just resets the fields again.
void CT_WinFile::v_Unmap()
{
  if (m_pv_Map != nullptr)
    ::munmap(m_pv_Map, m_n_MapSize);
  m_pv_Map = nullptr;
  m_n_MapSize = 0;
  m_b_Mapped = false;
}

// The view's fields change only on success, so a failed remap leaves the old view usable.
// m_b_Mapped is left to the callers.
bool CT_WinFile::b_Remap(uint64_t n_Size)
{
  const int i_Protection = (n_GetAccess() & et_Write) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* pv = MAP_FAILED;
  // mmap refuses a length of 0, so an empty file has a null view and still counts as success.
  if (n_Size == 0)
  {
    if (m_pv_Map != nullptr)
      ::munmap(m_pv_Map, m_n_MapSize);
    m_pv_Map = nullptr;
    m_n_MapSize = 0;
    return true;
  }
  if (m_pv_Map == nullptr)
    pv = ::mmap(nullptr, n_Size, i_Protection, MAP_SHARED, h_GetHandle(), 0);
  else
    pv = ::mremap(m_pv_Map, m_n_MapSize, n_Size, MREMAP_MAYMOVE);
  if (pv == MAP_FAILED)
  {
    CT_FileSystem::sv_SetFileError(errno, o_GetSystemPath());
    QLX_ADD_LOCATION();
    return false;
  }
  m_pv_Map = pv;
  m_n_MapSize = n_Size;
  return true;
}

void CT_WinFile::v_CreateMap(uint64_t n_Size)
{
  v_Unmap();
  if (!b_IsOpen())
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidHandle, o_GetSystemPath());
    QLX_ADD_LOCATION();
    return;
  }
  uint64_t n_FileSize = n_GetSize();
  QLX_RETURN_IF_ERROR();
  if ((n_GetAccess() & et_Write) && n_FileSize < n_Size)
  {
    // Blocks taken now: a write through the view never meets a full disk.
    v_Allocate(n_Size);
    QLX_RETURN_IF_ERROR();
    n_FileSize = n_Size;
  }
  if (!b_Remap(n_FileSize))
    return;
  // Set for an empty file too, where m_pv_Map is null: vn_Write relies on it to create the view
  // once the file has bytes.
  m_b_Mapped = true;
}

void CT_WinFile::v_MakeMapPrivate()
{
  if (m_pv_Map == nullptr)
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidHandle, o_GetSystemPath());
    QLX_ADD_LOCATION();
    return;
  }
  // Copy-on-write over the same file: a read-only descriptor allows it.
  void* pv = ::mmap(nullptr, m_n_MapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, h_GetHandle(), 0);
  // The shared view is unmapped only after the private one exists, so a failure here loses
  // nothing.
  if (pv == MAP_FAILED)
  {
    CT_FileSystem::sv_SetFileError(errno, o_GetSystemPath());
    QLX_ADD_LOCATION();
    return;
  }
  ::munmap(m_pv_Map, m_n_MapSize);
  m_pv_Map = pv;
}

void CT_WinFile::v_CloseMap(uint64_t n_End)
{
  if (!m_b_Mapped)
    return;
  // Unmapped before the cut, since touching mapped pages beyond the end of a shortened file raises
  // SIGBUS.
  v_Unmap();
  if (b_IsOpen() && (n_GetAccess() & et_Write))
  {
    v_SetSize(n_End);
    QLX_RETURN_IF_ERROR();
  }
}

void CT_WinFile::v_FlushMap()
{
  if (m_pv_Map != nullptr && ::msync(m_pv_Map, m_n_MapSize, MS_SYNC) != 0)
  {
    CT_FileSystem::sv_SetFileError(errno, o_GetSystemPath());
    QLX_ADD_LOCATION();
  }
}

void CT_WinFile::vv_Close()
{
  v_Unmap();
  CT_File::vv_Close();
}

unsigned CT_WinFile::vn_Write(const void* pv_Bytes, unsigned n_Length)
{
  const unsigned n_Written = CT_File::vn_Write(pv_Bytes, n_Length);
  // Spares the size query while writes end inside the view. With a 4096-byte view, 100 bytes
  // written at 4000 end at 4100, so the file's size is read and the view lengthened to it.
  if (!m_b_Mapped || n_GetPosition() <= m_n_MapSize)
    return n_Written;
  const uint64_t n_FileSize = n_GetSize();
  QLX_RETURN_IF_ERROR(n_Written);
  if (n_FileSize > m_n_MapSize)
    b_Remap(n_FileSize);
  return n_Written;
}

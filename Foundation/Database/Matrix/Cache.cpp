/*
 * Holds the file handling that the concrete caches share: opening by mode, retried opens,
 * positioned reads and writes, and copies across pages. CT_WinFile calls leave a pending error and
 * system calls leave errno; both are turned into a CT_ExcCache here. v_ReadBytes and v_WriteBytes
 * rest on the derived cache's pv_Read and pv_Write, while the file calls use the handle directly
 * and need the file open.
 */
#include "Foundation/Database/Matrix/Cache.h"

#include "Foundation/Database/Database/DatabaseError.h"
#include "Foundation/Database/Database/ExcBase.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Time/Clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const uint8_t CT_Cache::sab_ZeroPage[CT_Cache::sn_PageSize] = {};

namespace
{
// The foundation reports file failures through the sticky error; the engine
// throws instead. Takes the code the failed call left and removes its record
// (the engine runs with no error pending, so the record is the call's own).
uint32_t sn_TakeFileError()
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  const uint32_t n_Code = o_Errors.n_GetErrorCode();
  o_Errors.v_ClearError();
  return n_Code != 0 ? n_Code : 31;  // 31: a failure without a code of its own
}
}  // namespace

// The file is built from m_o_Name, not from the parameter, which has been moved from; this relies
// on m_o_Name being declared before m_o_File.
CT_Cache::CT_Cache(std::u16string o_Name, unsigned n_Mode)
  : m_o_Name(std::move(o_Name)), m_n_Mode(n_Mode), m_o_File(std::u16string_view(m_o_Name))
{
  // The upper bound keeps the mode a valid index for the three-entry tables of v_OpenFile.
  if (m_o_Name.empty() || n_Mode > et_Create)
    throw CT_ExcCache(CT_ExcCache::sn_BadCache, u"");
}

CT_Cache::~CT_Cache() = default;

void CT_Cache::v_Throw(uint32_t n_Code) const
{
  throw CT_ExcCache(n_Code, m_o_Name);
}

void CT_Cache::v_ThrowErrno(int i_Errno) const
{
  // Goes through the pending error only to have the errno translated; sn_TakeFileError removes it
  // again before the throw.
  CT_FileSystem::sv_SetFileError(i_Errno, m_o_File.o_GetSystemPath());
  v_Throw(sn_TakeFileError());
}

void CT_Cache::v_OpenFile()
{
  static const unsigned san_Access[] = {CT_File::et_Read, CT_File::et_ReadWrite, CT_File::et_ReadWrite};
  static const unsigned san_Open[] = {CT_File::et_OpenExisting, CT_File::et_OpenExisting, CT_File::et_CreateAlways};
  static const unsigned san_Share[] = {CT_File::et_ShareRead, CT_File::et_ShareNone, CT_File::et_ShareNone};
  m_o_File.vv_Open(san_Access[m_n_Mode], san_Open[m_n_Mode], san_Share[m_n_Mode]);
  if (!m_o_File.b_IsOpen())
    v_Throw(sn_TakeFileError());
  // A later reopen with et_Create would empty the file again. After a failed open the mode stays
  // et_Create.
  if (m_n_Mode == et_Create)
    m_n_Mode = et_ReadWrite;
}

void CT_Cache::v_CheckMayWrite() const
{
  if (::access(m_o_File.o_GetSystemPath().c_str(), W_OK) != 0)
    v_ThrowErrno(errno);
}

void CT_Cache::v_OpenFileRetry(unsigned n_Tries)
{
  // Ten tries allow (10 - 1) * 500 = 4500 ms of waiting; 0 and 1 both allow none. The 64-bit
  // product keeps a large count from wrapping.
  CT_RetryPace o_Pace(uint64_t{n_Tries > 0 ? n_Tries - 1 : 0} * sn_RetryMilliseconds, sn_RetryMilliseconds);
  for (;;)
  {
    try
    {
      v_OpenFile();
      return;
    }
    catch (const CT_ExcCache& o_Error)
    {
      // Only a sharing violation is worth waiting for; any other code, or no waiting time left,
      // passes the exception on unchanged.
      if (o_Error.n_GetCode() != CT_FileSystem::sn_SharingViolation || o_Pace.n_Sleep() == 0)
        throw;
    }
  }
}

void CT_Cache::v_CloseFile()
{
  if (!m_o_File.b_IsOpen())
    return;
  // An error pending from an earlier step (a find that met damage) is not
  // the close's: it stays the caller's, and the close goes on.
  const CT_SavedError o_Earlier;
  m_o_File.vv_Close();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    v_Throw(sn_TakeFileError());
  o_Earlier.v_Restore();
}

void CT_Cache::v_CloseFileQuietly() noexcept
{
  if (!m_o_File.b_IsOpen())
    return;
  m_o_File.vv_Close();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

size_t CT_Cache::n_ReadFile(uint64_t n_Offset, void* pv_Out, size_t n_Length)
{
  size_t n_Done = 0;
  // pread may return less than asked, so the loop goes on from n_Done until a read of 0 bytes
  // marks the end of the file.
  while (n_Done < n_Length)
  {
    const ssize_t i_Read = ::pread(h_GetHandle(), static_cast<uint8_t*>(pv_Out) + n_Done, n_Length - n_Done,
                                   static_cast<off_t>(n_Offset + n_Done));
    if (i_Read < 0 && errno == EINTR)
      continue;
    if (i_Read < 0)
      v_ThrowErrno(errno);
    if (i_Read == 0)
      break;
    n_Done += static_cast<size_t>(i_Read);
  }
  return n_Done;
}

void CT_Cache::v_WriteFile(uint64_t n_Offset, const void* pv_Bytes, size_t n_Length)
{
  size_t n_Done = 0;
  while (n_Done < n_Length)
  {
    const ssize_t i_Written = ::pwrite(h_GetHandle(), static_cast<const uint8_t*>(pv_Bytes) + n_Done, n_Length - n_Done,
                                       static_cast<off_t>(n_Offset + n_Done));
    if (i_Written < 0 && errno == EINTR)
      continue;
    // A write that makes no progress counts as a full disk, or the loop could go on forever.
    if (i_Written <= 0)
      v_ThrowErrno(i_Written < 0 ? errno : ENOSPC);
    n_Done += static_cast<size_t>(i_Written);
  }
}

void CT_Cache::v_SyncFile()
{
  if (m_b_Durable && ::fdatasync(h_GetHandle()) != 0)
    v_ThrowErrno(errno);
}

void CT_Cache::v_TruncateFile(uint64_t n_Size)
{
  while (::ftruncate(h_GetHandle(), static_cast<off_t>(n_Size)) != 0)
    if (errno != EINTR)
      v_ThrowErrno(errno);
}

void CT_Cache::v_AllocateFile(uint64_t n_Size)
{
  m_o_File.v_Allocate(n_Size);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    v_Throw(sn_TakeFileError());
}

uint64_t CT_Cache::n_QueryFileSize()
{
  struct stat so_Stat;
  if (::fstat(h_GetHandle(), &so_Stat) != 0)
    v_ThrowErrno(errno);
  return static_cast<uint64_t>(so_Stat.st_size);
}

void CT_Cache::v_ReadBytes(uint32_t n_Offset, void* pv_Out, uint32_t n_Length)
{
  auto* pb_Out = static_cast<uint8_t*>(pv_Out);
  while (n_Length > 0)
  {
    // At offset 2000 with 100 bytes to copy, the first piece is 2048 - 2000 = 48 bytes and the
    // second 52, from offset 2048.
    const uint32_t n_Piece = std::min(n_Length, sn_PageSize - n_Offset % sn_PageSize);
    std::memcpy(pb_Out, pv_Read(n_Offset), n_Piece);
    pb_Out += n_Piece;
    n_Offset += n_Piece;
    n_Length -= n_Piece;
  }
}

void CT_Cache::v_WriteBytes(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length)
{
  auto* pcb_In = static_cast<const uint8_t*>(pv_Bytes);
  while (n_Length > 0)
  {
    const uint32_t n_Piece = std::min(n_Length, sn_PageSize - n_Offset % sn_PageSize);
    // pv_Write is asked afresh for each piece, as its pointer ends with the page; a throw midway
    // leaves the earlier pieces changed.
    std::memcpy(pv_Write(n_Offset), pcb_In, n_Piece);
    pcb_In += n_Piece;
    n_Offset += n_Piece;
    n_Length -= n_Piece;
  }
}

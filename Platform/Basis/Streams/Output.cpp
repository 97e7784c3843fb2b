/*
 * Appends runs of bytes to a memory buffer, a string or a file. Each output latches its own
 * m_b_Failed at the first error and ignores later appends, so a writer can check once at the end.
 * The file output gathers small runs in m_o_Block and sends them on through vb_Flush() and
 * b_Write(), either to its own descriptor or to a CT_File owned by someone else. Its vb_Open()
 * clears the failure and allows writing again.
 */
#include "Platform/Basis/Streams/Output.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/File.h"
#include "Platform/Basis/Strings/String.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <unistd.h>

QLX_DEFINE_TYPE_ROOT(CT_Output)
QLX_DEFINE_TYPE(CT_MemoryOutput, CT_Output)
QLX_DEFINE_TYPE(CT_FileOutput, CT_Output)
QLX_DEFINE_TYPE(CT_StringOutput, CT_Output)

CT_Output::~CT_Output() = default;

void CT_MemoryOutput::vv_Append(const void* pv_Bytes, size_t n_Length)
{
  if (m_b_Failed || n_Length == 0)
    return;
  // Compares with the room left rather than adding, so the sum cannot overflow: with 4294967290
  // bytes held, 5 more fit and 6 fail. A refusal by n_Append() ends in the same failure steps
  // below.
  if (n_Length > UINT32_MAX - m_o_Bytes.n_GetSize())
    CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory: a memory output holds at most 4 GiB.");
  else if (m_o_Bytes.n_Append(pv_Bytes, static_cast<unsigned>(n_Length)) == n_Length)
    return;
  QLX_ADD_LOCATION();
  m_b_Failed = true;
}

void CT_StringOutput::vv_Append(const void* pv_Bytes, size_t n_Length)
{
  if (m_b_Failed || n_Length == 0)
    return;
  if (!m_pco_Text)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(87,
                                                   u"The parameter is incorrect: a string output without a string.");
    QLX_ADD_LOCATION();
    m_b_Failed = true;
    return;
  }
  // v_Append() gives no result to test. As n_Length is not 0 here, an unchanged length afterwards
  // means the string refused the bytes.
  const size_t n_Before = m_pco_Text->vn_GetLength();
  // Unsigned, so that widening to UTF-16 keeps the byte's value: 0xE9 becomes 0x00E9, where a
  // signed char would give 0xFFE9.
  const unsigned char* const pb_Bytes = static_cast<const unsigned char*>(pv_Bytes);
  // Every string is of one of the two widths.
  if (auto* pco_Bytes = static_cast<CT_CString*>(m_pco_Text->vpv_IsKindOf(CT_CString::spcco_GetType())))
    pco_Bytes->v_Append(std::string_view(reinterpret_cast<const char*>(pb_Bytes), n_Length));
  else
    static_cast<CT_UString*>(m_pco_Text->vpv_IsKindOf(CT_UString::spcco_GetType()))
      ->v_Append(std::u16string(pb_Bytes, pb_Bytes + n_Length));
  if (m_pco_Text->vn_GetLength() == n_Before)
  {
    QLX_ADD_LOCATION();
    m_b_Failed = true;
  }
}

CT_FileOutput::CT_FileOutput(std::string o_Path, et_Mode eo_Mode) : m_o_Path(std::move(o_Path)), m_eo_Mode(eo_Mode) {}

CT_FileOutput::CT_FileOutput(CT_File* pco_File)
  : m_o_Path(pco_File->o_GetSystemPath()), m_eo_Mode(et_Append), m_pco_File(pco_File)
{
}

bool CT_FileOutput::b_IsOpen() const
{
  return m_pco_File != nullptr ? m_pco_File->b_IsOpen() : m_h_File >= 0;
}

CT_FileOutput::~CT_FileOutput()
{
  vv_Close();
}

// Reads errno, so call it directly after the failed system call, or set errno first when there was
// none.
void CT_FileOutput::v_Fail()
{
  CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
  QLX_ADD_LOCATION();
  m_b_Failed = true;
}

bool CT_FileOutput::vb_Open()
{
  // Closing comes before the reset, so a failure while flushing the old file does not block
  // writing to the new one.
  vv_Close();
  m_b_Failed = false;
  if (m_pco_File != nullptr)
  {
    if (m_pco_File->b_IsOpen())
      return true;
    errno = EBADF;
    v_Fail();
    return false;
  }
  int i_Flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  // The process's umask still takes bits away from this mode.
  mode_t n_Mode = 0666;
  switch (m_eo_Mode)
  {
  // O_TRUNC empties an existing file already at the open, before any byte is appended.
  case et_Create:
    i_Flags |= O_TRUNC;
    break;
  case et_Append:
    i_Flags |= O_APPEND;
    break;
  case et_CreateNew:
    // With O_EXCL the check and the creation are one step, so no other process can put a file
    // there in between.
    i_Flags |= O_EXCL | O_NOFOLLOW;
    n_Mode = 0600;
    break;
  }
  m_h_File = ::open(m_o_Path.c_str(), i_Flags, n_Mode);
  if (m_h_File < 0)
  {
    v_Fail();
    return false;
  }
  return true;
}

void CT_FileOutput::vv_Close()
{
  if (m_pco_File != nullptr)
  {
    if (m_pco_File->b_IsOpen())
      vb_Flush();
    // After a failure vb_Flush() returns early and leaves the block filled; clearing it here keeps
    // those bytes out of whatever is written after a reopen.
    m_o_Block.clear();
    return;
  }
  if (m_h_File < 0)
    return;
  vb_Flush();
  // A delayed write error (NFS, a full disk) may show only here.
  if (::close(m_h_File) != 0 && !m_b_Failed)
    v_Fail();
  m_h_File = -1;
  m_o_Block.clear();
}

void CT_FileOutput::vv_Append(const void* pv_Bytes, size_t n_Length)
{
  if (m_b_Failed || n_Length == 0)
    return;
  if (!b_IsOpen())
  {
    errno = EBADF;
    v_Fail();
    return;
  }
  const uint8_t* const pb_Bytes = static_cast<const uint8_t*>(pv_Bytes);
  // With 65530 bytes gathered, a run of 6 just fits and stays in the block. A run of 10 flushes
  // the block first and then starts the next one.
  if (m_o_Block.size() + n_Length <= sn_BlockSize)
  {
    m_o_Block.append(reinterpret_cast<const char*>(pb_Bytes), n_Length);
    return;
  }
  // A run larger than the block goes out directly after what is gathered.
  if (!vb_Flush())
    return;
  if (n_Length >= sn_BlockSize)
    b_Write(pb_Bytes, n_Length);
  else
    m_o_Block.assign(reinterpret_cast<const char*>(pb_Bytes), n_Length);
}

bool CT_FileOutput::vb_Flush()
{
  if (m_b_Failed)
    return false;
  if (m_o_Block.empty())
    return true;
  const bool b_Written = b_Write(reinterpret_cast<const uint8_t*>(m_o_Block.data()), m_o_Block.size());
  // Dropped even when the write failed: part of the block may already be in the file, and sending
  // it again would repeat those bytes.
  m_o_Block.clear();
  return b_Written;
}

bool CT_FileOutput::b_Write(const uint8_t* pb_Bytes, size_t n_Length)
{
  if (m_pco_File != nullptr)
  {
    // The file object sets and locates its own errors.
    m_pco_File->vn_Write(pb_Bytes, static_cast<unsigned>(n_Length));
    // Success is judged by the pending error, not by what vn_Write() returns.
    m_b_Failed = CT_ErrorManager::spco_ErrorManager->b_IsPending();
    if (m_b_Failed)
      QLX_ADD_LOCATION();
    return !m_b_Failed;
  }
  // A short write moves the pointer on and tries the rest, so true means that every byte was
  // accepted.
  while (n_Length != 0)
  {
    const ssize_t i_Written = ::write(m_h_File, pb_Bytes, n_Length);
    if (i_Written < 0 && errno == EINTR)
      continue;
    if (i_Written <= 0)
    {
      if (i_Written == 0)
        errno = ENOSPC;  // no progress and no reason given: the device is full
      v_Fail();
      return false;
    }
    pb_Bytes += i_Written;
    n_Length -= static_cast<size_t>(i_Written);
  }
  return true;
}

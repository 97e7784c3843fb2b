/*
 * Delivers bytes chunk by chunk, from memory or from a file. The memory input hands out pointers
 * into the caller's bytes and just advances an offset. The file input must be opened first; each
 * call then reads into one reused block, so a chunk is overwritten by the next. A read error
 * latches m_b_Failed, which stays set until vb_Open() starts over.
 */
#include "Platform/Basis/Streams/Input.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/File.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

QLX_DEFINE_TYPE_ROOT(CT_Input)
QLX_DEFINE_TYPE(CT_MemoryInput, CT_Input)
QLX_DEFINE_TYPE(CT_FileInput, CT_Input)

CT_Input::~CT_Input() = default;

// Null bytes count as size 0. The block size falls back on m_n_Size, so that member must stay
// declared, and thus initialised, before m_n_BlockSize.
CT_MemoryInput::CT_MemoryInput(const void* pv_Bytes, size_t n_Size, size_t n_BlockSize)
  : m_pb_Bytes(static_cast<const uint8_t*>(pv_Bytes)), m_n_Size(pv_Bytes != nullptr ? n_Size : 0),
    m_n_BlockSize(n_BlockSize != 0 ? n_BlockSize : m_n_Size)
{
}

bool CT_MemoryInput::vb_GetNextBuffer(const uint8_t** ppb_Data, size_t* pn_Size)
{
  // With 10 bytes and blocks of 4 the calls deliver 4, 4 and 2 bytes, then false with a size of 0.
  const size_t n_Left = m_n_Size - m_n_Offset;
  *pn_Size = std::min(n_Left, m_n_BlockSize);
  if (*pn_Size == 0)
    return false;
  *ppb_Data = m_pb_Bytes + m_n_Offset;
  m_n_Offset += *pn_Size;
  return true;
}

CT_FileInput::CT_FileInput(std::string o_Path, size_t n_BlockSize)
  : m_o_Path(std::move(o_Path)), m_n_BlockSize(n_BlockSize != 0 ? n_BlockSize : sn_DefaultBlockSize)
{
}

CT_FileInput::CT_FileInput(const CT_File& o_File, size_t n_BlockSize)
  : CT_FileInput(o_File.o_GetSystemPath(), n_BlockSize)
{
}

CT_FileInput::~CT_FileInput()
{
  vv_Close();
}

bool CT_FileInput::vb_Open()
{
  vv_Close();
  m_n_Offset = 0;
  m_b_Failed = false;
  m_h_File = ::open(m_o_Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_h_File < 0)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

void CT_FileInput::vv_Close()
{
  if (m_h_File < 0)
    return;
  // Nothing was written, so a failed close loses no data.
  ::close(m_h_File);
  m_h_File = -1;
}

bool CT_FileInput::vb_GetNextBuffer(const uint8_t** ppb_Data, size_t* pn_Size)
{
  *pn_Size = 0;
  if (m_b_Failed)
    return false;
  if (m_h_File < 0)
  {
    // No system call has failed here, so errno is set by hand for v_SetSystemError() to pick up.
    errno = EBADF;
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    m_b_Failed = true;
    return false;
  }
  // Allocates on the first read; later calls find the size already right.
  m_ab_Block.resize(m_n_BlockSize);
  ssize_t i_Read;
  do
    i_Read = ::read(m_h_File, m_ab_Block.data(), m_ab_Block.size());
  while (i_Read < 0 && errno == EINTR);
  if (i_Read < 0)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    m_b_Failed = true;
    return false;
  }
  // End of file is not latched as a failure. A read shorter than the block is delivered as it is
  // and does not mean the end.
  if (i_Read == 0)
    return false;
  *ppb_Data = m_ab_Block.data();
  *pn_Size = static_cast<size_t>(i_Read);
  m_n_Offset += *pn_Size;
  return true;
}

// The undo file of a store changed in place (contract in UndoJournal.h).
#include "Foundation/Database/Database/UndoJournal.h"

#include "Foundation/Database/Database/ExcBase.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Strings/String.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Header fields.
constexpr uint32_t sn_VersionAt = 4;
constexpr uint32_t sn_StampAt = 8;
// The stamp takes the eight bytes from 8 to 15, so the boot id starts at 16 and ends at 52. The
// rest of the 64-byte header stays zero.
constexpr uint32_t sn_BootIdAt = 16;
static_assert(sn_BootIdAt + CT_UndoJournal::sn_BootIdSize <= CT_UndoJournal::sn_HeaderSize);
}  // namespace

// The suffix goes after the whole name, extension included: "a.dat" gives "a.dat.jnl".
// so_JournalOf must build the same name, or the static functions would miss this file.
CT_UndoJournal::CT_UndoJournal(const std::u16string& o_File)
  : m_o_Name(o_File + u".jnl"), m_o_Path(CT_WinFile(std::u16string_view(m_o_Name)).o_GetSystemPath())
{
}

// Closes the handle but leaves the file on disk; only v_Remove deletes it.
CT_UndoJournal::~CT_UndoJournal()
{
  v_Close();
}

const std::string& CT_UndoJournal::so_BootId()
{
  // Read once per process and then shared. An id that is not exactly 36 characters long counts as
  // none.
  static const std::string so_Id = [] {
    std::string o;
    std::ifstream o_In("/proc/sys/kernel/random/boot_id");
    std::getline(o_In, o);
    return o.size() == sn_BootIdSize ? o : std::string();
  }();
  return so_Id;
}

// Borrows the error manager to turn errno into the program's error code, then clears it there, so
// that the failure travels only as the exception.
void CT_UndoJournal::v_ThrowErrno(int i_Errno) const
{
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  CT_FileSystem::sv_SetFileError(i_Errno, m_o_Path);
  const uint32_t n_Code = o_Errors.n_GetErrorCode();
  o_Errors.v_ClearError();
  throw CT_ExcCache(n_Code != 0 ? n_Code : 31, m_o_Name);
}

void CT_UndoJournal::v_Write(uint64_t n_Offset, const void* pv_Bytes, size_t n_Length)
{
  size_t n_Done = 0;
  while (n_Done < n_Length)
  {
    const ssize_t i_Written = ::pwrite(m_h_File, static_cast<const uint8_t*>(pv_Bytes) + n_Done, n_Length - n_Done,
                                       static_cast<off_t>(n_Offset + n_Done));
    if (i_Written < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes sets no errno and would loop forever, so it is reported as a full disk.
    if (i_Written <= 0)
      v_ThrowErrno(i_Written < 0 ? errno : ENOSPC);
    n_Done += static_cast<size_t>(i_Written);
  }
}

void CT_UndoJournal::v_Close() noexcept
{
  if (m_h_File >= 0)
    ::close(m_h_File);
  m_h_File = -1;
  // v_Begin trusts m_n_Stamp and m_n_End only while this is set, so neither needs resetting here.
  m_b_Started = false;
}

void CT_UndoJournal::v_Start(uint64_t n_Stamp)
{
  if (m_h_File < 0)
  {
    m_h_File = ::open(m_o_Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_h_File < 0)
      v_ThrowErrno(errno);
  }
  // Stays false until the whole header is written: if a step below throws, the next v_Begin cannot
  // mistake the file for a ready one.
  m_b_Started = false;
  // Emptied before the new header goes in: entries of an earlier change
  // must never stand behind this stamp.
  while (::ftruncate(m_h_File, 0) != 0)
    if (errno != EINTR)
      v_ThrowErrno(errno);
  uint8_t ab_Header[sn_HeaderSize] = {};
  std::memcpy(ab_Header, sac_Magic, 4);
  v_WriteU32(ab_Header + sn_VersionAt, sn_Version);
  v_WriteU32(ab_Header + sn_StampAt, static_cast<uint32_t>(n_Stamp));
  // Low word first, high word four bytes on; b_Read joins them in the same order.
  v_WriteU32(ab_Header + sn_StampAt + 4, static_cast<uint32_t>(n_Stamp >> 32));
  std::memcpy(ab_Header + sn_BootIdAt, so_BootId().data(), std::min<size_t>(so_BootId().size(), sn_BootIdSize));
  v_Write(0, ab_Header, sn_HeaderSize);
  m_n_End = sn_HeaderSize;
  m_n_Stamp = n_Stamp;
  m_b_Started = true;
}

bool CT_UndoJournal::b_IsBareAtPath() const
{
  struct stat so_Open, so_Named;
  // The size on disk is tested as well as m_n_End, because a v_Save that failed halfway leaves
  // bytes in the file without moving m_n_End.
  return ::fstat(m_h_File, &so_Open) == 0 && ::stat(m_o_Path.c_str(), &so_Named) == 0 &&
         so_Open.st_dev == so_Named.st_dev && so_Open.st_ino == so_Named.st_ino &&
         static_cast<uint64_t>(so_Open.st_size) == sn_HeaderSize && m_n_End == sn_HeaderSize;
}

void CT_UndoJournal::v_Begin(uint64_t n_Stamp)
{
  if (m_b_Started && m_n_Stamp == n_Stamp && b_IsBareAtPath())
    return;
  // A handle to a file no longer at the path is let go, not emptied.
  if (m_h_File >= 0 && !b_IsBareAtPath())
    v_Close();
  v_Start(n_Stamp);
}

// Needs a started journal, since it appends at m_n_End through the open handle.
void CT_UndoJournal::v_Save(et_File eo_File, uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length)
{
  if (n_Length == 0 || n_Length > sn_MaxEntry)
    throw CT_ExcBase(CT_ExcBase::sn_BadArgument);
  uint8_t ab_Head[sn_EntryHeaderSize];
  v_WriteU32(ab_Head, eo_File);
  v_WriteU32(ab_Head + 4, n_Offset);
  v_WriteU32(ab_Head + 8, n_Length);
  // One call for head and bytes; a short write is finished by v_Write.
  iovec ao[2] = {{ab_Head, sn_EntryHeaderSize}, {const_cast<void*>(pv_Bytes), n_Length}};
  ssize_t i_Written;
  do
    i_Written = ::pwritev(m_h_File, ao, 2, static_cast<off_t>(m_n_End));
  while (i_Written < 0 && errno == EINTR);
  if (i_Written < 0)
    v_ThrowErrno(errno);
  const size_t n_Whole = sn_EntryHeaderSize + n_Length;
  const size_t n_Done = static_cast<size_t>(i_Written);
  // With 100 bytes to save, a first write of 5 leaves 7 bytes of the head to write here and then
  // all 100 below. A first write of 40 completes the head and 28 bytes, leaving 72.
  if (n_Done < sn_EntryHeaderSize)
    v_Write(m_n_End + n_Done, ab_Head + n_Done, sn_EntryHeaderSize - n_Done);
  const size_t n_BytesDone = n_Done > sn_EntryHeaderSize ? n_Done - sn_EntryHeaderSize : 0;
  if (n_BytesDone < n_Length)
    v_Write(m_n_End + sn_EntryHeaderSize + n_BytesDone, static_cast<const uint8_t*>(pv_Bytes) + n_BytesDone,
            n_Length - n_BytesDone);
  // Moved only once the entry is complete, so an entry that failed is overwritten by the next one.
  m_n_End += n_Whole;
}

void CT_UndoJournal::v_Clear()
{
  if (m_n_End == sn_HeaderSize)
    return;
  while (::ftruncate(m_h_File, sn_HeaderSize) != 0)
    if (errno != EINTR)
      v_ThrowErrno(errno);
  m_n_End = sn_HeaderSize;
}

void CT_UndoJournal::v_Remove() noexcept
{
  v_Close();
  ::unlink(m_o_Path.c_str());
}

namespace
{
CT_UString so_JournalOf(const CT_String& o_File)
{
  return CT_UString(CT_WinFile::so_GetText(o_File) + u".jnl");
}
}  // namespace

bool CT_UndoJournal::sb_ExistsFor(const CT_String& o_File)
{
  return CT_FileSystem::sb_IsExistent(so_JournalOf(o_File));
}

bool CT_UndoJournal::sb_RemoveFor(const CT_String& o_File)
{
  const CT_UString o_Journal = so_JournalOf(o_File);
  if (!CT_FileSystem::sb_IsExistent(o_Journal) || CT_FileSystem::sb_Remove(o_Journal))
    return true;
  QLX_ADD_LOCATION();
  return false;
}

bool CT_UndoJournal::sb_RenameFor(const CT_String& o_File, const CT_String& o_NewFile)
{
  const CT_UString o_Journal = so_JournalOf(o_File);
  // Having no journal ends the test at once with success; the rename is tried only when there is
  // one.
  if (!CT_FileSystem::sb_IsExistent(o_Journal) || CT_FileSystem::sb_Rename(o_Journal, so_JournalOf(o_NewFile)))
    return true;
  QLX_ADD_LOCATION();
  return false;
}

// Reads by path through its own stream, not m_h_File, so it works on an object that has started
// nothing.
bool CT_UndoJournal::b_Read(uint64_t n_Stamp, std::vector<st_Entry>* pao_Entries)
{
  pao_Entries->clear();
  // Must precede the header test, which compares 36 bytes of the id and would read past a shorter
  // one.
  if (so_BootId().empty())
    return false;
  std::vector<uint8_t> ab;
  {
    std::ifstream o_In(m_o_Path, std::ios::binary);
    if (!o_In)
      return false;
    ab.assign(std::istreambuf_iterator<char>(o_In), std::istreambuf_iterator<char>());
  }
  if (ab.size() < sn_HeaderSize || std::memcmp(ab.data(), sac_Magic, 4) != 0 ||
      n_ReadU32(ab.data() + sn_VersionAt) != sn_Version ||
      (uint64_t(n_ReadU32(ab.data() + sn_StampAt + 4)) << 32 | n_ReadU32(ab.data() + sn_StampAt)) != n_Stamp ||
      std::memcmp(ab.data() + sn_BootIdAt, so_BootId().data(), sn_BootIdSize) != 0)
    return false;
  // n_At never passes the end, so the unsigned subtraction cannot wrap. A tail shorter than an
  // entry head is ignored.
  for (size_t n_At = sn_HeaderSize; ab.size() - n_At >= sn_EntryHeaderSize;)
  {
    const uint32_t n_File = n_ReadU32(ab.data() + n_At);
    const uint32_t n_Offset = n_ReadU32(ab.data() + n_At + 4);
    const uint32_t n_Length = n_ReadU32(ab.data() + n_At + 8);
    // The sum is taken in 64 bits: offset 0xFFFFF000 with length 0x1000 ends exactly at 2^32 and
    // passes, one byte more is refused.
    if (n_File > et_Table || n_Length == 0 || n_Length > sn_MaxEntry ||
        uint64_t(n_Offset) + n_Length > (uint64_t(1) << 32))
    {
      pao_Entries->clear();  // a refused journal gives nothing to put back
      return false;
    }
    n_At += sn_EntryHeaderSize;
    // Cut short: the writer died while saving it, before the bytes changed.
    if (ab.size() - n_At < n_Length)
      break;
    pao_Entries->push_back({n_File, n_Offset, std::vector<uint8_t>(ab.begin() + n_At, ab.begin() + n_At + n_Length)});
    n_At += n_Length;
  }
  // Also reached with an empty list, when the journal holds only its header.
  return true;
}

/*
 * Implements a file object that joins an editable path to at most one open descriptor, with reads
 * going through a buffer and writes straight to the kernel. The object keeps its own position and
 * hands it to pread and pwrite, so the descriptor's kernel offset plays no part. Reads, line reads
 * and the end test share one window, the m_n_BufferFill bytes from m_n_BufferStart; vn_Write and
 * v_SetSize empty it. Failures go to the thread's sticky error, and a count of 0 or a short one
 * does not tell a failure from the end of the file.
 */
#include "Platform/Basis/Files/File.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/ShareLock.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Text/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QLX_DEFINE_TYPE_ROOT(CT_File)

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

constexpr unsigned sn_MinBufferSize = 512;

CT_WinFile::st_PathParts so_GetParts(const CT_UString& o_Path)
{
  CT_WinFile::st_PathParts so_Parts;
  CT_WinFile::sv_SplitPath(o_Path.o_GetText(), &so_Parts);
  return so_Parts;
}

// Puts split parts back into one path. The extension is held without its dot, so "report" and
// "txt" give "report.txt", and an empty extension adds no dot.
std::u16string o_Join(const CT_WinFile::st_PathParts& so_Parts)
{
  std::u16string o_Path = so_Parts.o_Drive + so_Parts.o_Folder + so_Parts.o_Name;
  if (!so_Parts.o_Extension.empty())
    o_Path += u'.' + so_Parts.o_Extension;
  return o_Path;
}

void v_Put(CT_String* pco_Out, const std::u16string& o_Text)
{
  pco_Out->v_Set(o_Text.data(), o_Text.size());
}
}  // namespace

// A close that fails here still sets the thread's sticky error, which outlives the object.
CT_File::~CT_File()
{
  vv_Close();
}

// A copy takes the name and the buffer size but not the open descriptor, so it starts closed and
// no descriptor is closed twice.
CT_File::CT_File(const CT_File& o) : m_o_Path(o.m_o_Path), m_n_BufferSize(o.m_n_BufferSize) {}

CT_File& CT_File::operator=(const CT_File& o)
{
  if (this != &o)
    vv_Set(&o);
  return *this;
}

// Reports with the path as stored, not the resolved one. It sets no location; the callers add
// theirs.
void CT_File::v_Fail(int i_Errno) const
{
  CT_FileSystem::sv_SetFileError(i_Errno, CT_WinFile::so_ToUtf8(m_o_Path.o_GetText()));
}

// ---- Name

std::string CT_File::o_GetSystemPath() const
{
  return CT_WinFile::so_Resolve(CT_WinFile::so_ToUtf8(m_o_Path.o_GetText()));
}

// The setters that build a path end here, so m_o_Path keeps the form so_ToSystemPath gives. An
// open descriptor is not touched: after a change of name, reads and writes still go to the file
// opened before.
void CT_File::v_SetPath(std::u16string o_Path)
{
  m_o_Path = CT_WinFile::so_ToSystemPath(o_Path);
}

// Closes this object even when it is given itself, and only then skips the copying. The other's
// path is taken as it stands, already converted by its own setter.
void CT_File::vv_Set(const CT_File* pcco_Other)
{
  vv_Close();
  if (pcco_Other == this)
    return;
  m_o_Path = pcco_Other->m_o_Path;
  m_n_BufferSize = pcco_Other->m_n_BufferSize;
}

// A null name gives an empty path, which vv_Open refuses as an invalid parameter. A buffer size of
// 0 picks the default.
void CT_File::vv_Set(const CT_String* pcco_Name, unsigned n_BufferSize)
{
  vv_Close();
  v_SetPath(pcco_Name != nullptr ? CT_WinFile::so_GetText(*pcco_Name) : std::u16string());
  m_n_BufferSize = n_BufferSize != 0 ? n_BufferSize : sn_DefaultBufferSize;
}

void CT_File::v_GetDrive(CT_String* pco_Out) const
{
  v_Put(pco_Out, so_GetParts(m_o_Path).o_Drive);
}

// Gives the folder without the drive; v_GetFolder gives both together.
void CT_File::v_GetDirectory(CT_String* pco_Out) const
{
  v_Put(pco_Out, so_GetParts(m_o_Path).o_Folder);
}

void CT_File::v_GetFolder(CT_String* pco_Out) const
{
  CT_WinFile::st_PathParts so_Parts = so_GetParts(m_o_Path);
  v_Put(pco_Out, so_Parts.o_Drive + so_Parts.o_Folder);
}

void CT_File::v_GetName(CT_String* pco_Out) const
{
  v_Put(pco_Out, so_GetParts(m_o_Path).o_Name);
}

void CT_File::v_GetExtension(CT_String* pco_Out) const
{
  v_Put(pco_Out, so_GetParts(m_o_Path).o_Extension);
}

void CT_File::v_GetFileName(CT_String* pco_Out) const
{
  CT_WinFile::st_PathParts so_Parts = so_GetParts(m_o_Path);
  so_Parts.o_Drive.clear();
  so_Parts.o_Folder.clear();
  v_Put(pco_Out, o_Join(so_Parts));
}

bool CT_File::b_HasExtension() const
{
  return !so_GetParts(m_o_Path).o_Extension.empty();
}

void CT_File::v_SetDrive(const CT_String& o_Drive)
{
  CT_WinFile::st_PathParts so_Parts = so_GetParts(m_o_Path);
  so_Parts.o_Drive = CT_WinFile::so_GetText(o_Drive);
  v_SetPath(o_Join(so_Parts));
}

void CT_File::v_SetDirectory(const CT_String& o_Directory)
{
  CT_WinFile::st_PathParts so_Parts = so_GetParts(m_o_Path);
  so_Parts.o_Folder = CT_WinFile::so_GetText(o_Directory);
  // o_Join puts nothing between folder and name, so without this slash "data" and "a.txt" would
  // become "dataa.txt".
  if (!so_Parts.o_Folder.empty() && so_Parts.o_Folder.back() != u'/' && so_Parts.o_Folder.back() != u'\\')
    so_Parts.o_Folder.push_back(u'/');
  v_SetPath(o_Join(so_Parts));
}

void CT_File::v_SetName(const CT_String& o_Name)
{
  CT_WinFile::st_PathParts so_Parts = so_GetParts(m_o_Path);
  so_Parts.o_Name = CT_WinFile::so_GetText(o_Name);
  v_SetPath(o_Join(so_Parts));
}

// The extension is given without its dot, which o_Join adds; ".txt" would give two dots.
void CT_File::v_SetExtension(const CT_String& o_Extension)
{
  CT_WinFile::st_PathParts so_Parts = so_GetParts(m_o_Path);
  so_Parts.o_Extension = CT_WinFile::so_GetText(o_Extension);
  v_SetPath(o_Join(so_Parts));
}

void CT_File::v_RemoveExtension()
{
  CT_WinFile::st_PathParts so_Parts = so_GetParts(m_o_Path);
  so_Parts.o_Extension.clear();
  v_SetPath(o_Join(so_Parts));
}

// Adds the text to the end of the whole path as it is, with no separator and whatever part the
// path ends in.
void CT_File::v_AppendToPath(const CT_String& o_Text)
{
  v_SetPath(std::u16string(m_o_Path.o_GetText()) + CT_WinFile::so_GetText(o_Text));
}

// ---- Open file

void CT_File::vv_Open(unsigned n_Access, unsigned n_OpenMode, unsigned n_Share, int i_Reserved, unsigned n_Hints)
{
  (void)i_Reserved;
  vv_Close();
  const std::string o_Path = o_GetSystemPath();
  // The access and mode values are checked as ranges and the share value as a bit set. This runs
  // after vv_Close, so a refused call also leaves the object closed.
  if (n_Access < et_Read || n_Access > et_ReadWrite || n_OpenMode < et_OpenExisting || n_OpenMode > et_CreateNew ||
      n_Share > (et_ShareRead | et_ShareWrite | et_ShareDelete) || o_Path.empty())
  {
    CT_FileSystem::sv_SetWindowsError(CT_FileSystem::sn_InvalidParameter, o_Path);
    QLX_ADD_LOCATION();
    return;
  }
  // Write access opens read-write: the share marks are read locks.
  int i_Flags = O_CLOEXEC | ((n_Access & et_Write) != 0 ? O_RDWR : O_RDONLY);
  if (n_OpenMode != et_OpenExisting)
    i_Flags |= O_CREAT;
  // O_EXCL makes the kernel test and create in one step, so of two processes creating the same
  // name only one succeeds.
  if (n_OpenMode == et_CreateNew)
    i_Flags |= O_EXCL;
  const int h_File = ::open(o_Path.c_str(), i_Flags, 0666);
  if (h_File < 0)
  {
    CT_FileSystem::sv_SetFileError(errno, o_Path);
    QLX_ADD_LOCATION();
    return;
  }
  struct stat so_Stat;
  int i_Errno = 0;
  // A directory opens without error for reading, so it has to be told apart here. The mode is
  // tested as well because the kernel lets a privileged process write a file whose mode bits
  // forbid it.
  if (::fstat(h_File, &so_Stat) != 0)
    i_Errno = errno;
  else if (S_ISDIR(so_Stat.st_mode))
    i_Errno = EISDIR;
  else if ((n_Access & et_Write) != 0 &&
           CT_FileSystem::sb_IsReadOnlyMode(so_Stat.st_mode, so_Stat.st_uid, so_Stat.st_gid))
    i_Errno = EACCES;
  if (i_Errno != 0)
  {
    ::close(h_File);
    CT_FileSystem::sv_SetFileError(i_Errno, o_Path);
    QLX_ADD_LOCATION();
    return;
  }
  // The marks come before truncating, so a refused open leaves the file as it was.
  if (!CT_ShareLock::sb_Acquire(h_File, n_Access, n_Share, o_Path))
  {
    ::close(h_File);
    QLX_ADD_LOCATION();
    return;
  }
  // Truncation is left out of the open flags and done here, once the share marks are held.
  if (n_OpenMode == et_CreateAlways && ::ftruncate(h_File, 0) != 0)
  {
    // The error is set before the close, which could overwrite errno.
    CT_FileSystem::sv_SetFileError(errno, o_Path);
    ::close(h_File);
    QLX_ADD_LOCATION();
    return;
  }
  if ((n_Hints & sn_HintSequential) != 0)
    ::posix_fadvise(h_File, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The members change only after the last step that can fail, so a failed open leaves the object
  // closed.
  m_h_File = h_File;
  m_n_Access = n_Access;
  // Appending only starts the position at the size found by fstat. O_APPEND is not used, so later
  // seeks move the writes too, and growth by another writer is not followed.
  m_n_Position = n_OpenMode == et_Append ? static_cast<uint64_t>(so_Stat.st_size) : 0;
  m_n_BufferFill = 0;
  m_b_BigEndian = false;
}

// Opens a read-write file without a lasting name in the folder of the current path, or in the
// current directory when that is empty. The system drops its storage once the last descriptor is
// closed. The object's own path stays as it was.
void CT_File::v_OpenUnnamed()
{
  vv_Close();
  CT_UString o_Folder;
  v_GetFolder(&o_Folder);
  const std::string o_Dir = CT_WinFile::so_Resolve(
    CT_WinFile::so_ToUtf8(o_Folder.o_GetText().empty() ? std::u16string_view(u"./") : o_Folder.o_GetText()));
  int h_File = ::open(o_Dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // These are the errors of file systems and kernels that do not support O_TMPFILE; others, such
  // as a missing folder, are reported as they are.
  if (h_File < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
  {
    // No unnamed files here: the shortest life a name can have.
    CT_UString o_Name(o_Folder);
    CT_FileSystem::sv_MakeTemporaryName(&o_Name, u"$QLX", u"", 0);
    QLX_RETURN_IF_ERROR();
    const std::string o_Path = CT_WinFile::so_ToUtf8(o_Name.o_GetText());
    // There is no O_CREAT here, so the name must already exist as a file. errno is kept across the
    // unlink because the test below still reads it.
    h_File = ::open(o_Path.c_str(), O_RDWR | O_CLOEXEC);
    const int i_Errno = errno;
    ::unlink(o_Path.c_str());
    errno = i_Errno;
  }
  if (h_File < 0)
  {
    CT_FileSystem::sv_SetFileError(errno, o_GetSystemPath());
    QLX_ADD_LOCATION();
    return;
  }
  m_h_File = h_File;
  m_n_Access = et_ReadWrite;
  m_n_Position = 0;
  m_n_BufferFill = 0;
  m_b_BigEndian = false;
}

void CT_File::vv_Close()
{
  if (m_h_File < 0)
    return;
  // The object is marked closed before the system call, so even a failing close leaves it closed
  // and the descriptor is not closed again. The position is left alone; the opening methods set
  // it.
  const int h_File = m_h_File;
  m_h_File = -1;
  m_n_Access = 0;
  m_n_BufferFill = 0;
  m_ab_Buffer.clear();
  m_ab_Buffer.shrink_to_fit();
  if (::close(h_File) != 0)
  {
    v_Fail(errno);
    QLX_ADD_LOCATION();
  }
}

bool CT_File::b_CheckOpen() const
{
  if (m_h_File >= 0)
    return true;
  v_Fail(EBADF);
  return false;
}

// Writes go to the kernel at once, so there are no bytes of the object's own to write out; this
// only waits until the kernel has the data on the device.
void CT_File::vv_Flush()
{
  if (!b_CheckOpen() || ::fdatasync(m_h_File) == 0)
    return;
  v_Fail(errno);
  QLX_ADD_LOCATION();
}

// Replaces the window with bytes from n_Offset on. True with m_n_BufferFill 0 means the end of the
// file; false means a failed read with the error set.
bool CT_File::b_Fill(uint64_t n_Offset, size_t n_Need)
{
  // The buffer is made at the first fill and freed by vv_Close, so a file that is only written
  // never has one. Sizes below sn_MinBufferSize are raised to it.
  if (m_ab_Buffer.empty())
    m_ab_Buffer.resize(std::max(m_n_BufferSize, sn_MinBufferSize));
  // A jump reads sn_JumpFill bytes, a fill going on from the last one twice
  // what that one asked for, either at least what the read still needs, at
  // most the buffer. A read's cost in the kernel grows with the pages it
  // looks up and the bytes it copies (on a loaded machine about 3.0 us for
  // 512 bytes against 3.9 us for 4 KB at an odd offset), and a record read
  // at random is mostly a few hundred bytes; a reader going through the
  // file reaches whole buffers after a few fills.
  const bool b_GoesOn = m_n_BufferFill != 0 && n_Offset == m_n_BufferStart + m_n_BufferFill;
  // With a buffer of 8192 bytes and a last want of 1024, fills that go on ask for 2048, 4096, 8192
  // and then stay there. A need above the buffer's size is cut as well, so vn_Read has to loop.
  const size_t n_Want =
    std::min(std::max<size_t>(b_GoesOn ? 2 * m_n_LastWant : sn_JumpFill, n_Need), m_ab_Buffer.size());
  m_n_LastWant = n_Want;
  m_n_BufferStart = n_Offset;
  // Emptied before the read, so a failure cannot leave old bytes standing under the new start.
  m_n_BufferFill = 0;
  for (;;)
  {
    const ssize_t i_Read = ::pread(m_h_File, m_ab_Buffer.data(), n_Want, static_cast<off_t>(n_Offset));
    if (i_Read >= 0)
    {
      m_n_BufferFill = static_cast<size_t>(i_Read);
      return true;
    }
    if (errno != EINTR)
    {
      v_Fail(errno);
      return false;
    }
  }
}

// Copies from the window and refills it at the position whenever that lies outside, until the
// length is met, the file ends or a read fails. The bytes copied before a failure are counted in
// the result and the position stands after them.
unsigned CT_File::vn_Read(void* pv_Buffer, unsigned n_Length)
{
  if (!b_CheckOpen())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  uint8_t* pb_Out = static_cast<uint8_t*>(pv_Buffer);
  unsigned n_Done = 0;
  while (n_Done < n_Length)
  {
    // A window starting at 1000 with 512 bytes serves positions 1000 to 1511; position 1512 needs
    // a fill. A seek back into the window costs no system call.
    if (m_n_Position >= m_n_BufferStart && m_n_Position < m_n_BufferStart + m_n_BufferFill)
    {
      const size_t n_At = static_cast<size_t>(m_n_Position - m_n_BufferStart);
      const size_t n_Take = std::min<size_t>(n_Length - n_Done, m_n_BufferFill - n_At);
      std::memcpy(pb_Out + n_Done, m_ab_Buffer.data() + n_At, n_Take);
      n_Done += static_cast<unsigned>(n_Take);
      m_n_Position += n_Take;
      continue;
    }
    if (!b_Fill(m_n_Position, n_Length - n_Done))
    {
      QLX_ADD_LOCATION();
      break;
    }
    if (m_n_BufferFill == 0)
      break;  // end of the file
  }
  return n_Done;
}

unsigned CT_File::vn_Write(const void* pv_Bytes, unsigned n_Length)
{
  if (!b_CheckOpen())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  if ((m_n_Access & et_Write) == 0)
  {
    v_Fail(EACCES);
    QLX_ADD_LOCATION();
    return 0;
  }
  // The window may hold old bytes of the range about to be written, so it is dropped whole.
  m_n_BufferFill = 0;
  const uint8_t* pb_Bytes = static_cast<const uint8_t*>(pv_Bytes);
  unsigned n_Done = 0;
  while (n_Done < n_Length)
  {
    const ssize_t i_Written =
      ::pwrite(m_h_File, pb_Bytes + n_Done, n_Length - n_Done, static_cast<off_t>(m_n_Position));
    if (i_Written < 0 && errno == EINTR)
      continue;
    // A write that takes nothing would repeat forever, so it is reported as a full disk.
    if (i_Written <= 0)
    {
      v_Fail(i_Written == 0 ? ENOSPC : errno);
      QLX_ADD_LOCATION();
      break;
    }
    n_Done += static_cast<unsigned>(i_Written);
    m_n_Position += static_cast<uint64_t>(i_Written);
  }
  return n_Done;
}

// Moves only the object's position, and on any failure returns it unchanged. The window is kept,
// and a target past the end of the file is accepted.
uint64_t CT_File::vn_Seek(int64_t i_Offset, et_Origin eo_Origin)
{
  if (!b_CheckOpen())
  {
    QLX_ADD_LOCATION();
    return m_n_Position;
  }
  int64_t i_Base = 0;
  if (eo_Origin == et_Current)
    i_Base = static_cast<int64_t>(m_n_Position);
  else if (eo_Origin == et_End)
  {
    i_Base = static_cast<int64_t>(n_GetSize());
    // n_GetSize returns 0 on failure, which looks like an empty file, so the sticky error decides.
    QLX_RETURN_IF_ERROR(m_n_Position);
  }
  // The base is below 2^62, so only a huge positive offset can overflow.
  int64_t i_Target = 0;
  const bool b_Overflow = __builtin_add_overflow(i_Base, i_Offset, &i_Target);
  // From position 100, an offset of -101 gives -1 and the negative seek error; overflow and
  // targets from sn_MarkBase on give invalid parameter instead.
  if (b_Overflow || i_Target < 0 || static_cast<uint64_t>(i_Target) >= CT_ShareLock::sn_MarkBase)
  {
    CT_FileSystem::sv_SetWindowsError(!b_Overflow && i_Target < 0 ? CT_FileSystem::sn_NegativeSeek
                                                                  : CT_FileSystem::sn_InvalidParameter,
                                      CT_WinFile::so_ToUtf8(m_o_Path.o_GetText()));
    QLX_ADD_LOCATION();
    return m_n_Position;
  }
  m_n_Position = static_cast<uint64_t>(i_Target);
  return m_n_Position;
}

uint64_t CT_File::n_GetSize() const
{
  struct stat so_Stat;
  if (!b_CheckOpen())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  if (::fstat(m_h_File, &so_Stat) != 0)
  {
    v_Fail(errno);
    QLX_ADD_LOCATION();
    return 0;
  }
  return static_cast<uint64_t>(so_Stat.st_size);
}

bool CT_File::b_IsEndOfFile() const
{
  // A position inside the window has a byte to read, so no system call is needed. Otherwise the
  // size is asked for; if that fails it counts as 0, and the answer is true with an error set.
  if (m_n_Position < m_n_BufferStart + m_n_BufferFill && m_n_Position >= m_n_BufferStart)
    return false;
  return m_n_Position >= n_GetSize();
}

// Cuts or extends the file without moving the position. The window is dropped because it could
// hold bytes that are cut off.
void CT_File::v_SetSize(uint64_t n_Size)
{
  if (!b_CheckOpen())
  {
    QLX_ADD_LOCATION();
    return;
  }
  m_n_BufferFill = 0;
  if (::ftruncate(m_h_File, static_cast<off_t>(n_Size)) != 0)
  {
    v_Fail(errno);
    QLX_ADD_LOCATION();
  }
}

// Reserves disk space for the first n_Size bytes and never shrinks the file.
void CT_File::v_Allocate(uint64_t n_Size)
{
  if (!b_CheckOpen())
  {
    QLX_ADD_LOCATION();
    return;
  }
  if (n_Size == 0)
    return;
  int i_Result;
  do
    i_Result = ::posix_fallocate(m_h_File, 0, static_cast<off_t>(n_Size));
  while (i_Result == EINTR);
  // posix_fallocate returns its error rather than setting errno. Where reserving is not supported,
  // the file is only extended to the size, without a promise of space.
  if (i_Result == EOPNOTSUPP || i_Result == EINVAL || i_Result == ENODEV)
  {
    if (n_GetSize() < n_Size)
      v_SetSize(n_Size);
    return;
  }
  if (i_Result != 0)
  {
    v_Fail(i_Result);
    QLX_ADD_LOCATION();
  }
}

bool CT_File::b_LockRange(uint64_t n_Offset, uint64_t n_Length, bool b_Exclusive)
{
  if (!b_CheckOpen() || !CT_ShareLock::sb_LockRange(m_h_File, n_Offset, n_Length, b_Exclusive))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool CT_File::b_UnlockRange(uint64_t n_Offset, uint64_t n_Length)
{
  if (!b_CheckOpen() || !CT_ShareLock::sb_UnlockRange(m_h_File, n_Offset, n_Length))
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

// ---- Text lines

bool CT_File::b_IsUnicode()
{
  // Looks for a UTF-16 byte order mark in either order. A closed file is opened for the test and
  // closed again; an open one keeps its position and window, since the pread goes past both.
  const bool b_WasOpen = b_IsOpen();
  if (!b_WasOpen)
  {
    vv_Open(et_Read, et_OpenExisting, et_ShareRead | et_ShareWrite);
    QLX_RETURN_IF_ERROR(false);
  }
  uint8_t ab_Mark[2] = {0, 0};
  ssize_t i_Read;
  do
    i_Read = ::pread(m_h_File, ab_Mark, 2, 0);
  while (i_Read < 0 && errno == EINTR);
  if (i_Read < 0)
  {
    v_Fail(errno);
    QLX_ADD_LOCATION();
  }
  if (!b_WasOpen)
    vv_Close();
  return i_Read == 2 && ((ab_Mark[0] == 0xFF && ab_Mark[1] == 0xFE) || (ab_Mark[0] == 0xFE && ab_Mark[1] == 0xFF));
}

// Takes the unit only when there is one; at the end or after a failure the position stays.
int32_t CT_File::i_NextUnit(unsigned n_Width)
{
  const int32_t i_Unit = i_PeekUnit(n_Width);
  if (i_Unit >= 0)
    m_n_Position += n_Width;
  return i_Unit;
}

// Returns the unit at the position without moving it, -1 at the end of the file or -2 when a read
// failed. A wide unit at position 511 with a window ending at 512 is fetched by a new fill from
// 511. A single byte left at the end is no wide unit and gives -1.
int32_t CT_File::i_PeekUnit(unsigned n_Width)
{
  uint8_t ab_Unit[2];
  for (unsigned n = 0; n < n_Width; ++n)
  {
    const uint64_t n_At = m_n_Position + n;
    if (n_At < m_n_BufferStart || n_At >= m_n_BufferStart + m_n_BufferFill)
    {
      // Refill from the unit's start so a unit never straddles two fills.
      if (!b_Fill(m_n_Position, n_Width))
        return -2;
      if (m_n_BufferFill < n_Width)
        return -1;
    }
    ab_Unit[n] = m_ab_Buffer[static_cast<size_t>(m_n_Position + n - m_n_BufferStart)];
  }
  if (n_Width == 1)
    return ab_Unit[0];
  return m_b_BigEndian ? (ab_Unit[0] << 8 | ab_Unit[1]) : (ab_Unit[1] << 8 | ab_Unit[0]);
}

// Reads one line without its end, which may be \n, \r\n or a lone \r. Returns the units taken,
// line end included: "ab\r\n" gives 4, an empty line at least 1, and the end of the file 0. A line
// longer than sn_LinePiece comes in pieces over several calls. A read failure also returns 0, with
// the line left empty.
template <class T_String, unsigned N_Width>
unsigned CT_File::n_ReadLine(T_String* pco_Line)
{
  using T_Unit = std::conditional_t<N_Width == 1, char, char16_t>;
  pco_Line->vv_Clear();
  if (!b_CheckOpen())
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  if constexpr (N_Width == 2)
  {
    if (m_n_Position == 0)
    {
      // The mark is peeked in little-endian order: bytes FF FE read as 0xFEFF, and FE FF as
      // 0xFFFE, which means big-endian. The order found holds for later calls until a line is read
      // from position 0 again or the file is reopened. The mark is not counted in the result.
      m_b_BigEndian = false;
      const int32_t i_Mark = i_PeekUnit(2);
      if (i_Mark == -2)
      {
        QLX_ADD_LOCATION();
        return 0;
      }
      if (i_Mark == 0xFEFF || i_Mark == 0xFFFE)
      {
        m_b_BigEndian = i_Mark == 0xFFFE;
        m_n_Position = 2;
      }
    }
  }
  std::basic_string<T_Unit> o_Text;
  unsigned n_Taken = 0;
  int32_t i_Unit = 0;
  while (o_Text.size() < sn_LinePiece)
  {
    i_Unit = i_NextUnit(N_Width);
    if (i_Unit < 0)
      break;
    ++n_Taken;
    if (i_Unit == '\n')
      break;
    if (i_Unit == '\r')
    {
      // Peeked rather than taken, because after a lone \r the next unit belongs to the following
      // line.
      const int32_t i_Next = i_PeekUnit(N_Width);
      if (i_Next == '\n')
      {
        m_n_Position += N_Width;
        ++n_Taken;
      }
      // Only -2 is tested after the loop: a following unit becomes 0 and the end of the file stays
      // -1, so both still return the line.
      i_Unit = std::min(i_Next, 0);  // keeps a read failure
      break;
    }
    o_Text.push_back(static_cast<T_Unit>(i_Unit));
  }
  if (i_Unit == -2)
  {
    QLX_ADD_LOCATION();
    return 0;
  }
  pco_Line->v_Append(std::basic_string_view<T_Unit>(o_Text));
  return n_Taken;
}

unsigned CT_File::n_ReadLineCSequential(CT_CString* pco_Line)
{
  return n_ReadLine<CT_CString, 1>(pco_Line);
}

unsigned CT_File::n_ReadLineUSequential(CT_UString* pco_Line)
{
  return n_ReadLine<CT_UString, 2>(pco_Line);
}

// Wide text is converted to the ANSI code page, while byte text is written as it is.
void CT_File::v_WriteLineC(const CT_String& o_Text, int i_AddLineEnd)
{
  const st_TextView o_View = o_Text.vo_GetView();
  std::string o_Bytes;
  if (o_View.b_Wide)
    CT_CodePage::sb_FromUnicode(CT_CodePage::sn_AnsiCodePage, o_View.o_Wide().data(), o_View.n_Length, o_Bytes);
  else
    o_Bytes = o_View.o_Bytes();
  if (i_AddLineEnd != 0)
    o_Bytes.append("\r\n");
  vn_Write(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
  QLX_RETURN_IF_ERROR();
}

void CT_File::v_WriteLineU(const CT_String& o_Text, int i_AddLineEnd)
{
  std::u16string o_Units = CT_WinFile::so_GetText(o_Text);
  if (i_AddLineEnd != 0)
    o_Units.append(u"\r\n");
  std::string o_Bytes;
  // The mark is written only at position 0, so lines added to a file that has content get none.
  // Units go out low byte first whatever order was read: 0x0041 becomes 41 00.
  if (m_n_Position == 0)
    o_Bytes.append("\xFF\xFE");
  for (const char16_t u : o_Units)
  {
    o_Bytes.push_back(static_cast<char>(u & 0xFF));
    o_Bytes.push_back(static_cast<char>(u >> 8));
  }
  vn_Write(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
  QLX_RETURN_IF_ERROR();
}

// Copies the source's whole content to the end of this file. Either file may be closed: the source
// is then read through a local object, so the caller's stays closed, and this file is opened for
// the call and closed again.
void CT_File::v_Append(const CT_File* pcco_Source, unsigned n_BlockSize)
{
  CT_WinFile o_Source;
  const CT_File* pcco_Reader = pcco_Source;
  if (!pcco_Source->b_IsOpen())
  {
    o_Source.vv_Set(pcco_Source);
    o_Source.vv_Open(et_Read, et_OpenExisting, et_ShareRead);
    QLX_RETURN_IF_ERROR();
    pcco_Reader = &o_Source;
  }
  const bool b_WasOpen = b_IsOpen();
  if (!b_WasOpen)
  {
    vv_Open(et_Write, et_Append, et_ShareNone);
    QLX_RETURN_IF_ERROR();
  }
  else
    vn_Seek(0, et_End);
  // The copy takes the source as long as it is now: a source that is this
  // very file, or one that grows meanwhile, would otherwise never end.
  const uint64_t n_Size = pcco_Reader->n_GetSize();
  std::vector<uint8_t> ab_Block(n_BlockSize != 0 ? n_BlockSize : 4096);
  for (uint64_t n_Offset = 0; n_Offset < n_Size;)
  {
    const size_t n_Want = static_cast<size_t>(std::min<uint64_t>(ab_Block.size(), n_Size - n_Offset));
    // Reads at its own offset straight from the descriptor, so an open source keeps its position
    // and window.
    const ssize_t i_Read = ::pread(pcco_Reader->m_h_File, ab_Block.data(), n_Want, static_cast<off_t>(n_Offset));
    if (i_Read < 0 && errno == EINTR)
      continue;
    if (i_Read < 0)
      pcco_Reader->v_Fail(errno);
    // 0 means the source became shorter during the copy; what it still had is kept and no error is
    // set.
    if (i_Read <= 0)
      break;
    vn_Write(ab_Block.data(), static_cast<unsigned>(i_Read));
    if (o_Errors.b_IsPending())
      break;
    n_Offset += static_cast<uint64_t>(i_Read);
  }
  // Closed after a failure too; an error of this close does not replace the pending one.
  if (!b_WasOpen)
    vv_Close();
  QLX_RETURN_IF_ERROR();
}

// ---- The named file

void CT_File::vv_Remove()
{
  vv_Close();
  if (!CT_FileSystem::sb_Remove(m_o_Path))
    QLX_ADD_LOCATION();
}

// The object is closed afterwards whether or not the rename worked, and takes the new name only on
// success. The name must not be null, unlike in vv_Set.
void CT_File::vv_Rename(const CT_String* pcco_NewName)
{
  vv_Close();
  const CT_UString o_NewName(CT_WinFile::so_ToSystemPath(CT_WinFile::so_GetText(*pcco_NewName)));
  if (!CT_FileSystem::sb_Rename(m_o_Path, o_NewName))
  {
    QLX_ADD_LOCATION();
    return;
  }
  m_o_Path = o_NewName;
}

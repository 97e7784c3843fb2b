// Reading document files (DocumentFile.h).
#include "Convert/Files/DocumentFile.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
// The system error (code errno) with a text that names the path, so the
// message the user sees says which document could not be read.
bool sb_SystemError(const std::string& o_Path)
{
  // Copied first, because later calls may overwrite errno.
  const int i_Errno = errno;
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  char acz_Text[256];
  // This form of strerror_r returns the message pointer, which need not point into acz_Text, so
  // the returned pointer is the one to use.
  const char* qccz_Text = strerror_r(i_Errno, acz_Text, sizeof acz_Text);
  pco->v_SetError(static_cast<uint32_t>(i_Errno), u"%S: %S", o_Path.c_str(), qccz_Text);
  QLX_ADD_LOCATION();
  return false;
}

// False, with the refusal pending, unless the status is a regular file of
// at most n_MaxBytes.
bool sb_Acceptable(const std::string& o_Path, const struct stat& rso, uint64_t n_MaxBytes)
{
  CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
  if (!S_ISREG(rso.st_mode))
  {
    pco->v_SetError(sn_Convert_FileRefused, u"%S is not a regular file (%s); only a file can be read as a document",
                    o_Path.c_str(),
                    S_ISDIR(rso.st_mode)    ? u"a folder"
                    : S_ISFIFO(rso.st_mode) ? u"a pipe"
                    : S_ISSOCK(rso.st_mode) ? u"a socket"
                                            : u"a device");
    QLX_ADD_LOCATION();
    return false;
  }
  // A file of exactly n_MaxBytes passes.
  if (static_cast<uint64_t>(rso.st_size) > n_MaxBytes)
  {
    pco->v_SetError(sn_Convert_FileRefused, u"%S holds %llu bytes, more than the %llu a document of its kind may have",
                    o_Path.c_str(), static_cast<unsigned long long>(rso.st_size),
                    static_cast<unsigned long long>(n_MaxBytes));
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}
}  // namespace

bool sb_Convert_CheckDocumentFile(const std::string& o_Path)
{
  struct stat so;
  if (::stat(o_Path.c_str(), &so) != 0)
    return sb_SystemError(o_Path);
  // The largest bound switches the size test off, since no size can exceed it.
  return sb_Acceptable(o_Path, so, UINT64_MAX);
}

bool sb_Convert_ReadDocumentFile(const std::string& o_Path, uint64_t n_MaxBytes, std::string* po_Bytes)
{
  if (!sb_Convert_CheckDocumentFile(o_Path))
    return false;
  const int h = ::open(o_Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (h < 0)
    return sb_SystemError(o_Path);
  struct stat so;
  // fstat looks at the file behind h, so the size checked is that of the file being read, whatever
  // the path names by now. A failure is kept in b_Done rather than returned, so that the handle is
  // still closed.
  bool b_Done = ::fstat(h, &so) == 0 ? sb_Acceptable(o_Path, so, n_MaxBytes) : sb_SystemError(o_Path);
  if (b_Done)
  {
    // The size is fixed here; bytes appended to the file later are not read.
    po_Bytes->resize(static_cast<size_t>(so.st_size));
    size_t n_Got = 0;
    while (n_Got < po_Bytes->size())
    {
      // A read may deliver less than asked: of 10 bytes, if 6 come first, the next read asks for 4
      // at offset 6.
      const ssize_t i = ::read(h, po_Bytes->data() + n_Got, po_Bytes->size() - n_Got);
      // A signal interrupted the call before it read anything, so it is simply repeated.
      if (i < 0 && errno == EINTR)
        continue;
      if (i < 0)
      {
        // Bytes read before the failure stay in po_Bytes, so callers must go by the result.
        b_Done = sb_SystemError(o_Path);
        break;
      }
      if (i == 0)
        break;  // the file shrank meanwhile: what is there
      n_Got += static_cast<size_t>(i);
    }
    // Drops the unfilled tail when reading stopped early.
    po_Bytes->resize(n_Got);
  }
  ::close(h);
  return b_Done;
}

/*
 * Loads a rule text file whole into bytes, then turns them into a CT_UString by the mark at their
 * start, and writes a text back in one encoding. sb_ReadRuleText stands on sb_ReadFileBytes, which
 * has already set the error when it fails, so the caller just returns false. System failures
 * travel through errno, which must still hold the cause when v_SetSystemError is called.
 */
#include "Foundation/Lingua/Stemmer/RuleTextFileInt.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Strings/StringConvert.h"
#include "Platform/Basis/Text/CodePage.h"

#include <cerrno>
#include <climits>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool sb_ReadFileBytes(const char* qccz_Path, std::string* po_Bytes)
{
  // Not blocking, so that a named pipe is refused instead of waited for.
  const int h = ::open(qccz_Path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat o_Stat;
  // Asks about the open handle, not the path, so the file examined is the one that is read.
  bool b_Read = h >= 0 && ::fstat(h, &o_Stat) == 0;
  if (b_Read && (!S_ISREG(o_Stat.st_mode) || o_Stat.st_size > INT_MAX))
  {
    // A regular file gets here only by its size; the limit lets later code pass the byte count as
    // an int.
    errno = S_ISDIR(o_Stat.st_mode) ? EISDIR : S_ISREG(o_Stat.st_mode) ? EFBIG : EINVAL;
    b_Read = false;
  }
  if (b_Read)
  {
    po_Bytes->resize(static_cast<size_t>(o_Stat.st_size));
    size_t n_Done = 0;
    // One read may bring fewer bytes than asked for, so it goes on from n_Done; an interrupted
    // read (EINTR) is tried again.
    while (b_Read && n_Done < po_Bytes->size())
    {
      const ssize_t n = ::read(h, po_Bytes->data() + n_Done, po_Bytes->size() - n_Done);
      if (n > 0)
        n_Done += static_cast<size_t>(n);
      else if (n == 0)
        po_Bytes->resize(n_Done);  // the file shrank while being read
      else if (errno != EINTR)
        b_Read = false;
    }
  }
  // Kept because close may change errno before the error is set.
  const int i_Errno = errno;
  if (h >= 0)
    ::close(h);
  if (!b_Read)
  {
    errno = i_Errno;
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
  }
  return b_Read;
}

bool sb_ReadRuleText(const char* qccz_Path, CT_UString* pco_Text)
{
  std::string o_Bytes;
  if (!sb_ReadFileBytes(qccz_Path, &o_Bytes))
    return false;
  auto n_Byte = [&o_Bytes](size_t n) { return static_cast<unsigned char>(o_Bytes[n]); };
  const bool b_Little = o_Bytes.size() >= 2 && n_Byte(0) == 0xFF && n_Byte(1) == 0xFE;
  const bool b_Big = o_Bytes.size() >= 2 && n_Byte(0) == 0xFE && n_Byte(1) == 0xFF;
  if (b_Little || b_Big)
  {
    if (o_Bytes.size() % 2 != 0)  // a cut UTF-16 text: its last unit is lost
    {
      errno = EILSEQ;
      CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
      QLX_ADD_LOCATION();
      return false;
    }
    std::u16string o_Units;
    // Starts behind the two mark bytes. The bytes 61 01 give 0x0161 in little-endian order and
    // 0x6101 in big-endian order.
    for (size_t n = 2; n + 1 < o_Bytes.size(); n += 2)
      o_Units.push_back(
        static_cast<char16_t>(b_Little ? n_Byte(n) | n_Byte(n + 1) << 8 : n_Byte(n) << 8 | n_Byte(n + 1)));
    *pco_Text = o_Units;
    return true;
  }
  const size_t n_Skip = o_Bytes.size() >= 3 && n_Byte(0) == 0xEF && n_Byte(1) == 0xBB && n_Byte(2) == 0xBF ? 3 : 0;
  if (CT_StringConvert::si_MultiToWide(CT_CodePage::sn_Utf8, o_Bytes.data() + n_Skip,
                                       static_cast<int>(o_Bytes.size() - n_Skip), pco_Text) < 0)
  {
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

bool sb_WriteRuleText(const char* qccz_Path, const CT_UString& o_Text)
{
  std::string o_Bytes("\xFF\xFE");
  // Low byte first, to match the mark: 0x0161 is written as 61 01.
  for (char16_t u : o_Text.o_GetText())
  {
    o_Bytes.push_back(static_cast<char>(u & 0xFF));
    o_Bytes.push_back(static_cast<char>(u >> 8));
  }
  errno = 0;  // a failure below reports its own errno, not an earlier one
  std::ofstream o_File(qccz_Path, std::ios::binary | std::ios::trunc);
  if (o_File)
    o_File.write(o_Bytes.data(), static_cast<std::streamsize>(o_Bytes.size()));
  // Closing flushes the buffered bytes, so a full disk may show only here; the stream is tested
  // again afterwards.
  if (o_File)
    o_File.close();
  if (!o_File)
  {
    // A stream can fail without setting errno; EIO then stands in, so that an error is still
    // reported.
    if (errno == 0)
      errno = EIO;
    CT_ErrorManager::spco_ErrorManager->v_SetSystemError();
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

// The holder note of a file set (HolderNote.h).
#include "Foundation/Database/Database/HolderNote.h"

#include "Foundation/Database/Database/SetGate.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The most bytes of the user's and the program's name a clause shows.
constexpr size_t sn_MaxName = 40;

int sh_Open(const std::string& o_Path, int i_Flags)
{
  int h;
  do
    h = ::open(o_Path.c_str(), i_Flags | O_CLOEXEC, 0666);
  while (h < 0 && errno == EINTR);
  return h;
}

struct flock so_FirstByte(short i_Type)
{
  struct flock so
  {
  };
  so.l_type = i_Type;
  so.l_whence = SEEK_SET;
  so.l_start = 0;
  so.l_len = 1;
  return so;
}

// The UTF-8 sequence length a lead byte announces; 0 for a byte that
// leads none.
size_t sn_SequenceLength(unsigned char c)
{
  if (c < 0x80)
    return 1;
  if (c >= 0xC2 && c <= 0xDF)
    return 2;
  if (c >= 0xE0 && c <= 0xEF)
    return 3;
  if (c >= 0xF0 && c <= 0xF4)
    return 4;
  return 0;
}

// A name of foreign text as a clause may show it: whole UTF-8 characters
// up to sn_MaxName bytes, a control character or a broken sequence as "?".
std::string so_Clean(std::string_view o)
{
  std::string o_Out;
  for (size_t n = 0; n < o.size() && o_Out.size() < sn_MaxName;)
  {
    const auto c = static_cast<unsigned char>(o[n]);
    size_t n_Length = sn_SequenceLength(c);
    for (size_t k = 1; k < n_Length; ++k)
      if (n + k >= o.size() || (static_cast<unsigned char>(o[n + k]) & 0xC0) != 0x80)
        n_Length = 0;
    if (n_Length == 0 || (n_Length == 1 && (c < 0x20 || c == 0x7F)))
    {
      o_Out += '?';
      ++n;
      continue;
    }
    if (o_Out.size() + n_Length > sn_MaxName)
      break;
    o_Out.append(o.substr(n, n_Length));
    n += n_Length;
  }
  return o_Out;
}

const char* qccz_LevelWord(char c)
{
  switch (c)
  {
  case '1':
    return "read-only file";
  case '2':
    return "read-only";
  case '3':
    return "read-write";
  case '4':
    return "exclusive";
  default:
    return "superuser, exclusive";
  }
}
}  // namespace

std::string CT_HolderNote::so_NotePath(const std::string& o_SetFile)
{
  std::string o_Path = CT_SetGate::so_GatePath(o_SetFile);
  o_Path.resize(o_Path.size() - std::string_view(".gate").size());
  return o_Path + ".holder";
}

bool CT_HolderNote::b_Write(const std::string& o_SetFile, std::string_view o_User, int i_Level)
{
  v_Remove();
  const std::string o_Path = so_NotePath(o_SetFile);
  const int h = sh_Open(o_Path, O_RDWR | O_CREAT);
  if (h < 0)
    return false;
  struct flock so = so_FirstByte(F_WRLCK);
  std::string o_Line(so_Magic);
  o_Line += '\t';
  o_Line += so_Clean(o_User);
  o_Line += '\t';
  o_Line += std::to_string(i_Level);
  o_Line += '\t';
  o_Line += so_Clean(program_invocation_short_name);
  o_Line += '\t';
  o_Line += std::to_string(::getpid());
  o_Line += '\n';
  if (::fcntl(h, F_OFD_SETLK, &so) != 0 || ::ftruncate(h, 0) != 0 ||
      ::pwrite(h, o_Line.data(), o_Line.size(), 0) != static_cast<ssize_t>(o_Line.size()))
  {
    ::close(h);
    return false;
  }
  m_o_Path = o_Path;
  m_h_Note = h;
  return true;
}

void CT_HolderNote::v_Remove()
{
  if (m_h_Note < 0)
    return;
  // Only the note this object wrote goes, never one that took its name
  // since (the folder's files put back from a copy, say).
  struct stat so_Mine
  {
  }, so_Named{};
  if (::fstat(m_h_Note, &so_Mine) == 0 && ::stat(m_o_Path.c_str(), &so_Named) == 0 &&
      so_Mine.st_dev == so_Named.st_dev && so_Mine.st_ino == so_Named.st_ino)
    ::unlink(m_o_Path.c_str());
  ::close(m_h_Note);
  m_h_Note = -1;
  m_o_Path.clear();
}

void CT_HolderNote::sv_RemoveLeft(const std::string& o_SetFile)
{
  const std::string o_Path = so_NotePath(o_SetFile);
  const int h = sh_Open(o_Path, O_RDWR | O_NOFOLLOW);
  if (h < 0)
    return;
  // The lock is taken, not only tested: a holder that opens the note
  // meanwhile cannot lock it and writes none, so no live note is removed.
  // (Locks of open file descriptions meet this process's own note too.)
  struct flock so = so_FirstByte(F_WRLCK);
  struct stat so_Mine
  {
  }, so_Named{};
  if (::fcntl(h, F_OFD_SETLK, &so) == 0 && ::fstat(h, &so_Mine) == 0 && ::lstat(o_Path.c_str(), &so_Named) == 0 &&
      so_Mine.st_dev == so_Named.st_dev && so_Mine.st_ino == so_Named.st_ino)
    ::unlink(o_Path.c_str());
  ::close(h);
}

std::string CT_HolderNote::so_ReadHolder(const std::string& o_SetFile)
{
  const int h = sh_Open(so_NotePath(o_SetFile), O_RDONLY);
  if (h < 0)
    return {};
  struct flock so = so_FirstByte(F_WRLCK);
  std::string o_Clause;
  if (::fcntl(h, F_OFD_GETLK, &so) == 0 && so.l_type != F_UNLCK)
  {
    std::vector<char> ac(sn_MaxBytes);
    const ssize_t i = ::pread(h, ac.data(), ac.size(), 0);
    if (i > 0)
      o_Clause = so_Describe(std::string_view(ac.data(), static_cast<size_t>(i)));
  }
  ::close(h);
  return o_Clause;
}

std::string CT_HolderNote::so_Describe(std::string_view o_Bytes)
{
  if (o_Bytes.size() > sn_MaxBytes)
    o_Bytes = o_Bytes.substr(0, sn_MaxBytes);
  const size_t n_End = o_Bytes.find('\n');
  if (n_End == std::string_view::npos)
    return {};
  o_Bytes = o_Bytes.substr(0, n_End);
  std::vector<std::string_view> ao;
  for (size_t n = 0;;)
  {
    const size_t n_Tab = o_Bytes.find('\t', n);
    ao.push_back(o_Bytes.substr(n, n_Tab == std::string_view::npos ? std::string_view::npos : n_Tab - n));
    if (n_Tab == std::string_view::npos)
      break;
    n = n_Tab + 1;
  }
  if (ao.size() != 5 || ao[0] != so_Magic || ao[2].size() != 1 || ao[2][0] < '1' || ao[2][0] > '5' || ao[4].empty() ||
      ao[4].size() > 10 || ao[4].find_first_not_of("0123456789") != std::string_view::npos)
    return {};
  const std::string o_User = so_Clean(ao[1]);
  std::string o_Clause = o_User.empty() ? std::string("a user without a name") : o_User;
  o_Clause += " at level ";
  o_Clause += ao[2][0];
  o_Clause += " (";
  o_Clause += qccz_LevelWord(ao[2][0]);
  o_Clause += ")";
  const std::string o_Program = so_Clean(ao[3]);
  if (!o_Program.empty())
    o_Clause += " in " + o_Program;
  o_Clause += ", process ";
  o_Clause += ao[4];
  return o_Clause;
}

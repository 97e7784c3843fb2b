// Reading the files of /proc/<pid> in tests that look for the processes they
// started. A process may end between the folder's listing and the read; its
// files then fail with ESRCH, which the standard streams report by throwing
// from inside the read. Here a file that cannot be read whole is empty.
#pragma once

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace link_test
{
inline std::string so_ReadProcFile(const std::string& o_Path)
{
  std::string o;
  const int i_File = ::open(o_Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (i_File < 0)
    return o;
  char ac_Buffer[4096];
  for (;;)
  {
    const ssize_t n = ::read(i_File, ac_Buffer, sizeof ac_Buffer);
    if (n < 0)
    {
      o.clear();
      break;
    }
    if (n == 0)
      break;
    o.append(ac_Buffer, static_cast<size_t>(n));
  }
  ::close(i_File);
  return o;
}
}  // namespace link_test

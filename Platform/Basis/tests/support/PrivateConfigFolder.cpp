// Linked into every test program, fuzz corpus replayer and benchmark
// (cmake/QuelixBuild.cmake): before anything else of the program runs, the
// process gets a configuration folder of its own, so that nothing a test
// writes through the settings (the registry store, the user settings)
// reaches the user's. XDG_CONFIG_HOME names a fresh folder under the
// temporary folder, which child processes inherit and which the process
// removes as it exits; a test that needs another folder sets its own. A
// program started by one of these (QUELIX_PRIVATE_CONFIG set) keeps the
// folder it was given.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
struct st_PrivateConfigFolder
{
  st_PrivateConfigFolder()
  {
    if (std::getenv(sqccz_Marker) != nullptr)
      return;
    std::string o_Template = (std::filesystem::temp_directory_path() / "qlx-config-XXXXXX").string();
    if (::mkdtemp(o_Template.data()) == nullptr)
    {
      std::perror("a private configuration folder");
      std::abort();
    }
    ::setenv("XDG_CONFIG_HOME", o_Template.c_str(), 1);
    ::setenv(sqccz_Marker, "1", 1);
    o_Folder = o_Template;
  }
  ~st_PrivateConfigFolder()
  {
    // A child forked without a new program leaves its parent's folder.
    if (o_Folder.empty() || ::getpid() != i_Owner)
      return;
    std::error_code o_Ignored;
    std::filesystem::remove_all(o_Folder, o_Ignored);
  }
  static constexpr const char* sqccz_Marker = "QUELIX_PRIVATE_CONFIG";
  std::string o_Folder;
  pid_t i_Owner = ::getpid();
};

// First of the program's own objects: before any that could read settings.
__attribute__((init_priority(101))) st_PrivateConfigFolder so_Folder;
}  // namespace

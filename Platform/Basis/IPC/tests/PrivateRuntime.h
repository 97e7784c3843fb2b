// A link folder of a test's own: XDG_RUNTIME_DIR points at a folder of the
// test while the object lives, so tests run in parallel never meet each
// other's endpoints (nor another program's services), and the variable is
// put back as it was afterwards (unset if it was unset). Made without a
// folder, it makes a fresh one and removes it at the end; given a folder
// (inside the test's own, which the test removes), it makes it if missing,
// owner-only as a runtime folder must be. Not thread-safe: it changes the
// process's environment.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace link_test
{
class CT_PrivateRuntime
{
public:
  CT_PrivateRuntime()
  {
    std::string o_Template = (std::filesystem::temp_directory_path() / "link-test-XXXXXX").string();
    if (mkdtemp(o_Template.data()) != nullptr)
      o_Path = o_Template;
    m_b_Remove = true;
    v_Point();
  }
  explicit CT_PrivateRuntime(const std::string& o_Folder) : o_Path(o_Folder)
  {
    std::error_code o_Ignored;
    std::filesystem::create_directories(o_Path, o_Ignored);
    std::filesystem::permissions(o_Path, std::filesystem::perms::owner_all, o_Ignored);
    v_Point();
  }
  ~CT_PrivateRuntime()
  {
    if (m_b_HadOld)
      setenv("XDG_RUNTIME_DIR", m_o_Old.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    std::error_code o_Ignored;
    if (m_b_Remove && !o_Path.empty())
      std::filesystem::remove_all(o_Path, o_Ignored);
  }
  CT_PrivateRuntime(const CT_PrivateRuntime&) = delete;
  CT_PrivateRuntime& operator=(const CT_PrivateRuntime&) = delete;

  std::string o_Path;  // empty when it could not be made

private:
  void v_Point()
  {
    const char* qccz_Old = std::getenv("XDG_RUNTIME_DIR");
    m_b_HadOld = qccz_Old != nullptr;
    if (m_b_HadOld)
      m_o_Old = qccz_Old;
    setenv("XDG_RUNTIME_DIR", o_Path.c_str(), 1);
  }

  bool m_b_Remove = false;
  bool m_b_HadOld = false;
  std::string m_o_Old;
};
}  // namespace link_test

// qlx-settings-dump run as a process over a settings folder of its own.
#include "GUI/Shell/LVSettings.h"

#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Tool and test share one settings folder: the child finds it through its environment, CT_Registry
// in this process through sv_SetConfigFolder. What one side stores the other reads, so a test can
// change options in-process and look at them with the tool.
class SettingsDump : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    // The folder the tool finds through XDG_CONFIG_HOME, used in-process too.
    CT_Registry::sv_SetConfigFolder((m_o_Folder / "MORVEX" / "Quelix").c_str());
  }
  void TearDown() override
  {
    // The config folder is static state that outlives the fixture, so it is reset before the base
    // tears down.
    CT_Registry::sv_SetConfigFolder("");
    FileTestFolder::TearDown();
  }

  // Runs the tool; its exit status, and its standard output in *po_Out.
  int i_Run(const std::vector<std::string>& ao_Arguments, std::string* po_Out) const
  {
    const std::string o_OutFile = o_Path("dump.out");
    std::vector<std::string> ao_Argv = {QUELIX_SETTINGS_DUMP};
    ao_Argv.insert(ao_Argv.end(), ao_Arguments.begin(), ao_Arguments.end());
    std::vector<char*> apc_Argv;
    // By reference, since the pointers must stay inside ao_Argv's own strings, which may not
    // change until the spawn.
    for (std::string& o : ao_Argv)
      apc_Argv.push_back(o.data());
    apc_Argv.push_back(nullptr);
    // The child gets these two variables and nothing of the tester's environment. In an
    // AddressSanitizer build a leak makes its exit status nonzero.
    std::string o_Config = "XDG_CONFIG_HOME=" + m_o_Folder.string();
    std::string o_Asan = "ASAN_OPTIONS=detect_leaks=1";
    char* apc_Env[] = {o_Config.data(), o_Asan.data(), nullptr};

    posix_spawn_file_actions_t o_Actions;
    posix_spawn_file_actions_init(&o_Actions);
    // O_TRUNC because a test runs the tool several times, and a shorter output must not keep the
    // tail of a longer one.
    posix_spawn_file_actions_addopen(&o_Actions, 1, o_OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&o_Actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t i_Pid = 0;
    const int i_Spawned = posix_spawn(&i_Pid, apc_Argv[0], &o_Actions, nullptr, apc_Argv.data(), apc_Env);
    posix_spawn_file_actions_destroy(&o_Actions);
    if (i_Spawned != 0)
      return -1;
    int i_Status = 0;
    // Waiting comes before the read, or the file could be half written.
    waitpid(i_Pid, &i_Status, 0);
    *po_Out = so_ReadFile(o_OutFile);
    // A tool ended by a signal gives -1, like a failed spawn; no real exit status (0 to 255) can
    // equal it.
    return WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : -1;
  }

  static size_t sn_Lines(const std::string& o_Text, const std::string& o_Part)
  {
    size_t n = 0;
    for (size_t n_At = o_Text.find(o_Part); n_At != std::string::npos; n_At = o_Text.find(o_Part, n_At + 1))
      ++n;
    return n;
  }
};

TEST_F(SettingsDump, PrintsTheDefaultsThenTheProgramsChangesThenResets)
{
  std::string o_Out;
  ASSERT_EQ(i_Run({}, &o_Out), 0);
  const size_t n_Settings = CT_LV_Settings(CT_LV_Settings::es_ReadOnly).ao_Describe().size();
  EXPECT_EQ(sn_Lines(o_Out, "  [default]\n"), n_Settings) << o_Out;
  EXPECT_NE(o_Out.find("Options\\MaxHits = 5  [default]\n"), std::string::npos);
  EXPECT_NE(o_Out.find("Options\\MeasurementSysten = 0  [default]\n"), std::string::npos);
  EXPECT_NE(o_Out.find("TranslationMemory\\ALIGN! = ALIGN!;PARVOL!  [default]\n"), std::string::npos);
  // Looking writes nothing.
  ASSERT_EQ(i_Run({}, &o_Out), 0);
  EXPECT_EQ(sn_Lines(o_Out, "  [default]\n"), n_Settings);

  {  // the program runs, the translator changes options, the program closes
    // The object stores its values as it ends, hence the block.
    CT_LV_Settings o;
    o.n_MaxHits = 9;
    o.i_WindowLeft = -4;
    o.v_SetUserID(CT_UString(u"田中"));
  }
  ASSERT_EQ(i_Run({}, &o_Out), 0);
  EXPECT_NE(o_Out.find("Options\\MaxHits = 9  [stored]\n"), std::string::npos) << o_Out;
  EXPECT_NE(o_Out.find("Last Session\\X = -4  [stored]\n"), std::string::npos);
  EXPECT_NE(o_Out.find("Options\\Userid = 田中  [stored]\n"), std::string::npos);
  // MinMatch was never changed, yet it is stored: the closing object writes its defaults too.
  EXPECT_NE(o_Out.find("Options\\MinMatch = 70  [stored]\n"), std::string::npos);

  // 90 is no zoom the settings accept, so the tool shows the default in use and marks the entry
  // refused.
  CT_AppProfile::sb_WriteProfileInt("Options", "Zoom", 90);
  ASSERT_EQ(i_Run({}, &o_Out), 0);
  EXPECT_NE(o_Out.find("Options\\Zoom = 100  [refused]\n"), std::string::npos);

  // Reset also replaces the refused 90, so Zoom turns from refused to stored.
  ASSERT_EQ(i_Run({"--reset"}, &o_Out), 0);
  EXPECT_NE(o_Out.find("Options\\MaxHits = 5  [stored]\n"), std::string::npos) << o_Out;
  EXPECT_NE(o_Out.find("Options\\Zoom = 100  [stored]\n"), std::string::npos);
  EXPECT_NE(o_Out.find("Options\\Userid =   [stored]\n"), std::string::npos);
}

TEST_F(SettingsDump, RefusesAWrongCommandLine)
{
  std::string o_Out;
  EXPECT_EQ(i_Run({"--rest"}, &o_Out), 2);
  EXPECT_EQ(i_Run({"--reset", "now"}, &o_Out), 2);
  EXPECT_EQ(i_Run({"--help"}, &o_Out), 0);
  EXPECT_NE(o_Out.find("usage: qlx-settings-dump"), std::string::npos);
}
}  // namespace

// A trademark check (qlx-batch --mode trademark, with the glossary served
// in its own process) killed at random points while it writes documents
// back: every document is either its original bytes or exactly what a
// whole run makes of it, and the next run leaves no temporary file behind.
#include "BatchTestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr unsigned sn_Documents = 6;
constexpr unsigned sn_Paragraphs = 30;

class TrademarkKill : public BatchFixture
{
protected:
  void SetUp() override
  {
    BatchFixture::SetUp();
    // The tool opens the TM itself.
    m_o_Set.v_DeleteAll();
    std::filesystem::create_directories(m_o_Folder / "run");
    m_o_OldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", (m_o_Folder / "run").c_str(), 1);
    sv_WriteFile(o_Path("glossary.tsv"), "1\tAcme\t\t1\t1\t\tA\tArial\tOWNER\tAcme Corp.\n2\tQwertronic\t\t1\t1\t\n");
    for (unsigned n = 0; n < sn_Documents; ++n)
    {
      std::vector<std::string> ao;
      for (unsigned n_Paragraph = 0; n_Paragraph < sn_Paragraphs; ++n_Paragraph)
        ao.push_back("Document " + std::to_string(n) + " names Acme and Frobnix" + std::to_string(n_Paragraph) +
                     " beside Qwertronic in paragraph " + std::to_string(n_Paragraph) + ".");
      m_ao_Originals[o_Path("doc" + std::to_string(n) + ".rtf")] = so_Document(ao);
    }
  }
  void TearDown() override
  {
    if (m_o_OldRuntime.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", m_o_OldRuntime.c_str(), 1);
    BatchFixture::TearDown();
  }

  void v_WriteOriginals() const
  {
    for (const auto& [o_Name, o_Text] : m_ao_Originals)
      sv_WriteFile(o_Name, o_Text);
  }

  // Starts the tool on every document; its pid.
  pid_t i_Start() const
  {
    std::vector<std::string> ao = {QUELIX_BATCH_TOOL, o_Path("tm"), "--log", o_Path("run.log"), "--mode", "trademark",
                                   "--glossary", o_Path("glossary.tsv"), "--user", "tina"};
    for (const auto& [o_Name, o_Text] : m_ao_Originals)
      ao.push_back(o_Name);
    const pid_t i_Child = ::fork();
    if (i_Child == 0)
    {
      std::vector<char*> apc;
      for (const std::string& o : ao)
        apc.push_back(const_cast<char*>(o.c_str()));
      apc.push_back(nullptr);
      ::freopen("/dev/null", "w", stderr);
      ::execv(apc[0], apc.data());
      ::_exit(127);
    }
    return i_Child;
  }
  static int si_Wait(pid_t i_Child)
  {
    int i_Status = 0;
    ::waitpid(i_Child, &i_Status, 0);
    return i_Status;
  }

  std::map<std::string, std::string> m_ao_Originals;
  std::string m_o_OldRuntime;
};

TEST_F(TrademarkKill, DocumentsAreOldOrNew)
{
  v_WriteOriginals();
  // A whole run: how long it takes (the kills fall within it) and what it
  // makes of each document.
  const auto o_Start = std::chrono::steady_clock::now();
  const int i_Status = si_Wait(i_Start());
  ASSERT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0) << i_Status;
  const auto n_RunMicros =
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Start).count();
  std::map<std::string, std::string> ao_Checked;
  for (const auto& [o_Name, o_Text] : m_ao_Originals)
  {
    ao_Checked[o_Name] = so_ReadFile(o_Name);
    ASSERT_NE(ao_Checked[o_Name], o_Text);
    ASSERT_NE(ao_Checked[o_Name].find(" quelixTrademark;}"), std::string::npos);
  }

  const unsigned n_Seed = std::random_device()();
  std::mt19937 o_Random(n_Seed);
  SCOPED_TRACE("seed " + std::to_string(n_Seed));
  for (unsigned n_Round = 0; n_Round < 6; ++n_Round)
  {
    v_WriteOriginals();
    const pid_t i_Child = i_Start();
    ASSERT_GT(i_Child, 0);
    ::usleep(useconds_t(std::uniform_int_distribution<long>(0, n_RunMicros)(o_Random)));
    ::kill(i_Child, SIGKILL);
    si_Wait(i_Child);
    for (const auto& [o_Name, o_Text] : m_ao_Originals)
    {
      const std::string o_Now = so_ReadFile(o_Name);
      EXPECT_TRUE(o_Now == o_Text || o_Now == ao_Checked[o_Name]) << "round " << n_Round << " " << o_Name;
    }
  }
  // The next run cleans up after the killed ones and checks every document
  // as a first run does.
  v_WriteOriginals();
  const int i_Last = si_Wait(i_Start());
  EXPECT_TRUE(WIFEXITED(i_Last) && WEXITSTATUS(i_Last) == 0) << i_Last;
  for (const auto& [o_Name, o_Text] : m_ao_Originals)
    EXPECT_EQ(so_ReadFile(o_Name), ao_Checked[o_Name]) << o_Name;
  EXPECT_EQ(ao_Temporaries(), std::vector<std::string>{});
}
}  // namespace

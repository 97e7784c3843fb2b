// A trademark check (qlx-batch --mode trademark, with the glossary served
// in its own process) killed at random points while it writes documents
// back: every document is either its original bytes or exactly what a
// whole run makes of it, and the next run leaves no temporary file behind.
#include "BatchTestSupport.h"
#include "ToolKillSupport.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"

#include <map>
#include <optional>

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
    m_o_Runtime.emplace(o_Path("run"));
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
    m_o_Runtime.reset();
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
    std::vector<std::string> ao = {QUELIX_BATCH_TOOL, o_Path("tm"), "--log",      o_Path("run.log"),
                                   "--mode",          "trademark",  "--glossary", o_Path("glossary.tsv"),
                                   "--user",          "tina"};
    for (const auto& [o_Name, o_Text] : m_ao_Originals)
      ao.push_back(o_Name);
    return si_StartTool(ao);
  }

  std::map<std::string, std::string> m_ao_Originals;
  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
};

TEST_F(TrademarkKill, DocumentsAreOldOrNew)
{
  v_WriteOriginals();
  // A whole run: how long it takes (the kills fall within it) and what it
  // makes of each document.
  int i_Status = 0;
  const long n_RunMicros = sn_TimedRun([&] { return i_Start(); }, &i_Status);
  ASSERT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0) << i_Status;
  std::map<std::string, std::string> ao_Checked;
  for (const auto& [o_Name, o_Text] : m_ao_Originals)
  {
    ao_Checked[o_Name] = so_ReadFile(o_Name);
    ASSERT_NE(ao_Checked[o_Name], o_Text);
    ASSERT_NE(ao_Checked[o_Name].find(" quelixTrademark;}"), std::string::npos);
  }

  sv_KillAtRandom(
    [&] {
      v_WriteOriginals();
      return i_Start();
    },
    n_RunMicros, 6,
    [&](unsigned n_Round) {
      for (const auto& [o_Name, o_Text] : m_ao_Originals)
      {
        const std::string o_Now = so_ReadFile(o_Name);
        EXPECT_TRUE(o_Now == o_Text || o_Now == ao_Checked[o_Name]) << "round " << n_Round << " " << o_Name;
      }
    });
  // The next run cleans up after the killed ones and checks every document
  // as a first run does.
  v_WriteOriginals();
  const int i_Last = si_WaitFor(i_Start());
  EXPECT_TRUE(WIFEXITED(i_Last) && WEXITSTATUS(i_Last) == 0) << i_Last;
  for (const auto& [o_Name, o_Text] : m_ao_Originals)
    EXPECT_EQ(so_ReadFile(o_Name), ao_Checked[o_Name]) << o_Name;
  EXPECT_EQ(ao_Temporaries(), std::vector<std::string>{});
}
}  // namespace

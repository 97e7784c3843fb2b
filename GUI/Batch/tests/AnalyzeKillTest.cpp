// An analysis (qlx-batch --mode analyse) killed at random points: the job's
// TM is only read, so it stays byte for byte as it was and the next run
// opens and reads it.
#include "BatchTestSupport.h"
#include "ToolKillSupport.h"

#include <map>

namespace
{
class AnalyseKill : public BatchFixture
{
protected:
  void SetUp() override
  {
    BatchFixture::SetUp();
    sv_Import(m_o_Set.pco_GetMainTM(), std::string(QUELIX_BATCH_TEST_DATA) + "/analyse/analyse-tm.tmx");
    ASSERT_EQ(sn_PendingError(), 0u);
    // The tool opens the TM itself.
    m_o_Set.v_DeleteAll();
    for (unsigned n = 0; n < 8; ++n)
      for (const char* qccz : {"bands", "golden-a", "golden-b", "golden-c"})
      {
        const std::string o_Name = o_Path(std::string(qccz) + "-" + std::to_string(n) + ".rtf");
        sv_WriteFile(o_Name, so_ReadFile(std::string(QUELIX_BATCH_TEST_DATA) + "/analyse/" + qccz + ".rtf"));
        m_ao_Documents.push_back(o_Name);
      }
  }

  // Starts the tool on every document, with the project TM when named; its
  // pid.
  pid_t i_Start(const std::string& o_Project = {}) const
  {
    std::vector<std::string> ao = {QUELIX_BATCH_TOOL, o_Path("tm"), "--log",  o_Path("run.log"),
                                   "--mode",          "analyse",    "--user", "tina"};
    if (!o_Project.empty())
      ao.insert(ao.end(), {"--project-tm", o_Project, "--replace-tm"});
    ao.insert(ao.end(), m_ao_Documents.begin(), m_ao_Documents.end());
    return si_StartTool(ao);
  }

  std::map<std::string, std::string> ao_TMFiles() const
  {
    std::map<std::string, std::string> ao;
    for (const char* qccz : {"tmq", "iix", "mdf", "mtf", "mwf"})
      ao[qccz] = so_ReadFile(o_Path(std::string("tm.") + qccz));
    return ao;
  }

  std::vector<std::string> m_ao_Documents;
};

TEST_F(AnalyseKill, TheTMStaysAsItWas)
{
  const std::map<std::string, std::string> ao_Before = ao_TMFiles();
  // How long a whole run takes here: the kills fall within it.
  int i_Status = 0;
  const long n_RunMicros = sn_TimedRun([&] { return i_Start(); }, &i_Status);
  ASSERT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0) << i_Status;
  EXPECT_TRUE(ao_TMFiles() == ao_Before);

  sv_KillAtRandom([&] { return i_Start(); }, n_RunMicros, 6,
                  [&](unsigned n_Round) { EXPECT_TRUE(ao_TMFiles() == ao_Before) << "round " << n_Round; });
  // The next run opens the TM and analyses every document.
  std::filesystem::remove(o_Path("run.log"));
  const int i_Last = si_WaitFor(i_Start());
  EXPECT_TRUE(WIFEXITED(i_Last) && WEXITSTATUS(i_Last) == 0) << i_Last;
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find("Analyse finished successfully!"), std::string::npos);
  EXPECT_EQ(o_Log.find("File skipped!"), std::string::npos);
  EXPECT_TRUE(ao_TMFiles() == ao_Before);
}

// The files whose names start with "$QLX" beside the TM.
std::vector<std::string> sao_Temporaries(const std::string& o_Folder)
{
  std::vector<std::string> ao;
  for (const auto& ro : std::filesystem::directory_iterator(o_Folder))
    if (ro.path().filename().string().starts_with("$QLX"))
      ao.push_back(ro.path().filename().string());
  return ao;
}

// Killed while it makes the project TM, the analysis leaves the exchange
// file that carries the TM's translations under a name of its process: the
// next analysis sweeps it away, as it leaves those of a running one alone.
TEST_F(AnalyseKill, TheProjectTMsExchangeFileIsSweptByTheNextRun)
{
  const std::string o_Folder = o_Path("");
  std::filesystem::create_directories(o_Path("out"));
  const std::string o_Project = o_Path("out/project");
  std::string o_Caught;
  pid_t i_Caught = 0;
  for (unsigned n_Try = 0; n_Try < 8 && o_Caught.empty(); ++n_Try)
  {
    const pid_t i_Child = i_Start(o_Project);
    int i_Status = 0;
    while (o_Caught.empty() && ::waitpid(i_Child, &i_Status, WNOHANG) == 0)
      for (const std::string& ro : sao_Temporaries(o_Folder))
        if (ro.ends_with(".TXT"))
        {
          ::kill(i_Child, SIGKILL);
          o_Caught = ro;
          i_Caught = i_Child;
        }
    if (!o_Caught.empty())
      si_WaitFor(i_Child);
  }
  ASSERT_FALSE(o_Caught.empty()) << "no run was caught with its exchange file";
  EXPECT_TRUE(o_Caught.starts_with("$QLX" + std::to_string(i_Caught) + "_")) << o_Caught;

  const std::string o_Live = "$QLX" + std::to_string(::getpid()) + "_0000ABCD.TXT";
  sv_WriteFile(o_Path(o_Live), "live");
  std::filesystem::remove(o_Path("run.log"));
  const int i_Last = si_WaitFor(i_Start(o_Project));
  EXPECT_TRUE(WIFEXITED(i_Last) && WEXITSTATUS(i_Last) == 0) << i_Last;
  EXPECT_EQ(sao_Temporaries(o_Folder), std::vector<std::string>{o_Live});
}
}  // namespace

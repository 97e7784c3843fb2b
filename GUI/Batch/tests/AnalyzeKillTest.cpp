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

  // Starts the tool on every document; its pid.
  pid_t i_Start() const
  {
    std::vector<std::string> ao = {QUELIX_BATCH_TOOL, o_Path("tm"), "--log",  o_Path("run.log"),
                                   "--mode",          "analyse",    "--user", "tina"};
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
}  // namespace

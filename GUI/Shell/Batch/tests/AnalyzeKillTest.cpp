// An analysis (qlx-batch --mode analyse) killed at random points: the job's
// TM is only read, so it stays byte for byte as it was and the next run
// opens and reads it.
#include "BatchTestSupport.h"

#include <chrono>
#include <csignal>
#include <map>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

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
    std::vector<std::string> ao = {QUELIX_BATCH_TOOL, o_Path("tm"), "--log", o_Path("run.log"), "--mode", "analyse",
                                   "--user", "tina"};
    ao.insert(ao.end(), m_ao_Documents.begin(), m_ao_Documents.end());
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
  const auto o_Start = std::chrono::steady_clock::now();
  const int i_Status = si_Wait(i_Start());
  ASSERT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0) << i_Status;
  const auto n_RunMicros =
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Start).count();
  EXPECT_TRUE(ao_TMFiles() == ao_Before);

  const unsigned n_Seed = std::random_device()();
  std::mt19937 o_Random(n_Seed);
  SCOPED_TRACE("seed " + std::to_string(n_Seed));
  for (unsigned n_Round = 0; n_Round < 6; ++n_Round)
  {
    const pid_t i_Child = i_Start();
    ASSERT_GT(i_Child, 0);
    ::usleep(useconds_t(std::uniform_int_distribution<long>(0, n_RunMicros)(o_Random)));
    ::kill(i_Child, SIGKILL);
    si_Wait(i_Child);
    EXPECT_TRUE(ao_TMFiles() == ao_Before) << "round " << n_Round;
  }
  // The next run opens the TM and analyses every document.
  std::filesystem::remove(o_Path("run.log"));
  const int i_Last = si_Wait(i_Start());
  EXPECT_TRUE(WIFEXITED(i_Last) && WEXITSTATUS(i_Last) == 0) << i_Last;
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find("Analyse finished successfully!"), std::string::npos);
  EXPECT_EQ(o_Log.find("File skipped!"), std::string::npos);
  EXPECT_TRUE(ao_TMFiles() == ao_Before);
}
}  // namespace

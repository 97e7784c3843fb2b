// A Clean-up run killed at random points: every document is either its
// original bytes or the whole processed result, and the next run of the
// same list leaves no temporary file behind.
#include "BatchTestSupport.h"

#include <chrono>
#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr unsigned sn_Documents = 10;
constexpr unsigned sn_Paragraphs = 60;

// The text of a document depends on its number alone, so the test can write it, write it again and
// compare against it without keeping copies.
class BatchKill : public BatchFixture
{
protected:
  std::string o_Document(unsigned n) const
  {
    // Two sentences per paragraph give 2 * 60 = 120 segments, the number b_IsWhole expects.
    std::vector<std::string> ao;
    for (unsigned n_Paragraph = 0; n_Paragraph < sn_Paragraphs; ++n_Paragraph)
      ao.push_back("Document " + std::to_string(n) + " says one thing. It says another thing in paragraph " +
                   std::to_string(n_Paragraph) + ".");
    return so_Document(ao);
  }
  std::string o_Name(unsigned n) const { return o_Path("doc" + std::to_string(n) + ".rtf"); }

  void v_RunAll()
  {
    auto po = po_Job(CT_LV_FileProcessing::es_ModeCleanUp);
    for (unsigned n = 0; n < sn_Documents; ++n)
      po->v_Add(o_Name(n));
    po->v_ProcessFiles("Clean up", false);
  }

  // A processed document reads to its end with every unit of the original.
  bool b_IsWhole(unsigned n)
  {
    RecordingListener o_Listener;
    auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse, &o_Listener);
    po->v_Add(o_Name(n));
    po->v_ProcessFiles("Analyse", false);
    // A recorded line is the code alone or the code with ":" and arguments, so the match is on the
    // prefix.
    const bool b_Skipped = std::any_of(o_Listener.ao_Lines.begin(), o_Listener.ao_Lines.end(),
                                       [](const std::string& o) { return o.rfind("1000400", 0) == 0; });
    // The exact count also catches a document cut off between paragraphs: with 59 of them it would
    // give 118, not 120.
    return sn_PendingError() == 0 && !b_Skipped && po->n_GetTaggingErrors() == 0 &&
           po->pco_GetCounter()->m_o_Job.an_Counts[st_LV_Counts::es_Segments] == 2 * sn_Paragraphs;
  }
};

TEST_F(BatchKill, DocumentsStayWholeAndLeftoversGo)
{
  m_po_Settings->i_KeepBackup = 0;
  for (unsigned n = 0; n < sn_Documents; ++n)
    sv_WriteFile(o_Name(n), o_Document(n));
  // How long a whole run takes here: the kills fall within it.
  const auto o_Start = std::chrono::steady_clock::now();
  v_RunAll();
  ASSERT_EQ(sn_PendingError(), 0u);
  const auto n_RunMicros =
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Start).count();
  // The timed run has written the documents back, so the originals are restored once here. The
  // rounds don't restore them: each starts from what the last kill left, originals and results
  // mixed.
  for (unsigned n = 0; n < sn_Documents; ++n)
    sv_WriteFile(o_Name(n), o_Document(n));

  const unsigned n_Seed = std::random_device()();
  std::mt19937 o_Random(n_Seed);
  SCOPED_TRACE("seed " + std::to_string(n_Seed));
  for (unsigned n_Round = 0; n_Round < 6; ++n_Round)
  {
    const pid_t i_Child = ::fork();
    ASSERT_GE(i_Child, 0);
    if (i_Child == 0)
    {
      // The child works on its own copy of the fixture and leaves by _exit, so it never goes on
      // into the checks below or TearDown.
      v_RunAll();
      ::_exit(0);
    }
    ::usleep(useconds_t(std::uniform_int_distribution<long>(0, n_RunMicros)(o_Random)));
    ::kill(i_Child, SIGKILL);
    // Waiting first means the child can't still be writing while the documents are read. Its
    // status is not checked, as it may have finished before the kill.
    int i_Status = 0;
    ::waitpid(i_Child, &i_Status, 0);
    for (unsigned n = 0; n < sn_Documents; ++n)
    {
      ASSERT_TRUE(std::filesystem::exists(o_Name(n))) << "round " << n_Round << " document " << n;
      // The analysis runs only when the bytes differ from the original.
      EXPECT_TRUE(so_ReadFile(o_Name(n)) == o_Document(n) || b_IsWhole(n)) << "round " << n_Round << " document " << n;
    }
  }
  v_RunAll();
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(ao_Temporaries(), std::vector<std::string>{});
  for (unsigned n = 0; n < sn_Documents; ++n)
    EXPECT_TRUE(b_IsWhole(n)) << n;
}
}  // namespace

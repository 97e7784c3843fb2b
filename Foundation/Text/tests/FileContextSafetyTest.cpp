// Writing a walked document back is safe: the output is replaced only by
// the complete new document. A write that fails (the file size limit of a
// child process) leaves the output byte for byte as it was and removes the
// temporary files; a child killed at any point of the walk or of the
// assembly leaves the output as it was or the complete new document, also
// when the output is the input.
#include "Foundation/Text/tests/FileContextFixture.h"
#include "Foundation/Text/tests/FileContextWalk.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace file_context_test;

namespace
{
// A document of many paragraphs, so that walk and assembly take a while.
std::string o_LongDocument()
{
  std::string o = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n";
  for (int n = 1; n <= 400; ++n)
    o += "\\pard Sentence number " + std::to_string(n) + " stands here. Another one follows it.\\par\n";
  return o + "}";
}

bool b_IsTemporary(const std::string& o_Name)
{
  return o_Name.size() == 14 && o_Name.compare(0, 4, "$QLX") == 0 && o_Name.compare(12, 2, ".$") == 0;
}

struct st_Setup
{
  CT_Folder o_Folder;
  std::string o_Old;       // the output's bytes before the run
  std::string o_New;       // the complete new document
  std::string o_Input, o_Output;
};

// The input, the output (old bytes; the input itself when b_Same) and the
// complete new document, made by one walk in this process.
void v_Setup(st_Setup* pso, bool b_Same)
{
  const std::string o_Document = o_LongDocument();
  pso->o_Input = pso->o_Folder.o_Path("in.rtf");
  pso->o_Output = b_Same ? pso->o_Input : pso->o_Folder.o_Path("out.rtf");
  v_WriteFile(pso->o_Input, o_Document);
  const std::string o_Scratch = pso->o_Folder.o_Path("scratch.rtf");
  so_Walk(pso->o_Input, o_Scratch, 1, v_UpperCaseTarget);
  pso->o_New = o_ReadFile(o_Scratch);
  std::filesystem::remove(o_Scratch);
  pso->o_Old = b_Same ? o_Document : std::string("the old output\r\n");
  if (!b_Same)
    v_WriteFile(pso->o_Output, pso->o_Old);
}

// Runs the translating walk in a child; the child's exit code is 0 when
// the walk and the write succeeded, 3 when an error was reported.
pid_t i_StartChild(const st_Setup& so, rlim_t n_SizeLimit)
{
  const pid_t i = ::fork();
  if (i == 0)
  {
    if (n_SizeLimit != RLIM_INFINITY)
    {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit so_Limit = {n_SizeLimit, n_SizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &so_Limit);
    }
    const st_Walk so_Walked = so_Walk(so.o_Input, so.o_Output, 1, v_UpperCaseTarget);
    ::_exit(so_Walked.n_Error != 0 ? 3 : 0);
  }
  return i;
}

std::vector<std::string> ao_Others(const CT_Folder& o_Folder, const st_Setup& so)
{
  std::vector<std::string> ao;
  for (const std::string& o : o_Folder.ao_Names())
    if (o_Folder.o_Path(o) != so.o_Input && o_Folder.o_Path(o) != so.o_Output)
      ao.push_back(o);
  return ao;
}
}  // namespace

TEST(FileContextSafeWrite, FailingWriteLeavesTheOutputAsItWas)
{
  for (const bool b_Same : {false, true})
  {
    st_Setup so;
    v_Setup(&so, b_Same);
    ASSERT_GT(so.o_New.size(), 20000u);
    // Half the document fails while the body is written during the walk;
    // all but its last bytes fails while the output is assembled.
    for (const rlim_t n_Limit : {static_cast<rlim_t>(so.o_New.size() / 2), static_cast<rlim_t>(so.o_New.size() - 2)})
    {
      SCOPED_TRACE(std::string(b_Same ? "output is the input, " : "") + "limit " + std::to_string(n_Limit));
      const pid_t i_Child = i_StartChild(so, n_Limit);
      ASSERT_GT(i_Child, 0);
      int i_Status = 0;
      ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
      ASSERT_TRUE(WIFEXITED(i_Status));
      EXPECT_EQ(WEXITSTATUS(i_Status), 3) << "the failure is reported";
      EXPECT_EQ(o_ReadFile(so.o_Output), so.o_Old) << "the output byte for byte as it was";
      EXPECT_EQ(ao_Others(so.o_Folder, so), std::vector<std::string>{}) << "the temporary files are removed";
    }
    // Without a limit the same child writes the new document.
    const pid_t i_Child = i_StartChild(so, RLIM_INFINITY);
    int i_Status = 0;
    ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
    EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
    EXPECT_EQ(o_ReadFile(so.o_Output), so.o_New);
  }
}

// A read-only output is refused (error 5) as a write open would refuse it,
// not replaced.
TEST(FileContextSafeWrite, ReadOnlyOutputIsNotReplaced)
{
  st_Setup so;
  v_Setup(&so, false);
  std::filesystem::permissions(so.o_Output, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  const st_Walk so_Walked = so_Walk(so.o_Input, so.o_Output, 1, v_UpperCaseTarget);
  EXPECT_EQ(so_Walked.n_Error, 5u);
  EXPECT_EQ(o_ReadFile(so.o_Output), so.o_Old);
  EXPECT_EQ(ao_Others(so.o_Folder, so), std::vector<std::string>{});
}

TEST(FileContextSafeWrite, KilledRunLeavesTheOldOrTheNewDocument)
{
  std::mt19937 o_Random(20261213);
  for (const bool b_Same : {false, true})
  {
    st_Setup so;
    v_Setup(&so, b_Same);
    // How long a whole run takes here.
    const auto o_Start = std::chrono::steady_clock::now();
    {
      const pid_t i_Child = i_StartChild(so, RLIM_INFINITY);
      int i_Status = 0;
      ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
      ASSERT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
    }
    const auto n_Run = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Start);
    unsigned n_Old = 0, n_New = 0;
    for (int n_Round = 0; n_Round < 24; ++n_Round)
    {
      // Back to the old output, then a run killed at a random moment
      // (some past the end of the run).
      v_WriteFile(so.o_Output, so.o_Old);
      if (b_Same)
        v_WriteFile(so.o_Input, so.o_Old);
      const pid_t i_Child = i_StartChild(so, RLIM_INFINITY);
      ASSERT_GT(i_Child, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(o_Random() % (n_Run.count() * 11 / 10 + 1)));
      ::kill(i_Child, SIGKILL);
      int i_Status = 0;
      ASSERT_EQ(::waitpid(i_Child, &i_Status, 0), i_Child);
      const std::string o_Now = o_ReadFile(so.o_Output);
      EXPECT_TRUE(o_Now == so.o_Old || o_Now == so.o_New) << "round " << n_Round << ": " << o_Now.size() << " bytes";
      n_Old += o_Now == so.o_Old;
      n_New += o_Now == so.o_New;
      for (const std::string& o : ao_Others(so.o_Folder, so))
      {
        EXPECT_TRUE(b_IsTemporary(o)) << o;
        std::filesystem::remove(so.o_Folder.o_Path(o));
      }
    }
    EXPECT_GT(n_Old, 0u);
    EXPECT_GT(n_New, 0u);
  }
}

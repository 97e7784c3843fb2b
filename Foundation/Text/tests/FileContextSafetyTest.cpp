// Writing a walked document back is safe: the output is replaced only by
// the complete new document. A write that fails (the file size limit of a
// child process) leaves the output byte for byte as it was and removes the
// temporary files; a child killed at any point of the walk or of the
// assembly leaves the output as it was or the complete new document, also
// when the output is the input.
#include "Foundation/Text/tests/FileContextFixture.h"
#include "Foundation/Text/tests/FileContextWalk.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>

#include <sys/resource.h>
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
  std::string o_Old;  // the output's bytes before the run
  std::string o_New;  // the complete new document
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

// The translating walk of a child: its end is 0 when the walk and the write
// succeeded, 3 when an error was reported.
int si_TranslatingWalk(const st_Setup& so, rlim_t n_SizeLimit)
{
  if (n_SizeLimit != RLIM_INFINITY)
  {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit so_Limit = {n_SizeLimit, n_SizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &so_Limit);
  }
  const st_Walk so_Walked = so_Walk(so.o_Input, so.o_Output, 1, v_UpperCaseTarget);
  return so_Walked.n_Error != 0 ? 3 : 0;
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
      kill_test::CT_KillChild o_Child([&] { return si_TranslatingWalk(so, n_Limit); });
      EXPECT_TRUE(o_Child.so_Wait().b_ExitedWith(3)) << "the failure is reported";
      EXPECT_EQ(o_ReadFile(so.o_Output), so.o_Old) << "the output byte for byte as it was";
      EXPECT_EQ(ao_Others(so.o_Folder, so), std::vector<std::string>{}) << "the temporary files are removed";
    }
    // Without a limit the same child writes the new document.
    kill_test::CT_KillChild o_Child([&] { return si_TranslatingWalk(so, RLIM_INFINITY); });
    EXPECT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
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

// The kill points, drawn at random for each round: inside the walk at a
// unit (the output must be the old one), from outside at a random moment
// after the last unit (the assembly and the rename: old or new), and after
// the run has ended (new). The points are counted in units, not timed, so a
// loaded machine draws the same mix.
TEST(FileContextSafeWrite, KilledRunLeavesTheOldOrTheNewDocument)
{
  enum et_Point : int
  {
    et_InTheWalk,
    et_AfterTheWalk,
    et_AfterTheEnd
  };
  constexpr char sc_LastUnit = 'u', sc_Ended = 'e';
  std::mt19937 o_Random(20261213);
  for (const bool b_Same : {false, true})
  {
    st_Setup so;
    v_Setup(&so, b_Same);
    const auto n_Units = static_cast<unsigned>(so_Walk(so.o_Input, so.o_Folder.o_Path("count.rtf"), 1).ao_Units.size());
    std::filesystem::remove(so.o_Folder.o_Path("count.rtf"));
    ASSERT_GT(n_Units, 100u);
    std::chrono::microseconds n_Assembly(20000);
    for (int n_Round = 0; n_Round < 24; ++n_Round)
    {
      // The first rounds take each point once, the end first.
      const auto e_Point = static_cast<et_Point>(n_Round < 3 ? 2 - n_Round : static_cast<int>(o_Random() % 3));
      const unsigned n_DieAt = e_Point == et_InTheWalk ? 1 + o_Random() % n_Units : 0;
      SCOPED_TRACE("round " + std::to_string(n_Round) + ", point " + std::to_string(e_Point) + ", unit " +
                   std::to_string(n_DieAt));
      // Back to the old output, then a run killed at the point.
      v_WriteFile(so.o_Output, so.o_Old);
      if (b_Same)
        v_WriteFile(so.o_Input, so.o_Old);
      kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
        unsigned n_Unit = 0;
        const st_Walk so_Walked = so_Walk(so.o_Input, so.o_Output, 1, [&](CT_RTFFileContext* pco) {
          if (++n_Unit == n_DieAt)
            kill_test::sv_DieHere();
          v_UpperCaseTarget(pco);
          if (n_Unit == n_Units)
            o_Reports.b_Send(sc_LastUnit);
        });
        if (so_Walked.n_Error != 0 || n_DieAt != 0)
          return 3;  // a failed run, or a kill point never reached
        o_Reports.b_Send(sc_Ended);
        ::pause();  // the end comes from the parent
        return 0;
      });
      char c = 0;
      if (e_Point == et_AfterTheWalk)
      {
        ASSERT_TRUE(o_Child.b_Receive(&c) && c == sc_LastUnit);
        o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % (n_Assembly.count() * 11 / 10 + 1)));
      }
      else if (e_Point == et_AfterTheEnd)
      {
        ASSERT_TRUE(o_Child.b_Receive(&c) && c == sc_LastUnit);
        const auto o_Walked = std::chrono::steady_clock::now();
        ASSERT_TRUE(o_Child.b_Receive(&c) && c == sc_Ended);
        // How long the assembly took, the span of the kills after the walk.
        n_Assembly = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - o_Walked);
        o_Child.v_Kill();
      }
      EXPECT_TRUE(o_Child.so_Wait().b_Killed);
      const std::string o_Now = o_ReadFile(so.o_Output);
      const bool b_Old = o_Now == so.o_Old, b_New = o_Now == so.o_New;
      EXPECT_TRUE(b_Old || b_New) << o_Now.size() << " bytes";
      EXPECT_TRUE(e_Point != et_InTheWalk || b_Old) << "the output is replaced only at the end";
      EXPECT_TRUE(e_Point != et_AfterTheEnd || b_New);
      // The body written during the walk has no name to leave behind.
      EXPECT_TRUE(e_Point != et_InTheWalk || ao_Others(so.o_Folder, so).empty());
      for (const std::string& o : ao_Others(so.o_Folder, so))
      {
        EXPECT_TRUE(b_IsTemporary(o)) << o;
        std::filesystem::remove(so.o_Folder.o_Path(o));
      }
    }
  }
}

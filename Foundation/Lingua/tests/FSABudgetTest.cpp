// Hostile patterns and rule lines: each builds the right automaton or fails
// in its stage with that stage's error, keeping nothing half-built; under an
// address-space cap (a child process) running out of memory fails a stage
// and never gives a smaller automaton.
#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/FSA/FSADeterminize.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/FSAOps.h"
#include "Foundation/Lingua/LinguisticTools/TokenizerParameterReader.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr unsigned sn_ParseError = 1;  // the pattern is refused by the parser
constexpr unsigned sn_Construction = CT_FSABudget::sn_StageError + CT_FSABudget::es_Construction;
constexpr unsigned sn_Elimination = CT_FSABudget::sn_StageError + CT_FSABudget::es_EpsElimination;
constexpr unsigned sn_Expansion = CT_FSABudget::sn_StageError + CT_FSABudget::es_SetExpansion;
constexpr unsigned sn_Determinization = CT_FSABudget::sn_StageError + CT_FSABudget::es_Determinization;
constexpr unsigned sn_Compilation = CT_FSABudget::sn_StageError + CT_FSABudget::es_Compilation;

std::u16string so_Repeat(std::u16string_view o, unsigned n)
{
  std::u16string o_Text;
  for (unsigned k = 0; k < n; ++k)
    o_Text += o;
  return o_Text;
}

struct st_Hostile
{
  const char16_t* qcuz_Pattern;
  bool b_Deterministic;  // else the epsilon-free NFA
  unsigned n_Code;       // 0: builds
  std::u16string o_Accept;
  std::u16string o_Reject;
  CT_FSABudget::st_Limits so_Limits = {};
};

const st_Hostile aso_Hostile[] = {
  {u"(a|b){32768}", true, sn_Construction, u"", u""},
  {u"(a|b){32768}", false, sn_Construction, u"", u""},
  {u"(a|b){4096}", true, 0, so_Repeat(u"ab", 2048), so_Repeat(u"ab", 2047) + u"a"},
  {u"(a|b){4096}", false, 0, so_Repeat(u"ba", 2048), so_Repeat(u"ab", 2048) + u"a"},
  {u"(a|b)*a(a|b){20}", true, sn_Determinization, u"", u""},
  {u"(a|b)*a(a|b){8}", true, 0, u"bbba" + so_Repeat(u"b", 8), u"bbbb" + so_Repeat(u"b", 8)},
  {u"[^a]{1024}", true, sn_ParseError, u"", u""},
  {u"[^a]{65}", false, sn_ParseError, u"", u""},
  {u"[^a]{4}", true, 0, u"bcde", u"bcda"},
  {u"(a?){1024}", true, sn_Determinization, u"", u""},
  {u"(a?){4096}", false, sn_Elimination, u"", u""},
  {u"(a?){64}", true, 0, so_Repeat(u"a", 64), so_Repeat(u"a", 65)},
  // Budgets the caller sets: every stage stops at its own limit.
  {u"(ab){600}", false, sn_Construction, u"", u"", {.n_MaxStates = 1000}},
  {u"[^a][^b]", true, sn_Expansion, u"", u"", {.n_MaxRecords = 100000}},
  {u"(a*b){10}", false, sn_Compilation, u"", u"", {.n_MaxBytes = 1000}},
};

// Builds the row's automaton. The result, when built, is compiled; else
// the sticky error's code, or sn_ParseError.
unsigned sn_Build(const st_Hostile& so, CT_CompiledFSA* pco_Compiled)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const CT_UString o_Pattern(so.qcuz_Pattern);
  CT_RX o_RX;
  if (o_RX.eo_Set(&o_Pattern, nullptr, 0) != CT_RX::es_OK)
    return sn_ParseError;
  std::unique_ptr<CT_UncompiledFSA> po_Fsa;
  if (so.b_Deterministic)
    po_Fsa.reset(CT_RX2NFA::spco_CompileDFA(&o_RX, 0, &so.so_Limits));
  else
  {
    po_Fsa = std::make_unique<CT_UncompiledFSA>();
    if (!CT_RX2NFA::sb_CompileNFA(&o_RX, po_Fsa.get(), &so.so_Limits) ||
        !CT_FSAOps::sb_EliminateEpsTransitions(po_Fsa.get(), &so.so_Limits))
    {
      EXPECT_EQ(po_Fsa->vn_NumberOfStates(), 0u) << "a failed stage keeps nothing";
      po_Fsa.reset();
    }
  }
  if (po_Fsa && pco_Compiled->b_Compile(po_Fsa.get(), &so.so_Limits))
    return 0;
  return CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
}

bool sb_Matches(const CT_CompiledFSA& o_Fsa, const std::u16string& o_Text)
{
  const CT_UString o(o_Text);
  return CT_FSAMatcher::sb_Match(&o_Fsa, &o, nullptr, nullptr, 0, nullptr);
}
}  // namespace

TEST(FSABudget, HostilePatternsBuildRightOrFailInTheirStage)
{
  for (const st_Hostile& so : aso_Hostile)
  {
    SCOPED_TRACE(std::string(CT_CString(CT_UString(so.qcuz_Pattern)).qccz_GetString()) +
                 (so.b_Deterministic ? " dfa" : " nfa"));
    CT_CompiledFSA o_Compiled;
    const unsigned n_Code = sn_Build(so, &o_Compiled);
    EXPECT_EQ(n_Code, so.n_Code);
    if (n_Code == 0 && so.n_Code == 0)
    {
      EXPECT_TRUE(sb_Matches(o_Compiled, so.o_Accept));
      EXPECT_FALSE(sb_Matches(o_Compiled, so.o_Reject));
    }
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

// Under a cap on the address space every row either builds the automaton
// that accepts and rejects as it should, or fails with a stage's error or
// the out-of-memory error; nothing escapes as an exception. The sanitizers
// reserve their shadow memory up front and report a failed allocation
// instead of returning it, so the cap is tried in builds without them.
TEST(FSABudget, UnderAnAddressSpaceCapNoWrongAutomaton)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space cap needs a build without sanitizers";
#else
  for (const rlim_t n_Cap : {rlim_t{96} << 20, rlim_t{256} << 20})
  {
    const pid_t n_Child = ::fork();
    ASSERT_GE(n_Child, 0);
    if (n_Child == 0)
    {
      const struct rlimit so_Limit = {n_Cap, n_Cap};
      ::setrlimit(RLIMIT_AS, &so_Limit);
      int n_Wrong = 0;
      for (const st_Hostile& so : aso_Hostile)
        try
        {
          CT_CompiledFSA o_Compiled;
          const unsigned n_Code = sn_Build(so, &o_Compiled);
          if (n_Code == 0)
            n_Wrong += so.n_Code != 0 || !sb_Matches(o_Compiled, so.o_Accept) || sb_Matches(o_Compiled, so.o_Reject);
          else
            n_Wrong +=
              n_Code != so.n_Code && n_Code != 8 && (n_Code <= CT_FSABudget::sn_StageError || n_Code > sn_Compilation);
        }
        catch (...)
        {
          n_Wrong += 100;
        }
      ::_exit(n_Wrong);
    }
    int i_Status = 0;
    ASSERT_EQ(::waitpid(n_Child, &i_Status, 0), n_Child);
    ASSERT_TRUE(WIFEXITED(i_Status)) << "cap " << (n_Cap >> 20) << " MB: the child died";
    EXPECT_EQ(WEXITSTATUS(i_Status), 0) << "cap " << (n_Cap >> 20) << " MB";
  }
#endif
}

namespace
{
class HostileRuleFile : public FileTestFolder
{
};
}  // namespace

TEST_F(HostileRuleFile, EachLineFailsWithItsStageError)
{
  const struct
  {
    const char* qccz_Line;
    unsigned n_Code;
  } aso_Cases[] = {
    {"dfa NUM ([^a]){1024}", 34000},
    {"dfa NUM (a?){1024}", sn_Determinization},
    {"NFA NUM (a?){4096}", sn_Elimination},
    {"dfa NUM (a?){16}", 0},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Line);
    sv_WriteFile(o_Path("rules.txt"), std::string(so.qccz_Line) + "\n");
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    CT_TokenizerParameters o_Parameters;
    CT_WinFile o_File(o_Path("rules.txt").c_str());
    const bool b_Read = CT_TokenizerParameterReader::sb_Read(&o_File, &o_Parameters) != 0;
    EXPECT_EQ(b_Read, so.n_Code == 0);
    EXPECT_EQ(b_Read ? 0u : CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), so.n_Code);
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

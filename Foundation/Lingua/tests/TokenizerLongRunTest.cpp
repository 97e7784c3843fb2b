// Long runs of one kind of character are ordinary text: a run of a million
// digits or letters is one token, and tokenizing it takes memory in
// proportion to the text, not to its square. The English tool set of the
// built resource file holds number and date transducers that read such a run
// to its end.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The number of tokens of the text, and whether the first one is the whole text.
std::pair<unsigned, bool> so_Tokenize(const CT_LinguisticTools& o_Tools, const std::u16string& o_Text)
{
  const std::unique_ptr<CT_Tokenizer> po_Tokenizer(o_Tools.pco_CreateTokenizer());
  const CT_UString o(o_Text);
  CT_StringTokenStream o_Stream(&o);
  CT_TokenArray o_Tokens;
  po_Tokenizer->n_Tokenize(&o_Tokens, &o_Stream);
  const bool b_Whole = o_Tokens.n_GetCount() > 0 && o_Tokens.pcco_GetAt(1)->vpcco_GetString()->o_GetText() == o_Text;
  return {o_Tokens.n_GetCount(), b_Whole};
}

class TokenizerLongRun : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pco_Tools = m_o_Manager.pco_Hire(CT_Language::eo_English, CT_Language::eo_SubDefault);
    ASSERT_NE(m_pco_Tools, nullptr);
  }
  void TearDown() override
  {
    if (m_pco_Tools)
      m_o_Manager.v_Fire(m_pco_Tools);
  }
  CT_LinguisticToolsManager m_o_Manager;
  CT_LinguisticTools* m_pco_Tools = nullptr;
};
}  // namespace

TEST_F(TokenizerLongRun, RunsOfDigitsAndLettersAreOneToken)
{
  for (const char16_t u : {u'7', u'x'})
  {
    const std::u16string o_Text(200000, u);
    const auto [n_Tokens, b_Whole] = so_Tokenize(*m_pco_Tools, o_Text);
    EXPECT_EQ(n_Tokens, 1u) << static_cast<char>(u);
    EXPECT_TRUE(b_Whole) << static_cast<char>(u);
  }
}

// A million digits, then a million letters, in a child whose address space
// may grow by 100 MB only. The sanitizers reserve their shadow memory up
// front and report a failed allocation instead of returning it, so the cap
// is tried in builds without them.
TEST_F(TokenizerLongRun, AMillionCharactersWithinAHundredMegabytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an address-space cap needs a build without sanitizers";
#else
  // The tool set's tables are loaded before the cap is set.
  so_Tokenize(*m_pco_Tools, u"12 ab");
  const pid_t n_Child = ::fork();
  ASSERT_GE(n_Child, 0);
  if (n_Child == 0)
  {
    // The address space held now, from the page count.
    std::ifstream o_Statm("/proc/self/statm");
    unsigned long n_Pages = 0;
    o_Statm >> n_Pages;
    const rlim_t n_Cap = rlim_t{n_Pages} * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{100} << 20);
    const struct rlimit so_Limit = {n_Cap, n_Cap};
    ::setrlimit(RLIMIT_AS, &so_Limit);
    int i_Wrong = 0;
    try
    {
      for (const char16_t u : {u'7', u'x'})
      {
        const auto [n_Tokens, b_Whole] = so_Tokenize(*m_pco_Tools, std::u16string(1000000, u));
        i_Wrong += n_Tokens != 1 || !b_Whole;
      }
    }
    catch (...)
    {
      i_Wrong = 100;
    }
    ::_exit(i_Wrong);
  }
  int i_Status = 0;
  ASSERT_EQ(::waitpid(n_Child, &i_Status, 0), n_Child);
  ASSERT_TRUE(WIFEXITED(i_Status)) << "the child died";
  EXPECT_EQ(WEXITSTATUS(i_Status), 0);
#endif
}

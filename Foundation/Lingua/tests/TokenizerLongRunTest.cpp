// Long runs of one kind of character are ordinary text: a run of a million
// digits or letters is one token, and tokenizing it takes memory in
// proportion to the text, not to its square. The English tool set of the
// built resource file holds number and date transducers that read such a run
// to its end.
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Foundation/Lingua/tests/GettextCorpus.h"
#include "Foundation/Lingua/tests/TokenTestSupport.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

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

// The committed messages joined into long texts with numbers, dates,
// placeholders, addresses, CJK and capitals between them, and a long text
// of few words (*po_Repeated, the last).
std::vector<std::u16string> sao_LongTexts(std::u16string* po_Repeated)
{
  const char* qccz_Root = std::getenv("QUELIX_TEST_DATA");
  const std::vector<std::u16string> ao_Messages = sao_ReadGettextExtract(
    std::string(qccz_Root ? qccz_Root : ".") + "/Foundation/Lingua/tests/data/gettext-corpus.txt");
  if (ao_Messages.size() < 1000)
    return {};
  const std::u16string ao_Inserts[] = {
    u"12.5 kg", u"3 May 2024", u"%s", u"{0}",        u"$HOME", u"a@b.example",        u"U.S.A.",     u"e.g.", u"NASA",
    u"10:30",   u"1,000.00",   u"--", u"\"quoted\"", u"(x)",   u"\u65E5\u672C\u8A9E", u"Stra\u00DFe"};
  std::mt19937 o_Random(56);
  std::vector<std::u16string> ao_Texts;
  std::u16string o_Text;
  for (size_t n = 0; n < ao_Messages.size(); ++n)
  {
    o_Text += ao_Messages[n];
    o_Text += o_Random() % 3 == 0 ? u" " + ao_Inserts[o_Random() % std::size(ao_Inserts)] + u" " : u" ";
    if (o_Text.size() > 20000 + o_Random() % 20000)
      ao_Texts.push_back(std::exchange(o_Text, std::u16string()));
  }
  ao_Texts.push_back(o_Text);
  // Every insert after runs of 1 to 70 words: each kind of rule at every
  // distance from the edge of the compact array's 64 slots.
  std::u16string o_Edges;
  for (unsigned n_Run = 1; n_Run <= 70; ++n_Run)
    for (const std::u16string& o_Insert : ao_Inserts)
    {
      for (unsigned n = 0; n < n_Run; ++n)
        o_Edges += u"word ";
      o_Edges += o_Insert + u" ";
    }
  ao_Texts.push_back(o_Edges);
  // Long texts of few words: all of them shared.
  po_Repeated->clear();
  while (po_Repeated->size() < 50000)
    *po_Repeated += u"The file 12 was copied to %s at 10:30. ";
  ao_Texts.push_back(*po_Repeated);
  return ao_Texts;
}

// One text through two tokenizers: each one's tokens and their description.
struct st_TwoTokenizations
{
  CT_TokenArray ao_Tokens[2];
  std::string ao_Described[2];
};

void sv_TokenizeWithBoth(const CT_UString& o_Text, CT_Tokenizer* pco_First, CT_Tokenizer* pco_Second,
                         st_TwoTokenizations* pso)
{
  CT_Tokenizer* const apco[2] = {pco_First, pco_Second};
  for (int k = 0; k < 2; ++k)
  {
    CT_StringTokenStream o_Stream(&o_Text);
    apco[k]->n_Tokenize(&pso->ao_Tokens[k], &o_Stream);
    sv_DescribeTokens(&pso->ao_Tokens[k], "", &pso->ao_Described[k]);
  }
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

// Tokens of a long input share their texts' blocks; what they hold is the
// same as without sharing, over the committed messages joined into long
// texts with numbers, dates, placeholders, addresses and capitals where a
// window of shared texts starts and ends, and a change to one token's text
// leaves the others with that text alone.
TEST_F(TokenizerLongRun, SharedTextsGiveTheSameTokens)
{
  std::u16string o_Repeated;
  const std::vector<std::u16string> ao_Texts = sao_LongTexts(&o_Repeated);
  ASSERT_GT(ao_Texts.size(), 5u);

  const std::unique_ptr<CT_Tokenizer> po_Shared(m_pco_Tools->pco_CreateTokenizer());
  const std::unique_ptr<CT_Tokenizer> po_Own(m_pco_Tools->pco_CreateTokenizer());
  po_Shared->v_SetShareFrom(0);
  po_Own->v_SetShareFrom(UINT_MAX);
  for (size_t n = 0; n < ao_Texts.size(); ++n)
  {
    SCOPED_TRACE(n);
    const CT_UString o(ao_Texts[n]);
    st_TwoTokenizations so;
    sv_TokenizeWithBoth(o, po_Shared.get(), po_Own.get(), &so);
    ASSERT_EQ(so.ao_Described[0], so.ao_Described[1]);
  }

  CT_TokenArray o_Tokens;
  const CT_UString o(o_Repeated);
  CT_StringTokenStream o_Stream(&o);
  po_Shared->n_Tokenize(&o_Tokens, &o_Stream);
  ASSERT_GT(o_Tokens.n_GetCount(), 20u);
  const CT_Token* pcco_First = o_Tokens.pcco_GetAt(1);
  ASSERT_EQ(pcco_First->vpcco_GetString()->o_GetText(), u"The");
  EXPECT_GT(pcco_First->vpcco_GetString()->n_GetUses(), 2u);
  // The array's text is the streamed string's block, not a copy.
  EXPECT_EQ(o_Tokens.pcco_GetString()->o_GetText(), o.o_GetText());
  EXPECT_EQ(o_Tokens.pcco_GetString()->o_GetText().data(), o.o_GetText().data());
  const CT_UString o_New(u"A");
  const_cast<CT_Token*>(pcco_First)->v_SetString(&o_New);
  for (unsigned n = 2; n <= o_Tokens.n_GetCount(); ++n)
    ASSERT_NE(o_Tokens.pcco_GetAt(n)->vpcco_GetString()->o_GetText(), u"A") << n;
}

// A long input's tokens held compactly are the same as the plain array's,
// every field, read once or twice; a short input is never compact. (The
// English rules group nothing: TokenizerTest tries groups.)
TEST_F(TokenizerLongRun, CompactTokensAreTheSame)
{
  std::u16string o_Repeated;
  const std::vector<std::u16string> ao_Texts = sao_LongTexts(&o_Repeated);
  ASSERT_GT(ao_Texts.size(), 5u);
  const std::unique_ptr<CT_Tokenizer> po_Compact(m_pco_Tools->pco_CreateTokenizer());
  const std::unique_ptr<CT_Tokenizer> po_Plain(m_pco_Tools->pco_CreateTokenizer());
  po_Compact->v_SetCompactFrom(1000);
  for (size_t n = 0; n < ao_Texts.size(); ++n)
  {
    SCOPED_TRACE(n);
    const CT_UString o(ao_Texts[n]);
    st_TwoTokenizations so;
    sv_TokenizeWithBoth(o, po_Compact.get(), po_Plain.get(), &so);
    ASSERT_TRUE(so.ao_Tokens[0].b_IsCompact());
    ASSERT_FALSE(so.ao_Tokens[1].b_IsCompact());
    ASSERT_EQ(so.ao_Described[0], so.ao_Described[1]);
    std::string o_Again;
    sv_DescribeTokens(&so.ao_Tokens[0], "", &o_Again);
    ASSERT_EQ(o_Again, so.ao_Described[1]);
    EXPECT_TRUE(so.ao_Tokens[0].b_IsValid());
  }

  CT_TokenArray o_Tokens;
  const CT_UString o_Short(u"The file 12 was copied to %s at 10:30.");
  CT_StringTokenStream o_Stream(&o_Short);
  po_Compact->n_Tokenize(&o_Tokens, &o_Stream);
  EXPECT_FALSE(o_Tokens.b_IsCompact());
}

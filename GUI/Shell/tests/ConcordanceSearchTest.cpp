// The concordance search over the main TM of the match fixture (31
// English-German TUs) and a background TM of ten.
#include "GUI/Shell/ConcordanceSearch.h"

#include "MatchTestSupport.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Platform/Basis/Containers/Array.h"

#include <gtest/gtest.h>

namespace
{
class ConcordanceSearch : public MatchFixture
{
protected:
  // A closed TM at the path, filled from the TMX file of the test data.
  void v_MakeTM(const std::string& o_Name, const std::string& o_Tmx, unsigned n_Primary = CT_Language::eo_German,
                unsigned n_Sub = CT_Language::eo_GermanGermany)
  {
    std::unique_ptr<CT_CountingTM> po(spco_CreateTM(o_Path(o_Name), n_Primary, n_Sub));
    ASSERT_EQ(sn_PendingError(), 0u);
    sv_Import(po.get(), std::string(QUELIX_SHELL_TEST_DATA) + "/" + o_Tmx);
    ASSERT_EQ(sn_PendingError(), 0u);
  }
  // The background TM of the set over the named file set.
  void v_SetBackground(const std::string& o_Name)
  {
    const CT_UString o_File(CT_WinFile::so_FromUtf8(o_Path(o_Name)));
    const CT_UString o_User(u"tina");
    m_o_Set.v_SetBackgroundTM(&o_File, &o_User);
  }
  CT_TranslationMemory* pco_Background() const { return m_o_Set.pco_GetBackgroundTM(); }

  unsigned n_Search(CT_ConcordanceSearch* pco, const std::u16string& o_Text, unsigned n_Minimum, unsigned n_Max = 30)
  {
    const CT_UString o(o_Text);
    return pco->n_Search(&o, n_Minimum, n_Max);
  }

  // The plain source texts of the hits, in order.
  static std::vector<std::string> ao_Sources(const CT_ConcordanceSearch& ro)
  {
    std::vector<std::string> ao;
    for (unsigned n = 1; n <= ro.n_GetHits(); ++n)
      ao.push_back(so_Utf8(ro.pcco_GetHit(n)->pcco_GetSourceTokens()->pcco_GetString()->o_GetText()));
    return ao;
  }
};

TEST_F(ConcordanceSearch, FindsTheTUsHoldingThePhraseBestFirstWithTheirMatchedWords)
{
  CT_ConcordanceSearch o(&m_o_Set, 0);
  const unsigned n = n_Search(&o, u"out of paper", 70);
  EXPECT_EQ(sn_PendingError(), 0u);
  ASSERT_GE(n, 1u);
  EXPECT_EQ(o.pco_GetSearchedTM(), pco_TM());
  EXPECT_EQ(ao_Sources(o).front(), "The printer is out of paper.");
  for (unsigned k = 1; k <= n; ++k)
  {
    // Every matched position names a source token that is a word of the text.
    const CT_Array<unsigned>* pcco = o.pcco_GetMatchTable(k);
    ASSERT_NE(pcco, nullptr);
    ASSERT_GE(pcco->n_GetCount(), 1u);
    const CT_TokenArray* pcco_Tokens = o.pcco_GetHit(k)->pcco_GetSourceTokens();
    for (unsigned p = 1; p <= pcco->n_GetCount(); ++p)
    {
      const std::string o_Word = so_Utf8(pcco_Tokens->pcco_GetAt(pcco->o_GetAt(p))->vpcco_GetString()->o_GetText());
      EXPECT_TRUE(o_Word == "out" || o_Word == "of" || o_Word == "paper") << o_Word;
    }
  }
  EXPECT_EQ(so_Utf8(o.pcco_GetText()->o_GetText()), "out of paper");
  o.v_Clear();
  EXPECT_EQ(o.n_GetHits(), 0u);
}

TEST_F(ConcordanceSearch, AsksTheFuzzyIndexTwentyBelowTheMinimumButNeverBelowZero)
{
  struct st_Case
  {
    unsigned n_Minimum;
    unsigned n_Asked;
  };
  for (const st_Case& ro : {st_Case{70, 50}, st_Case{100, 80}, st_Case{20, 0}, st_Case{10, 0}})
  {
    CT_ConcordanceSearch o(&m_o_Set, 0);
    n_Search(&o, u"the printer", ro.n_Minimum);
    EXPECT_EQ(pco_TM()->m_n_LastThreshold, ro.n_Asked) << "minimum " << ro.n_Minimum;
  }
  // A minimum below the margin still finds (an unsigned wrap would not).
  CT_ConcordanceSearch o(&m_o_Set, 0);
  EXPECT_GE(n_Search(&o, u"the printer", 10), 2u);
}

TEST_F(ConcordanceSearch, AMachineTranslationUsersPenaltyCanDropAHit)
{
  // The one TU of "mtbot" scores 100 for its own words without a penalty.
  const std::u16string o_Text = u"Restart the computer to finish the installation";
  pco_TM()->pso_GetPenalties()->n_MachineTranslation = 0;
  CT_ConcordanceSearch o(&m_o_Set, 0);
  ASSERT_GE(n_Search(&o, o_Text, 70), 1u);
  EXPECT_EQ(ao_Sources(o).front(), "Restart the computer to finish the installation.");
  // 100 - 35 = 65 is below 70: dropped; 100 - 30 = 70 stays.
  pco_TM()->pso_GetPenalties()->n_MachineTranslation = 35;
  n_Search(&o, o_Text, 70);
  for (const std::string& ro : ao_Sources(o))
    EXPECT_NE(ro, "Restart the computer to finish the installation.");
  pco_TM()->pso_GetPenalties()->n_MachineTranslation = 30;
  n_Search(&o, o_Text, 70);
  ASSERT_GE(o.n_GetHits(), 1u);
  EXPECT_EQ(ao_Sources(o).front(), "Restart the computer to finish the installation.");
}

TEST_F(ConcordanceSearch, EqualScoresKeepTheFuzzyIndexsOrder)
{
  CT_ConcordanceSearch o(&m_o_Set, 0);
  ASSERT_GE(n_Search(&o, u"Note", 70), 2u);
  const std::vector<unsigned>& an_Candidates = pco_TM()->m_an_LastCandidates;
  std::vector<size_t> an_Order;
  for (unsigned n = 1; n <= o.n_GetHits(); ++n)
  {
    const auto it = std::find(an_Candidates.begin(), an_Candidates.end(), o.pcco_GetHit(n)->n_GetReference());
    ASSERT_NE(it, an_Candidates.end());
    an_Order.push_back(static_cast<size_t>(it - an_Candidates.begin()));
  }
  // "Note two." and "Note five." hold the word alike.
  EXPECT_TRUE(std::is_sorted(an_Order.begin(), an_Order.end()));
}

TEST_F(ConcordanceSearch, WhichTMIsSearched)
{
  v_MakeTM("background", "concordance-background.tmx");
  v_MakeTM("french", "concordance-french.tmx", CT_Language::eo_French, CT_Language::eo_FrenchFrance);
  struct st_Case
  {
    const char* qccz_Name;
    const char* qccz_Background;  // file set of the background TM; null: none
    int b_BackgroundFirst;
    std::u16string o_Text;
    unsigned n_Minimum;
    const char* qccz_Searched;  // "main", "background" or null
    bool b_BackgroundOpened;
  };
  const st_Case aso_Cases[] = {
    {"main first", "background", 0, u"out of paper", 70, "main", false},
    {"background first", "background", 1, u"out of paper", 70, "background", true},
    {"background when the main TM finds nothing", "background", 0, u"daily backup", 70, "background", true},
    // The main TM gives candidates, none reaches the minimum: the search
    // ends there without an error.
    {"main candidates below the minimum", "background", 0, u"The printer is out of ink", 100, nullptr, false},
    {"background that is the main TM's file", "tm", 0, u"daily backup", 70, nullptr, false},
    {"background without the target language", "french", 0, u"daily backup", 70, nullptr, true},
    {"no background", nullptr, 0, u"daily backup", 70, nullptr, false},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    m_o_Set.v_SetBackgroundTM(nullptr, nullptr);
    if (ro.qccz_Background)
      v_SetBackground(ro.qccz_Background);
    CT_ConcordanceSearch o(&m_o_Set, ro.b_BackgroundFirst);
    const unsigned n = n_Search(&o, ro.o_Text, ro.n_Minimum);
    EXPECT_EQ(sn_PendingError(), 0u);
    const CT_TranslationMemory* pcco_Expected = !ro.qccz_Searched                         ? nullptr
                                                : std::string(ro.qccz_Searched) == "main" ? pco_TM()
                                                                                          : pco_Background();
    if (pcco_Expected)
    {
      EXPECT_GE(n, 1u);
      EXPECT_EQ(o.pco_GetSearchedTM(), pcco_Expected);
      for (unsigned k = 1; k <= n; ++k)
        EXPECT_EQ(o.pcco_GetHit(k)->pco_GetTM(), pcco_Expected);
    }
    else
      EXPECT_EQ(n, 0u);
    if (pco_Background())
    {
      EXPECT_EQ(pco_Background()->b_IsOpen(), ro.b_BackgroundOpened);
    }
  }
}

TEST_F(ConcordanceSearch, AFailingReadEndsTheSearchWithTheErrorAndNoHits)
{
  pco_TM()->m_n_ReadError = 50052;
  CT_ConcordanceSearch o(&m_o_Set, 0);
  EXPECT_EQ(n_Search(&o, u"out of paper", 70), 0u);
  EXPECT_EQ(sn_PendingError(), 50052u);
  EXPECT_EQ(o.n_GetHits(), 0u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  pco_TM()->m_n_ReadError = 0;
  // The lock was given back: the next search reads.
  EXPECT_GE(n_Search(&o, u"out of paper", 70), 1u);
}

TEST_F(ConcordanceSearch, ABackgroundTMThatCannotBeOpenedEndsTheSearchWithItsError)
{
  v_SetBackground("missing");
  CT_ConcordanceSearch o(&m_o_Set, 1);
  EXPECT_EQ(n_Search(&o, u"out of paper", 70), 0u);
  EXPECT_NE(sn_PendingError(), 0u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}
}  // namespace

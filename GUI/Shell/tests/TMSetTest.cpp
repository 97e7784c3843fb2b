// The set of open TMs: which TMs it deletes and in what order, when the main
// TM counts as open and as large, and the background TM.
#include "GUI/Shell/TMSet.h"

#include "MatchTestSupport.h"

#include <string>
#include <vector>

namespace
{
// A TM without files that writes its name into a log when deleted.
class CT_LoggedTM final : public CT_TranslationMemory
{
public:
  CT_LoggedTM(std::vector<std::string>* pao_Log, std::string o_Name)
    : CT_TranslationMemory(nullptr, &so_User()), m_pao_Log(pao_Log), m_o_Name(std::move(o_Name))
  {
  }
  ~CT_LoggedTM() override { m_pao_Log->push_back(m_o_Name); }

private:
  static const CT_UString& so_User()
  {
    static const CT_UString so(u"anna");
    return so;
  }
  std::vector<std::string>* m_pao_Log;
  std::string m_o_Name;
};
}  // namespace

TEST(TMSet, DeletesMainThenFurtherFromLastThenBackgroundEachOnce)
{
  std::vector<std::string> ao_Log;
  {
    CT_TMSet o_Set;
    o_Set.v_SetMainTM(new CT_LoggedTM(&ao_Log, "old main"));
    // Replacing the main TM deletes the old one first.
    o_Set.v_SetMainTM(new CT_LoggedTM(&ao_Log, "main"));
    EXPECT_EQ(ao_Log, std::vector<std::string>{"old main"});
    for (const char* qccz : {"first", "second", "third"})
      o_Set.v_AddTM(new CT_LoggedTM(&ao_Log, qccz));
    ao_Log.clear();
    o_Set.v_DeleteAll();
    EXPECT_EQ(ao_Log, (std::vector<std::string>{"main", "third", "second", "first"}));
    EXPECT_EQ(o_Set.pco_GetMainTM(), nullptr);
    EXPECT_EQ(o_Set.n_GetTMCount(), 0u);
    // The set deleted again (its destructor) deletes nothing twice.
    o_Set.v_SetMainTM(new CT_LoggedTM(&ao_Log, "last main"));
    o_Set.v_AddTM(new CT_LoggedTM(&ao_Log, "last further"));
    ao_Log.clear();
  }
  EXPECT_EQ(ao_Log, (std::vector<std::string>{"last main", "last further"}));
}

class TMSetFiles : public FileTestFolder
{
};

TEST_F(TMSetFiles, OpenAndBackground)
{
  CT_TMSet o_Set;
  EXPECT_FALSE(o_Set.b_IsMainTMOpen());
  EXPECT_FALSE(o_Set.b_IsMainTMLarge());  // no main TM: no row count to read

  // A TM object that was never opened is not open.
  const CT_WinFile o_Name(o_Path("tm").c_str());
  const CT_UString o_User(u"anna");
  o_Set.v_SetMainTM(new CT_TranslationMemory(&o_Name, &o_User));
  EXPECT_FALSE(o_Set.b_IsMainTMOpen());
  EXPECT_FALSE(o_Set.b_IsMainTMLarge());
  o_Set.v_SetMainTM(spco_CreateTM(o_Path("tm")));
  ASSERT_EQ(sn_PendingError(), 0u);
  EXPECT_TRUE(o_Set.b_IsMainTMOpen());
  o_Set.v_SetMainTM(nullptr);
  EXPECT_FALSE(o_Set.b_IsMainTMOpen());

  const CT_UString o_Background(o_Path16("concordance"));
  o_Set.v_SetBackgroundTM(&o_Background, &o_User);
  ASSERT_NE(o_Set.pco_GetBackgroundTM(), nullptr);
  EXPECT_FALSE(o_Set.pco_GetBackgroundTM()->b_IsOpen());
  const CT_UString o_Empty;
  o_Set.v_SetBackgroundTM(&o_Empty, &o_User);
  EXPECT_EQ(o_Set.pco_GetBackgroundTM(), nullptr);
  o_Set.v_SetBackgroundTM(&o_Background, &o_User);
  o_Set.v_SetBackgroundTM(nullptr, &o_User);
  EXPECT_EQ(o_Set.pco_GetBackgroundTM(), nullptr);
  EXPECT_EQ(sn_PendingError(), 0u);
}

// A thousand rows of fuzzy index are not large, one more is.
TEST_F(TMSetFiles, LargeAboveAThousandRows)
{
  CT_TMSet o_Set;
  CT_TranslationMemory* pco_TM = spco_CreateTM(o_Path("tm"));
  o_Set.v_SetMainTM(pco_TM);
  ASSERT_EQ(sn_PendingError(), 0u);
  const auto v_Add = [&](unsigned n) {
    CT_TURecord o(pco_TM);
    const std::string o_Source = "Item " + std::to_string(n) + " of the list is ready.";
    const std::string o_Target = "Eintrag " + std::to_string(n) + " der Liste ist fertig.";
    o.v_SetSourceSegment(o_Source.c_str());
    o.v_SetTargetSegment(o_Target.c_str());
    pco_TM->v_PartialAdd(&o);
  };
  for (unsigned n = 1; n <= CT_TMSet::sn_LargeRows; ++n)
    v_Add(n);
  pco_TM->v_FinishPartialAdds();
  ASSERT_EQ(sn_PendingError(), 0u);
  ASSERT_EQ(pco_TM->n_GetRows(), CT_TMSet::sn_LargeRows);
  EXPECT_FALSE(o_Set.b_IsMainTMLarge());
  CT_TURecord o(pco_TM);
  o.v_SetSourceSegment("One more item.");
  o.v_SetTargetSegment("Ein weiterer Eintrag.");
  pco_TM->vv_AddRecord(&o);
  ASSERT_EQ(sn_PendingError(), 0u);
  EXPECT_TRUE(o_Set.b_IsMainTMLarge());
}

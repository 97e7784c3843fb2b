// The match controller against a TM that another process changes: a TU
// found by a search and deleted by the other process before it is used
// costs only its hit when stepping to it, and is stored again when the
// translation is stored. And a run of stores killed at random points
// leaves a TM that opens, passes its checks and holds every TU whose store
// returned.
#include "MatchTestSupport.h"

#include "Platform/Basis/tests/KillHarness.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

class LumivarMatchProcess : public MatchFixture
{
protected:
  void SetUp() override
  {
    MatchFixture::SetUp();
    // Shared from now on: closed, and opened again read-write.
    m_po_Match.reset();
    m_o_Set.v_SetMainTM(nullptr);
    m_o_Set.v_SetMainTM(po_Open(u"anna").release());
    ASSERT_EQ(sn_PendingError(), 0u);
    m_po_Match = std::make_unique<CT_LumivarMatch>(m_po_Error.get(), &m_o_Set, m_po_Settings.get(), &m_o_Display);
    m_po_Match->v_SetTMSet(&m_o_Set);
  }

  std::unique_ptr<CT_CountingTM> po_Open(const std::u16string& o_User) const
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_UserName(o_User), o_NoPassword;
    auto po = std::make_unique<CT_CountingTM>(&o_Name, &o_UserName);
    po->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
    return po;
  }

  // Another process deletes the TU.
  void v_DeleteElsewhere(unsigned n_Reference) const
  {
    kill_test::CT_KillChild o_Child([&]() -> int {
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      auto po = po_Open(u"bob");
      CT_TURecord o(po.get());
      o.vv_Get(n_Reference);
      po->vv_DeleteRecord(&o);
      po->vv_Close();
      return static_cast<int>(sn_PendingError() % 200);
    });
    EXPECT_TRUE(o_Child.so_Wait().b_ExitedWith(0));
  }

  // Units of the fixture that no test deletes are all still there.
  void v_ExpectFixtureKept() const
  {
    for (const char* qccz : {"Open the file before you print it.", "The printer is out of toner.",
                             "Do you want to delete this folder?", "The disk is full."})
      EXPECT_EQ(an_TUsOf(o_Source(qccz)).size(), 1u) << qccz;
  }
};

TEST_F(LumivarMatchProcess, HitDeletedElsewhereIsDroppedWhenSteppedTo)
{
  m_po_Settings->n_MaxHits = 5;
  for (const bool b_Exact : {false, true})
  {
    SCOPED_TRACE(b_Exact ? "exact hits" : "fuzzy hits");
    // Two exact TUs of one source, or the fuzzy hits of a sentence.
    const char* qccz_Query = b_Exact ? "Press any key to start." : "The printer is out of ink.";
    if (b_Exact)
    {
      CT_TURecord o(pco_TM());
      const CT_CString o_English = o_Source(qccz_Query), o_German = o_Target("Eine Taste drücken.");
      o.v_SetSourceSegment(&o_English);
      o.v_SetTargetSegment(&o_German);
      pco_TM()->vv_AddRecord(&o);
    }
    v_Search(qccz_Query, 50);
    const CT_MatrixHits* pcco_Hits = m_po_Match->pcco_GetHits();
    const unsigned n_Hits = pcco_Hits->n_GetHits();
    ASSERT_GE(n_Hits, 2u);
    const unsigned n_Gone = pcco_Hits->n_GetReferenceAt(2);
    const unsigned n_Count = pco_TM()->n_GetTUCount();
    v_DeleteElsewhere(n_Gone);
    m_o_Display.ao_Take();

    EXPECT_FALSE(m_po_Match->b_ScrollMatch(1, nullptr));
    EXPECT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(m_po_Error->n_GetLastCode(), 6026u);
    ASSERT_EQ(pcco_Hits->n_GetHits(), n_Hits - 1);
    EXPECT_EQ(pcco_Hits->n_GetCurrent(), 1u);
    EXPECT_EQ(pcco_Hits->n_GetHit(n_Gone), 0u);
    const std::string o_Remaining = std::to_string(n_Hits - 1);
    EXPECT_EQ(m_o_Display.ao_Take(),
              (std::vector<std::string>{"1:Couldn't process TU. Probably deleted or changed "
                                        "in the meantime.",
                                        "3:Match 1 of " + o_Remaining, "buttons:" + o_Remaining}));
    EXPECT_EQ(pco_TM()->n_GetTUCount(), n_Count - 1);
    v_ExpectFixtureKept();
  }
}

TEST_F(LumivarMatchProcess, TUDeletedElsewhereIsStoredAgain)
{
  const struct
  {
    const char* qccz_English;
    const char* qccz_German;  // null: the TM's own translation
  } aso_Cases[] = {
    {"The password is too short.", "Das Passwort ist zu kurz."},
    {"Close the window.", nullptr},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_English);
    v_Search(so.qccz_English, 70);
    ASSERT_TRUE(m_po_Match->b_IsExactMatch());
    const unsigned n_Gone = m_po_Match->pcco_GetHits()->n_GetReferenceAt(1);
    const CT_CString o_Translation =
      so.qccz_German != nullptr ? o_Target(so.qccz_German)
                                : CT_CString(m_po_Match->pco_GetCurrentMatch()->pco_GetFound()->pc_GetTargetSegment());
    const unsigned n_Count = pco_TM()->n_GetTUCount();
    v_DeleteElsewhere(n_Gone);
    m_po_Match->v_StoreTranslation(&o_Translation, false);
    EXPECT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(pco_TM()->n_GetTUCount(), n_Count);
    const std::vector<unsigned> an = an_TUsOf(o_Source(so.qccz_English));
    ASSERT_EQ(an.size(), 1u);
    EXPECT_NE(an[0], n_Gone);
    EXPECT_EQ(std::string(po_Read(an[0])->pc_GetTargetSegment()), o_Translation.qccz_GetString());
    v_ExpectFixtureKept();
  }
}

namespace
{
// Sentences told apart by words: numbers are variables of the exact lookup.
std::string so_Sentence(unsigned n, const char* qccz_Frame)
{
  const std::string o_Word = {static_cast<char>('a' + n / 26 % 26), static_cast<char>('a' + n % 26)};
  return std::string(qccz_Frame) + " " + o_Word + o_Word + ".";
}
}  // namespace

class LumivarMatchKill : public LumivarMatchProcess
{
};

// A child process runs 200 stores through a controller of its own and is
// killed at a random point; every store that returned is in the TM, which
// opens and whose fuzzy index agrees with its records.
TEST_F(LumivarMatchKill, KilledStoresLoseNothingThatReturned)
{
  constexpr unsigned sn_Stores = 200;
  constexpr unsigned sn_Rounds = 3;
  m_po_Match.reset();
  m_o_Set.v_SetMainTM(nullptr);
  const unsigned n_Seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(n_Seed));
  std::mt19937 o_Random(n_Seed);
  std::vector<unsigned> an_Returned;
  unsigned n_InFlight = 0;
  for (unsigned n_Round = 0; n_Round < sn_Rounds; ++n_Round)
  {
    const unsigned n_First = n_Round * sn_Stores;
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& ro_Reporter) -> int {
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      CT_TMSet o_Set;
      o_Set.v_SetMainTM(po_Open(u"tina").release());
      CT_LV_Error o_Error(static_cast<CT_LV_StatusLine*>(nullptr));
      CT_LumivarMatch o_Match(&o_Error, &o_Set, m_po_Settings.get(), nullptr);
      o_Match.v_SetTMSet(&o_Set);
      for (unsigned n = n_First; n < n_First + sn_Stores && sn_PendingError() == 0; ++n)
      {
        const CT_CString o_English(so_Sentence(n, "Store the sentence").c_str());
        const CT_CString o_German(so_Sentence(n, "Speichere den Satz").c_str());
        o_Match.v_SetSegment(&o_English, nullptr, nullptr, nullptr);
        o_Match.v_Search(nullptr, 0);
        if (sn_PendingError() == 0)
          o_Match.v_StoreTranslation(&o_German, false);
        if (sn_PendingError() == 0)
          ro_Reporter.b_Send(n);
      }
      return static_cast<int>(sn_PendingError() % 200);
    });
    ASSERT_TRUE(o_Child.b_Started());
    // Kill after a random number of stores and a random pause.
    const unsigned n_KillAfter = std::uniform_int_distribution<unsigned>(0, sn_Stores - 1)(o_Random);
    unsigned n = 0;
    for (unsigned i = 0; i < n_KillAfter && o_Child.b_Receive(&n); ++i)
      an_Returned.push_back(n);
    o_Child.v_KillAfter(std::chrono::microseconds(std::uniform_int_distribution<unsigned>(0, 20000)(o_Random)));
    while (o_Child.b_Receive(&n))
      an_Returned.push_back(n);
    const kill_test::st_End so_End = o_Child.so_Wait();
    EXPECT_TRUE(so_End.b_Killed || so_End.b_ExitedWith(0)) << "exit " << so_End.i_Exit;

    SCOPED_TRACE("round " + std::to_string(n_Round) + ", " + std::to_string(an_Returned.size()) + " stored");
    m_o_Set.v_SetMainTM(po_Open(u"anna").release());
    ASSERT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(pco_TM()->n_CountStrayRows(), 0u);
    EXPECT_EQ(pco_TM()->n_GetRowsBehind(), 0u);
    ASSERT_EQ(sn_PendingError(), 0u);
    for (const unsigned n_Stored : an_Returned)
    {
      const std::vector<unsigned> an = an_TUsOf(CT_CString(so_Sentence(n_Stored, "Store the sentence").c_str()));
      ASSERT_EQ(an.size(), 1u) << n_Stored;
      EXPECT_EQ(std::string(po_Read(an[0])->pc_GetTargetSegment()), so_Sentence(n_Stored, "Speichere den Satz"));
    }
    // Nothing doubled; at most the store in flight at each kill beyond
    // those that returned.
    n_InFlight += so_End.b_Killed ? 1 : 0;
    EXPECT_GE(pco_TM()->n_GetTUCount(), sn_FixtureUnits + an_Returned.size());
    EXPECT_LE(pco_TM()->n_GetTUCount(), sn_FixtureUnits + an_Returned.size() + n_InFlight);
    m_o_Set.v_SetMainTM(nullptr);
  }
}

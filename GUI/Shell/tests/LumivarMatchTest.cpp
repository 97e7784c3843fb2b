// The match controller on a TM imported from TMX: the order of the exact
// and fuzzy lookups, the hits kept, what the display is asked to show and
// in which order, and stepping through the hits.
#include "MatchTestSupport.h"

#include "Foundation/Text/RTF/Model/Text.h"

#include <string>
#include <vector>

namespace
{
using t_Calls = std::vector<std::string>;
}  // namespace

class LumivarMatch : public MatchFixture
{
};

TEST_F(LumivarMatch, SearchOrder)
{
  enum et_Kind
  {
    es_None,
    es_Exact,
    es_Fuzzy
  };
  const struct st_Case
  {
    const char* qccz_Name;
    const char* qccz_Query;
    unsigned n_Minimum, n_MinMatch, n_MaxHits;
    et_Kind eo_Kind;
    bool b_AsksFuzzy;
    unsigned n_LeastHits, n_MostHits;
  } aso_Cases[] = {
    {"exact stops before the fuzzy lookup", "The printer is out of paper.", 50, 70, 5, es_Exact, false, 1, 1},
    {"fuzzy without an exact hit", "The printer is out of ink.", 50, 70, 5, es_Fuzzy, true, 2, 5},
    {"minimum 100 never fuzzy", "The printer is out of ink.", 100, 70, 5, es_None, false, 0, 0},
    {"minimum 0 takes MinMatch 100", "The printer is out of ink.", 0, 100, 5, es_None, false, 0, 0},
    {"minimum 0 takes MinMatch 50", "The printer is out of ink.", 0, 50, 5, es_Fuzzy, true, 2, 5},
    {"nothing similar", "Bananas grow on tall plants.", 50, 70, 5, es_None, true, 0, 0},
    {"MaxHits 1", "The printer is out of ink.", 50, 70, 1, es_Fuzzy, true, 1, 1},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    m_po_Settings->n_MinMatch = so.n_MinMatch;
    m_po_Settings->n_MaxHits = so.n_MaxHits;
    pco_TM()->m_n_FuzzyFinds = 0;
    const CT_CString o_Query = o_Source(so.qccz_Query);
    m_po_Match->v_SetSegment(&o_Query, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_o_Display.ao_Take(), (t_Calls{"source", "tm:-", "buttons:0", "3:-"}));
    m_po_Match->v_Search(nullptr, so.n_Minimum);
    ASSERT_EQ(sn_PendingError(), 0u);

    const unsigned n_Hits = m_po_Match->pcco_GetHits()->n_GetHits();
    EXPECT_GE(n_Hits, so.n_LeastHits);
    EXPECT_LE(n_Hits, so.n_MostHits);
    EXPECT_EQ(pco_TM()->m_n_FuzzyFinds != 0, so.b_AsksFuzzy);
    const CT_TUMatch* pcco_Match = m_po_Match->pco_GetCurrentMatch();
    const std::string o_Count = "3:Match 1 of " + std::to_string(n_Hits);
    const std::string o_Buttons = "buttons:" + std::to_string(n_Hits);
    switch (so.eo_Kind)
    {
    case es_None:
      EXPECT_EQ(m_o_Display.ao_Take(), (t_Calls{"tm:-", "info:-", "buttons:0", "1:No match!", "3:-"}));
      EXPECT_FALSE(m_po_Match->b_HasMatch());
      break;
    case es_Exact:
      EXPECT_EQ(pcco_Match->i_GetValue(), 100);
      EXPECT_TRUE(m_po_Match->b_IsExactMatch());
      EXPECT_EQ(m_o_Display.ao_Take(), (t_Calls{"tm:-", "info", "tm", o_Buttons, "1:Exact Match", o_Count}));
      break;
    case es_Fuzzy:
    {
      // The value shown is hit 1's, as the evaluation gives it.
      const int i_Value = pcco_Match->i_GetValue();
      EXPECT_GT(i_Value, 0);
      EXPECT_LT(i_Value, 100);
      EXPECT_FALSE(m_po_Match->b_IsExactMatch());
      const std::string o_Shown = "1:" + std::to_string(i_Value) + "% Fuzzy Match";
      EXPECT_EQ(m_o_Display.ao_Take(), (t_Calls{"tm:-", "info", "differences", "tm", o_Buttons, o_Shown, o_Count}));
      break;
    }
    }
    if (n_Hits != 0)
    {
      EXPECT_TRUE(m_po_Match->b_HasMatch());
      EXPECT_EQ(pcco_Match->pco_GetFound()->n_GetReference(), m_po_Match->pcco_GetHits()->n_GetReferenceAt(1));
      EXPECT_EQ(m_po_Match->pcco_GetHits()->n_GetCurrent(), 1u);
    }
  }
}

// MaxHits goes to the lookup as given; the hit list keeps at most its 50.
TEST_F(LumivarMatch, MaxHitsBoundedByTheList)
{
  const CT_CString o_Query = o_Source("Print the report.");
  for (unsigned n = 1; n <= 60; ++n)
  {
    CT_TURecord o(pco_TM());
    o.v_SetSourceSegment(&o_Query);
    const CT_CString o_Translation = o_Target("Drucken Sie den Bericht " + std::to_string(n) + ".");
    o.v_SetTargetSegment(&o_Translation);
    pco_TM()->vv_AddRecord(&o);
  }
  ASSERT_EQ(sn_PendingError(), 0u);
  for (const unsigned n_MaxHits : {1u, 5u, 50u, 500u})
  {
    SCOPED_TRACE(n_MaxHits);
    m_po_Settings->n_MaxHits = n_MaxHits;
    m_po_Match->v_SetSegment(&o_Query, nullptr, nullptr, nullptr);
    m_po_Match->v_Search(nullptr, 70);
    ASSERT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(m_po_Match->pcco_GetHits()->n_GetHits(), std::min(n_MaxHits, CT_LumivarMatch::sn_MaxHits));
    EXPECT_TRUE(m_po_Match->b_IsExactMatch());
  }
}

// "Searching...." only for a main TM of more than a thousand rows.
TEST_F(LumivarMatch, SearchingShownForALargeTMOnly)
{
  v_Search("The printer is out of paper.", 70);
  EXPECT_EQ(m_o_Display.ao_Take().at(5), "info");
  for (unsigned n = 0; n < CT_TMSet::sn_LargeRows; ++n)
  {
    CT_TURecord o(pco_TM());
    const std::string o_Text = "Line " + std::to_string(n) + " of the log was written.";
    o.v_SetSourceSegment(o_Text.c_str());
    o.v_SetTargetSegment(o_Text.c_str());
    pco_TM()->v_PartialAdd(&o);
  }
  pco_TM()->v_FinishPartialAdds();
  ASSERT_EQ(sn_PendingError(), 0u);
  m_po_Match->v_SetTMSet(&m_o_Set);
  v_Search("The printer is out of paper.", 70);
  EXPECT_EQ(m_o_Display.ao_Take().at(5), "3:Searching....");
}

TEST_F(LumivarMatch, ScrollMatch)
{
  // Before any segment: 50300.
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(1, nullptr));
  EXPECT_EQ(sn_PendingError(), 50300u);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();

  m_po_Settings->n_MaxHits = 5;
  v_Search("The printer is out of ink.", 50);
  const CT_MatrixHits* pcco_Hits = m_po_Match->pcco_GetHits();
  const unsigned n_Hits = pcco_Hits->n_GetHits();
  ASSERT_GE(n_Hits, 3u);
  const auto n_Found = [&] { return m_po_Match->pco_GetCurrentMatch()->pco_GetFound()->n_GetReference(); };
  m_o_Display.ao_Take();

  // At the first hit a step back changes nothing.
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(-1, nullptr));
  EXPECT_TRUE(m_o_Display.ao_Take().empty());
  EXPECT_EQ(pcco_Hits->n_GetCurrent(), 1u);

  ASSERT_TRUE(m_po_Match->b_ScrollMatch(2, nullptr));
  EXPECT_EQ(pcco_Hits->n_GetCurrent(), 3u);
  EXPECT_EQ(n_Found(), pcco_Hits->n_GetReferenceAt(3));
  const t_Calls ao = m_o_Display.ao_Take();
  ASSERT_EQ(ao.size(), 6u);
  EXPECT_EQ(ao[0], "differences");
  EXPECT_EQ(ao[1], "tm");
  EXPECT_EQ(ao[2], "info");
  EXPECT_EQ(ao[4], "3:Match 3 of " + std::to_string(n_Hits));
  EXPECT_EQ(ao[5], "buttons:" + std::to_string(n_Hits));

  // Step 0 reads the current hit again.
  EXPECT_TRUE(m_po_Match->b_ScrollMatch(0, nullptr));
  EXPECT_EQ(pcco_Hits->n_GetCurrent(), 3u);
  EXPECT_EQ(n_Found(), pcco_Hits->n_GetReferenceAt(3));

  // Past the last hit, by one or by more: nothing changes.
  ASSERT_TRUE(m_po_Match->b_ScrollMatch(static_cast<int>(n_Hits) - 3, nullptr));
  m_o_Display.ao_Take();
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(1, nullptr));
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(7, nullptr));
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(-100, nullptr));
  EXPECT_EQ(pcco_Hits->n_GetCurrent(), n_Hits);
  EXPECT_EQ(n_Found(), pcco_Hits->n_GetReferenceAt(n_Hits));
  EXPECT_TRUE(m_o_Display.ao_Take().empty());
  EXPECT_EQ(sn_PendingError(), 0u);

  // No hits: false.
  v_Search("Bananas grow on tall plants.", 50);
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(0, nullptr));
  EXPECT_EQ(sn_PendingError(), 0u);
}

// A hit whose record cannot be read leaves the list empty (the error
// exit), so that stepping finds nothing to step to; a record gone since the
// search costs only its hit.
TEST_F(LumivarMatch, FailedReads)
{
  pco_TM()->m_pcco_FailingList = m_po_Match->pcco_GetHits();
  pco_TM()->m_n_ReadError = 50052;
  v_Search("The printer is out of paper.", 70);
  EXPECT_EQ(sn_PendingError(), 50052u);
  EXPECT_EQ(m_po_Match->pcco_GetHits()->n_GetHits(), 0u);
  EXPECT_EQ(m_o_Display.ao_Take(), (t_Calls{"source", "tm:-", "buttons:0", "3:-", "tm:-", "info:-", "buttons:0"}));
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(0, nullptr));
  EXPECT_EQ(sn_PendingError(), 0u);

  // Another error while stepping is shown and nothing changes.
  pco_TM()->m_n_ReadError = 0;
  m_po_Settings->n_MaxHits = 5;
  v_Search("The printer is out of ink.", 50);
  const unsigned n_Hits = m_po_Match->pcco_GetHits()->n_GetHits();
  ASSERT_GE(n_Hits, 2u);
  pco_TM()->m_n_ReadError = 50052;
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(1, nullptr));
  EXPECT_EQ(m_po_Error->n_GetLastCode(), 50052u);
  EXPECT_EQ(m_po_Match->pcco_GetHits()->n_GetHits(), n_Hits);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

// Sub-segment slots: 1 to 11 are held, a higher number is refused.
TEST_F(LumivarMatch, SelectSubSegment)
{
  v_Search("The printer is out of paper.", 70);
  const CT_CString o_Note = o_Source("Note two.");
  m_o_Display.ao_Take();
  for (const unsigned n : {12u, 14u, 0u})
  {
    m_po_Match->v_SelectSubSegment(&o_Note, n);
    EXPECT_EQ(m_po_Match->n_GetSelectedSlot(), 0u) << n;
    EXPECT_EQ(m_po_Error->n_GetLastCode(), 6033u) << n;
    EXPECT_EQ(m_o_Display.ao_Take(), (t_Calls{"1:Subsegment not found. "})) << n;
  }
  EXPECT_EQ(m_po_Match->pcco_GetHits()->n_GetHits(), 1u);
  m_po_Match->v_SelectSubSegment(&o_Note, 11);
  EXPECT_EQ(m_po_Match->n_GetSelectedSlot(), 11u);
  EXPECT_EQ(m_po_Match->pcco_GetHits()->n_GetHits(), 0u);
  EXPECT_EQ(m_o_Display.ao_Take(), (t_Calls{"source", "tm:-", "buttons:0", "3:-"}));
  m_po_Match->v_Search(nullptr, 100);
  EXPECT_TRUE(m_po_Match->b_IsExactMatch());
  EXPECT_NE(m_po_Match->pco_GetCurrentMatch(), m_po_Match->pco_GetMainMatch());
  m_po_Match->v_Reset();
  EXPECT_EQ(m_po_Match->n_GetSelectedSlot(), 0u);
  EXPECT_FALSE(m_po_Match->b_HasSourceSegment());
  EXPECT_EQ(sn_PendingError(), 0u);
}

// A TM opened in place of the main TM: nothing of the controller refers to
// the TM before any more.
TEST_F(LumivarMatch, NewMainTMDropsSlotsAndHits)
{
  v_Search("The printer is out of paper.", 70);
  const CT_CString o_Note = o_Source("Note two.");
  m_po_Match->v_SelectSubSegment(&o_Note, 3);
  m_po_Match->v_Search(nullptr, 100);
  ASSERT_EQ(m_po_Match->pcco_GetHits()->n_GetHits(), 1u);
  m_o_Set.v_SetMainTM(spco_CreateTM(o_Path("other")));
  ASSERT_EQ(sn_PendingError(), 0u);
  m_po_Match->v_SetTMSet(&m_o_Set);
  EXPECT_EQ(m_po_Match->n_GetSelectedSlot(), 0u);
  EXPECT_EQ(m_po_Match->pcco_GetHits()->n_GetHits(), 0u);
  EXPECT_EQ(m_po_Match->pco_GetTM(), m_o_Set.pco_GetMainTM());
  EXPECT_FALSE(m_po_Match->b_ScrollMatch(0, nullptr));
  EXPECT_EQ(sn_PendingError(), 50300u);
}

// A TM target against the translation between a document's segment marks:
// the same items are similar, other words or a missing text are not.
TEST_F(LumivarMatch, SegmentsSimilar)
{
  const std::string o_Paper = "Im Drucker ist kein Papier.";
  const struct st_Case
  {
    const char* qccz_Name;
    const char* qccz_Document;  // stored text on the document side; null: no text
    bool b_Similar;
  } aso_Cases[] = {
    {"same words", "Im Drucker ist kein Papier.", true},
    {"other words", "Kein Papier.", false},
    {"no document text", nullptr, false},
  };
  CT_TURecord o_TM(pco_TM());
  const CT_CString o_TMTarget = o_Target(o_Paper);
  o_TM.v_SetTargetSegment(&o_TMTarget);
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    CT_TURecord o_Document(pco_TM());
    const CT_RTF_Text* pcco_Document = nullptr;
    if (so.qccz_Document != nullptr)
    {
      const CT_CString o = o_Target(so.qccz_Document);
      o_Document.v_SetTargetSegment(&o);
      pcco_Document = o_Document.pco_GetTargetText();
    }
    // The document's translation lies between its two segment positions.
    const int i_Last = pcco_Document != nullptr ? static_cast<int>(pcco_Document->n_GetItems()) - 2 : 0;
    for (const bool b_Notes : {false, true})
      EXPECT_EQ(CT_LumivarMatch::sb_SegmentsSimilar(o_TM.pco_GetTargetText(), pcco_Document, 3, i_Last, b_Notes),
                so.b_Similar);
  }
  EXPECT_FALSE(CT_LumivarMatch::sb_SegmentsSimilar(nullptr, o_TM.pco_GetTargetText(), 3, 3, false));
}

// The source pane: the segment labelled by the client, its placeable marks
// and the marks of recognised terms.
#include "GUI/Panes/OriginalWindow.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/TermWindow.h"
#include "GUI/Panes/tests/PaneTestSupport.h"

#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "TranslationMemory/TUMatch.h"

namespace
{
class SourcePaneTest : public PaneFixture
{
protected:
  void SetUp() override
  {
    PaneFixture::SetUp();
    m_o_Pane.v_Create(m_h_Top);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    m_o_Pane.v_SetWindowPos(0, 0, 400, 100, SWP_NOZORDER);
    m_o_Terms.v_Create(m_h_Top);
    m_o_Terms.v_SetGlossaria(m_po_Link.get());
    m_o_Terms.v_SetTM(m_po_TM.get());
    m_po_Found = po_AddTU("the printer is near the bank", "der Drucker steht an der Bank");
  }
  void TearDown() override
  {
    m_o_Pane.vv_Clear();
    m_po_Match.reset();
    PaneFixture::TearDown();
  }

  // A match of the document segment with the found TU; the placeables are
  // the document's tokens with these texts, in order.
  void v_Match(const char* qccz_Source, const std::vector<std::u16string>& ao_Placeables = {})
  {
    auto* pco_Found = new CT_TURecord(m_po_TM.get());
    pco_Found->vv_Get(m_po_Found->n_GetReference());
    m_po_Match = std::make_unique<CT_TUMatch>(new CT_TURecord(m_po_TM.get()), pco_Found);
    m_po_Match->pco_GetDocument()->v_SetSourceSegment(qccz_Source);
    const CT_TokenArray* pcco_Tokens = m_po_Match->pco_GetDocument()->pcco_GetSourceTokens();
    for (const std::u16string& o : ao_Placeables)
      for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
        if (pcco_Tokens->pcco_GetAt(n)->vpcco_GetString()->o_GetText() == o)
        {
          auto* pco_Item = new CT_RTF_StringItem();
          pco_Item->v_SetData(const_cast<CT_Token*>(pcco_Tokens->pcco_GetAt(n)));
          m_po_Match->pco_GetPlaceables()->v_InTakeItem(0, pco_Item);
          break;
        }
    m_o_Pane.v_SetMatch(m_po_Match.get());
    m_o_Pane.v_ShowSource();
  }
  const CT_MultiFontControl& ro_Layout() { return *m_o_Pane.pco_GetControl(); }
  // The brackets as "data:attributes" in position order.
  std::string o_Brackets()
  {
    std::string o;
    for (size_t k = 0; k < ro_Layout().n_GetPositionCount(); ++k)
    {
      const CT_MFL_Position* pcco = ro_Layout().pcco_GetPosition(k);
      const CT_MFL_Mark* pcco_Mark = pcco->pco_GetMark();
      if (pcco_Mark->e_GetKind() != CT_MFL_Mark::es_Bracket || pcco_Mark->pcco_GetFrom() != pcco)
        continue;
      o += (o.empty() ? "" : " ") + std::to_string(reinterpret_cast<uintptr_t>(pcco_Mark->pv_GetData())) + ":" +
           std::to_string(pcco_Mark->n_GetAttributes());
    }
    return o;
  }

  CT_LV_OriginalWindow m_o_Pane;
  CT_LV_TermWindow m_o_Terms{&m_o_Status};
  std::unique_ptr<CT_TURecord> m_po_Found;
  std::unique_ptr<CT_TUMatch> m_po_Match;
};

TEST_F(SourcePaneTest, PlaceablesGetBlueMarksFromOneThousandTheFirstSelected)
{
  v_Match("press F5 or F6 now");
  m_o_Pane.v_MarkPlaceables();
  EXPECT_EQ(o_Brackets(), "");

  v_Match("press F5 or F6 now", {u"F5", u"F6"});
  m_o_Pane.v_MarkPlaceables();
  EXPECT_EQ(so_Marks(ro_Layout()), "KFF0000[F5] KFF0000[F6]");
  // Placeable 1 selected (8) in group 2.
  EXPECT_EQ(o_Brackets(), "1000:10 1001:2");
  // Stepping (from no current placeable) wraps at both ends.
  for (const auto& [i_Step, s_Expected] : std::vector<std::pair<int, std::string>>{
         {1, "1000:10 1001:2"}, {1, "1000:2 1001:10"}, {1, "1000:10 1001:2"}, {-1, "1000:2 1001:10"}})
  {
    m_o_Pane.v_SelectPlaceable(static_cast<unsigned>(m_po_Match->n_MovePlaceable(i_Step)));
    EXPECT_EQ(o_Brackets(), s_Expected) << i_Step;
  }
  EXPECT_EQ(m_po_Match->i_GetCurrentPlaceable(), 2);
}

// The marks of the differences are on the screen as soon as they are set,
// as the TM pane's are: the pane is formatted and painted, not left for a
// later repaint.
TEST_F(SourcePaneTest, DifferenceMarksArePaintedAtOnce)
{
  v_Match("the printer is far from the bank");
  ASSERT_FALSE(ro_Layout().b_ToFormat());
  m_po_Match->pco_GetDiff()->v_Set(m_po_Match->pco_GetDocument()->pcco_GetSourceTokens(),
                                   m_po_Found->pcco_GetSourceTokens(), nullptr);
  m_po_Match->pco_GetDiff()->n_Diff();
  const std::string o_Before = so_Marks(ro_Layout());
  m_o_Pane.v_MarkDifferences();
  EXPECT_NE(so_Marks(ro_Layout()), o_Before);
  EXPECT_FALSE(ro_Layout().b_ToFormat());
}

TEST_F(SourcePaneTest, TheLabelNamesTheClientAndChangesOnlyWithIt)
{
  struct st_Case
  {
    int i_Client;
    const char* qccz_Label;
    bool b_Picture;  // the library has a picture of that name
  };
  for (const st_Case& ro :
       {st_Case{CT_LumivarServer::es_Word9, "Word9", false}, st_Case{CT_LumivarServer::es_Word8, "Word8", true},
        st_Case{CT_LumivarServer::es_Word8, "Word8", true}, st_Case{CT_LumivarServer::es_OLE, "OLE", true}})
  {
    ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, ro.i_Client, CT_LumivarServer::si_English));
    v_Match("press F5 now");
    EXPECT_EQ(so_Narrow(m_o_Pane.o_GetLabel().o_GetText()), ro.qccz_Label);
    const std::string o_Fields = so_Fields(ro_Layout());
    EXPECT_EQ(o_Fields.find(" L "), ro.b_Picture ? 4u : std::string::npos) << o_Fields;
    EXPECT_NE(o_Fields.find("\"press F5 now\""), std::string::npos) << o_Fields;
  }
  // Without a match the pane is empty.
  m_o_Pane.v_SetMatch(nullptr);
  m_o_Pane.v_ShowSource();
  EXPECT_EQ(ro_Layout().n_GetFieldsUsed(), 0u);
}

TEST_F(SourcePaneTest, EveryOccurrenceOfEveryListedTermGetsItsOwnRedMark)
{
  const char* qccz = "the printer is near the bank and the printer";
  v_Match(qccz);
  // "bank" is listed before "printer", which occurs twice; "cable" lists
  // nothing that passes... its only entry is filtered out, so it is listed
  // grey, but it does not occur: no mark.
  v_Recognize(u"the printer is near the bank and the printer",
              {so_Term("bank", {24, 4}, {"bank"}), so_Term("printer", {4, 7, 37, 7}, {"printer"}),
               so_Term("cable", {}, {"cable"})});
  m_o_Pane.v_MarkTerms(m_po_Link.get(), &m_o_Terms);
  EXPECT_EQ(so_Marks(ro_Layout()), "K0000FF[printer] K0000FF[bank] K0000FF[printer]");
  // Bank's first mark is selected (the first made), top group.
  EXPECT_EQ(o_Brackets(), "2:1 1:9 2:1");
  m_o_Pane.v_SelectTermMark(2);
  EXPECT_EQ(o_Brackets(), "2:9 1:1 2:9");

  // Which entries are listed: "bank" passes the filter (two of its three
  // equal entries do), so only those two; "cable" does not, so its
  // filtered-out entry, grey.
  ASSERT_EQ(m_o_Terms.n_GetEntries(), 4u);
  std::vector<std::pair<unsigned, unsigned>> ao;
  for (unsigned n = 1; n <= 4; ++n)
    ao.emplace_back(m_o_Terms.pcso_GetEntry(n)->n_Term, m_o_Terms.pcso_GetEntry(n)->n_Index);
  EXPECT_EQ(ao, (std::vector<std::pair<unsigned, unsigned>>{{1, 1}, {1, 3}, {2, 1}, {3, 1}}));
  EXPECT_EQ(so_Fields(*m_o_Terms.pco_GetControl()).find("\"cable\"g") != std::string::npos, true);
}
}  // namespace

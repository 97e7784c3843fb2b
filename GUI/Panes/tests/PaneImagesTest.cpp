// The panes and a concordance window as pictures, at 96 dpi with the pinned
// fonts, against their reference images (GoldenImage.h).
#include "GUI/Shell/ConcordanceSearch.h"
#include "GUI/Panes/ConcordanceWindow.h"
#include "GUI/Panes/MemoryWindow.h"
#include "GUI/Panes/OriginalWindow.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/TermWindow.h"
#include "GUI/Panes/tests/GoldenImage.h"
#include "GUI/Panes/tests/PaneTestSupport.h"

#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "TranslationMemory/TUMatch.h"

namespace
{
// Draws the controls of real panes into memory pictures and hands these to sb_MatchesGolden under
// a name. The fixture takes the fake font backend of its base out of force for the test and puts
// it back before the base is torn down. Each control is drawn on a part of its own and then copied
// to its row of the sheet, so several panes can share one reference. When the comparison answers
// true, a reference was written and nothing was compared, and the test reports itself as skipped.
constexpr int si_Width = 400, si_PaneHeight = 90;

class PaneImagesTest : public PaneFixture
{
protected:
  void SetUp() override
  {
    // Must come first: the next line uses m_pco_Previous, which the base's setup fills.
    PaneFixture::SetUp();
    m_pco_Fake = CT_FontBackend::spco_SetBackend(m_pco_Previous);  // the pinned fonts
  }
  void TearDown() override
  {
    // The reverse of SetUp: the base finds its fake backend in force again when it cleans up.
    CT_FontBackend::spco_SetBackend(m_pco_Fake);
    PaneFixture::TearDown();
  }
  // A memory DC over a white picture of the size.
  struct st_Picture
  {
    st_Picture(int i_Width, int i_Height)
      : h_DC(CreateCompatibleDC(nullptr)), h_Bitmap(CreateCompatibleBitmap(nullptr, i_Width, i_Height))
    {
      // A new memory DC holds a bitmap of one pixel, so the real one has to be selected before
      // anything is drawn.
      SelectObject(h_DC, h_Bitmap);
      const RECT so{0, 0, i_Width, i_Height};
      // A new bitmap has no defined content; the white fill makes the places a control leaves
      // unpainted the same in every run.
      FillRect(h_DC, &so, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~st_Picture()
    {
      // The DC goes first, because a bitmap should not be deleted while it is still selected into
      // one.
      DeleteDC(h_DC);
      DeleteObject(h_Bitmap);
    }
    // A copy would delete the same DC and bitmap a second time.
    st_Picture(const st_Picture&) = delete;
    st_Picture& operator=(const st_Picture&) = delete;
    HDC h_DC;
    HBITMAP h_Bitmap;
  };
  // Draws the control into the picture at the row.
  static void sv_DrawInto(CT_MultiFontControl* pco, const st_Picture& ro, int y, int i_Height)
  {
    st_Picture o_Part(si_Width, i_Height);
    const RECT so{0, 0, si_Width, i_Height};
    pco->v_Draw(o_Part.h_DC, &so);
    // The control draws from 0, 0 and only the copy moves it down: with y 90 and height 90 it
    // fills rows 90 to 179.
    BitBlt(ro.h_DC, 0, y, si_Width, i_Height, o_Part.h_DC, 0, 0, SRCCOPY);
  }

  // The concordance window of the main TM's hits for the text, drawn and
  // compared with its reference; true when the reference was written
  // instead. The TM goes into a set of its own and is deleted with it.
  bool b_ConcordanceMatches(const char16_t* qcuz_Text, unsigned n_Hits, int i_Height, const std::string& o_Name)
  {
    CT_TMSet o_Set;
    // m_po_TM is null from here on, so a test has to add its TUs before it calls this.
    o_Set.v_SetMainTM(m_po_TM.release());
    CT_ConcordanceSearch o_Search(&o_Set, 0);
    const CT_UString o_Text(qcuz_Text);
    EXPECT_EQ(o_Search.n_Search(&o_Text, 70, 30), n_Hits);
    auto* pco_Window = new CT_ConcordanceWindow(1, 0);
    pco_Window->v_Create(m_h_Top, &o_Search);
    bool b_Update = false;
    // EXPECT and not ASSERT, as the function returns a value; the test for null below then still
    // lets the set be emptied.
    EXPECT_NE(pco_Window->h_GetWindow(), nullptr);
    if (pco_Window->h_GetWindow() != nullptr)
    {
      pco_Window->pco_GetTUList()->v_Resize(si_Width, i_Height);
      st_Picture o_Sheet(si_Width, i_Height);
      sv_DrawInto(pco_Window->pco_GetTUList()->pco_GetControl(), o_Sheet, 0, i_Height);
      b_Update = sb_MatchesGolden(o_Sheet.h_DC, si_Width, i_Height, o_Name);
      DestroyWindow(pco_Window->h_GetWindow());
    }
    // Comes after DestroyWindow, so the TM outlives the window that shows its hits.
    o_Set.v_DeleteAll();
    return b_Update;
  }

  CT_FontBackend* m_pco_Fake = nullptr;
};

TEST_F(PaneImagesTest, TheThreePanesForAFuzzyHitWithAFootnotePlaceablesAndTerms)
{
  bool b_Update = false;
  {
    ASSERT_TRUE(m_po_Server->b_SetClient(CT_LumivarServer::sn_FirstVersion, CT_LumivarServer::es_Word8,
                                         CT_LumivarServer::si_English));
    auto po_Found = po_AddTU("the printer is near the bank", "der Drucker steht an der Bank");
    auto* pco_Found = new CT_TURecord(m_po_TM.get());
    // The match gets a record of its own, read again by reference; po_Found stays with the test
    // and supplies tokens for the comparison.
    pco_Found->vv_Get(po_Found->n_GetReference());
    CT_TUMatch o_Match(new CT_TURecord(m_po_TM.get()), pco_Found);
    CT_TURecord* pco_Document = o_Match.pco_GetDocument();
    // Differs from the stored "the printer is near the bank" by the footnote and the words after
    // the colon, which makes the hit a fuzzy one.
    pco_Document->v_SetSourceSegment("the printer1{\\footnote 1 see the manual} is near the bank: press F5 or F6");
    // Tokens are numbered from 1 to n_GetCount(). The loops compare whole token texts and hand
    // over F5 before F6.
    const CT_TokenArray* pcco_Tokens = pco_Document->pcco_GetSourceTokens();
    for (const char16_t* qcuz : {u"F5", u"F6"})
      for (unsigned n = 1; n <= pcco_Tokens->n_GetCount(); ++n)
        if (pcco_Tokens->pcco_GetAt(n)->vpcco_GetString()->o_GetText() == qcuz)
        {
          auto* pco_Item = new CT_RTF_StringItem();
          pco_Item->v_SetData(const_cast<CT_Token*>(pcco_Tokens->pcco_GetAt(n)));
          o_Match.pco_GetPlaceables()->v_InTakeItem(0, pco_Item);
        }
    o_Match.pco_GetDiff()->v_Set(pcco_Tokens, po_Found->pcco_GetSourceTokens(), nullptr);
    // Has to run before v_MarkDifferences, which marks what this comparison finds.
    o_Match.pco_GetDiff()->n_Diff();

    CT_LV_OriginalWindow o_Source;
    CT_LV_MemoryWindow o_TM;
    CT_LV_TermWindow o_Terms(&m_o_Status);
    o_Source.v_Create(m_h_Top);
    o_TM.v_Create(m_h_Top, nullptr, 1);
    o_Terms.v_Create(m_h_Top);
    o_Terms.v_SetGlossaria(m_po_Link.get());
    o_Terms.v_SetTM(m_po_TM.get());
    // All three panes may lie on the same spot, since their controls are drawn into pictures and
    // not read from the screen.
    for (CT_LV_Window* pco : {static_cast<CT_LV_Window*>(&o_Source), static_cast<CT_LV_Window*>(&o_TM),
                              static_cast<CT_LV_Window*>(&o_Terms)})
      pco->v_SetWindowPos(0, 0, si_Width, si_PaneHeight, SWP_NOZORDER);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());

    // The panes get the match by address; it is declared before them and so is destroyed after
    // them.
    o_Source.v_SetMatch(&o_Match);
    o_Source.v_ShowSource();
    o_Source.v_MarkDifferences();
    o_Source.v_MarkPlaceables();
    o_TM.v_SetMatch(&o_Match);
    o_TM.v_ShowMatch(1);
    const std::u16string o_Text(pcco_Tokens->pcco_GetString()->o_GetText());
    // Offsets come from the tokens' string and not from the RTF segment, whose footnote markup
    // would shift "bank"; "printer" is found at 4, after "the ".
    const auto f_At = [&o_Text](std::u16string_view o) { return static_cast<uint16_t>(o_Text.find(o)); };
    v_Recognize(
      o_Text, {so_Term("printer", {f_At(u"printer"), 7}, {"printer"}), so_Term("bank", {f_At(u"bank"), 4}, {"bank"})});
    o_Source.v_MarkTerms(m_po_Link.get(), &o_Terms);
    o_Terms.n_GetTerm(0, nullptr);

    // Three rows of 90 make 270: source at 0, TM at 90, terms at 180.
    st_Picture o_Sheet(si_Width, 3 * si_PaneHeight);
    sv_DrawInto(o_Source.pco_GetControl(), o_Sheet, 0, si_PaneHeight);
    sv_DrawInto(o_TM.pco_GetControl(), o_Sheet, si_PaneHeight, si_PaneHeight);
    sv_DrawInto(o_Terms.pco_GetControl(), o_Sheet, 2 * si_PaneHeight, si_PaneHeight);
    b_Update = sb_MatchesGolden(o_Sheet.h_DC, si_Width, 3 * si_PaneHeight, "panes-fuzzy-hit");
    o_Source.vv_Clear();
    o_TM.vv_Clear();
  }
  if (b_Update)
    GTEST_SKIP() << "reference image written";
}

TEST_F(PaneImagesTest, AConcordanceWindowOfFiveHits)
{
  // Six TUs, five hits: "a red house in the wood" counts although it lacks the exact phrase, "a
  // blue car" does not.
  for (const char* qccz : {"the red house is big", "the red house is small", "the red house is old",
                           "a red house in the wood", "the red house of my friend", "a blue car"})
    po_AddTU(qccz, "ein Haus");
  if (b_ConcordanceMatches(u"the red house", 5, 240, "concordance-five-hits"))
    GTEST_SKIP() << "reference image written";
}

// A Japanese TU in the concordance window: its target drawn in the TM's
// font of Japanese (the TM's target font over the stored segment).
TEST_F(PaneImagesTest, AJapaneseTUInAConcordanceWindow)
{
  m_po_TM.reset();
  const CT_WinFile o_Name(o_Path("tm-ja").c_str());
  const CT_UString o_User(u"anna");
  // b_ConcordanceMatches takes its TM from m_po_TM, so the Japanese one has to replace the
  // fixture's there.
  m_po_TM = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
  tm_test::sv_CreateEnglishTM(m_po_TM.get(), CT_Language::eo_Japanese, CT_Language::eo_SubDefault);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  po_AddTU("the red house", "\x90\xd4\x82\xa2\x89\xc6");
  if (b_ConcordanceMatches(u"red house", 1, 60, "concordance-japanese"))
    GTEST_SKIP() << "reference image written";
}
}  // namespace

// The Fonts page of the TM setup sheet, driven by control id.
#include "Dialogs/tests/SheetTMSetupTestSupport.h"

#include "Dialogs/SheetTMSetupFonts.h"

namespace
{
using N = CT_PageTMFonts;
constexpr auto es_Fonts = CT_SheetTMSetup::es_Fonts;
}  // namespace

// The labels depend on two things, the client in the context and the target language of the TM, so
// each case sets both before the sheet runs.
TEST_F(SheetTMSetupTest, FontsLabelsFollowWordPerfectAndTheTarget)
{
  struct st_Case
  {
    int i_Client;
    unsigned n_Primary, n_Sub;
    const char16_t* qcuz_Source;
    const char16_t* qcuz_Target;
  };
  const unsigned n_Russian = CT_Language::eo_Russian, n_Greek = 8, n_German = CT_Language::eo_German;
  // Client 1 gives the WordPerfect and ISO labels. The WordPerfect label is on the target for
  // German, but on the source for Russian and Greek. Clients 0 and 2 give the plain labels
  // whatever the target.
  const st_Case kao_Cases[] = {
    {1, n_Russian, 1, u"&WordPerfect Font", u"&ISO Font"},
    {1, n_Greek, 1, u"&WordPerfect Font", u"&ISO Font"},
    {1, n_German, CT_Language::eo_GermanGermany, u"&ISO Font", u"&WordPerfect Font"},
    {2, n_Russian, 1, u"&Source Font", u"&Target Font"},
    {0, n_German, CT_Language::eo_GermanGermany, u"&Source Font", u"&Target Font"},
  };
  for (const st_Case& ro_Case : kao_Cases)
  {
    v_MakeTM(ro_Case.n_Primary, ro_Case.n_Sub);
    m_so_Context.i_Client = ro_Case.i_Client;
    i_Run([&](CT_SheetDriver& ro) {
      ro.h_Show(es_Fonts);
      EXPECT_EQ(ro.o_Text(N::si_SourceLabel), ro_Case.qcuz_Source) << ro_Case.i_Client << " " << ro_Case.n_Primary;
      EXPECT_EQ(ro.o_Text(N::si_TargetLabel), ro_Case.qcuz_Target) << ro_Case.i_Client << " " << ro_Case.n_Primary;
    });
    m_po_TM.reset();
  }
}

// Default fonts, font pairs and the check box are edited in one pass and read back from the files.
// A second run then opens the sheet on the stored pairs and deletes them.
TEST_F(SheetTMSetupTest, FontsEditsEndInTheFiles)
{
  v_MakeTM();
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Fonts);
              // The indexes chosen below refer to this list: 0 is "Arial", 1 "Courier New", 2
              // "DejaVu Sans" and 3 "Times New Roman".
              EXPECT_EQ(ro.ao_Items(N::si_SourceFonts),
                        (std::vector<std::u16string>{u"Arial", u"Courier New", u"DejaVu Sans", u"Times New Roman"}));
              EXPECT_FALSE(ro.b_Enabled(N::si_Delete));
              ro.v_Type(N::si_SourceDefault, u"Times New Roman");
              // A font that is not installed is kept as typed, cut to 31.
              ro.v_TypeCombo(N::si_TargetDefault, u"Frutiger Next Condensed Medium Italic");
              ro.v_Choose(N::si_SourceFonts, 1);
              ro.v_Choose(N::si_TargetFonts, 3);
              ro.v_Click(N::si_Add);
              EXPECT_TRUE(ro.b_Enabled(N::si_Delete));
              // The same pair again, then one before it.
              ro.v_Click(N::si_Add);
              ro.v_Choose(N::si_SourceFonts, 0);
              ro.v_Choose(N::si_TargetFonts, 2);
              ro.v_Click(N::si_Add);
              // A repeated pair is kept as a second entry, unlike a repeated project password. The
              // pair added last comes first, so the list is sorted and not in the order of entry.
              EXPECT_EQ(ro.ao_Items(N::si_Pairs),
                        (std::vector<std::u16string>{u"Arial\t-->\tDejaVu Sans", u"Courier New\t-->\tTimes New Roman",
                                                     u"Courier New\t-->\tTimes New Roman"}));
              // Choosing a pair selects its two fonts.
              ro.v_Choose(N::si_Pairs, 1);
              // The sources were last set to 0 and the targets to 2, so 1 and 3 can only come from
              // choosing the pair.
              EXPECT_EQ(ro.n_Send(N::si_SourceFonts, LB_GETCURSEL, 0, 0), 1);
              EXPECT_EQ(ro.n_Send(N::si_TargetFonts, LB_GETCURSEL, 0, 0), 3);
              ro.n_Send(N::si_OtherFonts, BM_SETCHECK, BST_CHECKED, 0);
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply(2);
  v_Reopen();
  const st_TMSetup* pcso = m_po_TM->pcso_GetSetup();
  EXPECT_EQ(std::u16string(pcso->so_Source.au_Font), u"Times New Roman");
  // The cut falls right after the blank that follows "Medium", the 31st character, and that blank
  // is kept.
  EXPECT_EQ(std::u16string(pcso->aso_Targets[0].au_Font), u"Frutiger Next Condensed Medium ");
  // Sources and targets are two maps read side by side, where the same position in both makes a
  // pair. The double "Courier New" must therefore stay, or the later pairs would no longer line
  // up.
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetSourceFonts()),
            (std::vector<std::u16string>{u"Arial", u"Courier New", u"Courier New"}));
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetTargetFonts()),
            (std::vector<std::u16string>{u"DejaVu Sans", u"Times New Roman", u"Times New Roman"}));
  EXPECT_EQ(pcso->n_FixedTargetFont, 1u);
  // Deleting every pair disables Delete again.
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Fonts);
    // Delete is enabled as soon as the page opens with stored pairs, before any is chosen.
    EXPECT_TRUE(ro.b_Enabled(N::si_Delete));
    // No pair is chosen between the clicks, so after each deletion the page itself has to select
    // the next one.
    for (int i = 0; i < 3; ++i)
      ro.v_Click(N::si_Delete);
    EXPECT_TRUE(ro.ao_Items(N::si_Pairs).empty());
    EXPECT_FALSE(ro.b_Enabled(N::si_Delete));
  });
}

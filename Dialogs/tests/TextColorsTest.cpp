// The text colours dialog: what OK and Cancel write, the suggestion, and
// the sample's fields for the chosen colours.
#include "Dialogs/TextColors.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include "Foundation/Interface/MultiFont/LayoutFields.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Locale/FontManager.h"

#include <gtest/gtest.h>

namespace
{
using CT_Colors = CT_Scripted<CT_DialogColors>;
using D = CT_DialogColors;

// All three colours start at index 0, so any other stored index must come from the dialog. The
// colours are list indices, not RGB values.
class TextColorsTest : public TMOptionsTest
{
protected:
  void SetUp() override
  {
    TMOptionsTest::SetUp();
    m_po_Settings->n_SourceColor = 0;
    m_po_Settings->n_ExactTargetColor = 0;
    m_po_Settings->n_FuzzyTargetColor = 0;
  }
  // Runs the dialog with f as its script on the fixture's settings and returns its result, 1 after
  // OK and 0 after Cancel.
  INT_PTR i_Run(const std::function<void(CT_Colors&)>& f)
  {
    CT_Colors o(f, nullptr, nullptr, m_po_Settings.get());
    return o.b_Dialog();
  }
  // A click on a list entry: the selection by code, then the notification
  // the click sends.
  static void sv_Choose(CT_Colors& ro, unsigned n_Id, unsigned n_Index)
  {
    // CB_SETCURSEL does not send CBN_SELCHANGE by itself, so the dialog would not learn of the new
    // selection without the command that follows.
    ro.n_Send(static_cast<int>(n_Id), CB_SETCURSEL, n_Index, 0);
    ro.n_Command(n_Id, CBN_SELCHANGE);
  }
  static LRESULT si_Selected(const CT_Colors& ro, unsigned n_Id)
  {
    return ro.n_Send(static_cast<int>(n_Id), CB_GETCURSEL, 0, 0);
  }
  // The order is source, exact target, fuzzy target, and the expected arrays of the tests rely on
  // it.
  std::array<uint32_t, 3> an_Stored() const
  {
    return {m_po_Settings->n_SourceColor, m_po_Settings->n_ExactTargetColor, m_po_Settings->n_FuzzyTargetColor};
  }
};

TEST_F(TextColorsTest, OkWritesTheChosenColoursAndCancelNothingEvenAfterTheSuggestion)
{
  EXPECT_EQ(i_Run([](CT_Colors& ro) {
              // With 17 entries the valid indices run from 0 to 16; the sample's test picks 16,
              // the last one.
              EXPECT_EQ(ro.n_Send(D::sn_Exact, CB_GETCOUNT, 0, 0), 17);
              EXPECT_EQ(sao_Items(ro.h_GetWindow(), D::sn_Fuzzy)[12], u"Dark Magenta");
              // The suggestion selects 2, 11 and 14 in the lists. After Cancel the settings must
              // still hold three zeros, so the button may change the selections but not the
              // settings.
              ro.b_Press(D::sn_Suggestion);
              EXPECT_EQ(si_Selected(ro, D::sn_Source), 2);
              EXPECT_EQ(si_Selected(ro, D::sn_Exact), 11);
              EXPECT_EQ(si_Selected(ro, D::sn_Fuzzy), 14);
              EXPECT_TRUE(ro.b_Press(IDCANCEL));
            }),
            0);
  EXPECT_EQ(an_Stored(), (std::array<uint32_t, 3>{0, 0, 0}));

  // A choice made after the suggestion replaces just its own entry: 2, 11 and 14 become 2, 11 and
  // 6.
  EXPECT_EQ(i_Run([](CT_Colors& ro) {
              ro.b_Press(D::sn_Suggestion);
              sv_Choose(ro, D::sn_Fuzzy, 6);
              EXPECT_TRUE(ro.b_Press(IDOK));
            }),
            1);
  EXPECT_EQ(an_Stored(), (std::array<uint32_t, 3>{2, 11, 6}));
}

// The fields in order: plain text in Arial and its colour, the markers in
// Courier New, Dark Magenta and raised by 2; index 0 draws black.
TEST_F(TextColorsTest, TheSampleShowsTheMarkersAndTheChosenColours)
{
  struct st_Field
  {
    // For a line break the other three members are not compared.
    std::u16string o_Text;  // "\n": the line break
    std::u16string o_Face;
    COLORREF n_Colour;
    int i_Position;
  };
  const COLORREF n_Black = RGB(0, 0, 0), n_Blue = RGB(0, 0, 255), n_DarkGreen = RGB(0, 128, 0);
  const COLORREF n_LightGrey = RGB(192, 192, 192), n_Marker = RGB(128, 0, 128);
  // The sample holds one segment with a 100 marker, whose target has the exact colour, and after
  // the break one with a 90 marker, whose target has the fuzzy colour. Both sources share the
  // source colour, and the sentences outside the markers stay black.
  const std::vector<st_Field> aso_Expected = {
    {u"This sentence has been skipped. ", u"Arial", n_Black, 0},
    {u"{0>", u"Courier New", n_Marker, 2},
    {u"This English sentence is difficult to translate.", u"Arial", n_Blue, 0},
    {u"<}100{>", u"Courier New", n_Marker, 2},
    {u"Dieser deutsche Satz ist schwer zu übersetzen.", u"Arial", n_DarkGreen, 0},
    {u"<0}", u"Courier New", n_Marker, 2},
    {u"\n", u"", 0, 0},
    {u"{0>", u"Courier New", n_Marker, 2},
    {u"This English sentence is hard to translate.", u"Arial", n_Blue, 0},
    {u"<}90{>", u"Courier New", n_Marker, 2},
    {u"Dieser deutsche Satz ist schwer zu übersetzen.", u"Arial", n_LightGrey, 0},
    {u"<0}", u"Courier New", n_Marker, 2},
    {u"This sentence still has to be translated.", u"Arial", n_Black, 0},
  };
  i_Run([&](CT_Colors& ro) {
    // Index 2 draws blue, 11 dark green and 16 light grey. Three different colours are chosen so
    // that a mix-up of the lists would show in the fields.
    sv_Choose(ro, D::sn_Source, 2);
    sv_Choose(ro, D::sn_Exact, 11);
    sv_Choose(ro, D::sn_Fuzzy, 16);
    const CT_MultiFontControl* pcco = ro.pcco_GetSample();
    ASSERT_NE(pcco, nullptr);
    // The additional field is the paragraph field in front. The 13 expected entries therefore need
    // 14 fields.
    ASSERT_EQ(pcco->n_GetFieldsUsed(), aso_Expected.size() + 1);
    // The field is first taken as the base type, then dynamic_cast tests its real kind and gives
    // null for another one.
    const auto* pcco_Paragraph =
      dynamic_cast<const CT_MFL_ParagraphField*>(static_cast<const CT_MFL_Field*>(pcco->pv_GetField(1)));
    ASSERT_NE(pcco_Paragraph, nullptr);
    EXPECT_EQ(pcco_Paragraph->n_GetTopDistance(), 10u);
    EXPECT_EQ(pcco_Paragraph->i_GetLeftMargin(), 5);
    EXPECT_EQ(pcco_Paragraph->i_GetRightMargin(), 5);
    for (size_t n = 0; n < aso_Expected.size(); ++n)
    {
      SCOPED_TRACE(n);
      const st_Field& so = aso_Expected[n];
      // Fields count from 1 and the first is the paragraph, so entry 0 of the table is field 2 and
      // entry 12 is field 14.
      const auto* pcco_Field = static_cast<const CT_MFL_Field*>(pcco->pv_GetField(static_cast<unsigned>(n + 2)));
      if (so.o_Text == u"\n")
      {
        EXPECT_NE(dynamic_cast<const CT_MFL_BreakField*>(pcco_Field), nullptr);
        // A break field has no text, font or colour to compare.
        continue;
      }
      const auto* pcco_Text = dynamic_cast<const CT_MFL_TextField*>(pcco_Field);
      ASSERT_NE(pcco_Text, nullptr);
      EXPECT_EQ(std::u16string(pcco_Text->pcco_GetText()->o_GetText()), so.o_Text);
      EXPECT_EQ(pcco_Text->n_GetTextColor(), so.n_Colour);
      EXPECT_EQ(pcco_Text->i_GetPosition(), so.i_Position);
      // The font is dereferenced in the next line, so a null must end the check here.
      ASSERT_NE(pcco_Text->pcco_GetNormFont(), nullptr);
      EXPECT_EQ(std::u16string(pcco_Text->pcco_GetNormFont()->rco_GetFace().o_GetText()), so.o_Face);
    }
    ro.b_Press(IDCANCEL);
  });
}
}  // namespace

// The info pane: its system-field lines, a TU's values and named lines, the
// TU's information written run-on and as paragraphs, and the popup.
#include "GUI/Panes/InfoWindow.h"
#include "GUI/Panes/tests/TUListTestSupport.h"

#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"

namespace
{
// Compares what the info pane and the popup show with TUs built in the fixture's TM. SetUp
// measures the labels and creates the pane, po_RichTU fills a TU, and o_Pane dumps the pane's
// control as one string of paragraphs and texts that the tests compare whole or search. Expected
// dates come from o_Date and expected margins from sn_GetLabelWidth, so neither is written out as
// a fixed value. The run-on and paragraph forms are written to controls of their own.
class InfoWindowTest : public TUListFixture
{
protected:
  void SetUp() override
  {
    TUListFixture::SetUp();
    m_po_Pane = std::make_unique<CT_LV_InfoWindow>();
    CT_LV_InfoWindow::sv_MeasureLabels(CT_LV_InfoWindow::sn_AllFields);
    m_po_Pane->v_Create(m_h_Top, static_cast<COLORREF>(-1));
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  // The pane was created under m_h_Top, so it goes before the base fixture is torn down.
  void TearDown() override
  {
    m_po_Pane.reset();
    TUListFixture::TearDown();
  }
  // A TU with every system field set, two attributes and a text field.
  std::unique_ptr<CT_TURecord> po_RichTU(const char* qccz_Source)
  {
    auto po = po_AddTU(qccz_Source);
    const CT_UString o_Domain(u"Domain"), o_Client(u"Client"), o_Note(u"Note");
    // The attributes, their values and the text field are made known to the TM first; the TU then
    // refers to the attributes by name and to the text field by the number n_AddTextField
    // returned.
    m_po_TM->n_AddAttributeValue(m_po_TM->n_AddAttribute(&o_Domain),
                                 &static_cast<const CT_String&>(CT_UString(u"Law")));
    m_po_TM->n_AddAttributeValue(m_po_TM->n_AddAttribute(&o_Client),
                                 &static_cast<const CT_String&>(CT_UString(u"ACME")));
    const CT_UString o_User(u"anna");
    po->n_SetSystemField(16, &o_User);
    po->n_SetSystemField(32, &o_User);
    const unsigned n_Note = m_po_TM->n_AddTextField(&o_Note);
    po->v_SetAttributeValue(&o_Domain, &static_cast<const CT_String&>(CT_UString(u"Law")), true);
    po->v_SetAttributeValue(&o_Client, &static_cast<const CT_String&>(CT_UString(u"ACME")), true);
    po->b_SetTextField(&static_cast<const CT_String&>(CT_UString(u"checked")), n_Note);
    // The three dates lie an hour apart, so a value shown on the wrong line gives a different
    // text.
    po->n_SetSystemField(1, sn_Created);
    po->n_SetSystemField(2, sn_Created + 3600);
    po->n_SetSystemField(4, sn_Created + 7200);
    po->n_SetSystemField(8, 7);
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    return po;
  }
  // A null separator gives the date alone; with ", " the time follows it. The expected text comes
  // from CT_Time itself, so these tests check which date is shown and not how a date is written.
  std::string o_Date(unsigned n, const char* qccz_Separator) const
  {
    CT_UString o;
    CT_Time::sv_Format(&o, n, qccz_Separator, CT_Time::sn_FORMAT_STANDARD);
    return so_Narrow(o.o_GetText());
  }
  // In the dump, "P1/1" is a paragraph whose second number is its left margin: labels stand at 1,
  // values at the label width.
  std::string o_Pane() const { return so_Fields(*m_po_Pane->pco_GetControl()); }

  static constexpr unsigned sn_Created = 1700000000;
  std::unique_ptr<CT_LV_InfoWindow> m_po_Pane;
};

// 63 is 1+2+4+8+16+32, all six fields. The lines do not follow the bits: Usage is bit 8 but comes
// last, after both user names. With no TU shown, each value is a single space.
TEST_F(InfoWindowTest, MasksGiveTheirLinesInTheFixedOrder)
{
  m_po_Pane->v_SetSystemFields(0);
  EXPECT_EQ(o_Pane(), "");
  m_po_Pane->v_SetSystemFields(63);
  const std::string o_W = std::to_string(CT_LV_InfoWindow::sn_GetLabelWidth());
  std::string o_Expected;
  for (const char* qcc : {"Created on:", "Created by:", "Changed on:", "Changed by:", "Last Used:", "Usage:"})
    o_Expected += std::string(o_Expected.empty() ? "" : " ") + "P1/1 \"" + qcc + "\" P0/" + o_W + " \" \"";
  EXPECT_EQ(o_Pane(), o_Expected);
  EXPECT_GT(CT_LV_InfoWindow::sn_GetLabelWidth(), 5u);
  // 64 is the first bit past the six fields and has no label.
  EXPECT_EQ(CT_LV_InfoWindow::sn_GetSystemFieldLabel(64), 0u);
}

TEST_F(InfoWindowTest, ATUsValuesAndNamedLinesReplaceThePreviousOnes)
{
  auto po_First = po_RichTU("first");
  auto po_Second = po_AddTU("second");
  po_Second->n_SetSystemField(1, sn_Created + 60);
  // Bits 1 and 8 choose the creation date and the usage count; the other system fields of the rich
  // TU must stay out, while its attributes and text field appear without any bit.
  m_po_Pane->v_SetSystemFields(1 | 8);
  const std::string o_W = std::to_string(CT_LV_InfoWindow::sn_GetLabelWidth());
  // DisplayTime off: the date alone.
  m_po_Pane->v_ShowTU(po_First.get(), false);
  // The first named line has P5/1 where the other labels have P1/1, which sets the group apart
  // from the system fields.
  EXPECT_EQ(o_Pane(), "P1/1 \"Created on:\" P0/" + o_W + " \"" + o_Date(sn_Created, nullptr) +
                        "\" P1/1 \"Usage:\" P0/" + o_W + " \"7\" P5/1 \"Domain: \" P0/" + o_W +
                        " \"Law\" P1/1 \"Client: \" P0/" + o_W + " \"ACME\" P1/1 \"Note: \" P0/" + o_W +
                        " \"checked\"");
  // DisplayTime on, and a TU without named lines: the first TU's lines go.
  m_po_Pane->v_ShowTU(po_Second.get(), true);
  const std::string o_Pane2 = o_Pane();
  EXPECT_EQ(o_Pane2.find("Domain"), std::string::npos) << o_Pane2;
  EXPECT_NE(o_Pane2.find(o_Date(po_Second->n_GetSystemField(1), ", ")), std::string::npos) << o_Pane2;
  // Makes sure the expected text really holds the separator; otherwise the check above could pass
  // with the date alone.
  EXPECT_NE(o_Date(po_Second->n_GetSystemField(1), ", ").find(", "), std::string::npos);
}

TEST_F(InfoWindowTest, ADateNeverSetShowsEmpty)
{
  // An imported TU with a creation date and no change or use date.
  auto po = po_AddTU("imported");
  po->n_SetSystemField(1, sn_Created);
  // Zero stands for a date that was never set.
  po->n_SetSystemField(2, 0u);
  po->n_SetSystemField(4, 0u);
  m_po_Pane->v_SetSystemFields(63);
  const std::string o_W = std::to_string(CT_LV_InfoWindow::sn_GetLabelWidth());
  for (const bool b_Time : {false, true})
  {
    m_po_Pane->v_ShowTU(po.get(), b_Time);
    const std::string o = o_Pane();
    EXPECT_NE(o.find("\"Created on:\" P0/" + o_W + " \"" + o_Date(sn_Created, b_Time ? ", " : nullptr) + "\""),
              std::string::npos)
      << o;
    // The label stays, with the same single space a pane without a TU shows.
    for (const char* qcc : {"Changed on:", "Last Used:"})
      EXPECT_NE(o.find(std::string("\"") + qcc + "\" P0/" + o_W + " \" \""), std::string::npos) << qcc << " " << o;
    // A zero formatted as seconds since the epoch would come out as a date around 1970.
    EXPECT_EQ(o.find("1970"), std::string::npos) << o;
  }
}

// Each label starts a line of its own at the left margin, whatever the
// pane's width: a short value ("anna") leaves room on its line that the
// next label must not run into.
TEST_F(InfoWindowTest, EveryLabelStartsALineOfItsOwn)
{
  auto po = po_RichTU("rich");
  m_po_Pane->v_SetSystemFields(CT_LV_InfoWindow::sn_AllFields);
  m_po_Pane->v_ShowTU(po.get(), true);
  CT_MultiFontControl* pco = m_po_Pane->pco_GetControl();
  ASSERT_NE(pco, nullptr);
  const unsigned n_Label = CT_LV_InfoWindow::sn_GetLabelWidth();
  // From half a label, too narrow for the label itself, to six labels, where a short value leaves
  // much room on its line.
  for (const unsigned n_Width : {n_Label / 2, n_Label + 40, 2 * n_Label, 6 * n_Label})
  {
    SCOPED_TRACE(n_Width);
    const HDC h_DC = pco->h_GetDC();
    // The lines looked up below are those of the last formatting, so each width needs its own
    // v_Size and v_Format.
    pco->v_Size(h_DC, n_Width, 400);
    pco->v_Format(h_DC);
    int n_Labels = 0;
    // Fields count from 1 and each step looks at a pair, n - 1 and n, so the loop starts at 2.
    for (unsigned n = 2; n <= pco->n_GetFieldsUsed(); ++n)
    {
      const auto* pcco_Paragraph = pco_AsParagraphField(static_cast<const CT_MFL_Field*>(pco->pv_GetField(n - 1)));
      const auto* pcco_Text = pco_AsTextField(static_cast<const CT_MFL_Field*>(pco->pv_GetField(n)));
      // A label is a text right after a paragraph with left margin 1; value paragraphs have the
      // label width there and are passed over.
      if (pcco_Paragraph == nullptr || pcco_Text == nullptr || pcco_Paragraph->i_GetLeftMargin() != 1)
        continue;
      ++n_Labels;
      const CT_MFL_Line* pcco_Line = pco->pcco_FindLine(n, 0);
      ASSERT_NE(pcco_Line, nullptr);
      // The line that holds the label's first character must begin with the label's field; a label
      // run into the line before would give a smaller field number.
      EXPECT_EQ(pcco_Line->n_FromField, n) << so_Narrow(pcco_Text->pcco_GetText()->o_GetText());
      EXPECT_EQ(pco->n_GetFieldXFromOffset(pcco_Line, pcco_Text), 1u);
    }
    // Also keeps the loop from passing without having found a label.
    EXPECT_EQ(n_Labels, 9);  // six system fields, two attributes, a text field
    pco->v_ReleaseDC(h_DC);
  }
}

TEST_F(InfoWindowTest, WritesATUsInformationRunOnAndAsParagraphs)
{
  auto po = po_RichTU("rich");
  const std::string o_D1 = o_Date(sn_Created, ", "), o_D2 = o_Date(sn_Created + 3600, ", "),
                    o_D4 = o_Date(sn_Created + 7200, ", ");
  CT_MultiFontControl o_Control(nullptr);
  // Mode 0 writes one paragraph: each value is followed by spaces that part it from the next
  // label, two after an attribute and three after the rest.
  CT_LV_InfoWindow::sv_WriteTUInfo(po.get(), &o_Control, 0, nullptr);
  EXPECT_EQ(
    so_Fields(o_Control),
    "P0/0 \"Created on: \"g \"" + o_D1 + "   \" \"Created by: \"g \"anna   \" \"Changed on: \"g \"" + o_D2 +
      "   \" \"Changed by: \"g \"anna   \" \"Last Used: \"g \"" + o_D4 +
      "   \" \"Usage: \"g \"7   \" \"Domain: \"g \"Law  \" \"Client: \"g \"ACME  \" \"Note: \"g \"checked   \"");

  CT_MultiFontControl o_Paragraphs(nullptr);
  // Mode 1 gives each label and each value a paragraph, so the parting spaces are gone.
  CT_LV_InfoWindow::sv_WriteTUInfo(po.get(), &o_Paragraphs, 1, nullptr);
  const std::string o_W = std::to_string(CT_LV_InfoWindow::sn_GetLabelWidth());
  const std::string o = so_Fields(o_Paragraphs);
  // Cutting at the next label compares the whole first entry, so trailing spaces would be noticed.
  EXPECT_EQ(o.substr(0, o.find(" P2/2 \"Created by:")), "P2/2 \"Created on:\" P0/" + o_W + " \"" + o_D1 + "\"");
  EXPECT_NE(
    o.find("P6/2 \"Domain: \" P0/" + o_W + " \"Law\" P2/2 \"Client: \" P0/" + o_W + " \"ACME\" P2/2 \"Note: \""),
    std::string::npos)
    << o;
}

TEST_F(InfoWindowTest, PopupPlacementOnA768PixelScreen)
{
  struct st_Case
  {
    int y, i_Text;
    CT_LV_InfoWindow::st_PopupPlace so;
  };
  // The height is the text's plus 4. Below, the top is y + 20; above, the bottom is y - 18. For y
  // = 684 below would end at 684 + 20 + 64 = 768, the screen's height, so it goes above at 684 -
  // 18 - 64 = 602; for 683 it ends at 767 and stays below.
  const st_Case aso[] = {
    {10, 60, {30, 64}},    // near the top: below the point
    {700, 60, {618, 64}},  // near the bottom: above the point
    {684, 60, {602, 64}},  // would just reach the bottom: above
    {683, 60, {703, 64}},  // ends one pixel above it: below
  };
  for (const st_Case& ro : aso)
  {
    const CT_LV_InfoWindow::st_PopupPlace so = CT_LV_InfoWindow::so_PlacePopup(ro.y, ro.i_Text, 1, 768);
    EXPECT_EQ(so.i_Top, ro.so.i_Top) << ro.y;
    EXPECT_EQ(so.i_Height, ro.so.i_Height) << ro.y;
  }
}

TEST_F(InfoWindowTest, TheFirstKeyOrFocusLossClosesThePopup)
{
  auto po = po_RichTU("popup");
  // The second round also shows that a new popup can open after the first was closed.
  for (UINT n_Message : {WM_KEYDOWN, WM_KILLFOCUS})
  {
    HWND h = CT_LV_InfoWindow::sh_ShowTUPopup(m_h_Top, po.get(), 20, 20);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(CT_LV_InfoWindow::sh_GetPopup(), h);
    RECT so{};
    GetWindowRect(h, &so);
    // The point's y of 20 plus the same 20 pixels as in the placement test.
    EXPECT_EQ(so.top, 40);
    EXPECT_EQ(so.right - so.left, CT_LV_InfoWindow::si_PopupWidth);
    // SendMessageW returns only after the window has handled the message, so the popup must be
    // gone at once, without pumping.
    SendMessageW(h, n_Message, 0, 0);
    EXPECT_FALSE(IsWindow(h)) << n_Message;
    EXPECT_EQ(CT_LV_InfoWindow::sh_GetPopup(), nullptr);
  }
}
}  // namespace

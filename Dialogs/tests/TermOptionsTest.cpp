// The term recognition options: what a typed number leaves stored after
// OK, the search depth's page step, and Cancel.
#include "Dialogs/TermOptions.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using CT_Options = CT_Scripted<CT_DialogTermOptions>;
using D = CT_DialogTermOptions;

// Every test starts from a match value of 70 and a depth of 20. Both lie inside their ranges and
// differ from each number typed here, so a stored value can be told from an untouched one.
class TermOptionsTest : public TMOptionsTest
{
protected:
  void SetUp() override
  {
    TMOptionsTest::SetUp();
    m_po_Settings->n_TermMinMatch = 70;
    m_po_Settings->n_TermSearchDepth = 20;
  }
  // Runs the dialog with f as its script on the fixture's settings. The result is 1 after OK and 0
  // after Cancel, and what was stored is read from m_po_Settings afterwards.
  INT_PTR i_Run(const std::function<void(CT_Options&)>& f)
  {
    CT_Options o(f, nullptr, nullptr, m_po_Settings.get());
    return o.b_Dialog();
  }
};

TEST_F(TermOptionsTest, ATypedNumberIsStoredAtOkWhenItIsInRange)
{
  struct st_Case
  {
    int i_Field;
    std::u16string o_Typed;
    std::u16string o_Message;  // in the strip after typing
    uint32_t n_MinMatch, n_Depth;
  };
  // The cases sit at the edges: 999 and 30 are the last accepted values, 1000 and 29 the first
  // refused. A refused number leaves both settings at 70 and 20.
  const st_Case aso[] = {
    {D::si_Depth, u"5", u"Invalid value. Select a value in the range of 10 and 999.", 70, 20},
    {D::si_Depth, u"999", u"", 70, 999},
    {D::si_Depth, u"1000", u"Invalid value. Select a value in the range of 10 and 999.", 70, 20},
    {D::si_MinMatch, u"30", u"", 30, 20},
    {D::si_MinMatch, u"29", u"Invalid value. Select a value in the range of 30 and 100.", 70, 20},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(std::string(so.o_Typed.begin(), so.o_Typed.end()));
    // All cases share one settings object, so an accepted 999 would otherwise still be there in
    // the next case.
    m_po_Settings->n_TermMinMatch = 70;
    m_po_Settings->n_TermSearchDepth = 20;
    // OK closes the dialog with 1 even while the strip shows the range message; only the storing
    // is left out.
    EXPECT_EQ(i_Run([&](CT_Options& ro) {
                sv_SetText(ro.h_GetWindow(), so.i_Field, so.o_Typed);
                EXPECT_EQ(so_Strip(ro), so.o_Message);
                EXPECT_TRUE(ro.b_Press(IDOK));
              }),
              1);
    EXPECT_EQ(m_po_Settings->n_TermMinMatch, so.n_MinMatch);
    EXPECT_EQ(m_po_Settings->n_TermSearchDepth, so.n_Depth);
  }
}

TEST_F(TermOptionsTest, TheDepthPagesBy199AndCancelKeepsBothSettings)
{
  EXPECT_EQ(i_Run([](CT_Options& ro) {
              const HWND h = ro.h_GetWindow();
              EXPECT_EQ(so_Text(h, D::si_MinMatch), u"70");
              // One page is 199, so from 20 the depth goes to 219, in the field and on the
              // trackbar alike.
              sv_Scroll(h, D::si_DepthTrackbar, TB_PAGEDOWN);
              EXPECT_EQ(so_Text(h, D::si_Depth), u"219");
              EXPECT_EQ(SendDlgItemMessageW(h, D::si_DepthTrackbar, TBM_GETPOS, 0, 0), 219);
              sv_Scroll(h, D::si_MinMatchTrackbar, TB_BOTTOM);
              EXPECT_EQ(so_Text(h, D::si_MinMatch), u"100");
              EXPECT_TRUE(ro.b_Press(IDCANCEL));
            }),
            0);
  // The dialog showed 219 and 100 when it was cancelled, so the old values prove that nothing was
  // written.
  EXPECT_EQ(m_po_Settings->n_TermMinMatch, 70u);
  EXPECT_EQ(m_po_Settings->n_TermSearchDepth, 20u);
}
}  // namespace

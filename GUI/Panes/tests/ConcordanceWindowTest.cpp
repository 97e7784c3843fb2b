// The concordance window: where it goes, its caption, its size and its
// life, on the hits of a search in a small TM.
#include "GUI/Shell/ConcordanceSearch.h"
#include "GUI/Panes/ConcordanceWindow.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/tests/TUListTestSupport.h"

#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/SystemTables.h"

namespace
{
using st_Place = CT_ConcordanceWindow::st_Place;

std::string so_Text(const st_Place& so)
{
  return std::to_string(so.x) + "," + std::to_string(so.y) + " " + std::to_string(so.i_Width) + "x" +
         std::to_string(so.i_Height);
}

TEST(ConcordanceWindowPlace, BesideTheParentOneStepPerWindowAlwaysUsableAndOnTheScreen)
{
  const CT_ConcordanceWindow::st_Metrics so_Metrics{4, 4, 18, 18};
  struct st_Case
  {
    const char* qccz_Name;
    RECT so_Parent;
    unsigned n_Windows;
    const char* qccz_Place;
  };
  const st_Case aso_Cases[] = {
    {"first", {100, 50, 900, 600}, 1, "144,94 672x605"},
    // One frame-and-caption step further right and down.
    {"second", {100, 50, 900, 600}, 2, "166,116 672x587"},
    // Below the middle of the screen: a third of the screen higher.
    {"low parent", {100, 500, 900, 700}, 1, "144,288 672x411"},
    // The formula's width is negative for a narrow parent.
    {"narrow parent", {100, 50, 200, 600}, 1, "144,94 200x605"},
    // ... and its height for many windows over a parent at the middle.
    {"many windows", {100, 384, 900, 600}, 20, "562,648 462x120"},
    // A parent at the right edge: the window is pulled back on the screen.
    {"right edge", {1000, 50, 1024, 600}, 1, "824,94 200x605"},
  };
  for (const st_Case& ro : aso_Cases)
    EXPECT_EQ(so_Text(CT_ConcordanceWindow::so_Place(1024, 768, ro.so_Parent, so_Metrics, ro.n_Windows)), ro.qccz_Place)
      << ro.qccz_Name;
}

TEST(ConcordanceWindowCaption, LongTextsAreCutToSixtyCharacters)
{
  struct st_Case
  {
    std::u16string o_Text;
    unsigned n_Hits;
    std::string o_Caption;
  };
  const std::u16string o_70(70, u'x');
  const st_Case aso_Cases[] = {
    {u"out of paper", 3, "\"out of paper\" (3 Hits)"},
    {o_70, 5, "\"" + std::string(60, 'x') + "...\" (5 Hits)"},
    // 62 characters and the quote: 63, kept whole; one more is cut.
    {std::u16string(62, u'y'), 1, "\"" + std::string(62, 'y') + "\" (1 Hits)"},
    {std::u16string(63, u'y'), 1, "\"" + std::string(60, 'y') + "...\" (1 Hits)"},
  };
  for (const st_Case& ro : aso_Cases)
  {
    const CT_UString o(ro.o_Text);
    CT_UString o_Caption;
    CT_ConcordanceWindow::sv_MakeCaption(&o, ro.n_Hits, &o_Caption);
    EXPECT_EQ(so_Narrow(o_Caption.o_GetText()), ro.o_Caption);
  }
}

class ConcordanceWindowTest : public TUListFixture
{
protected:
  void SetUp() override
  {
    TUListFixture::SetUp();
    for (const char* qccz : {"the red house is big", "the red house is small", "the red house is old",
                             "a red house in the wood", "the red house of my friend", "a blue car"})
      po_AddTU(qccz);
    m_o_Set.v_SetMainTM(m_po_TM.release());
    MoveWindow(m_h_Top, 100, 50, 800, 550, FALSE);
  }
  void TearDown() override
  {
    m_o_Set.v_DeleteAll();
    TUListFixture::TearDown();
  }
  RECT so_Rect(HWND h) const
  {
    RECT so{};
    GetWindowRect(h, &so);
    return so;
  }
  std::u16string o_Caption(HWND h) const
  {
    char16_t au[256] = {};
    GetWindowTextW(h, au, 256);
    return au;
  }

  CT_TMSet m_o_Set;
};

TEST_F(ConcordanceWindowTest, ShowsTheHitsShrinksToThemStepsTheNextAndGoesWhenClosed)
{
  CT_ConcordanceSearch o_Search(&m_o_Set, 0);
  const CT_UString o_Text(u"the red house");
  ASSERT_EQ(o_Search.n_Search(&o_Text, 70, 30), 5u);
  const unsigned n_Before = CT_ConcordanceWindow::sn_GetCount();
  auto* pco_First = new CT_ConcordanceWindow(1, 0);
  pco_First->v_Create(m_h_Top, &o_Search);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  HWND h_First = pco_First->h_GetWindow();
  ASSERT_NE(h_First, nullptr);
  EXPECT_EQ(so_Narrow(o_Caption(h_First)), "\"the red house\" (5 Hits)");
  EXPECT_EQ(pco_First->pco_GetTUList()->n_GetEntries(), 5u);
  // Five short TUs take less than the computed height: the window shrinks.
  const RECT so_A = so_Rect(h_First);
  const RECT so_Parent = so_Rect(m_h_Top);
  const st_Place so_Full =
    CT_ConcordanceWindow::so_Place(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), so_Parent,
                                   {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                                    GetSystemMetrics(SM_CXSIZE), GetSystemMetrics(SM_CYSIZE)},
                                   n_Before + 1);
  EXPECT_EQ(so_A.left, so_Full.x);
  EXPECT_EQ(so_A.top, so_Full.y);
  EXPECT_LT(so_A.bottom - so_A.top, so_Full.i_Height);
  const int i_Layout = static_cast<int>(pco_First->pco_GetTUList()->pco_GetControl()->n_GetYTotal());
  EXPECT_GE(so_A.bottom - so_A.top, i_Layout);

  auto* pco_Second = new CT_ConcordanceWindow(1, 1);
  pco_Second->v_Create(m_h_Top, &o_Search);
  HWND h_Second = pco_Second->h_GetWindow();
  ASSERT_NE(h_Second, nullptr);
  const RECT so_B = so_Rect(h_Second);
  EXPECT_EQ(so_B.left - so_A.left, GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXSIZE));
  EXPECT_EQ(so_B.top - so_A.top, GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSIZE));
  EXPECT_EQ(CT_ConcordanceWindow::sn_GetCount(), n_Before + 2);

  // Closing a window deletes its object (ASan finds a leak otherwise); Esc
  // typed in the window closes it, and the window the user was in before
  // is active again.
  DestroyWindow(h_First);
  EXPECT_EQ(CT_ConcordanceWindow::sn_GetCount(), n_Before + 1);
  SetForegroundWindow(m_h_Top);
  SetForegroundWindow(h_Second);
  SetFocus(h_Second);
  CT_TestInput::sv_Key(Qt::Key_Escape);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(CT_ConcordanceWindow::sn_GetCount(), n_Before);
  EXPECT_FALSE(IsWindow(h_Second));
  EXPECT_EQ(GetActiveWindow(), m_h_Top);

  // Deleting the object takes its window along, and the window's end does
  // not delete the object a second time (ASan would find it).
  auto* pco_Third = new CT_ConcordanceWindow(1, 0);
  pco_Third->v_Create(m_h_Top, &o_Search);
  HWND h_Third = pco_Third->h_GetWindow();
  ASSERT_NE(h_Third, nullptr);
  delete pco_Third;
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(IsWindow(h_Third));
  EXPECT_EQ(CT_ConcordanceWindow::sn_GetCount(), n_Before);
}

}  // namespace

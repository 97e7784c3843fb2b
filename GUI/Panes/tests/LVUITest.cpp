// The main window layout: the TM history with its menu and profile
// values, the geometry of panes, buttons and status line, the match
// buttons, zoom, busy mode, the hidden menu bar, the title and the choice
// of the dialog language.
#include "GUI/Panes/tests/LayoutTestSupport.h"

#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Testing/DialogDriver.h"

#include <QTimer>

#include <array>
#include <filesystem>

namespace
{
// Drives the main window layout object through its public calls and checks what Windows then
// reports: menu items, window rectangles, captions, focus and pixels. Each test builds its layout
// with v_MakeLayout, changes the settings, the hits or the history, calls the method that applies
// the change, and reads the result back. The class adds readers that turn the File menu, the
// history and a window's text into narrow strings, so that a mismatch prints legibly. The
// fixture's window, settings, TM and menu handle are shared state, so a test that replaces the
// menu bar has to work with the new handle from then on.
class LVUITest : public LayoutFixture
{
protected:
  // The window's client is 800 x 581 (the menu bar takes 19), the status
  // line 21 high, so y = 560; the info pane's columns measure a = 60 ("Created
  // on:" and 5) and b = 85 in the pinned test font, so c = 151.
  static constexpr int sn_StatusTop = 560, sn_LabelWidth = 60, sn_DateWidth = 85;
  // The File pop-up's items from the one after "E&xit" on: "id text".
  std::vector<std::string> ao_HistoryItems() const
  {
    std::vector<std::string> ao;
    HMENU h_File = GetSubMenu(m_po_UI->h_GetMenu(), 0);
    bool b_AfterExit = false;
    for (int i = 0; i < GetMenuItemCount(h_File); ++i)
    {
      // A separator reports id 0, and its text stays empty, so it appears in the result as "0 "
      // with a trailing blank.
      const UINT n_Id = GetMenuItemID(h_File, i);
      if (b_AfterExit)
      {
        // Room for 127 characters and the terminating zero; a longer item would be cut off.
        char16_t au[128] = {};
        GetMenuStringW(h_File, static_cast<UINT>(i), au, 128, MF_BYPOSITION);
        ao.push_back(std::to_string(n_Id) + " " + so_Narrow(au));
      }
      // The flag is set after the test above, so Exit itself is left out and collecting starts
      // with the item behind it.
      b_AfterExit = b_AfterExit || n_Id == CT_LV_UI::sn_CommandExit;
    }
    return ao;
  }
  // Reads the list through its public access, whose positions run from 1 for the most recent path
  // to n_GetCount().
  std::vector<std::string> ao_History() const
  {
    std::vector<std::string> ao;
    for (unsigned n = 1; n <= m_po_UI->n_GetCount(); ++n)
      ao.push_back(so_Narrow(m_po_UI->pcco_GetHistory(n)->o_GetText()));
    return ao;
  }
  // Serves both button captions and the title bar; text beyond 255 characters would be cut.
  static std::string so_Text(HWND h)
  {
    char16_t au[256] = {};
    GetWindowTextW(h, au, 256);
    return so_Narrow(au);
  }
};

// Replays scripted adds and removals against one layout and compares the whole list after each
// script. Adding a known path moves it: 1, 2, 3 and then 2 again gives 2, 3, 1 and no second entry
// for 2.
TEST_F(LVUITest, TheHistoryKeepsFourPathsMostRecentFirstAndComparesThemExactly)
{
  v_MakeLayout();
  using CT_Steps = std::vector<std::pair<char, const char16_t*>>;  // 'a' add, 'r' remove
  struct st_Case
  {
    const char* qccz_Name;
    CT_Steps ao_Steps;
    std::vector<std::string> ao_Expected;
  };
  const st_Case aso_Cases[] = {
    {"five opens keep the last four",
     {{'a', u"/t/1.tmq"}, {'a', u"/t/2.tmq"}, {'a', u"/t/3.tmq"}, {'a', u"/t/4.tmq"}, {'a', u"/t/5.tmq"}},
     {"/t/5.tmq", "/t/4.tmq", "/t/3.tmq", "/t/2.tmq"}},
    {"a reopen moves to the front",
     {{'a', u"/t/1.tmq"}, {'a', u"/t/2.tmq"}, {'a', u"/t/3.tmq"}, {'a', u"/t/2.tmq"}},
     {"/t/2.tmq", "/t/3.tmq", "/t/1.tmq"}},
    {"names that differ in case are two TMs", {{'a', u"/t/X.tmq"}, {'a', u"/t/x.tmq"}}, {"/t/x.tmq", "/t/X.tmq"}},
    {"a failed open removes exactly its path",
     {{'a', u"/t/X.tmq"}, {'a', u"/t/x.tmq"}, {'r', u"/t/X.tmq"}, {'r', u"/t/none.tmq"}},
     {"/t/x.tmq"}},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    // Empties the list left by the previous case, always taking the front entry; the loop ends
    // because a removal makes the list shorter. The argument is a copy, so it does not depend on
    // the entry that is being removed.
    while (const CT_UString* pcco = m_po_UI->pcco_GetHistory(1))
      m_po_UI->v_RemoveHistory(CT_UString(*pcco));
    for (const auto& [c_Step, qcuz_Path] : rso.ao_Steps)
      if (c_Step == 'a')
        m_po_UI->v_AddHistory(CT_UString(qcuz_Path));
      else
        m_po_UI->v_RemoveHistory(CT_UString(qcuz_Path));
    EXPECT_EQ(ao_History(), rso.ao_Expected);
  }
  // Positions start at 1, so 0 is out of range. The last case leaves a single path, which puts 2
  // just past the end; both must give null.
  EXPECT_EQ(m_po_UI->pcco_GetHistory(0), nullptr);
  EXPECT_EQ(m_po_UI->pcco_GetHistory(2), nullptr);
}

TEST_F(LVUITest, TheHistoryMenuFollowsExitWithShortenedPaths)
{
  v_MakeLayout();
  // With an empty history nothing may follow Exit, not even the separator.
  m_po_UI->v_BuildHistoryMenu();
  EXPECT_TRUE(ao_HistoryItems().empty());

  const std::u16string o_Long = u"/home/translator/projects/customer/2026/manuals/big-memory.tmq";
  m_po_UI->v_AddHistory(CT_UString(u"/t/a.tmq"));
  m_po_UI->v_AddHistory(CT_UString(o_Long));
  m_po_UI->v_BuildHistoryMenu();
  m_po_UI->v_BuildHistoryMenu();  // built again, not appended twice
  CT_UString o_Short;
  // The expected text comes from the same shortening function with a limit of 48 characters, so
  // the test does not fix where the path is cut.
  CT_FileSystem::sv_MakeDisplayString(&o_Short, CT_UString(o_Long), 48);
  // The two assertions make sure the sample is useful: the 62 character path must really have been
  // shortened, or the menu comparison would show nothing about shortening.
  ASSERT_LE(o_Short.o_GetText().size(), 48u);
  ASSERT_NE(o_Short.o_GetText(), o_Long);
  EXPECT_EQ(ao_HistoryItems(),
            (std::vector<std::string>{"0 ", "2060 &1 " + so_Narrow(o_Short.o_GetText()), "2061 &2 /t/a.tmq"}));
}

// Follows the history through the profile and back: seeded values are read by the first layout,
// written when it is destroyed, and read again by a second one.
TEST_F(LVUITest, TheHistoryIsWrittenOnDestructionAndReadBackInOrder)
{
  // The values must be in place before v_MakeLayout, which reads them. The gap at TM2 checks that
  // an empty entry is skipped and the later ones move up.
  v_TestWriteProfileString("Last Session", "TM1", u"/old/one.tmq");
  v_TestWriteProfileString("Last Session", "TM2", u"");
  v_TestWriteProfileString("Last Session", "TM3", u"/old/three.tmq");
  v_MakeLayout();
  EXPECT_EQ(ao_History(), (std::vector<std::string>{"/old/one.tmq", "/old/three.tmq"}));

  m_po_UI->v_AddHistory(CT_UString(u"/new/Ämter.tmq"));
  // Destroying the layout is what writes the list. The new path takes TM1 and the two old ones
  // move down, so /old/one.tmq goes from TM1 to TM2 and closes the gap.
  m_po_UI.reset();
  EXPECT_EQ(so_TestProfileString("Last Session", "TM1"), u"/new/Ämter.tmq");
  EXPECT_EQ(so_TestProfileString("Last Session", "TM2"), u"/old/one.tmq");
  EXPECT_EQ(so_TestProfileString("Last Session", "TM3"), u"/old/three.tmq");
  EXPECT_EQ(so_TestProfileString("Last Session", "TM4"), u"");

  // A layout that was never initialised leaves the stored history alone.
  std::make_unique<CT_LV_UI>().reset();
  EXPECT_EQ(so_TestProfileString("Last Session", "TM2"), u"/old/one.tmq");

  v_MakeLayout();
  // Narrowing turns the umlaut into a question mark, so this comparison covers order and count;
  // the next one looks at the wide text to show that the letter itself survived.
  EXPECT_EQ(ao_History(), (std::vector<std::string>{"/new/?mter.tmq", "/old/one.tmq", "/old/three.tmq"}));
  EXPECT_EQ(m_po_UI->pcco_GetHistory(1)->o_GetText(), u"/new/\u00C4mter.tmq");
}

// Every pane, button and the status line for three configurations of a
// 800 x 600 window with the menu bar. The numbers are worked out by hand
// from the client size and the info pane's measured columns (see below).
TEST_F(LVUITest, PanesButtonsAndStatusLineArePlacedForTheWindow)
{
  v_MakeLayout();
  // As after a TM with every system field was opened.
  CT_LV_InfoWindow::sv_MeasureLabels(CT_LV_InfoWindow::sn_AllFields);
  RECT so_Client{};
  GetClientRect(m_h_Main, &so_Client);
  const int W = so_Client.right, H = so_Client.bottom;
  const int h = static_cast<int>(m_po_UI->pco_GetStatusLine()->n_GetHeight());
  // The label and date columns are 60 + 85 = 145 wide; c in the table below is 6 more, 151, and is
  // where the text panes begin when big windows are off.
  const int a = static_cast<int>(CT_LV_InfoWindow::sn_GetLabelWidth());
  const int b = static_cast<int>(CT_LV_InfoWindow::sn_GetDateWidth());
  // The hand-worked numbers below rest on these.
  ASSERT_EQ(W, 800);
  ASSERT_EQ(H, 600 - GetSystemMetrics(SM_CYMENU));
  ASSERT_EQ(H - h, sn_StatusTop);
  ASSERT_EQ(a, sn_LabelWidth);
  ASSERT_EQ(b, sn_DateWidth);

  struct st_Case
  {
    const char* qccz_Name;
    int b_Big, b_Terms, b_Translation;
    std::array<RECT, 8> ao_Expected;  // source, TM, term, info, previous, value, next, status
  };
  // Big windows off: buttons at y - 27 with d = (3c - 36) / 8 = 52 and
  // e = (2c - 24) / 8 = 34; info (3, 6, a + b, y - 34); k = 2. With terms:
  // text width (788 - 151) / 3 * 2 = 424, term width 788 - 424 - 151 = 213;
  // without, the text panes are 800 - 151 - 6 = 643 wide;
  // with ShowTranslation the source is 542 / 5 * 2 = 216 high, the TM 326.
  // Big windows on: c = 6, k = 3, text width 782 / 4 * 3 = 585, term width
  // 788 - 585 - 6 = 197; the status line from 168 to the right edge.
  const st_Case aso_Cases[] = {
    {"big windows off, terms, translation",
     0,
     1,
     1,
     {{{151, 6, 575, 222},
       {151, 228, 575, 554},
       {581, 6, 794, 554},
       {3, 6, 148, 532},
       {6, 533, 58, 553},
       {58, 533, 92, 553},
       {92, 533, 144, 553},
       {0, 560, 800, 581}}}},
    {"big windows on, terms, no translation",
     1,
     1,
     0,
     {{{6, 6, 591, 277},
       {6, 283, 591, 554},
       {597, 6, 794, 554},
       {0, 0, 0, 0},
       {6, 561, 62, 581},
       {62, 561, 106, 581},
       {106, 561, 162, 581},
       {168, 560, 800, 581}}}},
    {"big windows off, no terms, translation",
     0,
     0,
     1,
     {{{151, 6, 794, 222},
       {151, 228, 794, 554},
       {0, 0, 0, 0},
       {3, 6, 148, 532},
       {6, 533, 58, 553},
       {58, 533, 92, 553},
       {92, 533, 144, 553},
       {0, 560, 800, 581}}}},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    m_po_Settings->i_TermRecognition = rso.b_Terms;
    m_po_Settings->i_ShowTranslation = rso.b_Translation;
    m_po_UI->v_SetBigWindows(rso.b_Big != 0);
    // The settings are plain fields, so a new value moves nothing until v_Layout runs. The
    // messages are then pumped so that the places are read after the windows have settled.
    m_po_UI->v_Layout();
    CT_Win32TestApp::sv_PumpUntilIdle();
    const HWND ah[8] = {sh_Control(m_po_UI->pco_GetSourcePane()),        sh_Control(m_po_UI->pco_GetTMPane()),
                        sh_Control(m_po_UI->pco_GetTermPane()),          sh_Control(m_po_UI->pco_GetInfoPane()),
                        m_po_UI->pco_GetPreviousButton()->h_GetWindow(), m_po_UI->pco_GetValueButton()->h_GetWindow(),
                        m_po_UI->pco_GetNextButton()->h_GetWindow(),     m_po_UI->pco_GetStatusLine()->h_GetWindow()};
    const char* const aqccz_Names[8] = {"source", "TM", "term", "info", "previous", "value", "next", "status"};
    for (int i = 0; i < 8; ++i)
    {
      SCOPED_TRACE(aqccz_Names[i]);
      const RECT so = so_PlaceOf(m_h_Main, ah[i]);
      // Equal left and right edges in the table mark a pane that is not shown: the info pane with
      // big windows on, the term pane with terms off. For those just the width is compared.
      const RECT& ro = rso.ao_Expected[static_cast<size_t>(i)];
      // A window of no size sits anywhere.
      if (ro.right == ro.left)
        EXPECT_EQ(so.right - so.left, 0);
      else
      {
        EXPECT_EQ(so.left, ro.left);
        EXPECT_EQ(so.top, ro.top);
        EXPECT_EQ(so.right, ro.right);
        EXPECT_EQ(so.bottom, ro.bottom);
      }
    }
    // Field 2 holds the language flags, which give way when big windows are on.
    EXPECT_EQ(m_po_UI->pco_GetStatusLine()->pcco_GetField(2)->b_IsEnabled(), rso.b_Big == 0);
  }
}

// Each arrow carries the score of the hit it leads to, and is a bare, disabled arrow when there is
// none. With 100, 85, 72 and hit 2 current the captions are "100% &<", "85&%" and "&> 72%". The
// ampersand marks the access key and is part of the window text.
TEST_F(LVUITest, MatchButtonsShowTheNeighbouringValues)
{
  v_MakeLayout();
  struct st_Case
  {
    const char* qccz_Name;
    bool b_List;
    std::vector<unsigned> an_Scores;
    unsigned n_Current;
    const char* aqccz_Texts[3];  // previous, value, next
    bool ab_Enabled[3];
  };
  // The first two cases tell a null list from a list without hits; both must leave three disabled
  // buttons and an empty value.
  const st_Case aso_Cases[] = {
    {"no list", false, {}, 0, {"&<", "", "&>"}, {false, false, false}},
    {"no hits", true, {}, 0, {"&<", "", "&>"}, {false, false, false}},
    {"one hit", true, {97}, 1, {"&<", "97&%", "&>"}, {false, true, false}},
    {"first of three", true, {100, 85, 72}, 1, {"&<", "100&%", "&> 85%"}, {false, true, true}},
    {"second of three", true, {100, 85, 72}, 2, {"100% &<", "85&%", "&> 72%"}, {true, true, true}},
    {"last of three", true, {100, 85, 72}, 3, {"85% &<", "72&%", "&>"}, {true, true, false}},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    CT_MatrixHits o_Hits(5);
    // Ranks count from 1, the vector from 0, hence the n - 1.
    for (unsigned n = 1; n <= rso.an_Scores.size(); ++n)
      o_Hits.v_SetScoreAt(rso.an_Scores[n - 1], n);
    o_Hits.v_SetHits(static_cast<unsigned>(rso.an_Scores.size()));
    o_Hits.v_SetCurrent(rso.n_Current);
    m_po_UI->v_ShowMatchValues(rso.b_List ? &o_Hits : nullptr);
    const CT_Button* apcco[3] = {m_po_UI->pco_GetPreviousButton(), m_po_UI->pco_GetValueButton(),
                                 m_po_UI->pco_GetNextButton()};
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_EQ(so_Text(apcco[i]->h_GetWindow()), rso.aqccz_Texts[i]) << i;
      EXPECT_EQ(apcco[i]->b_IsEnabled(), rso.ab_Enabled[i]) << i;
    }
  }
}

// A disabled button takes no keys: the focus moves on to the other arrow
// when that is enabled, else to the value button, else to the source pane.
TEST_F(LVUITest, TheFocusLeavesAMatchButtonThatBecomesDisabled)
{
  v_MakeLayout();
  CT_MatrixHits o_Hits(5);
  for (unsigned n = 1; n <= 3; ++n)
    o_Hits.v_SetScoreAt(100 - n, n);
  o_Hits.v_SetHits(3);
  o_Hits.v_SetCurrent(2);
  m_po_UI->v_ShowMatchValues(&o_Hits);
  CT_Button* pco_Previous = m_po_UI->pco_GetPreviousButton();
  CT_Button* pco_Next = m_po_UI->pco_GetNextButton();
  CT_Button* pco_Value = m_po_UI->pco_GetValueButton();

  // The focus has to be on the button before it is disabled, since the test is about where it goes
  // from there.
  pco_Next->v_SetFocus();
  // Changing the hits does not touch the buttons; the following v_ShowMatchValues does. At hit 3
  // of 3 there is no next hit, but the previous arrow stays enabled and receives the focus.
  o_Hits.v_SetCurrent(3);
  m_po_UI->v_ShowMatchValues(&o_Hits);
  EXPECT_EQ(GetFocus(), pco_Previous->h_GetWindow()) << "the other arrow";

  // A single hit has no neighbours, so the arrow that now has the focus is disabled as well and
  // just the value button remains.
  o_Hits.v_SetHits(1);
  o_Hits.v_SetCurrent(1);
  m_po_UI->v_ShowMatchValues(&o_Hits);
  EXPECT_EQ(GetFocus(), pco_Value->h_GetWindow()) << "both arrows disabled: the value button";

  m_po_UI->v_ShowMatchValues(nullptr);
  EXPECT_EQ(GetFocus(), sh_Control(m_po_UI->pco_GetSourcePane())) << "no button left: the source pane";
}

// Applies each offered zoom in turn and checks the four places that must agree: the setting, the
// check mark, the pop-up's caption and the zoom of the three text panes.
TEST_F(LVUITest, ZoomChecksItsItemAndNamesTheValueInTheViewMenu)
{
  v_MakeLayout();
  HMENU h_View = GetSubMenu(m_h_Menu, 2);
  for (unsigned i = 0; i < 5; ++i)
  {
    const unsigned n_Zoom = CT_LV_UI::san_ZoomValues[i];
    SCOPED_TRACE(n_Zoom);
    m_po_UI->v_Zoom(n_Zoom);
    EXPECT_EQ(m_po_Settings->n_Zoom, n_Zoom);
    // All five items are looked at, not just the chosen one, so a check mark left over from the
    // previous round is noticed.
    for (unsigned j = 0; j < 5; ++j)
      EXPECT_EQ((GetMenuState(m_h_Menu, CT_LV_UI::sn_CommandFirstZoom + j, MF_BYCOMMAND) & MF_CHECKED) != 0, i == j)
        << j;
    char16_t au[64] = {};
    GetMenuStringW(h_View, 3, au, 64, MF_BYPOSITION);
    EXPECT_EQ(so_Narrow(au), "&Zoom: " + std::to_string(n_Zoom) + "%");
    // Changing the caption of a pop-up item can detach its submenu if the item is modified as a
    // plain string, so the submenu is checked after the renaming.
    EXPECT_NE(GetSubMenu(h_View, 3), nullptr) << "still the Zoom pop-up";
    // The controls count zoom in tenths of the percentage: 100 percent is 10.
    for (const CT_LV_Window* pcco :
         {m_po_UI->pco_GetSourcePane(), m_po_UI->pco_GetTMPane(), m_po_UI->pco_GetTermPane()})
      EXPECT_EQ(pcco->pco_GetControl()->n_GetZoom(), n_Zoom / 10);
  }
  // A value without an item leaves no item checked.
  m_po_UI->v_Zoom(120);
  for (unsigned j = 0; j < 5; ++j)
    EXPECT_EQ(GetMenuState(m_h_Menu, CT_LV_UI::sn_CommandFirstZoom + j, MF_BYCOMMAND) & MF_CHECKED, 0u) << j;
}

// Busy mode greys positions 0, 1, 3 and 4 of the menu bar; View at 2 and the last item at 5 stay
// usable. The second half checks that the state is remembered while there is no menu to show it
// on.
TEST_F(LVUITest, BusyModeGreysFileSettingsOptionsAndToolsAndSurvivesAHiddenMenu)
{
  v_MakeLayout();
  const auto pf_Greyed = [](HMENU h_Menu) {
    std::string o;
    // Items are read by position because pop-ups have no command id. For a pop-up GetMenuState
    // also returns the number of its items in the high byte, so the grey flag has to be masked
    // out.
    for (UINT n = 0; n < 6; ++n)
      o += (GetMenuState(h_Menu, n, MF_BYPOSITION) & MF_GRAYED) != 0 ? 'g' : '-';
    return o;
  };
  m_po_UI->v_SetBusy(true);
  EXPECT_EQ(pf_Greyed(m_h_Menu), "gg-gg-");
  m_po_UI->v_SetBusy(false);
  EXPECT_EQ(pf_Greyed(m_h_Menu), "------");

  m_po_UI->v_ToggleMenu();
  // The menu is hidden at this point, so busy mode can grey nothing yet; it must be applied when
  // the next toggle brings the menu back.
  m_po_UI->v_SetBusy(true);
  m_po_UI->v_ToggleMenu();
  // Asks the layout for its handle instead of using the fixture's, which was taken before the menu
  // was hidden.
  EXPECT_EQ(pf_Greyed(m_po_UI->h_GetMenu()), "gg-gg-");
}

// Toggles the menu bar off and on again. While it is hidden the system menu gains a separator and
// the restore item; both must be gone afterwards.
TEST_F(LVUITest, HidingTheMenuOffersTheRestoreItemOnTheSystemMenu)
{
  v_MakeLayout();
  // Added before hiding, so that the last check can show the history is present in the menu that
  // comes back.
  m_po_UI->v_AddHistory(CT_UString(u"/t/a.tmq"));
  HMENU h_System = GetSystemMenu(m_h_Main, FALSE);
  // The system menu's own length is measured, not assumed; the later counts are relative to it.
  const int i_Stock = GetMenuItemCount(h_System);

  m_po_UI->v_ToggleMenu();
  EXPECT_FALSE(m_po_UI->b_IsMenuShown());
  EXPECT_EQ(GetMenu(m_h_Main), nullptr);
  EXPECT_EQ(m_po_UI->h_GetMenu(), nullptr);
  // The handle is fetched again after each toggle, since resetting a system menu replaces it and
  // makes the old handle useless.
  h_System = GetSystemMenu(m_h_Main, FALSE);
  ASSERT_EQ(GetMenuItemCount(h_System), i_Stock + 2);
  EXPECT_EQ(GetMenuItemID(h_System, i_Stock), 0u) << "a separator";
  EXPECT_EQ(GetMenuItemID(h_System, i_Stock + 1), CT_LV_UI::sn_CommandRestoreMenu);
  char16_t au[64] = {};
  GetMenuStringW(h_System, CT_LV_UI::sn_CommandRestoreMenu, au, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(au), u"Restore Lumivar Menu\tAlt + F10");

  m_po_UI->v_ToggleMenu();
  EXPECT_TRUE(m_po_UI->b_IsMenuShown());
  // The fixture's handle must name the menu now on the window, as the one from before the toggle
  // may no longer be valid.
  m_h_Menu = m_po_UI->h_GetMenu();
  ASSERT_NE(m_h_Menu, nullptr);
  EXPECT_EQ(GetMenu(m_h_Main), m_h_Menu);
  h_System = GetSystemMenu(m_h_Main, FALSE);
  EXPECT_EQ(GetMenuItemCount(h_System), i_Stock);
  // GetMenuState answers -1 for an id that is not in the menu, so this shows the restore item
  // itself was removed and not some other entry.
  EXPECT_EQ(GetMenuState(h_System, CT_LV_UI::sn_CommandRestoreMenu, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(ao_HistoryItems(), (std::vector<std::string>{"0 ", "2060 &1 /t/a.tmq"}));
}

// The languages appear in one of two places: as flags in the status line normally, or as words in
// the title when big windows disable the flag field.
TEST_F(LVUITest, TheTitleNamesTheTMItsAccessLevelAndItsLanguagesOrFlags)
{
  v_MakeLayout();
  CT_UString o_Name;
  m_po_TM->pcco_GetFile()->v_GetFileName(&o_Name);
  // A TM just created is held alone.
  const std::string o_Title = " MORVEX Lumivar - " + so_Narrow(o_Name.o_GetText()) + " (Exclusive)";

  m_po_UI->v_ShowTitle(nullptr);
  EXPECT_EQ(so_Text(m_h_Main), "") << "nothing without a TM";

  m_po_UI->v_ShowTitle(m_po_TM.get());
  EXPECT_EQ(so_Text(m_h_Main), o_Title);
  // Source flag, arrow, target flag.
  const CT_MultiFontWindow& ro_Flags = m_po_UI->pco_GetStatusLine()->pcco_GetField(2)->rcco_GetView();
  EXPECT_EQ(ro_Flags.n_GetFieldsUsed(), 4u) << "a paragraph and three pictures";

  // The title is shown again after the switch, and the same TM now gets its languages appended to
  // the unchanged first part.
  m_po_UI->v_SetBigWindows(true);
  m_po_UI->v_ShowTitle(m_po_TM.get());
  EXPECT_EQ(so_Text(m_h_Main), o_Title + " - English (United States) -> German (Germany)");
  EXPECT_FALSE(m_po_UI->pco_GetStatusLine()->pcco_GetField(2)->b_IsEnabled());
}

TEST_F(LVUITest, AStoredLanguageWithoutAModuleFallsBackToEnglish)
{
  struct CT_Modules : CT_LV_LanguageModules
  {
    bool vb_HasModule(unsigned n) override { return n == 1031 || n == 1033; }
    // Records the request and puts a freshly loaded menu bar on the window, so the layout has to
    // adopt a new handle and add its history items again.
    HINSTANCE vh_Install(unsigned n, HWND h_Main) override
    {
      an_Installed.push_back(n);
      SetMenu(h_Main, LoadMenuW(nullptr, MAKEINTRESOURCEW(CT_LV_UI::sn_MainMenu)));
      return CT_LoadString::sh_GetProgramModule();
    }
    std::vector<unsigned> an_Installed;
  };
  v_MakeLayout();
  m_po_UI->v_AddHistory(CT_UString(u"/t/a.tmq"));
  const struct
  {
    unsigned n_Stored, n_Chosen;
  } aso_Cases[] = {{1031, 1031}, {1040, 1033}};
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.n_Stored);
    CT_Modules o_Modules;
    m_po_Settings->n_DialogLanguage = rso.n_Stored;
    // Taken before the switch, because SetMenu replaces a window's menu without destroying the old
    // one; the test has to free it below.
    HMENU h_Old = m_po_UI->h_GetMenu();
    m_po_UI->v_ChooseDialogLanguage(&o_Modules);
    DestroyMenu(h_Old);
    EXPECT_EQ(m_po_Settings->n_DialogLanguage, rso.n_Chosen);
    // Comparing the whole vector also shows that exactly one install was made, with no attempt at
    // the language that has no module.
    EXPECT_EQ(o_Modules.an_Installed, std::vector<unsigned>{rso.n_Chosen});
    EXPECT_EQ(m_po_UI->h_GetMenu(), GetMenu(m_h_Main)) << "the module's menu bar is the layout's";
    EXPECT_EQ(ao_HistoryItems(), (std::vector<std::string>{"0 ", "2060 &1 /t/a.tmq"}));
    EXPECT_EQ(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), CT_LoadString::sh_GetProgramModule());
  }
  // The globals are shared beyond this test, so the module handle set by the switch is cleared
  // again.
  CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(nullptr);
  m_h_Menu = m_po_UI->h_GetMenu();
}

// The focus frame: a sunken look, 1 and 2 pixels outside the control, and
// the menu colour again when it is erased.
TEST_F(LVUITest, TheFocusFrameIsSunkenAroundTheControl)
{
  v_MakeLayout();
  HWND h_Source = sh_Control(m_po_UI->pco_GetSourcePane());
  const RECT so = so_PlaceOf(m_h_Main, h_Source);
  // The middle of each side is probed, well away from the corners where the dark and light edges
  // meet.
  const int x = (so.left + so.right) / 2, y = (so.top + so.bottom) / 2;
  const COLORREF n_Shadow = GetSysColor(COLOR_BTNSHADOW), n_Light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF n_Menu = GetSysColor(COLOR_MENU);
  // With equal colours the test could not tell a sunken frame from a raised one.
  ASSERT_NE(n_Shadow, n_Light);
  struct st_Pixel
  {
    const char* qccz_Where;
    int x, y;
    COLORREF n_Drawn;
  };
  // The right and bottom of a RECT lie just outside the area. The first pixel outside on the right
  // is therefore so.right itself, while on the left it is so.left - 1.
  const st_Pixel aso_Pixels[] = {
    {"left, 1 out", so.left - 1, y, n_Shadow}, {"left, 2 out", so.left - 2, y, n_Shadow},
    {"top, 1 out", x, so.top - 1, n_Shadow},   {"top, 2 out", x, so.top - 2, n_Shadow},
    {"right, 1 out", so.right, y, n_Light},    {"right, 2 out", so.right + 1, y, n_Light},
    {"bottom, 1 out", x, so.bottom, n_Light},  {"bottom, 2 out", x, so.bottom + 1, n_Light},
  };
  HDC h_Before = GetDC(m_h_Main);
  // Sampled before anything is drawn, so that both checks can show the frame is no more than 2
  // pixels thick.
  const COLORREF n_Outside = GetPixel(h_Before, so.left - 3, y);
  ReleaseDC(m_h_Main, h_Before);
  const auto pf_Check = [&](bool b_Drawn) {
    HDC h_DC = GetDC(m_h_Main);
    for (const st_Pixel& rso : aso_Pixels)
      EXPECT_EQ(GetPixel(h_DC, rso.x, rso.y), b_Drawn ? rso.n_Drawn : n_Menu) << rso.qccz_Where;
    EXPECT_EQ(GetPixel(h_DC, so.left - 3, y), n_Outside) << "3 out stays";
    ReleaseDC(m_h_Main, h_DC);
  };
  CT_LV_UI::sv_DrawFocusFrame(m_h_Main, h_Source, true);
  pf_Check(true);
  CT_LV_UI::sv_DrawFocusFrame(m_h_Main, h_Source, false);
  pf_Check(false);
}

// The file dialog starts in the folder remembered under its key and
// remembers the folder of the path chosen, with its "/"; Cancel changes
// nothing.
TEST_F(LVUITest, TheFileDialogStartsInTheRememberedFolderAndRemembersTheNewOne)
{
  v_MakeLayout();
  // sb_GetFilename is static and gets neither the settings nor the layout as an argument, so both
  // are placed in the globals first.
  CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, m_po_UI.get(), nullptr, nullptr,
                                          nullptr, nullptr);
  const std::string o_Folder = o_Path("projects");
  std::filesystem::create_directory(o_Folder);
  const unsigned n_Key = 2050;
  m_po_Settings->v_SetLastDirectory(CT_UString(CT_UString(o_Folder + "/old.tmq").o_GetText()), n_Key);

  const auto pf_Run = [&](bool b_Confirm, CT_WinFile* pco_File) {
    // sb_GetFilename does not return until its dialog closes, so the input is queued beforehand
    // and runs inside the dialog's own message loop.
    QTimer::singleShot(0, [b_Confirm] {
      const HWND h_Dialog = GetActiveWindow();
      const CT_DialogDriver o_Driver(h_Dialog);
      o_Driver.v_Pump();
      o_Driver.b_Type(edt1, "fresh.tmq");
      o_Driver.b_Click(b_Confirm ? IDOK : IDCANCEL);
      // If the click did not close the dialog, Cancel is posted so that the test fails instead of
      // waiting forever. Otherwise a message without effect is posted, which gives a waiting loop
      // something to return with.
      if (IsWindowVisible(h_Dialog))
        PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
      else
        PostMessageW(h_Dialog, WM_NULL, 0, 0);
    });
    return CT_LV_UI::sb_GetFilename(m_h_Main, n_Key, true, 0, 0, "tmq", pco_File);
  };
  // A recognisable path, so that a cancelled dialog that wrote to the file object would be
  // noticed.
  CT_WinFile o_File(u"/untouched.tmq");
  EXPECT_FALSE(pf_Run(false, &o_File));
  EXPECT_EQ(so_Narrow(o_File.o_GetPath().o_GetText()), "/untouched.tmq");

  EXPECT_TRUE(pf_Run(true, &o_File));
  // Just "fresh.tmq" was typed, so the folder in the result can only have come from the dialog's
  // starting place.
  EXPECT_EQ(so_Narrow(o_File.o_GetPath().o_GetText()), o_Folder + "/fresh.tmq");
  CT_UString o_Remembered;
  m_po_Settings->v_GetLastDirectory(&o_Remembered, n_Key);
  EXPECT_EQ(so_Narrow(o_Remembered.o_GetText()), o_Folder + "/");
}
}  // namespace

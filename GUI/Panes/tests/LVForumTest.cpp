// The notification hub: the tab ring, the focus display, clicks on marks,
// the progress texts of a TM, the lock wait, the status line of a TU list's
// request and the context menu.
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/tests/LayoutTestSupport.h"

#include "Foundation/Database/Database/HolderNote.h"
#include "Foundation/Interface/PopupMenu.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Testing/MenuDriver.h"
#include "Platform/Win32/Testing/TestInput.h"

#include <QTimer>

#include <tuple>

namespace
{
class LVForumTest : public LayoutFixture
{
protected:
  void SetUp() override
  {
    LayoutFixture::SetUp();
    v_MakeLayout();
    m_po_Error = std::make_unique<CT_LV_Error>(static_cast<CT_LV_StatusLine*>(nullptr));
    m_po_Hub = std::make_unique<CT_LV_Forum>(m_po_Error.get(), m_po_Settings.get(), m_po_UI.get());
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, m_po_UI.get(), m_po_Error.get(),
                                            m_po_Hub.get(), nullptr, nullptr);
  }
  void TearDown() override
  {
    m_po_Hub.reset();
    m_po_Error.reset();
    LayoutFixture::TearDown();
  }

  std::u16string so_Field(unsigned n) const { return so_FieldText(m_po_UI->pco_GetStatusLine(), n); }
  unsigned n_Remaining(unsigned n) const { return m_po_UI->pco_GetStatusLine()->pcco_GetField(n)->n_GetRemaining(); }

  // The seven parts by letter: S source, M TM, T term, I info, p, v, n buttons.
  HWND h_Part(char c) const
  {
    switch (c)
    {
    case 'S':
      return sh_Control(m_po_UI->pco_GetSourcePane());
    case 'M':
      return sh_Control(m_po_UI->pco_GetTMPane());
    case 'T':
      return sh_Control(m_po_UI->pco_GetTermPane());
    case 'I':
      return sh_Control(m_po_UI->pco_GetInfoPane());
    case 'p':
      return m_po_UI->pco_GetPreviousButton()->h_GetWindow();
    case 'v':
      return m_po_UI->pco_GetValueButton()->h_GetWindow();
    case 'n':
      return m_po_UI->pco_GetNextButton()->h_GetWindow();
    default:
      return nullptr;
    }
  }
  char c_Focused() const
  {
    for (char c : std::string("SMTIpvn"))
      if (GetFocus() == h_Part(c))
        return c;
    return '?';
  }

  std::unique_ptr<CT_LV_Error> m_po_Error;
  std::unique_ptr<CT_LV_Forum> m_po_Hub;
};

// Tab and Shift+Tab as typed, with the buttons enabled or not and term
// recognition on or off; the info pane never takes the focus.
TEST_F(LVForumTest, TabStepsRoundTheRingSkippingWhatCannotTakeTheFocus)
{
  struct st_Case
  {
    char c_From;
    bool b_Back;
    const char* qccz_Enabled;  // the enabled buttons
    bool b_Terms;
    char c_To;
  };
  const st_Case aso_Cases[] = {
    {'S', false, "pvn", true, 'M'},
    {'M', false, "pvn", true, 'T'},
    {'T', false, "pvn", true, 'p'},  // past the info pane
    {'T', false, "", true, 'S'},     // no button: round to the start
    {'M', false, "vn", false, 'v'},  // term recognition off: the first enabled button
    {'p', false, "pvn", true, 'v'},
    {'v', false, "pv", true, 'S'},
    {'n', false, "pvn", false, 'S'},
    // Shift+Tab from the source pane: next, else value, else previous,
    // else the term pane with term recognition, else the TM pane.
    {'S', true, "pvn", true, 'n'},
    {'S', true, "pv", true, 'v'},
    {'S', true, "p", true, 'p'},
    {'S', true, "", true, 'T'},
    {'S', true, "", false, 'M'},
    {'p', true, "pvn", true, 'T'},
    {'M', true, "", true, 'S'},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(std::string(1, rso.c_From) + (rso.b_Back ? " back" : " on") + " buttons " + rso.qccz_Enabled +
                 (rso.b_Terms ? " terms" : " no terms"));
    m_po_Settings->i_TermRecognition = rso.b_Terms;
    m_po_UI->v_Layout();
    const std::string o_Enabled = rso.qccz_Enabled;
    // The start may be a button that is disabled in the case; enable it to
    // put the focus there, then set the case's states.
    for (char c : std::string("pvn"))
      EnableWindow(h_Part(c), TRUE);
    SetFocus(h_Part(rso.c_From));
    for (char c : std::string("pvn"))
      if (c != rso.c_From)
        EnableWindow(h_Part(c), o_Enabled.find(c) != std::string::npos);
    CT_Win32TestApp::sv_PumpUntilIdle();
    ASSERT_EQ(c_Focused(), rso.c_From);
    if (rso.b_Back)
      CT_TestInput::sv_Key(Qt::Key_Backtab, Qt::ShiftModifier);
    else
      CT_TestInput::sv_Key(Qt::Key_Tab);
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(c_Focused(), rso.c_To);
  }

  // A term pane the layout hides (its results failed) has no width: it
  // takes no focus either, though term recognition is on.
  m_po_Settings->i_TermRecognition = 1;
  m_po_UI->v_SetTermPaneShown(false);
  for (char c : std::string("pvn"))
    EnableWindow(h_Part(c), FALSE);
  SetFocus(h_Part('M'));
  CT_TestInput::sv_Key(Qt::Key_Tab);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(c_Focused(), 'S');
}

TEST_F(LVForumTest, TheActivePaneIsNamedAndFramedAndTheInfoPaneGivesTheFocusBack)
{
  const COLORREF n_Shadow = GetSysColor(COLOR_BTNSHADOW);
  const struct
  {
    char c_Pane;
    const char16_t* qcuz_Text;
  } aso_Cases[] = {{'S', u"Source window is active."},
                   {'M', u"Translation memory window is active."},
                   {'T', u"Terminology window is active."}};
  HWND h_Before = nullptr;
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.c_Pane);
    HWND h_Pane = h_Part(rso.c_Pane);
    SetFocus(h_Pane);
    EXPECT_EQ(so_Field(1), rso.qcuz_Text);
    EXPECT_EQ(n_Remaining(1), 3u);
    EXPECT_EQ(m_po_Hub->h_GetFocusWindow(), h_Pane);
    EXPECT_TRUE(m_po_Hub->b_IsFocusShown());
    HDC h_DC = GetDC(m_h_Main);
    const RECT so = so_PlaceOf(m_h_Main, h_Pane);
    EXPECT_EQ(GetPixel(h_DC, so.left - 1, so.top + 10), n_Shadow);
    EXPECT_EQ(GetPixel(h_DC, so.left - 2, so.top + 10), n_Shadow);
    if (h_Before != nullptr)
    {
      // The frame of the pane before was erased.
      const RECT so_Before = so_PlaceOf(m_h_Main, h_Before);
      EXPECT_EQ(GetPixel(h_DC, so_Before.left - 1, so_Before.top + 10), GetSysColor(COLOR_MENU));
    }
    ReleaseDC(m_h_Main, h_DC);
    h_Before = h_Pane;
  }

  SetFocus(h_Part('I'));
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(c_Focused(), 'T') << "the info pane gave the focus back";

  m_po_UI->pco_GetValueButton()->v_Enable(true);
  SetFocus(h_Part('v'));
  EXPECT_EQ(m_po_Hub->h_GetFocusWindow(), h_Part('v'));
  EXPECT_FALSE(m_po_Hub->b_IsFocusShown());
}

TEST_F(LVForumTest, MarksAndTermsReachTheSourceAndTermPanes)
{
  CT_MultiFontControl* pco_Source = m_po_UI->pco_GetSourcePane()->pco_GetControl();
  void* pv_Placeable = pco_Source->pv_AddBracketMark(reinterpret_cast<void*>(uintptr_t{1005}), 0xFF0000, 2);
  void* pv_Term = pco_Source->pv_AddBracketMark(reinterpret_cast<void*>(uintptr_t{7}), 0xFF, 1);
  pco_Source->vv_Speak(nullptr, CT_MultiFontControl::sn_NotifyClickBracket, static_cast<const void*>(pv_Placeable));
  pco_Source->vv_Speak(nullptr, CT_MultiFontControl::sn_NotifyClickBracket, static_cast<const void*>(pv_Term));
  m_po_UI->pco_GetTermPane()->vv_Speak(nullptr, 1000200u, 2u);
  EXPECT_EQ(m_o_Panes.ao_Calls, (std::vector<std::string>{"placeable 6", "term 7", "term mark 2"}));

  pco_Source->vv_Speak(nullptr, CT_MultiFontControl::sn_NotifyOverBracket1, static_cast<const void*>(pv_Term));
  EXPECT_EQ(so_Field(1), u"Click left mouse button to display known terms.");
  EXPECT_EQ(n_Remaining(1), 3u);
}

// What a TM says of its long operations, in status fields 1 and 3.
TEST_F(LVForumTest, ProgressOfATMShowsInTheStatusLine)
{
  m_po_TM->vv_AddListener(m_po_Hub.get());
  CT_TranslationMemory& ro = *m_po_TM;
  const auto pf_Path = [&](unsigned n_Code) { ro.vv_Speak(nullptr, n_Code, u"big.tmq"); };
  struct st_Case
  {
    const char* qccz_Name;
    std::function<void()> pf_Speak;
    unsigned n_Field;
    const char16_t* qcuz_Text;
  };
  const st_Case aso_Cases[] = {
    {"5000", [&] { pf_Path(5000); }, 1, u"Analysing big.tmq..."},
    {"5001", [&] { ro.vv_Speak(nullptr, 5001, 1250L); }, 3, u"1250"},
    {"5002", [&] { pf_Path(5002); }, 1, u"Loading big.tmq..."},
    {"5003", [&] { ro.vv_Speak(nullptr, 5003, 77L); }, 3, u"77"},
    {"5004", [&] { ro.vv_Speak(nullptr, 5004, 42L); }, 1, u"Reorganisation finished successfully. 42 TUs reloaded."},
    {"5005", [&] { pf_Path(5005); }, 1, u"Importing big.tmq..."},
    {"5006 small", [&] { ro.vv_Speak(nullptr, 5006, 10, 200); }, 3, u"10/200"},
    {"5006 big", [&] { ro.vv_Speak(nullptr, 5006, 150000, 250000); }, 3, u"250000"},
    {"5007 of an import that took nothing", [&] { ro.vv_Speak(nullptr, 5007, 2L, 0L, 0L, 2L); }, 1,
     u"Importing big.tmq..."},
    {"5007", [&] { ro.vv_Speak(nullptr, 5007, 5L, 1L, 3L, 1L); }, 1,
     u"Import finished successfully. 5 TUs read: 1 updated, 3 added, 1 invalid."},
    {"5007 clears the count", [&] { ro.vv_Speak(nullptr, 5007, 5L, 1L, 3L, 1L); }, 3, u""},
    {"5008", [&] { pf_Path(5008); }, 1, u"Exporting into big.tmq..."},
    {"5009 below the limit", [&] { ro.vv_Speak(nullptr, 5009, 7, 99999); }, 3, u"7/99999"},
    {"5009 at the limit", [&] { ro.vv_Speak(nullptr, 5009, 7, 100000); }, 3, u"100000"},
    {"5010", [&] { ro.vv_Speak(nullptr, 5010, 4L, 9L); }, 1, u"Export finished successfully. 4 of 9 TUs exported."},
    {"5010 clears the count", [&] { ro.vv_Speak(nullptr, 5010, 4L, 9L); }, 3, u""},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    const CT_UString o_Before(u"before");
    m_po_UI->pco_GetStatusLine()->v_Message(3, &o_Before, CT_MessageWindow::es_Normal, 0);
    rso.pf_Speak();
    EXPECT_EQ(so_Field(rso.n_Field), rso.qcuz_Text);
    EXPECT_EQ(n_Remaining(rso.n_Field), 0u) << "no time limit";
  }
}

// A box that cleared the messages field in the middle of an import or an
// export (an error told meanwhile) does not leave the count going on alone:
// the next count brings the run's message back; a held error stays, and
// once the run has ended a count brings nothing back.
TEST_F(LVForumTest, ARunsMessageComesBackWithItsCountAfterTheFieldWasCleared)
{
  m_po_TM->vv_AddListener(m_po_Hub.get());
  CT_TranslationMemory& ro = *m_po_TM;
  CT_MessageWindow& ro_Strip = *m_po_UI->pco_GetStatusLine();
  const auto v_ClearField = [&] { ro_Strip.v_MessageVA(1, 0, CT_MessageWindow::es_Clear, 0, CT_ArgList()); };
  for (const auto& [n_Start, n_Count, qcuz_Text] :
       {std::tuple{5005u, 5006u, u"Importing big.tmq..."}, std::tuple{5008u, 5009u, u"Exporting into big.tmq..."}})
  {
    SCOPED_TRACE(n_Start);
    ro.vv_Speak(nullptr, n_Start, u"big.tmq");
    v_ClearField();
    ro.vv_Speak(nullptr, n_Count, 10, 200);
    EXPECT_EQ(so_Field(1), qcuz_Text);
    const CT_UString o_Error(u"broken unit");
    ro_Strip.v_Message(1, &o_Error, CT_MessageWindow::es_Error, CT_MessageWindow::sn_Held);
    ro.vv_Speak(nullptr, n_Count, 11, 200);
    EXPECT_EQ(so_Field(1), u"broken unit") << "a held error is not covered";
    ro_Strip.v_MessageVA(1, 0, CT_MessageWindow::es_Clear, 0, CT_ArgList());
  }
  ro.vv_Speak(nullptr, 5010, 4L, 9L);
  v_ClearField();
  ro.vv_Speak(nullptr, 5009, 7, 99);
  EXPECT_EQ(so_Field(1), u"") << "the run has ended";
}

// A TM waiting for its lock: the seconds left of the wait every program
// waits, and who holds the TM when the holder left its note; the queue is
// served during every wait but the user's keys are not, and Esc gives up.
// No question stops the wait.
TEST_F(LVForumTest, ALockWaitShowsTheTimeLeftAndTheHolderAndEscGivesUp)
{
  // A TM object of another set waits (the fixture's TM holds its own).
  const CT_WinFile o_Name(o_Path("other").c_str());
  const CT_UString o_User(u"anna");
  CT_TranslationMemory o_TM(&o_Name, &o_User);
  o_TM.vv_AddListener(m_po_Hub.get());
  CT_MessageLog o_Link(u"QlxLinkStandIn");
  HWND h_Link =
    CreateWindowExW(0, o_Link.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const UINT n_Request = 0x402;
  const std::string o_Data = CT_WinFile::so_GetSystemPath(o_TM.pcco_GetDataFile()->vpcco_GetFile()->o_GetPath());
  CT_HolderNote o_Note;
  const struct
  {
    unsigned n_Round;
    bool b_Note;
    std::u16string o_Text;
  } aso_Cases[] = {
    {1, false, u"30 s more wait for the TM, in use by another program. Esc gives up."},
    {30, false, u"15 s more wait for the TM, in use by another program. Esc gives up."},
    {59, true, u"1 s more wait for the TM held by BORIS at level 5 (superuser, exclusive) in "},
  };
  for (const auto& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.n_Round);
    if (ro.b_Note)
    {
      ASSERT_TRUE(o_Note.b_Write(o_Data, "BORIS", 5));
    }
    o_Link.v_Clear();
    PostMessageW(h_Link, n_Request, 0, ro.n_Round);
    PostMessageW(h_Link, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(o_TM.vn_Speak(nullptr, 5011u, ro.n_Round), 1u);
    EXPECT_EQ(so_Field(1).substr(0, ro.o_Text.size()), ro.o_Text);
    EXPECT_EQ(n_Remaining(1), CT_LV_Forum::sn_LockWaitShownSeconds);
    bool b_Served = false, b_Typed = false;
    for (const st_LoggedMessage& ro_Message : o_Link.ao_Get())
    {
      b_Served = b_Served || (ro_Message.n_Message == n_Request && ro_Message.l == ro.n_Round);
      b_Typed = b_Typed || ro_Message.n_Message == WM_KEYDOWN;
    }
    EXPECT_TRUE(b_Served) << "the link's request was served during the wait";
    EXPECT_FALSE(b_Typed) << "a key reached a window during the wait";
  }
  PostMessageW(h_Link, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(o_TM.vn_Speak(nullptr, 5011u, 2), 3u);
  EXPECT_TRUE(CT_MessageBox::sao_GetRecords().empty());
  // Other questions are not the hub's.
  EXPECT_EQ(m_po_Hub->vn_Listen(m_po_TM.get(), 5010, CT_ArgList()), 0u);
  DestroyWindow(h_Link);
}

// While the concordance dialog is open its message window is the hub's
// status line; a TU list's request reports in the list's own window and
// leaves the dialog's in place afterwards.
TEST_F(LVForumTest, ATUListRequestKeepsTheStatusLineThatWasCurrent)
{
  CT_MessageWindow o_Dialog(HINSTANCE{});
  o_Dialog.v_Create(m_h_Main, 0, 0, 300);
  o_Dialog.v_AddMessageField(1, 0, 0, false);
  CT_MessageWindow o_ListWindow(HINSTANCE{});
  o_ListWindow.v_Create(m_h_Main, 0, 30, 300);
  o_ListWindow.v_AddMessageField(1, 0, 0, false);
  CT_TUList o_List;
  o_List.v_Create(m_h_Main, 0, 60, 200, 100, 1, 1, WS_BORDER, static_cast<COLORREF>(-1));
  o_List.pco_MessageWindow = &o_ListWindow;
  o_List.vv_AddListener(m_po_Hub.get());

  m_po_Hub->v_SetStatusLine(&o_Dialog);
  o_List.vv_Speak(nullptr, 1003u, static_cast<unsigned>(VK_RETURN));
  EXPECT_EQ(m_po_Hub->pco_GetStatusLine(), &o_Dialog);
  m_po_TM->vv_AddListener(m_po_Hub.get());
  m_po_TM->vv_Speak(nullptr, 5000u, u"x.tmq");
  EXPECT_EQ(so_FieldText(&o_Dialog, 1), u"Analysing x.tmq...");
  EXPECT_EQ(so_Field(1), u"");

  m_po_Hub->v_SetStatusLine(nullptr);
  EXPECT_EQ(m_po_Hub->pco_GetStatusLine(), m_po_UI->pco_GetStatusLine());
}

// The context menu: copy and concordance with a selection; a second right
// click while the menu is open opens nothing; the prompts of its items.
TEST_F(LVForumTest, TheContextMenuOffersWhatTheSelectionAllows)
{
  std::vector<std::u16string> ao_Searched;
  m_po_Hub->v_SetConcordance([&](const CT_UString& ro) { ao_Searched.emplace_back(ro.o_GetText()); });
  CT_LV_Window* pco_Source = m_po_UI->pco_GetSourcePane();
  CT_MultiFontControl* pco_Control = pco_Source->pco_GetControl();

  struct st_Case
  {
    const char* qccz_Name;
    bool b_Select;
    const char* qccz_Choose;
    std::vector<std::string> ao_Grey;
  };
  const st_Case aso_Cases[] = {
    {"nothing selected", false, nullptr, {"3008", "3009", "3010", "3011"}},
    {"a word selected, no terminology program", true, "Perform Concordance Search...", {"3009", "3010"}},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    pco_Source->vv_Clear();
    if (rso.b_Select)
      sv_SelectWord(pco_Source, u"Drucker und Papier");
    std::vector<std::string> ao_Grey;
    bool b_SecondOpened = false;
    std::u16string o_Prompt;
    // Making the menu's window may run the timer early: wait until it shows.
    std::function<void()> pf_Drive = [&] {
      if (!CT_MenuDriver::sb_PopupOpen())
      {
        QTimer::singleShot(10, pf_Drive);
        return;
      }
      CT_PopupMenu* pco_Menu = m_po_Hub->pco_GetOpenMenu();
      for (UINT n_Item : {3008u, 3009u, 3010u, 3011u})
        if (pco_Menu != nullptr && (GetMenuState(pco_Menu->h_GetMenu(), n_Item, MF_BYCOMMAND) & MF_GRAYED))
          ao_Grey.push_back(std::to_string(n_Item));
      // A second right click meanwhile opens nothing.
      pco_Control->vv_Speak(nullptr, 1009u, 0u, 20, 20);
      b_SecondOpened = m_po_Hub->pco_GetOpenMenu() != pco_Menu;
      EXPECT_TRUE(CT_MenuDriver::sb_Hover("Copy to Clipboard"));
      o_Prompt = so_Field(1);
      if (rso.qccz_Choose == nullptr || !CT_MenuDriver::sb_Choose(rso.qccz_Choose))
        CT_TestInput::sv_Key(Qt::Key_Escape);
    };
    QTimer::singleShot(0, pf_Drive);
    pco_Control->vv_Speak(nullptr, 1009u, 0u, 10, 10);
    EXPECT_EQ(ao_Grey, rso.ao_Grey);
    EXPECT_FALSE(b_SecondOpened);
    EXPECT_EQ(o_Prompt, rso.b_Select ? u"Copies the selected text to the clipboard."
                                     : u"This command is not available because no text is selected.");
    EXPECT_EQ(m_po_Hub->pco_GetOpenMenu(), nullptr);
    EXPECT_EQ(so_Field(1), u"") << "the prompt is cleared";
  }
  EXPECT_EQ(ao_Searched, std::vector<std::u16string>{u"Drucker "});
}

// F1 on an item of the context menu asks for the help topic of its id;
// with no item highlighted it asks for none (there is no page 0).
TEST_F(LVForumTest, FOneInTheContextMenuShowsTheItemsHelp)
{
  static std::vector<unsigned> san_Topics;
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("help", [](unsigned n_Topic) { san_Topics.push_back(n_Topic); });
  CT_MultiFontControl* pco_Control = m_po_UI->pco_GetSourcePane()->pco_GetControl();
  for (const char* qccz_Item : {"Copy to Clipboard", static_cast<const char*>(nullptr)})
  {
    SCOPED_TRACE(qccz_Item ? qccz_Item : "none");
    san_Topics.clear();
    std::function<void()> pf_Drive = [&] {
      if (!CT_MenuDriver::sb_PopupOpen())
      {
        QTimer::singleShot(10, pf_Drive);
        return;
      }
      if (qccz_Item)
        CT_MenuDriver::sb_Hover(qccz_Item);
      CT_TestInput::sv_KeyDown(Qt::Key_F1);
      // The menu closes itself at the next idle moment; Esc if it did not.
      QTimer::singleShot(200, [] {
        if (CT_MenuDriver::sb_PopupOpen())
          CT_TestInput::sv_Key(Qt::Key_Escape);
      });
    };
    QTimer::singleShot(0, pf_Drive);
    pco_Control->vv_Speak(nullptr, 1009u, 0u, 10, 10);
    CT_TestInput::sv_KeyUp(Qt::Key_F1);
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(san_Topics, qccz_Item ? std::vector<unsigned>{3008} : std::vector<unsigned>{});
  }
  CT_LV_Globals::spco_GetGlobals()->v_SetHelp("", nullptr);
}
}  // namespace

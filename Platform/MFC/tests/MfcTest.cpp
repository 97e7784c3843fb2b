// The framework classes driven headless: message maps and command routing
// on a frame from resources, the status prompt, accelerators, dialog data
// exchange, property sheets, resource modules, the profile and the command
// line.
#include "ProfileFolder.h"

#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/MFC/Controls.h"
#include "Platform/MFC/Dialog.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/PropertySheet.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/Testing/MenuDriver.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace
{
// These numbers must agree with the test's resources: the menu, accelerators and prompts are found
// by them.
constexpr UINT kn_Frame = 100;
constexpr UINT kn_Open = 101;
constexpr UINT kn_Save = 102;
constexpr UINT kn_Close = 103;
constexpr UINT kn_Print = 104;
constexpr UINT kn_Undo = 201;
constexpr UINT kn_Wrap = 202;
// The two tool ids are neighbours so that one ON_COMMAND_RANGE entry covers both.
constexpr UINT kn_Tool1 = 210;
constexpr UINT kn_Tool2 = 211;

// What the handlers heard, in order.
std::vector<std::string> sao_Heard;

class CT_TestApp : public CWinApp
{
public:
  CT_TestApp() : CWinApp("FrameworkTest") {}
  void OnClose() { sao_Heard.push_back("app:close"); }
  // The base frame has an entry for the same command, so hearing "app:save" would mean that the
  // route had passed the frame by.
  void OnSave() { sao_Heard.push_back("app:save"); }

protected:
  DECLARE_MESSAGE_MAP()
};

// OnHelpFinder is CWinApp's own method; this entry is what makes the menu command reach it.
BEGIN_MESSAGE_MAP(CT_TestApp, CWinApp)
ON_COMMAND(kn_Close, OnClose)
ON_COMMAND(kn_Save, OnSave)
ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
END_MESSAGE_MAP()

// A base frame with handlers the derived one partly overrides.
class CT_BaseFrame : public CFrameWnd
{
public:
  // Not virtual: whether this or the derived OnOpen runs is decided by the order in which the
  // message maps are searched.
  void OnOpen() { sao_Heard.push_back("base:open"); }
  void OnSave() { sao_Heard.push_back("base:save"); }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CT_BaseFrame, CFrameWnd)
ON_COMMAND(kn_Open, OnOpen)
ON_COMMAND(kn_Save, OnSave)
END_MESSAGE_MAP()

class CT_Frame : public CT_BaseFrame
{
public:
  bool m_b_UndoEnabled = false;
  bool m_b_Wrap = true;
  std::u16string m_o_Prompt;

  void OnOpen() { sao_Heard.push_back("derived:open"); }
  void OnUndo() { sao_Heard.push_back("derived:undo"); }
  void OnWrap() { sao_Heard.push_back("derived:wrap"); }
  // A range handler is told which id was chosen, so kn_Tool2 is recorded as "derived:tool211".
  void OnTool(UINT n) { sao_Heard.push_back("derived:tool" + std::to_string(n)); }
  // Records the question as well as answering it, which lets the tests see that it comes before
  // the command, or instead of it.
  void OnUpdateUndo(CCmdUI* pco)
  {
    sao_Heard.push_back("update:undo");
    pco->Enable(m_b_UndoEnabled);
  }
  // Leaves no record, so the lists the tests compare hold no entry from it.
  void OnUpdateWrap(CCmdUI* pco)
  {
    pco->SetCheck(m_b_Wrap ? 1 : 0);
    pco->SetText(m_b_Wrap ? u"&Wrap (on)" : u"&Wrap (off)");
  }
  // The return value has to travel back through the message map to the sender; 42 differs from the
  // 0 an unhandled message would normally give.
  LRESULT OnPing(WPARAM w, LPARAM l)
  {
    sao_Heard.push_back("ping:" + std::to_string(w) + ":" + std::to_string(l));
    return 42;
  }
  void OnTimer(UINT_PTR n) { sao_Heard.push_back("timer:" + std::to_string(n)); }
  // Catches the status prompt in a member instead of showing it. The text must not be null, as it
  // is assigned to a string.
  void SetMessageText(const WCHAR* qcuz) override { m_o_Prompt = qcuz; }

protected:
  DECLARE_MESSAGE_MAP()
};

constexpr UINT kn_Ping = WM_APP + 1;

// What is absent matters too: kn_Save is left to the base frame's map, kn_Close to the
// application's, and kn_Print has no entry in any of the three.
BEGIN_MESSAGE_MAP(CT_Frame, CT_BaseFrame)
ON_COMMAND(kn_Open, OnOpen)
ON_COMMAND(kn_Undo, OnUndo)
ON_COMMAND(kn_Wrap, OnWrap)
ON_COMMAND_RANGE(kn_Tool1, kn_Tool2, OnTool)
ON_UPDATE_COMMAND_UI(kn_Undo, OnUpdateUndo)
ON_UPDATE_COMMAND_UI(kn_Wrap, OnUpdateWrap)
ON_MESSAGE(kn_Ping, OnPing)
ON_WM_TIMER()
END_MESSAGE_MAP()

CT_Win32TestApp* spco_Desktop = nullptr;

// Each test gets a fresh application and frame pointer, while the test desktop is shared by the
// whole suite. Tests that need a window call v_OpenFrame, drive it with v_Command or injected
// keys, and compare sao_Heard.
class Framework : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    if (spco_Desktop == nullptr)
      spco_Desktop = new CT_Win32TestApp();
  }
  static void TearDownTestSuite()
  {
    delete spco_Desktop;
    spco_Desktop = nullptr;
  }
  void SetUp() override
  {
    // The record and the resource handle outlive a test, so both are reset before the next one.
    sao_Heard.clear();
    AfxSetResourceHandle(nullptr);
  }
  void TearDown() override
  {
    if (m_pco_Frame != nullptr)
      m_pco_Frame->DestroyWindow();  // the frame deletes itself
    v_Pump();
    // v_Pump returns as soon as it meets WM_QUIT and leaves what is queued behind it. Those
    // messages are thrown away here so that they do not reach the next test.
    MSG so;
    while (PeekMessageW(&so, nullptr, 0, 0, PM_REMOVE))
    {
    }
    AfxSetResourceHandle(nullptr);
  }
  // Dispatches what is queued as the application's loop does.
  void v_Pump()
  {
    // Handling Qt events can queue Win32 messages and the other way round, so one pass would not
    // be enough for a key to take its full effect.
    for (int i = 0; i < 3; ++i)
    {
      QCoreApplication::processEvents();
      MSG so;
      while (PeekMessageW(&so, nullptr, 0, 0, PM_REMOVE))
      {
        if (so.message == WM_QUIT)
          return;
        // A message taken here, such as an accelerator's key, must not be dispatched as well.
        if (!m_o_App.PreTranslateMessage(&so))
        {
          TranslateMessage(&so);
          DispatchMessageW(&so);
        }
      }
    }
  }
  void v_OpenFrame()
  {
    // Made with new because the frame deletes itself when its window is destroyed; TearDown
    // therefore calls DestroyWindow and no delete.
    m_pco_Frame = new CT_Frame;
    ASSERT_TRUE(m_pco_Frame->LoadFrame(kn_Frame));
    // The application's PreTranslateMessage asks its main window, so the frame's accelerators
    // depend on this line.
    m_o_App.m_pMainWnd = m_pco_Frame;
    m_pco_Frame->ShowWindow(SW_SHOWNORMAL);
    SetForegroundWindow(m_pco_Frame->m_hWnd);
    v_Pump();
  }
  // A zero lParam marks the command as a menu's, so CWnd::OnCommand asks the update handler first.
  // Being sent and not posted, the command is finished when this returns.
  void v_Command(UINT n_Id) { m_pco_Frame->SendMessage(WM_COMMAND, n_Id, 0); }
  // Reads the stored state of the item, by id and also inside the popups. It does not run update
  // handlers, so the result is as old as their last run.
  UINT n_State(UINT n_Id) const { return GetMenuState(GetMenu(m_pco_Frame->m_hWnd), n_Id, MF_BYCOMMAND); }

  CT_TestApp m_o_App;
  CT_Frame* m_pco_Frame = nullptr;
};

// ---- Message maps and routing ---------------------------------------------

TEST_F(Framework, CommandsRouteDerivedThenBaseThenApplication)
{
  v_OpenFrame();
  // One command for each stage of the route: kn_Open has entries in both frames and the derived
  // one wins, kn_Save is found in the base map, kn_Close in the application's. The tools come in
  // reverse to show that the id is passed on, not a position.
  for (UINT n : {kn_Open, kn_Save, kn_Close, kn_Tool2, kn_Tool1})
    v_Command(n);
  EXPECT_THAT(sao_Heard, ElementsAre("derived:open", "base:save", "app:close", "derived:tool211", "derived:tool210"));
  // A command disabled by its update handler never runs.
  sao_Heard.clear();
  // m_b_UndoEnabled is still false: the handler disables the probe in OnCommand, which returns
  // before the command itself is routed.
  v_Command(kn_Undo);
  EXPECT_THAT(sao_Heard, ElementsAre("update:undo"));
  sao_Heard.clear();
  m_pco_Frame->m_b_UndoEnabled = true;
  v_Command(kn_Undo);
  EXPECT_THAT(sao_Heard, ElementsAre("update:undo", "derived:undo"));
  // Window messages through ON_MESSAGE and ON_WM_ entries.
  sao_Heard.clear();
  EXPECT_EQ(m_pco_Frame->SendMessage(kn_Ping, 7, 9), 42);
  m_pco_Frame->SendMessage(WM_TIMER, 5, 0);
  EXPECT_THAT(sao_Heard, ElementsAre("ping:7:9", "timer:5"));
  // The answer must be the tied frame itself and not a temporary made for its handle.
  EXPECT_EQ(CWnd::FromHandle(m_pco_Frame->m_hWnd), m_pco_Frame);
}

TEST_F(Framework, CreateTakesTheMenuResourceAndRefusesAMissingOne)
{
  // Kept in a local and destroyed below; m_pco_Frame stays null, so TearDown does not destroy it a
  // second time.
  auto* pco_Frame = new CT_Frame;
  ASSERT_TRUE(pco_Frame->Create(nullptr, u"Made", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr,
                                MAKEINTRESOURCEW(kn_Frame)));
  EXPECT_EQ(pco_Frame->GetWindowText(), u"Made");
  EXPECT_EQ(GetMenuItemCount(GetMenu(pco_Frame->m_hWnd)), 2);
  pco_Frame->DestroyWindow();
  // A frame that cannot be made deletes itself, as one destroyed does.
  EXPECT_FALSE(
    (new CT_Frame)
      ->Create(nullptr, u"None", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault, nullptr, MAKEINTRESOURCEW(999)));
  // The error of the missing menu has to outlast the frame's own clean-up, which ran before Create
  // returned.
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(Framework, UpdateHandlersAreAskedBeforeAPopupOpens)
{
  v_OpenFrame();
  EXPECT_EQ(n_State(kn_Undo) & MF_GRAYED, 0u);  // as the resource has it
  // F10 enters the menu bar and Right moves on to the popup that holds Undo and Wrap.
  CT_TestInput::sv_Key(Qt::Key_F10);
  v_Pump();
  CT_TestInput::sv_Key(Qt::Key_Right);
  v_Pump();
  ASSERT_TRUE(CT_MenuDriver::sb_PopupOpen());
  EXPECT_THAT(sao_Heard, ::testing::Contains("update:undo"));
  EXPECT_NE(n_State(kn_Undo) & MF_GRAYED, 0u);
  EXPECT_NE(n_State(kn_Wrap) & MF_CHECKED, 0u);
  // The update handler set "&Wrap (on)"; the driver lists it without the mnemonic's ampersand.
  EXPECT_TRUE(CT_MenuDriver::sao_PopupItems().contains("Wrap (on)"));
  // The first Escape closes the popup, the second leaves the menu bar.
  CT_TestInput::sv_Key(Qt::Key_Escape);
  CT_TestInput::sv_Key(Qt::Key_Escape);
  v_Pump();
}

TEST_F(Framework, ItemsWithoutAnyHandlerAreGreyed)
{
  v_OpenFrame();
  // Sends the message a popup gets before it opens, for the first popup of the bar, so the states
  // can be checked without showing a menu.
  const auto v_Init = [this]() {
    m_pco_Frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(GetMenu(m_pco_Frame->m_hWnd), 0)),
                             0);
  };
  v_Init();
  EXPECT_NE(n_State(kn_Print) & MF_GRAYED, 0u);
  EXPECT_EQ(n_State(kn_Open) & MF_GRAYED, 0u);
  EXPECT_EQ(n_State(kn_Close) & MF_GRAYED, 0u);  // the application's
  EXPECT_EQ(n_State(ID_HELP_FINDER) & MF_GRAYED, 0u);
  m_pco_Frame->m_bAutoMenuEnable = FALSE;
  // The grey state from the first round stays on the item. It is lifted by hand so that the check
  // below shows whether the second round greys it again.
  EnableMenuItem(GetMenu(m_pco_Frame->m_hWnd), kn_Print, MF_ENABLED);
  v_Init();
  EXPECT_EQ(n_State(kn_Print) & MF_GRAYED, 0u);
}

TEST_F(Framework, StatusPromptFollowsTheHoveredItem)
{
  v_OpenFrame();
  CT_TestInput::sv_Key(Qt::Key_F10);
  v_Pump();
  ASSERT_TRUE(CT_MenuDriver::sb_Hover("Open..."));
  v_Pump();
  EXPECT_EQ(m_pco_Frame->m_o_Prompt, u"Opens a file");
  // The frame remembers the id of the last prompted item even after the menu closes; OnHelp below
  // relies on it.
  EXPECT_EQ(m_pco_Frame->m_nIDLastHelp, kn_Open);
  CT_TestInput::sv_Key(Qt::Key_Escape);
  CT_TestInput::sv_Key(Qt::Key_Escape);
  v_Pump();
  EXPECT_EQ(m_pco_Frame->m_o_Prompt, u"Ready");
  // Help on the command last prompted, through the application's map.
  QLX_ClearHelpCalls();
  CT_MessageBox::sv_ClearRecords();
  m_o_App.m_pszHelpFilePath = u"/nonexistent/Quelix.hlp";
  m_o_App.OnHelp();
  v_Command(ID_HELP_FINDER);
  m_o_App.m_pszHelpFilePath = nullptr;
  const std::vector<st_HelpCall> ao = QLX_GetHelpCalls();
  ASSERT_EQ(ao.size(), 2u);
  EXPECT_EQ(ao[0].n_Command, HELP_CONTEXT);
  // The context is the base plus the command: 65536 + 101 = 65637.
  EXPECT_EQ(ao[0].n_Data, HID_BASE_COMMAND + kn_Open);
  EXPECT_EQ(ao[1].n_Command, HELP_FINDER);
  // There are no pages here: each call tells the user so, never silent.
  const std::vector<st_MessageBoxRecord> ao_Boxes = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Boxes.size(), 2u);
  // The help file itself is not opened; the page is looked for in the folder of its path, hence
  // index.html beside Quelix.hlp.
  EXPECT_NE(ao_Boxes[1].o_Text.find(u"/nonexistent/index.html"), std::u16string::npos);
}

TEST_F(Framework, AcceleratorsSendTheirCommandOnceAndNotWhenDisabled)
{
  v_OpenFrame();
  CT_TestInput::sv_Key(Qt::Key_O, Qt::ControlModifier);
  v_Pump();
  // The exact list also rules out a second run, as would happen if the key were both translated
  // and dispatched as a command.
  EXPECT_THAT(sao_Heard, ElementsAre("derived:open"));
  sao_Heard.clear();
  CT_TestInput::sv_Key(Qt::Key_Z, Qt::ControlModifier);
  v_Pump();
  // Only the command itself is excluded, because its update handler may well have been asked and
  // recorded.
  EXPECT_THAT(sao_Heard, ::testing::Not(::testing::Contains("derived:undo")));
}

// ---- Dialog data exchange ---------------------------------------------------

class CT_ExchangeDialog : public CDialog
{
public:
  CT_ExchangeDialog() : CDialog(300) {}

  // The starting values differ from those OnPing enters later, so a member that was not read back
  // shows up in the test.
  std::u16string m_o_Text = u"hello";
  int m_i_Number = 12;
  int m_i_Check = BST_CHECKED;
  int m_i_Radio = 1;
  int m_i_List = 2;
  std::u16string m_o_Combo = u"Beta";
  int m_i_ComboList = 0;
  CListBox m_o_ListBox;
  CComboBox m_o_ComboBox;
  CEdit m_o_Edit;
  CButton m_o_CheckBox;
  // What the controls showed after the dialog was filled, and whether a
  // bad number kept the dialog open with the focus on it.
  std::vector<std::u16string> m_ao_Shown;
  bool m_b_RefusedBadNumber = false;

  // The same list serves both directions; the exchange object says which one is running. The
  // DDX_Control lines tie the four accessors, which OnPing then uses to read and set the controls.
  void DoDataExchange(CDataExchange* pDX) override
  {
    DDX_Control(pDX, 1007, m_o_ListBox);
    DDX_Control(pDX, 1008, m_o_ComboBox);
    DDX_Control(pDX, 1001, m_o_Edit);
    DDX_Control(pDX, 1003, m_o_CheckBox);
    DDX_Text(pDX, 1001, m_o_Text);
    DDX_Text(pDX, 1002, m_i_Number);
    DDX_Check(pDX, 1003, m_i_Check);
    // Names the first button of the group 1004 to 1006 and exchanges a position counted from 0, so
    // the value 1 stands for button 1005.
    DDX_Radio(pDX, 1004, m_i_Radio);
    DDX_LBIndex(pDX, 1007, m_i_List);
    DDX_CBString(pDX, 1008, m_o_Combo);
    DDX_CBIndex(pDX, 1009, m_i_ComboList);
  }

  BOOL OnInitDialog() override
  {
    // The lists are filled before the base class runs the first exchange: index 2 and the text
    // "Beta" can be selected only if the items are already there.
    for (const char16_t* qcuz : {u"Red", u"Green", u"Blue"})
    {
      SendDlgItemMessageW(m_hWnd, 1007, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz));
      SendDlgItemMessageW(m_hWnd, 1009, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz));
    }
    for (const char16_t* qcuz : {u"Alpha", u"Beta"})
      SendDlgItemMessageW(m_hWnd, 1008, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz));
    CDialog::OnInitDialog();
    // Posted so that OnPing runs from the dialog's own message loop, after the initialisation is
    // complete.
    PostMessage(kn_Ping);
    return TRUE;
  }

  LRESULT OnPing(WPARAM, LPARAM)
  {
    // Takes down what the first exchange put into the controls. The two button states are 0 or 1
    // and become one-character strings, so a checked box gives "1"; list index 2 reads back as
    // "Blue".
    m_ao_Shown = {GetDlgItemText(1001),
                  GetDlgItemText(1002),
                  std::u16string(1, static_cast<char16_t>(u'0' + m_o_CheckBox.GetCheck())),
                  std::u16string(1, static_cast<char16_t>(u'0' + IsDlgButtonChecked(m_hWnd, 1005))),
                  m_o_ListBox.GetText(m_o_ListBox.GetCurSel()),
                  m_o_ComboBox.GetLBText(m_o_ComboBox.GetCurSel()),
                  GetDlgItemText(1009)};
    // A number the exchange cannot read keeps the dialog open.
    SetDlgItemText(1002, u"twelve");
    // "twelve" is not a number, so the exchange is refused and OK does not close the dialog. The
    // focus must land on the field at fault.
    SendMessage(WM_COMMAND, IDOK);
    m_b_RefusedBadNumber = IsWindow(m_hWnd) && GetFocus() == ::GetDlgItem(m_hWnd, 1002);
    // New values in every control, then OK.
    m_o_Edit.SetSel(0, -1);
    // The selection from 0 to -1 covers the whole text, so "hello" is replaced and not added to.
    m_o_Edit.ReplaceSel(u"world");
    SetDlgItemText(1002, u"-7");
    m_o_CheckBox.SetCheck(BST_UNCHECKED);
    // Checks the last button of the group, which the exchange reads back as position 2.
    CheckRadioButton(m_hWnd, 1004, 1006, 1006);
    m_o_ListBox.SetCurSel(0);
    // "Gamma" is not in the list: the string exchange has to take the typed text, unlike the index
    // exchange of control 1009.
    SetDlgItemText(1008, u"Gamma");
    SendDlgItemMessageW(m_hWnd, 1009, CB_SETCURSEL, 2, 0);
    SendMessage(WM_COMMAND, IDOK);
    return 0;
  }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CT_ExchangeDialog, CDialog)
ON_MESSAGE(kn_Ping, OnPing)
END_MESSAGE_MAP()

TEST_F(Framework, DialogExchangesEveryControlKindBothWays)
{
  // Emptied first, so that the one box counted below is the refusal of "twelve".
  CT_MessageBox::sv_ClearRecords();
  CT_ExchangeDialog o;
  EXPECT_EQ(o.DoModal(), IDOK);
  const std::vector<st_MessageBoxRecord> ao_Boxes = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Boxes.size(), 1u);
  EXPECT_EQ(ao_Boxes[0].o_Caption, u"Exchange");
  EXPECT_THAT(o.m_ao_Shown, ElementsAre(u"hello", u"12", u"1", u"1", u"Blue", u"Beta", u"Red"));
  EXPECT_TRUE(o.m_b_RefusedBadNumber);
  EXPECT_EQ(o.m_o_Text, u"world");
  EXPECT_EQ(o.m_i_Number, -7);
  EXPECT_EQ(o.m_i_Check, BST_UNCHECKED);
  EXPECT_EQ(o.m_i_Radio, 2);
  EXPECT_EQ(o.m_i_List, 0);
  EXPECT_EQ(o.m_o_Combo, u"Gamma");
  EXPECT_EQ(o.m_i_ComboList, 2);
  // The dialog object outlives its window; the tie was cut at WM_NCDESTROY.
  EXPECT_EQ(o.m_hWnd, nullptr);
  // sv_UntieDead has set the accessor's handle to null, and Attach does not let a null handle into
  // the map, so the lookup finds nothing.
  EXPECT_EQ(CWnd::FromHandlePermanent(o.m_o_ListBox.m_hWnd), nullptr);
}

TEST_F(Framework, MissingTemplateFailsTheDialog)
{
  CDialog o(999);
  // No resource has the id 999, so no window is made; -1 keeps this apart from a button's id.
  EXPECT_EQ(o.DoModal(), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

// ---- Property sheets ---------------------------------------------------------

constexpr UINT kn_Press = WM_APP + 2;

// Records each call under the page's name. The two activation handlers go on to the base class
// because its answer decides whether the change of page is allowed.
class CT_Page : public CPropertyPage
{
public:
  CT_Page(UINT n_Template, std::string o_Name) : CPropertyPage(n_Template), m_o_Name(std::move(o_Name)) {}
  BOOL OnSetActive() override
  {
    sao_Heard.push_back(m_o_Name + ":active");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override
  {
    sao_Heard.push_back(m_o_Name + ":kill");
    return CPropertyPage::OnKillActive();
  }
  void OnOK() override { sao_Heard.push_back(m_o_Name + ":ok"); }
  void OnCancel() override { sao_Heard.push_back(m_o_Name + ":cancel"); }
  std::string m_o_Name;
};

// The first page drives the sheet once it runs: the pages to show, then
// the button to press.
class CT_DrivingPage : public CT_Page
{
public:
  CT_DrivingPage() : CT_Page(401, "first") {}
  std::vector<int> m_ai_Show;
  WPARAM m_n_Button = PSBTN_OK;
  BOOL OnInitDialog() override
  {
    // Posted, so the button is pressed after the sheet has finished setting up its first page.
    PostMessage(kn_Press);
    return CT_Page::OnInitDialog();
  }
  LRESULT OnPress(WPARAM, LPARAM)
  {
    const HWND h_Sheet = ::GetParent(m_hWnd);
    // Sent one after the other, so each change of page is complete before the next. An empty list
    // stays on the first page.
    for (int i : m_ai_Show)
      ::SendMessageW(h_Sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
    SetModified();
    EXPECT_TRUE(IsWindowEnabled(::GetDlgItem(h_Sheet, IDCANCEL)));
    // The sheet is made with PSH_NOAPPLYNOW, so it has no Apply button even though the page has
    // just reported a change.
    EXPECT_EQ(::GetDlgItem(h_Sheet, ID_APPLY_NOW), nullptr);
    ::SendMessageW(h_Sheet, PSM_PRESSBUTTON, m_n_Button, 0);
    return 0;
  }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CT_DrivingPage, CT_Page)
ON_MESSAGE(kn_Press, OnPress)
END_MESSAGE_MAP()

struct st_SheetCase
{
  std::vector<int> ai_Show;
  WPARAM n_Button;
  INT_PTR i_Result;
  std::vector<std::string> ao_Heard;
};

TEST_F(Framework, SheetRunsOnlyTheVisitedPagesHandlers)
{
  // A page that was not shown hears nothing: in the first case the second page has no entry at
  // all. OK asks the active page to give up first, then tells every visited page. In the last case
  // the sheet goes to page 1 and back to 0; Cancel then brings no further "kill", just the two
  // cancels.
  const st_SheetCase kao_Cases[] = {
    {{}, PSBTN_OK, IDOK, {"first:active", "first:kill", "first:ok"}},
    {{1}, PSBTN_OK, IDOK, {"first:active", "first:kill", "second:active", "second:kill", "first:ok", "second:ok"}},
    {{1, 0},
     PSBTN_CANCEL,
     IDCANCEL,
     {"first:active", "first:kill", "second:active", "second:kill", "first:active", "first:cancel", "second:cancel"}},
  };
  for (const st_SheetCase& ro : kao_Cases)
  {
    sao_Heard.clear();
    // New pages for each case, as a page that was already visited would carry its state over.
    CT_DrivingPage o_First;
    CT_Page o_Second(402, "second");
    o_First.m_ai_Show = ro.ai_Show;
    o_First.m_n_Button = ro.n_Button;
    // Declared after the pages, so it is destroyed before the objects whose addresses it was
    // given.
    CPropertySheet o_Sheet(u"Options");
    o_Sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    o_Sheet.AddPage(&o_First);
    o_Sheet.AddPage(&o_Second);
    EXPECT_EQ(o_Sheet.DoModal(), ro.i_Result);
    EXPECT_EQ(sao_Heard, ro.ao_Heard);
  }
  CPropertySheet o_Empty;
  // A sheet without pages fails to open and answers -1.
  EXPECT_EQ(o_Empty.DoModal(), -1);
}

// ---- Resource modules ----------------------------------------------------------

std::u16string o_MenuText(HMENU h, int i)
{
  // Zeroed, so a position without an item gives an empty string. Texts are cut at 63 characters,
  // which leaves room for the terminator.
  WCHAR au[64] = {};
  GetMenuStringW(h, static_cast<UINT>(i), au, 64, MF_BYPOSITION);
  return au;
}

class CT_CaptionDialog : public CDialog
{
public:
  CT_CaptionDialog() : CDialog(300) {}
  std::u16string m_o_Caption;
  BOOL OnInitDialog() override
  {
    m_o_Caption = GetWindowText();
    // Closes the dialog while it is still being set up, so DoModal returns without any input; the
    // caption has been read by then.
    EndDialog(IDCANCEL);
    return TRUE;
  }
  void DoDataExchange(CDataExchange*) override {}
};

TEST_F(Framework, ResourceHandleSwitchesMenusAndTemplatesToTheModule)
{
  // Joins the first menu text and the dialog caption, so one string shows whether both kinds of
  // resource come from the same module.
  const auto o_Texts = []() {
    const HMENU h = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kn_Frame));
    const std::u16string o = h != nullptr ? o_MenuText(h, 0) : u"";
    DestroyMenu(h);
    CT_CaptionDialog o_Dialog;
    o_Dialog.DoModal();
    return o + u"|" + o_Dialog.m_o_Caption;
  };
  EXPECT_EQ(o_Texts(), u"&File|Exchange");
  void* pv_Module = dlopen(QLX_MFC_TEST_LNG, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pv_Module, nullptr) << dlerror();
  // The loader's handle is not a resource handle and has to be converted first.
  AfxSetResourceHandle(CT_LoadString::sh_GetModuleOfHandle(pv_Module));
  EXPECT_EQ(o_Texts(), u"&Datei|Austausch");
  // Reset before the module is unloaded, since the handle would otherwise name a module that is
  // gone.
  AfxSetResourceHandle(nullptr);
  dlclose(pv_Module);
  EXPECT_EQ(o_Texts(), u"&File|Exchange");
}

// ---- Application ---------------------------------------------------------------

TEST_F(Framework, ProfileCallsLandUnderTheRegistryKey)
{
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path o_Folder =
    std::filesystem::temp_directory_path() / ("qlx-mfc-profile-" + std::to_string(getpid()));
  std::filesystem::remove_all(o_Folder);
  std::filesystem::create_directories(o_Folder);
  v_UseConfigFolder(o_Folder.c_str());
  m_o_App.SetRegistryKey("Test Company");
  EXPECT_TRUE(m_o_App.WriteProfileInt("Window", "Width", 640));
  EXPECT_TRUE(m_o_App.WriteProfileString("Recent File List", "File1", u"/tmp/a.tmx"));
  // The default 1 differs from the stored 640, so a failed read could not pass; the Height line
  // below shows the opposite case, a missing entry.
  EXPECT_EQ(m_o_App.GetProfileInt("Window", "Width", 1), 640u);
  EXPECT_EQ(m_o_App.GetProfileInt("Window", "Height", 480), 480u);
  EXPECT_EQ(m_o_App.GetProfileString("Recent File List", "File1").o_GetText(), u"/tmp/a.tmx");
  m_o_App.LoadStdProfileSettings();
  // Up to four entries are looked for by default; only File1 exists, and the missing ones add no
  // empty names.
  EXPECT_THAT(m_o_App.m_ao_RecentFiles, ElementsAre(u"/tmp/a.tmx"));

  // Reads the store's file directly, because a write and a read that shared the same wrong key
  // would still agree with each other.
  std::ifstream o_File(o_RegistryStorePath());
  std::stringstream o_Text;
  o_Text << o_File.rdbuf();
  const std::string o = o_Text.str();
  EXPECT_NE(o.find("key \"HKEY_CURRENT_USER\" \"Software\" \"Test Company\" \"FrameworkTest\" \"Window\"\n"
                   "value \"Width\" dword 640"),
            std::string::npos)
    << o;
  EXPECT_NE(o.find("\"FrameworkTest\" \"Recent File List\"\nvalue \"File1\" sz \"/tmp/a.tmx\""), std::string::npos)
    << o;
  m_o_App.SetRegistryKey("MORVEX");
  v_UseConfigFolder("");
  std::filesystem::remove_all(o_Folder);
}

struct st_CommandLineCase
{
  std::vector<std::u16string> ao_Args;
  BOOL b_Embedded;
  BOOL b_Automated;
  std::u16string o_File;
};

TEST_F(Framework, CommandLineFlagsAndFile)
{
  // Letter case and the choice of "/" or "-" make no difference. In the fifth case the unknown
  // flag is passed over, first.tmx becomes the file and second.tmx is ignored.
  const st_CommandLineCase kao_Cases[] = {
    {{}, FALSE, FALSE, u""},
    {{u"/Embedding"}, TRUE, FALSE, u""},
    {{u"-EMBEDDING"}, TRUE, FALSE, u""},
    {{u"/automation"}, FALSE, TRUE, u""},
    {{u"/Other", u"first.tmx", u"-Embedding", u"second.tmx"}, TRUE, FALSE, u"first.tmx"},
    // An absolute path is a file, not a switch.
    {{u"/Automation", u"/home/tr/Smoke.tmq"}, FALSE, TRUE, u"/home/tr/Smoke.tmq"},
    {{u"/tmp/a.tmq", u"/Embedding"}, TRUE, FALSE, u"/tmp/a.tmq"},
  };
  for (const st_CommandLineCase& ro : kao_Cases)
  {
    m_o_App.SetCommandLine(ro.ao_Args);
    // A new object for each case, since parsing sets fields and the results of an earlier case
    // would remain.
    CCommandLineInfo o;
    m_o_App.ParseCommandLine(o);
    EXPECT_EQ(o.m_bRunEmbedded, ro.b_Embedded);
    EXPECT_EQ(o.m_bRunAutomated, ro.b_Automated);
    EXPECT_EQ(o.m_strFileName, ro.o_File);
    EXPECT_EQ(o.m_nShellCommand, ro.o_File.empty() ? CCommandLineInfo::FileNew : CCommandLineInfo::FileOpen);
  }
}

TEST_F(Framework, WaitCursorNestsAndRestores)
{
  const HCURSOR h_Arrow = LoadCursorW(nullptr, IDC_ARROW);
  SetCursor(h_Arrow);
  {
    CWaitCursor o_Outer;
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    {
      CWaitCursor o_Inner;
    }
    // The end of the inner object must not bring the arrow back while the outer one still lives.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(GetCursor(), h_Arrow);
  EXPECT_THROW(AfxThrowResourceException(), CResourceException);
}
}  // namespace

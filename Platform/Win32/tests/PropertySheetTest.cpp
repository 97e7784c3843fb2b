// Property sheets: pages made when first shown, the PSN_* conversation,
// the sheet's buttons as the pages see them, and the page keys.
#include "Harness.h"

#include "Platform/Win32/Dialog/PropertySheet.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"

#include <gmock/gmock.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Both ids occur in every page. They do not clash because each page is a window of its own, and a
// lookup starts from that page.
constexpr int ki_Edit = 100;
constexpr int ki_Lock = 101;

// The edit stands first, which makes it the control that gets the focus when a page is shown; the
// focus checks rely on this order.
const DLGITEMTEMPLATE kao_PageItems[] = {
  {WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 6, 6, 120, 12, ki_Edit, WC_EDIT, nullptr},
  {WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 6, 24, 120, 10, ki_Lock, WC_BUTTON, u"&Lock OK"},
};
// One template serves all the pages made by so_PageRecord, which differ only in title, index and
// help flag.
const DLGTEMPLATE kso_Page{WS_CHILD | DS_SETFONT, 0, 0, 0, 180, 90, nullptr, 8, u"DejaVu Sans", kao_PageItems, 2};

// What the pages heard, as "init0", "kill1", "apply2:ok" ...
std::vector<std::string> sao_Heard;
// Page indices, where -1 matches no page. They live outside the fixture because the page procedure
// has no pointer to it, so SetUp resets them for each test.
int si_RefuseKill = -1;     // the page that refuses PSN_KILLACTIVE
int si_Invalid = -1;        // the page that answers PSNRET_INVALID_NOCHANGEPAGE to PSN_APPLY
WPARAM sn_PressAtInit = 0;  // a PSBTN_* the first page presses when made

// The dialog procedure of every page. It stores the page's index in DWLP_USER at WM_INITDIALOG and
// reads it back for later messages, so one procedure can log for all pages; a message that came
// before that would read index 0.
INT_PTR CALLBACK si_Page(HWND h_Page, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_INITDIALOG)
  {
    // For a property page the lParam of WM_INITDIALOG points to the page's PROPSHEETPAGEW, and the
    // caller's own value is inside it.
    const LPARAM i_Index = reinterpret_cast<const PROPSHEETPAGEW*>(l)->lParam;
    SetWindowLongPtrW(h_Page, DWLP_USER, i_Index);
    sao_Heard.push_back("init" + std::to_string(i_Index));
    // Zero means no press, so PSBTN_BACK, which is 0 in the Windows headers, cannot be requested
    // this way.
    if (sn_PressAtInit != 0)
      SendMessageW(GetParent(h_Page), PSM_PRESSBUTTON, sn_PressAtInit, 0);
    return TRUE;
  }
  const int i_Index = static_cast<int>(GetWindowLongPtrW(h_Page, DWLP_USER));
  const std::string o_Index = std::to_string(i_Index);
  // An automatic check box has already toggled when BN_CLICKED arrives, so the state read here is
  // the new one: checked disables OK, unchecked enables it.
  if (n_Message == WM_COMMAND && LOWORD(w) == ki_Lock && HIWORD(w) == BN_CLICKED)
  {
    // A page reaches the sheet's buttons through its parent.
    EnableWindow(GetDlgItem(GetParent(h_Page), IDOK), IsDlgButtonChecked(h_Page, ki_Lock) != BST_CHECKED);
    return TRUE;
  }
  if (n_Message == WM_COMMAND && LOWORD(w) == ki_Edit && HIWORD(w) == EN_CHANGE)
  {
    // The sheet is told which page changed by that page's window handle, not by its index.
    SendMessageW(GetParent(h_Page), PSM_CHANGED, reinterpret_cast<WPARAM>(h_Page), 0);
    return TRUE;
  }
  if (n_Message != WM_NOTIFY)
    return FALSE;
  const auto* pso = reinterpret_cast<const PSHNOTIFY*>(l);
  LRESULT i_Answer = 0;
  switch (pso->hdr.code)
  {
  case PSN_SETACTIVE:
    sao_Heard.push_back("set" + o_Index);
    break;
  case PSN_KILLACTIVE:
    sao_Heard.push_back("kill" + o_Index);
    // TRUE refuses to leave the page and FALSE allows it.
    i_Answer = i_Index == si_RefuseKill ? TRUE : FALSE;
    break;
  case PSN_APPLY:
    // The lParam of PSN_APPLY is nonzero when OK was pressed and zero for Apply, which the log
    // shows as ":ok" and ":now".
    sao_Heard.push_back("apply" + o_Index + (pso->lParam ? ":ok" : ":now"));
    i_Answer = i_Index == si_Invalid ? PSNRET_INVALID_NOCHANGEPAGE : PSNRET_NOERROR;
    break;
  case PSN_RESET:
    sao_Heard.push_back("reset" + o_Index);
    break;
  case PSN_HELP:
    sao_Heard.push_back("help" + o_Index);
    break;
  default:
    return FALSE;
  }
  // The return value of a dialog procedure only says that the message was handled. The sheet reads
  // the answer from DWLP_MSGRESULT, so it has to be set before TRUE is returned.
  SetWindowLongPtrW(h_Page, DWLP_MSGRESULT, i_Answer);
  return TRUE;
}

// Only page 1 has the help flag, which the Help button checks depend on. The record holds the
// title pointer it is given, so that string must outlive the record; the callers pass literals.
PROPSHEETPAGEW so_PageRecord(int i_Index, const WCHAR* qcuz_Title)
{
  PROPSHEETPAGEW so{};
  so.dwSize = sizeof so;
  so.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | (i_Index == 1 ? PSP_HASHELP : 0);
  so.pResource = &kso_Page;
  so.pszTitle = qcuz_Title;
  so.pfnDlgProc = si_Page;
  so.lParam = i_Index;
  return so;
}

// Keeps a header for three pages that a test may still change before it opens the sheet. The input
// helpers each act and then pump, so a test can check the log right after the call.
class PropertySheet : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    sao_Heard.clear();
    si_RefuseKill = -1;
    si_Invalid = -1;
    sn_PressAtInit = 0;
    m_ao_Pages = {so_PageRecord(0, u"General"), so_PageRecord(1, u"Files"), so_PageRecord(2, u"Advanced")};
    m_so_Header.dwSize = sizeof m_so_Header;
    m_so_Header.dwFlags = PSH_PROPSHEETPAGE | PSH_HASHELP;
    m_so_Header.pszCaption = u"Options";
    m_so_Header.nPages = 3;
    // Points into the vector's own buffer, so a test that refills the vector must set ppsp and
    // nPages again.
    m_so_Header.ppsp = m_ao_Pages.data();
  }
  void TearDown() override
  {
    // The sheet may already be gone or, in the modal tests, never have been stored here; a
    // modeless one that is still there has to be destroyed by its owner.
    if (IsWindow(m_h_Sheet))
      DestroyWindow(m_h_Sheet);
    Win32Test::TearDown();
  }
  void v_Open()
  {
    // Without this flag PropertySheetW would run its own loop and return a result instead of the
    // sheet's window.
    m_so_Header.dwFlags |= PSH_MODELESS;
    m_h_Sheet = reinterpret_cast<HWND>(PropertySheetW(&m_so_Header));
    ASSERT_NE(m_h_Sheet, nullptr);
    v_Pump();
  }
  // A modeless sheet's loop: the sheet sees each message first.
  void v_Pump() const
  {
    // Qt events can post window messages, and dispatching those can cause new Qt events, so both
    // queues are served in turn for three rounds.
    for (int i = 0; i < 3; ++i)
    {
      QCoreApplication::processEvents();
      MSG so_Msg;
      // A message that the sheet reports as processed must not be dispatched a second time.
      // IsWindow is asked for each message, because an earlier one may have destroyed the sheet.
      while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsWindow(m_h_Sheet) || !SendMessageW(m_h_Sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&so_Msg)))
        {
          TranslateMessage(&so_Msg);
          DispatchMessageW(&so_Msg);
        }
    }
  }
  void v_Key(int i_Key, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier) const
  {
    CT_TestInput::sv_Key(i_Key, n_Modifiers);
    v_Pump();
  }
  void v_Click(HWND h_Parent, int i_Id) const
  {
    CT_TestInput::sv_ClickControl(h_Parent, i_Id);
    v_Pump();
  }
  void v_ClickTab(int i_Tab) const
  {
    const HWND h_Tab = reinterpret_cast<HWND>(SendMessageW(m_h_Sheet, PSM_GETTABCONTROL, 0, 0));
    RECT so{};
    // A failing ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(SendMessageW(h_Tab, TCM_GETITEMRECT, static_cast<WPARAM>(i_Tab), reinterpret_cast<LPARAM>(&so)));
    // The item rectangle is in the tab control's client coordinates, and the click goes to its
    // centre.
    CT_TestInput::sv_Click(h_Tab, (so.left + so.right) / 2, (so.top + so.bottom) / 2);
    v_Pump();
  }
  // Null once the sheet has ended, which is how the tests recognise that OK or Cancel went
  // through.
  HWND h_Page() const { return reinterpret_cast<HWND>(SendMessageW(m_h_Sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
  int i_PageIndex() const { return static_cast<int>(GetWindowLongPtrW(h_Page(), DWLP_USER)); }

  std::vector<PROPSHEETPAGEW> m_ao_Pages;
  PROPSHEETHEADERW m_so_Header{};
  HWND m_h_Sheet = nullptr;
};
}  // namespace

TEST_F(PropertySheet, OnlyVisitedPagesAreMadeAndApplied)
{
  v_Open();
  EXPECT_THAT(sao_Heard, ElementsAre("init0", "set0"));
  sao_Heard.clear();
  v_ClickTab(2);
  EXPECT_EQ(i_PageIndex(), 2);
  // The old page must agree to leave before the new one is made and activated.
  EXPECT_THAT(sao_Heard, ElementsAre("kill0", "init2", "set2"));
  sao_Heard.clear();
  v_Click(m_h_Sheet, IDOK);
  // Only the current page is asked to give way, then the made pages apply in index order. Page 1
  // was never visited and hears nothing.
  EXPECT_THAT(sao_Heard, ElementsAre("kill2", "apply0:ok", "apply2:ok"));
  EXPECT_EQ(h_Page(), nullptr);  // ended
}

TEST_F(PropertySheet, RefusedKillActiveKeepsThePageAndItsFocus)
{
  v_Open();
  si_RefuseKill = 0;
  const HWND h_Edit = GetDlgItem(h_Page(), ki_Edit);
  EXPECT_EQ(GetFocus(), h_Edit);
  v_Key(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(GetFocus(), h_Edit);
  v_ClickTab(1);
  // The third way to change page, after the key and the click. Each adds one "kill0" to the log,
  // and no "set" follows a refusal.
  EXPECT_FALSE(SendMessageW(m_h_Sheet, PSM_SETCURSEL, 2, 0));
  EXPECT_EQ(i_PageIndex(), 0);
  // The tab control must still select tab 0, or the highlighted tab and the visible page would
  // disagree after the refused click.
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(SendMessageW(m_h_Sheet, PSM_GETTABCONTROL, 0, 0)), TCM_GETCURSEL, 0, 0),
            0);
  EXPECT_THAT(sao_Heard, ElementsAre("init0", "set0", "kill0", "kill0", "kill0"));
  // OK asks the page too, and nothing is applied.
  sao_Heard.clear();
  v_Click(m_h_Sheet, IDOK);
  EXPECT_THAT(sao_Heard, ElementsAre("kill0"));
  EXPECT_EQ(i_PageIndex(), 0);
}

TEST_F(PropertySheet, ControlKeysWalkThePagesRound)
{
  v_Open();
  std::vector<int> ai_Seen;
  // Starting from page 0: forward to 1 and 2, forward again wraps to 0, back wraps to 2, and back
  // once more gives 1. Qt reports Tab with Shift as Key_Backtab.
  const std::pair<int, Qt::KeyboardModifiers> ao_Keys[] = {{Qt::Key_Tab, Qt::ControlModifier},
                                                           {Qt::Key_PageDown, Qt::ControlModifier},
                                                           {Qt::Key_PageDown, Qt::ControlModifier},
                                                           {Qt::Key_PageUp, Qt::ControlModifier},
                                                           {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}};
  for (const auto& [i_Key, n_Modifiers] : ao_Keys)
  {
    v_Key(i_Key, n_Modifiers);
    ai_Seen.push_back(i_PageIndex());
  }
  EXPECT_THAT(ai_Seen, ElementsAre(1, 2, 0, 2, 1));
  // The shown page's first control has the focus.
  EXPECT_EQ(GetFocus(), GetDlgItem(h_Page(), ki_Edit));
}

TEST_F(PropertySheet, PagesDriveTheSheetsButtons)
{
  v_Open();
  const HWND h_Page0 = h_Page();
  // A page disables OK through its parent; Enter then does nothing.
  v_Click(h_Page0, ki_Lock);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_h_Sheet, IDOK)));
  // The click left the focus on the check box; Enter is meant to come from the edit.
  SetFocus(GetDlgItem(h_Page0, ki_Edit));
  sao_Heard.clear();
  v_Key(Qt::Key_Return);
  // Not even PSN_KILLACTIVE is sent while OK is disabled.
  EXPECT_THAT(sao_Heard, IsEmpty());
  v_Click(h_Page0, ki_Lock);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_h_Sheet, IDOK)));

  // PSM_CHANGED enables Apply; Apply asks every made page and disables it.
  const HWND h_Apply = GetDlgItem(m_h_Sheet, ID_APPLY_NOW);
  EXPECT_FALSE(IsWindowEnabled(h_Apply));
  SetFocus(GetDlgItem(h_Page0, ki_Edit));
  // One typed character raises EN_CHANGE, which si_Page turns into PSM_CHANGED.
  CT_TestInput::sv_Type(QStringLiteral("x"));
  v_Pump();
  EXPECT_TRUE(IsWindowEnabled(h_Apply));
  sao_Heard.clear();
  v_Click(m_h_Sheet, ID_APPLY_NOW);
  // Apply first asks the current page through PSN_KILLACTIVE. Page 0 is the only one made so far,
  // so there is a single apply entry.
  EXPECT_THAT(sao_Heard, ElementsAre("kill0", "apply0:now"));
  EXPECT_FALSE(IsWindowEnabled(h_Apply));
  EXPECT_EQ(i_PageIndex(), 0);

  // Help is for pages with PSP_HASHELP.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_h_Sheet, IDHELP)));
  // Page 1 is the one with PSP_HASHELP, so its activation enables the button.
  v_ClickTab(1);
  sao_Heard.clear();
  v_Click(m_h_Sheet, IDHELP);
  EXPECT_THAT(sao_Heard, ElementsAre("help1"));

  // PSH_PROPTITLE makes the sheet put "Properties for " in front of the given text.
  EXPECT_TRUE(SendMessageW(m_h_Sheet, PSM_SETTITLEW, PSH_PROPTITLE, reinterpret_cast<LPARAM>(u"Glossary")));
  WCHAR au_Caption[64] = {};
  GetWindowTextW(m_h_Sheet, au_Caption, 64);
  EXPECT_EQ(std::u16string(au_Caption), u"Properties for Glossary");
}

TEST_F(PropertySheet, CancelResetsOnlyTheMadePages)
{
  v_Open();
  v_ClickTab(1);
  sao_Heard.clear();
  v_Click(m_h_Sheet, IDCANCEL);
  // Cancel skips PSN_KILLACTIVE, so a page cannot hold it up, and page 2 was never made.
  EXPECT_THAT(sao_Heard, ElementsAre("reset0", "reset1"));
  EXPECT_EQ(h_Page(), nullptr);
}

TEST_F(PropertySheet, InvalidApplyShowsThatPage)
{
  v_Open();
  si_Invalid = 0;
  v_ClickTab(2);
  sao_Heard.clear();
  v_Click(m_h_Sheet, IDOK);
  // Page 0 refuses before page 2 is asked to apply. It is then activated again without a second
  // "init0", because its window already exists.
  EXPECT_THAT(sao_Heard, ElementsAre("kill2", "apply0:ok", "set0"));
  EXPECT_EQ(i_PageIndex(), 0);
  EXPECT_TRUE(IsWindowVisible(m_h_Sheet));
}

TEST_F(PropertySheet, ModalRunAnswersWhetherChangesWereApplied)
{
  // The modal call returns only when the sheet ends, so the page itself presses the button while
  // it is being made.
  sn_PressAtInit = PSBTN_OK;
  EXPECT_EQ(PropertySheetW(&m_so_Header), 1);
  // Although the press comes during WM_INITDIALOG, "set0" is logged before "kill0": the button
  // takes effect after the page is active.
  EXPECT_THAT(sao_Heard, ElementsAre("init0", "set0", "kill0", "apply0:ok"));
  sao_Heard.clear();
  sn_PressAtInit = PSBTN_CANCEL;
  EXPECT_EQ(PropertySheetW(&m_so_Header), 0);
  EXPECT_THAT(sao_Heard, ElementsAre("init0", "set0", "reset0"));

  // A header the engine cannot use.
  PROPSHEETHEADERW so_Bad = m_so_Header;
  // Changes a copy, so m_so_Header keeps its three pages for the next check.
  so_Bad.nPages = 0;
  EXPECT_EQ(PropertySheetW(&so_Bad), -1);
  // The header sees this change because ppsp points into the same vector.
  m_ao_Pages[1].pResource = nullptr;
  EXPECT_EQ(PropertySheetW(&m_so_Header), -1);
}

// Pages whose templates are DIALOG resources of the module, by name or by
// number; a missing one is refused before anything shows.
TEST_F(PropertySheet, PagesFromResourceTemplates)
{
  PROPSHEETPAGEW ao[2] = {};
  const WCHAR* const kaqcuz_Names[] = {u"idd_find", MAKEINTRESOURCEW(200)};
  for (int i = 0; i < 2; ++i)
  {
    ao[i].dwSize = sizeof(PROPSHEETPAGEW);
    // No PSP_DLGINDIRECT or PSP_USETITLE is set, so the template is looked up as a resource and
    // the tab takes its text from the template's caption.
    ao[i].pszTemplate = kaqcuz_Names[i];
    ao[i].pfnDlgProc = si_Page;
    ao[i].lParam = i;
  }
  PROPSHEETHEADERW so{};
  so.dwSize = sizeof so;
  so.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
  so.nPages = 2;
  so.ppsp = ao;
  const HWND h_Sheet = reinterpret_cast<HWND>(PropertySheetW(&so));
  ASSERT_NE(h_Sheet, nullptr);
  const HWND h_Tab = reinterpret_cast<HWND>(SendMessageW(h_Sheet, PSM_GETTABCONTROL, 0, 0));
  WCHAR au[32] = {};
  TCITEMW so_Item{};
  so_Item.mask = TCIF_TEXT;
  so_Item.pszText = au;
  so_Item.cchTextMax = 32;
  // Page 1 has not been shown yet, so its caption must be known before its window is made.
  ASSERT_TRUE(SendMessageW(h_Tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&so_Item)));
  EXPECT_EQ(std::u16string(au), u"Numbered");
  const HWND h_Page = reinterpret_cast<HWND>(SendMessageW(h_Sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  ASSERT_NE(h_Page, nullptr);
  EXPECT_NE(GetWindowLongPtrW(h_Page, GWL_STYLE) & WS_CHILD, 0);
  // This sheet is not held in m_h_Sheet, so TearDown would not destroy it.
  DestroyWindow(h_Sheet);

  ao[1].pszTemplate = u"IDD_NoSuchPage";
  EXPECT_EQ(PropertySheetW(&so), -1);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  ao[1].pszTemplate = nullptr;
  // A page without a template is already refused when its handle is created, with a different
  // error from that of a name that is not found.
  EXPECT_EQ(CreatePropertySheetPageW(&ao[1]), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// More tabs than one row holds wrap into rows: every tab whole and inside
// the control, the current one in the row next to the pages, and the pages
// and buttons below the rows; a tab of another row is chosen by a click.
TEST_F(PropertySheet, TabsThatDoNotFitWrapIntoRowsAboveThePages)
{
  const WCHAR* const aqcuz_Titles[] = {
    u"General",           u"Fields",       u"Fonts", u"Substitution Localisation", u"Segmentation Rules",
    u"Non Xlatable Text", u"Access Rights"};
  m_ao_Pages.clear();
  for (int i = 0; i < 7; ++i)
    m_ao_Pages.push_back(so_PageRecord(i, aqcuz_Titles[i]));
  m_so_Header.nPages = 7;
  // Refilling the vector may have moved its buffer, so the header needs the new address.
  m_so_Header.ppsp = m_ao_Pages.data();
  v_Open();
  const HWND h_Tab = reinterpret_cast<HWND>(SendMessageW(m_h_Sheet, PSM_GETTABCONTROL, 0, 0));
  // With a single row the checks below would prove nothing about wrapping.
  ASSERT_GT(SendMessageW(h_Tab, TCM_GETROWCOUNT, 0, 0), 1);
  RECT so_Client{};
  GetClientRect(h_Tab, &so_Client);
  // Asks the control afresh on each call, because the rows change places when another tab is
  // chosen.
  const auto so_TabRect = [h_Tab](int i) {
    RECT so{};
    EXPECT_TRUE(SendMessageW(h_Tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&so)));
    return so;
  };
  int i_RowsBottom = 0;
  for (int i = 0; i < 7; ++i)
  {
    const RECT so = so_TabRect(i);
    EXPECT_GE(so.left, so_Client.left) << i;
    EXPECT_LE(so.right, so_Client.right) << i;
    // The largest bottom edge marks the end of the tab rows, in client coordinates of the tab
    // control.
    i_RowsBottom = std::max<int>(i_RowsBottom, so.bottom);
  }
  // The current tab (the first) lies in the bottom row.
  EXPECT_EQ(so_TabRect(0).bottom, i_RowsBottom);
  // The page and the buttons lie under the rows.
  RECT so_Page{};
  GetWindowRect(h_Page(), &so_Page);
  POINT so_RowsEnd{0, i_RowsBottom};
  // GetWindowRect gives screen coordinates, so the end of the rows is converted before the two are
  // compared.
  ClientToScreen(h_Tab, &so_RowsEnd);
  EXPECT_GE(so_Page.top, so_RowsEnd.y);
  RECT so_Ok{}, so_TabWindow{};
  GetWindowRect(GetDlgItem(m_h_Sheet, IDOK), &so_Ok);
  GetWindowRect(h_Tab, &so_TabWindow);
  EXPECT_GE(so_Ok.top, so_TabWindow.bottom);
  EXPECT_GE(so_TabWindow.bottom, so_Page.bottom);
  // The last tab, in another row, is reached by a click and comes down.
  v_ClickTab(6);
  EXPECT_EQ(i_PageIndex(), 6);
  // Compared with the value measured before the click: the rows trade places, but the space they
  // take stays the same.
  EXPECT_EQ(so_TabRect(6).bottom, i_RowsBottom);
}

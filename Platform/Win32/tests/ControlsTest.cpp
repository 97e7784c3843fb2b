// The standard controls: the notification table (every row of
// docs/win32-notifications.md, user rows with real Qt input) and the
// behaviours the dialogs' logic reads back.
#include "Harness.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Testing/SampleDialog.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <gmock/gmock.h>

#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// The id h_Make gives a control unless told otherwise. A test that makes several controls passes
// other ids for the rest, because an_Heard compares the id in WM_COMMAND and WM_NOTIFY as well as
// the handle.
constexpr int ki_Id = 100;
constexpr int ki_OtherId = 101;

// The WM_NOTIFY headers the parent received, in order (see b_AnswerNotify).
struct st_Notified
{
  HWND h_From;
  UINT_PTR n_Id;
  UINT n_Code;
};
// Filled by b_AnswerNotify and read by an_Heard in step with the message log: the nth WM_NOTIFY in
// the log belongs to the nth entry here. Whoever clears the log after a WM_NOTIFY was recorded has
// to clear this too, or the two run out of step.
std::vector<st_Notified> sao_Notified;

// The fixture of all tests in this program: a visible parent window whose class belongs to the
// message log, so that what the controls tell their parent can be read back afterwards. Tests make
// controls with h_Make, act on them with messages or Qt input, pump the loop and then compare
// an_Heard or the control's own answers.
class Controls : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    // The control classes have to be registered before a test calls h_Make, which creates windows
    // by class name.
    QLX_RegisterControls();
    // A plain popup at (100, 100), 400 by 300, without caption or border. The tests on the dropped
    // list count on this size when they compare the list with the parent's edges.
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    // Keys go to the focus of the active window, so the parent is brought to the front and the
    // resulting messages are pumped out before the test body starts.
    SetForegroundWindow(m_h_Top);
    v_Pump();
  }
  void TearDown() override
  {
    // A test stopped halfway can leave a dropped list or a pressed button with the capture. It is
    // released here, before the parent goes and takes the remaining child windows with it.
    ReleaseCapture();
    DestroyWindow(m_h_Top);
    Win32Test::TearDown();
  }
  // Makes a visible child at x = 10, 200 wide and 100 high; only y varies, so that two controls
  // need not overlap. The click positions in the tests rest on this size: x = 195 lies near the
  // right edge and x = 300 outside. For a combo box the 100 is the height of box and dropped list
  // together.
  HWND h_Make(const WCHAR* qcuz_Class, DWORD n_Style, const WCHAR* qcuz_Text = u"", int i_Id = ki_Id, int y = 10)
  {
    // For a child window the menu parameter carries the control id, hence the cast of the integer
    // to HMENU.
    return CreateWindowExW(0, qcuz_Class, qcuz_Text, WS_CHILD | WS_VISIBLE | n_Style, 10, y, 200, 100, m_h_Top,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(i_Id)), nullptr, nullptr);
  }
  static void v_Pump() { CT_Win32TestApp::sv_PumpUntilIdle(); }
  // The notification codes the parent heard from the control, in order:
  // WM_COMMAND's codes, WM_HSCROLL's and WM_VSCROLL's, WM_NOTIFY's.
  std::vector<UINT> an_Heard(HWND h_Control) const
  {
    std::vector<UINT> an_Codes;
    // Counts every WM_NOTIFY in the log, also those of other controls, because sao_Notified holds
    // an entry for each. Counting only the matching ones would pair a message with the wrong
    // header.
    size_t i_Notify = 0;
    for (const st_LoggedMessage& o_Message : m_o_Log.ao_Get())
    {
      if (o_Message.n_Message == WM_NOTIFY)
      {
        // The header lived only while the message was handled.
        const st_Notified& o_Seen = sao_Notified.at(i_Notify++);
        if (o_Seen.h_From == h_Control && o_Seen.n_Id == o_Message.w)
          an_Codes.push_back(o_Seen.n_Code);
        continue;
      }
      // WM_COMMAND, WM_HSCROLL and WM_VSCROLL from a control carry its handle in the LPARAM. This
      // drops messages of other controls and the parent's own.
      if (o_Message.l != reinterpret_cast<LPARAM>(h_Control))
        continue;
      // WM_COMMAND has the id in the low word and the code in the high word, while the scroll
      // messages have the code in the low word and a position in the high one. The position is not
      // kept here; the test of the trackbar's thumb reads it from the log itself.
      if (o_Message.n_Message == WM_COMMAND && LOWORD(o_Message.w) == GetDlgCtrlID(h_Control))
        an_Codes.push_back(HIWORD(o_Message.w));
      else if (o_Message.n_Message == WM_HSCROLL || o_Message.n_Message == WM_VSCROLL)
        an_Codes.push_back(LOWORD(o_Message.w));
    }
    return an_Codes;
  }
  static std::u16string o_Text(HWND h_Window)
  {
    // One unit more than the text for the terminator GetWindowTextW writes. It returns the length
    // without the terminator, so the resize cuts that off again: for "ab" the buffer has 3 units
    // and the result 2.
    std::u16string o_Out(static_cast<size_t>(GetWindowTextLengthW(h_Window)) + 1, u'\0');
    o_Out.resize(static_cast<size_t>(GetWindowTextW(h_Window, o_Out.data(), static_cast<int>(o_Out.size()))));
    return o_Out;
  }
  // Clicks the middle of an item, at the place the list itself reports. The callers pump before
  // they read the result. A failed ASSERT leaves only this helper, not the test that called it.
  static void v_ClickItem(HWND h_List, int i_Item, Qt::KeyboardModifiers n_Modifiers = Qt::NoModifier)
  {
    RECT so_Item{};
    ASSERT_EQ(SendMessageW(h_List, LB_GETITEMRECT, static_cast<WPARAM>(i_Item), reinterpret_cast<LPARAM>(&so_Item)),
              TRUE);
    CT_TestInput::sv_Click(h_List, (so_Item.left + so_Item.right) / 2, (so_Item.top + so_Item.bottom) / 2,
                           Qt::LeftButton, n_Modifiers);
  }
  static void v_Fill(HWND h_List, std::initializer_list<const WCHAR*> aqcuz_Items)
  {
    for (const WCHAR* qcuz_Item : aqcuz_Items)
      SendMessageW(h_List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(qcuz_Item));
  }

  CT_MessageLog m_o_Log;
  HWND m_h_Top = nullptr;
};

LPARAM l_Text(const WCHAR* qcuz_Text)
{
  return reinterpret_cast<LPARAM>(qcuz_Text);
}

// Puts a text on the clipboard as the program does: UTF-16 with its
// terminator.
void v_PutText(const std::u16string& o_Text)
{
  // The appended null becomes part of the string's size, so the byte count below includes it: "ab"
  // gives 3 units, or 6 bytes.
  std::u16string o_Terminated = o_Text + u'\0';
  const CT_Buffer o_Data(o_Terminated.data(), static_cast<unsigned>(o_Terminated.size() * sizeof(char16_t)));
  CT_Clipboard::sv_Set(&o_Data, CF_UNICODETEXT);
}

// One row of the notification table: the control, its style, what is done
// to it (after it took the focus), and the codes its parent hears.
struct st_Row
{
  const char* qccz_Name;
  const WCHAR* qcuz_Class;
  DWORD n_Style;
  // Runs with the focus on h_Control and an empty log, so everything heard afterwards comes from
  // this step. h_Other is a push button that serves as the other place for the focus.
  std::function<void(HWND h_Control, HWND h_Other)> pf_Act;
  // The exact sequence, not a set: a missing, additional or reordered code fails the row. An empty
  // list states that the parent hears nothing.
  std::vector<UINT> an_Heard;
};

// The parent's answer to TCN_SELCHANGING while a row runs.
bool sb_RefuseTabChange = false;

// A handler for the message log: it takes WM_NOTIFY and leaves every other message to be handled
// as usual. It answers FALSE, which lets a tab change go ahead, except to TCN_SELCHANGING while
// sb_RefuseTabChange is set.
bool b_AnswerNotify(HWND, UINT n_Message, WPARAM, LPARAM l, LRESULT* pi_Result, void*)
{
  if (n_Message != WM_NOTIFY)
    return false;
  const auto& ro_Header = *reinterpret_cast<const NMHDR*>(l);
  // The three header fields are copied because the LPARAM points to a structure of the sender that
  // is valid only until this call returns.
  sao_Notified.push_back({ro_Header.hwndFrom, ro_Header.idFrom, ro_Header.code});
  *pi_Result = ro_Header.code == TCN_SELCHANGING && sb_RefuseTabChange ? TRUE : FALSE;
  return true;
}

// Clicks the middle of a tab at the place the control reports. As in v_ClickItem, the caller has
// to pump before the effect can be read.
void v_ClickTab(HWND h_Tabs, int i_Tab)
{
  RECT so_Tab{};
  ASSERT_TRUE(SendMessageW(h_Tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i_Tab), reinterpret_cast<LPARAM>(&so_Tab)));
  CT_TestInput::sv_Click(h_Tabs, (so_Tab.left + so_Tab.right) / 2, (so_Tab.top + so_Tab.bottom) / 2);
}

// Each row gets a new control and a new second button, so no state passes from one row to the
// next. The rows show the pattern of the notifications: what the user does is reported, and what
// the program does by message mostly is not, the single-line edit's EN_UPDATE and EN_CHANGE being
// the main exception.
TEST_F(Controls, NotificationTable)
{
  // Makes a step that types the given text. The text is captured by value, since the returned
  // function is kept in the table and runs after this one has ended. It ignores both handles
  // because typed keys go to the window with the focus.
  auto pf_Type = [](const char* qccz_Text) {
    return [o_Text = QString::fromUtf8(qccz_Text)](HWND, HWND) { CT_TestInput::sv_Type(o_Text); };
  };
  const std::vector<st_Row> ao_Rows = {
    // Single-line and multi-line edits.
    {"edit WM_SETTEXT",
     WC_EDIT,
     0,
     [](HWND h, HWND) { SendMessageW(h, WM_SETTEXT, 0, l_Text(u"x")); },
     {EN_UPDATE, EN_CHANGE}},
    {"multi-line edit WM_SETTEXT",
     WC_EDIT,
     ES_MULTILINE,
     [](HWND h, HWND) { SendMessageW(h, WM_SETTEXT, 0, l_Text(u"x")); },
     {}},
    {"edit typed text, per change", WC_EDIT, 0, pf_Type("ab"), {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
    {"edit WM_PASTE",
     WC_EDIT,
     0,
     [](HWND h, HWND) {
       // A paste is one change whatever its length: "ab" from the clipboard gives one pair of
       // codes, where typing "ab" gives two.
       v_PutText(u"ab");
       SendMessageW(h, WM_PASTE, 0, 0);
     },
     {EN_UPDATE, EN_CHANGE}},
    {"edit WM_COPY, WM_CUT and WM_CLEAR with nothing selected",
     WC_EDIT,
     0,
     [](HWND h, HWND) {
       // With an empty selection there is nothing to copy, cut or clear, so the text does not
       // change and no code is sent.
       SendMessageW(h, WM_COPY, 0, 0);
       SendMessageW(h, WM_CUT, 0, 0);
       SendMessageW(h, WM_CLEAR, 0, 0);
     },
     {}},
    {"edit typed text, EM_UNDO",
     WC_EDIT,
     0,
     [](HWND h, HWND) {
       CT_TestInput::sv_Type(QStringLiteral("a"));
       // The typed character has to be in the edit before EM_UNDO, which is sent directly and does
       // not wait for queued input. The four codes are one pair for the typing and one for the
       // undo.
       CT_Win32TestApp::sv_PumpUntilIdle();
       SendMessageW(h, EM_UNDO, 0, 0);
     },
     {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
    {"edit Backspace",
     WC_EDIT,
     0,
     [](HWND h, HWND) {
       // WM_SETTEXT already gives the first pair of codes, and Backspace the second. The caret is
       // put behind "ab" because Backspace at the start of the text would have nothing to delete.
       SendMessageW(h, WM_SETTEXT, 0, l_Text(u"ab"));
       SendMessageW(h, EM_SETSEL, 2, 2);
       CT_TestInput::sv_Key(Qt::Key_Backspace);
     },
     {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
    {"edit typing past EM_LIMITTEXT",
     WC_EDIT,
     0,
     [](HWND h, HWND) {
       // With a limit of 1 the "a" goes in and gives the pair of codes; the "b" is refused and
       // gives EN_MAXTEXT alone, with no update or change.
       SendMessageW(h, EM_LIMITTEXT, 1, 0);
       CT_TestInput::sv_Type(QStringLiteral("ab"));
     },
     {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
    {"edit EM_REPLACESEL",
     WC_EDIT,
     0,
     [](HWND h, HWND) { SendMessageW(h, EM_REPLACESEL, 0, l_Text(u"x")); },
     {EN_UPDATE, EN_CHANGE}},
    {"edit EM_SETSEL, EM_SETMODIFY, EM_SETREADONLY",
     WC_EDIT,
     0,
     [](HWND h, HWND) {
       SendMessageW(h, EM_SETSEL, 0, -1);
       SendMessageW(h, EM_SETMODIFY, TRUE, 0);
       SendMessageW(h, EM_SETREADONLY, TRUE, 0);
     },
     {}},
    {"edit ES_NUMBER refuses a letter", WC_EDIT, ES_NUMBER, pf_Type("a1"), {EN_UPDATE, EN_CHANGE}},
    {"edit ES_READONLY typed text", WC_EDIT, ES_READONLY, pf_Type("a"), {}},
    {"edit losing and taking the focus",
     WC_EDIT,
     0,
     [](HWND h, HWND h_Other) {
       SetFocus(h_Other);
       SetFocus(h);
     },
     {EN_KILLFOCUS, EN_SETFOCUS}},
    // List boxes.
    {"list box changes by message",
     WC_LISTBOX,
     LBS_NOTIFY,
     [](HWND h, HWND) {
       // The list already holds "a" and "b" from the setup below. Adding, choosing, searching and
       // deleting by message are the program's own acts, so even with LBS_NOTIFY the parent hears
       // nothing.
       SendMessageW(h, LB_ADDSTRING, 0, l_Text(u"c"));
       SendMessageW(h, LB_SETCURSEL, 1, 0);
       SendMessageW(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), l_Text(u"b"));
       SendMessageW(h, LB_DELETESTRING, 0, 0);
     },
     {}},
    {"list box click", WC_LISTBOX, LBS_NOTIFY, [](HWND h, HWND) { v_ClickItem(h, 1); }, {LBN_SELCHANGE}},
    {"list box click without LBS_NOTIFY", WC_LISTBOX, 0, [](HWND h, HWND) { v_ClickItem(h, 1); }, {}},
    {"list box click on the selected item",
     WC_LISTBOX,
     LBS_NOTIFY,
     [](HWND h, HWND) {
       // The click finds item 1 already selected. LBN_SELCHANGE reports a change, not a click, so
       // nothing is sent.
       SendMessageW(h, LB_SETCURSEL, 1, 0);
       v_ClickItem(h, 1);
     },
     {}},
    {"list box double click",
     WC_LISTBOX,
     LBS_NOTIFY,
     [](HWND h, HWND) {
       // A point just inside item 1. The list starts without a selection, so the first press
       // changes it and is reported before the double click.
       RECT so_Item{};
       SendMessageW(h, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&so_Item));
       CT_TestInput::sv_DoubleClick(h, so_Item.left + 5, so_Item.top + 2);
     },
     {LBN_SELCHANGE, LBN_DBLCLK}},
    {"list box Down key",
     WC_LISTBOX,
     LBS_NOTIFY,
     [](HWND h, HWND) {
       SendMessageW(h, LB_SETCURSEL, 0, 0);
       CT_TestInput::sv_Key(Qt::Key_Down);
     },
     {LBN_SELCHANGE}},
    {"multiple-selection list box LB_SETSEL",
     WC_LISTBOX,
     LBS_NOTIFY | LBS_MULTIPLESEL,
     [](HWND h, HWND) { SendMessageW(h, LB_SETSEL, TRUE, -1); },
     {}},
    {"multiple-selection list box click",
     WC_LISTBOX,
     LBS_NOTIFY | LBS_MULTIPLESEL,
     [](HWND h, HWND) { v_ClickItem(h, 0); },
     {LBN_SELCHANGE}},
    // Combo boxes.
    {"combo box changes by message",
     WC_COMBOBOX,
     CBS_DROPDOWNLIST,
     [](HWND h, HWND) {
       // Even dropping and closing the list is silent when it is done by CB_SHOWDROPDOWN;
       // CBN_DROPDOWN and CBN_CLOSEUP go out when the user does it.
       SendMessageW(h, CB_ADDSTRING, 0, l_Text(u"c"));
       SendMessageW(h, CB_SETCURSEL, 1, 0);
       SendMessageW(h, CB_SELECTSTRING, static_cast<WPARAM>(-1), l_Text(u"c"));
       SendMessageW(h, CB_SHOWDROPDOWN, TRUE, 0);
       SendMessageW(h, CB_SHOWDROPDOWN, FALSE, 0);
     },
     {}},
    {"combo box click drops the list",
     WC_COMBOBOX,
     CBS_DROPDOWNLIST,
     [](HWND h, HWND) { CT_TestInput::sv_Click(h, 5, 5); },
     {CBN_DROPDOWN}},
    {"combo box chosen from the dropped list",
     WC_COMBOBOX,
     CBS_DROPDOWNLIST,
     [](HWND h, HWND) {
       // The click drops the list, Down moves the choice from none to the first item, and Return
       // accepts it. The change is reported at the key, before the list closes.
       CT_TestInput::sv_Click(h, 5, 5);
       CT_TestInput::sv_Key(Qt::Key_Down);
       CT_TestInput::sv_Key(Qt::Key_Return);
     },
     {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
    {"combo box list dropped with F4, left with Esc",
     WC_COMBOBOX,
     CBS_DROPDOWNLIST,
     [](HWND, HWND) {
       // F4 opens the list without touching the choice, and Esc leaves it: the parent hears
       // CBN_SELENDCANCEL in place of CBN_SELENDOK, and no CBN_SELCHANGE.
       CT_TestInput::sv_Key(Qt::Key_F4);
       CT_TestInput::sv_Key(Qt::Key_Escape);
     },
     {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}},
    {"closed combo box Down key",
     WC_COMBOBOX,
     CBS_DROPDOWNLIST,
     [](HWND, HWND) { CT_TestInput::sv_Key(Qt::Key_Down); },
     {CBN_SELCHANGE}},
    {"combo box field typed into",
     WC_COMBOBOX,
     CBS_DROPDOWN,
     pf_Type("ab"),
     {CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}},
    {"combo box field clicked", WC_COMBOBOX, CBS_DROPDOWN, [](HWND h, HWND) { CT_TestInput::sv_Click(h, 20, 5); }, {}},
    {"combo box field's arrow clicked",
     WC_COMBOBOX,
     CBS_DROPDOWN,
     [](HWND h, HWND) { CT_TestInput::sv_Click(h, 195, 5); },
     {CBN_DROPDOWN}},
    {"combo box field's text selected by keys and deleted",
     WC_COMBOBOX,
     CBS_DROPDOWN,
     [](HWND h, HWND) {
       // Setting the text of the field is silent, unlike in an edit control. End puts the caret
       // behind "xyz", Shift+Left selects the "z", and only the Delete changes the text, which
       // gives the single pair of codes.
       SendMessageW(h, WM_SETTEXT, 0, l_Text(u"xyz"));
       CT_TestInput::sv_Key(Qt::Key_End);
       CT_TestInput::sv_Key(Qt::Key_Left, Qt::ShiftModifier);
       CT_TestInput::sv_Key(Qt::Key_Delete);
     },
     {CBN_EDITUPDATE, CBN_EDITCHANGE}},
    {"combo box field WM_SETTEXT and CB_SETEDITSEL",
     WC_COMBOBOX,
     CBS_DROPDOWN,
     [](HWND h, HWND) {
       SendMessageW(h, WM_SETTEXT, 0, l_Text(u"xyz"));
       SendMessageW(h, CB_SETEDITSEL, 0, MAKELPARAM(0, 2));
     },
     {}},
    {"combo box losing and taking the focus",
     WC_COMBOBOX,
     CBS_DROPDOWN,
     [](HWND h, HWND h_Other) {
       SetFocus(h_Other);
       SetFocus(h);
     },
     {CBN_KILLFOCUS, CBN_SETFOCUS}},
    // Trackbars.
    {"trackbar changes by message",
     TRACKBAR_CLASSW,
     0,
     [](HWND h, HWND) {
       // Range and position set by message send no scroll message, even though the TRUE in each
       // asks for a redraw.
       SendMessageW(h, TBM_SETRANGEMIN, TRUE, 10);
       SendMessageW(h, TBM_SETRANGEMAX, TRUE, 50);
       SendMessageW(h, TBM_SETPOS, TRUE, 30);
     },
     {}},
    {"trackbar Right key",
     TRACKBAR_CLASSW,
     0,
     [](HWND, HWND) { CT_TestInput::sv_Key(Qt::Key_Right); },
     {TB_LINEDOWN, TB_ENDTRACK}},
    {"trackbar Page Up key",
     TRACKBAR_CLASSW,
     0,
     [](HWND, HWND) { CT_TestInput::sv_Key(Qt::Key_PageUp); },
     {TB_PAGEUP, TB_ENDTRACK}},
    {"trackbar End key",
     TRACKBAR_CLASSW,
     TBS_VERT,
     [](HWND, HWND) { CT_TestInput::sv_Key(Qt::Key_End); },
     {TB_BOTTOM, TB_ENDTRACK}},
    {"trackbar click on the thumb",
     TRACKBAR_CLASSW,
     0,
     [](HWND h, HWND) {
       // Position 50 in the default range of 0 to 100 puts the thumb about the middle of the 200
       // wide bar, where the click at x = 100 hits it. In the row after this one the thumb stands
       // at the start, so x = 150 hits the channel beyond it and pages down.
       SendMessageW(h, TBM_SETPOS, TRUE, 50);
       CT_TestInput::sv_Click(h, 100, 10);
     },
     {TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}},
    {"trackbar click on the channel",
     TRACKBAR_CLASSW,
     0,
     [](HWND h, HWND) { CT_TestInput::sv_Click(h, 150, 10); },
     {TB_PAGEDOWN, TB_ENDTRACK}},
    // Tab controls.
    {"tab control changes by message",
     WC_TABCONTROLW,
     0,
     [](HWND h, HWND) {
       // The structure's text pointer is not const because the same structure also serves for
       // reading a tab back; inserting only reads it, hence the const_cast.
       TCITEMW so_Item{TCIF_TEXT, 0, 0, const_cast<WCHAR*>(u"Three"), 0, 0, 0};
       SendMessageW(h, TCM_INSERTITEMW, 2, reinterpret_cast<LPARAM>(&so_Item));
       SendMessageW(h, TCM_SETCURSEL, 2, 0);
       SendMessageW(h, TCM_DELETEITEM, 0, 0);
     },
     {}},
    {"tab control click", WC_TABCONTROLW, 0, [](HWND h, HWND) { v_ClickTab(h, 1); }, {TCN_SELCHANGING, TCN_SELCHANGE}},
    {"tab control click the parent refuses",
     WC_TABCONTROLW,
     0,
     [](HWND h, HWND) {
       // The flag is on only around this click. The pump inside the step is needed because the
       // parent is asked when the click is handled; the pump after the step would come when the
       // flag is off again and the change would be allowed.
       sb_RefuseTabChange = true;
       v_ClickTab(h, 1);
       CT_Win32TestApp::sv_PumpUntilIdle();
       sb_RefuseTabChange = false;
       EXPECT_EQ(SendMessageW(h, TCM_GETCURSEL, 0, 0), 0);
     },
     {TCN_SELCHANGING}},
    {"tab control click on the current tab", WC_TABCONTROLW, 0, [](HWND h, HWND) { v_ClickTab(h, 0); }, {}},
    // Buttons.
    {"push button click",
     WC_BUTTON,
     BS_PUSHBUTTON,
     [](HWND h, HWND) { CT_TestInput::sv_Click(h, 5, 5); },
     {BN_CLICKED}},
    {"push button pressed inside, released outside",
     WC_BUTTON,
     BS_PUSHBUTTON,
     [](HWND h, HWND) {
       // The button is 200 wide, so the release at x = 300 falls outside it. That takes the press
       // back, and no BN_CLICKED is sent.
       CT_TestInput::sv_MouseDown(h, 5, 5);
       CT_TestInput::sv_MouseUp(h, 300, 5);
     },
     {}},
    {"push button Space",
     WC_BUTTON,
     BS_PUSHBUTTON,
     [](HWND, HWND) { CT_TestInput::sv_Key(Qt::Key_Space); },
     {BN_CLICKED}},
    {"push button BM_CLICK",
     WC_BUTTON,
     BS_PUSHBUTTON,
     [](HWND h, HWND) { SendMessageW(h, BM_CLICK, 0, 0); },
     {BN_CLICKED}},
    {"check box BM_SETCHECK",
     WC_BUTTON,
     BS_AUTOCHECKBOX,
     [](HWND h, HWND) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); },
     {}},
    {"check box click",
     WC_BUTTON,
     BS_AUTOCHECKBOX,
     [](HWND h, HWND) { CT_TestInput::sv_Click(h, 5, 5); },
     {BN_CLICKED}},
    {"radio button BM_SETCHECK",
     WC_BUTTON,
     BS_AUTORADIOBUTTON,
     [](HWND h, HWND) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); },
     {}},
    {"push button double click",
     WC_BUTTON,
     BS_PUSHBUTTON,
     [](HWND h, HWND) { CT_TestInput::sv_DoubleClick(h, 5, 5); },
     {BN_CLICKED, BN_CLICKED}},
    {"BS_NOTIFY push button double click",
     WC_BUTTON,
     BS_PUSHBUTTON | BS_NOTIFY,
     [](HWND h, HWND) { CT_TestInput::sv_DoubleClick(h, 5, 5); },
     {BN_CLICKED, BN_DBLCLK}},
    {"radio button double click",
     WC_BUTTON,
     BS_AUTORADIOBUTTON,
     [](HWND h, HWND) { CT_TestInput::sv_DoubleClick(h, 5, 5); },
     {BN_CLICKED, BN_DBLCLK}},
    {"BS_NOTIFY button losing and taking the focus",
     WC_BUTTON,
     BS_PUSHBUTTON | BS_NOTIFY,
     [](HWND h, HWND h_Other) {
       // The focus codes of a button need BS_NOTIFY. The next row does the same to a check box
       // without that style and expects silence.
       SetFocus(h_Other);
       SetFocus(h);
     },
     {BN_KILLFOCUS, BN_SETFOCUS}},
    {"button losing and taking the focus",
     WC_BUTTON,
     BS_AUTOCHECKBOX,
     [](HWND h, HWND h_Other) {
       SetFocus(h_Other);
       SetFocus(h);
     },
     {}},
  };
  // Installed before the first row so that every WM_NOTIFY in the log has its entry in
  // sao_Notified, which an_Heard relies on.
  m_o_Log.v_SetHandler(b_AnswerNotify, nullptr);
  for (const st_Row& o_Row : ao_Rows)
  {
    SCOPED_TRACE(o_Row.qccz_Name);
    const HWND h_Control = h_Make(o_Row.qcuz_Class, o_Row.n_Style);
    // Placed at y = 150, below the first control, which ends at 110, so a click meant for one
    // cannot hit the other. Its own id and handle keep its notifications out of what an_Heard
    // returns for the first.
    const HWND h_Other = h_Make(WC_BUTTON, BS_PUSHBUTTON, u"Other", ki_OtherId, 150);
    if (o_Row.qcuz_Class == WC_LISTBOX)
      v_Fill(h_Control, {u"a", u"b"});
    if (o_Row.qcuz_Class == WC_TABCONTROLW)
      for (const WCHAR* qcuz_Tab : {u"One", u"Two"})
      {
        TCITEMW so_Item{TCIF_TEXT, 0, 0, const_cast<WCHAR*>(qcuz_Tab), 0, 0, 0};
        // Index 9 lies beyond the last tab, so each one is added at the end, and the order stays
        // One, Two.
        SendMessageW(h_Control, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&so_Item));
      }
    if (o_Row.qcuz_Class == WC_COMBOBOX)
      for (const WCHAR* qcuz_Item : {u"a", u"b"})
        SendMessageW(h_Control, CB_ADDSTRING, 0, l_Text(qcuz_Item));
    // Creating, filling and focusing the control may itself send notifications. They are pumped
    // through first and the records cleared after that, so that only the row's own step is
    // compared.
    SetFocus(h_Control);
    v_Pump();
    m_o_Log.v_Clear();
    sao_Notified.clear();
    o_Row.pf_Act(h_Control, h_Other);
    v_Pump();
    EXPECT_THAT(an_Heard(h_Control), ElementsAreArray(o_Row.an_Heard));
    DestroyWindow(h_Control);
    DestroyWindow(h_Other);
  }
}
}  // namespace

namespace
{
// The search begins behind the given index and goes once round, ending with that index itself.
// With "A.RTF" after 0 it looks at "B.txt" and then finds item 2; with "b" after 1 it passes
// "a.rtf" and finds item 3 before it would return to "B.txt".
TEST_F(Controls, ListBoxFindStringIsACaseBlindPrefixSearchThatWraps)
{
  const HWND h_List = h_Make(WC_LISTBOX, 0);
  v_Fill(h_List, {u"a.rtf.bak", u"B.txt", u"a.rtf", u"b"});
  struct st_Case
  {
    UINT n_Message;
    // The index the search starts after. -1 is cast to an all-ones WPARAM and means the search
    // starts with the first item.
    intptr_t i_After;
    const WCHAR* qcuz_Text;
    LRESULT i_Found;
  };
  const st_Case ao_Cases[] = {
    {LB_FINDSTRING, -1, u"a.rtf", 0},       // a prefix of a longer item is found first
    {LB_FINDSTRING, 0, u"A.RTF", 2},        // case-blind, starting after the index
    {LB_FINDSTRING, 2, u"a.rtf", 0},        // wraps round
    {LB_FINDSTRING, 1, u"b", 3},            // the start index itself comes last
    {LB_FINDSTRING, -1, u"", 0},            // "" matches the first item
    {LB_FINDSTRING, -1, u"c", LB_ERR},      //
    {LB_FINDSTRINGEXACT, -1, u"a.rtf", 2},  // whole text only
    {LB_FINDSTRINGEXACT, 2, u"A.RTF", 2},   // wraps round to the start index
    {LB_FINDSTRINGEXACT, -1, u"a.rt", LB_ERR},
  };
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(SendMessageW(h_List, o_Case.n_Message, static_cast<WPARAM>(o_Case.i_After), l_Text(o_Case.qcuz_Text)),
              o_Case.i_Found)
      << o_Case.n_Message << " after " << o_Case.i_After;
}

// Texts and item data must come back as they were put in, and LBS_SORT orders without regard to
// case: "Alpha" and "alpha2" come before "beta", though they were added after it.
TEST_F(Controls, ListBoxKeepsItemsWhole)
{
  const HWND h_List = h_Make(WC_LISTBOX, LBS_SORT);
  const std::u16string o_Long(600, u'x');
  v_Fill(h_List, {u"beta", u"Alpha", o_Long.c_str(), u"alpha2"});
  std::vector<std::u16string> ao_Items;
  for (LRESULT i = 0; i < SendMessageW(h_List, LB_GETCOUNT, 0, 0); ++i)
  {
    // LB_GETTEXTLEN does not count the terminator that LB_GETTEXT writes, so one more unit is
    // added before the call and taken off after it. The "?" filling shows up in the comparison if
    // less than the whole text is copied.
    std::u16string o_Item(static_cast<size_t>(SendMessageW(h_List, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)), u'?');
    o_Item.push_back(u'\0');
    EXPECT_EQ(SendMessageW(h_List, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(o_Item.data())),
              static_cast<LRESULT>(o_Item.size() - 1));
    o_Item.pop_back();
    ao_Items.push_back(o_Item);
  }
  EXPECT_THAT(ao_Items, ElementsAre(u"Alpha", u"alpha2", u"beta", o_Long));
  // Four items have the indexes 0 to 3, so 4 is the first one out of range.
  EXPECT_EQ(SendMessageW(h_List, LB_GETTEXTLEN, 4, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(h_List, LB_SETITEMDATA, 2, 77), TRUE);
  EXPECT_EQ(SendMessageW(h_List, LB_GETITEMDATA, 2, 0), 77);
  // Deleting before the selection moves it with its item.
  SendMessageW(h_List, LB_SETCURSEL, 2, 0);
  // LB_DELETESTRING returns the number of items left, 3 of 4. The selected item "beta" moves from
  // index 2 to 1, and the selection has to follow it.
  EXPECT_EQ(SendMessageW(h_List, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageW(h_List, LB_GETCURSEL, 0, 0), 1);
}

// A plain click selects one item and sets the anchor, a Shift click selects from the anchor to the
// item, and a Ctrl click turns one item over and leaves the others: 1, then 1 to 3, then 1 and 3.
TEST_F(Controls, ExtendedSelectionFollowsCtrlAndShift)
{
  const HWND h_List = h_Make(WC_LISTBOX, LBS_EXTENDEDSEL);
  v_Fill(h_List, {u"a", u"b", u"c", u"d"});
  SetFocus(h_List);
  v_ClickItem(h_List, 1);
  v_ClickItem(h_List, 3, Qt::ShiftModifier);
  v_Pump();
  // Filled with -1 so that the fourth entry shows the list wrote only the three selected indexes,
  // although it was told there is room for four.
  std::vector<int> ai_Selected(4, -1);
  ASSERT_EQ(SendMessageW(h_List, LB_GETSELCOUNT, 0, 0), 3);
  SendMessageW(h_List, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(ai_Selected.data()));
  EXPECT_THAT(ai_Selected, ElementsAre(1, 2, 3, -1));
  v_ClickItem(h_List, 2, Qt::ControlModifier);
  v_Pump();
  EXPECT_EQ(SendMessageW(h_List, LB_GETSELCOUNT, 0, 0), 2);
  // The caret goes to the clicked item even though the Ctrl click has just taken it out of the
  // selection.
  EXPECT_EQ(SendMessageW(h_List, LB_GETCARETINDEX, 0, 0), 2);
  // LB_SETCURSEL is for lists with a single selection; one with LBS_EXTENDEDSEL refuses it.
  EXPECT_EQ(SendMessageW(h_List, LB_SETCURSEL, 0, 0), LB_ERR);
}

// A group runs from a button with WS_GROUP up to the next one with that style, in the order of
// creation. Clicking A2 must clear A1 but stop before B1, whose check lies in the second group.
TEST_F(Controls, AutoRadioButtonUnchecksOnlyItsGroup)
{
  const HWND h_A1 = h_Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, u"A1", 1, 0);
  const HWND h_A2 = h_Make(WC_BUTTON, BS_AUTORADIOBUTTON, u"A2", 2, 30);
  const HWND h_B1 = h_Make(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, u"B1", 3, 60);
  const HWND h_B2 = h_Make(WC_BUTTON, BS_AUTORADIOBUTTON, u"B2", 4, 90);
  for (HWND h : {h_A1, h_B1})
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(h_A2, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(h_A1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(h_A2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(h_B1, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(h_B2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Controls, CheckBoxesCycleTheirStates)
{
  struct st_Case
  {
    DWORD n_Style;
    // The state after the first, second and third click on a new, unchecked box. BM_CLICK is sent,
    // so each state can be read at once without a pump.
    std::vector<LRESULT> ai_AfterClicks;
  };
  const st_Case ao_Cases[] = {
    {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
    {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
    {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the parent checks it
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const HWND h_Box = h_Make(WC_BUTTON, o_Case.n_Style);
    std::vector<LRESULT> ai_Seen;
    for (size_t i = 0; i < o_Case.ai_AfterClicks.size(); ++i)
    {
      SendMessageW(h_Box, BM_CLICK, 0, 0);
      ai_Seen.push_back(SendMessageW(h_Box, BM_GETCHECK, 0, 0));
    }
    EXPECT_EQ(ai_Seen, o_Case.ai_AfterClicks) << o_Case.n_Style;
    DestroyWindow(h_Box);
  }
}

// The styles act on what is typed, not on text that is already there: the "Xy" given at creation
// keeps its capital and its small letter under ES_UPPERCASE and ES_LOWERCASE, and its letters
// under ES_NUMBER.
TEST_F(Controls, EditStylesShapeTypedTextOnly)
{
  struct st_Case
  {
    DWORD n_Style;
    const char* qccz_Typed;
    std::u16string o_Text;
  };
  const st_Case ao_Cases[] = {
    {ES_UPPERCASE, "aBc", u"XyABC"}, {ES_LOWERCASE, "aBc", u"Xyabc"},
    {ES_NUMBER, "1a2", u"Xy12"},     {ES_PASSWORD, "ab", u"Xyab"},  // the text stays plain; only the widget hides it
    {ES_READONLY, "ab", u"Xy"},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const HWND h_Edit = h_Make(WC_EDIT, o_Case.n_Style, u"Xy");
    SetFocus(h_Edit);
    // Puts the caret behind "Xy", so the typed characters are added at the end and the two parts
    // can be told apart in the result.
    SendMessageW(h_Edit, EM_SETSEL, 2, 2);
    CT_TestInput::sv_Type(QString::fromUtf8(o_Case.qccz_Typed));
    v_Pump();
    EXPECT_EQ(o_Text(h_Edit), o_Case.o_Text) << o_Case.qccz_Typed;
    DestroyWindow(h_Edit);
  }
}

// WM_SETTEXT may go past the limit and leaves the modified flag off; typing is held to the limit
// and turns the flag on.
TEST_F(Controls, EditLimitHoldsForTypingOnly)
{
  const HWND h_Edit = h_Make(WC_EDIT, 0);
  SendMessageW(h_Edit, EM_LIMITTEXT, 3, 0);
  SendMessageW(h_Edit, WM_SETTEXT, 0, l_Text(u"abcdef"));
  EXPECT_EQ(o_Text(h_Edit), u"abcdef");
  EXPECT_EQ(SendMessageW(h_Edit, EM_GETMODIFY, 0, 0), FALSE);
  // Typing over a selection fits when the selection makes room.
  SendMessageW(h_Edit, WM_SETTEXT, 0, l_Text(u"abc"));
  // Selects the "b" of "abc". The "X" takes its place and keeps the length at 3; the "Y" would
  // make it 4 and is refused. The caret then stands behind the "X", at 2.
  SendMessageW(h_Edit, EM_SETSEL, 1, 2);
  SetFocus(h_Edit);
  CT_TestInput::sv_Type(QStringLiteral("XY"));
  v_Pump();
  EXPECT_EQ(o_Text(h_Edit), u"aXc");
  EXPECT_EQ(SendMessageW(h_Edit, EM_GETMODIFY, 0, 0), TRUE);
  DWORD n_Start = 0;
  DWORD n_End = 0;
  SendMessageW(h_Edit, EM_GETSEL, reinterpret_cast<WPARAM>(&n_Start), reinterpret_cast<LPARAM>(&n_End));
  EXPECT_EQ(n_Start, 2u);
  EXPECT_EQ(n_End, 2u);
}

// The same keys go to both fields: Return breaks the line in the multi-line edit and is stored as
// "\r\n", while the single-line edit drops it. The dialog code tells the same: only the multi-line
// edit asks for all keys, which keeps a dialog from taking Return for its default button.
TEST_F(Controls, MultiLineEditTakesReturnAsALineBreak)
{
  const HWND h_Edit = h_Make(WC_EDIT, ES_MULTILINE | ES_WANTRETURN, u"a");
  const HWND h_Line = h_Make(WC_EDIT, 0, u"a", ki_OtherId, 150);
  for (HWND h : {h_Edit, h_Line})
  {
    SetFocus(h);
    SendMessageW(h, EM_SETSEL, 1, 1);
    CT_TestInput::sv_Key(Qt::Key_Return);
    CT_TestInput::sv_Type(QStringLiteral("b"));
    v_Pump();
  }
  EXPECT_EQ(o_Text(h_Edit), u"a\r\nb");
  EXPECT_EQ(o_Text(h_Line), u"ab");
  EXPECT_EQ(SendMessageW(h_Edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
  EXPECT_EQ(SendMessageW(h_Line, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

// A subclass sees the control's messages first and passes the rest on.
WNDPROC spf_Original = nullptr;
LRESULT CALLBACK si_NoDigits(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  // Returning here without the call below swallows the digit: the edit's own procedure never
  // learns of it. Only WM_CHAR inserts text, so the key messages themselves can pass.
  if (n_Message == WM_CHAR && w >= u'0' && w <= u'9')
    return 0;
  return CallWindowProcW(spf_Original, h_Window, n_Message, w, l);
}

TEST_F(Controls, SubclassedEditCallsTheOriginalProcedure)
{
  const HWND h_Edit = h_Make(WC_EDIT, 0);
  // SetWindowLongPtrW returns the procedure it replaces. It has to be stored before the next
  // message reaches the edit, since si_NoDigits passes nearly everything on through spf_Original.
  spf_Original =
    reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h_Edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(si_NoDigits)));
  SetFocus(h_Edit);
  CT_TestInput::sv_Type(QStringLiteral("a1b2"));
  v_Pump();
  EXPECT_EQ(o_Text(h_Edit), u"ab");
}
}  // namespace

namespace
{
// What b_AnswerColours needs and notes, handed to it by pointer. The test owns it, so it has to
// outlive the time the handler is installed.
struct st_Colours
{
  // Returned to the control as its background; the control does not own it, and the test deletes
  // it once the controls are gone.
  HBRUSH h_Brush = nullptr;
  std::vector<UINT> an_Asked;
};

bool b_AnswerColours(HWND, UINT n_Message, WPARAM w, LPARAM, LRESULT* pi_Result, void* pv_Context)
{
  auto& o_Colours = *static_cast<st_Colours*>(pv_Context);
  // The WM_CTLCOLOR messages have consecutive numbers, from WM_CTLCOLORMSGBOX to
  // WM_CTLCOLORSTATIC, so one range check covers them all.
  if (n_Message < WM_CTLCOLORMSGBOX || n_Message > WM_CTLCOLORSTATIC)
    return false;
  o_Colours.an_Asked.push_back(n_Message);
  // The WPARAM is a device context lent by the control. The text colour is passed back by setting
  // it there, the background by the returned brush.
  SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 255));
  *pi_Result = reinterpret_cast<LRESULT>(o_Colours.h_Brush);
  return true;
}

TEST_F(Controls, ParentColoursTheControls)
{
  st_Colours o_Colours;
  o_Colours.h_Brush = CreateSolidBrush(RGB(255, 0, 0));
  // Installed before the controls are made, because they ask for their colours when they are first
  // set up and shown, not when the test looks at them.
  m_o_Log.v_SetHandler(b_AnswerColours, &o_Colours);
  const HWND h_Label = h_Make(WC_STATIC, SS_LEFT, u"Label");
  const HWND h_Button = h_Make(WC_BUTTON, BS_PUSHBUTTON, u"Push", ki_OtherId, 150);
  v_Pump();
  // Each control asks exactly once, with the message of its own kind; which of the two comes first
  // is left open.
  EXPECT_THAT(o_Colours.an_Asked, ::testing::UnorderedElementsAre(WM_CTLCOLORSTATIC, WM_CTLCOLORBTN));
  const QImage o_Picture = CT_SampleDialog::so_Grab(h_Label);
  ASSERT_FALSE(o_Picture.isNull());
  // The bottom right pixel is free of the text, which is short and left-aligned, so it shows the
  // parent's brush.
  EXPECT_EQ(o_Picture.pixel(o_Picture.width() - 1, o_Picture.height() - 1), qRgb(255, 0, 0));
  QWidget* pco_Shown = QLX_GetWindowWidget(h_Label)->findChild<QWidget*>();
  ASSERT_NE(pco_Shown, nullptr);
  EXPECT_EQ(pco_Shown->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 255));
  // The handler holds a pointer to the local o_Colours and hands out its brush. It is taken out
  // first, so that nothing asks for colours while the windows and then the brush are destroyed.
  m_o_Log.v_SetHandler(nullptr, nullptr);
  DestroyWindow(h_Label);
  DestroyWindow(h_Button);
  DeleteObject(o_Colours.h_Brush);
}
}  // namespace

namespace
{
// CBS_SORT keeps the items as Apple, apricot, pear, without regard to case, so the indexes
// expected below are 0, 1 and 2 in that order.
TEST_F(Controls, ComboBoxKeepsItsItemsAndField)
{
  const HWND h_Combo = h_Make(WC_COMBOBOX, CBS_DROPDOWN | CBS_SORT);
  for (const WCHAR* qcuz_Item : {u"pear", u"Apple", u"apricot"})
    SendMessageW(h_Combo, CB_ADDSTRING, 0, l_Text(qcuz_Item));
  WCHAR au_Item[16] = {};
  EXPECT_EQ(SendMessageW(h_Combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(au_Item)), 7);
  EXPECT_EQ(std::u16string(au_Item), u"apricot");
  EXPECT_EQ(SendMessageW(h_Combo, CB_FINDSTRING, static_cast<WPARAM>(-1), l_Text(u"AP")), 0);
  // The search starts behind item 0, passes the other two and comes back to item 0 last.
  // CB_SELECTSTRING below starts at the same place but takes a prefix, so it stops at "apricot",
  // item 1, first.
  EXPECT_EQ(SendMessageW(h_Combo, CB_FINDSTRINGEXACT, 0, l_Text(u"apple")), 0);
  EXPECT_EQ(SendMessageW(h_Combo, CB_SELECTSTRING, 0, l_Text(u"ap")), 1);
  EXPECT_EQ(o_Text(h_Combo), u"apricot");
  // Typing replaces the field's selection (all of it after a choice) and
  // keeps to the limit.
  SendMessageW(h_Combo, CB_LIMITTEXT, 3, 0);
  // The limit of 3 counts what remains after the selected "apricot" is replaced, so "fig" goes in
  // and the "s" is refused.
  SetFocus(h_Combo);
  CT_TestInput::sv_Type(QStringLiteral("figs"));
  v_Pump();
  EXPECT_EQ(o_Text(h_Combo), u"fig");
  EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), 1);  // typing leaves the choice
  // There is no item 5. The message fails and also clears the choice that was there, as the next
  // line shows.
  EXPECT_EQ(SendMessageW(h_Combo, CB_SETCURSEL, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), CB_ERR);
}
}  // namespace

namespace
{
TEST_F(Controls, TrackbarThumbFollowsTheMouseWithinItsRange)
{
  const HWND h_Bar = h_Make(TRACKBAR_CLASSW, 0);
  SendMessageW(h_Bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
  // Position 40 is beyond the range of 0 to 10 and ends up at 10, which puts the thumb at the
  // right end, where the drag below picks it up.
  SendMessageW(h_Bar, TBM_SETPOS, TRUE, 40);
  EXPECT_EQ(SendMessageW(h_Bar, TBM_GETPOS, 0, 0), 10);  // kept in range
  v_Pump();
  m_o_Log.v_Clear();
  // From the right end to the left one, so the position runs from 10 down to 0.
  CT_TestInput::sv_Drag(h_Bar, POINT{190, 10}, POINT{5, 10});
  v_Pump();
  std::vector<int> ai_Tracked;
  int i_Final = -1;
  for (const st_LoggedMessage& o_Message : m_o_Log.ao_Get())
    if (o_Message.n_Message == WM_HSCROLL && LOWORD(o_Message.w) == TB_THUMBTRACK)
      ai_Tracked.push_back(HIWORD(o_Message.w));
    else if (o_Message.n_Message == WM_HSCROLL && LOWORD(o_Message.w) == TB_THUMBPOSITION)
      i_Final = HIWORD(o_Message.w);
  ASSERT_FALSE(ai_Tracked.empty());
  // Read from the back, the positions must rise or stay equal, which means that they never rose
  // during the drag: 9, 5, 0 passes, 5, 9, 0 does not.
  EXPECT_TRUE(std::is_sorted(ai_Tracked.rbegin(), ai_Tracked.rend()));
  EXPECT_EQ(ai_Tracked.back(), 0);
  // TB_THUMBPOSITION reports where the thumb was let go, and it has to agree with the last tracked
  // position and with what TBM_GETPOS returns.
  EXPECT_EQ(i_Final, 0);
  EXPECT_EQ(SendMessageW(h_Bar, TBM_GETPOS, 0, 0), 0);
}
}  // namespace

namespace
{
std::u16string o_ClipboardText()
{
  CT_Buffer o_Data;
  CT_Clipboard::sv_Get(&o_Data, CF_UNICODETEXT);
  // Reading an empty clipboard may leave an error pending; it is cleared here so that this helper
  // does not influence what a test checks about errors.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  std::u16string o_Text(static_cast<const char16_t*>(o_Data.pcv_GetData()), o_Data.n_GetSize() / sizeof(char16_t));
  // The data normally includes the terminator, and the text ends at the first one. Without any,
  // find returns npos and the whole text is kept.
  return o_Text.substr(0, o_Text.find(u'\0'));
}

std::pair<DWORD, DWORD> o_Selection(HWND h_Edit)
{
  DWORD n_Start = 0;
  DWORD n_End = 0;
  SendMessageW(h_Edit, EM_GETSEL, reinterpret_cast<WPARAM>(&n_Start), reinterpret_cast<LPARAM>(&n_End));
  return {n_Start, n_End};
}

// The first part follows one edit through copy, cut, paste and clear; the table then pastes into
// edits of different styles, each starting as "Xy" with the caret at its end.
TEST_F(Controls, EditCutCopyPasteAndClearGoThroughTheClipboard)
{
  const HWND h_Edit = h_Make(WC_EDIT, 0, u"hello world");
  SendMessageW(h_Edit, EM_SETSEL, 0, 5);
  SendMessageW(h_Edit, WM_COPY, 0, 0);
  EXPECT_EQ(o_ClipboardText(), u"hello");
  SendMessageW(h_Edit, WM_CUT, 0, 0);
  EXPECT_EQ(o_Text(h_Edit), u" world");
  // The cut leaves " world", 6 characters long, so the caret goes to its end and the paste gives "
  // worldhello". The clear below then removes the leading space without touching the clipboard.
  SendMessageW(h_Edit, EM_SETSEL, 6, 6);
  SendMessageW(h_Edit, WM_PASTE, 0, 0);
  EXPECT_EQ(o_Text(h_Edit), u" worldhello");
  SendMessageW(h_Edit, EM_SETSEL, 0, 1);
  SendMessageW(h_Edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(o_Text(h_Edit), u"worldhello");

  struct st_Case
  {
    const char* qccz_Name;
    DWORD n_Style;
    // 0 means that no EM_LIMITTEXT is sent. With 3, "Xy" leaves room for one character, so only
    // the "a" of "abc" is pasted.
    size_t n_Limit;
    std::u16string o_Clipboard;
    std::u16string o_After;
  };
  const st_Case ao_Cases[] = {
    {"single line takes the first line", 0, 0, u"ab\r\ncd", u"Xyab"},
    {"multi-line takes the lines", ES_MULTILINE, 0, u"ab\r\ncd", u"Xyab\r\ncd"},
    {"the limit holds", 0, 3, u"abc", u"Xya"},
    {"read-only takes nothing", ES_READONLY, 0, u"abc", u"Xy"},
    {"upper case as typed", ES_UPPERCASE, 0, u"abc", u"XyABC"},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.qccz_Name);
    const HWND h = h_Make(WC_EDIT, o.n_Style, u"Xy");
    if (o.n_Limit != 0)
      SendMessageW(h, EM_LIMITTEXT, o.n_Limit, 0);
    SendMessageW(h, EM_SETSEL, 2, 2);
    v_PutText(o.o_Clipboard);
    SendMessageW(h, WM_PASTE, 0, 0);
    EXPECT_EQ(o_Text(h), o.o_After);
    DestroyWindow(h);
  }

  // A password never leaves the edit.
  const HWND h_Password = h_Make(WC_EDIT, ES_PASSWORD, u"secret");
  v_PutText(u"kept");
  // From 0 to -1 selects the whole text, so the copy and the cut are refused because of
  // ES_PASSWORD and not for want of a selection.
  SendMessageW(h_Password, EM_SETSEL, 0, -1);
  SendMessageW(h_Password, WM_COPY, 0, 0);
  SendMessageW(h_Password, WM_CUT, 0, 0);
  EXPECT_EQ(o_ClipboardText(), u"kept");
  EXPECT_EQ(o_Text(h_Password), u"secret");

  // An empty clipboard pastes nothing and leaves no error pending.
  CT_Clipboard::sv_Empty();
  SendMessageW(h_Edit, WM_PASTE, 0, 0);
  EXPECT_EQ(o_Text(h_Edit), u"worldhello");
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  DestroyWindow(h_Password);
  DestroyWindow(h_Edit);
}

// A clipboard that refuses every set: a copy beeps and a cut keeps the
// text; an error the caller had stays, and no other is left behind.
TEST_F(Controls, EditCopyRefusedByTheClipboardBeepsAndCutKeepsTheText)
{
  // A clipboard backend that holds nothing and takes nothing. It is a local object, so the test
  // has to put the former backend back before it returns.
  struct CT_Refusing final : CT_ClipboardBackend
  {
    et_Status veo_Get(uint32_t, CT_Buffer*) override { return et_Missing; }
    et_Status veo_Set(const st_ClipboardItem*, size_t) override { return et_Unavailable; }
  } o_Refusing;
  // Returns the backend in use until now, for the restore at the end. The checks in between are
  // EXPECTs, which let the test run on; an ASSERT could leave it early with the clipboard pointing
  // to a dead object.
  CT_ClipboardBackend* pco_Before = CT_Clipboard::spco_SetBackend(&o_Refusing);
  const HWND h_Edit = h_Make(WC_EDIT, 0, u"hello world");
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  for (const UINT n_Message : {WM_COPY, WM_CUT})
  {
    SCOPED_TRACE(n_Message);
    // An error set by somebody else beforehand. The code must still be 5 afterwards, so the edit
    // may neither clear it nor replace it by the clipboard's failure.
    ro_Errors.v_SetError(5, u"the caller's");
    // Emptied for each message, so that the single record found below is the beep of this copy or
    // this cut.
    CT_MessageBox::sv_ClearRecords();
    SendMessageW(h_Edit, EM_SETSEL, 0, 5);
    SendMessageW(h_Edit, n_Message, 0, 0);
    EXPECT_EQ(o_Text(h_Edit), u"hello world");
    const std::vector<st_MessageBoxRecord> aso = CT_MessageBox::sao_GetRecords();
    EXPECT_EQ(aso.size(), 1u);
    EXPECT_TRUE(!aso.empty() && aso[0].b_Beep);
    EXPECT_EQ(ro_Errors.n_GetErrorCode(), 5u);
    ro_Errors.v_ClearError();
  }
  CT_Clipboard::spco_SetBackend(pco_Before);
  DestroyWindow(h_Edit);
}

// The edit keeps one change to undo. Undoing swaps the text with the one before, so a second undo
// brings the change back.
TEST_F(Controls, EditUndoesItsLastChange)
{
  const HWND h_Edit = h_Make(WC_EDIT, 0, u"Xy");
  // The text given at creation counts as no change, so a new edit has nothing to undo.
  EXPECT_FALSE(SendMessageW(h_Edit, EM_CANUNDO, 0, 0));
  SetFocus(h_Edit);
  // A key the full edit refuses leaves nothing to undo.
  SendMessageW(h_Edit, EM_LIMITTEXT, 2, 0);
  SendMessageW(h_Edit, EM_SETSEL, 2, 2);
  CT_TestInput::sv_Type(QStringLiteral("a"));
  v_Pump();
  EXPECT_FALSE(SendMessageW(h_Edit, EM_CANUNDO, 0, 0));
  // A limit of 0 lifts the limit of 2 again; with that one in place "abc" would be refused like
  // the "a" before.
  SendMessageW(h_Edit, EM_LIMITTEXT, 0, 0);
  SendMessageW(h_Edit, EM_SETSEL, 2, 2);
  CT_TestInput::sv_Type(QStringLiteral("abc"));
  v_Pump();
  EXPECT_TRUE(SendMessageW(h_Edit, EM_CANUNDO, 0, 0));
  // The typed run is one change; undoing again puts it back.
  CT_TestInput::sv_Key(Qt::Key_Z, Qt::ControlModifier);
  v_Pump();
  EXPECT_EQ(o_Text(h_Edit), u"Xy");
  EXPECT_TRUE(SendMessageW(h_Edit, EM_UNDO, 0, 0));
  EXPECT_EQ(o_Text(h_Edit), u"Xyabc");
  // A caret move ends the run.
  SendMessageW(h_Edit, EM_SETSEL, 0, 0);
  // From the start of the text, Right moves the caret behind the "X", and the "-" gives "X-yabc".
  // The undo takes back only the "-": the caret's move has separated it from the "abc" typed
  // earlier.
  CT_TestInput::sv_Key(Qt::Key_Right);
  CT_TestInput::sv_Type(QStringLiteral("-"));
  v_Pump();
  EXPECT_TRUE(SendMessageW(h_Edit, WM_UNDO, 0, 0));
  EXPECT_EQ(o_Text(h_Edit), u"Xyabc");

  // The WPARAM of EM_REPLACESEL says whether the replacement can be undone. With TRUE the undo
  // restores the text; with FALSE the message also drops what could be undone before.
  SendMessageW(h_Edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"!"));
  EXPECT_TRUE(SendMessageW(h_Edit, EM_UNDO, 0, 0));
  EXPECT_EQ(o_Text(h_Edit), u"Xyabc");
  SendMessageW(h_Edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"!"));
  EXPECT_FALSE(SendMessageW(h_Edit, EM_CANUNDO, 0, 0));
  CT_TestInput::sv_Type(QStringLiteral("q"));
  v_Pump();
  SendMessageW(h_Edit, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageW(h_Edit, EM_UNDO, 0, 0));
  CT_TestInput::sv_Type(QStringLiteral("q"));
  v_Pump();
  // Setting the whole text by program discards the typed "q" together with its undo.
  SetWindowTextW(h_Edit, u"new");
  EXPECT_FALSE(SendMessageW(h_Edit, EM_CANUNDO, 0, 0));
  DestroyWindow(h_Edit);
}

// Several fields with a selection each, as edit fields and as the fields of
// combo boxes one types into: only the one with the focus shows it (or an
// edit field whose style asks to), and each keeps its own.
TEST_F(Controls, FieldsShowTheirSelectionOnlyWithTheFocus)
{
  struct st_Case
  {
    const char* qccz_Name;
    const WCHAR* qcuz_Class;
    DWORD n_Style;
    // The two controls take a selection differently: EM_SETSEL has the start in the WPARAM and the
    // end in the LPARAM, CB_SETEDITSEL has both in the LPARAM. Since the start is 0, one call with
    // a WPARAM of 0 and l_All selects the whole text in both.
    UINT n_SetSelection;
    LPARAM l_All;
    UINT n_GetSelection;
  };
  for (const st_Case& ro_Case :
       {st_Case{"edit field", WC_EDIT, 0, EM_SETSEL, -1, EM_GETSEL},
        st_Case{"combo box field", WC_COMBOBOX, CBS_DROPDOWN, CB_SETEDITSEL, MAKELPARAM(0, -1), CB_GETEDITSEL}})
  {
    SCOPED_TRACE(ro_Case.qccz_Name);
    const HWND h_First = h_Make(ro_Case.qcuz_Class, ro_Case.n_Style);
    const HWND h_Second = h_Make(ro_Case.qcuz_Class, ro_Case.n_Style, u"", ki_OtherId, 40);
    std::vector<HWND> ah_Fields{h_First, h_Second};
    // ES_NOHIDESEL is a style of edit controls, so the third field, which shows its selection
    // without the focus, exists only in the first case.
    if (ro_Case.qcuz_Class == WC_EDIT)
      ah_Fields.push_back(h_Make(WC_EDIT, ES_NOHIDESEL, u"", ki_OtherId + 1, 70));
    for (const HWND h : ah_Fields)
    {
      // Set after creation: a combo box's field does not take the window name.
      SetWindowTextW(h, u"eleven char");
      SendMessageW(h, ro_Case.n_SetSelection, 0, ro_Case.l_All);
    }
    // Looks at the Qt line edit inside the control's widget, that is, at what is shown. The
    // control's own selection is asked for by message further down and may differ from it.
    const auto b_Shown = [](HWND h) {
      const auto* pcco_Line = QLX_GetWindowWidget(h)->findChild<QLineEdit*>();
      return pcco_Line != nullptr && pcco_Line->hasSelectedText();
    };
    SetFocus(h_First);
    v_Pump();
    EXPECT_TRUE(b_Shown(h_First));
    EXPECT_FALSE(b_Shown(h_Second));
    if (ah_Fields.size() > 2)
    {
      EXPECT_TRUE(b_Shown(ah_Fields[2]));
    }
    SetFocus(h_Second);
    v_Pump();
    EXPECT_FALSE(b_Shown(h_First));
    EXPECT_TRUE(b_Shown(h_Second));
    // The first field no longer shows its selection but still has it: start 0 in the low word and
    // end 11, the length of "eleven char", in the high word.
    EXPECT_EQ(SendMessageW(h_First, ro_Case.n_GetSelection, 0, 0), MAKELPARAM(0, 11));
    for (const HWND h : ah_Fields)
      DestroyWindow(h);
  }
}

TEST_F(Controls, EditKeysAndMouseSelect)
{
  const HWND h_Edit = h_Make(WC_EDIT, 0, u"one two three");
  SetFocus(h_Edit);
  v_Pump();
  // A double click selects the word under it (the click before starts
  // afresh, away from it).
  CT_TestInput::sv_Click(h_Edit, 150, 10);
  // x = 1 lies on the first letter, so the word is "one", from 0 to 3, without the space behind
  // it.
  CT_TestInput::sv_DoubleClick(h_Edit, 1, 10);
  v_Pump();
  EXPECT_EQ(o_Selection(h_Edit), (std::pair<DWORD, DWORD>{0, 3}));
  // A drag from the left edge to the far right selects it all.
  CT_TestInput::sv_Drag(h_Edit, POINT{1, 10}, POINT{195, 10});
  v_Pump();
  EXPECT_EQ(o_Selection(h_Edit), (std::pair<DWORD, DWORD>{0, 13}));
  CT_TestInput::sv_Key(Qt::Key_C, Qt::ControlModifier);
  v_Pump();
  EXPECT_EQ(o_ClipboardText(), u"one two three");
  // End takes the selection away and puts the caret behind the text. Without it Ctrl+V would
  // replace the selected text by itself and nothing could be seen to change.
  CT_TestInput::sv_Key(Qt::Key_End);
  CT_TestInput::sv_Key(Qt::Key_V, Qt::ControlModifier);
  v_Pump();
  EXPECT_EQ(o_Text(h_Edit), u"one two threeone two three");
  DestroyWindow(h_Edit);
}
}  // namespace

namespace
{
// The rightmost dark pixel of a list box's first item, as the screen shows it.
int i_RightmostInk(HWND h_List)
{
  RECT so_Item{};
  SendMessageW(h_List, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&so_Item));
  const QImage o_Shot = CT_SampleDialog::so_Grab(h_List);
  int i_Right = -1;
  for (int y = so_Item.top; y < so_Item.bottom && y < o_Shot.height(); ++y)
    for (int x = std::max<int>(so_Item.left, 0); x < so_Item.right && x < o_Shot.width(); ++x)
      if (qGray(o_Shot.pixel(x, y)) < 128)
        i_Right = std::max(i_Right, x);
  return i_Right;
}

TEST_F(Controls, ListBoxTabStopsAndHorizontalExtent)
{
  const int ai_Near[] = {20};
  const int ai_Far[] = {60};
  const int ai_Falling[] = {40, 20};
  const HWND h_Plain = h_Make(WC_LISTBOX, 0);
  // A list made without LBS_USETABSTOPS refuses tab stops, and the next list, which has the style,
  // refuses stops that do not rise.
  EXPECT_FALSE(SendMessageW(h_Plain, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(ai_Near)));
  const HWND h_List = h_Make(WC_LISTBOX, LBS_USETABSTOPS | WS_HSCROLL, u"", ki_OtherId, 120);
  EXPECT_FALSE(SendMessageW(h_List, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(ai_Falling)));
  v_Fill(h_List, {u"a\tb"});

  // The text after the tab moves with the stop, by the stops' distance in
  // dialog units of the default font.
  ASSERT_TRUE(SendMessageW(h_List, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(ai_Near)));
  v_Pump();
  const int i_Near = i_RightmostInk(h_List);
  ASSERT_TRUE(SendMessageW(h_List, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(ai_Far)));
  v_Pump();
  const int i_Far = i_RightmostInk(h_List);
  // The low word is the average character width that dialog units rest on: four horizontal units
  // make one such width. With a width of 8 the stops lie at 120 and 40 pixels, so the text has to
  // move by 80; one pixel is allowed for rounding.
  const int i_BaseX = LOWORD(static_cast<uintptr_t>(GetDialogBaseUnits()));
  EXPECT_NEAR(i_Far - i_Near, 60 * i_BaseX / 4 - 20 * i_BaseX / 4, 1);

  // A horizontal extent wider than the list shows the bar, which scrolls
  // the items across.
  EXPECT_EQ(GetWindowLongPtrW(h_List, GWL_STYLE) & WS_HSCROLL, 0);
  // The list is only 200 wide, so an extent of 600 pixels cannot be shown whole. Until now the
  // WS_HSCROLL given at creation was off, because there was nothing to scroll.
  SendMessageW(h_List, LB_SETHORIZONTALEXTENT, 600, 0);
  v_Pump();
  EXPECT_EQ(SendMessageW(h_List, LB_GETHORIZONTALEXTENT, 0, 0), 600);
  EXPECT_NE(GetWindowLongPtrW(h_List, GWL_STYLE) & WS_HSCROLL, 0);
  int i_Min = -1, i_Max = -1;
  GetScrollRange(h_List, SB_HORZ, &i_Min, &i_Max);
  // The range counts pixels from 0, so its last one is the extent less one.
  EXPECT_EQ(i_Max, 599);
  SendMessageW(h_List, WM_HSCROLL, SB_LINERIGHT, 0);
  v_Pump();
  EXPECT_GT(GetScrollPos(h_List, SB_HORZ), 0);
  // Scrolled to the right, the text itself moves left, so its last ink now lies before the place
  // measured with the far tab stop.
  EXPECT_LT(i_RightmostInk(h_List), i_Far);
  DestroyWindow(h_Plain);
  DestroyWindow(h_List);
}

// LB_GETITEMRECT gives the item where it is drawn: scrolled across, the
// rectangle moves with the text.
TEST_F(Controls, ListBoxItemRectFollowsTheHorizontalScroll)
{
  const HWND h_List = h_Make(WC_LISTBOX, LBS_NOTIFY | WS_HSCROLL);
  v_Fill(h_List, {u"the first item, with words", u"second"});
  SendMessageW(h_List, LB_SETHORIZONTALEXTENT, 600, 0);
  v_Pump();
  const auto so_Item = [h_List](int i_Item) {
    RECT so{};
    EXPECT_EQ(SendMessageW(h_List, LB_GETITEMRECT, static_cast<WPARAM>(i_Item), reinterpret_cast<LPARAM>(&so)), TRUE);
    return so;
  };
  const RECT so_Before = so_Item(0);
  // Kept relative to the item's left edge. After scrolling it is the same only if the drawn text
  // and the reported rectangle moved by the same distance.
  const int i_InkBefore = i_RightmostInk(h_List) - so_Before.left;
  for (int i = 0; i < 2; ++i)
    SendMessageW(h_List, WM_HSCROLL, SB_LINERIGHT, 0);
  v_Pump();
  const int i_Scrolled = GetScrollPos(h_List, SB_HORZ);
  ASSERT_GT(i_Scrolled, 0);
  const RECT so_After = so_Item(0);
  EXPECT_EQ(so_After.left, so_Before.left - i_Scrolled);
  EXPECT_EQ(so_After.top, so_Before.top);
  EXPECT_EQ(so_After.bottom, so_Before.bottom);
  EXPECT_EQ(i_RightmostInk(h_List) - so_After.left, i_InkBefore);
  DestroyWindow(h_List);
}
}  // namespace

namespace
{
// Outside a dialog the focus moving among push buttons asks the parent
// nothing: its own messages may share the dialog manager's numbers.
TEST_F(Controls, PushButtonsAskOnlyADialogForItsDefault)
{
  // h_Two has BS_DEFPUSHBUTTON, so the focus moves from a normal to a default button, from there
  // to a control that is no button, and back: each change at which a dialog would be asked for its
  // default.
  const HWND h_One = h_Make(WC_BUTTON, BS_PUSHBUTTON);
  const HWND h_Two = h_Make(WC_BUTTON, BS_DEFPUSHBUTTON, u"", ki_OtherId, 150);
  const HWND h_Edit = h_Make(WC_EDIT, 0, u"", ki_OtherId + 1, 200);
  v_Pump();
  m_o_Log.v_Clear();
  for (HWND h : {h_One, h_Two, h_Edit, h_One})
    SetFocus(h);
  v_Pump();
  for (const st_LoggedMessage& o_Message : m_o_Log.ao_Get())
    EXPECT_TRUE(o_Message.n_Message != DM_GETDEFID && o_Message.n_Message != DM_SETDEFID) << o_Message.n_Message;
  // Outside a dialog nobody moves the default mark, so the button created with it still reports it
  // after the focus has gone elsewhere.
  EXPECT_EQ(SendMessageW(h_Two, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
  DestroyWindow(h_One);
  DestroyWindow(h_Two);
  DestroyWindow(h_Edit);
}
}  // namespace

namespace
{
// Whether the list is dropped follows the user (a click, F4, Enter, Esc)
// and CB_SHOWDROPDOWN alike.
TEST_F(Controls, ComboBoxDroppedStateFollowsUserAndMessage)
{
  const HWND h_Combo = h_Make(WC_COMBOBOX, CBS_DROPDOWNLIST);
  for (const WCHAR* qcuz_Item : {u"a", u"b"})
    SendMessageW(h_Combo, CB_ADDSTRING, 0, l_Text(qcuz_Item));
  SetFocus(h_Combo);
  v_Pump();
  const auto b_Dropped = [h_Combo]() { return SendMessageW(h_Combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE; };
  EXPECT_FALSE(b_Dropped());
  CT_TestInput::sv_Click(h_Combo, 5, 5);
  v_Pump();
  EXPECT_TRUE(b_Dropped());
  CT_TestInput::sv_Key(Qt::Key_Return);
  v_Pump();
  EXPECT_FALSE(b_Dropped());
  CT_TestInput::sv_Key(Qt::Key_F4);
  v_Pump();
  EXPECT_TRUE(b_Dropped());
  CT_TestInput::sv_Key(Qt::Key_Escape);
  v_Pump();
  EXPECT_FALSE(b_Dropped());
  // The message acts at once, so the state is read without a pump, unlike after the clicks and
  // keys above.
  SendMessageW(h_Combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(b_Dropped());
  SendMessageW(h_Combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_FALSE(b_Dropped());
  DestroyWindow(h_Combo);
}
}  // namespace

namespace
{
// A combo box with a field (and no items, as a fresh history): a click in
// the field, typing and the field's keys drop no list, so the next click on
// a button presses it; the list drops by a click on the arrow.
TEST_F(Controls, ComboBoxFieldTakesAClickAndTypingWithoutDropping)
{
  const HWND h_Combo = h_Make(WC_COMBOBOX, CBS_DROPDOWN | CBS_AUTOHSCROLL);
  const HWND h_Other = h_Make(WC_BUTTON, BS_PUSHBUTTON, u"Search", ki_OtherId, 150);
  v_Pump();
  RECT so_Box{};
  // The box is lower than the 100 it was made with, since that includes the list. The real size is
  // needed to click its middle line and, 5 pixels from the right edge, its arrow.
  GetClientRect(h_Combo, &so_Box);
  const auto b_Dropped = [h_Combo]() { return SendMessageW(h_Combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE; };
  CT_TestInput::sv_Click(h_Combo, 20, so_Box.bottom / 2);
  v_Pump();
  // The field is no window of its own: the focus is reported as the combo box itself.
  EXPECT_EQ(GetFocus(), h_Combo);
  EXPECT_FALSE(b_Dropped());
  CT_TestInput::sv_Type(QStringLiteral("the file"));
  v_Pump();
  EXPECT_FALSE(b_Dropped());
  EXPECT_EQ(o_Text(h_Combo), u"the file");
  // The field's keys: End and Shift+Home select the text, typing replaces
  // it; Home, Right and Delete take the second letter.
  CT_TestInput::sv_Key(Qt::Key_End);
  CT_TestInput::sv_Key(Qt::Key_Home, Qt::ShiftModifier);
  CT_TestInput::sv_Type(QStringLiteral("a file"));
  v_Pump();
  EXPECT_EQ(o_Text(h_Combo), u"a file");
  // From "a file", Home and Right put the caret between the "a" and the space, and Delete removes
  // the space, which gives "afile".
  for (const int i_Key : {int{Qt::Key_Home}, int{Qt::Key_Right}, int{Qt::Key_Delete}})
    CT_TestInput::sv_Key(i_Key);
  v_Pump();
  EXPECT_EQ(o_Text(h_Combo), u"afile");
  EXPECT_FALSE(b_Dropped());
  m_o_Log.v_Clear();
  CT_TestInput::sv_Click(h_Other, 5, 5);
  v_Pump();
  // One click is enough to press the button. Had typing dropped the list, this click would have
  // closed it instead.
  EXPECT_THAT(an_Heard(h_Other), ElementsAre(BN_CLICKED));
  EXPECT_EQ(o_Text(h_Combo), u"afile");
  CT_TestInput::sv_Click(h_Combo, so_Box.right - 5, so_Box.bottom / 2);
  v_Pump();
  EXPECT_TRUE(b_Dropped());
  EXPECT_EQ(GetFocus(), h_Combo);
  DestroyWindow(h_Combo);
  DestroyWindow(h_Other);
}

// The dropped list of a combo box: the window at a screen point, which must
// be a list of its own (not the combo box's window nor its dialog).
HWND h_DroppedListAt(POINT so_Screen)
{
  const HWND h = WindowFromPoint(so_Screen);
  WCHAR au_Class[32] = {};
  GetClassNameW(h, au_Class, 32);
  // The dropped list is a popup, so it has no WS_CHILD, and GetParent gives its owner. Together
  // with the class name this tells it from the combo box, the parent window and an ordinary list
  // box control.
  return h != nullptr && GetParent(h) != nullptr && (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) == 0 &&
             std::u16string(au_Class) == WC_LISTBOX
           ? h
           : nullptr;
}

RECT so_WindowRect(HWND h)
{
  RECT so{};
  GetWindowRect(h, &so);
  return so;
}

// The dropped list is a window of its own below the box, as wide as the
// box; the box keeps its height and the dialog its activation. A click on
// an item chooses it and closes the list, a click in another window leaves
// it unchosen. The box shows no scroll bar of its own.
TEST_F(Controls, ComboBoxListDropsBelowTheBoxAndTakesAClick)
{
  const HWND h_Combo = h_Make(WC_COMBOBOX, CBS_DROPDOWNLIST | WS_VSCROLL);
  const HWND h_Other = h_Make(WC_BUTTON, BS_PUSHBUTTON, u"Other", ki_OtherId, 150);
  for (const WCHAR* qcuz_Item : {u"a", u"b", u"c"})
    SendMessageW(h_Combo, CB_ADDSTRING, 0, l_Text(qcuz_Item));
  v_Pump();
  // The WS_VSCROLL given at creation is meant for the dropped list; the style of the box itself
  // must not show it.
  EXPECT_EQ(GetWindowLongPtrW(h_Combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  const RECT so_Box = so_WindowRect(h_Combo);
  const int i_Closed = so_Box.bottom - so_Box.top;
  // h_Make asks for 100, which is the height with the list dropped. The closed box must be lower,
  // and the list later gets at most the rest.
  ASSERT_LT(i_Closed, 100);
  const POINT so_BelowBox{so_Box.left + 5, so_Box.bottom + 2};
  EXPECT_EQ(h_DroppedListAt(so_BelowBox), nullptr);

  m_o_Log.v_SetHandler(b_AnswerNotify, nullptr);
  // The windows' order (a dialog's tab order) stays as it was.
  const auto ah_Order = [this]() {
    std::vector<HWND> ah;
    // The callback takes no captures, as it has to convert to a plain function pointer, so the
    // vector travels in the LPARAM. Returning TRUE goes on to the next window.
    EnumChildWindows(
      m_h_Top,
      [](HWND h, LPARAM l) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&ah));
    return ah;
  };
  const std::vector<HWND> ah_Before = ah_Order();
  CT_TestInput::sv_Click(h_Combo, 5, 5);
  v_Pump();
  EXPECT_EQ(ah_Order(), ah_Before);
  EXPECT_EQ(GetActiveWindow(), m_h_Top);
  const RECT so_Dropped = so_WindowRect(h_Combo);
  EXPECT_EQ(so_Dropped.bottom - so_Dropped.top, i_Closed);
  const HWND h_List = h_DroppedListAt(so_BelowBox);
  ASSERT_NE(h_List, nullptr);
  const RECT so_List = so_WindowRect(h_List);
  EXPECT_EQ(so_List.top, so_Box.bottom);
  EXPECT_EQ(so_List.left, so_Box.left);
  EXPECT_EQ(so_List.right, so_Box.right);
  EXPECT_LE(so_List.bottom - so_List.top, 100 - i_Closed);
  // The items fit: no bar.
  EXPECT_EQ(GetWindowLongPtrW(h_List, GWL_STYLE) & WS_VSCROLL, 0);
  // Item 2 is "c", the last one. Its rectangle is in client coordinates of the list, which is also
  // what the click below expects.
  RECT so_Item{};
  ASSERT_EQ(SendMessageW(h_List, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&so_Item)), TRUE);
  m_o_Log.v_Clear();
  CT_TestInput::sv_Click(h_List, (so_Item.left + so_Item.right) / 2, (so_Item.top + so_Item.bottom) / 2);
  v_Pump();
  EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_THAT(an_Heard(h_Combo), ElementsAre(CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP));
  EXPECT_FALSE(IsWindowVisible(h_List));
  EXPECT_EQ(GetActiveWindow(), m_h_Top);

  // Dropped by the keys; a click elsewhere closes it without a choice.
  for (const auto& [i_Key, n_Modifiers] : {std::pair{int{Qt::Key_F4}, Qt::KeyboardModifiers{Qt::NoModifier}},
                                           std::pair{int{Qt::Key_Down}, Qt::KeyboardModifiers{Qt::AltModifier}}})
  {
    // The click on the button at the end of each round took the focus away, and the keys below
    // work only on the control that has it.
    SetFocus(h_Combo);
    v_Pump();
    m_o_Log.v_Clear();
    CT_TestInput::sv_Key(i_Key, n_Modifiers);
    v_Pump();
    EXPECT_TRUE(IsWindowVisible(h_List));
    // The list opens with the current choice marked. Closing it by a click elsewhere must leave
    // that choice at 2 and send CBN_SELENDCANCEL without a CBN_SELCHANGE.
    EXPECT_EQ(SendMessageW(h_List, LB_GETCURSEL, 0, 0), 2);
    CT_TestInput::sv_Click(h_Other, 5, 5);
    v_Pump();
    EXPECT_FALSE(IsWindowVisible(h_List));
    EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_THAT(an_Heard(h_Combo), ElementsAre(CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP));
  }
  // The dialog moving closes it without a choice, as a click elsewhere.
  SetFocus(h_Combo);
  CT_TestInput::sv_Key(Qt::Key_F4);
  v_Pump();
  ASSERT_TRUE(IsWindowVisible(h_List));
  m_o_Log.v_Clear();
  // Only the position changes; size, order and activation are left alone, so it is the move that
  // closes the list.
  SetWindowPos(m_h_Top, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  v_Pump();
  EXPECT_FALSE(IsWindowVisible(h_List));
  // While dropped, the combo box holds the capture to notice clicks elsewhere. Left behind, it
  // would keep the mouse from every other window.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_THAT(an_Heard(h_Combo), ElementsAre(CBN_SELENDCANCEL, CBN_CLOSEUP));
  // The list goes with the combo box.
  DestroyWindow(h_Combo);
  EXPECT_FALSE(IsWindow(h_List));
  DestroyWindow(h_Other);
}

// A long list near the dialog's bottom edge reaches past it, whole; where
// the screen has no room below the box, it shows above. The pointer marks
// the item under it, the wheel and the keys scroll it, with a bar or
// without.
TEST_F(Controls, ComboBoxListLeavesTheDialogAndTurnsAboveAtTheScreenEdge)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_DialogTop;  // screen
    DWORD n_Bars;
    bool b_Above;
  };
  RECT so_Screen{};
  // The work area gives the edge the list has to respect, and the two lower cases place the dialog
  // so that it ends right there.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Screen, 0));
  // The dialog is 300 high and the box near its bottom; the list takes up
  // to 180 below it.
  const st_Case ao_Cases[] = {
    {"room below on the screen", 100, WS_VSCROLL, false},
    {"no room below", static_cast<int>(so_Screen.bottom) - 300, WS_VSCROLL, true},
    {"no room below, no bar", static_cast<int>(so_Screen.bottom) - 300, 0, true},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    SetWindowPos(m_h_Top, nullptr, 100, o_Case.i_DialogTop, 400, 300, SWP_NOZORDER);
    // Made directly and not with h_Make, because the box must lie low in the dialog, at y = 260,
    // and needs 200 for box and list together.
    const HWND h_Combo =
      CreateWindowExW(0, WC_COMBOBOX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | o_Case.n_Bars, 10, 260, 200, 200,
                      m_h_Top, reinterpret_cast<HMENU>(intptr_t{ki_Id}), nullptr, nullptr);
    // 40 items are more than fit, so the list takes all the height it is allowed, and needs a bar
    // if it may have one. The letters start again after 26 items, which does no harm, as the items
    // are told apart by index.
    for (int i = 0; i < 40; ++i)
    {
      const std::u16string o_Item = u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
      SendMessageW(h_Combo, CB_ADDSTRING, 0, l_Text(o_Item.c_str()));
    }
    SendMessageW(h_Combo, CB_SETCURSEL, 0, 0);
    SetFocus(h_Combo);
    v_Pump();
    const RECT so_Box = so_WindowRect(h_Combo);
    const int i_Closed = so_Box.bottom - so_Box.top;
    CT_TestInput::sv_Key(Qt::Key_F4);
    v_Pump();
    // Two pixels beyond the box, on the side where the case expects the list. A list on the wrong
    // side is not found, and the ASSERT stops the test.
    const HWND h_List = h_DroppedListAt(POINT{so_Box.left + 5, o_Case.b_Above ? so_Box.top - 2 : so_Box.bottom + 2});
    ASSERT_NE(h_List, nullptr);
    const RECT so_List = so_WindowRect(h_List);
    EXPECT_EQ(so_List.bottom - so_List.top, 200 - i_Closed);
    EXPECT_EQ(o_Case.b_Above ? so_List.bottom : so_List.top, o_Case.b_Above ? so_Box.top : so_Box.bottom);
    EXPECT_LE(so_List.bottom, so_Screen.bottom);
    if (!o_Case.b_Above)
    {
      // In the first case the box begins at 100 + 260 = 360 on the screen and the list ends at
      // 560, while the dialog ends at 400: the list is not cut off by it.
      EXPECT_GT(so_List.bottom, so_WindowRect(m_h_Top).bottom);
    }
    EXPECT_EQ((GetWindowLongPtrW(h_List, GWL_STYLE) & WS_VSCROLL) != 0, o_Case.n_Bars != 0);

    // The pointer marks an item without choosing it; a notch of the wheel
    // scrolls three items; a key moves the choice and the list follows.
    RECT so_Item{};
    SendMessageW(h_List, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&so_Item));
    CT_TestInput::sv_MouseMove(h_List, so_Item.left + 5, so_Item.top + 2);
    v_Pump();
    // The mark in the list and the choice of the combo box are separate: the pointer moves the
    // mark to item 3, and the choice stays at 0.
    EXPECT_EQ(SendMessageW(h_List, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), 0);
    CT_TestInput::sv_Wheel(h_List, 5, 5, -1);
    v_Pump();
    EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), 3);
    // The key goes on from the choice, 0, and not from the item under the pointer, 3, so the new
    // choice is 1. The wheel had moved the top to 3, which hid item 1, so the list scrolls back
    // just far enough to show it.
    CT_TestInput::sv_Key(Qt::Key_Down);
    v_Pump();
    EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(h_List, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), 1);
    CT_TestInput::sv_Key(Qt::Key_Return);
    v_Pump();
    EXPECT_FALSE(IsWindowVisible(h_List));
    DestroyWindow(h_Combo);
  }
}

// The bar of a dropped list takes the mouse as any bar does, though the
// combo box holds the capture: a click on the track pages, a drag of the
// thumb scrolls with it; the list stays dropped and the choice unchanged.
TEST_F(Controls, ComboBoxListBarTakesClicksAndDrags)
{
  // 150 for box and list together and 60 items, so that there is a bar with room on its track for
  // paging and dragging.
  const HWND h_Combo =
    CreateWindowExW(0, WC_COMBOBOX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 200, 150,
                    m_h_Top, reinterpret_cast<HMENU>(intptr_t{ki_Id}), nullptr, nullptr);
  for (int i = 0; i < 60; ++i)
    SendMessageW(h_Combo, CB_ADDSTRING, 0, l_Text(u"item"));
  SendMessageW(h_Combo, CB_SETCURSEL, 0, 0);
  SetFocus(h_Combo);
  v_Pump();
  m_o_Log.v_SetHandler(b_AnswerNotify, nullptr);
  CT_TestInput::sv_Key(Qt::Key_F4);
  v_Pump();
  const RECT so_Box = so_WindowRect(h_Combo);
  const HWND h_List = h_DroppedListAt(POINT{so_Box.left + 5, so_Box.bottom + 2});
  ASSERT_NE(h_List, nullptr);
  ASSERT_NE(GetWindowLongPtrW(h_List, GWL_STYLE) & WS_VSCROLL, 0);
  // Asked for again at each use, because the thumb's place changes with every scroll. cbSize has
  // to be set before the call, which is how these structures tell their version.
  const auto so_Bar = [h_List]() {
    SCROLLBARINFO so{};
    so.cbSize = sizeof so;
    GetScrollBarInfo(h_List, OBJID_VSCROLL, &so);
    return so;
  };
  // A bar point as the list's client coordinates (the bar lies right of
  // the client area), from a screen x and a distance down the bar.
  const auto so_OnBar = [h_List, &so_Bar](int i_Down) {
    // The bar's rectangle is in screen coordinates, and the thumb's places are distances from its
    // top. The sum is converted because the test input takes client coordinates, here ones to the
    // right of the client area.
    const SCROLLBARINFO so = so_Bar();
    POINT so_Point{(so.rcScrollBar.left + so.rcScrollBar.right) / 2, so.rcScrollBar.top + i_Down};
    ScreenToClient(h_List, &so_Point);
    return so_Point;
  };
  m_o_Log.v_Clear();
  SCROLLINFO so_Info{sizeof so_Info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(h_List, SB_VERT, &so_Info);
  const int i_Page = static_cast<int>(so_Info.nPage);
  ASSERT_GT(i_Page, 1);

  // The track below the thumb: a page down.
  const POINT so_Track = so_OnBar(so_Bar().xyThumbBottom + 4);
  CT_TestInput::sv_Click(h_List, so_Track.x, so_Track.y);
  v_Pump();
  EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), i_Page);
  EXPECT_EQ(GetScrollPos(h_List, SB_VERT), i_Page);

  // The thumb dragged down by a third of the free track.
  const SCROLLBARINFO so_Before = so_Bar();
  const POINT so_Thumb = so_OnBar((so_Before.xyThumbTop + so_Before.xyThumbBottom) / 2);
  // The way the thumb can move: the bar's height without the two arrow buttons and the thumb
  // itself. For a bar of 130 with buttons of 17 and a thumb of 20 that is 130 - 34 - 20 = 76.
  const int i_Free = (so_Before.rcScrollBar.bottom - so_Before.rcScrollBar.top) - 2 * so_Before.dxyLineButton -
                     (so_Before.xyThumbBottom - so_Before.xyThumbTop);
  CT_TestInput::sv_Drag(h_List, so_Thumb, POINT{so_Thumb.x, so_Thumb.y + i_Free / 3});
  v_Pump();
  const LRESULT i_Top = SendMessageW(h_List, LB_GETTOPINDEX, 0, 0);
  // The free track stands for the 60 - i_Page places the top item can take, so a third of it adds
  // a third of those to the page already scrolled. With a page of 8 that is 8 + 17 = 25; the 2
  // allows for rounding to pixels and items.
  EXPECT_NEAR(i_Top, i_Page + (60 - i_Page) / 3, 2);
  EXPECT_EQ(GetScrollPos(h_List, SB_VERT), i_Top);

  EXPECT_TRUE(IsWindowVisible(h_List));
  EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), 0);
  // Scrolling by the bar is no matter of the parent: it hears neither a selection nor a closing.
  EXPECT_THAT(an_Heard(h_Combo), ElementsAre());
  // The list still takes a click on an item.
  RECT so_Item{};
  // The second shown row, which is surely in view after the drag, so the click tests the choice
  // and not the scrolling.
  SendMessageW(h_List, LB_GETITEMRECT, static_cast<WPARAM>(i_Top + 1), reinterpret_cast<LPARAM>(&so_Item));
  CT_TestInput::sv_Click(h_List, so_Item.left + 5, (so_Item.top + so_Item.bottom) / 2);
  v_Pump();
  EXPECT_EQ(SendMessageW(h_Combo, CB_GETCURSEL, 0, 0), i_Top + 1);
  EXPECT_FALSE(IsWindowVisible(h_List));
  DestroyWindow(h_Combo);
}

// A list box's bars follow its items: the vertical one shows only while
// they overflow (or stays, disabled, with LBS_DISABLENOSCROLL), neither
// shows on a list made without it, the horizontal one waits for an extent.
TEST_F(Controls, ListBoxShowsABarOnlyWhenTheItemsNeedIt)
{
  struct st_Case
  {
    const char* qccz_Name;
    DWORD n_Style;
    int i_Items;
    // Whether the list's style has WS_VSCROLL once the items are in. The style given at creation
    // only allows the bar; the list takes it out and puts it back as needed.
    bool b_Vertical;
    // Whether the bar is there but cannot be used, which LBS_DISABLENOSCROLL asks for when the
    // items fit.
    bool b_Disabled;
  };
  const st_Case ao_Cases[] = {
    {"items fit", WS_VSCROLL | WS_HSCROLL, 3, false, false},
    {"items overflow", WS_VSCROLL | WS_HSCROLL, 40, true, false},
    {"items fit, bar kept", WS_VSCROLL | LBS_DISABLENOSCROLL, 3, true, true},
    {"items overflow, made without a bar", 0, 40, false, false},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    const HWND h_List = h_Make(WC_LISTBOX, o_Case.n_Style);
    for (int i = 0; i < o_Case.i_Items; ++i)
      SendMessageW(h_List, LB_ADDSTRING, 0, l_Text(u"item"));
    v_Pump();
    const auto n_Style = [h_List]() { return static_cast<DWORD>(GetWindowLongPtrW(h_List, GWL_STYLE)); };
    EXPECT_EQ((n_Style() & WS_VSCROLL) != 0, o_Case.b_Vertical);
    // No case sets a horizontal extent, so this bar stays away even where the list was made with
    // it.
    EXPECT_EQ(n_Style() & WS_HSCROLL, 0);
    SCROLLBARINFO so_Bar{};
    so_Bar.cbSize = sizeof so_Bar;
    GetScrollBarInfo(h_List, OBJID_VSCROLL, &so_Bar);
    // The first entry of rgstate describes the bar as a whole; the others describe its buttons,
    // track and thumb.
    EXPECT_EQ((so_Bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0, o_Case.b_Disabled);
    if (o_Case.b_Vertical && !o_Case.b_Disabled)
    {
      // The bar and the wheel scroll by items; emptied, the list needs no bar.
      SendMessageW(h_List, WM_VSCROLL, SB_LINEDOWN, 0);
      EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), 1);
      EXPECT_EQ(GetScrollPos(h_List, SB_VERT), 1);
      CT_TestInput::sv_Wheel(h_List, 5, 5, -1);
      v_Pump();
      // One notch of the wheel scrolls three items, from 1 to 4.
      EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), 4);
      SendMessageW(h_List, WM_VSCROLL, SB_BOTTOM, 0);
      SCROLLINFO so_Info{sizeof so_Info, SIF_ALL, 0, 0, 0, 0, 0};
      GetScrollInfo(h_List, SB_VERT, &so_Info);
      // At the bottom the last page is full, so the top item is the number of items less those on
      // a page: 40 items with 6 on a page give 34.
      EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), o_Case.i_Items - static_cast<int>(so_Info.nPage));
      SendMessageW(h_List, LB_RESETCONTENT, 0, 0);
      EXPECT_EQ(n_Style() & WS_VSCROLL, 0);
    }
    DestroyWindow(h_List);
  }
}

// A typed letter moves to the next item after the caret that begins with
// it, case-blind and wrapping round, in list boxes and in closed combo boxes
// alike.
TEST_F(Controls, TypedLetterGoesToTheNextItemItBegins)
{
  struct st_Case
  {
    const char* qccz_Name;
    const WCHAR* qcuz_Class;
    DWORD n_Style;
    int i_Start;  // the item chosen first by message, -1 none
    const char* qccz_Typed;
    // Where the typing ends up. In a list with multiple selection this can differ from the
    // selection, which is why i_Selected is kept apart.
    LRESULT i_Caret;     // LB_GETCARETINDEX, CB_GETCURSEL for a combo box
    LRESULT i_Selected;  // items selected (a combo box: 1 when one is chosen)
    std::vector<UINT> an_Heard;
  };
  // The items, as LBS_SORT and CBS_SORT keep them: Danish, Dutch, English,
  // english (UK), Estonian, French.
  constexpr DWORD kn_List = LBS_NOTIFY | LBS_SORT;
  // Each letter starts behind the caret. "eeee" goes to 2, 3 and 4 and then past French, Danish
  // and Dutch back to 2, with four changes reported. "f" on French comes back to where it began,
  // so nothing changes and nothing is sent.
  const std::vector<st_Case> ao_Cases = {
    {"first match from the top", WC_LISTBOX, kn_List, -1, "e", 2, 1, {LBN_SELCHANGE}},
    {"case-blind", WC_LISTBOX, kn_List, -1, "E", 2, 1, {LBN_SELCHANGE}},
    {"the next after the caret", WC_LISTBOX, kn_List, 2, "e", 3, 1, {LBN_SELCHANGE}},
    {"wraps round",
     WC_LISTBOX,
     kn_List,
     -1,
     "eeee",
     2,
     1,
     {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}},
    {"from the last item to the first", WC_LISTBOX, kn_List, 5, "d", 0, 1, {LBN_SELCHANGE}},
    {"the only match is the caret", WC_LISTBOX, kn_List, 5, "f", 5, 1, {}},
    {"no item begins with it", WC_LISTBOX, kn_List, 1, "x", 1, 1, {}},
    {"a control character", WC_LISTBOX, kn_List, -1, "\t", -1, 0, {}},
    {"silent without LBS_NOTIFY", WC_LISTBOX, LBS_SORT, -1, "f", 5, 1, {}},
    {"extended: selects the item alone",
     WC_LISTBOX,
     kn_List | LBS_EXTENDEDSEL,
     -1,
     "df",
     5,
     1,
     {LBN_SELCHANGE, LBN_SELCHANGE}},
    {"multiple: moves the caret only", WC_LISTBOX, kn_List | LBS_MULTIPLESEL, -1, "f", 5, 0, {}},
    {"closed combo box", WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_SORT, -1, "ee", 3, 1, {CBN_SELCHANGE, CBN_SELCHANGE}},
    {"closed combo box, wrapping", WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_SORT, 4, "e", 2, 1, {CBN_SELCHANGE}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    const bool b_List = o_Case.qcuz_Class == WC_LISTBOX;
    const HWND h_Control = h_Make(o_Case.qcuz_Class, o_Case.n_Style);
    for (const WCHAR* qcuz_Item : {u"French", u"english (UK)", u"Estonian", u"Dutch", u"English", u"Danish"})
      SendMessageW(h_Control, b_List ? LB_ADDSTRING : CB_ADDSTRING, 0, l_Text(qcuz_Item));
    // LB_SETCURSEL works only on lists with a single selection. The rows for extended and multiple
    // selection have no start item, so the second branch is reached only by combo boxes.
    if (o_Case.i_Start >= 0 && b_List && (o_Case.n_Style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) == 0)
      SendMessageW(h_Control, LB_SETCURSEL, static_cast<WPARAM>(o_Case.i_Start), 0);
    else if (o_Case.i_Start >= 0)
      SendMessageW(h_Control, CB_SETCURSEL, static_cast<WPARAM>(o_Case.i_Start), 0);
    SetFocus(h_Control);
    v_Pump();
    m_o_Log.v_Clear();
    CT_TestInput::sv_Type(QString::fromUtf8(o_Case.qccz_Typed));
    v_Pump();
    if (b_List)
    {
      EXPECT_EQ(SendMessageW(h_Control, LB_GETCARETINDEX, 0, 0), o_Case.i_Caret);
      // LB_GETSELCOUNT is for lists with several selections and fails on others, so for a single
      // selection the count is made from LB_GETCURSEL: 0 without a choice, otherwise 1.
      const LRESULT i_Selected = (o_Case.n_Style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0
                                   ? SendMessageW(h_Control, LB_GETSELCOUNT, 0, 0)
                                   : (SendMessageW(h_Control, LB_GETCURSEL, 0, 0) == LB_ERR ? 0 : 1);
      EXPECT_EQ(i_Selected, o_Case.i_Selected);
      // One selected item is not enough: it has to be the one the caret stands on.
      if (o_Case.i_Selected == 1)
      {
        EXPECT_EQ(SendMessageW(h_Control, LB_GETSEL, static_cast<WPARAM>(o_Case.i_Caret), 0), 1);
      }
    }
    else
      EXPECT_EQ(SendMessageW(h_Control, CB_GETCURSEL, 0, 0), o_Case.i_Caret);
    EXPECT_THAT(an_Heard(h_Control), ElementsAreArray(o_Case.an_Heard));
    DestroyWindow(h_Control);
  }
}

// Keys and choices by message that move the caret past the shown rows
// scroll the list with it.
TEST_F(Controls, ListBoxScrollsTheCaretIntoView)
{
  const HWND h_List = h_Make(WC_LISTBOX, LBS_NOTIFY | WS_VSCROLL);
  for (int i = 0; i < 40; ++i)
  {
    // Item 30 alone begins with "x", so the typed letter and LB_SELECTSTRING below can mean only
    // that one; all others begin with "item".
    const std::u16string o_Item = (i == 30 ? u"x" : u"item ") + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
    SendMessageW(h_List, LB_ADDSTRING, 0, l_Text(o_Item.c_str()));
  }
  SetFocus(h_List);
  v_Pump();
  EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), 0);
  // An item counts as shown only if its whole height lies in the client area. A row cut off at the
  // bottom does not pass.
  const auto b_ShownIn = [](HWND h, int i_Item) {
    RECT so_Item{};
    RECT so_Client{};
    GetClientRect(h, &so_Client);
    SendMessageW(h, LB_GETITEMRECT, static_cast<WPARAM>(i_Item), reinterpret_cast<LPARAM>(&so_Item));
    return so_Item.top >= so_Client.top && so_Item.bottom <= so_Client.bottom;
  };
  const auto b_Shown = [&](int i_Item) { return b_ShownIn(h_List, i_Item); };
  CT_TestInput::sv_Type(QStringLiteral("x"));
  v_Pump();
  EXPECT_EQ(SendMessageW(h_List, LB_GETCURSEL, 0, 0), 30);
  EXPECT_GT(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), 0);
  EXPECT_TRUE(b_Shown(30));
  // Home moves the caret to the first item, and the list has to scroll back up as well, not only
  // down.
  CT_TestInput::sv_Key(Qt::Key_Home);
  v_Pump();
  EXPECT_EQ(SendMessageW(h_List, LB_GETTOPINDEX, 0, 0), 0);
  CT_TestInput::sv_Key(Qt::Key_End);
  v_Pump();
  EXPECT_TRUE(b_Shown(39));
  // A choice made by message shows too, as a dialog's preset choice must.
  SendMessageW(h_List, LB_SETCURSEL, 2, 0);
  EXPECT_TRUE(b_Shown(2));
  // The search finds item 30 while the list stands near its top, so this message has to scroll
  // down, as LB_SETCARETINDEX then has to scroll up again.
  SendMessageW(h_List, LB_SELECTSTRING, static_cast<WPARAM>(-1), l_Text(u"x"));
  EXPECT_TRUE(b_Shown(30));
  SendMessageW(h_List, LB_SETCARETINDEX, 0, 0);
  EXPECT_TRUE(b_Shown(0));
  DestroyWindow(h_List);
  // An extended list's preset selection.
  const HWND h_Extended = h_Make(WC_LISTBOX, LBS_EXTENDEDSEL | WS_VSCROLL);
  for (int i = 0; i < 40; ++i)
    SendMessageW(h_Extended, LB_ADDSTRING, 0, l_Text(u"item"));
  // An extended list takes no LB_SETCURSEL, so a dialog presets its choice with LB_SETSEL, which
  // has to bring item 35 into view too.
  SendMessageW(h_Extended, LB_SETSEL, TRUE, 35);
  EXPECT_TRUE(b_ShownIn(h_Extended, 35));
  DestroyWindow(h_Extended);
}
}  // namespace

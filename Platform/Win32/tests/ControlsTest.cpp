// The standard controls: the notification table (every row of
// docs/win32-notifications.md, user rows with real Qt input) and the
// behaviours the dialogs' logic reads back.
#include "Harness.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Window.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
constexpr int ki_Id = 100;
constexpr int ki_OtherId = 101;

class Controls : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    QLX_RegisterControls();
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(m_h_Top);
    v_Pump();
  }
  void TearDown() override
  {
    ReleaseCapture();
    DestroyWindow(m_h_Top);
    Win32Test::TearDown();
  }
  HWND h_Make(const WCHAR* qcuz_Class, DWORD n_Style, const WCHAR* qcuz_Text = u"", int i_Id = ki_Id, int y = 10)
  {
    return CreateWindowExW(0, qcuz_Class, qcuz_Text, WS_CHILD | WS_VISIBLE | n_Style, 10, y, 200, 100, m_h_Top,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(i_Id)), nullptr, nullptr);
  }
  static void v_Pump() { CT_Win32TestApp::sv_PumpUntilIdle(); }
  // The notification codes the parent heard from the control, in order.
  std::vector<WORD> an_Heard(HWND h_Control) const
  {
    std::vector<WORD> an_Codes;
    for (const st_LoggedMessage& o_Message : m_o_Log.ao_Get())
      if (o_Message.n_Message == WM_COMMAND && o_Message.l == reinterpret_cast<LPARAM>(h_Control) &&
          LOWORD(o_Message.w) == GetDlgCtrlID(h_Control))
        an_Codes.push_back(HIWORD(o_Message.w));
    return an_Codes;
  }
  static std::u16string o_Text(HWND h_Window)
  {
    std::u16string o_Out(static_cast<size_t>(GetWindowTextLengthW(h_Window)) + 1, u'\0');
    o_Out.resize(static_cast<size_t>(GetWindowTextW(h_Window, o_Out.data(), static_cast<int>(o_Out.size()))));
    return o_Out;
  }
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

LPARAM l_Text(const WCHAR* qcuz_Text) { return reinterpret_cast<LPARAM>(qcuz_Text); }

// One row of the notification table: the control, its style, what is done
// to it (after it took the focus), and the codes its parent hears.
struct st_Row
{
  const char* qccz_Name;
  const WCHAR* qcuz_Class;
  DWORD n_Style;
  std::function<void(HWND h_Control, HWND h_Other)> pf_Act;
  std::vector<WORD> an_Heard;
};

TEST_F(Controls, NotificationTable)
{
  auto pf_Type = [](const char* qccz_Text)
  {
    return [o_Text = QString::fromUtf8(qccz_Text)](HWND, HWND) { CT_TestInput::sv_Type(o_Text); };
  };
  const std::vector<st_Row> ao_Rows = {
      // Single-line and multi-line edits.
      {"edit WM_SETTEXT", WC_EDIT, 0,
       [](HWND h, HWND) { SendMessageW(h, WM_SETTEXT, 0, l_Text(u"x")); }, {EN_UPDATE, EN_CHANGE}},
      {"multi-line edit WM_SETTEXT", WC_EDIT, ES_MULTILINE,
       [](HWND h, HWND) { SendMessageW(h, WM_SETTEXT, 0, l_Text(u"x")); }, {}},
      {"edit typed text, per change", WC_EDIT, 0, pf_Type("ab"), {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
      {"edit Backspace", WC_EDIT, 0,
       [](HWND h, HWND)
       {
         SendMessageW(h, WM_SETTEXT, 0, l_Text(u"ab"));
         SendMessageW(h, EM_SETSEL, 2, 2);
         CT_TestInput::sv_Key(Qt::Key_Backspace);
       },
       {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
      {"edit typing past EM_LIMITTEXT", WC_EDIT, 0,
       [](HWND h, HWND)
       {
         SendMessageW(h, EM_LIMITTEXT, 1, 0);
         CT_TestInput::sv_Type(QStringLiteral("ab"));
       },
       {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
      {"edit EM_REPLACESEL", WC_EDIT, 0,
       [](HWND h, HWND) { SendMessageW(h, EM_REPLACESEL, 0, l_Text(u"x")); }, {EN_UPDATE, EN_CHANGE}},
      {"edit EM_SETSEL, EM_SETMODIFY, EM_SETREADONLY", WC_EDIT, 0,
       [](HWND h, HWND)
       {
         SendMessageW(h, EM_SETSEL, 0, -1);
         SendMessageW(h, EM_SETMODIFY, TRUE, 0);
         SendMessageW(h, EM_SETREADONLY, TRUE, 0);
       },
       {}},
      {"edit ES_NUMBER refuses a letter", WC_EDIT, ES_NUMBER, pf_Type("a1"), {EN_UPDATE, EN_CHANGE}},
      {"edit ES_READONLY typed text", WC_EDIT, ES_READONLY, pf_Type("a"), {}},
      {"edit losing and taking the focus", WC_EDIT, 0,
       [](HWND h, HWND h_Other)
       {
         SetFocus(h_Other);
         SetFocus(h);
       },
       {EN_KILLFOCUS, EN_SETFOCUS}},
      // List boxes.
      {"list box changes by message", WC_LISTBOX, LBS_NOTIFY,
       [](HWND h, HWND)
       {
         SendMessageW(h, LB_ADDSTRING, 0, l_Text(u"c"));
         SendMessageW(h, LB_SETCURSEL, 1, 0);
         SendMessageW(h, LB_SELECTSTRING, static_cast<WPARAM>(-1), l_Text(u"b"));
         SendMessageW(h, LB_DELETESTRING, 0, 0);
       },
       {}},
      {"list box click", WC_LISTBOX, LBS_NOTIFY, [](HWND h, HWND) { v_ClickItem(h, 1); }, {LBN_SELCHANGE}},
      {"list box click without LBS_NOTIFY", WC_LISTBOX, 0, [](HWND h, HWND) { v_ClickItem(h, 1); }, {}},
      {"list box click on the selected item", WC_LISTBOX, LBS_NOTIFY,
       [](HWND h, HWND)
       {
         SendMessageW(h, LB_SETCURSEL, 1, 0);
         v_ClickItem(h, 1);
       },
       {}},
      {"list box double click", WC_LISTBOX, LBS_NOTIFY,
       [](HWND h, HWND)
       {
         RECT so_Item{};
         SendMessageW(h, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&so_Item));
         CT_TestInput::sv_DoubleClick(h, so_Item.left + 5, so_Item.top + 2);
       },
       {LBN_SELCHANGE, LBN_DBLCLK}},
      {"list box Down key", WC_LISTBOX, LBS_NOTIFY,
       [](HWND h, HWND)
       {
         SendMessageW(h, LB_SETCURSEL, 0, 0);
         CT_TestInput::sv_Key(Qt::Key_Down);
       },
       {LBN_SELCHANGE}},
      {"multiple-selection list box LB_SETSEL", WC_LISTBOX, LBS_NOTIFY | LBS_MULTIPLESEL,
       [](HWND h, HWND) { SendMessageW(h, LB_SETSEL, TRUE, -1); }, {}},
      {"multiple-selection list box click", WC_LISTBOX, LBS_NOTIFY | LBS_MULTIPLESEL,
       [](HWND h, HWND) { v_ClickItem(h, 0); }, {LBN_SELCHANGE}},
      // Buttons.
      {"push button click", WC_BUTTON, BS_PUSHBUTTON,
       [](HWND h, HWND) { CT_TestInput::sv_Click(h, 5, 5); }, {BN_CLICKED}},
      {"push button pressed inside, released outside", WC_BUTTON, BS_PUSHBUTTON,
       [](HWND h, HWND)
       {
         CT_TestInput::sv_MouseDown(h, 5, 5);
         CT_TestInput::sv_MouseUp(h, 300, 5);
       },
       {}},
      {"push button Space", WC_BUTTON, BS_PUSHBUTTON, [](HWND, HWND) { CT_TestInput::sv_Key(Qt::Key_Space); },
       {BN_CLICKED}},
      {"push button BM_CLICK", WC_BUTTON, BS_PUSHBUTTON, [](HWND h, HWND) { SendMessageW(h, BM_CLICK, 0, 0); },
       {BN_CLICKED}},
      {"check box BM_SETCHECK", WC_BUTTON, BS_AUTOCHECKBOX,
       [](HWND h, HWND) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); }, {}},
      {"check box click", WC_BUTTON, BS_AUTOCHECKBOX, [](HWND h, HWND) { CT_TestInput::sv_Click(h, 5, 5); },
       {BN_CLICKED}},
      {"radio button BM_SETCHECK", WC_BUTTON, BS_AUTORADIOBUTTON,
       [](HWND h, HWND) { SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0); }, {}},
  };
  for (const st_Row& o_Row : ao_Rows)
  {
    SCOPED_TRACE(o_Row.qccz_Name);
    const HWND h_Control = h_Make(o_Row.qcuz_Class, o_Row.n_Style);
    const HWND h_Other = h_Make(WC_BUTTON, BS_PUSHBUTTON, u"Other", ki_OtherId, 150);
    if (o_Row.qcuz_Class == WC_LISTBOX)
      v_Fill(h_Control, {u"a", u"b"});
    SetFocus(h_Control);
    v_Pump();
    m_o_Log.v_Clear();
    o_Row.pf_Act(h_Control, h_Other);
    v_Pump();
    EXPECT_THAT(an_Heard(h_Control), ElementsAreArray(o_Row.an_Heard));
    DestroyWindow(h_Control);
    DestroyWindow(h_Other);
  }
}
}  // namespace

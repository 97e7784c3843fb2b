// Menus, accelerators and help: the model, the bar and pop-ups driven with
// real Qt input offscreen, tracked pop-ups and their loop, accelerator
// translation in a message loop.
#include "Harness.h"

#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Menu/Accelerator.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/Testing/GoldenTest.h"
#include "Platform/Win32/Testing/MenuDriver.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Tests menus, accelerator tables, resource cursors and help calls against real Qt input. The menu
// fixture opens a framed window with a menu from the resources, and its handler logs the window's
// messages and acts on a hooks record that a test fills in before it sends input. A test then
// sends keys or clicks, pumps the queue, and compares the logged messages and the Qt pop-up with
// what it expects. The accelerator fixture adds a table and a message loop that offers each
// message to it first. The help tests work on pages in a temporary folder and set the viewer
// program themselves.
constexpr UINT kn_Open = 101;
constexpr UINT kn_Save = 102;
constexpr UINT kn_One = 110;
constexpr UINT kn_Undo = 201;
constexpr UINT kn_Wrap = 202;

// The buffer starts zeroed, so an item that is not found gives an empty string. Text is cut at 63
// characters, as the 64th place holds the terminator.
std::u16string o_MenuText(HMENU h, UINT n_Item, UINT n_Flags)
{
  WCHAR au[64] = {};
  GetMenuStringW(h, n_Item, au, 64, n_Flags);
  return au;
}

// What the test window does while a menu runs.
struct st_Hooks
{
  UINT n_GreyAtInit = 0;           // greyed when its pop-up is about to show
  bool b_DestroyAtInit = false;    // the window destroys itself then
  bool b_PopupOpenAtInit = false;  // whether a Qt pop-up showed at WM_INITMENUPOPUP
  int i_Idles = 0;
  std::function<void(HWND)> pf_OnIdle;  // once, at the first WM_ENTERIDLE
};

// Returning false lets the message go on to its normal handling; returning true makes *pi_Result
// the answer. The hooks arrive through pv, so a test can change them after the window exists.
bool b_Handle(HWND h_Window, UINT n_Message, WPARAM w, LPARAM, LRESULT* pi_Result, void* pv)
{
  auto& o = *static_cast<st_Hooks*>(pv);
  switch (n_Message)
  {
  case WM_INITMENUPOPUP:
    // Sampled before anything else, to show that the owner is asked while its items can still
    // change unseen.
    o.b_PopupOpenAtInit = CT_MenuDriver::sb_PopupOpen();
    if (o.n_GreyAtInit != 0)
      EnableMenuItem(reinterpret_cast<HMENU>(w), o.n_GreyAtInit, MF_BYCOMMAND | MF_GRAYED);
    if (o.b_DestroyAtInit)
      DestroyWindow(h_Window);
    return false;
  case WM_ENTERIDLE:
    // The counter goes up at each WM_ENTERIDLE, but the action runs only when it was still 0. A
    // second idle therefore does not choose or press again.
    if (o.i_Idles++ == 0 && o.pf_OnIdle)
      o.pf_OnIdle(h_Window);
    return false;
  case WM_SYSCOMMAND:
    // Heard and logged, never carried out (no closing under the test).
    *pi_Result = 0;
    // The low four bits of a system command belong to the system and are masked off before the
    // comparison. SC_CLOSE differs from SC_KEYMENU, so it is answered here and the window stays
    // open; SC_KEYMENU passes through, as the menu keys need it.
    return (w & 0xFFF0) != SC_KEYMENU;
  default:
    return false;
  }
}

class Menus : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    // Set before the window is created, so that the handler is in place from its first message.
    m_o_Log.v_SetHandler(b_Handle, &m_o_Hooks);
    m_h_Menu = LoadMenuW(nullptr, u"IDR_TestFrame");
    ASSERT_NE(m_h_Menu, nullptr);
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400,
                              300, nullptr, m_h_Menu, nullptr, nullptr);
    // Keys go to the focused window. The log is cleared after the pump, so that a test sees only
    // the messages it caused itself.
    SetFocus(m_h_Top);
    v_Pump();
    m_o_Log.v_Clear();
  }
  void TearDown() override
  {
    // An open pop-up is ended and the queue drained while the window still exists. Some tests have
    // destroyed the window by then; DestroyWindow merely fails in that case.
    EndMenu();
    v_Pump();
    DestroyWindow(m_h_Top);
    Win32Test::TearDown();
  }
  static void v_Pump() { CT_Win32TestApp::sv_PumpUntilIdle(); }

  // Keeps the order of the log and drops messages to other windows, so that tests can compare
  // positions in the result.
  std::vector<st_LoggedMessage> ao_Of(const std::set<UINT>& an_Wanted) const
  {
    std::vector<st_LoggedMessage> ao_Out;
    for (const st_LoggedMessage& o : m_o_Log.ao_Get())
      if (o.h_Window == m_h_Top && an_Wanted.count(o.n_Message) != 0)
        ao_Out.push_back(o);
    return ao_Out;
  }
  // Commands from menus and accelerators (a control's notices name it).
  std::vector<WPARAM> an_Commands() const
  {
    // The high word of the kept values tells the source: 0 for a menu, 1 for an accelerator. Tests
    // therefore expect MAKEWPARAM(id, 0) or MAKEWPARAM(id, 1).
    std::vector<WPARAM> an;
    for (const st_LoggedMessage& o : ao_Of({WM_COMMAND}))
      if (o.l == 0)
        an.push_back(o.w);
    return an;
  }
  // The WM_MENUSELECT heard last.
  st_LoggedMessage o_LastSelect() const
  {
    const auto ao = ao_Of({WM_MENUSELECT});
    // With nothing logged this is a default record, since back() must not be called on an empty
    // vector.
    return ao.empty() ? st_LoggedMessage{} : ao.back();
  }

  st_Hooks m_o_Hooks;
  CT_MessageLog m_o_Log{u"QlxMenuTest"};
  HMENU m_h_Menu = nullptr;
  HWND m_h_Top = nullptr;
};

// ---- The model -------------------------------------------------------------

TEST_F(Menus, LoadedMenuAnswersItsItemsByPositionAndCommand)
{
  EXPECT_EQ(GetMenu(m_h_Top), m_h_Menu);
  ASSERT_EQ(GetMenuItemCount(m_h_Menu), 2);
  const HMENU h_File = GetSubMenu(m_h_Menu, 0);
  ASSERT_NE(h_File, nullptr);
  EXPECT_EQ(GetMenuItemCount(h_File), 5);
  EXPECT_EQ(GetMenuItemID(h_File, 0), kn_Open);
  EXPECT_EQ(GetMenuItemID(h_File, 2), 0u);                     // separator
  EXPECT_EQ(GetMenuItemID(h_File, 3), static_cast<UINT>(-1));  // pop-up
  EXPECT_EQ(GetMenuItemID(h_File, 9), static_cast<UINT>(-1));
  EXPECT_EQ(o_MenuText(m_h_Menu, 0, MF_BYPOSITION), u"&File");
  // By command, sub-menus are searched too.
  EXPECT_EQ(o_MenuText(m_h_Menu, kn_Open, MF_BYCOMMAND), u"&Open...\tCtrl+O");
  // A null buffer asks for the length alone: "&Open..." has 8 characters, the tab is 1 and
  // "Ctrl+O" has 6, which makes 15.
  EXPECT_EQ(GetMenuStringW(m_h_Menu, kn_Open, nullptr, 0, MF_BYCOMMAND), 15);
  EXPECT_EQ(GetMenuState(m_h_Menu, kn_Undo, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(m_h_Menu, kn_Wrap, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(h_File, 2, MF_BYPOSITION), MF_SEPARATOR);
  // For a pop-up the high byte of the low word holds its number of items. Edit has two, so the
  // answer is 0x200 together with MF_POPUP.
  EXPECT_EQ(GetMenuState(m_h_Menu, 1, MF_BYPOSITION), (2u << 8) | MF_POPUP);
  EXPECT_EQ(GetMenuState(m_h_Menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
}

TEST_F(Menus, StateChangesAnswerThePreviousState)
{
  // Each call answers the state before it: Undo is grey in the resource, the first call enables
  // it, and the second reports enabled while it disables.
  EXPECT_EQ(EnableMenuItem(m_h_Menu, kn_Undo, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m_h_Menu, kn_Undo, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(m_h_Menu, kn_Undo, MF_BYCOMMAND), MF_DISABLED);
  const HMENU h_Edit = GetSubMenu(m_h_Menu, 1);
  // Position 1 of the Edit menu is Wrap, which the resource loads checked.
  EXPECT_EQ(CheckMenuItem(h_Edit, 1, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(h_Edit, 1, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
  // MF_BYCOMMAND is zero, so MF_GRAYED alone still looks the item up by command.
  EXPECT_EQ(EnableMenuItem(m_h_Menu, 999, MF_GRAYED), static_cast<UINT>(-1));
}

TEST_F(Menus, ItemsAreInsertedModifiedRemovedAndDeleted)
{
  const HMENU h_File = GetSubMenu(m_h_Menu, 0);
  // The call names the top menu, but the search by command goes down into File. The new item lands
  // in front of Save, at position 1, and Save moves to 2.
  ASSERT_TRUE(InsertMenuW(m_h_Menu, kn_Save, MF_BYCOMMAND, 150, u"Save &As"));
  EXPECT_EQ(GetMenuItemID(h_File, 1), 150u);
  EXPECT_EQ(GetMenuItemID(h_File, 2), kn_Save);
  ASSERT_TRUE(InsertMenuW(h_File, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  EXPECT_EQ(GetMenuState(h_File, 0, MF_BYPOSITION), MF_SEPARATOR);
  // ModifyMenuW replaces the identifier as well as the text, so from here on the item is found as
  // 151 and no longer as 150.
  ASSERT_TRUE(ModifyMenuW(m_h_Menu, 150, MF_BYCOMMAND | MF_GRAYED, 151, u"Export"));
  EXPECT_EQ(o_MenuText(m_h_Menu, 151, MF_BYCOMMAND), u"Export");
  EXPECT_EQ(GetMenuState(m_h_Menu, 151, MF_BYCOMMAND), MF_GRAYED);

  // RemoveMenu hands the pop-up back; DeleteMenu destroys it.
  const HMENU h_Recent = GetSubMenu(h_File, 5);
  // Recent began at position 3; the inserted command and the separator at the front have moved it
  // to 5.
  ASSERT_NE(h_Recent, nullptr);
  ASSERT_TRUE(RemoveMenu(h_File, 5, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(h_Recent));
  ASSERT_TRUE(AppendMenuW(h_File, MF_POPUP, reinterpret_cast<UINT_PTR>(h_Recent), u"&Recent"));
  EXPECT_EQ(o_MenuText(m_h_Menu, kn_One, MF_BYCOMMAND), u"One");
  // The appended pop-up is the last item: File now has 7 items, so its position is 6.
  ASSERT_TRUE(DeleteMenu(h_File, static_cast<UINT>(GetMenuItemCount(h_File) - 1), MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(h_Recent));
  EXPECT_FALSE(DeleteMenu(h_File, 99, MF_BYPOSITION));
  // A pop-up item must name a live menu.
  EXPECT_FALSE(AppendMenuW(h_File, MF_POPUP, reinterpret_cast<UINT_PTR>(h_Recent), u"Gone"));
  // The handle was valid until DeleteMenu destroyed the pop-up, so the append is refused for its
  // menu handle, not for its flags.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
}

TEST_F(Menus, StaleAndForeignHandlesAreRefused)
{
  const HMENU h_Popup = CreatePopupMenu();
  const HMENU h_Sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(h_Popup, MF_POPUP, reinterpret_cast<UINT_PTR>(h_Sub), u"Sub"));
  ASSERT_TRUE(DestroyMenu(h_Popup));
  EXPECT_FALSE(IsMenu(h_Sub));  // sub-menus go with their menu
  // A destroyed handle must keep failing, in queries as well as in changes, and must not reach
  // another menu.
  EXPECT_EQ(GetMenuItemCount(h_Popup), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  EXPECT_FALSE(AppendMenuW(h_Popup, MF_STRING, 1, u"x"));
  EXPECT_FALSE(DestroyMenu(h_Popup));
  // A live window handle is no menu handle: the kind of the object counts, not only whether the
  // handle exists.
  EXPECT_EQ(GetMenuItemCount(reinterpret_cast<HMENU>(m_h_Top)), -1);
  EXPECT_EQ(LoadMenuW(nullptr, u"NoSuchMenu"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // Resource names match without regard to case, in the ANSI form too. This copy belongs to no
  // window, so the test destroys it itself.
  const HMENU h_ByAnsi = LoadMenuA(nullptr, "idr_testframe");
  EXPECT_EQ(GetMenuItemCount(h_ByAnsi), 2);
  DestroyMenu(h_ByAnsi);
}

// ---- The bar ---------------------------------------------------------------

TEST_F(Menus, BarNarrowsTheClientAreaAndGoesWithTheWindow)
{
  // The bar a window shows; a bar taken away leaves the screen at once,
  // before the loop gets back to any deferred deletion.
  const auto b_BarShown = [this] {
    // A removed bar may still be among the children until its deferred deletion, so visibility is
    // tested and not presence.
    const QList<QMenuBar*> apco = QLX_GetWindowWidget(m_h_Top)->findChildren<QMenuBar*>();
    return std::any_of(apco.begin(), apco.end(), [](const QMenuBar* pco) { return pco->isVisible(); });
  };
  EXPECT_TRUE(b_BarShown());
  RECT so_With{};
  GetClientRect(m_h_Top, &so_With);
  ASSERT_TRUE(SetMenu(m_h_Top, nullptr));
  EXPECT_FALSE(b_BarShown());
  RECT so_Without{};
  GetClientRect(m_h_Top, &so_Without);
  // The client area grows by exactly the height of one menu bar, and the window hears of it by
  // WM_SIZE.
  EXPECT_EQ(so_Without.bottom - so_With.bottom, GetSystemMetrics(SM_CYMENU));
  EXPECT_FALSE(ao_Of({WM_SIZE}).empty());
  EXPECT_EQ(GetMenu(m_h_Top), nullptr);
  EXPECT_TRUE(IsMenu(m_h_Menu));  // SetMenu leaves the old menu alive
  // A window destroys the menu attached to it. The menu is put back first, so that its end along
  // with the window can be seen.
  ASSERT_TRUE(SetMenu(m_h_Top, m_h_Menu));
  DestroyWindow(m_h_Top);
  EXPECT_FALSE(IsMenu(m_h_Menu));
}

TEST_F(Menus, F10OpensTheBarAfterTheOwnerUpdatedIt)
{
  m_o_Hooks.n_GreyAtInit = kn_Save;
  CT_TestInput::sv_Key(Qt::Key_F10);
  v_Pump();
  ASSERT_TRUE(CT_MenuDriver::sb_PopupOpen());
  // Read from the hook, which looked during the message itself; by now the pop-up is open, as the
  // line above requires.
  EXPECT_FALSE(m_o_Hooks.b_PopupOpenAtInit);
  const auto ao_Init = ao_Of({WM_INITMENU, WM_INITMENUPOPUP});
  ASSERT_EQ(ao_Init.size(), 2u);
  EXPECT_EQ(ao_Init[0].n_Message, static_cast<UINT>(WM_INITMENU));
  EXPECT_EQ(ao_Init[0].w, reinterpret_cast<WPARAM>(m_h_Menu));
  EXPECT_EQ(ao_Init[1].w, reinterpret_cast<WPARAM>(GetSubMenu(m_h_Menu, 0)));
  // The low word is the pop-up's position in its parent, here 0 for File; the high word is TRUE
  // only for the system menu.
  EXPECT_EQ(ao_Init[1].l, MAKELPARAM(0, FALSE));
  // The shown items have lost the mnemonic mark and the shortcut after the tab. The separator
  // shows as an empty string.
  EXPECT_THAT(CT_MenuDriver::sao_PopupItems(),
              ElementsAre(QString("Open..."), QString("Save"), QString(), QString("Recent"), QString("Exit")));

  // The item greyed at WM_INITMENUPOPUP hovers grey.
  ASSERT_TRUE(CT_MenuDriver::sb_Hover("Save"));
  v_Pump();
  // In WM_MENUSELECT the low word names the item, the high word carries its flags, and l is the
  // menu that holds it.
  const st_LoggedMessage o_Select = o_LastSelect();
  EXPECT_EQ(LOWORD(o_Select.w), kn_Save);
  EXPECT_NE(HIWORD(o_Select.w) & MF_GRAYED, 0u);
  EXPECT_EQ(o_Select.l, reinterpret_cast<LPARAM>(GetSubMenu(m_h_Menu, 0)));
  ASSERT_TRUE(CT_MenuDriver::sb_Hover("Open..."));
  EXPECT_EQ(HIWORD(o_LastSelect().w) & MF_GRAYED, 0u);

  // Esc until the menu is gone: the owner hears the close, and no command.
  for (int n = 0; n < 3 && CT_MenuDriver::sb_PopupOpen(); ++n)
    CT_TestInput::sv_Key(Qt::Key_Escape);
  // The loop above stops after three presses, so a menu that refuses to close fails the next check
  // and does not hang the test.
  v_Pump();
  EXPECT_FALSE(CT_MenuDriver::sb_PopupOpen());
  // Flags of 0xFFFF with a null menu are the notice that the menu has closed.
  EXPECT_EQ(o_LastSelect().w, MAKEWPARAM(0, 0xFFFF));
  EXPECT_EQ(o_LastSelect().l, 0);
  EXPECT_TRUE(an_Commands().empty());
  EXPECT_EQ(ao_Of({WM_EXITMENULOOP}).size(), 1u);
}

TEST_F(Menus, KeysOpenTheBarsPopUps)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::function<void()> pf_Press;
    QString o_FirstItem;  // empty: nothing opens
  };
  const std::vector<st_Case> ao_Cases = {
    {"F10", [] { CT_TestInput::sv_Key(Qt::Key_F10); }, "Open..."},
    {"Alt alone",
     [] {
       // Alt must go down and come up with no other key between them to open the bar. The two
       // halves are therefore sent one by one.
       CT_TestInput::sv_KeyDown(Qt::Key_Alt, Qt::AltModifier);
       CT_TestInput::sv_KeyUp(Qt::Key_Alt);
     },
     "Open..."},
    {"Alt+F", [] { CT_TestInput::sv_Key(Qt::Key_F, Qt::AltModifier); }, "Open..."},
    {"Alt+e", [] { CT_TestInput::sv_Key(Qt::Key_E, Qt::AltModifier); }, "Undo"},
    {"Alt+Q, no such mnemonic", [] { CT_TestInput::sv_Key(Qt::Key_Q, Qt::AltModifier); }, ""},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    o_Case.pf_Press();
    v_Pump();
    const QStringList ao_Items = CT_MenuDriver::sao_PopupItems();
    // value(0) of an empty list is an empty string, so the same comparison also covers the case in
    // which nothing opens.
    EXPECT_EQ(ao_Items.value(0), o_Case.o_FirstItem);
    EXPECT_EQ(ao_Of({WM_INITMENU}).size(), o_Case.o_FirstItem.isEmpty() ? 0u : 1u);
    // A pop-up left open would take the next case's key in place of the bar.
    EndMenu();
    v_Pump();
    EXPECT_FALSE(CT_MenuDriver::sb_PopupOpen());
  }
}

// The pump of a long operation drops the user's keys and clicks, so that no
// window procedure re-enters the operation, but keeps posted messages and
// paint moving; the menu keys still open the bar's pop-ups.
TEST_F(Menus, APumpWithoutInputDropsKeysAndClicksButTheMenuKeysOpenThePopUps)
{
  const std::set<UINT> an_Input = {WM_KEYDOWN,   WM_KEYUP,       WM_CHAR,      WM_SYSKEYDOWN,
                                   WM_SYSKEYUP,  WM_SYSCHAR,     WM_MOUSEMOVE, WM_LBUTTONDOWN,
                                   WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL};
  // Everything is queued before a single pump: the keys, clicks and wheel must vanish, while the
  // posted WM_USER and the paint must arrive once each.
  CT_TestInput::sv_Key(Qt::Key_A);
  CT_TestInput::sv_Key(Qt::Key_Return);
  CT_TestInput::sv_Click(m_h_Top, 20, 20);
  CT_TestInput::sv_Click(m_h_Top, 30, 30, Qt::RightButton);
  CT_TestInput::sv_Wheel(m_h_Top, 20, 20, 1);
  PostMessageW(m_h_Top, WM_USER, 0, 0);
  InvalidateRect(m_h_Top, nullptr, FALSE);
  EXPECT_TRUE(QLX_PumpPendingWithoutInput());
  EXPECT_THAT(ao_Of(an_Input), IsEmpty());
  EXPECT_EQ(ao_Of({WM_USER}).size(), 1u);
  EXPECT_EQ(ao_Of({WM_PAINT}).size(), 1u);
  // Dropped, not kept for later: the ordinary pump finds nothing of them.
  v_Pump();
  EXPECT_THAT(ao_Of(an_Input), IsEmpty());

  CT_TestInput::sv_Key(Qt::Key_E, Qt::AltModifier);
  // Alt+E goes through the pump that drops input. The pop-up opens all the same, yet the log holds
  // no key message for it.
  QLX_PumpPendingWithoutInput();
  v_Pump();
  EXPECT_THAT(ao_Of(an_Input), IsEmpty());
  EXPECT_THAT(CT_MenuDriver::sao_PopupItems(), ElementsAre(QString("Undo"), QString("Wrap")));
  EndMenu();
  v_Pump();

  // The same key through the ordinary pump reaches the window.
  CT_TestInput::sv_Key(Qt::Key_A);
  v_Pump();
  EXPECT_EQ(ao_Of({WM_KEYDOWN}).size(), 1u);
}

TEST_F(Menus, WindowDestroyedWhileItsPopUpOpensLeavesNothingBehind)
{
  // The window goes from inside WM_INITMENUPOPUP and takes its menu along, while the code that
  // opens the pop-up is still at work. That code must then give up without showing anything.
  m_o_Hooks.b_DestroyAtInit = true;
  CT_TestInput::sv_Key(Qt::Key_F10);
  v_Pump();
  EXPECT_FALSE(IsWindow(m_h_Top));
  EXPECT_FALSE(IsMenu(m_h_Menu));
  EXPECT_FALSE(CT_MenuDriver::sb_PopupOpen());
}

TEST_F(Menus, AltLetterOpensThePopUpAndAChoicePostsTheCommand)
{
  CT_TestInput::sv_Key(Qt::Key_E, Qt::AltModifier);
  v_Pump();
  ASSERT_TRUE(CT_MenuDriver::sb_PopupOpen());
  EXPECT_THAT(CT_MenuDriver::sao_PopupItems(), ElementsAre(QString("Undo"), QString("Wrap")));
  // A grey item is not chosen; the menu stays.
  EXPECT_TRUE(CT_MenuDriver::sb_Choose("Undo"));
  v_Pump();
  EXPECT_TRUE(an_Commands().empty());
  ASSERT_TRUE(CT_MenuDriver::sb_Choose("Wrap"));
  v_Pump();
  EXPECT_FALSE(CT_MenuDriver::sb_PopupOpen());
  // A menu's choice has 0 in the high word, unlike the 1 of an accelerator.
  EXPECT_THAT(an_Commands(), ElementsAre(MAKEWPARAM(kn_Wrap, 0)));
  // The close comes before the posted command.
  const auto ao = ao_Of({WM_MENUSELECT, WM_COMMAND});
  // Guards the index below: the size is unsigned, so size() - 2 would wrap round with fewer than
  // two messages. The last entry is the command, the one before it the close notice.
  ASSERT_GE(ao.size(), 2u);
  EXPECT_EQ(ao[ao.size() - 2].w, MAKEWPARAM(0, 0xFFFF));
}

TEST_F(Menus, ClickOnTheBarOpensASubMenuChain)
{
  ASSERT_TRUE(CT_MenuDriver::sb_ClickBar(m_h_Top, "File"));
  v_Pump();
  ASSERT_TRUE(CT_MenuDriver::sb_Hover("Recent"));
  v_Pump();
  // For an item that opens a pop-up, the low word is its position and not a command: Recent is at
  // 3 in File.
  EXPECT_EQ(o_LastSelect().w, MAKEWPARAM(3, static_cast<WORD>(MF_POPUP | MF_HILITE)));
  CT_TestInput::sv_Key(Qt::Key_Right);
  v_Pump();
  const auto ao_Init = ao_Of({WM_INITMENUPOPUP});
  // One message each for File and Recent. WM_INITMENU, checked at the end, comes once for the
  // whole chain.
  ASSERT_EQ(ao_Init.size(), 2u);
  EXPECT_EQ(ao_Init[1].w, reinterpret_cast<WPARAM>(GetSubMenu(GetSubMenu(m_h_Menu, 0), 3)));
  EXPECT_EQ(ao_Init[1].l, MAKELPARAM(3, FALSE));
  ASSERT_TRUE(CT_MenuDriver::sb_Choose("One"));
  v_Pump();
  EXPECT_THAT(an_Commands(), ElementsAre(MAKEWPARAM(kn_One, 0)));
  EXPECT_EQ(ao_Of({WM_INITMENU}).size(), 1u);
}

TEST_F(Menus, AltSpaceShowsOurSystemMenu)
{
  // With FALSE the window gets its own copy of the system menu, which can be changed without
  // touching other windows.
  const HMENU h_System = GetSystemMenu(m_h_Top, FALSE);
  ASSERT_NE(h_System, nullptr);
  EXPECT_EQ(GetMenuState(h_System, SC_CLOSE, MF_BYCOMMAND), MF_ENABLED);
  AppendMenuW(h_System, MF_STRING, 0x0100, u"&About Quelix");
  CT_TestInput::sv_Key(Qt::Key_Space, Qt::AltModifier);
  v_Pump();
  ASSERT_TRUE(CT_MenuDriver::sb_PopupOpen());
  const auto ao_Init = ao_Of({WM_INITMENUPOPUP});
  ASSERT_EQ(ao_Init.size(), 1u);
  // The high word of l marks this pop-up as the system menu.
  EXPECT_EQ(HIWORD(ao_Init[0].l), TRUE);
  EXPECT_TRUE(CT_MenuDriver::sao_PopupItems().contains("About Quelix"));
  ASSERT_TRUE(CT_MenuDriver::sb_Choose("About Quelix"));
  v_Pump();
  // Choices from the system menu arrive as WM_SYSCOMMAND and not as WM_COMMAND. Only the last one
  // is looked at, as the key that opened the menu may be logged in the same way.
  const auto ao = ao_Of({WM_SYSCOMMAND});
  ASSERT_FALSE(ao.empty());
  EXPECT_EQ(ao.back().w, 0x0100u);
  EXPECT_TRUE(an_Commands().empty());
  // Reverting gives the stock menu back.
  EXPECT_EQ(GetSystemMenu(m_h_Top, TRUE), nullptr);
  EXPECT_EQ(GetMenuState(GetSystemMenu(m_h_Top, FALSE), 0x0100, MF_BYCOMMAND), static_cast<UINT>(-1));
}

// The bar with its File pop-up open, as the screen shows them, against
// golden/menu-bar.png (QUELIX_UPDATE_GOLDEN=1 writes it instead).
TEST_F(Menus, PictureOfTheOpenBarMatchesTheGoldenImage)
{
  const char* qccz_Source = std::getenv("QUELIX_TEST_DATA");
  ASSERT_NE(qccz_Source, nullptr) << "QUELIX_TEST_DATA names the source tree";
  const std::string o_Golden = std::string(qccz_Source) + "/Platform/Win32/tests/golden/menu-bar.png";
  m_o_Hooks.n_GreyAtInit = kn_Save;
  CT_TestInput::sv_Key(Qt::Key_F10);
  v_Pump();
  ASSERT_TRUE(CT_MenuDriver::sb_Hover("Recent"));
  v_Pump();
  // The window above, the pop-up below it.
  const QImage o_Window = QLX_GetWindowWidget(m_h_Top)->grab().toImage();
  const QImage o_Popup = QApplication::activePopupWidget()->grab().toImage();
  QImage o_Picture(std::max(o_Window.width(), o_Popup.width()), o_Window.height() + o_Popup.height(),
                   QImage::Format_RGB32);
  // A new QImage has undefined contents. The narrower of the two parts leaves a strip uncovered,
  // which must be the same in each run for the comparison to hold.
  o_Picture.fill(Qt::white);
  {
    // The painter lives in its own block, so that it has finished with the image before the
    // comparison reads it.
    QPainter o_Painter(&o_Picture);
    o_Painter.drawImage(0, 0, o_Window);
    o_Painter.drawImage(0, o_Window.height(), o_Popup);
  }
  // True means that the golden image was written, not compared; the test then counts as skipped
  // and not as passed.
  if (sb_ExpectMatchesGolden(o_Picture, o_Golden))
    GTEST_SKIP() << "golden image written: " << o_Golden;
}

// ---- Tracked pop-ups -------------------------------------------------------

struct st_TrackCase
{
  const char* qccz_Name;
  UINT n_Flags;
  std::function<void(HWND)> pf_Act;  // at the first WM_ENTERIDLE
  // With TPM_RETURNCMD this is the chosen command, or 0 after a cancel; without it, only whether
  // the call succeeded.
  BOOL i_Answer;
  // Commands the owner gets afterwards. With TPM_RETURNCMD the list stays empty, since the choice
  // is in the answer.
  std::vector<WPARAM> an_Posted;
};

TEST_F(Menus, TrackPopupMenuRunsItsLoopUntilAChoiceOrACancel)
{
  const std::vector<st_TrackCase> ao_Cases = {
    {"choice, TPM_RETURNCMD",
     TPM_RETURNCMD | TPM_RIGHTBUTTON,
     [](HWND) { CT_MenuDriver::sb_Choose("Open..."); },
     static_cast<BOOL>(kn_Open),
     {}},
    {"choice, posted", 0, [](HWND) { CT_MenuDriver::sb_Choose("Open..."); }, TRUE, {MAKEWPARAM(kn_Open, 0)}},
    {"grey item then Esc",
     TPM_RETURNCMD,
     [](HWND) {
       // A grey item does not end the menu, so Esc has to follow or the loop would go on.
       CT_MenuDriver::sb_Choose("Save");
       CT_TestInput::sv_Key(Qt::Key_Escape);
     },
     0,
     {}},
    {"Esc posted to the owner",
     TPM_RETURNCMD,
     [](HWND h) { PostMessageW(h, WM_KEYDOWN, static_cast<WPARAM>(VK_ESCAPE), 0); },
     0,
     {}},
    {"WM_CANCELMODE to the owner", TPM_RETURNCMD, [](HWND h) { SendMessageW(h, WM_CANCELMODE, 0, 0); }, 0, {}},
    {"WM_QUIT", TPM_RETURNCMD, [](HWND) { PostQuitMessage(3); }, 0, {}},
  };
  // A sub-menu of the bar serves as the tracked pop-up, so it stays with its parent and is not
  // destroyed here.
  const HMENU h_Popup = GetSubMenu(m_h_Menu, 0);
  for (const st_TrackCase& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    // Resetting the hooks also sets the idle counter back to 0. Otherwise the action would run in
    // the first case only, and nothing would end the later loops.
    m_o_Hooks = st_Hooks{};
    m_o_Hooks.n_GreyAtInit = kn_Save;
    m_o_Hooks.pf_OnIdle = o_Case.pf_Act;
    EXPECT_EQ(TrackPopupMenu(h_Popup, o_Case.n_Flags, 150, 150, 0, m_h_Top, nullptr), o_Case.i_Answer);
    EXPECT_FALSE(CT_MenuDriver::sb_PopupOpen());
    const auto ao_Idle = ao_Of({WM_ENTERIDLE});
    ASSERT_FALSE(ao_Idle.empty());
    EXPECT_EQ(ao_Idle[0].w, MSGF_MENU);
    const auto ao_Init = ao_Of({WM_INITMENU, WM_INITMENUPOPUP});
    // Both messages come once. WM_INITMENU names the tracked pop-up itself, not the bar it was
    // taken from.
    ASSERT_EQ(ao_Init.size(), 2u);
    EXPECT_EQ(ao_Init[0].w, reinterpret_cast<WPARAM>(h_Popup));
    EXPECT_EQ(o_LastSelect().w, MAKEWPARAM(0, 0xFFFF));
    MSG so_Quit{};
    // A quit that ends the menu's loop must still be there for the program's own loop. It is taken
    // out here, so that it cannot disturb the next case.
    const bool b_Quit = PeekMessageW(&so_Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && so_Quit.message == WM_QUIT;
    EXPECT_EQ(b_Quit, std::string(o_Case.qccz_Name) == "WM_QUIT");
    // A posted command reaches the window only now; before the pump the list would be empty in
    // each case.
    v_Pump();
    EXPECT_EQ(an_Commands(), o_Case.an_Posted);
  }
}

TEST_F(Menus, TrackPopupMenuNoNotifySendsNothing)
{
  // Without notices there is no WM_ENTERIDLE: the choice comes from Qt's loop.
  QTimer::singleShot(0, [] { CT_MenuDriver::sb_Choose("Open..."); });
  // The call does not return until the menu ends, so the choice had to be queued before it.
  EXPECT_EQ(TrackPopupMenu(GetSubMenu(m_h_Menu, 0), TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, m_h_Top, nullptr),
            static_cast<BOOL>(kn_Open));
  EXPECT_TRUE(ao_Of({WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_ENTERIDLE}).empty());
}

// ---- Accelerators ----------------------------------------------------------

class Accelerators : public Menus
{
protected:
  void SetUp() override
  {
    Menus::SetUp();
    // Menus and accelerator tables are separate resource types, so the same name serves for both.
    m_h_Accel = LoadAcceleratorsW(nullptr, u"IDR_TestFrame");
    ASSERT_NE(m_h_Accel, nullptr);
  }
  void TearDown() override
  {
    DestroyAcceleratorTable(m_h_Accel);
    Menus::TearDown();
  }
  // The program's loop: accelerators before translation.
  void v_Loop()
  {
    // A message the table takes is neither translated nor dispatched, so the key does not reach
    // the focused window as well. The loop ends as soon as the queue is empty.
    MSG so_Msg;
    while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
      if (!TranslateAcceleratorW(m_h_Top, m_h_Accel, &so_Msg))
      {
        TranslateMessage(&so_Msg);
        DispatchMessageW(&so_Msg);
      }
  }
  HACCEL m_h_Accel = nullptr;
};

TEST_F(Accelerators, KeysSendTheirCommandOnceUnlessItIsGrey)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_Key;
    Qt::KeyboardModifiers n_Modifiers;
    // Greyed by the hook while the accelerator is being translated, not beforehand; 0 greys
    // nothing.
    UINT n_GreyAtInit;
    std::vector<WPARAM> an_Commands;
  };
  // Modifiers must match exactly: Ctrl+O is in the table, but neither O alone nor Ctrl+Shift+O
  // sets it off.
  const std::vector<st_Case> ao_Cases = {
    {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, 0, {MAKEWPARAM(kn_Open, 1)}},
    {"Ctrl+Z, grey in the resource", Qt::Key_Z, Qt::ControlModifier, 0, {}},
    {"Ctrl+S, greyed as its pop-up is asked", Qt::Key_S, Qt::ControlModifier, kn_Save, {}},
    {"Ctrl+Shift+O is another key", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, 0, {}},
    {"plain O", Qt::Key_O, Qt::NoModifier, 0, {}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    m_o_Hooks.n_GreyAtInit = o_Case.n_GreyAtInit;
    CT_TestInput::sv_Key(o_Case.i_Key, o_Case.n_Modifiers);
    v_Loop();
    // An accelerator's command has 1 in the high word. A grey item gives no command at all.
    EXPECT_EQ(an_Commands(), o_Case.an_Commands);
  }
  // The window heard of the menu as if it had opened it.
  m_o_Log.v_Clear();
  // Translation sends both messages before it judges the item, so the owner can update the state
  // in time. This is what stops Ctrl+S in the table above.
  CT_TestInput::sv_Key(Qt::Key_O, Qt::ControlModifier);
  v_Loop();
  const auto ao_Init = ao_Of({WM_INITMENU, WM_INITMENUPOPUP});
  ASSERT_EQ(ao_Init.size(), 2u);
  EXPECT_EQ(ao_Init[1].w, reinterpret_cast<WPARAM>(GetSubMenu(m_h_Menu, 0)));
}

TEST_F(Accelerators, KeysThatAreNoAcceleratorReachTheEdit)
{
  // The edit class has to be registered before a window of that class can be created.
  QLX_RegisterControls();
  const HWND h_Edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, m_h_Top,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(7)), nullptr, nullptr);
  ASSERT_NE(h_Edit, nullptr);
  SetFocus(h_Edit);
  // Drains what creating and focusing the edit caused, before the log is cleared.
  v_Loop();
  m_o_Log.v_Clear();
  CT_TestInput::sv_Key(Qt::Key_A);
  CT_TestInput::sv_Key(Qt::Key_O, Qt::ControlModifier);
  CT_TestInput::sv_Key(Qt::Key_B);
  // O alone is text while Ctrl+O is a command, so the edit ends up with "abo". The edit's own
  // notices to its parent carry its handle in l, and an_Commands leaves them out.
  CT_TestInput::sv_Key(Qt::Key_O);
  v_Loop();
  WCHAR au[16] = {};
  GetWindowTextW(h_Edit, au, 16);
  EXPECT_EQ(std::u16string(au), u"abo");
  EXPECT_THAT(an_Commands(), ElementsAre(MAKEWPARAM(kn_Open, 1)));
}

TEST(AcceleratorTables, MadeCopiedAndRefused)
{
  // One entry names a virtual key with Ctrl, the other a plain character, so both kinds pass
  // through the copy.
  const ACCEL aso[] = {{FVIRTKEY | FCONTROL, 'O', 1}, {0, 'x', 2}};
  const HACCEL h = CreateAcceleratorTableW(aso, 2);
  ASSERT_NE(h, nullptr);
  // A null output asks only for the number of entries, by which a caller can size its array.
  EXPECT_EQ(CopyAcceleratorTableW(h, nullptr, 0), 2);
  ACCEL aso_Out[2] = {};
  EXPECT_EQ(CopyAcceleratorTableW(h, aso_Out, 2), 2);
  EXPECT_EQ(aso_Out[1].cmd, 2);
  // A table without entries is refused, although the array itself is valid.
  EXPECT_EQ(CreateAcceleratorTableW(aso, 0), nullptr);
  EXPECT_TRUE(DestroyAcceleratorTable(h));
  // The first call made the handle invalid, so the second must fail and set the error.
  EXPECT_FALSE(DestroyAcceleratorTable(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(LoadAcceleratorsW(nullptr, u"NoSuchTable"), nullptr);
}

// ---- Cursors from resources ------------------------------------------------

using Cursors = Win32Test;

TEST_F(Cursors, ResourceCursorKeepsItsPictureAndHotSpot)
{
  const HCURSOR h_Cursor = LoadCursorW(nullptr, u"idc_testpointer");
  ASSERT_NE(h_Cursor, nullptr);
  // Names differing only in case give the same handle, so a cursor loaded twice can be compared by
  // its handle.
  EXPECT_EQ(LoadCursorW(nullptr, u"IDC_TestPointer"), h_Cursor);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), h_Cursor);
  EXPECT_EQ(LoadCursorW(nullptr, u"NoSuchCursor"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);

  CT_MessageLog o_Log(u"QlxCursorTest");
  const HWND h_Window = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                                        nullptr, nullptr, nullptr, nullptr);
  // The pointer is moved over the window first, as the cursor is then read back from that window's
  // widget.
  CT_TestInput::sv_MouseMove(h_Window, 20, 20);
  CT_Win32TestApp::sv_PumpUntilIdle();
  SetCursor(h_Cursor);
  EXPECT_EQ(GetCursor(), h_Cursor);
  const QCursor o_Shown = QLX_GetWindowWidget(h_Window)->cursor();
  EXPECT_EQ(o_Shown.shape(), Qt::BitmapCursor);
  // A hot spot off the origin and a 2 by 2 picture show that both come from the resource and not
  // from a default.
  EXPECT_EQ(o_Shown.hotSpot(), QPoint(1, 0));
  EXPECT_EQ(o_Shown.pixmap().size(), QSize(2, 2));
  // Puts the arrow back before the window goes, so that the resource cursor is not still set when
  // the test ends.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  DestroyWindow(h_Window);
}

// ---- Help ------------------------------------------------------------------

// The harness makes the run headless: nothing is opened.
using Help = Win32Test;

TEST_F(Help, CallsAreRecordedAndPagesFoundByContext)
{
  QTemporaryDir o_Dir;
  ASSERT_TRUE(o_Dir.isValid());
  for (const char* qccz : {"42.html", "index.html"})
  {
    // The pages are empty files: the lookup needs them to exist and does not look inside.
    QFile o_File(o_Dir.filePath(qccz));
    ASSERT_TRUE(o_File.open(QIODevice::WriteOnly));
  }
  // This help file is never created; its path serves to name the folder in which the pages are
  // looked up.
  const std::u16string o_HelpFile = o_Dir.filePath("Quelix.hlp").toStdU16String();
  const std::u16string o_Folder = o_Dir.path().toStdU16String();
  struct st_Case
  {
    UINT n_Command;
    ULONG_PTR n_Data;
    BOOL b_Answer;
    std::u16string o_Page;
  };
  // Context 42 finds 42.html, while 7 has no page and fails. Finder and contents both lead to
  // index.html, and quit succeeds without a page.
  const std::vector<st_Case> ao_Cases = {
    {HELP_CONTEXT, 42, TRUE, o_Folder + u"/42.html"},
    {HELP_CONTEXT, 7, FALSE, u""},
    {HELP_FINDER, 0, TRUE, o_Folder + u"/index.html"},
    {HELP_CONTENTS, 0, TRUE, o_Folder + u"/index.html"},
    {HELP_QUIT, 0, TRUE, u""},
  };
  QLX_ClearHelpCalls();
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(WinHelpW(nullptr, o_HelpFile.c_str(), o_Case.n_Command, o_Case.n_Data), o_Case.b_Answer);
  const std::vector<st_HelpCall> ao_Calls = QLX_GetHelpCalls();
  // Calls that fail are recorded too, with an empty page, so both lists have the same length and
  // can be compared by index.
  ASSERT_EQ(ao_Calls.size(), ao_Cases.size());
  for (size_t n = 0; n < ao_Calls.size(); ++n)
  {
    SCOPED_TRACE(n);
    EXPECT_EQ(ao_Calls[n].n_Command, ao_Cases[n].n_Command);
    EXPECT_EQ(ao_Calls[n].n_Data, ao_Cases[n].n_Data);
    EXPECT_EQ(ao_Calls[n].o_HelpFile, o_HelpFile);
    EXPECT_EQ(ao_Calls[n].o_Page, ao_Cases[n].o_Page);
  }
  // The folder itself may be named.
  EXPECT_TRUE(WinHelpW(nullptr, o_Folder.c_str(), HELP_CONTEXT, 42));
  EXPECT_EQ(QLX_GetHelpCalls().back().o_Page, o_Folder + u"/42.html");
}

// A page that is not there, and a viewer that cannot be found, each tell the
// user which page could not be shown; a page that opens tells nothing.
TEST_F(Help, ShowHelpTellsWhichPageCannotBeShown)
{
  QTemporaryDir o_Dir;
  ASSERT_TRUE(o_Dir.isValid());
  QFile o_File(o_Dir.filePath("42.html"));
  ASSERT_TRUE(o_File.open(QIODevice::WriteOnly));
  const std::u16string o_Folder = o_Dir.path().toStdU16String();
  struct st_Case
  {
    const char16_t* qcuz_Viewer;
    ULONG_PTR n_Context;
    BOOL b_Answer;
    const char16_t* qcuz_Page;  // null: no message
    const char16_t* qcuz_Says;
  };
  const st_Case ao_Cases[] = {
    {u"", 42, TRUE, nullptr, u""},
    {u"", 7, FALSE, u"/7.html", u"is not installed"},
    {u"no-such-help-viewer", 42, FALSE, u"/42.html", u"no program to show it"},
    {u"true", 42, TRUE, nullptr, u""},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.n_Context);
    // Both the viewer and the message records outlast a case, so each is set anew before the call.
    QLX_SetHelpViewer(o_Case.qcuz_Viewer);
    CT_MessageBox::sv_ClearRecords();
    EXPECT_EQ(QLX_ShowHelp(nullptr, o_Folder.c_str(), HELP_CONTEXT, o_Case.n_Context), o_Case.b_Answer);
    const std::vector<st_MessageBoxRecord> ao_Boxes = CT_MessageBox::sao_GetRecords();
    if (o_Case.qcuz_Page == nullptr)
    {
      // A page that was handed to a viewer must leave no message behind, so this case has nothing
      // more to compare.
      EXPECT_TRUE(ao_Boxes.empty());
      continue;
    }
    ASSERT_EQ(ao_Boxes.size(), 1U);
    // The text is checked in two parts: the full path of the page, then the reason. A missing page
    // and a missing viewer thus cannot be mistaken for each other.
    EXPECT_NE(ao_Boxes[0].o_Text.find(o_Folder + o_Case.qcuz_Page), std::u16string::npos);
    EXPECT_NE(ao_Boxes[0].o_Text.find(o_Case.qcuz_Says), std::u16string::npos);
  }
  // The viewer setting is not tied to the fixture, so the test sets it back itself.
  QLX_SetHelpViewer(u"");
}

// A viewer that starts but fails (xdg-open with no browser to show the page
// ends with status 3) is told when it ends, over the window that asked:
// never only on standard error.
TEST_F(Help, AViewerThatFailsIsToldWhenItEnds)
{
  QTemporaryDir o_Dir;
  ASSERT_TRUE(o_Dir.isValid());
  QFile o_File(o_Dir.filePath("42.html"));
  ASSERT_TRUE(o_File.open(QIODevice::WriteOnly));
  const std::u16string o_Folder = o_Dir.path().toStdU16String();
  // A real window to ask from, so that the owner of the later message can be checked.
  HWND h =
    CreateWindowExW(0, u"STATIC", u"Asker", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  // The standard commands false and true end at once, with status 1 and 0, and stand for a viewer
  // that fails and one that succeeds.
  for (const auto& [qcuz_Viewer, b_Fails] : {std::pair{u"false", true}, std::pair{u"true", false}})
  {
    // Only the first four characters go into the trace, enough to tell the two cases apart.
    SCOPED_TRACE(std::string(qcuz_Viewer, qcuz_Viewer + 4));
    QLX_SetHelpViewer(qcuz_Viewer);
    CT_MessageBox::sv_ClearRecords();
    // The answer says only that the viewer was started; how it ended is not yet known.
    EXPECT_TRUE(QLX_ShowHelp(h, o_Folder.c_str(), HELP_CONTEXT, 42)) << "the viewer started";
    EXPECT_TRUE(CT_MessageBox::sao_GetRecords().empty()) << "nothing is told before it ends";
    QElapsedTimer o_Clock;
    o_Clock.start();
    // The viewer's end is noticed only while events are processed. The failing case stops at its
    // first message, with up to 20 seconds allowed for a slow machine. The other expects none, so
    // it waits out its full 1.5 seconds.
    while (CT_MessageBox::sao_GetRecords().empty() && o_Clock.elapsed() < (b_Fails ? 20000 : 1500))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const std::vector<st_MessageBoxRecord> ao_Boxes = CT_MessageBox::sao_GetRecords();
    if (!b_Fails)
    {
      EXPECT_TRUE(ao_Boxes.empty());
      continue;
    }
    ASSERT_EQ(ao_Boxes.size(), 1U);
    EXPECT_EQ(ao_Boxes[0].pv_Owner, h);
    EXPECT_EQ(ao_Boxes[0].o_Caption, u"Quelix Help");
    // The message names the page, the viewer and its exit status, and tells the user what to do
    // instead.
    EXPECT_EQ(ao_Boxes[0].o_Text, u"The help page " + o_Folder +
                                    u"/42.html could not be shown: false ended with status 1. Open the page in a web "
                                    u"browser.");
  }
  QLX_SetHelpViewer(u"");
  DestroyWindow(h);
}
}  // namespace

// Keys, clicks, focus, capture and cursors, driven with real Qt events.
#include "Harness.h"

#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <gmock/gmock.h>

#include <set>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// What the handlers saw while the messages were handled.
struct st_Seen
{
  // Set by the test, not by the handler: the answer b_Handle gives to WM_MOUSEACTIVATE.
  LRESULT i_MouseActivate = MA_ACTIVATE;
  // The key states are raw GetKeyState results, whose high bit means held. In a SHORT that bit is
  // the sign, so the tests check for below zero.
  SHORT i_ShiftAtDown = 0;
  SHORT i_F1AtKeyDown = 0;
  SHORT i_ShiftAtChar = 0;
  // Also set by the test: makes a left press move the focus to the pressed window.
  bool b_FocusOnPress = false;
};

// Returns true only for WM_MOUSEACTIVATE, where it supplies the result itself. The other cases
// just record a state or move the focus and return false, leaving *pi_Result untouched.
bool b_Handle(HWND h_Window, UINT n_Message, WPARAM, LPARAM, LRESULT* pi_Result, void* pv_Context)
{
  auto& o_Seen = *static_cast<st_Seen*>(pv_Context);
  switch (n_Message)
  {
  case WM_MOUSEACTIVATE:
    *pi_Result = o_Seen.i_MouseActivate;
    return true;
  case WM_LBUTTONDOWN:
    o_Seen.i_ShiftAtDown = GetKeyState(VK_SHIFT);
    if (o_Seen.b_FocusOnPress)
      SetFocus(h_Window);
    return false;
  case WM_KEYDOWN:
    o_Seen.i_F1AtKeyDown = GetKeyState(VK_F1);
    return false;
  case WM_CHAR:
    o_Seen.i_ShiftAtChar = GetKeyState(VK_SHIFT);
    return false;
  default:
    return false;
  }
}

// A visible top-level window at (100, 100) with two children, A at (10, 10)
// and B at (200, 10), each 100 x 100.
class Input : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    // Installed before the first window exists, so windows created below already have the handler.
    m_o_Log.v_SetHandler(b_Handle, &m_o_Seen);
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                              nullptr, nullptr, nullptr);
    m_h_A = h_Child(m_o_Log.qcuz_GetClass(), 1, 10);
    m_h_B = h_Child(m_o_Log.qcuz_GetClass(), 2, 200);
    v_Pump();
    // Creation, showing and first focus leave messages too; each test starts counting from here.
    m_o_Log.v_Clear();
  }
  void TearDown() override
  {
    // A test may end with the capture still set, so it is given up before the windows go.
    ReleaseCapture();
    DestroyWindow(m_h_Top);
    Win32Test::TearDown();
  }
  // Makes a 100 x 100 child of the top-level window at (x, 10). For a child window the menu
  // argument carries the control id, which is why the int is widened to pointer size and cast.
  HWND h_Child(const char16_t* qcuz_Class, int i_Id, int x)
  {
    return CreateWindowExW(0, qcuz_Class, nullptr, WS_CHILD | WS_VISIBLE, x, 10, 100, 100, m_h_Top,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(i_Id)), nullptr, nullptr);
  }
  // Injected input waits in the queue until this runs. A test therefore clears the log, injects,
  // pumps, and only then reads what arrived.
  static void v_Pump() { CT_Win32TestApp::sv_PumpUntilIdle(); }
  // The messages of one window (null: of all) among those named, in order.
  static std::vector<UINT> an_Of(const CT_MessageLog& o_Log, HWND h_Window, const std::set<UINT>& an_Wanted)
  {
    // Takes the log as an argument because the double-click test reads a second one.
    std::vector<UINT> an_Out;
    for (const st_LoggedMessage& o_Message : o_Log.ao_Get())
      if ((h_Window == nullptr || o_Message.h_Window == h_Window) && an_Wanted.count(o_Message.n_Message) != 0)
        an_Out.push_back(o_Message.n_Message);
    return an_Out;
  }
  // Like an_Of, but keeps the whole record with w and l, and reads only the fixture's log. Null is
  // no wildcard here: the window must match exactly.
  std::vector<st_LoggedMessage> ao_Of(HWND h_Window, const std::set<UINT>& an_Wanted) const
  {
    std::vector<st_LoggedMessage> ao_Out;
    for (const st_LoggedMessage& o_Message : m_o_Log.ao_Get())
      if (o_Message.h_Window == h_Window && an_Wanted.count(o_Message.n_Message) != 0)
        ao_Out.push_back(o_Message);
    return ao_Out;
  }

  st_Seen m_o_Seen;
  CT_MessageLog m_o_Log;
  HWND m_h_Top = nullptr;
  HWND m_h_A = nullptr;
  HWND m_h_B = nullptr;
};

const std::set<UINT> san_Keys = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
const std::set<UINT> san_Chars = {WM_CHAR, WM_SYSCHAR};
// Left button only; clicks with another button do not show up through this set.
const std::set<UINT> san_Buttons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
}  // namespace

// Each key must give exactly one press and one release at A with the same virtual key. Backtab has
// no virtual key of its own and comes as VK_TAB, and F10 counts as a system key even without Alt.
TEST_F(Input, KeysComeAsMessagesToTheFocusWindow)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_Key;
    Qt::KeyboardModifiers n_Modifiers;
    UINT n_Down;
    WPARAM n_VirtualKey;
    UINT n_Up;
  };
  const st_Case ao_Cases[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier, WM_KEYDOWN, VK_TAB, WM_KEYUP},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, WM_KEYDOWN, VK_TAB, WM_KEYUP},
    {"Alt+F", Qt::Key_F, Qt::AltModifier, WM_SYSKEYDOWN, 'F', WM_SYSKEYUP},
    {"Alt alone", Qt::Key_Alt, Qt::AltModifier, WM_SYSKEYDOWN, VK_MENU, WM_SYSKEYUP},
    {"F10", Qt::Key_F10, Qt::NoModifier, WM_SYSKEYDOWN, VK_F10, WM_SYSKEYUP},
    {"F1", Qt::Key_F1, Qt::NoModifier, WM_KEYDOWN, VK_F1, WM_KEYUP},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, WM_KEYDOWN, 'C', WM_KEYUP},
    {"Page Down", Qt::Key_PageDown, Qt::NoModifier, WM_KEYDOWN, VK_NEXT, WM_KEYUP},
    {"Insert", Qt::Key_Insert, Qt::NoModifier, WM_KEYDOWN, VK_INSERT, WM_KEYUP},
    {"Menu", Qt::Key_Menu, Qt::NoModifier, WM_KEYDOWN, VK_APPS, WM_KEYUP},
    {"digit", Qt::Key_7, Qt::NoModifier, WM_KEYDOWN, '7', WM_KEYUP},
  };
  SetFocus(m_h_A);
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    CT_TestInput::sv_Key(o_Case.i_Key, o_Case.n_Modifiers);
    v_Pump();
    const std::vector<st_LoggedMessage> ao_Got = ao_Of(m_h_A, san_Keys);
    // An assertion that stops the test, since the lines below index both entries.
    ASSERT_EQ(ao_Got.size(), 2u);
    EXPECT_EQ(ao_Got[0].n_Message, o_Case.n_Down);
    EXPECT_EQ(ao_Got[0].w, o_Case.n_VirtualKey);
    EXPECT_EQ(ao_Got[1].n_Message, o_Case.n_Up);
    EXPECT_EQ(ao_Got[1].w, o_Case.n_VirtualKey);
    // Bit 29: Alt held; bits 30 and 31 mark the release.
    EXPECT_EQ((ao_Got[0].l >> 29) & 1, (o_Case.n_Modifiers & Qt::AltModifier) != 0 ? 1 : 0);
    // The mask keeps just the two bits, whatever lies above them in a wider LPARAM.
    EXPECT_EQ((ao_Got[1].l >> 30) & 3, 3);
    EXPECT_THAT(an_Of(m_o_Log, m_h_B, san_Keys), IsEmpty());
    EXPECT_EQ(GetFocus(), m_h_A);  // Qt's focus chain moved nothing
  }

  // With no focus window the active window hears keys as system keys.
  SetFocus(nullptr);
  m_o_Log.v_Clear();
  CT_TestInput::sv_Key(Qt::Key_A);
  v_Pump();
  // A plain A, which would be WM_KEYDOWN with a focus window, arrives here as WM_SYSKEYDOWN
  // although Alt is not held.
  EXPECT_THAT(an_Of(m_o_Log, m_h_Top, san_Keys), ElementsAre(WM_SYSKEYDOWN, WM_SYSKEYUP));
}

TEST_F(Input, TypedTextComesAsCharacters)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_Key;  // 0: committed by an input method
    Qt::KeyboardModifiers n_Modifiers;
    QString o_Text;
    std::vector<std::pair<UINT, WPARAM>> ao_Expected;
  };
  // Characters arrive as UTF-16 units. U+2000B less 0x10000 is 0x1000B: its upper ten bits, 0x40,
  // give 0xD840 and its lower ten, 0x00B, give 0xDC0B, so one character makes two messages. Ctrl+A
  // is the control character 1, the letter's place in the alphabet.
  const st_Case ao_Cases[] = {
    {"a", Qt::Key_A, Qt::NoModifier, QString(), {{WM_CHAR, 'a'}}},
    {"A with Shift", Qt::Key_A, Qt::ShiftModifier, QString(), {{WM_CHAR, 'A'}}},
    {"A-umlaut from its own key", Qt::Key_Adiaeresis, Qt::ShiftModifier, QStringLiteral("Ä"), {{WM_CHAR, 0xC4}}},
    {"CJK from an input method", 0, Qt::NoModifier, QStringLiteral("中文"), {{WM_CHAR, 0x4E2D}, {WM_CHAR, 0x6587}}},
    {"beyond the basic plane",
     0,
     Qt::NoModifier,
     QString::fromUcs4(U"\U0002000B"),
     {{WM_CHAR, 0xD840}, {WM_CHAR, 0xDC0B}}},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, QString(), {{WM_CHAR, 1}}},
    {"Alt+A", Qt::Key_A, Qt::AltModifier, QString(), {{WM_SYSCHAR, 'a'}}},
    {"Return", Qt::Key_Return, Qt::NoModifier, QString(), {{WM_CHAR, '\r'}}},
    {"Delete types nothing", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), {}},
    {"an arrow types nothing", Qt::Key_Left, Qt::NoModifier, QString(), {}},
  };
  SetFocus(m_h_A);
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    if (o_Case.i_Key == 0)
      CT_TestInput::sv_Type(o_Case.o_Text);
    else
      CT_TestInput::sv_Key(o_Case.i_Key, o_Case.n_Modifiers, o_Case.o_Text);
    v_Pump();
    std::vector<std::pair<UINT, WPARAM>> ao_Got;
    for (const st_LoggedMessage& o_Message : ao_Of(m_h_A, san_Chars))
      ao_Got.emplace_back(o_Message.n_Message, o_Message.w);
    // Compares message and value together. For Delete the list must be empty even though its key
    // event carries the text 0x7F.
    EXPECT_EQ(ao_Got, o_Case.ao_Expected);
  }

  // Two keys typed before the loop runs keep their own text and order.
  m_o_Log.v_Clear();
  // Both keys are injected before any pumping, so text kept in a single slot would be overwritten
  // by the second key; 'x' followed by 'Y' shows that it is not.
  CT_TestInput::sv_Key(Qt::Key_X);
  CT_TestInput::sv_Key(Qt::Key_Y, Qt::ShiftModifier);
  v_Pump();
  EXPECT_THAT(an_Of(m_o_Log, m_h_A, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              ElementsAre(WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP));
  const std::vector<st_LoggedMessage> ao_Chars = ao_Of(m_h_A, san_Chars);
  ASSERT_EQ(ao_Chars.size(), 2u);
  EXPECT_EQ(ao_Chars[0].w, WPARAM{'x'});
  EXPECT_EQ(ao_Chars[1].w, WPARAM{'Y'});
}

// Every case makes three clicks. A double click uses up its pair, so the third click is a plain
// press again. If the second click came too late or too far away, it starts a new pair instead,
// and the third, at the same time and place, completes that one.
TEST_F(Input, DoubleClicksFollowTheClassTheTimeAndTheRectangle)
{
  // A second log with a window class of its own, since the double-click style belongs to the class
  // and not to the window.
  CT_MessageLog o_Double(u"QlxTestDoubleClicks");
  struct st_Case
  {
    const char* qccz_Name;
    bool b_DoubleClickClass;
    int i_Wait;                     // ms between the first and second click
    int i_Shift;                    // pixels the second and third click lie to the right
    std::vector<UINT> an_Expected;  // three clicks
  };
  // The limits are inclusive: 500 ms and 2 pixels still pair up, 501 ms or 3 pixels do not.
  const st_Case ao_Cases[] = {
    {"double-click class",
     true,
     0,
     0,
     {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"plain class",
     false,
     0,
     0,
     {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"at the limits",
     true,
     500,
     2,
     {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"too slow",
     true,
     501,
     0,
     {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
    {"too far",
     true,
     0,
     3,
     {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    const CT_MessageLog& o_Log = o_Case.b_DoubleClickClass ? o_Double : m_o_Log;
    const HWND h_Window = h_Child(o_Log.qcuz_GetClass(), 9, 10);
    // Changes the style for the whole class; it is set in both directions so that no case depends
    // on what an earlier one left.
    SetClassLongPtrW(h_Window, GCL_STYLE, o_Case.b_DoubleClickClass ? CS_DBLCLKS : 0);
    // With the focus already there, the clicks raise no WM_MOUSEACTIVATE.
    SetFocus(h_Window);
    v_Pump();
    o_Double.v_Clear();
    m_o_Log.v_Clear();
    CT_TestInput::sv_Click(h_Window, 20, 20);
    // The test clock is moved by hand, so the wait is exact and costs no real time.
    o_TestApp().o_GetClock().v_Advance(static_cast<uint64_t>(o_Case.i_Wait));
    CT_TestInput::sv_Click(h_Window, 20 + o_Case.i_Shift, 20);
    CT_TestInput::sv_Click(h_Window, 20 + o_Case.i_Shift, 20);
    v_Pump();
    EXPECT_THAT(an_Of(o_Log, h_Window, san_Buttons), ElementsAreArray(o_Case.an_Expected));
    DestroyWindow(h_Window);
    // Well past the 500 ms limit, so the first click of the next case cannot pair with the last
    // one of this.
    o_TestApp().o_GetClock().v_Advance(1000);
  }

  // Qt's own report of a double click is a press like any other.
  const HWND h_Window = h_Child(o_Double.qcuz_GetClass(), 9, 10);
  SetFocus(h_Window);
  v_Pump();
  o_Double.v_Clear();
  // The window has the double-click class style from the cases above, so the second press must
  // come out as exactly one WM_LBUTTONDBLCLK.
  CT_TestInput::sv_DoubleClick(h_Window, 5, 5);
  v_Pump();
  EXPECT_THAT(an_Of(o_Double, h_Window, san_Buttons),
              ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP));
  DestroyWindow(h_Window);
}

TEST_F(Input, AClickIntoAnUnfocusedWindowAsksForMouseActivationFirst)
{
  struct st_Case
  {
    const char* qccz_Name;
    bool b_Focused;
    LRESULT i_Answer;
    std::vector<UINT> an_Expected;
  };
  // The two eating answers drop the press, and with it the second WM_SETCURSOR, but the release
  // still arrives. In the last case the same eating answer has no effect, because a focused window
  // is not asked.
  const st_Case ao_Cases[] = {
    {"activate and eat", false, MA_ACTIVATEANDEAT, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONUP}},
    {"eat without activating", false, MA_NOACTIVATEANDEAT, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONUP}},
    {"activate", false, MA_ACTIVATE, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP}},
    {"already focused", true, MA_ACTIVATEANDEAT, {WM_SETCURSOR, WM_LBUTTONDOWN, WM_SETCURSOR, WM_LBUTTONUP}},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    // B is in the same top-level window, so the question depends on the focus and not just on
    // which top-level window is active.
    SetFocus(o_Case.b_Focused ? m_h_A : m_h_B);
    m_o_Seen.i_MouseActivate = o_Case.i_Answer;
    m_o_Log.v_Clear();
    CT_TestInput::sv_Click(m_h_A, 30, 40);
    v_Pump();
    EXPECT_THAT(an_Of(m_o_Log, m_h_A, {WM_MOUSEACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP}),
                ElementsAreArray(o_Case.an_Expected));
    o_TestApp().o_GetClock().v_Advance(1000);
  }
  // It names the top-level window, the hit and the press.
  SetFocus(m_h_B);
  m_o_Log.v_Clear();
  // The right button shows that the message reports the button really pressed: the high word of l
  // is WM_RBUTTONDOWN, the low word the hit code.
  CT_TestInput::sv_MouseDown(m_h_A, 30, 40, Qt::RightButton);
  CT_TestInput::sv_MouseUp(m_h_A, 30, 40, Qt::RightButton);
  v_Pump();
  const std::vector<st_LoggedMessage> ao_Asked = ao_Of(m_h_A, {WM_MOUSEACTIVATE});
  ASSERT_EQ(ao_Asked.size(), 1u);
  EXPECT_EQ(ao_Asked[0].w, reinterpret_cast<WPARAM>(m_h_Top));
  EXPECT_EQ(ao_Asked[0].l, MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN));

  // A click into an inactive top-level window activates it, unless the
  // window answers that it should not.
  const HWND h_Other = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 600, 100, 100, 100,
                                       nullptr, nullptr, nullptr, nullptr);
  // The order matters: the activating answer comes last, and since the log is cleared in each
  // round, the check after the loop sees the messages of that round alone.
  for (const LRESULT i_Answer : {MA_NOACTIVATE, MA_ACTIVATE})
  {
    // Done before the log is cleared, so the WM_ACTIVATE that takes the activation from the
    // top-level window is not counted.
    SetForegroundWindow(h_Other);
    m_o_Seen.i_MouseActivate = i_Answer;
    m_o_Log.v_Clear();
    o_TestApp().o_GetClock().v_Advance(1000);
    CT_TestInput::sv_Click(m_h_A, 30, 40);
    v_Pump();
    EXPECT_EQ(GetActiveWindow(), i_Answer == MA_ACTIVATE ? m_h_Top : h_Other);
    // Refusing activation does not eat the click: the press and release arrive in both rounds.
    EXPECT_THAT(an_Of(m_o_Log, m_h_A, san_Buttons), ElementsAre(WM_LBUTTONDOWN, WM_LBUTTONUP));
  }
  const std::vector<st_LoggedMessage> ao_Activated = ao_Of(m_h_Top, {WM_ACTIVATE});
  ASSERT_EQ(ao_Activated.size(), 1u);
  EXPECT_EQ(ao_Activated[0].w, WPARAM{WA_CLICKACTIVE});
  DestroyWindow(h_Other);
}

TEST_F(Input, DisabledWindowsPassTheMouseOnOrDropIt)
{
  SetFocus(m_h_A);
  EnableWindow(m_h_A, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);  // a disabled window takes no keys
  SetFocus(m_h_Top);
  m_o_Log.v_Clear();
  // A lies at (10, 10) in its parent, so the click at its (5, 6) must reach the parent as (15,
  // 16).
  CT_TestInput::sv_Click(m_h_A, 5, 6);
  v_Pump();
  EXPECT_THAT(an_Of(m_o_Log, m_h_A, san_Buttons), IsEmpty());
  const std::vector<st_LoggedMessage> ao_Parent = ao_Of(m_h_Top, san_Buttons);
  ASSERT_EQ(ao_Parent.size(), 2u);
  EXPECT_EQ(ao_Parent[0].l, MAKELPARAM(15, 16));  // in the parent's coordinates

  // Inside a disabled top-level window (a modal dialog's owner) nothing.
  EnableWindow(m_h_Top, FALSE);
  m_o_Log.v_Clear();
  // B itself is still enabled; the disabled window above it is enough to silence it.
  CT_TestInput::sv_Click(m_h_B, 5, 6);
  v_Pump();
  EXPECT_THAT(an_Of(m_o_Log, m_h_B, san_Buttons), IsEmpty());
  EXPECT_THAT(an_Of(m_o_Log, m_h_Top, san_Buttons), IsEmpty());
  EnableWindow(m_h_Top, TRUE);
}

TEST_F(Input, GetKeyStateAnswersForTheMessageBeingHandled)
{
  SetFocus(m_h_A);
  CT_TestInput::sv_Click(m_h_A, 5, 5, Qt::LeftButton, Qt::ShiftModifier);
  v_Pump();
  EXPECT_LT(m_o_Seen.i_ShiftAtDown, 0);
  const std::vector<st_LoggedMessage> ao_Down = ao_Of(m_h_A, {WM_LBUTTONDOWN});
  ASSERT_EQ(ao_Down.size(), 1u);
  // The modifiers travel in the message as well, next to the button that is down.
  EXPECT_EQ(ao_Down[0].w, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(ao_Down[0].l, MAKELPARAM(5, 5));

  // Keeps this click from pairing with the last one. The handler records Shift only on
  // WM_LBUTTONDOWN, so after a double-click message the old negative value would still stand.
  o_TestApp().o_GetClock().v_Advance(1000);
  CT_TestInput::sv_Click(m_h_A, 5, 5);
  v_Pump();
  EXPECT_GE(m_o_Seen.i_ShiftAtDown, 0);

  // F1 held: the queue has not reached the key yet, the keyboard has.
  CT_TestInput::sv_KeyDown(Qt::Key_F1);
  // The two calls differ until the queue is pumped: GetAsyncKeyState already reports F1 down,
  // while GetKeyState still gives the state as of the last message taken.
  EXPECT_LT(GetAsyncKeyState(VK_F1), 0);
  EXPECT_GE(GetKeyState(VK_F1), 0);
  v_Pump();
  EXPECT_LT(m_o_Seen.i_F1AtKeyDown, 0);
  // The state stays after the message is done, until the release is taken from the queue in its
  // turn.
  EXPECT_LT(GetKeyState(VK_F1), 0);
  CT_TestInput::sv_KeyUp(Qt::Key_F1);
  v_Pump();
  EXPECT_GE(GetKeyState(VK_F1), 0);
  EXPECT_GE(GetAsyncKeyState(VK_F1), 0);

  // The character a key types comes with the keys of its key: a Tab typed
  // with Shift says so, one without does not.
  for (const bool b_Shift : {true, false})
  {
    // Shift comes first because the field starts at 0: only a real WM_CHAR can make it negative,
    // and only a second one can bring it back.
    CT_TestInput::sv_Key(b_Shift ? Qt::Key_Backtab : Qt::Key_Tab, b_Shift ? Qt::ShiftModifier : Qt::NoModifier);
    v_Pump();
    EXPECT_EQ(m_o_Seen.i_ShiftAtChar < 0, b_Shift);
  }
}

TEST_F(Input, CaptureKeepsTheMouseAfterThePointerLeaves)
{
  // Returns the window that had the capture before, here none.
  EXPECT_EQ(SetCapture(m_h_A), nullptr);
  EXPECT_EQ(GetCapture(), m_h_A);
  CT_TestInput::sv_MouseMove(m_h_B, 5, 6);      // over B
  CT_TestInput::sv_MouseMove(m_h_A, -50, -60);  // outside the top-level window
  v_Pump();
  const std::vector<st_LoggedMessage> ao_Moves = ao_Of(m_h_A, {WM_MOUSEMOVE, WM_SETCURSOR});
  // WM_SETCURSOR is in the filter but not among the two results: a captured mouse sends moves
  // without asking for a cursor.
  ASSERT_EQ(ao_Moves.size(), 2u);
  EXPECT_EQ(ao_Moves[0].n_Message, WM_MOUSEMOVE);
  // B starts 190 pixels right of A at the same height, so x is 190 + 5 and y stays 6.
  EXPECT_EQ(ao_Moves[0].l, MAKELPARAM(195, 6));  // B's (5, 6) in A's client coordinates
  // LOWORD is unsigned and would read -50 as 65486; the cast to short brings the sign back.
  EXPECT_EQ(static_cast<short>(LOWORD(ao_Moves[1].l)), -50);
  EXPECT_EQ(static_cast<short>(HIWORD(ao_Moves[1].l)), -60);
  EXPECT_THAT(an_Of(m_o_Log, m_h_B, {WM_MOUSEMOVE, WM_SETCURSOR}), IsEmpty());

  // Taking it away tells the window losing it.
  m_o_Log.v_Clear();
  // The window losing the capture learns who takes it from l. No pumping is needed before the
  // check, as the message is sent directly and not queued.
  EXPECT_EQ(SetCapture(m_h_B), m_h_A);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  const std::vector<st_LoggedMessage> ao_Changed = ao_Of(m_h_A, {WM_CAPTURECHANGED});
  ASSERT_EQ(ao_Changed.size(), 1u);
  EXPECT_EQ(ao_Changed[0].l, reinterpret_cast<LPARAM>(m_h_B));
  // B lost the capture through ReleaseCapture and is told as well.
  EXPECT_THAT(an_Of(m_o_Log, m_h_B, {WM_CAPTURECHANGED}), ElementsAre(WM_CAPTURECHANGED));

  // With the capture gone, the move goes to the window under the pointer again.
  CT_TestInput::sv_MouseMove(m_h_B, 5, 6);
  v_Pump();
  EXPECT_THAT(an_Of(m_o_Log, m_h_B, {WM_MOUSEMOVE}), ElementsAre(WM_MOUSEMOVE));

  // A captured window that goes leaves no capture behind.
  SetCapture(m_h_B);
  DestroyWindow(m_h_B);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, SetFocusSendsKillThenSetWithTheOtherWindow)
{
  SetFocus(m_h_A);
  m_o_Log.v_Clear();
  EXPECT_EQ(SetFocus(m_h_B), m_h_A);
  EXPECT_EQ(GetFocus(), m_h_B);
  // The whole log without a filter: changing the focus sends these two messages and nothing else.
  // Each names the other window in w, the kill the one gaining the focus, the set the one losing
  // it.
  const std::vector<st_LoggedMessage>& ao_Got = m_o_Log.ao_Get();
  ASSERT_EQ(ao_Got.size(), 2u);
  EXPECT_EQ(ao_Got[0].h_Window, m_h_A);
  EXPECT_EQ(ao_Got[0].n_Message, WM_KILLFOCUS);
  EXPECT_EQ(ao_Got[0].w, reinterpret_cast<WPARAM>(m_h_B));
  EXPECT_EQ(ao_Got[1].h_Window, m_h_B);
  EXPECT_EQ(ao_Got[1].n_Message, WM_SETFOCUS);
  EXPECT_EQ(ao_Got[1].w, reinterpret_cast<WPARAM>(m_h_A));

  // Again to the same window: nothing.
  m_o_Log.v_Clear();
  EXPECT_EQ(SetFocus(m_h_B), m_h_B);
  EXPECT_THAT(m_o_Log.ao_Get(), IsEmpty());

  // A stale window is refused and the focus stays.
  const HWND h_Gone = h_Child(m_o_Log.qcuz_GetClass(), 3, 50);
  DestroyWindow(h_Gone);
  EXPECT_EQ(SetFocus(h_Gone), nullptr);
  // Read right after the failed call, before another call can change the error.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetFocus(), m_h_B);

  // Input is routed when the queue reaches it: a key typed right after a
  // click that moves the focus goes where the click put it.
  m_o_Seen.b_FocusOnPress = true;
  // The id 1 is A's.
  CT_TestInput::sv_ClickControl(m_h_Top, 1);
  CT_TestInput::sv_Key(Qt::Key_K);
  // Clearing after the injection loses nothing wanted, since the click and the key are still
  // queued.
  m_o_Log.v_Clear();
  v_Pump();
  const std::vector<st_LoggedMessage> ao_Down = ao_Of(m_h_A, {WM_LBUTTONDOWN});
  ASSERT_EQ(ao_Down.size(), 1u);
  EXPECT_EQ(ao_Down[0].l, MAKELPARAM(50, 50));  // the control's middle
  EXPECT_THAT(an_Of(m_o_Log, m_h_A, san_Keys), ElementsAre(WM_KEYDOWN, WM_KEYUP));
  EXPECT_THAT(an_Of(m_o_Log, m_h_B, san_Keys), IsEmpty());
  SetFocus(m_h_B);

  // A hidden child passes the focus to its parent; a destroyed one takes
  // it with it.
  ShowWindow(m_h_B, SW_HIDE);
  EXPECT_EQ(GetFocus(), m_h_Top);
  SetFocus(m_h_A);
  // Unlike hiding, destroying the focused child leaves no focus window at all, not the parent.
  DestroyWindow(m_h_A);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Input, CursorsFollowThePointer)
{
  const HCURSOR h_IBeam = LoadCursorW(nullptr, IDC_IBEAM);
  ASSERT_NE(h_IBeam, nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), h_IBeam);
  // Loading a system cursor again gives the same handle, so handles can be compared.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), LoadCursorW(nullptr, IDC_HAND));
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(7)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);

  // WM_SETCURSOR comes before each move; the class cursor answers it.
  SetClassLongPtrW(m_h_A, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(h_IBeam));
  // Starts from a different cursor, so finding the I-beam later proves that the class cursor was
  // applied.
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  CT_TestInput::sv_MouseMove(m_h_A, 5, 6);
  v_Pump();
  CT_TestInput::sv_MouseMove(m_h_A, 7, 8);
  v_Pump();
  const std::vector<st_LoggedMessage> ao_Got = ao_Of(m_h_A, {WM_SETCURSOR, WM_MOUSEMOVE});
  ASSERT_EQ(ao_Got.size(), 4u);
  // The four entries are two pairs, each a WM_SETCURSOR followed by its move.
  for (size_t n = 0; n < 4; n += 2)
  {
    EXPECT_EQ(ao_Got[n].n_Message, WM_SETCURSOR);
    EXPECT_EQ(ao_Got[n].w, reinterpret_cast<WPARAM>(m_h_A));
    EXPECT_EQ(ao_Got[n].l, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(ao_Got[n + 1].n_Message, WM_MOUSEMOVE);
  }
  EXPECT_EQ(GetCursor(), h_IBeam);
  // The top-level window, A and B share this class, so the cursor is taken off again before B
  // hears moves.
  SetClassLongPtrW(m_h_A, GCLP_HCURSOR, 0);

  // The pointer: input moves it, SetCursorPos puts it, both on the screen.
  POINT so_Point{};
  ASSERT_TRUE(GetCursorPos(&so_Point));
  POINT so_Expected{7, 8};
  // A's client area starts at (110, 110) on the screen, so its (7, 8) becomes (117, 118).
  ClientToScreen(m_h_A, &so_Expected);
  EXPECT_EQ(so_Point.x, so_Expected.x);
  EXPECT_EQ(so_Point.y, so_Expected.y);
  m_o_Log.v_Clear();
  // B starts at (300, 110) on the screen, so this point is its (0, 90), which the move below must
  // carry.
  EXPECT_TRUE(SetCursorPos(300, 200));
  GetCursorPos(&so_Point);
  EXPECT_EQ(so_Point.x, 300);
  EXPECT_EQ(so_Point.y, 200);
  // The window under the pointer hears the move, as from the mouse.
  v_Pump();
  const std::vector<st_LoggedMessage> ao_Moved = ao_Of(m_h_B, {WM_SETCURSOR, WM_MOUSEMOVE});
  ASSERT_EQ(ao_Moved.size(), 2u);
  EXPECT_EQ(ao_Moved[1].n_Message, WM_MOUSEMOVE);
  EXPECT_EQ(ao_Moved[1].l, MAKELPARAM(0, 90));
  m_o_Log.v_Clear();
  // Putting the pointer where it already is makes no move. The second call is clamped to the
  // screen's left and bottom edges, where no test window lies, so nobody hears that one either.
  SetCursorPos(300, 200);
  SetCursorPos(-5, 5000);
  v_Pump();
  EXPECT_THAT(an_Of(m_o_Log, nullptr, {WM_MOUSEMOVE}), IsEmpty());
  GetCursorPos(&so_Point);
  EXPECT_EQ(so_Point.x, 0);
  EXPECT_EQ(so_Point.y, GetSystemMetrics(SM_CYSCREEN) - 1);
}

TEST_F(Input, WindowFromPointFindsTheDeepestShownEnabledWindow)
{
  struct st_Case
  {
    POINT so_Point;
    HWND h_Expected;
  };
  // The right and bottom edges are exclusive: the window covers 100 to 499 across and 100 to 399
  // down, so (499, 399) hits and (500, 400) does not. (250, 150) lies in the gap between the
  // children.
  const st_Case ao_Cases[] = {
    {{150, 150}, m_h_A},   {{300, 110}, m_h_B},   {{250, 150}, m_h_Top},
    {{499, 399}, m_h_Top}, {{500, 400}, nullptr}, {{50, 50}, nullptr},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(::testing::Message() << o_Case.so_Point.x << ", " << o_Case.so_Point.y);
    EXPECT_EQ(WindowFromPoint(o_Case.so_Point), o_Case.h_Expected);
  }
  // A disabled or hidden child is passed over and the point falls through to its parent, not to
  // null.
  EnableWindow(m_h_A, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{150, 150}), m_h_Top);
  ShowWindow(m_h_B, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{300, 110}), m_h_Top);
}

TEST_F(Input, MenuKeysAskTheTopLevelWindowForItsMenu)
{
  struct st_Case
  {
    const char* qccz_Name;
    void (*pf_Type)();
    // An empty list means that no menu is asked for.
    std::vector<LPARAM> ai_Expected;  // SC_KEYMENU's lParam, each
  };
  const st_Case ao_Cases[] = {
    {"F10", [] { CT_TestInput::sv_Key(Qt::Key_F10); }, {0}},
    {"Alt alone", [] { CT_TestInput::sv_Key(Qt::Key_Alt, Qt::AltModifier); }, {0}},
    {"Alt+F",
     [] {
       // Alt is pressed and released around F, as on a real keyboard. The single 'f' expected
       // shows that releasing Alt after another key does not ask for the menu a second time.
       CT_TestInput::sv_KeyDown(Qt::Key_Alt, Qt::AltModifier);
       CT_TestInput::sv_Key(Qt::Key_F, Qt::AltModifier);
       CT_TestInput::sv_KeyUp(Qt::Key_Alt, Qt::NoModifier);
     },
     {'f'}},
    {"plain F", [] { CT_TestInput::sv_Key(Qt::Key_F); }, {}},
  };
  SetFocus(m_h_A);
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    m_o_Log.v_Clear();
    o_Case.pf_Type();
    v_Pump();
    // Other system commands are left out; only the menu requests count.
    std::vector<LPARAM> ai_Got;
    for (const st_LoggedMessage& o_Message : ao_Of(m_h_Top, {WM_SYSCOMMAND}))
      if (o_Message.w == SC_KEYMENU)
        ai_Got.push_back(o_Message.l);
    EXPECT_EQ(ai_Got, o_Case.ai_Expected);
  }
}

// An F10 press that an accelerator took (Alt+F10 of a command) opens no
// menu when it is released; the next F10 alone does.
TEST_F(Input, AnF10TakenByAnAcceleratorOpensNoMenu)
{
  SetFocus(m_h_A);
  CT_TestInput::sv_KeyDown(Qt::Key_Alt, Qt::AltModifier);
  CT_TestInput::sv_Key(Qt::Key_F10, Qt::AltModifier);
  CT_TestInput::sv_KeyUp(Qt::Key_Alt, Qt::NoModifier);
  // The loop of a window with accelerators: the press is translated, never dispatched.
  bool b_Taken = false;
  MSG so_Msg{};
  // Stands in for v_Pump, so the test can decide message by message what is dispatched.
  while (PeekMessageW(&so_Msg, nullptr, 0, 0, PM_REMOVE))
  {
    if (so_Msg.message == WM_SYSKEYDOWN && so_Msg.wParam == VK_F10)
    {
      b_Taken = true;
      // Skips translating and dispatching, so the window never sees the press, but its release
      // still gets through.
      continue;
    }
    TranslateMessage(&so_Msg);
    DispatchMessageW(&so_Msg);
  }
  v_Pump();
  // Without this check the test would also pass if the F10 press had never come.
  EXPECT_TRUE(b_Taken);
  // Counts over the whole log, which is not cleared in between, so the final 1 covers both F10
  // presses.
  const auto n_Menus = [&] {
    size_t n = 0;
    for (const st_LoggedMessage& o_Message : ao_Of(m_h_Top, {WM_SYSCOMMAND}))
      n += o_Message.w == SC_KEYMENU ? 1 : 0;
    return n;
  };
  EXPECT_EQ(n_Menus(), 0u);
  CT_TestInput::sv_Key(Qt::Key_F10);
  v_Pump();
  EXPECT_EQ(n_Menus(), 1u);
}

TEST_F(Input, AltF4ClosesTheTopLevelWindow)
{
  // The focus is in a child, yet it is the top-level window that must close. TearDown then
  // destroys a handle that is already gone and ignores the result.
  SetFocus(m_h_A);
  CT_TestInput::sv_Key(Qt::Key_F4, Qt::AltModifier);
  v_Pump();
  EXPECT_FALSE(IsWindow(m_h_Top));
}

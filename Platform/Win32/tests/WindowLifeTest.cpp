// Creation and destruction: the messages a window gets, in order, and what
// its procedure may do to it meanwhile.
#include "Harness.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/Window.h"

#include <QWidget>

#include <gmock/gmock.h>

#include <cstdlib>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
HWND h_MakeTop(const CT_MessageLog& o_Log, DWORD n_Style = WS_OVERLAPPEDWINDOW)
{
  return CreateWindowExW(0, o_Log.qcuz_GetClass(), u"top", n_Style, 10, 20, 300, 200, nullptr, nullptr, nullptr,
                         nullptr);
}

HWND h_MakeChild(const CT_MessageLog& o_Log, HWND h_Parent, int i_Id, DWORD n_Style = WS_CHILD | WS_VISIBLE)
{
  return CreateWindowExW(0, o_Log.qcuz_GetClass(), u"child", n_Style, 5, 6, 50, 40, h_Parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(i_Id)), nullptr, nullptr);
}

bool b_RefuseCreate(HWND, UINT n_Message, WPARAM, LPARAM, LRESULT* pi_Result, void*)
{
  if (n_Message != WM_CREATE)
    return false;
  *pi_Result = -1;
  return true;
}
}  // namespace

using WindowLife = Win32Test;

TEST_F(WindowLife, CreationSendsItsMessagesInOrder)
{
  CT_MessageLog o_Log;
  struct st_Case
  {
    const char* qccz_Name;
    DWORD n_Style;
    bool b_Child;
    std::vector<UINT> an_Expected;
  };
  const st_Case ao_Cases[] = {
    {"hidden top level", WS_OVERLAPPEDWINDOW, false, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}},
    {"visible top level",
     WS_OVERLAPPEDWINDOW | WS_VISIBLE,
     false,
     {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}},
    {"hidden child", WS_CHILD, true, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}},
    {"visible child", WS_CHILD | WS_VISIBLE, true, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}},
  };
  const HWND h_Parent = h_MakeTop(o_Log);
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    o_Log.v_Clear();
    const HWND h_Window =
      o_Case.b_Child ? h_MakeChild(o_Log, h_Parent, 7, o_Case.n_Style) : h_MakeTop(o_Log, o_Case.n_Style);
    ASSERT_NE(h_Window, nullptr);
    EXPECT_THAT(o_Log.an_Numbers(h_Window), ElementsAreArray(o_Case.an_Expected));
    DestroyWindow(h_Window);
  }
  DestroyWindow(h_Parent);
}

TEST_F(WindowLife, CreationPassesItsParametersAndSizes)
{
  CT_MessageLog o_Log;
  void* pv_CreateParam = nullptr;
  o_Log.v_SetHandler(
    [](HWND, UINT n_Message, WPARAM, LPARAM l, LRESULT*, void* pv_Context) {
      if (n_Message == WM_CREATE)
        *static_cast<void**>(pv_Context) = reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams;
      return false;
    },
    &pv_CreateParam);
  int i_Param = 42;
  const HWND h_Window = CreateWindowExW(WS_EX_CLIENTEDGE, o_Log.qcuz_GetClass(), u"title", WS_POPUP | WS_BORDER, 10, 20,
                                        300, 200, nullptr, nullptr, nullptr, &i_Param);
  ASSERT_NE(h_Window, nullptr);
  const std::vector<st_LoggedMessage>& ao_Got = o_Log.ao_Get();
  ASSERT_GE(ao_Got.size(), 4u);
  EXPECT_EQ(pv_CreateParam, &i_Param);
  EXPECT_EQ(ao_Got[1].n_Message, WM_CREATE);
  // Border 1 and client edge 2 on each side.
  EXPECT_EQ(ao_Got[2].l, MAKELPARAM(300 - 6, 200 - 6));
  EXPECT_EQ(ao_Got[3].l, MAKELPARAM(10 + 3, 20 + 3));
  WCHAR au_Text[16];
  EXPECT_EQ(GetWindowTextW(h_Window, au_Text, 16), 5);
  EXPECT_EQ(std::u16string(au_Text), u"title");
  // A top-level window's creation name is its title on the desktop too (a
  // dialog's caption, which tools such as xdotool find it by).
  EXPECT_EQ(QLX_GetWindowWidget(h_Window)->windowTitle(), QString("title"));
  DestroyWindow(h_Window);
}

TEST_F(WindowLife, CreateAnsweringMinusOneDestroysAndAnswersNull)
{
  CT_MessageLog o_Log;
  o_Log.v_SetHandler(b_RefuseCreate, nullptr);
  const HWND h_Window = h_MakeTop(o_Log);
  EXPECT_EQ(h_Window, nullptr);
  ASSERT_FALSE(o_Log.ao_Get().empty());
  const HWND h_Made = o_Log.ao_Get()[0].h_Window;
  EXPECT_THAT(o_Log.an_Numbers(), ElementsAre(WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY));
  EXPECT_FALSE(IsWindow(h_Made));
}

TEST_F(WindowLife, DestroyingGoesParentFirstAndChildrenLast)
{
  CT_MessageLog o_Log;
  const HWND h_Parent = h_MakeTop(o_Log);
  const HWND h_First = h_MakeChild(o_Log, h_Parent, 1);
  const HWND h_Grand = h_MakeChild(o_Log, h_First, 3);
  const HWND h_Second = h_MakeChild(o_Log, h_Parent, 2);
  o_Log.v_Clear();
  ASSERT_TRUE(DestroyWindow(h_Parent));
  std::vector<std::pair<HWND, UINT>> ao_Got;
  for (const st_LoggedMessage& o_Message : o_Log.ao_Get())
    ao_Got.emplace_back(o_Message.h_Window, o_Message.n_Message);
  const std::vector<std::pair<HWND, UINT>> ao_Expected = {
    {h_Parent, WM_DESTROY},  {h_First, WM_DESTROY},   {h_Grand, WM_DESTROY},    {h_Second, WM_DESTROY},
    {h_Grand, WM_NCDESTROY}, {h_First, WM_NCDESTROY}, {h_Second, WM_NCDESTROY}, {h_Parent, WM_NCDESTROY},
  };
  EXPECT_EQ(ao_Got, ao_Expected);
  for (HWND h_Window : {h_Parent, h_First, h_Grand, h_Second})
    EXPECT_FALSE(IsWindow(h_Window));
}

TEST_F(WindowLife, OwnedWindowsGoBeforeTheirOwner)
{
  CT_MessageLog o_Log;
  const HWND h_Owner = h_MakeTop(o_Log);
  const HWND h_Owned =
    CreateWindowExW(0, o_Log.qcuz_GetClass(), u"owned", WS_POPUP, 0, 0, 10, 10, h_Owner, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetParent(h_Owned), h_Owner);
  o_Log.v_Clear();
  DestroyWindow(h_Owner);
  EXPECT_THAT(o_Log.an_Numbers(), ElementsAre(WM_DESTROY, WM_NCDESTROY, WM_DESTROY, WM_NCDESTROY));
  EXPECT_EQ(o_Log.ao_Get()[0].h_Window, h_Owned);
  EXPECT_FALSE(IsWindow(h_Owned));
}

// A window that closes while it is active hands the activation back: to
// its owner where it has one, else to the window the user was in before it
// (a window of its own, as the concordance hits, has no owner); a window
// hidden meanwhile is passed over.
TEST_F(WindowLife, AClosingActiveWindowHandsTheActivationBack)
{
  CT_MessageLog o_Log;
  const HWND h_Main = h_MakeTop(o_Log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const HWND h_Hidden = h_MakeTop(o_Log, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  const auto h_Open = [&](HWND h_Owner) {
    const HWND h = CreateWindowExW(0, o_Log.qcuz_GetClass(), u"own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50,
                                   h_Owner, nullptr, nullptr, nullptr);
    SetForegroundWindow(h);
    EXPECT_EQ(GetActiveWindow(), h);
    return h;
  };
  SetForegroundWindow(h_Hidden);
  SetForegroundWindow(h_Main);
  ShowWindow(h_Hidden, SW_HIDE);
  for (const HWND h_Owner : {HWND{nullptr}, h_Main})
  {
    SCOPED_TRACE(h_Owner == nullptr ? "without an owner" : "owned");
    DestroyWindow(h_Open(h_Owner));
    EXPECT_EQ(GetActiveWindow(), h_Main) << "closed";
    const HWND h = h_Open(h_Owner);
    ShowWindow(h, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), h_Main) << "hidden";
    DestroyWindow(h);
  }
  DestroyWindow(h_Hidden);
  DestroyWindow(h_Main);
}

// An object that lives behind its window and deletes itself when the window
// is gone, as the window objects of the program do.
namespace
{
struct st_SelfDeleting
{
  std::vector<int> ai_Payload = std::vector<int>(64, 7);
  static int si_Deleted;

  static LRESULT CALLBACK si_Proc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
  {
    if (n_Message == WM_NCCREATE)
      SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* pso_This = reinterpret_cast<st_SelfDeleting*>(GetWindowLongPtrW(h_Window, 0));
    const LRESULT i_Result = DefWindowProcW(h_Window, n_Message, w, l);
    if (n_Message == WM_NCDESTROY && pso_This != nullptr)
    {
      delete pso_This;
      ++si_Deleted;
    }
    else if (pso_This != nullptr)
      pso_This->ai_Payload[0] += 1;  // touches the object: ASan sees any use after its deletion
    return i_Result;
  }
};
int st_SelfDeleting::si_Deleted = 0;
}  // namespace

TEST_F(WindowLife, AnObjectMayDeleteItselfAtTheLastMessage)
{
  WNDCLASSEXW so_Class{};
  so_Class.cbSize = sizeof(so_Class);
  so_Class.lpfnWndProc = st_SelfDeleting::si_Proc;
  so_Class.cbWndExtra = sizeof(void*);
  so_Class.lpszClassName = u"QlxSelfDeleting";
  ASSERT_NE(RegisterClassExW(&so_Class), 0);
  CT_MessageLog o_Log;
  const HWND h_Parent = h_MakeTop(o_Log);
  HWND h_Child = nullptr;
  for (int i = 0; i < 3; ++i)
  {
    h_Child = CreateWindowExW(0, u"QlxSelfDeleting", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, h_Parent, nullptr,
                              nullptr, new st_SelfDeleting);
    ASSERT_NE(h_Child, nullptr);
  }
  // A message posted to a child is dropped with it, never dispatched to the
  // deleted object.
  PostMessageW(h_Child, WM_USER, 0, 0);
  DestroyWindow(h_Parent);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(st_SelfDeleting::si_Deleted, 3);
}

TEST_F(WindowLife, AWindowOnItsWayOutTakesNoNewChildren)
{
  CT_MessageLog o_Log;
  struct st_Context
  {
    const CT_MessageLog* pco_Log;
    HWND h_Made = reinterpret_cast<HWND>(1);
  } o_Context{&o_Log};
  o_Log.v_SetHandler(
    [](HWND h, UINT n, WPARAM, LPARAM, LRESULT*, void* pv) {
      auto& o_Ctx = *static_cast<st_Context*>(pv);
      if (n == WM_DESTROY && GetParent(h) == nullptr)
        o_Ctx.h_Made = h_MakeChild(*o_Ctx.pco_Log, h, 9);
      return false;
    },
    &o_Context);
  const HWND h_Parent = h_MakeTop(o_Log);
  DestroyWindow(h_Parent);
  EXPECT_EQ(o_Context.h_Made, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

namespace
{
// An object of static storage that still holds a window when the process
// exits (as an application object or a singleton may): constructed before
// the window table, it is destroyed after it.
struct st_HeldAtExit
{
  HWND h_Window = nullptr;
  ~st_HeldAtExit()
  {
    if (h_Window != nullptr)
      DestroyWindow(h_Window);
  }
};
st_HeldAtExit so_HeldAtExit;

// Leaves windows of every kind (a child's child, an owned window with the
// focus, the owner disabled as under a modal dialog) and exits.
[[noreturn]] void v_ExitWithWindows()
{
  WNDCLASSW so_Class{};
  so_Class.lpfnWndProc = DefWindowProcW;
  so_Class.lpszClassName = u"QlxLeftAtExit";
  RegisterClassW(&so_Class);
  const auto h_Make = [](const char16_t* qcuz_Name, DWORD n_Style, HWND h_Parent) {
    return CreateWindowExW(0, u"QlxLeftAtExit", qcuz_Name, n_Style | WS_VISIBLE, 0, 0, 200, 100, h_Parent, nullptr,
                           nullptr, nullptr);
  };
  const HWND h_Top = h_Make(u"top", WS_OVERLAPPEDWINDOW, nullptr);
  const HWND h_Child = h_Make(u"child", WS_CHILD, h_Top);
  h_Make(u"grandchild", WS_CHILD, h_Child);
  const HWND h_Owned = h_Make(u"owned", WS_POPUP | WS_CAPTION, h_Top);
  const HWND h_Field = h_Make(u"field", WS_CHILD, h_Owned);
  EnableWindow(h_Top, FALSE);
  SetFocus(h_Field);
  CT_Win32TestApp::sv_PumpUntilIdle();
  so_HeldAtExit.h_Window = h_Child;
  std::exit(0);
}
}  // namespace

// A process may end with its windows still there: Qt calls exit() when the
// display's connection breaks, from inside whatever loop runs then. Static
// teardown neither frees the windows under a widget that is still told of
// a change nor leaves a later destructor a freed table to look windows up
// in.
TEST_F(WindowLife, ExitWithWindowsStillThereEndsCleanly)
{
  // A process of its own: a forked one would lack the threads of the tests
  // before, and the leak check at its exit would take what they hold for
  // leaks.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(v_ExitWithWindows(), ::testing::ExitedWithCode(0), "");
}

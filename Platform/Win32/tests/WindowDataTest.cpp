// Procedures and subclassing, classes, and the data a window keeps.
#include "Harness.h"

#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <gmock/gmock.h>

#include <string>

using ::testing::ElementsAre;

namespace
{
// Three procedures chained by subclassing; each logs its letter and calls on.
std::string so_Trail;
// Each of these holds the procedure that was in place before the one with its letter was
// installed. They are at file scope because a window procedure gets no context argument, and they
// must be set before a message reaches their procedure.
WNDPROC spf_BeforeA = nullptr;
WNDPROC spf_BeforeB = nullptr;
WNDPROC spf_BeforeC = nullptr;

// Only WM_USER leaves a letter, so that other messages, such as those of destruction, do not
// disturb the trail. All of them are passed on.
LRESULT CALLBACK i_ProcA(HWND h, UINT n, WPARAM w, LPARAM l)
{
  if (n == WM_USER)
    so_Trail += 'A';
  return CallWindowProcW(spf_BeforeA, h, n, w, l);
}
LRESULT CALLBACK i_ProcB(HWND h, UINT n, WPARAM w, LPARAM l)
{
  if (n == WM_USER)
    so_Trail += 'B';
  return CallWindowProcW(spf_BeforeB, h, n, w, l);
}
// Installed last and so called first. Its saved pointer leads to i_ProcB, until the test redirects
// it to skip that procedure.
LRESULT CALLBACK i_ProcC(HWND h, UINT n, WPARAM w, LPARAM l)
{
  if (n == WM_USER)
    so_Trail += 'C';
  return CallWindowProcW(spf_BeforeC, h, n, w, l);
}

// A window with a parent becomes a child, and the menu argument then carries its id. Without a
// parent it is a hidden top-level window.
HWND h_Make(const CT_MessageLog& o_Log, HWND h_Parent = nullptr, int i_Id = 0)
{
  const DWORD n_Style = h_Parent != nullptr ? WS_CHILD : WS_OVERLAPPEDWINDOW;
  return CreateWindowExW(0, o_Log.qcuz_GetClass(), u"", n_Style, 0, 0, 100, 100, h_Parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(i_Id)), nullptr, nullptr);
}

BOOL CALLBACK b_CollectIds(HWND h_Window, LPARAM l)
{
  auto* pai_Ids = reinterpret_cast<std::vector<int>*>(l);
  pai_Ids->push_back(GetDlgCtrlID(h_Window));
  // Asks for more until three ids are collected: after ids 1 and 2 the answer is TRUE, after the
  // third FALSE, so a fourth window is not visited.
  return pai_Ids->size() < 3 ? TRUE : FALSE;
}
}  // namespace

using WindowData = Win32Test;

TEST_F(WindowData, SubclassChainSeesEachMessageOnceInOrder)
{
  CT_MessageLog o_Log;
  const HWND h_Window = h_Make(o_Log);
  // SetWindowLongPtrW answers the value it replaces, here the procedure that the new one has to
  // call on to.
  const auto pf_Subclass = [h_Window](WNDPROC pf_Proc) {
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h_Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pf_Proc)));
  };
  // The order of installing builds the chain C, B, A and then the log's own procedure, which gives
  // the trail "CBA".
  spf_BeforeA = pf_Subclass(i_ProcA);
  spf_BeforeB = pf_Subclass(i_ProcB);
  spf_BeforeC = pf_Subclass(i_ProcC);
  // Creating the window has already logged messages, which would spoil the exact comparison below.
  o_Log.v_Clear();
  so_Trail.clear();
  SendMessageW(h_Window, WM_USER, 0, 0);
  EXPECT_EQ(so_Trail, "CBA");
  EXPECT_THAT(o_Log.an_Numbers(), ElementsAre(WM_USER));

  // B leaves the chain: C now calls on to what B called.
  spf_BeforeC = spf_BeforeB;
  so_Trail.clear();
  o_Log.v_Clear();
  SendMessageW(h_Window, WM_USER, 0, 0);
  EXPECT_EQ(so_Trail, "CA");
  EXPECT_THAT(o_Log.an_Numbers(), ElementsAre(WM_USER));
  // Leaving the chain changed only C's saved pointer; the window itself still enters at C.
  EXPECT_EQ(GetWindowLongPtrW(h_Window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(i_ProcC));
  // Destruction sends its messages through the chain to the log, so the window must go while o_Log
  // still exists.
  DestroyWindow(h_Window);
}

TEST_F(WindowData, ClassesAreRegisteredOncePerInstance)
{
  // Zeroed, so hInstance is null for the first two registrations; only the third names a module.
  WNDCLASSEXW so_Class{};
  so_Class.cbSize = sizeof(so_Class);
  so_Class.lpfnWndProc = DefWindowProcW;
  so_Class.lpszClassName = u"QlxOnce";
  so_Class.cbWndExtra = 12;  // three 4-byte words, each able to hold a pointer
  // Room for the one class word that is set and read back at offset 0 further down.
  so_Class.cbClsExtra = 4;
  const ATOM n_Atom = RegisterClassExW(&so_Class);
  ASSERT_NE(n_Atom, 0);
  // The name is compared case-blind.
  so_Class.lpszClassName = u"QLXONCE";
  EXPECT_EQ(RegisterClassExW(&so_Class), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  // Another instance may have its own class of that name: here the program's
  // module as its string tables name it (one handle type for both layers).
  so_Class.hInstance = CT_LoadString::sh_GetProgramModule();
  EXPECT_NE(RegisterClassExW(&so_Class), 0);
  // Removes only the class of that module. The one registered with a null instance stays and
  // serves the window below.
  EXPECT_TRUE(UnregisterClassW(u"QlxOnce", CT_LoadString::sh_GetProgramModule()));

  // A window finds the class by atom, and keeps pointers in its extra words.
  const HWND h_Window = CreateWindowExW(0, reinterpret_cast<const WCHAR*>(static_cast<uintptr_t>(n_Atom)), nullptr,
                                        WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h_Window, nullptr);
  int i_Object = 0;
  struct st_Case
  {
    int i_Offset;
    bool b_Valid;
  };
  // With 12 extra bytes the last valid offset is 8. Offset 12 lies just past the end, 2 is not a
  // multiple of 4, and -100 is a negative index that must be refused.
  for (const st_Case& o_Case : {st_Case{0, true}, st_Case{4, true}, st_Case{8, true}, st_Case{12, false},
                                st_Case{2, false}, st_Case{-100, false}})
  {
    SCOPED_TRACE(o_Case.i_Offset);
    // A first write to a slot answers 0 as its old value, so only the last error can show a
    // refusal.
    SetLastError(0);
    // Adding the offset gives each slot a value of its own: the first holds the address, the next
    // the address plus 4. Slots that shared storage would show up when read back.
    SetWindowLongPtrW(h_Window, o_Case.i_Offset, reinterpret_cast<LONG_PTR>(&i_Object) + o_Case.i_Offset);
    if (o_Case.b_Valid)
      EXPECT_EQ(GetWindowLongPtrW(h_Window, o_Case.i_Offset), reinterpret_cast<LONG_PTR>(&i_Object) + o_Case.i_Offset);
    else
      EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  }
  // Each 4-byte offset is its own slot: the first still holds its pointer.
  EXPECT_EQ(GetWindowLongPtrW(h_Window, 0), reinterpret_cast<LONG_PTR>(&i_Object));
  // Answers the old value, 0 for a class word not yet written.
  EXPECT_EQ(SetClassLongPtrW(h_Window, 0, 99), 0u);
  EXPECT_EQ(GetClassLongPtrW(h_Window, 0), 99u);

  // A class with windows stays.
  EXPECT_FALSE(UnregisterClassW(u"QlxOnce", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(h_Window);
  // The same call that failed above succeeds once the class's last window is destroyed.
  EXPECT_TRUE(UnregisterClassW(u"QlxOnce", nullptr));
  EXPECT_EQ(CreateWindowExW(0, u"QlxOnce", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(WindowData, RegistrationRefusesWhatCannotMakeAClass)
{
  WNDCLASSEXW so_Good{};
  so_Good.cbSize = sizeof(so_Good);
  so_Good.lpfnWndProc = DefWindowProcW;
  so_Good.lpszClassName = u"QlxBad";
  // Four copies of a valid class, each then spoiled in one field, so that a refusal can only come
  // from that field.
  WNDCLASSEXW ao_Bad[4] = {so_Good, so_Good, so_Good, so_Good};
  ao_Bad[0].lpfnWndProc = nullptr;
  ao_Bad[1].lpszClassName = nullptr;
  ao_Bad[2].lpszClassName = u"";
  ao_Bad[3].cbWndExtra = -4;
  for (const WNDCLASSEXW& o_Bad : ao_Bad)
  {
    EXPECT_EQ(RegisterClassExW(&o_Bad), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(WindowData, WindowsKeepIdsTextsAndProperties)
{
  CT_MessageLog o_Log;
  // Builds a tree in which the parent has the children 1, 2 and 4, and window 3 lies inside window
  // 2.
  const HWND h_Parent = h_Make(o_Log);
  const HWND h_Ok = h_Make(o_Log, h_Parent, 1);
  const HWND h_Cancel = h_Make(o_Log, h_Parent, 2);
  const HWND h_Inner = h_Make(o_Log, h_Cancel, 3);
  const HWND h_Last = h_Make(o_Log, h_Parent, 4);

  EXPECT_EQ(GetDlgItem(h_Parent, 2), h_Cancel);
  EXPECT_EQ(GetDlgItem(h_Parent, 3), nullptr);  // ids are looked up among the children only
  EXPECT_EQ(GetParent(h_Inner), h_Cancel);
  EXPECT_TRUE(IsChild(h_Parent, h_Inner));
  EXPECT_FALSE(IsChild(h_Inner, h_Parent));
  // Depth first in creation order, until the callback says stop.
  std::vector<int> ai_Ids;
  // FALSE because the callback stopped the walk. Window 3 comes before 4, as the walk goes down
  // into window 2 before moving on to its next sibling.
  EXPECT_FALSE(EnumChildWindows(h_Parent, b_CollectIds, reinterpret_cast<LPARAM>(&ai_Ids)));
  EXPECT_THAT(ai_Ids, ElementsAre(1, 2, 3));

  // The id can change after creation, and GetDlgItem looks for the current one.
  SetWindowLongPtrW(h_Ok, GWLP_ID, 11);
  EXPECT_EQ(GetDlgItem(h_Parent, 11), h_Ok);
  SetWindowLongPtrW(h_Ok, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrW(h_Ok, GWLP_USERDATA), 1234);

  EXPECT_TRUE(SetWindowTextW(h_Last, u"Hello"));
  EXPECT_EQ(GetWindowTextLengthW(h_Last), 5);
  WCHAR au_Text[4];
  EXPECT_EQ(GetWindowTextW(h_Last, au_Text, 4), 3);  // cut to fit with its terminator
  EXPECT_EQ(std::u16string(au_Text), u"Hel");
  // Finds the child by its id and sends it the message; 5 is the length of "Hello".
  EXPECT_EQ(SendDlgItemMessageW(h_Parent, 4, WM_GETTEXTLENGTH, 0, 0), 5);

  int i_Data = 0;
  EXPECT_TRUE(SetPropW(h_Ok, u"Object", &i_Data));
  EXPECT_EQ(GetPropW(h_Ok, u"Object"), &i_Data);
  EXPECT_EQ(GetPropW(h_Ok, u"Other"), nullptr);
  // Removing a property answers the value it had, and a later lookup finds nothing. The int
  // belongs to the test throughout.
  EXPECT_EQ(RemovePropW(h_Ok, u"Object"), &i_Data);
  EXPECT_EQ(GetPropW(h_Ok, u"Object"), nullptr);
  DestroyWindow(h_Parent);
}

TEST_F(WindowData, DefaultProcedureAnswers)
{
  CT_MessageLog o_Log;
  const HWND h_Parent = h_Make(o_Log);
  const HWND h_Child = h_Make(o_Log, h_Parent, 1);
  EXPECT_EQ(SendMessageW(h_Child, WM_MOUSEACTIVATE, 0, 0), MA_ACTIVATE);
  EXPECT_EQ(SendMessageW(h_Parent, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  // The close command closes, and closing destroys.
  o_Log.v_Clear();
  // Everything happens inside this call: the window is already gone when it returns, so the
  // handles can be checked without pumping.
  SendMessageW(h_Parent, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h_Parent));
  EXPECT_FALSE(IsWindow(h_Child));
  // The child shares the log, so its own destruction messages are filtered out by window.
  const std::vector<UINT> an_Parent = o_Log.an_Numbers(h_Parent);
  // Guards the indexing below. Only the first two messages and the last are fixed; what comes
  // between is left open.
  ASSERT_GE(an_Parent.size(), 3u);
  EXPECT_EQ(an_Parent[0], WM_SYSCOMMAND);
  EXPECT_EQ(an_Parent[1], WM_CLOSE);
  EXPECT_EQ(an_Parent.back(), WM_NCDESTROY);
}

TEST_F(WindowData, TheDesktopIsTheScreenAndStays)
{
  const HWND h_Desktop = GetDesktopWindow();
  ASSERT_TRUE(IsWindow(h_Desktop));
  RECT so_Rect;
  ASSERT_TRUE(GetWindowRect(h_Desktop, &so_Rect));
  EXPECT_EQ(so_Rect.right, 1024);
  EXPECT_EQ(so_Rect.bottom, 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  RECT so_Work;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Work, 0));
  // The work area reaches the right edge of the screen, so nothing is reserved there.
  EXPECT_EQ(so_Work.right, 1024);
  // The desktop is a live window, so the refusal is ERROR_ACCESS_DENIED and not the error for an
  // invalid handle.
  EXPECT_FALSE(DestroyWindow(h_Desktop));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(IsWindow(h_Desktop));
}

// The window bridge: the tie between windows and their objects, and the
// message-map dispatch of a window's messages.
#include "Platform/MFC/Wnd.h"

#include "Platform/MFC/Controls.h"
#include "Platform/MFC/DataExchange.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/SystemTables.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace
{
// The objects tied to windows, and the temporaries FromHandle made.
std::unordered_map<HWND, CWnd*>& so_Permanent()
{
  // Made on the first call, so a window object built in another file's static initialisation
  // already finds the map ready.
  static std::unordered_map<HWND, CWnd*> so;
  return so;
}
// This map owns its objects, while the permanent one holds bare pointers whose owners live
// elsewhere.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& so_Temporary()
{
  static std::unordered_map<HWND, std::unique_ptr<CWnd>> so;
  return so;
}
CWnd* spco_Pending = nullptr;

// Objects in the middle of their own messages. A window destroyed by one of
// its own handlers (a frame's close) must not be deleted before that
// handler and the message's way back out are done with the object: its
// PostNcDestroy waits until the outermost message of the object returns.
struct st_InMessage
{
  // Counts the WindowProc calls of the object now on the stack: a handler that sends its own
  // window a message raises it from 1 to 2.
  unsigned n_Depth = 0;
  bool b_Destroyed = false;  // WM_NCDESTROY seen; PostNcDestroy due
  bool b_Deleted = false;    // the object is gone already: nothing more is asked of it
};
// Kept to the process's end: a window object may die in a static destructor.
std::unordered_map<const CWnd*, st_InMessage>& so_InMessage()
{
  static auto* spso = new std::unordered_map<const CWnd*, st_InMessage>;
  return *spso;
}

// Shared by the list box and the combo box, which differ in their message numbers but not in the
// exchange. The length is asked first and the buffer gets one more unit for the terminator: for
// "Blue" the answer is 4, the buffer 5, and the final resize cuts it back to 4. A negative length,
// the answer for a bad index, gives an empty string.
std::u16string o_ItemText(const CWnd* pco, UINT n_LenMessage, UINT n_TextMessage, int n)
{
  const LRESULT i_Length = pco->SendMessage(n_LenMessage, static_cast<WPARAM>(n));
  if (i_Length < 0)
    return {};
  std::u16string o(static_cast<size_t>(i_Length) + 1, u'\0');
  const LRESULT i_Got = pco->SendMessage(n_TextMessage, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(o.data()));
  o.resize(i_Got > 0 ? static_cast<size_t>(i_Got) : 0);
  return o;
}
}  // namespace

// Deleting the object leaves its window alive; just the tie is cut. The b_Deleted mark tells an
// AfxWndProc still on the stack to keep away from the object. The entry is erased only when it
// names this object, because a temporary also carries a handle without being in the permanent map.
CWnd::~CWnd()
{
  if (const auto it = so_InMessage().find(this); it != so_InMessage().end())
    it->second.b_Deleted = true;
  if (m_hWnd != nullptr)
  {
    auto& ro = so_Permanent();
    const auto it = ro.find(m_hWnd);
    if (it != ro.end() && it->second == this)
      ro.erase(it);
  }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
  const auto it = so_Permanent().find(hWnd);
  return it != so_Permanent().end() ? it->second : nullptr;
}

// The tied object has precedence. Otherwise the answer is a temporary that dies at the next
// DeleteTempMap, so callers must not keep the pointer.
CWnd* CWnd::FromHandle(HWND hWnd)
{
  if (hWnd == nullptr)
    return nullptr;
  if (CWnd* pco = FromHandlePermanent(hWnd))
    return pco;
  // The index operator makes an empty slot for a new handle; a later call with the same handle
  // finds the object already there.
  std::unique_ptr<CWnd>& rpco = so_Temporary()[hWnd];
  if (rpco == nullptr)
  {
    rpco = std::make_unique<CWnd>();
    rpco->m_hWnd = hWnd;
  }
  return rpco.get();
}

void CWnd::DeleteTempMap()
{
  // With the handle cleared first, ~CWnd skips its search of the permanent map.
  for (auto& ro : so_Temporary())
    ro.second->m_hWnd = nullptr;
  so_Temporary().clear();
}

// Keeps the tie one to one: a null handle, an object that already has a window and a window that
// already has an object are refused. m_b_Bridged is left alone; sv_TieIfPending sets it after
// calling this.
BOOL CWnd::Attach(HWND hWnd)
{
  if (hWnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWnd) != nullptr)
    return FALSE;
  m_hWnd = hWnd;
  so_Permanent()[hWnd] = this;
  return TRUE;
}

// Cuts the tie in both directions and hands the still existing window's handle back, or null when
// there was none.
HWND CWnd::Detach()
{
  const HWND h = m_hWnd;
  if (h != nullptr)
    so_Permanent().erase(h);
  m_hWnd = nullptr;
  m_b_Bridged = false;
  return h;
}

void CWnd::sv_SetPending(CWnd* pco_Wnd)
{
  spco_Pending = pco_Wnd;
}

void CWnd::sv_TieIfPending(HWND hWnd)
{
  if (spco_Pending == nullptr || FromHandlePermanent(hWnd) != nullptr)
    return;
  CWnd* pco = spco_Pending;
  // Cleared before a handler can run, so that a child window made during the parent's WM_CREATE is
  // not mistaken for the pending one.
  spco_Pending = nullptr;
  pco->Attach(hWnd);
  pco->m_b_Bridged = true;
}

void CWnd::sv_UntieDead()
{
  // Collected first, since Detach erases from the map this loop walks.
  std::vector<CWnd*> apco_Dead;
  for (const auto& ro : so_Permanent())
    if (!IsWindow(ro.first))
      apco_Dead.push_back(ro.second);
  for (CWnd* pco : apco_Dead)
    pco->Detach();
}

const WCHAR* CWnd::sqcuz_RegisterDefaultClass()
{
  static const WCHAR kqcuz_Class[] = u"QlxAfxWnd";
  WNDCLASSEXW so{};
  // The class query doubles as the "already registered" test, so the controls and the class are
  // registered on the first need.
  if (!GetClassInfoExW(nullptr, kqcuz_Class, &so))
  {
    // The standard controls a framework window makes as its children.
    QLX_RegisterControls();
    so.cbSize = sizeof so;
    so.style = CS_DBLCLKS;
    so.lpfnWndProc = &CWnd::AfxWndProc;
    so.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 takes a system colour plus one in place of a brush, which keeps colour 0 apart from a
    // null brush.
    so.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    so.lpszClassName = kqcuz_Class;
    RegisterClassExW(&so);
  }
  return kqcuz_Class;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs)
{
  if (cs.lpszClass == nullptr)
    cs.lpszClass = sqcuz_RegisterDefaultClass();
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const WCHAR* lpszClassName, const WCHAR* lpszWindowName, DWORD dwStyle, int x,
                    int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, void* lpParam)
{
  CREATESTRUCTW cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = static_cast<LONG>(dwStyle);
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // A refusal ends like a destroyed window, with PostNcDestroy. An object that deletes itself
  // there is gone when FALSE comes back, so the caller must not touch it again.
  if (!PreCreateWindow(cs))
  {
    PostNcDestroy();
    return FALSE;
  }
  // CreateWindowExW sends messages before it returns the handle. AfxWndProc ties the pending
  // object on the first of them, so even the creation messages reach it.
  sv_SetPending(this);
  const HWND h = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // If the window's class does not use AfxWndProc nobody has taken the pending object, and the
  // next unrelated window would get it.
  sv_SetPending(nullptr);
  if (h == nullptr && m_hWnd != nullptr)
    Detach();
  return h != nullptr;
}

BOOL CWnd::DestroyWindow()
{
  if (m_hWnd == nullptr)
    return FALSE;
  // Both values are copied because a bridged object may delete itself in PostNcDestroy during the
  // call below; afterwards only the locals are read for such an object.
  const HWND h = m_hWnd;
  const bool b_Bridged = m_b_Bridged;
  const BOOL b = ::DestroyWindow(h);
  // An accessor's window never tells it of its end.
  if (!b_Bridged && FromHandlePermanent(h) == this)
    Detach();
  return b;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
  return SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
  return PostMessageW(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetDlgItem(int nID) const
{
  return FromHandle(::GetDlgItem(m_hWnd, nID));
}
CWnd* CWnd::GetParent() const
{
  return FromHandle(::GetParent(m_hWnd));
}
void CWnd::SetWindowText(const WCHAR* lpszString)
{
  SetWindowTextW(m_hWnd, lpszString);
}

std::u16string CWnd::GetWindowText() const
{
  const int i_Length = GetWindowTextLengthW(m_hWnd);
  std::u16string o(static_cast<size_t>(i_Length > 0 ? i_Length : 0) + 1, u'\0');
  const int i_Got = GetWindowTextW(m_hWnd, o.data(), static_cast<int>(o.size()));
  o.resize(i_Got > 0 ? static_cast<size_t>(i_Got) : 0);
  return o;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
  return ::EnableWindow(m_hWnd, bEnable);
}
BOOL CWnd::ShowWindow(int nCmdShow)
{
  return ::ShowWindow(m_hWnd, nCmdShow);
}
BOOL CWnd::UpdateWindow()
{
  return ::UpdateWindow(m_hWnd);
}
CWnd* CWnd::SetFocus()
{
  return FromHandle(::SetFocus(m_hWnd));
}
void CWnd::SetDlgItemText(int nID, const WCHAR* lpszString)
{
  SetDlgItemTextW(m_hWnd, nID, lpszString);
}
std::u16string CWnd::GetDlgItemText(int nID) const
{
  const CWnd* pco = GetDlgItem(nID);
  return pco != nullptr ? pco->GetWindowText() : std::u16string();
}

// A refused value arrives as a CUserException out of DoDataExchange. Nothing is rolled back:
// members exchanged before the refused one keep their new values. Other exceptions pass through.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
  CDataExchange o_Dx(this, bSaveAndValidate);
  try
  {
    DoDataExchange(&o_Dx);
  }
  catch (const CUserException&)
  {
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT i_Result = 0;
  if (!OnWndMsg(message, wParam, lParam, &i_Result))
    i_Result = DefWindowProc(message, wParam, lParam);
  return i_Result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  // The message lives on this stack frame and is published through m_pso_Current for Default().
  // The outer one is remembered because a handler may send the same window another message.
  const st_CurrentMsg so_Msg{message, wParam, lParam};
  const st_CurrentMsg* pso_Outer = m_pso_Current;
  m_pso_Current = &so_Msg;
  BOOL b_Handled = FALSE;
  *pResult = 0;
  if (message == WM_COMMAND)
    b_Handled = OnCommand(wParam, lParam);
  else if (message == WM_NOTIFY)
    b_Handled = OnNotify(wParam, lParam, pResult);
  else if (const AFX_MSGMAP_ENTRY* pso = pso_FindEntry(message, 0, 0))
  {
    *pResult = pso->pfn(this, message, wParam, lParam, nullptr);
    b_Handled = TRUE;
  }
  m_pso_Current = pso_Outer;
  return b_Handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  const UINT n_Id = LOWORD(wParam);
  // For a menu or accelerator the high word merely tells the two apart, so it is replaced by
  // CN_COMMAND below; for a control it is the notification code.
  UINT n_Code = HIWORD(wParam);
  // A menu's and an accelerator's command alike; one disabled by its update
  // handler never runs.
  if (lParam == 0)
  {
    n_Code = CN_COMMAND;
    // The update handler is asked on the spot, so the answer does not depend on when a menu was
    // last opened. A disabled command counts as taken and goes no further.
    CTestCmdUI o_State;
    o_State.m_nID = n_Id;
    OnCmdMsg(n_Id, static_cast<int>(CN_UPDATE_COMMAND_UI), &o_State, nullptr);
    if (!o_State.m_bEnabled)
      return TRUE;
  }
  return OnCmdMsg(n_Id, static_cast<int>(n_Code), nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
  const auto* pso_Header = reinterpret_cast<const NMHDR*>(lParam);
  if (pso_Header == nullptr)
    return FALSE;
  // The entry must match both the notification code and the control's id. The id is then passed to
  // the entry in the place of the message number.
  const AFX_MSGMAP_ENTRY* pso = pso_FindEntry(WM_NOTIFY, pso_Header->code, static_cast<UINT>(pso_Header->idFrom));
  if (pso == nullptr)
    return FALSE;
  pso->pfn(this, static_cast<UINT>(pso_Header->idFrom), 0, lParam, pResult);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Repeats the current message with its original parameters, whatever the handler did to its own
// copies. Outside a message it answers 0.
LRESULT CWnd::Default()
{
  if (m_pso_Current == nullptr)
    return 0;
  return DefWindowProc(m_pso_Current->n_Message, m_pso_Current->w, m_pso_Current->l);
}

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  sv_TieIfPending(hWnd);
  CWnd* pco = FromHandlePermanent(hWnd);
  if (pco == nullptr)
    return DefWindowProcW(hWnd, message, wParam, lParam);
  // The map is node-based: the entry stays where it is while others come and go.
  st_InMessage& rso = so_InMessage()[pco];
  ++rso.n_Depth;
  const LRESULT i_Result = pco->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY)
  {
    // A handler may have deleted the object already; then its destructor has cut the tie.
    if (!rso.b_Deleted)
      pco->Detach();
    // The child windows are gone by now, so accessors tied to a dialog's controls lose their dead
    // handles here.
    sv_UntieDead();
    rso.b_Destroyed = true;
  }
  if (--rso.n_Depth == 0)
  {
    // Read before the erase, which ends rso. The erase in turn comes before PostNcDestroy, where
    // the object may delete itself.
    const bool b_PostNcDestroy = rso.b_Destroyed && !rso.b_Deleted;
    so_InMessage().erase(pco);
    if (b_PostNcDestroy)
      pco->PostNcDestroy();
  }
  return i_Result;
}

std::u16string CListBox::GetText(int n) const
{
  return o_ItemText(this, LB_GETTEXTLEN, LB_GETTEXT, n);
}
std::u16string CComboBox::GetLBText(int n) const
{
  return o_ItemText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, n);
}

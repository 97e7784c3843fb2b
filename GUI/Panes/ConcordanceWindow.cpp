// The concordance window (ConcordanceWindow.h).
#include "GUI/Panes/ConcordanceWindow.h"

#include "GUI/Shell/ConcordanceSearch.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Panes/TUList.h"

#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TURecord.h"

#include <algorithm>

// Shows the hits of a concordance search in a top-level window that holds a TU list above a status
// line. v_Create places the window with so_Place, registers the class when needed, fills the list
// from the search and shows the window at its final size. Object and window are tied through the
// window's extra bytes: spco_CreatedObject hands the object to sl_WindowProc during creation, and
// WM_NCDESTROY later deletes it. The shared sn_Count counts live objects and steps each new window
// away from its parent.
QLX_DEFINE_TYPE(CT_ConcordanceWindow, CT_Forum)

CT_ConcordanceWindow* CT_ConcordanceWindow::spco_CreatedObject = nullptr;
unsigned CT_ConcordanceWindow::sn_Count = 0;

namespace
{
CT_ConcordanceWindow so_Prototype(&CT_ConcordanceWindow::sco_Type);

constexpr COLORREF sn_Inherit = static_cast<COLORREF>(-1);
}  // namespace

// Example: on a 1920 x 1080 screen with a parent from (100, 100) to right edge 1700, frames of 4
// and caption sizes of 18, n = 1 gives two steps of 22. The window lands at (144, 144), is
// min(1700 - 240 - 100, 1776) = 1360 wide and 972 + 8 - 144 = 836 high.
CT_ConcordanceWindow::st_Place CT_ConcordanceWindow::so_Place(int W, int H, const RECT& R, const st_Metrics& ro,
                                                              unsigned n)
{
  const int i_Steps = static_cast<int>(n) + 1;
  // A parent low on the screen: the windows start a third of the screen higher.
  const int i_Top = R.top > H / 2 ? R.top - H / 3 : R.top;
  st_Place so;
  so.x = R.left + (ro.i_CxFrame + ro.i_CxSize) * i_Steps;
  so.y = i_Top + (ro.i_CyFrame + ro.i_CySize) * i_Steps;
  so.i_Width = std::min(R.right - W / 8 - R.left, W - so.x);
  // The bottom edge, not the height, is what is fixed here: nine tenths of the screen plus one
  // frame per step, so a lower start gives a shorter window.
  so.i_Height = 9 * H / 10 + ro.i_CyFrame * i_Steps - so.y;
  // A narrow parent, or one near the screen's edges, would give a window
  // too small to make: it keeps a usable size and stays on the screen.
  so.i_Width = std::max(so.i_Width, si_MinWidth);
  so.i_Height = std::max(so.i_Height, si_MinHeight);
  // The size must be final before this step, because raising it to the minimum can push the window
  // over the right or bottom edge. The outer max wins on a screen smaller than the window, which
  // then starts at 0.
  so.x = std::max(0, std::min(so.x, W - so.i_Width));
  so.y = std::max(0, std::min(so.y, H - so.i_Height));
  return so;
}

void CT_ConcordanceWindow::sv_MakeCaption(const CT_String* pcco_Text, unsigned n_Hits, CT_UString* pco_Caption)
{
  CT_UString o_Text;
  o_Text.v_Set(pcco_Text);
  std::u16string o(1, u'"');
  o += o_Text.o_GetText();
  // The opening quote counts towards the length. A text of 62 characters gives 63 and stays whole;
  // one of 63 gives 64 and is cut to the quote, 60 characters and the dots. The closing quote is
  // added afterwards, so it survives the cut.
  if (o.size() >= sn_CaptionCut)
    o = o.substr(0, sn_CaptionKeep) + u"...";
  CT_UString o_Hits;
  CT_LoadString::sv_LoadStringVA(&o_Hits, sh_LV_TextModule(sn_TextHits), sn_TextHits, static_cast<int>(n_Hits));
  o += u"\" (" + std::u16string(o_Hits.o_GetText()) + u")";
  pco_Caption->v_Assign(o);
}

CT_ConcordanceWindow::CT_ConcordanceWindow(int i_InfoMode, int b_PinOnTop)
  : m_b_PinOnTop(b_PinOnTop), m_po_TUList(std::make_unique<CT_TUList>()), m_b_Counted(true)
{
  m_po_TUList->i_InfoMode = i_InfoMode;
  // Counted before v_Create runs, so so_Place sees this window in the number and the first one
  // already stands two steps from the parent.
  ++sn_Count;
}

// Leaves m_b_Counted false and the list null, so the prototype neither shifts the placing of real
// windows nor lowers the count when it is destroyed.
CT_ConcordanceWindow::CT_ConcordanceWindow(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_ConcordanceWindow::~CT_ConcordanceWindow()
{
  // The list holds a plain pointer to the status line, so it has to go first.
  m_po_TUList.reset();
  m_po_StatusLine.reset();
  if (HWND h = std::exchange(m_h_Window, nullptr))
  {
    // The window goes without the object: it must not delete it again.
    SetWindowLongPtrW(h, 0, 0);
    DestroyWindow(h);
  }
  if (m_b_Counted)
    --sn_Count;
}

void CT_ConcordanceWindow::v_Create(HWND h_Parent, const CT_ConcordanceSearch* pcco_Search)
{
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  const HINSTANCE h_Instance = CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle();
  // The parent serves only for placing. The window is created without an owner, so it does not
  // close with the parent.
  RECT so_Parent{};
  GetWindowRect(h_Parent, &so_Parent);
  const st_Metrics so_Metrics{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CXSIZE),
                              GetSystemMetrics(SM_CYSIZE)};
  const st_Place so =
    so_Place(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), so_Parent, so_Metrics, sn_Count);

  WNDCLASSEXW so_Existing{};
  so_Existing.cbSize = sizeof so_Existing;
  if (!GetClassInfoExW(h_Instance, sqcuz_Class, &so_Existing))
  {
    WNDCLASSW so_Class{};
    so_Class.style = CS_HREDRAW | CS_VREDRAW;
    so_Class.lpfnWndProc = sl_WindowProc;
    // Room for the object pointer that sl_WindowProc reads at offset 0. Windows zeroes these
    // bytes, which marks a window with no object yet.
    so_Class.cbWndExtra = sizeof(CT_ConcordanceWindow*);
    so_Class.hInstance = h_Instance;
    so_Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    so_Class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    so_Class.lpszClassName = sqcuz_Class;
    if (!RegisterClassW(&so_Class))
    {
      ro_Errors.v_SetErrorText(GetLastError(), u"The concordance window class cannot be registered");
      QLX_ADD_LOCATION();
      return;
    }
  }
  // CreateWindowExW sends WM_CREATE before it returns, and the window procedure picks the object
  // up from here. It is cleared at once so that no later window can take it.
  spco_CreatedObject = this;
  HWND h = CreateWindowExW(0, sqcuz_Class, nullptr, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, so.x, so.y, so.i_Width,
                           so.i_Height, nullptr, nullptr, h_Instance, nullptr);
  spco_CreatedObject = nullptr;
  if (!h)
  {
    ro_Errors.v_SetErrorText(GetLastError(), u"The concordance window cannot be created");
    QLX_ADD_LOCATION();
    return;
  }
  m_h_Window = h;
  RECT so_Client{};
  GetClientRect(h, &so_Client);
  const int i_Width = so_Client.right - so_Client.left, i_Height = so_Client.bottom - so_Client.top;

  m_po_StatusLine = std::make_unique<CT_MessageWindow>(h_Instance);
  m_po_StatusLine->v_Create(h, 0, 0, static_cast<unsigned>(i_Width));
  m_po_StatusLine->v_AddMessageField(1, 0, 0, true);
  const int i_Status = static_cast<int>(m_po_StatusLine->n_GetHeight());
  SetWindowPos(m_po_StatusLine->h_GetWindow(), nullptr, 0, i_Height - i_Status, i_Width, i_Status,
               SWP_NOZORDER | SWP_NOACTIVATE);

  CT_TUList* pco_List = m_po_TUList.get();
  pco_List->v_SetTM(pcco_Search->pco_GetSearchedTM());
  pco_List->v_Create(h, 0, 0, static_cast<unsigned>(i_Width), static_cast<unsigned>(std::max(0, i_Height - i_Status)),
                     1, 1, 0, sn_Inherit);
  // The window exists by now but was never shown. The caller's delete destroys it through the
  // destructor, since m_h_Window is set.
  if (ro_Errors.b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  // The list must be empty here: hit n is marked as entry n, which holds only when the hits are
  // added from 1 upwards to an empty list.
  pco_List->v_Clear();
  for (unsigned n = 1; n <= pcco_Search->n_GetHits(); ++n)
  {
    const CT_TURecord* pcco_Hit = pcco_Search->pcco_GetHit(n);
    pco_List->v_AddTU(pcco_Hit, 0);
    pco_List->v_MarkConcordance(n, pcco_Hit->pcco_GetSourceTokens(), pcco_Search->pcco_GetMatchTable(n),
                                CT_TUList::sn_ConcordanceColour);
  }
  pco_List->v_SetConcordance(pcco_Search->pcco_GetText(), pcco_Search->n_GetMinimumSimilarity());
  pco_List->pco_MessageWindow = m_po_StatusLine.get();
  pco_List->vv_AddListener(this);

  CT_MultiFontControl* pco_Control = pco_List->pco_GetControl();
  HDC h_DC = pco_Control->h_GetDC();
  // The text is laid out before the window is shown, because its total height decides the window's
  // height.
  pco_Control->v_Format(h_DC);
  const int i_Layout = static_cast<int>(pco_Control->n_GetYTotal());
  int i_WindowHeight = so.i_Height;
  // Example: a height of 836 with a layout of 200 and a status line of 20 shrinks to 200 + 20 + 18
  // + 8 + 2 = 248, for a caption size of 18 and frames of 4. The resulting size change reaches the
  // children through v_OnSize. Otherwise the outer size stays, and the control is fitted to the
  // client area here.
  if (so.i_Height > i_Layout + i_Status)
    i_WindowHeight = std::max(si_MinHeight, i_Layout + i_Status + so_Metrics.i_CySize + 2 * so_Metrics.i_CyFrame + 2);
  else
    pco_Control->v_Size(h_DC, static_cast<unsigned>(i_Width), static_cast<unsigned>(std::max(0, i_Height - i_Status)));
  if (h_DC)
    pco_Control->v_ReleaseDC(h_DC);
  SetWindowPos(h, m_b_PinOnTop ? HWND_TOPMOST : HWND_TOP, so.x, so.y, so.i_Width, i_WindowHeight, SWP_SHOWWINDOW);

  CT_UString o_Caption;
  sv_MakeCaption(pcco_Search->pcco_GetText(), pcco_Search->n_GetHits(), &o_Caption);
  SetWindowTextW(h, o_Caption.o_GetText().data());
  SetForegroundWindow(h);
}

void CT_ConcordanceWindow::vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args)
{
  // Posted: the list that speaks goes with the window.
  if (n_Code == CT_MultiFontControl::sn_NotifyKey && o_Args.n_GetUnsigned(0) == VK_ESCAPE && m_h_Window != nullptr)
    PostMessageW(m_h_Window, WM_CLOSE, 0, 0);
}

// Gives the status line its own height at the bottom and the list the rest. WM_SIZE can arrive
// before the status line exists, which then counts as height 0; a window lower than the status
// line leaves the list height 0, not a negative number turned unsigned.
void CT_ConcordanceWindow::v_OnSize(int i_Width, int i_Height)
{
  const int i_Status = m_po_StatusLine ? static_cast<int>(m_po_StatusLine->n_GetHeight()) : 0;
  if (m_po_TUList)
    m_po_TUList->v_Resize(static_cast<unsigned>(std::max(0, i_Width)),
                          static_cast<unsigned>(std::max(0, i_Height - i_Status)));
  if (m_po_StatusLine && m_po_StatusLine->h_GetWindow())
    SetWindowPos(m_po_StatusLine->h_GetWindow(), nullptr, 0, i_Height - i_Status, i_Width, i_Status,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK CT_ConcordanceWindow::sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  auto* pco = reinterpret_cast<CT_ConcordanceWindow*>(GetWindowLongPtrW(h_Window, 0));
  // Messages sent before WM_CREATE, and those that follow once the slot has been cleared, have no
  // object and get the default handling.
  if (!pco)
  {
    if (n_Message == WM_CREATE && spco_CreatedObject)
    {
      SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(spco_CreatedObject));
      spco_CreatedObject->m_h_Window = h_Window;
      return 0;
    }
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  switch (n_Message)
  {
  case WM_SIZE:
    pco->v_OnSize(LOWORD(static_cast<uintptr_t>(l)), HIWORD(static_cast<uintptr_t>(l)));
    return 0;
  case WM_ERASEBKGND:
    return 0;
  case WM_PAINT:
  {
    // The children draw the content. The pair is still needed to validate the region, or Windows
    // would keep sending WM_PAINT.
    PAINTSTRUCT so{};
    BeginPaint(h_Window, &so);
    EndPaint(h_Window, &so);
    return 0;
  }
  case WM_SETFOCUS:
    // The list's control needs the focus to receive keys, among them the Esc that vv_Listen waits
    // for.
    if (pco->m_po_TUList && pco->m_po_TUList->pco_GetControl()->h_GetWindow())
      SetFocus(pco->m_po_TUList->pco_GetControl()->h_GetWindow());
    return 0;
  case WM_NCDESTROY:
    // The window is gone: the object goes with it.
    SetWindowLongPtrW(h_Window, 0, 0);
    // With the handle null, the destructor run by the delete below does not destroy the window a
    // second time. After that delete, only the window handle may be used.
    pco->m_h_Window = nullptr;
    if (pco->m_po_TUList)
      delete pco;
    return DefWindowProcW(h_Window, n_Message, w, l);
  default:
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
}

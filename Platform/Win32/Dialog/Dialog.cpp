// Making dialogs from templates, the modal loop, EndDialog and the
// default dialog procedure.
#include "Platform/Win32/Dialog/DialogInt.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"

#include <algorithm>
#include <string_view>

namespace qlx_win32
{
namespace
{
constexpr const WCHAR* kqcuz_DialogClass = u"#32770";

void v_RegisterDialogClass()
{
  static bool sb_Done = false;
  if (sb_Done)
    return;
  QLX_RegisterControls();
  WNDCLASSEXW so_Class{};
  so_Class.cbSize = sizeof so_Class;
  so_Class.style = CS_GLOBALCLASS | CS_DBLCLKS;
  so_Class.lpfnWndProc = DefDlgProcW;
  // The extra window bytes hold the dialog procedure, its message result and the pointer to the
  // st_DialogState.
  so_Class.cbWndExtra = ki_DialogExtra;
  // A class background given as a system colour is the index plus one, so that index 0 differs
  // from no brush.
  so_Class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
  so_Class.lpszClassName = kqcuz_DialogClass;
  // Set only on success, so a failed registration is tried again with the next dialog.
  sb_Done = RegisterClassExW(&so_Class) != 0;
}

// The base units of a font: the rounded average width of the 52 letters and
// the text height.
void v_BaseUnits(HFONT h_Font, int* pi_X, int* pi_Y)
{
  static constexpr WCHAR kqcu_Letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const HDC h_Dc = GetDC(nullptr);
  const HGDIOBJ h_Old = SelectObject(h_Dc, h_Font);
  SIZE so_Extent{};
  // Dividing by 26 gives twice the average of the 52 letters, and adding 1 before halving rounds
  // it: an extent of 338 gives 13, then 7, for an average of 6.5.
  GetTextExtentPoint32W(h_Dc, kqcu_Letters, 52, &so_Extent);
  TEXTMETRICW so_Metrics{};
  GetTextMetricsW(h_Dc, &so_Metrics);
  SelectObject(h_Dc, h_Old);
  ReleaseDC(nullptr, h_Dc);
  *pi_X = (so_Extent.cx / 26 + 1) / 2;
  *pi_Y = so_Metrics.tmHeight;
}

// Converts the right and bottom edges, not the size, so controls that touch in dialog units also
// touch in pixels. With a base width of 7, x 5 and cx 5 give the edges 8 and 17, a width of 9; cx
// converted alone would give 8.
RECT so_Pixels(const st_DialogState& o_State, short x, short y, short cx, short cy)
{
  auto i_X = [&](int i) { return i * o_State.i_BaseX / 4; };
  auto i_Y = [&](int i) { return i * o_State.i_BaseY / 8; };
  return RECT{i_X(x), i_Y(y), i_X(x + cx), i_Y(y + cy)};
}

// *pb_Own is true only for a font created here, which has to be deleted with the dialog's state.
// The stock font, also the fallback when creation fails, leaves it false.
HFONT h_TemplateFont(const DLGTEMPLATE& o_Template, bool* pb_Own)
{
  *pb_Own = false;
  if ((o_Template.style & DS_SETFONT) == 0 || o_Template.typeface == nullptr)
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW so_Font{};
  // Points to pixels at 96 dpi, rounded: 8 points give -(768 + 36) / 72 = -11. The negative sign
  // asks for a character height instead of a cell height.
  so_Font.lfHeight = -(o_Template.pointsize * 96 + 36) / 72;
  so_Font.lfWeight = FW_NORMAL;
  const std::u16string_view o_Face(o_Template.typeface);
  // At most LF_FACESIZE - 1 characters are copied, so the zeroed structure keeps its terminator
  // and a longer name is cut.
  std::copy_n(o_Face.begin(), std::min<size_t>(o_Face.size(), LF_FACESIZE - 1), so_Font.lfFaceName);
  const HFONT h_Font = CreateFontIndirectW(&so_Font);
  *pb_Own = h_Font != nullptr;
  return h_Font != nullptr ? h_Font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Where the dialog goes: centred with DS_CENTER, else at its template
// position in the owner's client area (on the screen without one). A
// top-level dialog is then kept wholly on the work area (its top left corner
// first when it is larger), however small the owner or near an edge: a
// dialog centred on a low main window would otherwise start above the
// screen, its caption out of reach.
POINT so_Origin(const DLGTEMPLATE& o_Template, const RECT& so_Pixel, HWND h_Owner, SIZE so_Window)
{
  POINT so_At{so_Pixel.left, so_Pixel.top};
  if ((o_Template.style & DS_CENTER) != 0)
  {
    RECT so_Over{};
    GetWindowRect(h_Owner != nullptr ? h_Owner : GetDesktopWindow(), &so_Over);
    so_At = POINT{(so_Over.left + so_Over.right - so_Window.cx) / 2, (so_Over.top + so_Over.bottom - so_Window.cy) / 2};
  }
  else if (h_Owner != nullptr)
    ClientToScreen(h_Owner, &so_At);
  if ((o_Template.style & WS_CHILD) != 0)
    return so_At;
  RECT so_Area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Area, 0);
  // The near edge is applied last and so wins: on a work area from 0 to 1024, a dialog 1200 wide
  // is first pushed to -176 or less, then back to 0.
  so_At.x = std::max(std::min(so_At.x, so_Area.right - so_Window.cx), so_Area.left);
  so_At.y = std::max(std::min(so_At.y, so_Area.bottom - so_Window.cy), so_Area.top);
  return so_At;
}

// Makes the dialog hidden, places it, fills it with its controls and only then installs pf_Proc,
// so the first message the procedure sees is WM_INITDIALOG, with the controls in place. Answers
// null on failure, and also when the procedure destroyed the dialog during that message.
HWND h_Make(HINSTANCE h_Instance, const DLGTEMPLATE* pso_Template, HWND h_Owner, DLGPROC pf_Proc, LPARAM l_Init,
            bool b_Modal)
{
  if (pso_Template == nullptr || (pso_Template->cdit > 0 && pso_Template->items == nullptr))
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  v_RegisterDialogClass();
  auto* pso_State = new st_DialogState;
  pso_State->h_Font = h_TemplateFont(*pso_Template, &pso_State->b_OwnFont);
  v_BaseUnits(pso_State->h_Font, &pso_State->i_BaseX, &pso_State->i_BaseY);
  const RECT so_Pixel = so_Pixels(*pso_State, pso_Template->x, pso_Template->y, pso_Template->cx, pso_Template->cy);
  DWORD n_ExStyle = pso_Template->dwExtendedStyle;
  if ((pso_Template->style & DS_MODALFRAME) != 0)
    n_ExStyle |= WS_EX_DLGMODALFRAME;
  // WS_VISIBLE is held back so that the dialog does not appear before WM_INITDIALOG has filled it.
  const DWORD n_Style = pso_Template->style & ~WS_VISIBLE;
  const HWND h_Dialog =
    CreateWindowExW(n_ExStyle, kqcuz_DialogClass, pso_Template->title, n_Style, 0, 0, so_Pixel.right - so_Pixel.left,
                    so_Pixel.bottom - so_Pixel.top, h_Owner, nullptr, h_Instance, nullptr);
  if (h_Dialog == nullptr)
  {
    if (pso_State->b_OwnFont)
      DeleteObject(pso_State->h_Font);
    delete pso_State;
    return nullptr;
  }
  // From here on the state and its font are left to the WM_NCDESTROY case of DefDlgProcW; the
  // failure path above had to free both itself.
  SetWindowLongPtrW(h_Dialog, ki_StateWord, reinterpret_cast<LONG_PTR>(pso_State));
  // The template gives the client size; the frame comes around it.
  RECT so_Window{};
  RECT so_Client{};
  GetWindowRect(h_Dialog, &so_Window);
  GetClientRect(h_Dialog, &so_Client);
  // Window size less client size is the frame. A window first made 300 wide with a client width of
  // 294 becomes 300 + 300 - 294 = 306, which leaves the client the 300 asked for.
  const SIZE so_Size{so_Pixel.right - so_Pixel.left + (so_Window.right - so_Window.left) - so_Client.right,
                     so_Pixel.bottom - so_Pixel.top + (so_Window.bottom - so_Window.top) - so_Client.bottom};
  const POINT so_At = so_Origin(*pso_Template, so_Pixel, h_Owner, so_Size);
  SetWindowPos(h_Dialog, nullptr, so_At.x, so_At.y, so_Size.cx, so_Size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(h_Dialog, WM_SETFONT, reinterpret_cast<WPARAM>(pso_State->h_Font), FALSE);
  for (WORD i = 0; i < pso_Template->cdit; ++i)
  {
    const DLGITEMTEMPLATE& o_Item = pso_Template->items[i];
    const RECT so_Item = so_Pixels(*pso_State, o_Item.x, o_Item.y, o_Item.cx, o_Item.cy);
    // For a child window the menu argument carries the control id, by which GetDlgItem finds it.
    const HWND h_Item = CreateWindowExW(
      o_Item.dwExtendedStyle | WS_EX_NOPARENTNOTIFY, o_Item.windowClass, o_Item.title, o_Item.style | WS_CHILD,
      so_Item.left, so_Item.top, so_Item.right - so_Item.left, so_Item.bottom - so_Item.top, h_Dialog,
      reinterpret_cast<HMENU>(static_cast<uintptr_t>(o_Item.id)), h_Instance, nullptr);
    if (h_Item == nullptr)
    {
      // One control that cannot be made fails the whole dialog; the controls made before it go
      // with the window.
      DestroyWindow(h_Dialog);
      return nullptr;
    }
    SendMessageW(h_Item, WM_SETFONT, reinterpret_cast<WPARAM>(pso_State->h_Font), FALSE);
    // If several controls report themselves as the default button, the last one gives the id.
    if (SendMessageW(h_Item, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
      pso_State->n_DefId = o_Item.id;
  }
  SetWindowLongPtrW(h_Dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pf_Proc));
  const HWND h_First = GetNextDlgTabItem(h_Dialog, nullptr, FALSE);
  // TRUE lets the focus go to h_First below; FALSE means that the procedure has placed it itself.
  const INT_PTR i_Focus =
    pf_Proc != nullptr ? pf_Proc(h_Dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(h_First), l_Init) : TRUE;
  // The procedure may have destroyed the dialog and its state with it, so this test must come
  // before pso_State is read again.
  if (!IsWindow(h_Dialog))
    return nullptr;
  // EndDialog was called during WM_INITDIALOG: the dialog is not shown, but its handle is returned
  // so that the modal caller can still fetch the result.
  if (pso_State->b_Ended)
    return h_Dialog;
  if (b_Modal || (pso_Template->style & WS_VISIBLE) != 0)
    ShowWindow(h_Dialog, SW_SHOWNORMAL);
  if (i_Focus != FALSE && h_First != nullptr)
    v_FocusControl(h_First);
  return h_Dialog;
}
}  // namespace

st_DialogState* pso_DialogState(HWND h_Dialog)
{
  // Other windows have no state word, so they answer null. The class procedure is compared, not
  // the window's own, so a subclassed dialog still counts.
  if (!IsWindow(h_Dialog) || GetClassLongPtrW(h_Dialog, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(DefDlgProcW))
    return nullptr;
  return reinterpret_cast<st_DialogState*>(GetWindowLongPtrW(h_Dialog, ki_StateWord));
}
}  // namespace qlx_win32

using namespace qlx_win32;

HWND CreateDialogIndirectParamW(HINSTANCE h_Instance, const DLGTEMPLATE* pso_Template, HWND h_Owner, DLGPROC pf_Proc,
                                LPARAM l_Init)
{
  return h_Make(h_Instance, pso_Template, h_Owner, pf_Proc, l_Init, false);
}

// Runs a message loop of its own until EndDialog marks the state, then answers the result kept
// there. The answer is -1 when the dialog could not be made or was destroyed before the loop could
// read a result.
INT_PTR DialogBoxIndirectParamW(HINSTANCE h_Instance, const DLGTEMPLATE* pso_Template, HWND h_Owner, DLGPROC pf_Proc,
                                LPARAM l_Init)
{
  // The owner is disabled before the dialog shows, so no click slips past.
  const bool b_Disable = h_Owner != nullptr && IsWindowEnabled(h_Owner);
  // An owner that was disabled already is not touched here, nor enabled at the end.
  if (b_Disable)
    EnableWindow(h_Owner, FALSE);
  const HWND h_Dialog = h_Make(h_Instance, pso_Template, h_Owner, pf_Proc, l_Init, true);
  INT_PTR i_Result = -1;
  if (h_Dialog != nullptr)
  {
    MSG so_Msg;
    st_DialogState* pso_State = nullptr;
    // The state is looked up anew each time round, since a dispatched message may have destroyed
    // the dialog and freed it.
    while ((pso_State = pso_DialogState(h_Dialog)) != nullptr && !pso_State->b_Ended)
    {
      const BOOL b_Got = GetMessageW(&so_Msg, nullptr, 0, 0);
      if (b_Got == 0)
      {
        // This loop has consumed the WM_QUIT, so it is posted again for the loop outside to end as
        // well.
        PostQuitMessage(static_cast<int>(so_Msg.wParam));
        break;
      }
      if (b_Got > 0 && !IsDialogMessageW(h_Dialog, &so_Msg))
      {
        TranslateMessage(&so_Msg);
        DispatchMessageW(&so_Msg);
      }
    }
    if (pso_State != nullptr)
      i_Result = pso_State->i_Result;
  }
  if (b_Disable && IsWindow(h_Owner))
  {
    // The owner is enabled before the dialog is destroyed; a disabled owner could not take the
    // activation, and it would pass to some other window.
    EnableWindow(h_Owner, TRUE);
    if (h_Dialog != nullptr && GetForegroundWindow() == h_Dialog)
      SetForegroundWindow(h_Owner);
  }
  if (h_Dialog != nullptr && IsWindow(h_Dialog))
    DestroyWindow(h_Dialog);
  return i_Result;
}

// Only marks the state and hides the window. The modal loop destroys it later, so a dialog
// procedure may still use its controls after this call; a modeless dialog stays alive until
// someone destroys it.
BOOL EndDialog(HWND h_Dialog, INT_PTR i_Result)
{
  st_DialogState* pso_State = pso_DialogState(h_Dialog);
  if (pso_State == nullptr)
  {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  pso_State->b_Ended = true;
  pso_State->i_Result = i_Result;
  ShowWindow(h_Dialog, SW_HIDE);
  return TRUE;
}

// Offers each message to the dialog procedure first and does the default work only when that
// answers FALSE.
LRESULT DefDlgProcW(HWND h_Dialog, UINT n_Message, WPARAM w, LPARAM l)
{
  if (const auto pf_Proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h_Dialog, DWLP_DLGPROC)); pf_Proc != nullptr)
  {
    // A procedure that answers TRUE without setting a result thus gives 0. Messages sent to the
    // same dialog in between clear it too, so a result should be set just before returning.
    SetWindowLongPtrW(h_Dialog, DWLP_MSGRESULT, 0);
    const INT_PTR i_Handled = pf_Proc(h_Dialog, n_Message, w, l);
    if (!IsWindow(h_Dialog))
      return 0;
    // The colour messages take the procedure's own return value as the brush; the others take what
    // it stored in DWLP_MSGRESULT.
    if (i_Handled != FALSE)
      return n_Message >= WM_CTLCOLORMSGBOX && n_Message <= WM_CTLCOLORSTATIC
               ? i_Handled
               : GetWindowLongPtrW(h_Dialog, DWLP_MSGRESULT);
  }
  // Null for the messages that arrive while the window is being created, before h_Make has stored
  // the state, hence the tests below.
  st_DialogState* pso_State = reinterpret_cast<st_DialogState*>(GetWindowLongPtrW(h_Dialog, ki_StateWord));
  switch (n_Message)
  {
  case WM_CLOSE:
  {
    // The close box is Esc: nothing while Cancel is there and disabled.
    const HWND h_Cancel = GetDlgItem(h_Dialog, IDCANCEL);
    // This does not end the dialog: the procedure gets the IDCANCEL command, even without such a
    // button, and decides.
    if (h_Cancel == nullptr || IsWindowEnabled(h_Cancel))
      SendMessageW(h_Dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(h_Cancel));
    return 0;
  }
  case DM_GETDEFID:
    return pso_State != nullptr ? MAKELPARAM(pso_State->n_DefId, DC_HASDEFID) : 0;
  case DM_SETDEFID:
    if (pso_State == nullptr)
      return FALSE;
    // The old default button becomes a plain one, the new one the default.
    if (const HWND h_Old = GetDlgItem(h_Dialog, pso_State->n_DefId);
        h_Old != nullptr && (SendMessageW(h_Old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0)
      SendMessageW(h_Old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    // Stored even when no control has this id. When it equals the old id, the button made plain
    // above is made the default again below.
    pso_State->n_DefId = static_cast<WORD>(w);
    if (const HWND h_New = GetDlgItem(h_Dialog, static_cast<int>(w));
        h_New != nullptr && (SendMessageW(h_New, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) != 0)
      SendMessageW(h_New, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    return TRUE;
  case WM_NEXTDLGCTL:
  {
    // With l set, w is the handle of the control; otherwise w is a direction, 0 for the next tab
    // stop and anything else for the previous one.
    const HWND h_Next = l != 0 ? reinterpret_cast<HWND>(w) : GetNextDlgTabItem(h_Dialog, GetFocus(), w != 0);
    if (h_Next != nullptr)
      v_FocusControl(h_Next);
    return 0;
  }
  case WM_SETFOCUS:
    // The dialog passes the focus on to the control that had it at the last deactivation. IsChild
    // rejects one that has since been destroyed, and the first tab stop is used.
    if (pso_State != nullptr && pso_State->h_LastFocus != nullptr && IsChild(h_Dialog, pso_State->h_LastFocus))
      SetFocus(pso_State->h_LastFocus);
    else if (const HWND h_First = GetNextDlgTabItem(h_Dialog, nullptr, FALSE); h_First != nullptr)
      SetFocus(h_First);
    return 0;
  case WM_ACTIVATE:
    // Saved only while the focus is inside the dialog, so that a foreign window does not replace
    // the control remembered before.
    if (LOWORD(w) == WA_INACTIVE && pso_State != nullptr && IsChild(h_Dialog, GetFocus()))
      pso_State->h_LastFocus = GetFocus();
    break;
  case WM_NCDESTROY:
    if (pso_State != nullptr)
    {
      // Cleared before the delete, so that a later look at the word finds null and not freed
      // memory. The controls are gone by now, so none still uses the font.
      SetWindowLongPtrW(h_Dialog, ki_StateWord, 0);
      if (pso_State->b_OwnFont)
        DeleteObject(pso_State->h_Font);
      delete pso_State;
    }
    break;
  default:
    break;
  }
  return DefWindowProcW(h_Dialog, n_Message, w, l);
}

// Holds for the default GUI font only, width in the low word and height in the high word; a dialog
// with a font of its own needs MapDialogRect.
LONG GetDialogBaseUnits()
{
  int i_X = 0;
  int i_Y = 0;
  v_BaseUnits(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), &i_X, &i_Y);
  return static_cast<LONG>(MAKELPARAM(static_cast<WORD>(i_X), static_cast<WORD>(i_Y)));
}

// Converts in place with the dialog's own base units, edge by edge as so_Pixels does. With base
// units 7 and 16, the edges 4, 8, 50, 14 become 7, 16, 87, 28.
BOOL MapDialogRect(HWND h_Dialog, RECT* pso_Rect)
{
  const st_DialogState* pso_State = pso_DialogState(h_Dialog);
  if (pso_State == nullptr || pso_Rect == nullptr)
  {
    SetLastError(pso_State == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pso_Rect = RECT{pso_Rect->left * pso_State->i_BaseX / 4, pso_Rect->top * pso_State->i_BaseY / 8,
                   pso_Rect->right * pso_State->i_BaseX / 4, pso_Rect->bottom * pso_State->i_BaseY / 8};
  return TRUE;
}

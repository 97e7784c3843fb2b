// The keyboard interface of dialogs: IsDialogMessage, the tab and group
// walks and mnemonics.
#include "Platform/Win32/Dialog/DialogInt.h"

#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Input.h"

#include <QChar>

#include <algorithm>

namespace qlx_win32
{
namespace
{
// EnumChildWindows also reports the children of children, so the parent is compared to keep only
// the dialog's own controls. TRUE keeps the enumeration going.
BOOL CALLBACK sb_Collect(HWND h_Window, LPARAM l)
{
  auto& ro_Found = *reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(l);
  if (GetParent(h_Window) == ro_Found.first)
    ro_Found.second.push_back(h_Window);
  return TRUE;
}

DWORD n_StyleOf(HWND h_Window)
{
  return static_cast<DWORD>(GetWindowLongPtrW(h_Window, GWL_STYLE));
}
bool b_Reachable(HWND h_Window)
{
  return IsWindowVisible(h_Window) && IsWindowEnabled(h_Window);
}
// With a message, the control can answer for that very key; without one, the call asks in general
// what kind of control it is.
LRESULT i_DlgCode(HWND h_Window, const MSG* pso_Msg = nullptr)
{
  return SendMessageW(h_Window, WM_GETDLGCODE, pso_Msg != nullptr ? pso_Msg->wParam : 0,
                      reinterpret_cast<LPARAM>(pso_Msg));
}

// The next control after h_From (before it with b_Previous) that pf_Takes,
// going round; h_From itself last. Null for none.
template <typename F>
HWND h_Walk(const std::vector<HWND>& ah_Controls, HWND h_From, bool b_Previous, F pf_Takes)
{
  const size_t n_Count = ah_Controls.size();
  if (n_Count == 0)
    return nullptr;
  // A start that is not in the list is placed one step outside it, so the first step lands on an
  // end. With three controls, forward starts at 2 and steps to 0; backward starts at 0 and steps
  // to 2.
  const auto it_From = std::find(ah_Controls.begin(), ah_Controls.end(), h_From);
  size_t i_At =
    it_From == ah_Controls.end() ? (b_Previous ? 0 : n_Count - 1) : static_cast<size_t>(it_From - ah_Controls.begin());
  for (size_t k = 0; k < n_Count; ++k)
  {
    // Adding n_Count before subtracting keeps the unsigned index from wrapping below zero. From 1
    // of three controls, forward visits 2, 0, 1, so the start is offered last.
    i_At = b_Previous ? (i_At + n_Count - 1) % n_Count : (i_At + 1) % n_Count;
    if (pf_Takes(ah_Controls[i_At]))
      return ah_Controls[i_At];
  }
  return nullptr;
}

// The mnemonic letter of a text ("&&" is a plain ampersand), or 0.
char16_t c_Mnemonic(const std::u16string& o_Text)
{
  // An "&" at the very end marks nothing, as no letter follows it. In "A&&B&C" the pair is skipped
  // as a whole and the answer is "C".
  for (size_t i = 0; i + 1 < o_Text.size(); ++i)
    if (o_Text[i] == u'&')
    {
      if (o_Text[i + 1] != u'&')
        return QChar::toUpper(o_Text[i + 1]);
      ++i;
    }
  return 0;
}

std::u16string o_TextOf(HWND h_Window)
{
  // One more than the length, for the terminating null that GetWindowTextW writes; the resize then
  // cuts the string to the characters really copied.
  std::u16string o_Text(static_cast<size_t>(GetWindowTextLengthW(h_Window)) + 1, u'\0');
  o_Text.resize(static_cast<size_t>(GetWindowTextW(h_Window, o_Text.data(), static_cast<int>(o_Text.size()))));
  return o_Text;
}

// Acts on the control whose mnemonic is c; false when none has it.
bool b_Mnemonic(HWND h_Dialog, char16_t c)
{
  const char16_t c_Upper = QChar::toUpper(c);
  for (HWND h_Control : ah_Controls(h_Dialog))
  {
    // Hidden and disabled controls are passed over, so a later control with the same letter can
    // still take it.
    if (!b_Reachable(h_Control) || c_Mnemonic(o_TextOf(h_Control)) != c_Upper)
      continue;
    const LRESULT i_Code = i_DlgCode(h_Control);
    if ((i_Code & DLGC_STATIC) != 0)
    {
      // With SS_NOPREFIX a label shows "&" as plain text, so it has no mnemonic. The low style
      // bits mean different things in each window class, hence the test is left out for a control
      // that also answers as a button.
      if ((n_StyleOf(h_Control) & SS_NOPREFIX) != 0 && (i_Code & DLGC_BUTTON) == 0)
        continue;
      // The letter counts as used even when there is no tab stop to go to.
      if (const HWND h_Next = GetNextDlgTabItem(h_Dialog, h_Control, FALSE); h_Next != nullptr)
        v_FocusControl(h_Next);
    }
    else if ((i_Code & DLGC_BUTTON) != 0)
    {
      // The focus moves before the click, so the click's handler already finds it on the button.
      v_FocusControl(h_Control);
      SendMessageW(h_Control, BM_CLICK, 0, 0);
    }
    else
      v_FocusControl(h_Control);
    return true;
  }
  return false;
}

// Tab into a group of radio buttons lands on its checked button (on the
// tab stop when none is checked).
HWND h_CheckedRadio(HWND h_Dialog, HWND h_Stop)
{
  // Other controls, and a radio button that is checked already, are their own answer.
  if ((i_DlgCode(h_Stop) & DLGC_RADIOBUTTON) == 0 || SendMessageW(h_Stop, BM_GETCHECK, 0, 0) == BST_CHECKED)
    return h_Stop;
  for (HWND h = GetNextDlgGroupItem(h_Dialog, h_Stop, FALSE); h != nullptr && h != h_Stop;
       h = GetNextDlgGroupItem(h_Dialog, h, FALSE))
    if ((i_DlgCode(h) & DLGC_RADIOBUTTON) != 0 && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
      return h;
  return h_Stop;
}

// Sends the dialog the same WM_COMMAND a click on the button would; lParam is 0 when no control
// has the id.
void v_Command(HWND h_Dialog, int i_Id)
{
  SendMessageW(h_Dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(i_Id), BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(h_Dialog, i_Id)));
}

// A dialog key; false when the control keeps it.
bool b_DialogKey(HWND h_Dialog, const MSG& so_Msg)
{
  // The control that got the key is asked first, with the message itself; DLGC_WANTALLKEYS leaves
  // the key to it whatever it is.
  const LRESULT i_Code = i_DlgCode(so_Msg.hwnd, &so_Msg);
  if ((i_Code & DLGC_WANTALLKEYS) != 0)
    return false;
  switch (so_Msg.wParam)
  {
  case VK_TAB:
  {
    if ((i_Code & DLGC_WANTTAB) != 0)
      return false;
    // GetKeyState is negative while the key is down, so Shift turns the walk backward.
    if (const HWND h_Next = GetNextDlgTabItem(h_Dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0); h_Next != nullptr)
      v_FocusControl(h_CheckedRadio(h_Dialog, h_Next));
    // Tab is used up even without a tab stop, so it never reaches the control as a character.
    return true;
  }
  case VK_LEFT:
  case VK_UP:
  case VK_RIGHT:
  case VK_DOWN:
  {
    if ((i_Code & DLGC_WANTARROWS) != 0)
      return false;
    const bool b_Back = so_Msg.wParam == VK_LEFT || so_Msg.wParam == VK_UP;
    const HWND h_Next = GetNextDlgGroupItem(h_Dialog, GetFocus(), b_Back);
    // A group with one reachable control gives back that control, as the walk offers its start
    // last; the arrow then does nothing but is still used up.
    if (h_Next == nullptr || h_Next == GetFocus())
      return true;
    v_FocusControl(h_Next);
    // Both tests are needed: the type bits in the style mean a radio button only in a button, and
    // DLGC_RADIOBUTTON confirms that the control is one.
    if ((n_StyleOf(h_Next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && (i_DlgCode(h_Next) & DLGC_RADIOBUTTON) != 0)
      SendMessageW(h_Next, BM_CLICK, 0, 0);
    return true;
  }
  case VK_RETURN:
  {
    int i_Id = IDOK;
    // A focused push button wins over the dialog's default. Else DM_GETDEFID is asked, whose
    // answer counts only with DC_HASDEFID in its high word; without it the id stays IDOK.
    if ((i_Code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0)
      i_Id = GetDlgCtrlID(so_Msg.hwnd);
    else if (const LRESULT i_Def = SendMessageW(h_Dialog, DM_GETDEFID, 0, 0); HIWORD(i_Def) == DC_HASDEFID)
      i_Id = LOWORD(i_Def);
    const HWND h_Button = GetDlgItem(h_Dialog, i_Id);
    // A disabled button blocks the command, but a dialog without a button of that id still gets
    // it, so Enter works in a dialog that has no OK button.
    if (h_Button == nullptr || IsWindowEnabled(h_Button))
      v_Command(h_Dialog, i_Id);
    return true;
  }
  case VK_ESCAPE:
  {
    const HWND h_Cancel = GetDlgItem(h_Dialog, IDCANCEL);
    if (h_Cancel == nullptr || IsWindowEnabled(h_Cancel))
      v_Command(h_Dialog, IDCANCEL);
    return true;
  }
  default:
    return false;
  }
}
}  // namespace

std::vector<HWND> ah_Controls(HWND h_Dialog)
{
  std::pair<HWND, std::vector<HWND>> o_Found{h_Dialog, {}};
  EnumChildWindows(h_Dialog, sb_Collect, reinterpret_cast<LPARAM>(&o_Found));
  return o_Found.second;
}

void v_FocusControl(HWND h_Control)
{
  // The focus is set first, then the selection, so that the edit's own handling of the focus
  // cannot undo it.
  SetFocus(h_Control);
  if ((i_DlgCode(h_Control) & DLGC_HASSETSEL) != 0)
    SendMessageW(h_Control, EM_SETSEL, 0, -1);
}
}  // namespace qlx_win32

using namespace qlx_win32;

// TRUE means the message has been dealt with, either as a dialog key or by dispatching it here, so
// the caller's loop must not dispatch it again. FALSE is only for a message that does not belong
// to the dialog.
BOOL IsDialogMessageW(HWND h_Dialog, MSG* pso_Msg)
{
  if (pso_Msg == nullptr || !IsWindow(h_Dialog) || (pso_Msg->hwnd != h_Dialog && !IsChild(h_Dialog, pso_Msg->hwnd)))
    return FALSE;
  switch (pso_Msg->message)
  {
  case WM_KEYDOWN:
    // A key used here skips TranslateMessage, so no WM_CHAR follows it; a key the control keeps
    // goes on to the dispatch below.
    if (b_DialogKey(h_Dialog, *pso_Msg))
      return TRUE;
    break;
  case WM_CHAR:
    // A letter the focus control does not type is a mnemonic.
    if ((i_DlgCode(pso_Msg->hwnd, pso_Msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) == 0 &&
        b_Mnemonic(h_Dialog, static_cast<char16_t>(pso_Msg->wParam)))
      return TRUE;
    break;
  case WM_SYSCHAR:
    // Alt with a letter is tried without asking the focus control, so mnemonics also work from
    // inside an edit.
    if (b_Mnemonic(h_Dialog, static_cast<char16_t>(pso_Msg->wParam)))
      return TRUE;
    break;
  default:
    break;
  }
  TranslateMessage(pso_Msg);
  DispatchMessageW(pso_Msg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND h_Dialog, HWND h_Control, BOOL b_Previous)
{
  if (!IsWindow(h_Dialog))
  {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return h_Walk(ah_Controls(h_Dialog), h_Control, b_Previous != FALSE,
                [](HWND h) { return b_Reachable(h) && (n_StyleOf(h) & WS_TABSTOP) != 0; });
}

// Only reachable controls count, and WS_TABSTOP plays no part, so arrows reach the radio buttons
// that Tab passes over.
HWND GetNextDlgGroupItem(HWND h_Dialog, HWND h_Control, BOOL b_Previous)
{
  if (!IsWindow(h_Dialog))
  {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The group: from the WS_GROUP control at or before h_Control up to the
  // next WS_GROUP control.
  const std::vector<HWND> ah_All = ah_Controls(h_Dialog);
  const auto it_Self = std::find(ah_All.begin(), ah_All.end(), h_Control);
  // A control the dialog does not own, null included, has no group; the walk then starts at the
  // first control, or at the last going backward.
  if (it_Self == ah_All.end())
    return h_Walk(ah_All, nullptr, b_Previous != FALSE, b_Reachable);
  auto it_First = it_Self;
  // Without any WS_GROUP before it, the group begins at the dialog's first control.
  while (it_First != ah_All.begin() && (n_StyleOf(*it_First) & WS_GROUP) == 0)
    --it_First;
  // The search starts after the control itself, so its own WS_GROUP does not end its group. With A
  // and C marked in A, B, C, D, the group of B is A, B and that of C is C, D.
  auto it_End = it_Self + 1;
  while (it_End != ah_All.end() && (n_StyleOf(*it_End) & WS_GROUP) == 0)
    ++it_End;
  return h_Walk(std::vector<HWND>(it_First, it_End), h_Control, b_Previous != FALSE, b_Reachable);
}

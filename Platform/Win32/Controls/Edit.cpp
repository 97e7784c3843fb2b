// "EDIT": single-line and multi-line text fields.
//
// The text, the selection (an anchor and a caret, in UTF-16 units), the
// limit and the modified flag are ours; a QLineEdit (a QPlainTextEdit for
// ES_MULTILINE) shows them. A change the user types sends EN_UPDATE then
// EN_CHANGE; a key the limit refuses sends EN_MAXTEXT and changes nothing.
// WM_SETTEXT is not limited, clears the modified flag and notifies only in
// a single-line edit; EM_REPLACESEL notifies in both. Lines of a multi-line
// edit end in "\r\n".
//
// WM_CUT, WM_COPY, WM_PASTE and WM_CLEAR (also Ctrl+X, Ctrl+C, Ctrl+V and
// Delete with Shift and Insert as usual) go through CT_Clipboard as
// CF_UNICODETEXT; a password edit never gives its text away, a read-only
// one is not changed, and pasting obeys the limit as typing does (a
// single-line edit takes the text up to its first line break). A failed
// clipboard read pastes nothing and leaves no error behind. A copy the
// clipboard refused beeps, so the user learns it did not happen, and a cut
// then keeps the text; it leaves no error behind either.
//
// One level of undo, as EM_UNDO (Ctrl+Z) has it: the text and selection
// before the last change (a run of typed characters is one change); undoing
// again puts the change back. WM_SETTEXT and EM_EMPTYUNDOBUFFER forget it,
// EM_REPLACESEL keeps it only when wParam says the change can be undone.
//
// The selection is shown only while the field has the focus, unless its
// style has ES_NOHIDESEL; EM_GETSEL answers it either way.
//
// A press of the mouse puts the caret under it, a move while the button is
// held selects to there and a double click selects the word under it, so
// EM_GETSEL answers what the user selected.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QChar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace qlx_win32
{
namespace
{
constexpr size_t kn_DefaultLimit = 30000;
constexpr size_t kn_LargestLimit = 0x7FFFFFFE;

// Runs a clipboard call with the caller's pending error set aside, drops
// the call's own error and puts the caller's back; false when the call
// failed.
template <typename F>
bool b_WithoutItsError(F f_Call)
{
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  std::unique_ptr<st_Error> po_Earlier = ro_Errors.po_TakeError();
  f_Call();
  const bool b_Done = !ro_Errors.b_IsPending();
  ro_Errors.v_ClearError();
  if (po_Earlier != nullptr)
    ro_Errors.v_PutError(std::move(po_Earlier));
  return b_Done;
}

class CT_Edit final : public CT_Control
{
public:
  CT_Edit(HWND h_Window, const CREATESTRUCTW& so_Create) : CT_Control(h_Window)
  {
    if (so_Create.lpszName != nullptr)
      m_o_Text = so_Create.lpszName;
  }

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override;
  // A read-only edit asks as a label does.
  UINT n_CtlColorMessage() const override { return b_ReadOnly() ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT; }
  int i_DefaultBackground() const override { return COLOR_WINDOW; }

private:
  bool b_Multi() const { return (n_Style() & ES_MULTILINE) != 0; }
  bool b_ReadOnly() const { return (n_Style() & ES_READONLY) != 0; }
  size_t n_SelStart() const { return std::min(m_n_Anchor, m_n_Caret); }
  size_t n_SelEnd() const { return std::max(m_n_Anchor, m_n_Caret); }
  void v_Show();
  // Puts o_Insert in place of the selection; a typed change obeys the limit.
  // Answers false when nothing could be put.
  bool b_Replace(std::u16string o_Insert, bool b_Typed);
  void v_Changed();
  void v_Char(char16_t c);
  void v_Key(WPARAM n_Key);
  void v_MoveCaret(size_t n_To, bool b_Extend);
  // The text index under a point of the client area.
  size_t n_IndexAt(LPARAM l) const;
  // Keeps the text and selection before a change for EM_UNDO; a typed
  // character right after another typed one keeps the earlier state.
  void v_Remember(bool b_Typing);
  bool b_Undo();
  // False (after a beep) when the clipboard refused the selection.
  bool b_Copy() const;
  void v_Paste();
  // Removes the selection as a change (WM_CLEAR, Delete, Backspace).
  void v_DeleteSelection();

  std::u16string m_o_Text;
  size_t m_n_Anchor = 0;
  size_t m_n_Caret = 0;
  size_t m_n_Limit = kn_DefaultLimit;
  bool m_b_Modified = false;
  bool m_b_Selecting = false;
  // The undo level.
  bool m_b_CanUndo = false;
  bool m_b_Typing = false;
  std::u16string m_o_UndoText;
  size_t m_n_UndoAnchor = 0;
  size_t m_n_UndoCaret = 0;
};

void CT_Edit::v_Remember(bool b_Typing)
{
  if (!(b_Typing && m_b_Typing && m_b_CanUndo))
  {
    m_o_UndoText = m_o_Text;
    m_n_UndoAnchor = m_n_Anchor;
    m_n_UndoCaret = m_n_Caret;
    m_b_CanUndo = true;
  }
  m_b_Typing = b_Typing;
}

bool CT_Edit::b_Undo()
{
  if (!m_b_CanUndo || b_ReadOnly())
    return false;
  std::swap(m_o_Text, m_o_UndoText);
  std::swap(m_n_Anchor, m_n_UndoAnchor);
  std::swap(m_n_Caret, m_n_UndoCaret);
  m_b_Typing = false;
  v_Changed();
  return true;
}

bool CT_Edit::b_Copy() const
{
  if ((n_Style() & ES_PASSWORD) != 0 || n_SelEnd() == n_SelStart())
    return true;
  std::u16string o_Copied = m_o_Text.substr(n_SelStart(), n_SelEnd() - n_SelStart());
  o_Copied.push_back(u'\0');
  const CT_Buffer o_Data(o_Copied.data(), static_cast<unsigned>(o_Copied.size() * sizeof(char16_t)));
  if (b_WithoutItsError([&] { CT_Clipboard::sv_Set(&o_Data, CF_UNICODETEXT); }))
    return true;
  MessageBeep(MB_ICONEXCLAMATION);
  return false;
}

void CT_Edit::v_Paste()
{
  if (b_ReadOnly())
    return;
  CT_Buffer o_Data;
  b_WithoutItsError([&] { CT_Clipboard::sv_Get(&o_Data, CF_UNICODETEXT); });
  std::u16string o_Text(o_Data.n_GetSize() / sizeof(char16_t), u'\0');
  std::copy_n(static_cast<const unsigned char*>(o_Data.pcv_GetData()), o_Text.size() * sizeof(char16_t),
              reinterpret_cast<unsigned char*>(o_Text.data()));
  o_Text.resize(std::min(o_Text.size(), o_Text.find(u'\0')));
  if (!b_Multi())
    o_Text.resize(std::min(o_Text.size(), o_Text.find_first_of(u"\r\n")));
  const DWORD n_Style = this->n_Style();
  for (char16_t& c : o_Text)
    c = (n_Style & ES_UPPERCASE) != 0 ? QChar::toUpper(c) : (n_Style & ES_LOWERCASE) != 0 ? QChar::toLower(c) : c;
  if (o_Text.empty())
    return;
  if (m_n_Anchor == m_n_Caret && m_o_Text.size() >= m_n_Limit)
  {
    v_Notify(EN_MAXTEXT);
    return;
  }
  v_Remember(false);
  if (b_Replace(std::move(o_Text), true))
    v_Changed();
}

void CT_Edit::v_DeleteSelection()
{
  if (b_ReadOnly() || m_n_Anchor == m_n_Caret)
    return;
  v_Remember(false);
  b_Replace(std::u16string(), false);
  v_Changed();
}

size_t CT_Edit::n_IndexAt(LPARAM l) const
{
  const QPoint o_At(static_cast<short>(LOWORD(static_cast<uintptr_t>(l))),
                    static_cast<short>(HIWORD(static_cast<uintptr_t>(l))));
  if (auto* pco_Line = qobject_cast<QLineEdit*>(pco_Widget()))
    return static_cast<size_t>(pco_Line->cursorPositionAt(o_At));
  auto* pco_Plain = qobject_cast<QPlainTextEdit*>(pco_Widget());
  if (pco_Plain == nullptr)
    return m_n_Caret;
  // The widget shows "\n" where the text holds "\r\n".
  const QPoint o_InView = pco_Plain->viewport()->mapFrom(pco_Plain, o_At);
  size_t n_Shown = static_cast<size_t>(std::max(0, pco_Plain->cursorForPosition(o_InView).position()));
  size_t n_Index = 0;
  while (n_Index < m_o_Text.size() && n_Shown > 0)
  {
    n_Index += m_o_Text.compare(n_Index, 2, u"\r\n") == 0 ? 2 : 1;
    --n_Shown;
  }
  return n_Index;
}

void CT_Edit::v_Show()
{
  const int i_Start = static_cast<int>(n_SelStart());
  const int i_Length = static_cast<int>(n_SelEnd() - n_SelStart());
  if (auto* pco_Line = qobject_cast<QLineEdit*>(pco_Widget()))
  {
    pco_Line->setEchoMode((n_Style() & ES_PASSWORD) != 0 ? QLineEdit::Password : QLineEdit::Normal);
    pco_Line->setReadOnly(b_ReadOnly());
    pco_Line->setText(o_ToQt(m_o_Text));
    // The selection shows while the field has the focus (or ES_NOHIDESEL
    // asks for it always); it is kept all the same.
    if (i_Length > 0 && (GetFocus() == m_h_Window || (n_Style() & ES_NOHIDESEL) != 0))
      pco_Line->setSelection(i_Start, i_Length);
    else
      pco_Line->setCursorPosition(static_cast<int>(m_n_Caret));
  }
  else if (auto* pco_Plain = qobject_cast<QPlainTextEdit*>(pco_Widget()))
  {
    pco_Plain->setReadOnly(b_ReadOnly());
    QString o_Shown = o_ToQt(m_o_Text);
    o_Shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    pco_Plain->setPlainText(o_Shown);
  }
}

void CT_Edit::v_Changed()
{
  m_b_Modified = true;
  v_Show();
  v_Notify(EN_UPDATE);
  v_Notify(EN_CHANGE);
}

bool CT_Edit::b_Replace(std::u16string o_Insert, bool b_Typed)
{
  const size_t n_Start = n_SelStart();
  const size_t n_Removed = n_SelEnd() - n_Start;
  if (b_Typed)
  {
    const size_t n_Room = m_n_Limit - std::min(m_n_Limit, m_o_Text.size() - n_Removed);
    if (o_Insert.size() > n_Room)
    {
      v_Notify(EN_MAXTEXT);
      if (n_Room == 0 && n_Removed == 0)
        return false;
      o_Insert.resize(n_Room);
    }
  }
  m_o_Text.replace(n_Start, n_Removed, o_Insert);
  m_n_Anchor = m_n_Caret = n_Start + o_Insert.size();
  return true;
}

void CT_Edit::v_Char(char16_t c)
{
  if (b_ReadOnly())
    return;
  if (c == u'\b')
  {
    if (m_n_Anchor == m_n_Caret)
    {
      if (m_n_Caret == 0)
        return;
      m_n_Anchor = m_n_Caret - 1;
    }
    v_DeleteSelection();
    return;
  }
  std::u16string o_Insert;
  if (c == u'\r')
  {
    if (!b_Multi())
      return;
    o_Insert = u"\r\n";
  }
  else if (c < 0x20)
    return;
  else
  {
    const DWORD n_Style = this->n_Style();
    if ((n_Style & ES_NUMBER) != 0 && (c < u'0' || c > u'9'))
      return;
    if ((n_Style & ES_UPPERCASE) != 0)
      c = QChar::toUpper(c);
    else if ((n_Style & ES_LOWERCASE) != 0)
      c = QChar::toLower(c);
    o_Insert.assign(1, c);
  }
  // A key the full edit refuses changes nothing, so there is nothing to undo.
  if (m_n_Anchor == m_n_Caret && m_o_Text.size() >= m_n_Limit)
  {
    v_Notify(EN_MAXTEXT);
    return;
  }
  v_Remember(true);
  if (b_Replace(std::move(o_Insert), true))
    v_Changed();
}

void CT_Edit::v_MoveCaret(size_t n_To, bool b_Extend)
{
  m_n_Caret = std::min(n_To, m_o_Text.size());
  m_b_Typing = false;
  if (!b_Extend)
    m_n_Anchor = m_n_Caret;
  v_Show();
}

void CT_Edit::v_Key(WPARAM n_Key)
{
  const bool b_Shift = GetKeyState(VK_SHIFT) < 0;
  const bool b_Control = GetKeyState(VK_CONTROL) < 0;
  if (b_Control && !b_Shift)
  {
    switch (n_Key)
    {
    case 'C':
    case VK_INSERT:
      b_Copy();
      return;
    case 'X':
      SendMessageW(m_h_Window, WM_CUT, 0, 0);
      return;
    case 'V':
      SendMessageW(m_h_Window, WM_PASTE, 0, 0);
      return;
    case 'Z':
      b_Undo();
      return;
    default:
      break;
    }
  }
  else if (b_Shift && !b_Control && n_Key == VK_INSERT)
  {
    SendMessageW(m_h_Window, WM_PASTE, 0, 0);
    return;
  }
  else if (b_Shift && !b_Control && n_Key == VK_DELETE)
  {
    SendMessageW(m_h_Window, WM_CUT, 0, 0);
    return;
  }
  switch (n_Key)
  {
  case VK_LEFT:
    v_MoveCaret(m_n_Anchor != m_n_Caret && !b_Shift ? n_SelStart() : (m_n_Caret > 0 ? m_n_Caret - 1 : 0), b_Shift);
    break;
  case VK_RIGHT:
    v_MoveCaret(m_n_Anchor != m_n_Caret && !b_Shift ? n_SelEnd() : m_n_Caret + 1, b_Shift);
    break;
  case VK_HOME:
    v_MoveCaret(0, b_Shift);
    break;
  case VK_END:
    v_MoveCaret(m_o_Text.size(), b_Shift);
    break;
  case VK_DELETE:
    if (b_ReadOnly())
      break;
    if (m_n_Anchor == m_n_Caret)
    {
      if (m_n_Caret == m_o_Text.size())
        break;
      m_n_Anchor = m_n_Caret + 1;
    }
    v_DeleteSelection();
    break;
  default:
    break;
  }
}

LRESULT CT_Edit::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  switch (n_Message)
  {
  case WM_CREATE:
    if (b_Multi())
    {
      auto* pco_Plain = new QPlainTextEdit;
      pco_Plain->setLineWrapMode((n_Style() & ES_AUTOHSCROLL) != 0 ? QPlainTextEdit::NoWrap
                                                                   : QPlainTextEdit::WidgetWidth);
      v_Adopt(pco_Plain);
    }
    else
      v_Adopt(new QLineEdit);
    v_Show();
    break;
  case WM_SETTEXT:
    m_o_Text = l != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(l)) : std::u16string();
    m_n_Anchor = m_n_Caret = 0;
    m_b_Modified = false;
    m_b_CanUndo = m_b_Typing = false;
    v_Show();
    if (!b_Multi())
    {
      v_Notify(EN_UPDATE);
      v_Notify(EN_CHANGE);
    }
    return TRUE;
  case WM_GETTEXT:
    return i_CopyText(m_o_Text, reinterpret_cast<WCHAR*>(l), static_cast<int>(std::min<WPARAM>(w, 0x7FFFFFFF)));
  case WM_GETTEXTLENGTH:
    return static_cast<LRESULT>(m_o_Text.size());
  case WM_GETDLGCODE:
  {
    // A multi-line edit keeps the keys a dialog would take, except Tab and
    // Esc, and Enter without ES_WANTRETURN.
    LRESULT i_Code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    const auto* pso_Msg = reinterpret_cast<const MSG*>(l);
    const bool b_DialogKey = pso_Msg != nullptr && pso_Msg->message == WM_KEYDOWN &&
                             (pso_Msg->wParam == VK_TAB || pso_Msg->wParam == VK_ESCAPE ||
                              (pso_Msg->wParam == VK_RETURN && (n_Style() & ES_WANTRETURN) == 0));
    if (b_Multi() && !b_DialogKey)
      i_Code |= DLGC_WANTALLKEYS;
    return i_Code;
  }
  case WM_CHAR:
    v_Char(static_cast<char16_t>(w));
    return 0;
  case WM_KEYDOWN:
    v_Key(w);
    return 0;
  case WM_LBUTTONDOWN:
    SetFocus(m_h_Window);
    v_MoveCaret(n_IndexAt(l), GetKeyState(VK_SHIFT) < 0);
    SetCapture(m_h_Window);
    m_b_Selecting = true;
    return 0;
  case WM_LBUTTONDBLCLK:
  {
    // The word under the point: its letters and digits.
    auto b_Word = [this](size_t i) { return QChar(m_o_Text[i]).isLetterOrNumber(); };
    size_t n_Start = std::min(n_IndexAt(l), m_o_Text.size());
    size_t n_End = n_Start;
    while (n_Start > 0 && b_Word(n_Start - 1))
      --n_Start;
    while (n_End < m_o_Text.size() && b_Word(n_End))
      ++n_End;
    m_n_Anchor = n_Start;
    v_MoveCaret(n_End, true);
    return 0;
  }
  case WM_MOUSEMOVE:
    if (m_b_Selecting)
      v_MoveCaret(n_IndexAt(l), true);
    return 0;
  case WM_LBUTTONUP:
    if (m_b_Selecting)
    {
      m_b_Selecting = false;
      ReleaseCapture();
    }
    return 0;
  case WM_CAPTURECHANGED:
    m_b_Selecting = false;
    return 0;
  case WM_COPY:
    b_Copy();
    return 0;
  case WM_CUT:
    // A cut whose copy was refused would lose the text.
    if (!b_ReadOnly() && (n_Style() & ES_PASSWORD) == 0 && b_Copy())
      v_DeleteSelection();
    return 0;
  case WM_PASTE:
    v_Paste();
    return 0;
  case WM_CLEAR:
    v_DeleteSelection();
    return 0;
  case EM_UNDO:
  case WM_UNDO:
    return b_Undo() ? TRUE : FALSE;
  case EM_CANUNDO:
    return m_b_CanUndo ? TRUE : FALSE;
  case EM_EMPTYUNDOBUFFER:
    m_b_CanUndo = m_b_Typing = false;
    return 0;
  case WM_SETFOCUS:
    v_Show();
    v_Notify(EN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    v_Show();
    v_Notify(EN_KILLFOCUS);
    return 0;
  case EM_GETSEL:
  {
    const auto n_Start = static_cast<DWORD>(n_SelStart());
    const auto n_End = static_cast<DWORD>(n_SelEnd());
    if (w != 0)
      *reinterpret_cast<DWORD*>(w) = n_Start;
    if (l != 0)
      *reinterpret_cast<DWORD*>(l) = n_End;
    return static_cast<LRESULT>(MAKELPARAM(static_cast<WORD>(n_Start), static_cast<WORD>(n_End)));
  }
  case EM_SETSEL:
  {
    const auto i_Start = static_cast<intptr_t>(w);
    if (i_Start < 0)
    {
      m_n_Anchor = m_n_Caret;
    }
    else
    {
      const size_t n_Size = m_o_Text.size();
      m_n_Anchor = std::min(static_cast<size_t>(i_Start), n_Size);
      m_n_Caret = l < 0 ? n_Size : std::min(static_cast<size_t>(l), n_Size);
    }
    v_Show();
    return 0;
  }
  case EM_REPLACESEL:
    if (w != 0)
      v_Remember(false);
    else
      m_b_CanUndo = m_b_Typing = false;
    b_Replace(l != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(l)) : std::u16string(), false);
    v_Changed();
    return 0;
  case EM_GETMODIFY:
    return m_b_Modified ? TRUE : FALSE;
  case EM_SETMODIFY:
    m_b_Modified = w != 0;
    return 0;
  case EM_LIMITTEXT:
    m_n_Limit = w == 0 ? kn_LargestLimit : static_cast<size_t>(w);
    return 0;
  case EM_GETLIMITTEXT:
    return static_cast<LRESULT>(m_n_Limit);
  case EM_SETREADONLY:
    v_SetStyle(w != 0 ? (n_Style() | ES_READONLY) : (n_Style() & ~ES_READONLY));
    v_Show();
    return TRUE;
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewEdit(HWND h_Window, const CREATESTRUCTW& so_Create)
{
  return new CT_Edit(h_Window, so_Create);
}
}  // namespace qlx_win32

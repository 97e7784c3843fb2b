// "COMBOBOX": a list of items with one chosen, shown in a closed box
// (CBS_DROPDOWNLIST) or in a field the user may also type into
// (CBS_DROPDOWN).
//
// The items, the chosen one, the field's text and selection, the limit and
// whether the list is dropped are ours; a QComboBox shows them (its own
// popup never opens: the list is chosen from with the keys while dropped).
// Changes by message are silent. The user's actions notify: dropping the
// list CBN_DROPDOWN; each move of the choice CBN_SELCHANGE; closing it
// CBN_SELENDOK (Enter, a click, F4, Alt+Up or Alt+Down) or CBN_SELENDCANCEL
// (Esc, or the focus leaving), then CBN_CLOSEUP; typing in the field
// CBN_EDITUPDATE then CBN_EDITCHANGE per change (CB_LIMITTEXT limits
// typing only). CB_FINDSTRING and CB_SELECTSTRING search as a list box does.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace qlx_win32
{
namespace
{
class CT_ComboBox final : public CT_Control
{
public:
  CT_ComboBox(HWND h_Window) : CT_Control(h_Window) {}

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override;
  UINT n_CtlColorMessage() const override { return b_HasField() ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC; }
  int i_DefaultBackground() const override { return COLOR_WINDOW; }

private:
  bool b_HasField() const { return (n_Style() & CBS_DROPDOWNLIST) == CBS_DROPDOWN; }
  bool b_Valid(intptr_t i) const { return i >= 0 && static_cast<size_t>(i) < m_ao_Items.size(); }
  LRESULT i_Count() const { return static_cast<LRESULT>(m_ao_Items.size()); }
  void v_Show();
  // Chooses item i (-1: none); the field takes its text.
  void v_Choose(intptr_t i);
  void v_UserChoose(intptr_t i);
  void v_Drop();
  void v_Close(bool b_Ok);
  void v_Char(char16_t c);
  // The window is as high as the closed box; the height it was made with
  // is the dropped list's.
  void v_FitHeight();

  std::vector<st_Item> m_ao_Items;
  intptr_t m_i_Chosen = -1;
  std::u16string m_o_Text;
  size_t m_n_SelStart = 0;
  size_t m_n_SelEnd = 0;
  size_t m_n_Limit = 0x7FFFFFFE;
  bool m_b_Dropped = false;
};

void CT_ComboBox::v_Show()
{
  auto* pco_Combo = qobject_cast<QComboBox*>(pco_Widget());
  if (pco_Combo == nullptr)
    return;
  if (pco_Combo->count() != static_cast<int>(m_ao_Items.size()))
  {
    pco_Combo->clear();
    for (size_t i = 0; i < m_ao_Items.size(); ++i)
      pco_Combo->addItem(QString());
  }
  for (size_t i = 0; i < m_ao_Items.size(); ++i)
    pco_Combo->setItemText(static_cast<int>(i), o_ToQt(m_ao_Items[i].o_Text));
  pco_Combo->setCurrentIndex(static_cast<int>(m_i_Chosen));
  if (QLineEdit* pco_Field = pco_Combo->lineEdit())
  {
    pco_Field->setText(o_ToQt(m_o_Text));
    pco_Field->setSelection(static_cast<int>(m_n_SelStart), static_cast<int>(m_n_SelEnd - m_n_SelStart));
  }
}

void CT_ComboBox::v_FitHeight()
{
  RECT so_Window{};
  if (pco_Widget() == nullptr || !GetWindowRect(m_h_Window, &so_Window))
    return;
  SetWindowPos(m_h_Window, nullptr, 0, 0, so_Window.right - so_Window.left, pco_Widget()->sizeHint().height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CT_ComboBox::v_Choose(intptr_t i)
{
  m_i_Chosen = b_Valid(i) ? i : -1;
  m_o_Text = m_i_Chosen >= 0 ? m_ao_Items[static_cast<size_t>(m_i_Chosen)].o_Text : std::u16string();
  m_n_SelStart = 0;
  m_n_SelEnd = m_o_Text.size();
  v_Show();
}

void CT_ComboBox::v_UserChoose(intptr_t i)
{
  if (!b_Valid(i) || i == m_i_Chosen)
    return;
  v_Choose(i);
  v_Notify(CBN_SELCHANGE);
}

void CT_ComboBox::v_Drop()
{
  if (m_b_Dropped)
    return;
  v_Notify(CBN_DROPDOWN);
  m_b_Dropped = true;
}

void CT_ComboBox::v_Close(bool b_Ok)
{
  if (!m_b_Dropped)
    return;
  m_b_Dropped = false;
  v_Notify(b_Ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  v_Notify(CBN_CLOSEUP);
}

void CT_ComboBox::v_Char(char16_t c)
{
  if (!b_HasField())
  {
    // A letter chooses the next item it begins.
    const std::u16string o_Letter(1, c);
    v_UserChoose(i_FindItem(m_ao_Items, m_i_Chosen, o_Letter.c_str(), false));
    return;
  }
  std::u16string o_Insert;
  if (c != u'\b')
  {
    if (c < 0x20)
      return;
    o_Insert.assign(1, c);
    if (m_o_Text.size() - (m_n_SelEnd - m_n_SelStart) + 1 > m_n_Limit)
      return;
  }
  else if (m_n_SelStart == m_n_SelEnd)
  {
    if (m_n_SelStart == 0)
      return;
    --m_n_SelStart;
  }
  // Built anew rather than with replace(): GCC 12 at -O2 misreads replace() on
  // these indices as an overlapping copy (-Wrestrict).
  m_o_Text = m_o_Text.substr(0, m_n_SelStart) + o_Insert + m_o_Text.substr(m_n_SelEnd);
  m_n_SelStart = m_n_SelEnd = m_n_SelStart + o_Insert.size();
  v_Show();
  v_Notify(CBN_EDITUPDATE);
  v_Notify(CBN_EDITCHANGE);
}

LRESULT CT_ComboBox::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  const auto i = static_cast<intptr_t>(w);
  switch (n_Message)
  {
  case WM_CREATE:
  {
    auto* pco_Combo = new QComboBox;
    pco_Combo->setEditable(b_HasField());
    v_Adopt(pco_Combo);
    v_FitHeight();
    break;
  }
  case WM_SETFONT:
  {
    const LRESULT i_Result = CT_Control::i_Handle(n_Message, w, l);
    v_FitHeight();
    return i_Result;
  }
  case WM_GETDLGCODE:
    // While the list is dropped, Enter and Esc close it rather than the dialog.
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (b_HasField() ? DLGC_HASSETSEL : 0) |
           (m_b_Dropped ? DLGC_WANTALLKEYS : 0);
  case WM_SETTEXT:
    if (!b_HasField())
      return CB_ERR;
    m_o_Text = l != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(l)) : std::u16string();
    m_n_SelStart = m_n_SelEnd = 0;
    v_Show();
    return TRUE;
  case WM_GETTEXT:
    return i_CopyText(m_o_Text, reinterpret_cast<WCHAR*>(l), static_cast<int>(std::min<WPARAM>(w, 0x7FFFFFFF)));
  case WM_GETTEXTLENGTH:
    return static_cast<LRESULT>(m_o_Text.size());
  case CB_ADDSTRING:
  case CB_INSERTSTRING:
  {
    const auto* qcuz_Text = reinterpret_cast<const WCHAR*>(l);
    intptr_t i_At = static_cast<intptr_t>(m_ao_Items.size());
    if (n_Message == CB_ADDSTRING && (n_Style() & CBS_SORT) != 0)
      i_At = static_cast<intptr_t>(n_SortedSlot(m_ao_Items, qcuz_Text));
    else if (n_Message == CB_INSERTSTRING && i >= 0)
    {
      if (i > i_Count())
        return CB_ERR;
      i_At = i;
    }
    m_ao_Items.insert(m_ao_Items.begin() + i_At, st_Item{qcuz_Text != nullptr ? qcuz_Text : u"", 0, false});
    if (m_i_Chosen >= i_At)
      ++m_i_Chosen;
    v_Show();
    return i_At;
  }
  case CB_DELETESTRING:
    if (!b_Valid(i))
      return CB_ERR;
    m_ao_Items.erase(m_ao_Items.begin() + i);
    m_i_Chosen = m_i_Chosen == i ? -1 : (m_i_Chosen > i ? m_i_Chosen - 1 : m_i_Chosen);
    v_Show();
    return i_Count();
  case CB_RESETCONTENT:
    m_ao_Items.clear();
    v_Choose(-1);
    return 0;
  case CB_GETCOUNT:
    return i_Count();
  case CB_GETCURSEL:
    return m_i_Chosen;
  case CB_SETCURSEL:
    v_Choose(i);
    return b_Valid(i) ? i : CB_ERR;
  case CB_SELECTSTRING:
  {
    const intptr_t i_Found = i_FindItem(m_ao_Items, i, reinterpret_cast<const WCHAR*>(l), false);
    if (i_Found >= 0)
      v_Choose(i_Found);
    return i_Found;
  }
  case CB_FINDSTRING:
  case CB_FINDSTRINGEXACT:
    return i_FindItem(m_ao_Items, i, reinterpret_cast<const WCHAR*>(l), n_Message == CB_FINDSTRINGEXACT);
  case CB_GETLBTEXTLEN:
    return b_Valid(i) ? static_cast<LRESULT>(m_ao_Items[w].o_Text.size()) : CB_ERR;
  case CB_GETLBTEXT:
  {
    if (!b_Valid(i) || l == 0)
      return CB_ERR;
    const std::u16string& o_Text = m_ao_Items[w].o_Text;
    std::copy(o_Text.begin(), o_Text.end(), reinterpret_cast<WCHAR*>(l));
    reinterpret_cast<WCHAR*>(l)[o_Text.size()] = 0;
    return static_cast<LRESULT>(o_Text.size());
  }
  case CB_GETITEMDATA:
    return b_Valid(i) ? m_ao_Items[w].i_Data : CB_ERR;
  case CB_SETITEMDATA:
    if (!b_Valid(i))
      return CB_ERR;
    m_ao_Items[w].i_Data = l;
    return TRUE;
  case CB_LIMITTEXT:
    m_n_Limit = w == 0 ? 0x7FFFFFFE : static_cast<size_t>(w);
    return TRUE;
  case CB_GETEDITSEL:
    if (w != 0)
      *reinterpret_cast<DWORD*>(w) = static_cast<DWORD>(m_n_SelStart);
    if (l != 0)
      *reinterpret_cast<DWORD*>(l) = static_cast<DWORD>(m_n_SelEnd);
    return MAKELPARAM(static_cast<WORD>(m_n_SelStart), static_cast<WORD>(m_n_SelEnd));
  case CB_SETEDITSEL:
  {
    if (!b_HasField())
      return CB_ERR;
    // -1 for the start takes the selection away; -1 for the end is the end.
    const auto i_Start = static_cast<short>(LOWORD(static_cast<uintptr_t>(l)));
    const auto i_End = static_cast<short>(HIWORD(static_cast<uintptr_t>(l)));
    const size_t n_Size = m_o_Text.size();
    m_n_SelStart = i_Start < 0 ? n_Size : std::min<size_t>(static_cast<size_t>(i_Start), n_Size);
    m_n_SelEnd = i_Start < 0 ? n_Size : (i_End < 0 ? n_Size : std::min<size_t>(static_cast<size_t>(i_End), n_Size));
    m_n_SelEnd = std::max(m_n_SelEnd, m_n_SelStart);
    v_Show();
    return TRUE;
  }
  case CB_SHOWDROPDOWN:
    m_b_Dropped = w != 0;
    return TRUE;
  case CB_GETDROPPEDSTATE:
    return m_b_Dropped ? TRUE : FALSE;
  case WM_LBUTTONDOWN:
    SetFocus(m_h_Window);
    if (m_b_Dropped)
      v_Close(true);
    else
      v_Drop();
    return 0;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  {
    const bool b_Alt = GetKeyState(VK_MENU) < 0;
    if (w == VK_F4 || (b_Alt && (w == VK_DOWN || w == VK_UP)))
    {
      if (m_b_Dropped)
        v_Close(true);
      else
        v_Drop();
      return 0;
    }
    if (n_Message == WM_SYSKEYDOWN)
      break;
    switch (w)
    {
    case VK_DOWN:
      v_UserChoose(m_i_Chosen + 1);
      return 0;
    case VK_UP:
      v_UserChoose(m_i_Chosen > 0 ? m_i_Chosen - 1 : 0);
      return 0;
    case VK_RETURN:
    case VK_ESCAPE:
      v_Close(w == VK_RETURN);
      return 0;
    default:
      return 0;
    }
  }
  case WM_CHAR:
    if (w != u'\r' && w != 0x1B)
      v_Char(static_cast<char16_t>(w));
    return 0;
  case WM_SETFOCUS:
    v_Notify(CBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    v_Close(false);
    v_Notify(CBN_KILLFOCUS);
    return 0;
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewComboBox(HWND h_Window, const CREATESTRUCTW&) { return new CT_ComboBox(h_Window); }
}  // namespace qlx_win32

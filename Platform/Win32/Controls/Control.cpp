// The object behind every standard control, its procedure, and the
// registration of the control classes.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/GDI/GdiInt.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/WindowTable.h"

#include <QChar>
#include <QPalette>

#include <algorithm>

namespace qlx_win32
{
namespace
{
using pf_Make = CT_Control* (*)(HWND, const CREATESTRUCTW&);

// Answers null until WM_NCCREATE has stored the object and again once WM_NCDESTROY has cleared the
// slot.
CT_Control* pco_Of(HWND h_Window)
{
  return reinterpret_cast<CT_Control*>(GetWindowLongPtrW(h_Window, 0));
}

// Each factory gives its own instance of this procedure, so the window class alone decides which
// control is built and no lookup by name is needed.
template <pf_Make pf_New>
LRESULT CALLBACK si_Proc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_NCCREATE)
  {
    CT_Control* pco_New = pf_New(h_Window, *reinterpret_cast<const CREATESTRUCTW*>(l));
    // Stored before i_Handle runs, so a message sent to the window from inside that call already
    // finds its object.
    SetWindowLongPtrW(h_Window, 0, reinterpret_cast<LONG_PTR>(pco_New));
    return pco_New->i_Handle(n_Message, w, l);
  }
  CT_Control* pco_Control = pco_Of(h_Window);
  // Messages can arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, or after the object is gone;
  // they get the default answer.
  if (pco_Control == nullptr)
    return DefWindowProcW(h_Window, n_Message, w, l);
  if (n_Message == WM_NCDESTROY)
  {
    // The slot is cleared before the delete, so a message sent while the destructor runs goes to
    // DefWindowProcW and not to a half-destroyed object.
    SetWindowLongPtrW(h_Window, 0, 0);
    delete pco_Control;
    return DefWindowProcW(h_Window, n_Message, w, l);
  }
  return pco_Control->i_Handle(n_Message, w, l);
}

void v_Register(const WCHAR* qcuz_Name, WNDPROC pf_Proc, UINT n_Style)
{
  WNDCLASSEXW so_Class{};
  so_Class.cbSize = sizeof so_Class;
  so_Class.style = n_Style | CS_GLOBALCLASS;
  so_Class.lpfnWndProc = pf_Proc;
  // Room for the one pointer that si_Proc keeps at index 0.
  so_Class.cbWndExtra = sizeof(void*);
  so_Class.lpszClassName = qcuz_Name;
  // The result is ignored: registering a name again fails and leaves the first class in place,
  // which is what lets QLX_RegisterControls be called repeatedly.
  RegisterClassExW(&so_Class);
}
}  // namespace

// Cases that break still get the default handling afterwards; those that return replace it.
LRESULT CT_Control::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  switch (n_Message)
  {
  case WM_PAINT:
    v_Paint();
    return 0;
  case WM_ERASEBKGND:
    return 1;  // WM_PAINT fills the background
  case WM_SIZE:
  case WM_MOVE:
    v_Place();
    break;
  case WM_ENABLE:
    if (m_pco_Widget != nullptr)
      m_pco_Widget->setEnabled(w != 0);
    break;
  case WM_SETFONT:
  {
    // The handle is kept even when no font object is found for it, so WM_GETFONT answers what was
    // set while the widget keeps its current font.
    m_h_Font = reinterpret_cast<HFONT>(w);
    const CT_GdiFont* pco_Font = spo_Find<CT_GdiFont>(m_h_Font);
    if (m_pco_Widget != nullptr && pco_Font != nullptr && pco_Font->pcco_GetQFont() != nullptr)
      m_pco_Widget->setFont(*pco_Font->pcco_GetQFont());
    // The low word of lParam is the sender's request to redraw at once.
    if (LOWORD(static_cast<uintptr_t>(l)) != 0)
      InvalidateRect(m_h_Window, nullptr, TRUE);
    return 0;
  }
  case WM_GETFONT:
    return reinterpret_cast<LRESULT>(m_h_Font);
  case WM_SETREDRAW:
    if (m_pco_Widget != nullptr)
      m_pco_Widget->setUpdatesEnabled(w != 0);
    return 0;
  default:
    break;
  }
  return DefWindowProcW(m_h_Window, n_Message, w, l);
}

// The DC carries the colours both ways: defaults go in, the parent may change them while it
// answers the colour message, and the result is read back into the widget's palette.
void CT_Control::v_Paint()
{
  PAINTSTRUCT so_Paint{};
  const HDC h_Dc = BeginPaint(m_h_Window, &so_Paint);
  if (h_Dc != nullptr)
  {
    const COLORREF n_DefaultText =
      GetSysColor(i_DefaultBackground() == COLOR_WINDOW ? COLOR_WINDOWTEXT : COLOR_BTNTEXT);
    // Must come before the parent is asked, or its own SetTextColor would be overwritten.
    SetTextColor(h_Dc, n_DefaultText);
    SetBkColor(h_Dc, GetSysColor(i_DefaultBackground()));
    const HWND h_Parent = GetParent(m_h_Window);
    auto h_Brush = reinterpret_cast<HBRUSH>(h_Parent != nullptr ? SendMessageW(h_Parent, n_CtlColorMessage(),
                                                                               reinterpret_cast<WPARAM>(h_Dc),
                                                                               reinterpret_cast<LPARAM>(m_h_Window))
                                                                : 0);
    // Reached when there is no parent or it answered 0.
    if (h_Brush == nullptr)
      h_Brush = GetSysColorBrush(i_DefaultBackground());
    RECT so_Client{};
    GetClientRect(m_h_Window, &so_Client);
    FillRect(h_Dc, &so_Client, h_Brush);
    const COLORREF n_Text = GetTextColor(h_Dc);
    // The widget shows the background the brush painted (an edit or a list
    // covers it with its own base).
    const COLORREF n_Back = so_Client.right > 0 && so_Client.bottom > 0 ? GetPixel(h_Dc, 0, 0) : CLR_INVALID;
    if (m_pco_Widget != nullptr)
    {
      auto o_Colour = [](COLORREF n) { return QColor(GetRValue(n), GetGValue(n), GetBValue(n)); };
      QPalette o_Palette = m_pco_Widget->palette();
      // The Disabled group is left alone, so a disabled widget keeps its greyed text whatever
      // colour the parent chose.
      for (QPalette::ColorGroup e_Group : {QPalette::Active, QPalette::Inactive})
      {
        for (QPalette::ColorRole e_Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
          o_Palette.setColor(e_Group, e_Role, o_Colour(n_Text));
        // n_Back is one sampled pixel, so a patterned brush is reduced to its top left colour. It
        // is CLR_INVALID for an empty client area or a pixel outside the clip region, and the old
        // base colour then stays.
        if (n_Back != CLR_INVALID && i_DefaultBackground() == COLOR_WINDOW)
          o_Palette.setColor(e_Group, QPalette::Base, o_Colour(n_Back));
      }
      m_pco_Widget->setPalette(o_Palette);
    }
  }
  EndPaint(m_h_Window, &so_Paint);
}

// The parent's handler runs to its end before this returns and may change or destroy the control,
// so callers should not rely on state read earlier. Id 5 with EN_CHANGE (0x0300) gives a wParam of
// 0x03000005.
void CT_Control::v_Notify(WORD n_Code) const
{
  const HWND h_Parent = GetParent(m_h_Window);
  if (h_Parent != nullptr)
    SendMessageW(h_Parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(m_h_Window)), n_Code),
                 reinterpret_cast<LPARAM>(m_h_Window));
}

void CT_Control::v_Adopt(QWidget* pco_Widget)
{
  QWidget* pco_Host = QLX_GetWindowWidget(m_h_Window);
  pco_Widget->setParent(pco_Host);
  pco_Widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  pco_Widget->setFocusPolicy(Qt::NoFocus);
  pco_Widget->setEnabled((n_Style() & WS_DISABLED) == 0);
  // Set before v_Place, which does nothing without it. The QPointer turns null when the host
  // deletes the widget, hence the null tests before each use.
  m_pco_Widget = pco_Widget;
  v_Place();
  // Keeps the widget beneath its siblings in the host. The show after it is needed because
  // setParent hides a widget.
  pco_Widget->lower();
  pco_Widget->show();
}

void CT_Control::v_Place()
{
  st_Window* pso_Window = pso_Peek(m_h_Window);
  if (m_pco_Widget == nullptr || pso_Window == nullptr)
    return;
  const st_Insets o_Insets = so_DrawnInsets(*pso_Window);
  RECT so_Client{};
  GetClientRect(m_h_Window, &so_Client);
  // The host's origin is the window's corner, not the client area's, so the insets shift the
  // widget: insets of 2 and 2 with a 100 by 20 client area give (2, 2, 100, 20).
  m_pco_Widget->setGeometry(o_Insets.i_Left, o_Insets.i_Top, so_Client.right, so_Client.bottom);
}

std::u16string CT_Control::o_WindowText() const
{
  st_Window* pso_Window = pso_Peek(m_h_Window);
  return pso_Window != nullptr ? pso_Window->o_Text : std::u16string();
}

// The first differing unit decides; if there is none, the shorter text sorts first, so "ab" comes
// before "ABC".
int i_CompareNoCase(const std::u16string& o_A, const std::u16string& o_B)
{
  const size_t n_Common = std::min(o_A.size(), o_B.size());
  for (size_t i = 0; i < n_Common; ++i)
  {
    const char16_t a = QChar::toUpper(o_A[i]);
    const char16_t b = QChar::toUpper(o_B[i]);
    if (a != b)
      return a < b ? -1 : 1;
  }
  return o_A.size() == o_B.size() ? 0 : (o_A.size() < o_B.size() ? -1 : 1);
}

// An empty prefix matches every text.
bool b_StartsNoCase(const std::u16string& o_Text, const std::u16string& o_Prefix)
{
  return o_Prefix.size() <= o_Text.size() && i_CompareNoCase(o_Text.substr(0, o_Prefix.size()), o_Prefix) == 0;
}

intptr_t i_FindItem(const std::vector<st_Item>& ao_Items, intptr_t i_After, const WCHAR* qcuz_Text, bool b_Exact)
{
  const std::u16string o_Wanted = qcuz_Text != nullptr ? qcuz_Text : u"";
  const size_t n_Count = ao_Items.size();
  // With 4 items and i_After 2 the order tried is 3, 0, 1, 2: the item at i_After comes last and
  // can still be the answer. For i_After 3 this is 4, which the modulo below turns into 0.
  const size_t n_First = i_After >= 0 && static_cast<size_t>(i_After) < n_Count ? static_cast<size_t>(i_After) + 1 : 0;
  // An empty list never enters the loop, so the modulo cannot divide by zero.
  for (size_t k = 0; k < n_Count; ++k)
  {
    const size_t i = (n_First + k) % n_Count;
    const std::u16string& o_Text = ao_Items[i].o_Text;
    if (b_Exact ? i_CompareNoCase(o_Text, o_Wanted) == 0 : b_StartsNoCase(o_Text, o_Wanted))
      return static_cast<intptr_t>(i);
  }
  return -1;
}

// A binary search, so the list must already be in i_CompareNoCase order. Adding "PEAR" to "apple",
// "Pear" gives 2, the end; a null text counts as empty.
size_t n_SortedSlot(const std::vector<st_Item>& ao_Items, const WCHAR* qcuz_Text)
{
  const std::u16string o_Text = qcuz_Text != nullptr ? qcuz_Text : u"";
  const auto it =
    std::upper_bound(ao_Items.begin(), ao_Items.end(), o_Text,
                     [](const std::u16string& a, const st_Item& b) { return i_CompareNoCase(a, b.o_Text) < 0; });
  return static_cast<size_t>(it - ao_Items.begin());
}

QString o_ToQt(const std::u16string& o_Text)
{
  // The length is passed explicitly, so a null character inside the text does not cut it short.
  return QString::fromUtf16(o_Text.data(), static_cast<qsizetype>(o_Text.size()));
}
}  // namespace qlx_win32

void QLX_RegisterControls()
{
  using namespace qlx_win32;
  // CS_DBLCLKS makes the second press of a double click arrive as WM_LBUTTONDBLCLK; the classes
  // registered with 0 get a plain WM_LBUTTONDOWN again.
  v_Register(WC_BUTTON, si_Proc<pco_NewButton>, CS_DBLCLKS);
  v_Register(WC_EDIT, si_Proc<pco_NewEdit>, CS_DBLCLKS);
  v_Register(WC_LISTBOX, si_Proc<pco_NewListBox>, CS_DBLCLKS);
  v_Register(WC_STATIC, si_Proc<pco_NewStatic>, 0);
  v_Register(WC_COMBOBOX, si_Proc<pco_NewComboBox>, CS_DBLCLKS);
  v_Register(TRACKBAR_CLASSW, si_Proc<pco_NewTrackbar>, 0);
  v_Register(WC_TABCONTROLW, si_Proc<pco_NewTabControl>, 0);
}

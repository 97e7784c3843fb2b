// "msctls_trackbar32": a thumb on a bar, between a minimum and a maximum.
// The range, position, line and page sizes are ours; a QSlider shows them.
// TBM_* changes are silent; what the user does is told to the parent as
// Controls.h says, the position already moved when the parent hears it.
#include "Platform/Win32/Controls/ControlInt.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace qlx_win32
{
namespace
{
// Window messages come in through i_Handle. User input changes the position through v_Move, which
// clamps, redraws and notifies; the TBM_ setters write the fields and call v_Show alone, which
// keeps them silent. The slider is only a view: its value is never read back, and mouse points are
// turned into positions from the fields and the style's geometry. The three flags remember a
// gesture in progress, so that its release can send TB_ENDTRACK.
class CT_Trackbar final : public CT_Control
{
public:
  CT_Trackbar(HWND h_Window) : CT_Control(h_Window) {}

  LRESULT i_Handle(UINT n_Message, WPARAM w, LPARAM l) override;
  UINT n_CtlColorMessage() const override { return WM_CTLCOLORSTATIC; }
  int i_DefaultBackground() const override { return COLOR_BTNFACE; }

private:
  bool b_Vertical() const { return (n_Style() & TBS_VERT) != 0; }
  void v_Show();
  void v_Move(LONG i_To, WORD n_Code);
  void v_Tell(WORD n_Code) const;
  LONG i_PositionAt(LPARAM l, bool* pb_OnThumb = nullptr) const;

  LONG m_i_Min = 0;
  LONG m_i_Max = 100;
  LONG m_i_Pos = 0;
  LONG m_i_Line = 1;
  LONG m_i_Page = 20;
  bool m_b_Dragging = false;
  bool m_b_Paging = false;
  bool m_b_KeyMoved = false;
};

void CT_Trackbar::v_Show()
{
  if (auto* pco_Slider = qobject_cast<QSlider*>(pco_Widget()))
  {
    // The range goes first because QSlider bounds a value to the range it has: with 0..100 still
    // set, a position of 150 would show as 100.
    pco_Slider->setRange(m_i_Min, m_i_Max);
    pco_Slider->setValue(m_i_Pos);
    pco_Slider->setPageStep(m_i_Page);
    pco_Slider->setSingleStep(m_i_Line);
  }
}

void CT_Trackbar::v_Tell(WORD n_Code) const
{
  // Only the two thumb codes carry the position, cut to 16 bits: 70000 arrives as 4464, while
  // TBM_GETPOS returns it whole.
  const WORD n_High = n_Code == TB_THUMBTRACK || n_Code == TB_THUMBPOSITION ? static_cast<WORD>(m_i_Pos) : 0;
  const HWND h_Parent = GetParent(m_h_Window);
  if (h_Parent != nullptr)
    SendMessageW(h_Parent, b_Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(n_Code, n_High),
                 reinterpret_cast<LPARAM>(m_h_Window));
}

void CT_Trackbar::v_Move(LONG i_To, WORD n_Code)
{
  // std::clamp needs minimum <= maximum, which the range messages keep. The parent is told even if
  // the clamp changes nothing, as with Right at the maximum.
  m_i_Pos = std::clamp(i_To, m_i_Min, m_i_Max);
  v_Show();
  v_Tell(n_Code);
}

// The position under a point of the client area, as the widget lays the
// groove out; *pb_OnThumb (when given) says whether the point is on the
// thumb.
LONG CT_Trackbar::i_PositionAt(LPARAM l, bool* pb_OnThumb) const
{
  if (pb_OnThumb != nullptr)
    *pb_OnThumb = false;
  auto* pco_Slider = qobject_cast<QSlider*>(pco_Widget());
  if (pco_Slider == nullptr)
    return m_i_Pos;
  QStyleOptionSlider o_Option;
  o_Option.initFrom(pco_Slider);
  o_Option.orientation = pco_Slider->orientation();
  o_Option.minimum = m_i_Min;
  o_Option.maximum = m_i_Max;
  o_Option.sliderPosition = m_i_Pos;
  o_Option.sliderValue = m_i_Pos;
  const QRect o_Groove =
    pco_Slider->style()->subControlRect(QStyle::CC_Slider, &o_Option, QStyle::SC_SliderGroove, pco_Slider);
  const QRect o_Handle =
    pco_Slider->style()->subControlRect(QStyle::CC_Slider, &o_Option, QStyle::SC_SliderHandle, pco_Slider);
  // The words are signed: during capture the pointer can be left of or above the window, and
  // 0xFFFD must read as -3, not 65533.
  const int x = static_cast<short>(LOWORD(static_cast<uintptr_t>(l)));
  const int y = static_cast<short>(HIWORD(static_cast<uintptr_t>(l)));
  // Only the axis along the bar counts, so a press beside the thumb but level with it is on it.
  if (pb_OnThumb != nullptr)
    *pb_OnThumb =
      b_Vertical() ? y >= o_Handle.top() && y <= o_Handle.bottom() : x >= o_Handle.left() && x <= o_Handle.right();
  // Half the thumb is taken off so that its centre meets the point. With a groove of 210 from 0, a
  // thumb of 10 and a range of 0..100, y = 105 gives 100 of 200, so 50. Points past either end
  // give the minimum or maximum.
  if (b_Vertical())
    return QStyle::sliderValueFromPosition(m_i_Min, m_i_Max, y - o_Groove.top() - o_Handle.height() / 2,
                                           o_Groove.height() - o_Handle.height(), false);
  return QStyle::sliderValueFromPosition(m_i_Min, m_i_Max, x - o_Groove.left() - o_Handle.width() / 2,
                                         o_Groove.width() - o_Handle.width(), false);
}

LRESULT CT_Trackbar::i_Handle(UINT n_Message, WPARAM w, LPARAM l)
{
  switch (n_Message)
  {
  case WM_CREATE:
  {
    auto* pco_Slider = new QSlider(b_Vertical() ? Qt::Vertical : Qt::Horizontal);
    pco_Slider->setTickPosition((n_Style() & TBS_NOTICKS) != 0 ? QSlider::NoTicks : QSlider::TicksBelow);
    v_Adopt(pco_Slider);
    v_Show();
    break;
  }
  case WM_GETDLGCODE:
    // Asks the dialog manager to leave the arrow keys to WM_KEYDOWN instead of moving the focus
    // with them.
    return DLGC_WANTARROWS;
  case TBM_GETPOS:
    return m_i_Pos;
  case TBM_GETRANGEMIN:
    return m_i_Min;
  case TBM_GETRANGEMAX:
    return m_i_Max;
  case TBM_SETPOS:
    m_i_Pos = std::clamp(static_cast<LONG>(l), m_i_Min, m_i_Max);
    v_Show();
    return 0;
  case TBM_SETRANGE:
  case TBM_SETRANGEMIN:
  case TBM_SETRANGEMAX:
    // TBM_SETRANGE packs both ends as signed 16-bit words; the single-end messages use all of
    // lParam.
    if (n_Message != TBM_SETRANGEMAX)
      m_i_Min =
        n_Message == TBM_SETRANGE ? static_cast<short>(LOWORD(static_cast<uintptr_t>(l))) : static_cast<LONG>(l);
    if (n_Message != TBM_SETRANGEMIN)
      m_i_Max =
        n_Message == TBM_SETRANGE ? static_cast<short>(HIWORD(static_cast<uintptr_t>(l))) : static_cast<LONG>(l);
    // The minimum wins over a smaller maximum: setting 50 as minimum with a maximum of 30 gives
    // 50..50, and the position follows to 50.
    m_i_Max = std::max(m_i_Max, m_i_Min);
    m_i_Pos = std::clamp(m_i_Pos, m_i_Min, m_i_Max);
    v_Show();
    return 0;
  case TBM_SETPAGESIZE:
  {
    const LONG i_Old = m_i_Page;
    m_i_Page = static_cast<LONG>(l);
    v_Show();
    return i_Old;
  }
  case TBM_GETPAGESIZE:
    return m_i_Page;
  case TBM_SETLINESIZE:
  {
    const LONG i_Old = m_i_Line;
    m_i_Line = static_cast<LONG>(l);
    v_Show();
    return i_Old;
  }
  case TBM_GETLINESIZE:
    return m_i_Line;
  case WM_KEYDOWN:
    // Set for the handled keys and taken back in the default case. A held key repeats WM_KEYDOWN,
    // but its one WM_KEYUP ends the tracking once.
    m_b_KeyMoved = true;
    switch (w)
    {
    case VK_LEFT:
    case VK_UP:
      v_Move(m_i_Pos - m_i_Line, TB_LINEUP);
      return 0;
    case VK_RIGHT:
    case VK_DOWN:
      v_Move(m_i_Pos + m_i_Line, TB_LINEDOWN);
      return 0;
    case VK_PRIOR:
      v_Move(m_i_Pos - m_i_Page, TB_PAGEUP);
      return 0;
    case VK_NEXT:
      v_Move(m_i_Pos + m_i_Page, TB_PAGEDOWN);
      return 0;
    case VK_HOME:
      v_Move(m_i_Min, TB_TOP);
      return 0;
    case VK_END:
      v_Move(m_i_Max, TB_BOTTOM);
      return 0;
    default:
      m_b_KeyMoved = false;
      return 0;
    }
  case WM_KEYUP:
    if (m_b_KeyMoved)
    {
      m_b_KeyMoved = false;
      v_Tell(TB_ENDTRACK);
    }
    return 0;
  case WM_LBUTTONDOWN:
  {
    SetFocus(m_h_Window);
    // Capture brings the moves and the release here even when the pointer leaves the window.
    SetCapture(m_h_Window);
    bool b_OnThumb = false;
    const LONG i_At = i_PositionAt(l, &b_OnThumb);
    if (b_OnThumb)
    {
      m_b_Dragging = true;
      v_Move(i_At, TB_THUMBTRACK);
    }
    else
    {
      // A press on the channel pages toward it, never past the point.
      m_b_Paging = true;
      // From 40 with a page of 20, a press at 75 goes to 60 and one at 50 stops at 50. A press at
      // the current position moves nothing, yet its release still sends TB_ENDTRACK.
      if (i_At > m_i_Pos)
        v_Move(std::min(m_i_Pos + m_i_Page, i_At), TB_PAGEDOWN);
      else if (i_At < m_i_Pos)
        v_Move(std::max(m_i_Pos - m_i_Page, i_At), TB_PAGEUP);
    }
    return 0;
  }
  case WM_MOUSEMOVE:
    if (m_b_Dragging)
    {
      const LONG i_To = i_PositionAt(l);
      // Pointer moves that map to the same position are not reported.
      if (i_To != m_i_Pos)
        v_Move(i_To, TB_THUMBTRACK);
    }
    return 0;
  case WM_LBUTTONUP:
    if (!m_b_Dragging && !m_b_Paging)
      return 0;
    {
      // Kept in a local because ReleaseCapture sends WM_CAPTURECHANGED, which clears both flags. A
      // drag then ends with TB_THUMBPOSITION before TB_ENDTRACK, a paging press with TB_ENDTRACK
      // alone.
      const bool b_Dragged = m_b_Dragging;
      m_b_Dragging = false;
      m_b_Paging = false;
      ReleaseCapture();
      if (b_Dragged)
        v_Tell(TB_THUMBPOSITION);
      v_Tell(TB_ENDTRACK);
      return 0;
    }
  case WM_CAPTURECHANGED:
    // Losing the capture midway drops the gesture without a notification; the position stays where
    // it last moved.
    m_b_Dragging = false;
    m_b_Paging = false;
    return 0;
  default:
    break;
  }
  return CT_Control::i_Handle(n_Message, w, l);
}
}  // namespace

CT_Control* pco_NewTrackbar(HWND h_Window, const CREATESTRUCTW&)
{
  return new CT_Trackbar(h_Window);
}
}  // namespace qlx_win32

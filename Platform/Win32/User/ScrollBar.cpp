// The scroll bars of a window: their values, showing them, their parts
// under the mouse and their picture.
//
// Geometry along a bar of length L and thickness T: an arrow button of
// min(T, L / 2) at each end, the track between them, and in the track a
// thumb of track * page / (range + 1) (at least T / 2; T without a page)
// placed at (pos - min) / (max - page + 1 - min) of the free track. All
// arithmetic is 64-bit: ranges span the whole 32-bit position.
#include "Platform/Win32/User/ScrollBar.h"

#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/InputInt.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Timer.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace qlx_win32
{
namespace
{
// Any index but SB_VERT counts as the horizontal bar, so callers must have checked the index
// first.
DWORD n_BarStyle(int i_Bar)
{
  return i_Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// The highest position: the last page ends at the range's end.
int64_t i_TopPos(const st_ScrollBar& o_Bar)
{
  // The outer maximum keeps the result from falling below i_Min when the page is larger than the
  // range. For 0..100 with a page of 10 it is 100 - 9 = 91; pages of 0 and 1 both give 100.
  return std::max<int64_t>(o_Bar.i_Max - std::max<int64_t>(static_cast<int64_t>(o_Bar.n_Page) - 1, 0), o_Bar.i_Min);
}

// Takes 64 bits so that a computed position can be passed before it is known to fit. The cast back
// to int loses nothing, as both bounds lie within i_Min..i_Max.
int i_Clamped(const st_ScrollBar& o_Bar, int64_t i_Pos)
{
  return static_cast<int>(std::clamp<int64_t>(i_Pos, o_Bar.i_Min, i_TopPos(o_Bar)));
}

// Whether the range is worth a bar: more than one page of it.
bool b_Needed(const st_ScrollBar& o_Bar)
{
  // This agrees with i_TopPos being above i_Min: for 0..100 a page of 100 still leaves positions 0
  // and 1, so a bar is needed, while a page of 101 leaves only 0.
  return o_Bar.i_Max > o_Bar.i_Min &&
         static_cast<int64_t>(o_Bar.n_Page) <= static_cast<int64_t>(o_Bar.i_Max) - o_Bar.i_Min;
}

// A window and a bar index that names one of its two bars, or null.
st_Window* pso_BarWindow(HWND h_Window, int i_Bar)
{
  // The handle is looked up before the index is judged, so a bad window with a bad index is
  // refused for the window.
  st_Window* pso_Window = pso_Find(h_Window);
  if (pso_Window != nullptr && i_Bar != SB_HORZ && i_Bar != SB_VERT)
  {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pso_Window;
}

// Shows or hides the bars of n_Styles; the client area follows.
void v_ShowBars(HWND h_Window, DWORD n_Styles, bool b_Show)
{
  // The result is used without a null check: callers must have found the window first.
  st_Window* pso_Window = pso_Peek(h_Window);
  const DWORD n_New = b_Show ? (pso_Window->n_Style | n_Styles) : (pso_Window->n_Style & ~n_Styles);
  // Stopping here when the bits already stand as asked spares the window a frame change on each
  // repeated call.
  if (n_New == pso_Window->n_Style)
    return;
  // The old client area has to be measured before n_Style changes, because v_FrameChanged needs it
  // for comparison. Code of the window can run in that call, so callers look the window up again
  // afterwards.
  const RECT so_OldClient = so_ClientRect(*pso_Window);
  const POINT so_OldOrigin = so_ClientOrigin(h_Window);
  pso_Window->n_Style = n_New;
  v_FrameChanged(h_Window, so_OldClient, so_OldOrigin);
}

// Only asks Qt for a repaint; the bar is drawn later from the values that hold by then. A window
// without a widget has nothing to repaint.
void v_Redraw(const st_Window& o_Window)
{
  if (o_Window.pco_Widget != nullptr)
    o_Window.pco_Widget->update();
}

// Where the parts of a bar lie, along it, from its start.
struct st_BarLayout
{
  // When b_Thumb is false the thumb's fields and i_Free stay 0, so readers must test b_Thumb
  // before using them. The length and arrow size are filled in either way.
  int i_Length = 0;
  int i_Arrow = 0;
  bool b_Thumb = false;
  int i_ThumbStart = 0;
  int i_ThumbLength = 0;
  int i_Free = 0;  // the track less the thumb: where the thumb can go
};

// Hit testing, dragging, painting and GetScrollBarInfo all measure through here, so they agree on
// where each part lies. Example: length 200, thickness 16, range 0..100, page 10, position 50. The
// arrows take 16 each and the track 168; the thumb is 168 * 10 / 101 = 16, the free track 152, and
// the thumb starts at 16 + 152 * 50 / 91 = 99.
st_BarLayout so_Layout(const st_Window& o_Window, int i_Bar, const RECT& so_Rect)
{
  const st_ScrollBar& o_Bar = o_Window.ao_Bars[i_Bar];
  st_BarLayout o_Layout;
  const int i_Thickness = i_Bar == SB_VERT ? so_Rect.right - so_Rect.left : so_Rect.bottom - so_Rect.top;
  o_Layout.i_Length = i_Bar == SB_VERT ? so_Rect.bottom - so_Rect.top : so_Rect.right - so_Rect.left;
  o_Layout.i_Arrow = std::min(i_Thickness, o_Layout.i_Length / 2);
  const int i_Track = o_Layout.i_Length - 2 * o_Layout.i_Arrow;
  const int64_t i_Span = i_TopPos(o_Bar) - o_Bar.i_Min;
  // A zero span means only one position is possible. Leaving here also keeps the division by
  // i_Span below from dividing by zero.
  if (o_Bar.b_Disabled || i_Span <= 0 || i_Track <= 0)
    return o_Layout;
  const int64_t i_Range = static_cast<int64_t>(o_Bar.i_Max) - o_Bar.i_Min + 1;
  int64_t i_Thumb = i_Thickness;
  if (o_Bar.n_Page > 0)
    i_Thumb = std::max<int64_t>(i_Track * static_cast<int64_t>(o_Bar.n_Page) / i_Range, i_Thickness / 2);
  // On a very short bar the minimum thumb may not fit; the bar then keeps its arrows and has no
  // thumb.
  if (i_Thumb > i_Track)
    return o_Layout;
  o_Layout.b_Thumb = true;
  o_Layout.i_ThumbLength = static_cast<int>(i_Thumb);
  o_Layout.i_Free = i_Track - o_Layout.i_ThumbLength;
  // During a drag the thumb is placed by the tracked position, since i_Pos stays put until the
  // window sets it. Otherwise the picture would not follow the pointer.
  const int64_t i_Shown = so_Input().so_Track.h_Window == o_Window.h_Self && so_Input().so_Track.i_Bar == i_Bar &&
                              so_Input().so_Track.i_Part == e_PartThumb
                            ? o_Bar.i_TrackPos
                            : o_Bar.i_Pos;
  o_Layout.i_ThumbStart = o_Layout.i_Arrow + static_cast<int>(o_Layout.i_Free * (i_Shown - o_Bar.i_Min) / i_Span);
  return o_Layout;
}

// A point's place along a bar, from the bar's start (client coordinates).
int i_Along(int i_Bar, const RECT& so_Rect, POINT so_Client)
{
  return i_Bar == SB_VERT ? so_Client.y - so_Rect.top : so_Client.x - so_Rect.left;
}

// The position is cut to 16 bits: 70000 arrives as 4464. The window's procedure runs before
// SendMessageW returns and may destroy the window or change its bars, so look the window up again
// before using it afterwards.
void v_SendScroll(HWND h_Window, int i_Bar, WORD n_Code, int i_Pos)
{
  SendMessageW(h_Window, i_Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
               static_cast<WPARAM>(MAKELPARAM(n_Code, static_cast<WORD>(i_Pos))), 0);
}

// A held arrow or page area repeats its code, after a delay, while the
// pointer stays on it (a page area stops when the thumb reaches the
// pointer).
constexpr UINT sn_RepeatDelay = 400;
constexpr UINT sn_RepeatPeriod = 50;
// Indexed by the part, so the order must match the values of the e_Part constants. The thumb's
// entry only holds its place: a drag starts no timer and v_BarMove sends its code.
constexpr WORD san_PartCodes[] = {SB_LINEUP, SB_PAGEUP, SB_THUMBTRACK, SB_PAGEDOWN, SB_LINEDOWN};

// Ticks every sn_RepeatPeriod from the press on, and lets the ticks of the first sn_RepeatDelay
// pass without a message. The track is copied because handling the message may change it.
void CALLBACK v_Repeat(HWND, UINT, UINT_PTR n_Timer, DWORD)
{
  const st_BarTrack o_Track = so_Input().so_Track;
  st_Window* pso_Window = pso_Peek(o_Track.h_Window);
  // A tick can belong to a press that has ended or been replaced, or its window may be gone; such
  // a timer ends itself here.
  if (pso_Window == nullptr || o_Track.n_Repeat != n_Timer)
  {
    KillTimer(nullptr, n_Timer);
    return;
  }
  // Unsigned subtraction stays right when the tick count wraps: pressed at 0xFFFFFF00 and now
  // 0x100 gives 512 ms.
  if (GetTickCount() - o_Track.n_Pressed < sn_RepeatDelay)
    return;
  const POINT so_Origin = so_ClientOrigin(o_Track.h_Window);
  const POINT so_Pointer = so_Input().so_Pointer;
  int i_Bar = 0;
  int i_Part = e_PartNone;
  // The part is found anew at each tick, since scrolling may have moved the thumb under a still
  // pointer. A miss sends nothing but keeps the timer, so the repeat resumes when the pointer is
  // over the pressed part again.
  if (b_BarHit(*pso_Window, POINT{so_Pointer.x - so_Origin.x, so_Pointer.y - so_Origin.y}, &i_Bar, &i_Part) &&
      i_Bar == o_Track.i_Bar && i_Part == o_Track.i_Part)
    v_SendScroll(o_Track.h_Window, i_Bar, san_PartCodes[i_Part], pso_Window->ao_Bars[i_Bar].i_Pos);
}

QColor o_SysColour(int i_Index)
{
  // A COLORREF keeps red in its low byte, unlike Qt's packed colours, so the channels are taken
  // out one by one.
  const COLORREF n_Colour = GetSysColor(i_Index);
  return QColor(GetRValue(n_Colour), GetGValue(n_Colour), GetBValue(n_Colour));
}

// A raised button face, with an arrow when e_Arrow is not PE_CustomBase.
void v_PaintButton(QPainter& o_Painter, const QRect& o_Rect, QStyle::PrimitiveElement e_Arrow, bool b_Enabled)
{
  QStyle* pco_Style = QApplication::style();
  QStyleOption o_Option;
  o_Option.rect = o_Rect;
  o_Option.state = QStyle::State_Raised | (b_Enabled ? QStyle::State_Enabled : QStyle::State_None);
  o_Option.palette.setColor(QPalette::Button, o_SysColour(COLOR_BTNFACE));
  o_Option.palette.setColor(QPalette::ButtonText, o_SysColour(b_Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  o_Option.palette.setColor(QPalette::WindowText, o_SysColour(b_Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // The plain face goes down first, so the button has its colour even when there is no style to
  // draw the bevel.
  o_Painter.fillRect(o_Rect, o_SysColour(COLOR_BTNFACE));
  if (pco_Style == nullptr)
    return;
  pco_Style->drawPrimitive(QStyle::PE_PanelButtonBevel, &o_Option, &o_Painter);
  if (e_Arrow != QStyle::PE_CustomBase)
  {
    // The arrow is inset by 3 pixels on each side to stay clear of the bevel: a 16 by 16 button
    // leaves it 10 by 10.
    o_Option.rect = o_Rect.adjusted(3, 3, -3, -3);
    pco_Style->drawPrimitive(e_Arrow, &o_Option, &o_Painter);
  }
}
}  // namespace

// The rectangle is in client coordinates but lies just outside the client area. With a 300 by 200
// client and a width of 16, the vertical bar is 300..316 by 0..200. When the style bit is off the
// answer is false and *pso_Rect is left as it was.
bool b_BarRect(const st_Window& o_Window, int i_Bar, RECT* pso_Rect)
{
  if ((o_Window.n_Style & n_BarStyle(i_Bar)) == 0)
    return false;
  const RECT so_Client = so_ClientRect(o_Window);
  if (i_Bar == SB_VERT)
    *pso_Rect = RECT{so_Client.right, 0, so_Client.right + GetSystemMetrics(SM_CXVSCROLL), so_Client.bottom};
  else
    *pso_Rect = RECT{0, so_Client.bottom, so_Client.right, so_Client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return true;
}

// Answers true for every point on a shown bar, even where no part can be used; the part is then
// e_PartNone. The outputs are written only when the answer is true. Right and bottom edges do not
// belong to the bar.
bool b_BarHit(const st_Window& o_Window, POINT so_Client, int* pi_Bar, int* pi_Part)
{
  for (int i_Bar : {SB_VERT, SB_HORZ})
  {
    RECT so_Rect;
    if (!b_BarRect(o_Window, i_Bar, &so_Rect) || so_Client.x < so_Rect.left || so_Client.x >= so_Rect.right ||
        so_Client.y < so_Rect.top || so_Client.y >= so_Rect.bottom)
      continue;
    const st_BarLayout o_Layout = so_Layout(o_Window, i_Bar, so_Rect);
    const int i_At = i_Along(i_Bar, so_Rect, so_Client);
    *pi_Bar = i_Bar;
    // The tests run from the bar's start to its end, each relying on those before it. In
    // so_Layout's example 0..15 is the first arrow, 16..98 page up, 99..114 the thumb, 115..183
    // page down and 184..199 the last arrow.
    if (o_Window.ao_Bars[i_Bar].b_Disabled)
      *pi_Part = e_PartNone;
    else if (i_At < o_Layout.i_Arrow)
      *pi_Part = e_PartLineUp;
    else if (i_At >= o_Layout.i_Length - o_Layout.i_Arrow)
      *pi_Part = e_PartLineDown;
    else if (!o_Layout.b_Thumb)
      *pi_Part = e_PartNone;
    else if (i_At < o_Layout.i_ThumbStart)
      *pi_Part = e_PartPageUp;
    else if (i_At < o_Layout.i_ThumbStart + o_Layout.i_ThumbLength)
      *pi_Part = e_PartThumb;
    else
      *pi_Part = e_PartPageDown;
    return true;
  }
  return false;
}

// Begins the press that v_Repeat, v_BarMove and v_BarRelease carry on through so_Input().so_Track.
// Nothing is recorded for e_PartNone or a bar that is not shown.
void v_BarPress(HWND h_Window, int i_Bar, int i_Part, POINT so_Client)
{
  st_Window* pso_Window = pso_Peek(h_Window);
  RECT so_Rect;
  if (pso_Window == nullptr || i_Part == e_PartNone || !b_BarRect(*pso_Window, i_Bar, &so_Rect))
    return;
  st_BarTrack& o_Track = so_Input().so_Track;
  // Measured before o_Track is replaced: once the track names the thumb, so_Layout places it by
  // i_TrackPos, which is set only further down.
  const st_BarLayout o_Layout = so_Layout(*pso_Window, i_Bar, so_Rect);
  o_Track =
    st_BarTrack{h_Window, i_Bar, i_Part, i_Along(i_Bar, so_Rect, so_Client) - o_Layout.i_ThumbStart, GetTickCount(), 0};
  st_ScrollBar& o_Bar = pso_Window->ao_Bars[i_Bar];
  o_Bar.i_TrackPos = o_Bar.i_Pos;
  if (i_Part == e_PartThumb)
    return;
  // The timer's id is stored before the first message goes out, so that a release handled during
  // that message can find the timer and stop it.
  o_Track.n_Repeat = SetTimer(nullptr, 0, sn_RepeatPeriod, v_Repeat);
  v_SendScroll(h_Window, i_Bar, san_PartCodes[i_Part], o_Bar.i_Pos);
}

// Turns the pointer's place back into a position, the reverse of so_Layout. Only a thumb drag
// reacts to movement; held arrows and page areas are served by v_Repeat.
void v_BarMove(POINT so_Screen)
{
  const st_BarTrack o_Track = so_Input().so_Track;
  st_Window* pso_Window = pso_Peek(o_Track.h_Window);
  RECT so_Rect;
  if (pso_Window == nullptr || o_Track.i_Part != e_PartThumb || !b_BarRect(*pso_Window, o_Track.i_Bar, &so_Rect))
    return;
  const st_BarLayout o_Layout = so_Layout(*pso_Window, o_Track.i_Bar, so_Rect);
  // A thumb that fills the whole track cannot move, and i_Free is a divisor below.
  if (!o_Layout.b_Thumb || o_Layout.i_Free <= 0)
    return;
  const POINT so_Origin = so_ClientOrigin(o_Track.h_Window);
  const POINT so_Client{so_Screen.x - so_Origin.x, so_Screen.y - so_Origin.y};
  // Taking off i_Grab keeps the thumb from jumping to the pointer: the spot that was pressed stays
  // under it. The clamp holds the thumb between the arrows when the pointer goes past them.
  const int i_Start = std::clamp(i_Along(o_Track.i_Bar, so_Rect, so_Client) - o_Track.i_Grab, o_Layout.i_Arrow,
                                 o_Layout.i_Arrow + o_Layout.i_Free);
  st_ScrollBar& o_Bar = pso_Window->ao_Bars[o_Track.i_Bar];
  // With an arrow of 16, a free track of 152 and a span of 91, a thumb start of 100 gives (2 * 84
  // * 91 + 152) / 304 = 50. The far end, 168, gives exactly the top position 91.
  const int64_t i_Span = i_TopPos(o_Bar) - o_Bar.i_Min;
  // Rounded to the nearest position.
  const int64_t i_Pos =
    o_Bar.i_Min + (2 * (i_Start - o_Layout.i_Arrow) * i_Span + o_Layout.i_Free) / (2 * o_Layout.i_Free);
  // Movement too small to reach another position sends no message.
  if (i_Pos == o_Bar.i_TrackPos)
    return;
  // Stored before the message is sent, so that a window asking for SIF_TRACKPOS while handling it
  // gets the new position in full. i_Pos is left for the window to set.
  o_Bar.i_TrackPos = i_Clamped(o_Bar, i_Pos);
  v_Redraw(*pso_Window);
  v_SendScroll(o_Track.h_Window, o_Track.i_Bar, SB_THUMBTRACK, o_Bar.i_TrackPos);
}

// Ends a press of any part. A thumb drag first reports its final place; then the track is cleared,
// the timer stopped and SB_ENDSCROLL sent.
void v_BarRelease()
{
  const st_BarTrack o_Track = so_Input().so_Track;
  st_Window* pso_Window = pso_Peek(o_Track.h_Window);
  if (pso_Window != nullptr && o_Track.i_Part == e_PartThumb)
  {
    // The track position still answers while the window takes the thumb's
    // final place.
    const int i_Pos = pso_Window->ao_Bars[o_Track.i_Bar].i_TrackPos;
    v_SendScroll(o_Track.h_Window, o_Track.i_Bar, SB_THUMBPOSITION, i_Pos);
  }
  // Cleared even if the window has gone, so no press outlives it. From here so_Layout uses i_Pos
  // again: if the window did not take the new position, the thumb returns to the old one.
  so_Input().so_Track = st_BarTrack{};
  if (o_Track.n_Repeat != 0)
    KillTimer(nullptr, o_Track.n_Repeat);
  // The window is looked up again because handling SB_THUMBPOSITION may have destroyed it.
  if (pso_Peek(o_Track.h_Window) == nullptr)
    return;
  v_Redraw(*pso_Peek(o_Track.h_Window));
  v_SendScroll(o_Track.h_Window, o_Track.i_Bar, SB_ENDSCROLL, 0);
}

// The offsets carry client coordinates over to those of the painter.
void v_PaintScrollBars(QPainter& o_Painter, const st_Window& o_Window, int i_OffsetX, int i_OffsetY)
{
  RECT so_Bars[2];
  // The order of the entries matters: both arrays are indexed by SB_HORZ (0) and SB_VERT (1).
  const bool ab_Shown[2] = {b_BarRect(o_Window, SB_HORZ, &so_Bars[SB_HORZ]),
                            b_BarRect(o_Window, SB_VERT, &so_Bars[SB_VERT])};
  for (int i_Bar : {SB_HORZ, SB_VERT})
  {
    if (!ab_Shown[i_Bar])
      continue;
    const RECT& so_Rect = so_Bars[i_Bar];
    const QRect o_Bar = QRect(so_Rect.left, so_Rect.top, so_Rect.right - so_Rect.left, so_Rect.bottom - so_Rect.top)
                          .translated(i_OffsetX, i_OffsetY);
    o_Painter.fillRect(o_Bar, o_SysColour(COLOR_SCROLLBAR));
    const st_BarLayout o_Layout = so_Layout(o_Window, i_Bar, so_Rect);
    const bool b_Vertical = i_Bar == SB_VERT;
    // Only the arrows need a disabled look, since so_Layout gives a disabled bar no thumb.
    const bool b_Enabled = !o_Window.ao_Bars[i_Bar].b_Disabled;
    // A span [from, from + length) along the bar as a rectangle.
    auto o_Span = [&](int i_From, int i_Length) {
      return b_Vertical ? QRect(o_Bar.left(), o_Bar.top() + i_From, o_Bar.width(), i_Length)
                        : QRect(o_Bar.left() + i_From, o_Bar.top(), i_Length, o_Bar.height());
    };
    v_PaintButton(o_Painter, o_Span(0, o_Layout.i_Arrow),
                  b_Vertical ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowLeft, b_Enabled);
    v_PaintButton(o_Painter, o_Span(o_Layout.i_Length - o_Layout.i_Arrow, o_Layout.i_Arrow),
                  b_Vertical ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, b_Enabled);
    if (o_Layout.b_Thumb)
      v_PaintButton(o_Painter, o_Span(o_Layout.i_ThumbStart, o_Layout.i_ThumbLength), QStyle::PE_CustomBase, true);
  }
  // The vertical bar stops at the client's bottom and the horizontal one at its right edge, so
  // with both shown neither covers the corner between them.
  if (ab_Shown[SB_HORZ] && ab_Shown[SB_VERT])
    o_Painter.fillRect(QRect(so_Bars[SB_VERT].left + i_OffsetX, so_Bars[SB_HORZ].top + i_OffsetY,
                             so_Bars[SB_VERT].right - so_Bars[SB_VERT].left,
                             so_Bars[SB_HORZ].bottom - so_Bars[SB_HORZ].top),
                       o_SysColour(COLOR_BTNFACE));
}
}  // namespace qlx_win32

using namespace qlx_win32;

// The range is applied before the page and the page before the position, as each is limited by the
// one before. Fields not named in fMask keep their values. A refused call answers 0, which can
// also be a valid position.
int SetScrollInfo(HWND h_Window, int i_Bar, const SCROLLINFO* pso_Info, BOOL b_Redraw)
{
  st_Window* pso_Window = pso_BarWindow(h_Window, i_Bar);
  if (pso_Window == nullptr || pso_Info == nullptr)
    return 0;
  st_ScrollBar& o_Bar = pso_Window->ao_Bars[i_Bar];
  if ((pso_Info->fMask & SIF_RANGE) != 0)
  {
    o_Bar.i_Min = pso_Info->nMin;
    // A maximum below the minimum is raised to it, which leaves a range of one position.
    o_Bar.i_Max = std::max(pso_Info->nMax, pso_Info->nMin);
  }
  // The page is capped at the number of positions: 500 on 0..100 becomes 101.
  if ((pso_Info->fMask & SIF_PAGE) != 0)
    o_Bar.n_Page =
      static_cast<UINT>(std::min<int64_t>(pso_Info->nPage, static_cast<int64_t>(o_Bar.i_Max) - o_Bar.i_Min + 1));
  if ((pso_Info->fMask & SIF_POS) != 0)
    o_Bar.i_Pos = pso_Info->nPos;
  // Done on every call, not only with SIF_POS, since a new range or page can lower the top
  // position. On 0..100 at position 91, raising the page from 10 to 50 moves the position to 51.
  o_Bar.i_Pos = i_Clamped(o_Bar, o_Bar.i_Pos);
  // Copied now because v_ShowBars may run window code, after which o_Bar may no longer exist.
  const int i_Pos = o_Bar.i_Pos;
  // Setting only the position does not alter visibility, so a bar hidden by ShowScrollBar stays
  // hidden while its position changes.
  if ((pso_Info->fMask & (SIF_RANGE | SIF_PAGE)) != 0)
  {
    // A range worth a bar shows it; one that is not hides it, or leaves it
    // disabled when the caller asks so.
    const bool b_Need = b_Needed(o_Bar);
    const bool b_KeepDisabled = !b_Need && (pso_Info->fMask & SIF_DISABLENOSCROLL) != 0;
    // Set before the bar is shown, so that anything run by the frame change already sees the right
    // state.
    o_Bar.b_Disabled = b_KeepDisabled;
    v_ShowBars(h_Window, n_BarStyle(i_Bar), b_Need || b_KeepDisabled);
  }
  if (b_Redraw)
    if (st_Window* pso_Live = pso_Peek(h_Window))
      v_Redraw(*pso_Live);
  return i_Pos;
}

// Writes only the fields named in fMask and leaves the others as the caller had them.
BOOL GetScrollInfo(HWND h_Window, int i_Bar, SCROLLINFO* pso_Info)
{
  st_Window* pso_Window = pso_BarWindow(h_Window, i_Bar);
  if (pso_Window == nullptr || pso_Info == nullptr)
    return FALSE;
  const st_ScrollBar& o_Bar = pso_Window->ao_Bars[i_Bar];
  const st_BarTrack& o_Track = so_Input().so_Track;
  if ((pso_Info->fMask & SIF_RANGE) != 0)
  {
    pso_Info->nMin = o_Bar.i_Min;
    pso_Info->nMax = o_Bar.i_Max;
  }
  if ((pso_Info->fMask & SIF_PAGE) != 0)
    pso_Info->nPage = o_Bar.n_Page;
  if ((pso_Info->fMask & SIF_POS) != 0)
    pso_Info->nPos = o_Bar.i_Pos;
  // The same test as in so_Layout, so the answer matches the thumb on screen.
  if ((pso_Info->fMask & SIF_TRACKPOS) != 0)
    pso_Info->nTrackPos = o_Track.h_Window == h_Window && o_Track.i_Bar == i_Bar && o_Track.i_Part == e_PartThumb
                            ? o_Bar.i_TrackPos
                            : o_Bar.i_Pos;
  return TRUE;
}

int SetScrollPos(HWND h_Window, int i_Bar, int i_Pos, BOOL b_Redraw)
{
  st_Window* pso_Window = pso_BarWindow(h_Window, i_Bar);
  if (pso_Window == nullptr)
    return 0;
  // Read before the call below overwrites it. The new position is limited there to what the range
  // and page allow.
  const int i_Old = pso_Window->ao_Bars[i_Bar].i_Pos;
  SCROLLINFO so_Info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, i_Pos, 0};
  SetScrollInfo(h_Window, i_Bar, &so_Info, b_Redraw);
  return i_Old;
}

// Gives the position the window last set, not the one being dragged; that one comes from
// GetScrollInfo with SIF_TRACKPOS.
int GetScrollPos(HWND h_Window, int i_Bar)
{
  st_Window* pso_Window = pso_BarWindow(h_Window, i_Bar);
  return pso_Window != nullptr ? pso_Window->ao_Bars[i_Bar].i_Pos : 0;
}

BOOL SetScrollRange(HWND h_Window, int i_Bar, int i_Min, int i_Max, BOOL b_Redraw)
{
  // Checked here because the answer of SetScrollInfo is a position, which cannot tell failure from
  // 0.
  if (pso_BarWindow(h_Window, i_Bar) == nullptr)
    return FALSE;
  // The page is kept, the position is clamped to the new range, and the bar may appear or vanish
  // as a result.
  SCROLLINFO so_Info{sizeof(SCROLLINFO), SIF_RANGE, i_Min, i_Max, 0, 0, 0};
  SetScrollInfo(h_Window, i_Bar, &so_Info, b_Redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND h_Window, int i_Bar, int* pi_Min, int* pi_Max)
{
  st_Window* pso_Window = pso_BarWindow(h_Window, i_Bar);
  if (pso_Window == nullptr || pi_Min == nullptr || pi_Max == nullptr)
    return FALSE;
  *pi_Min = pso_Window->ao_Bars[i_Bar].i_Min;
  *pi_Max = pso_Window->ao_Bars[i_Bar].i_Max;
  return TRUE;
}

// Changes only the style bits; range, page, position and the disabled state are kept. A later
// SetScrollInfo with a range or page decides the visibility afresh.
BOOL ShowScrollBar(HWND h_Window, int i_Bar, BOOL b_Show)
{
  // pso_BarWindow would refuse SB_BOTH, so the window is looked up directly and the switch judges
  // the index.
  if (pso_Find(h_Window) == nullptr)
    return FALSE;
  DWORD n_Styles = 0;
  switch (i_Bar)
  {
  case SB_HORZ:
    n_Styles = WS_HSCROLL;
    break;
  case SB_VERT:
    n_Styles = WS_VSCROLL;
    break;
  case SB_BOTH:
    n_Styles = WS_HSCROLL | WS_VSCROLL;
    break;
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  v_ShowBars(h_Window, n_Styles, b_Show != FALSE);
  return TRUE;
}

BOOL GetScrollBarInfo(HWND h_Window, LONG i_Object, SCROLLBARINFO* pso_Info)
{
  // Any other object id becomes -1, which pso_BarWindow refuses with ERROR_INVALID_PARAMETER.
  const int i_Bar = i_Object == OBJID_VSCROLL ? SB_VERT : i_Object == OBJID_HSCROLL ? SB_HORZ : -1;
  st_Window* pso_Window = pso_BarWindow(h_Window, i_Bar);
  if (pso_Window == nullptr || pso_Info == nullptr)
    return FALSE;
  *pso_Info = SCROLLBARINFO{sizeof(SCROLLBARINFO), RECT{}, 0, 0, 0, 0, {}};
  RECT so_Rect{};
  // A hidden bar is a valid answer, not a failure: its rectangle and sizes stay zero.
  if (!b_BarRect(*pso_Window, i_Bar, &so_Rect))
  {
    pso_Info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
    return TRUE;
  }
  const st_BarLayout o_Layout = so_Layout(*pso_Window, i_Bar, so_Rect);
  const POINT so_Origin = so_ClientOrigin(h_Window);
  // Only the rectangle is moved to screen coordinates. The thumb's ends stay relative to the bar's
  // start, 99 and 115 in so_Layout's example.
  pso_Info->rcScrollBar = RECT{so_Rect.left + so_Origin.x, so_Rect.top + so_Origin.y, so_Rect.right + so_Origin.x,
                               so_Rect.bottom + so_Origin.y};
  pso_Info->dxyLineButton = o_Layout.i_Arrow;
  pso_Info->xyThumbTop = o_Layout.b_Thumb ? o_Layout.i_ThumbStart : 0;
  pso_Info->xyThumbBottom = o_Layout.b_Thumb ? o_Layout.i_ThumbStart + o_Layout.i_ThumbLength : 0;
  if (pso_Window->ao_Bars[i_Bar].b_Disabled)
    pso_Info->rgstate[0] = STATE_SYSTEM_UNAVAILABLE;
  return TRUE;
}

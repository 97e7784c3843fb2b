// The multi-font window: painting with the scroll bar, scrolling, the caret
// and the selection, and copying.
#include "Foundation/Interface/MultiFont/MultiFontWindow.h"

#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/OS.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/SystemTables.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

// Lays a scrollable, selectable window over the multi-font layout, which does the formatting,
// point location and drawing. Content, size and zoom changes go to the layout first; painting then
// runs through v_Update, which also decides whether the vertical scroll bar is needed. Mouse and
// key handling share one caret state (client point, line, field, offset, bracket): b_Locate turns
// a point into that state, and v_UpdateMark spans the selection mark between a fixed anchor and
// the caret. The caret pointers refer to layout objects, so they are dropped when the content is
// reset or a mark disappears.
QLX_DEFINE_CLASS_POOL(CT_MultiFontWindow, 8)

namespace
{
// GetKeyState reports a held key in the high bit of a SHORT, hence the test for a negative value.
// It gives the state belonging to the message being handled, not the key's physical state at this
// instant.
bool sb_KeyDown(int i_Key)
{
  return GetKeyState(i_Key) < 0;
}

// An empty rectangle adds nothing, so callers can pass {0,0,0,0} for "no old selection". Joined
// with {40,10,90,30} it yields {40,10,90,30}; a plain min/max would stretch the repaint to the
// window's origin.
RECT so_Union(const RECT& a, const RECT& b)
{
  if (a.left >= a.right || a.top >= a.bottom)
    return b;
  if (b.left >= b.right || b.top >= b.bottom)
    return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}
}  // namespace

CT_MultiFontWindow::CT_MultiFontWindow()
{
  v_SetMarkGoneHook(&sv_MarkGone, this);
}

// The layout calls this with the window as context. A null mark matches whatever is held, so
// selection and bracket are both dropped. The offsets may stay, since the null field pointers
// already say that there is no range.
void CT_MultiFontWindow::sv_MarkGone(void* pv_Context, const void* pv_Mark)
{
  auto* pco = static_cast<CT_MultiFontWindow*>(pv_Context);
  if (pco->m_pv_Selection && (!pv_Mark || pv_Mark == pco->m_pv_Selection))
  {
    pco->m_pv_Selection = nullptr;
    pco->m_pv_FromField = pco->m_pv_UptoField = pco->m_pv_AnchorField = nullptr;
  }
  if (pco->m_pv_CaretBracket && (!pv_Mark || pv_Mark == pco->m_pv_CaretBracket))
    pco->m_pv_CaretBracket = nullptr;
}

// Clears this object's pointers without touching the layout's marks, so it suits content that is
// about to be reset. The point m_so_Caret is kept; a null caret line makes dragging, word marking
// and keys do nothing until a point is located again.
void CT_MultiFontWindow::v_ForgetCaret()
{
  m_pv_CaretLine = m_pv_CaretField = m_pv_CaretBracket = nullptr;
  m_n_CaretOffset = 0;
  m_pv_Selection = m_pv_AnchorField = m_pv_FromField = m_pv_UptoField = nullptr;
  m_n_AnchorOffset = m_n_FromOffset = m_n_UptoOffset = 0;
}

void CT_MultiFontWindow::v_InitWindow(HWND h_Window, bool b_ScrollBar, bool b_Interactive)
{
  m_h_Window = h_Window;
  m_b_Interactive = b_Interactive;
  m_b_ScrollBarAllowed = b_ScrollBar;
  if (b_ScrollBar)
  {
    m_b_ScrollBarShown = m_b_ScrollBarPending = false;
    m_i_ScrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
    m_i_ScrollBarHeight = GetSystemMetrics(SM_CYHSCROLL);
  }
}

void CT_MultiFontWindow::v_Set(HDC, bool b_ResetFormatting)
{
  // Must precede the layout's reset: afterwards the caret and selection pointers could refer to
  // lines and fields that are gone.
  v_ForgetCaret();
  CT_MultiFontLayout::v_Set(b_ResetFormatting);
}

void CT_MultiFontWindow::v_Size(HDC h_DC, unsigned n_Width, unsigned n_Height)
{
  CT_MultiFontLayout::v_Size(n_Width, n_Height);
  v_Refresh(h_DC);
}

void CT_MultiFontWindow::v_Zoom(HDC h_DC, unsigned n_Percent)
{
  CT_MultiFontLayout::v_Zoom(h_DC, n_Percent);
  v_Refresh(h_DC);
}

void CT_MultiFontWindow::v_Refresh(HDC h_DC)
{
  const RECT so{0, 0, static_cast<LONG>(n_GetOutputWidth()), static_cast<LONG>(n_GetOutputHeight())};
  v_Update(h_DC, &so);
}

void CT_MultiFontWindow::v_SetScrollBar(bool b_Show)
{
  // Raised before ShowScrollBar because that call changes the client area and can send WM_SIZE
  // before it returns. An update reached from there then skips the scroll bar decision instead of
  // recursing into it. The caller lowers the flag afterwards.
  m_b_ScrollBarPending = true;
  ShowScrollBar(m_h_Window, SB_VERT, b_Show);
  m_b_ScrollBarShown = b_Show;
}

// Decides on the scroll bar by formatting at the full width first, as if there were none, and
// again at the reduced width if the text is too tall. With an output width of 283 and a 17 pixel
// bar shown, it tries 300, then 283. When the bar appears or disappears the client width changes,
// so the call ends without drawing or validating the caller's rectangle.
void CT_MultiFontWindow::v_Update(HDC h_DC, const RECT* pso_Rect)
{
  if (b_ToFormat() && m_b_ScrollBarAllowed && !m_b_ScrollBarPending)
  {
    const unsigned n_Height = n_GetOutputHeight();
    const unsigned n_FullWidth =
      n_GetOutputWidth() + (m_b_ScrollBarShown ? static_cast<unsigned>(m_i_ScrollBarWidth) : 0);
    void* pv_TopLeft = nullptr;
    unsigned n_TopLeftOffset = 0;
    // Remembered as field and offset, not as a y position, because formatting at another width
    // moves the line breaks and with them the y positions.
    v_GetTopLeftField(&pv_TopLeft, &n_TopLeftOffset);
    CT_MultiFontLayout::v_Size(n_FullWidth, n_Height);
    v_Format(h_DC);
    if (n_GetYTotal() > n_Height)
    {
      const bool b_WasShown = m_b_ScrollBarShown;
      // The std::min keeps the unsigned subtraction from wrapping when the window is narrower than
      // the bar; the width is then 0.
      CT_MultiFontLayout::v_Size(
        n_FullWidth - std::min<unsigned>(n_FullWidth, static_cast<unsigned>(m_i_ScrollBarWidth)), n_Height);
      v_Format(h_DC);
      unsigned n_YOffset = 0;
      // Keep the text that was at the top there.
      if (b_WasShown && pv_TopLeft)
        n_YOffset = std::min(n_GetFieldYTotal(pv_TopLeft, n_TopLeftOffset), n_GetYTotal() - n_Height);
      v_SetYOffset(n_YOffset);
      v_SetBoundings();
      // Set before SetScrollInfo, so that an update re-entered while the bar is coming up does not
      // start formatting again.
      m_b_ScrollBarPending = !b_WasShown;
      // Windows limits the thumb to nMax - nPage + 1. For a text of 1000 in a window of 300 the
      // range is 0 to 999 and the page 300, which gives 700, exactly the last offset that still
      // fills the window.
      SCROLLINFO so{sizeof(SCROLLINFO),
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    static_cast<int>(n_GetYTotal() - 1),
                    n_Height,
                    static_cast<int>(n_YOffset / m_n_ScrollScale),
                    0};
      SetScrollInfo(m_h_Window, SB_VERT, &so, TRUE);
      if (!b_WasShown)
      {
        v_SetScrollBar(true);
        m_b_ScrollBarPending = false;
        return;
      }
    }
    else
    {
      v_SetYOffset(0);
      if (m_b_ScrollBarShown)
      {
        v_SetScrollBar(false);
        m_b_ScrollBarPending = false;
        return;
      }
    }
  }
  v_Draw(h_DC, pso_Rect);
  // Drawing may be started outside WM_PAINT, so the drawn area is validated here to spare a second
  // paint of the same content.
  if (m_h_Window)
    ValidateRect(m_h_Window, pso_Rect);
}

// Computes a new top offset y in 64 bits, stores it and moves the thumb, but does not redraw; the
// caller refreshes. The result is false for an unknown code and true otherwise, even if the offset
// did not change. Branches that assign nothing leave y at 0, the top of the text.
bool CT_MultiFontWindow::b_Scroll(HDC, unsigned short n_Code, unsigned n_Position)
{
  v_SetBoundings();
  const int64_t i_Height = n_GetOutputHeight(), i_Total = n_GetYTotal(), i_Offset = n_GetYOffset();
  const int64_t i_Bottom = std::max<int64_t>(i_Total - i_Height, 0);
  const CT_MFL_Line* pcco_Top = pcco_GetTopLine();
  const CT_MFL_Line* pcco_BottomLine = pcco_GetBottomLine();
  int64_t y = 0;
  switch (n_Code)
  {
  case SB_LINEUP:
  {
    // A top line that is cut off is first shown whole; otherwise the line above comes in. At
    // offset 50, a top line starting at 40 gives y = 40, while one starting at 50 gives the start
    // of the line above it.
    const CT_MFL_Line* pcco_Above = pcco_Top ? pcco_GetPreviousLine(pcco_Top) : nullptr;
    if (pcco_Above)
      y = n_LineTop(pcco_Top) < i_Offset ? n_LineTop(pcco_Top) : n_LineTop(pcco_Above);
    break;
  }
  case SB_LINEDOWN:
  {
    // Without a line below, as far down as the text goes: never above 0 when it fits.
    const CT_MFL_Line* pcco_Below = pcco_BottomLine ? pcco_GetNextLine(pcco_BottomLine) : nullptr;
    // Aligns a line's lower edge with the window's. With offset 50 and height 100, a bottom line
    // ending at 150 is fully visible, so the next one, ending at 170, gives y = 70. A bottom line
    // ending at 160 is cut off and is completed first with y = 60.
    if (!pcco_Below)
      y = i_Bottom;
    else if (n_LineBottom(pcco_BottomLine) <= i_Offset + i_Height)
      y = std::max<int64_t>(n_LineBottom(pcco_Below) - i_Height, 0);
    else
      y = std::max<int64_t>(n_LineBottom(pcco_BottomLine) - i_Height, 0);
    break;
  }
  case SB_PAGEUP:
    // The old top line becomes the last one, so a line of context remains. With height 100 and a
    // top line ending at 260, y is 161. Near the start of the text y stays 0.
    if (pcco_Top && n_LineBottom(pcco_Top) + 2 > i_Height)
      y = std::max<int64_t>(n_LineBottom(pcco_Top) - i_Height + 1, 0);
    break;
  case SB_PAGEDOWN:
    // The old bottom line becomes the first one, one pixel below the edge. With total 1000 and
    // height 100, a bottom line at 280 gives y = 279; one at 920 would run past the end, so y
    // becomes 900.
    if (!pcco_BottomLine || n_LineTop(pcco_BottomLine) + i_Height - 1 >= i_Total + 1)
      y = i_Bottom;
    else
      y = std::max<int64_t>(int64_t{n_LineTop(pcco_BottomLine)} - 1, 0);
    break;
  case SB_THUMBPOSITION:
  {
    // The message carries 16 bits of the position; the bar keeps all 32.
    SCROLLINFO so{sizeof(SCROLLINFO), SIF_TRACKPOS | SIF_RANGE, 0, 0, 0, 0, 0};
    // A thumb position of 70000 would arrive as 4464 in 16 bits, so for ranges beyond 0xFFFF the
    // position is read back from the bar.
    if (m_h_Window && GetScrollInfo(m_h_Window, SB_VERT, &so) && so.nMax - so.nMin > 0xFFFF)
      n_Position = static_cast<unsigned>(so.nTrackPos);
    y = std::min<int64_t>(int64_t{n_Position} * m_n_ScrollScale, i_Bottom);
    break;
  }
  case SB_TOP:
    y = 0;
    break;
  case SB_BOTTOM:
    y = i_Bottom;
    break;
  default:
    return false;
  }
  v_SetYOffset(static_cast<unsigned>(y));
  v_SetBoundings();
  if (m_h_Window)
    SetScrollPos(m_h_Window, SB_VERT, static_cast<int>(y / m_n_ScrollScale), TRUE);
  return true;
}

// Moves the mouse pointer itself to the caret, which is kept in client coordinates and therefore
// converted to screen coordinates first.
void CT_MultiFontWindow::v_SetCursor() const
{
  POINT so = m_so_Caret;
  if (m_h_Window)
    ClientToScreen(m_h_Window, &so);
  SetCursorPos(so.x, so.y);
}

// Takes m_so_Caret as input, so callers set the point first. A search without brackets also clears
// the caret bracket, which matters because dragging and word marking refuse to work while one is
// set.
bool CT_MultiFontWindow::b_Locate(HDC h_DC, bool b_WithBrackets)
{
  void* pv_Bracket = nullptr;
  if (!b_LocatePoint(h_DC, b_WithBrackets, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset,
                     &pv_Bracket))
    return false;
  m_pv_CaretBracket = b_WithBrackets ? pv_Bracket : nullptr;
  return true;
}

// Tests the raw point against the located field's own box, so a hit on the line beside the field
// does not count. Right and lower edges are exclusive: a line at 120 with height 15, scrolled by
// 100, accepts y from 20 to 34.
bool CT_MultiFontWindow::b_OnLocatedField(int x, int y) const
{
  const auto* pcco_Line = static_cast<const CT_MFL_Line*>(m_pv_CaretLine);
  const CT_MFL_DataField* pcco_Field = pco_AsDataField(static_cast<const CT_MFL_Field*>(m_pv_CaretField));
  if (pcco_Line == nullptr || pcco_Field == nullptr)
    return false;
  const int64_t i_Top = int64_t{pcco_Line->n_YTotal} - n_GetYOffset();
  return y >= i_Top && y < i_Top + n_GetLineHeight(pcco_Line) &&
         x >= int64_t{n_GetFieldXFromOffset(pcco_Line, pcco_Field)} &&
         x < int64_t{n_GetFieldXUptoOffset(pcco_Line, pcco_Field)};
}

// Although phrased as a question, this moves the caret state to the point. A bracket takes
// precedence over a field, and on success exactly one of the two outputs is set.
bool CT_MultiFontWindow::b_CursorOnSelectable(HDC h_DC, int x, int y, void** ppv_Field, void** ppv_Bracket)
{
  m_so_Caret = POINT{x, y};
  *ppv_Field = *ppv_Bracket = nullptr;
  if (!m_b_Interactive || !b_Locate(h_DC, true))
    return false;
  if (m_pv_CaretBracket)
  {
    *ppv_Bracket = m_pv_CaretBracket;
    return true;
  }
  if (!b_IsSelectable(m_pv_CaretField) || !b_OnLocatedField(x, y))
    return false;
  *ppv_Field = m_pv_CaretField;
  return true;
}

bool CT_MultiFontWindow::b_CursorOnSelection(HDC h_DC, int x, int y)
{
  m_so_Caret = POINT{x, y};
  if (!m_b_Interactive || !b_HasSelection() || !b_Locate(h_DC, false))
    return false;
  // Positions are compared by field index, then by offset, with both ends included. For a
  // selection from field 2 offset 5 to field 4 offset 3, all of field 3 is inside, as is field 4
  // offset 3, but not field 4 offset 4.
  const unsigned n_Caret = n_GetFieldIndex(m_pv_CaretField);
  const unsigned n_From = n_GetFieldIndex(m_pv_FromField), n_Upto = n_GetFieldIndex(m_pv_UptoField);
  const bool b_AfterFrom = n_Caret > n_From || (n_Caret == n_From && m_n_CaretOffset >= m_n_FromOffset);
  const bool b_BeforeUpto = n_Caret < n_Upto || (n_Caret == n_Upto && m_n_CaretOffset <= m_n_UptoOffset);
  return b_AfterFrom && b_BeforeUpto;
}

// A bracket is selected and reported; a selectable field under the point is reported and the
// selection kept. Elsewhere the pointer goes to the caret and the selection is cleared, and the
// field output is the plain field found, or null if the point was merely beside a selectable one.
void CT_MultiFontWindow::v_MouseClick(HDC h_DC, int x, int y, void** ppv_Field, void** ppv_Bracket)
{
  *ppv_Field = *ppv_Bracket = nullptr;
  if (!m_b_Interactive)
    return;
  m_so_Caret = POINT{x, y};
  if (!b_Locate(h_DC, true))
    return;
  if (m_pv_CaretBracket)
  {
    *ppv_Bracket = m_pv_CaretBracket;
    v_SelectBracket(m_pv_CaretBracket,
                    n_GetBracketAttributes(m_pv_CaretBracket) & (CT_MFL_Mark::es_Top | CT_MFL_Mark::es_Group2));
    v_Refresh(h_DC);
    return;
  }
  const bool b_Selectable = b_IsSelectable(m_pv_CaretField);
  if (b_Selectable && b_OnLocatedField(x, y))
  {
    *ppv_Field = m_pv_CaretField;
    return;
  }
  *ppv_Field = b_Selectable ? nullptr : m_pv_CaretField;
  v_SetCursor();
  v_ClearSelection(h_DC);
}

void CT_MultiFontWindow::v_Repaint(HDC h_DC, const RECT& ro_Rect)
{
  if (ro_Rect.left < ro_Rect.right && ro_Rect.top < ro_Rect.bottom)
    v_Update(h_DC, &ro_Rect);
}

// The new mark has no range yet, so v_UpdateMark has to follow once the caret has its new place.
void CT_MultiFontWindow::v_StartSelection(void* pv_AnchorField, unsigned n_AnchorOffset)
{
  m_pv_Selection = pv_AddSelectionMark(nullptr);
  m_pv_AnchorField = pv_AnchorField;
  m_n_AnchorOffset = n_AnchorOffset;
}

// Puts anchor and caret into text order, so dragging backwards works: anchor offset 7 and caret
// offset 2 in one field give the range 2 to 7. The caller must measure so_Old before this call
// moves the mark; repainting the union also erases the part a shrinking selection gives up.
void CT_MultiFontWindow::v_UpdateMark(HDC h_DC, RECT so_Old)
{
  if (!b_HasSelection() || !m_pv_AnchorField || !m_pv_CaretField)
    return;
  const unsigned n_Anchor = n_GetFieldIndex(m_pv_AnchorField), n_Caret = n_GetFieldIndex(m_pv_CaretField);
  const bool b_CaretFirst = n_Caret < n_Anchor || (n_Caret == n_Anchor && m_n_CaretOffset <= m_n_AnchorOffset);
  m_pv_FromField = b_CaretFirst ? m_pv_CaretField : m_pv_AnchorField;
  m_n_FromOffset = b_CaretFirst ? m_n_CaretOffset : m_n_AnchorOffset;
  m_pv_UptoField = b_CaretFirst ? m_pv_AnchorField : m_pv_CaretField;
  m_n_UptoOffset = b_CaretFirst ? m_n_AnchorOffset : m_n_CaretOffset;
  v_SetMark(h_DC, m_pv_Selection, m_pv_FromField, m_n_FromOffset, m_pv_UptoField, m_n_UptoOffset);
  RECT so_New;
  v_ComputeMarkRectangle(&so_New, m_pv_Selection);
  v_Repaint(h_DC, so_Union(so_Old, so_New));
}

// A move to the caret's own point is ignored, which covers the mouse move that v_SetCursor can
// cause by placing the pointer there.
void CT_MultiFontWindow::v_MouseMark(HDC h_DC, int x, int y)
{
  if (!m_b_Interactive || !m_pv_CaretLine || m_pv_CaretBracket || (x == m_so_Caret.x && y == m_so_Caret.y))
    return;
  const int i_Height = static_cast<int>(n_GetOutputHeight()), i_Width = static_cast<int>(n_GetOutputWidth());
  // Dragged above or below the window: the text follows a line at a time.
  if (m_b_ScrollBarShown && (y < 1 || y > i_Height - 2))
  {
    if (b_Scroll(h_DC, y < 1 ? SB_LINEUP : SB_LINEDOWN, 0))
      v_Refresh(h_DC);
    y = std::clamp(y, 0, std::max(i_Height - 2, 0));
  }
  // The drag began where the caret stands now (the press put it there):
  // that place anchors a new selection, not the first point moved to.
  void* pv_PressField = m_pv_CaretField;
  const unsigned n_PressOffset = m_n_CaretOffset;
  // The inner std::max keeps the upper bound from falling below 0 in a tiny window, since
  // std::clamp requires ordered bounds.
  m_so_Caret = POINT{std::clamp(x, 0, std::max(i_Width - 2, 0)), y};
  if (!b_Locate(h_DC, false))
    return;
  RECT so_Old{0, 0, 0, 0};
  if (!b_HasSelection())
  {
    // A new selection may neither start nor first land in a selectable field; one that already
    // exists can be extended across such fields.
    if (b_IsSelectable(pv_PressField) || b_IsSelectable(m_pv_CaretField))
      return;
    v_StartSelection(pv_PressField, n_PressOffset);
  }
  else
    v_ComputeMarkRectangle(&so_Old, m_pv_Selection);
  v_UpdateMark(h_DC, so_Old);
}

// Finds the word by moving the caret one character right, then a word left for the anchor, then a
// word right for the end. Without the first step, a caret standing just before a word would go
// back to the preceding one.
void CT_MultiFontWindow::v_MarkWord(HDC h_DC, int x, int y)
{
  if (!m_b_Interactive || !m_pv_CaretLine || m_pv_CaretBracket)
    return;
  m_so_Caret = POINT{std::clamp(x, 0, std::max(static_cast<int>(n_GetOutputWidth()) - 2, 0)), y};
  if (!b_Locate(h_DC, false))
    return;
  // At a line's end there is no word to mark.
  void* pv_Line = m_pv_CaretLine;
  if (!b_CharacterRight(h_DC, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset) ||
      m_pv_CaretLine != pv_Line)
    return;
  RECT so_Old{0, 0, 0, 0};
  if (b_HasSelection())
    v_ComputeMarkRectangle(&so_Old, m_pv_Selection);
  else
    m_pv_Selection = pv_AddSelectionMark(nullptr);
  b_WordLeft(h_DC, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset);
  m_pv_AnchorField = m_pv_CaretField;
  m_n_AnchorOffset = m_n_CaretOffset;
  const POINT so_Anchor = m_so_Caret;
  void* pv_AnchorLine = m_pv_CaretLine;
  b_WordRight(h_DC, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset);
  // A word that ends at a line break runs to the end of its line.
  if (m_pv_AnchorField == m_pv_CaretField && m_pv_CaretLine != pv_AnchorLine)
  {
    m_so_Caret = so_Anchor;
    m_pv_CaretLine = pv_AnchorLine;
    m_pv_CaretField = m_pv_AnchorField;
    m_n_CaretOffset = m_n_AnchorOffset;
    b_EndOfLine(h_DC, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset);
  }
  v_UpdateMark(h_DC, so_Old);
}

void CT_MultiFontWindow::v_ProcessKey(HDC h_DC, unsigned n_VirtualKey)
{
  const int i_Key = static_cast<int>(n_VirtualKey);
  if (i_Key == VK_SHIFT || i_Key == VK_CONTROL || !m_b_Interactive || !m_pv_CaretLine)
    return;
  const bool b_Shift = sb_KeyDown(VK_SHIFT), b_Control = sb_KeyDown(VK_CONTROL);
  if ((i_Key == VK_INSERT || i_Key == 'C') && b_Control)
  {
    v_CopyToClipboard();
    return;
  }
  // The virtual keys from VK_PRIOR to VK_DOWN are contiguous: Page Up, Page Down, End, Home and
  // the four arrows. Other keys leave before the selection is touched.
  if (i_Key < VK_PRIOR || i_Key > VK_DOWN)
    return;
  // Has to happen before the caret moves: with Shift the old caret position becomes the anchor,
  // and without it a movement ends the selection.
  if (b_HasSelection() && !b_Shift)
    v_ClearSelection(h_DC);
  else if (!b_HasSelection() && b_Shift)
    v_StartSelection(m_pv_CaretField, m_n_CaretOffset);

  const int i_Height = static_cast<int>(n_GetOutputHeight());
  const auto* pcco_Line = static_cast<const CT_MFL_Line*>(m_pv_CaretLine);
  // Page and vertical arrow keys choose a new line here and leave scrolling and locating to the
  // block after the switch. The other keys place the caret themselves, so the two pointers stay
  // equal and that block is skipped.
  const CT_MFL_Line* pcco_NewLine = pcco_Line;
  const int64_t i_YOffset = n_GetYOffset();
  switch (i_Key)
  {
  case VK_PRIOR:
    if (pcco_GetPreviousLine(pcco_Line))
    {
      // Looks one window height above the caret: y 40 at offset 500 with height 300 finds the line
      // at 240. The caret's y of 5 then falls near the top, where scrolling up brings that line.
      pcco_NewLine = pcco_FindLine(static_cast<int>(std::max<int64_t>(m_so_Caret.y + i_YOffset - i_Height, 0)));
      m_so_Caret.y = 5;
    }
    break;
  case VK_NEXT:
    if (pcco_GetNextLine(pcco_Line))
    {
      pcco_NewLine =
        pcco_FindLine(static_cast<int>(std::min<int64_t>(i_YOffset + i_Height + m_so_Caret.y, 0x7fffffff)));
      m_so_Caret.y = i_Height - 5;
    }
    break;
  case VK_END:
  case VK_HOME:
    if (b_Control)
    {
      b_Scroll(h_DC, i_Key == VK_END ? SB_BOTTOM : SB_TOP, 0);
      m_so_Caret = i_Key == VK_END ? POINT{static_cast<LONG>(n_GetOutputWidth()) - 1, i_Height - 5} : POINT{1, 5};
      // The scrolled view is refreshed before locating, because the caret point is relative to the
      // window and means another text position after the scroll.
      v_Refresh(h_DC);
      b_Locate(h_DC, false);
    }
    else if (i_Key == VK_END)
      b_EndOfLine(h_DC, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset);
    else
      b_HomeOfLine(h_DC, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset);
    break;
  case VK_LEFT:
  case VK_RIGHT:
  {
    using pf_Move = bool (CT_MultiFontLayout::*)(HDC, POINT*, void**, void**, unsigned*) const;
    const pf_Move pf = i_Key == VK_LEFT
                         ? (b_Control ? &CT_MultiFontLayout::b_WordLeft : &CT_MultiFontLayout::b_CharacterLeft)
                         : (b_Control ? &CT_MultiFontLayout::b_WordRight : &CT_MultiFontLayout::b_CharacterRight);
    (this->*pf)(h_DC, &m_so_Caret, &m_pv_CaretLine, &m_pv_CaretField, &m_n_CaretOffset);
    break;
  }
  case VK_UP:
    if (const CT_MFL_Line* pcco_Previous = pcco_GetPreviousLine(pcco_Line))
    {
      pcco_NewLine = pcco_Previous;
      // Aims 5 pixels into the line if that is visible: a line at 520 with offset 500 gives 25. A
      // line at 480 lies above the window and gives 0, where its top will be after scrolling.
      m_so_Caret.y =
        n_LineTop(pcco_Previous) + 6 > i_YOffset ? static_cast<LONG>(n_LineTop(pcco_Previous) - i_YOffset + 5) : 0;
    }
    break;
  case VK_DOWN:
    if (const CT_MFL_Line* pcco_Next = pcco_GetNextLine(pcco_Line))
    {
      pcco_NewLine = pcco_Next;
      const int64_t i_Top = n_LineTop(pcco_Next) - i_YOffset;
      m_so_Caret.y = static_cast<LONG>(i_Top > i_Height - 5 ? i_Height - 5 : i_Top);
    }
    break;
  }
  if (pcco_NewLine != pcco_Line)
  {
    // Bring the new line into view a line at a time, then place the caret in its column there.
    bool b_Scrolled = false;
    for (int n = 0; n < 100000 && n_LineTop(pcco_NewLine) < n_GetYOffset(); ++n)
      if (b_Scroll(h_DC, SB_LINEUP, 0))
        b_Scrolled = true;
      else
        break;
    // b_Scroll returns true even when nothing moved, so an unchanged offset is what ends this loop
    // at the end of the text. The 64-bit sum keeps offset plus height from wrapping.
    for (unsigned n_Before = n_GetYOffset();
         n_LineBottom(pcco_NewLine) > uint64_t{n_GetYOffset()} + n_GetOutputHeight(); n_Before = n_GetYOffset())
    {
      b_Scroll(h_DC, SB_LINEDOWN, 0);
      if (n_GetYOffset() == n_Before)
        break;
      b_Scrolled = true;
    }
    if (b_Scrolled)
      v_Refresh(h_DC);
    b_Locate(h_DC, false);
  }
  v_SetCursor();
  if (b_HasSelection())
  {
    RECT so_Old;
    v_ComputeMarkRectangle(&so_Old, m_pv_Selection);
    v_UpdateMark(h_DC, so_Old);
  }
}

void CT_MultiFontWindow::v_GetSelection(void** ppv_FromField, unsigned* pn_FromOffset, void** ppv_UptoField,
                                        unsigned* pn_UptoOffset) const
{
  *ppv_FromField = b_HasSelection() ? m_pv_FromField : nullptr;
  *ppv_UptoField = b_HasSelection() ? m_pv_UptoField : nullptr;
  *pn_FromOffset = b_HasSelection() ? m_n_FromOffset : 0;
  *pn_UptoOffset = b_HasSelection() ? m_n_UptoOffset : 0;
}

void CT_MultiFontWindow::v_GetSelection(CT_String* pco_Text) const
{
  if (b_HasSelection() && m_pv_FromField)
    CT_MultiFontLayout::v_GetSelection(m_pv_FromField, m_n_FromOffset, m_pv_UptoField, m_n_UptoOffset, pco_Text);
  else
    pco_Text->vv_Clear();
}

void CT_MultiFontWindow::v_ClearSelection(HDC h_DC)
{
  if (!b_HasSelection())
    return;
  RECT so;
  v_ComputeMarkRectangle(&so, m_pv_Selection);
  void* pv_Mark = m_pv_Selection;
  // Cleared before v_ClearMark so that sv_MarkGone finds no match for this mark; the fields are
  // therefore reset by hand below. The rectangle was measured earlier because the mark is needed
  // for it.
  m_pv_Selection = nullptr;
  v_ClearMark(pv_Mark);
  m_pv_AnchorField = m_pv_FromField = m_pv_UptoField = nullptr;
  v_Repaint(h_DC, so);
}

void CT_MultiFontWindow::v_CopyToClipboard() const
{
  if (!b_HasSelection() || !m_pv_FromField)
    return;
  CT_CString o_Bytes;
  v_GetSelection(&o_Bytes);
  CT_UString o_Text;
  v_GetSelection(&o_Text);
  // CF_LOCALE tells readers which code page the 8-bit text is in, so it is derived from the byte
  // string actually copied.
  const uint32_t n_Locale = CT_LocaleInfo::sn_GetDefaultCPLocale(o_Bytes.n_GetCodePage());
  // Texts go with their terminator.
  const CT_Buffer o_Locale(&n_Locale, sizeof n_Locale);
  const CT_Buffer o_Text8(o_Bytes.qccz_GetString(), static_cast<unsigned>(o_Bytes.vn_GetLength() + 1));
  const CT_Buffer o_Text16(o_Text.qcuz_GetString(),
                           static_cast<unsigned>((o_Text.vn_GetLength() + 1) * sizeof(char16_t)));
  const st_ClipboardItem aso[] = {{CF_LOCALE, &o_Locale}, {CF_TEXT, &o_Text8}, {CF_UNICODETEXT, &o_Text16}};
  // The Unicode item stands last in the array so that a count of 2 leaves it out on systems other
  // than NT.
  CT_Clipboard::sv_Set(aso, CT_OS::sb_GetIsWindowsNT() ? 3 : 2);
}

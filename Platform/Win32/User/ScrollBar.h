// The scroll bars of a window (WS_VSCROLL, WS_HSCROLL): bars the layer
// draws beside the client area, inside the frame, SM_CXVSCROLL wide (and
// SM_CYHSCROLL high).
//
// A bar has a range (nMin..nMax, 32 bits, 0..100 at first), a page (0: no
// page) and a position kept within nMin..nMax - max(nPage - 1, 0). The style
// bit says whether it is shown: showing or hiding a bar (ShowScrollBar, or a
// range that needs no bar, or that needs one again) narrows or widens the
// client area at once and sends WM_SIZE. With SIF_DISABLENOSCROLL a range
// that needs no bar leaves it shown and disabled instead.
//
// The user's actions send WM_VSCROLL or WM_HSCROLL (lParam null): an arrow
// SB_LINEUP or SB_LINEDOWN, the page areas SB_PAGEUP or SB_PAGEDOWN, each
// followed by SB_ENDSCROLL at the release; dragging the thumb sends
// SB_THUMBTRACK at each move, and the release SB_THUMBPOSITION and then
// SB_ENDSCROLL. The high word of wParam carries the low 16 bits of the
// thumb's position; GetScrollInfo with SIF_TRACKPOS gives all 32. The bar's
// position moves only when the window sets it. A WM_MOUSEWHEEL the window
// leaves to DefWindowProc scrolls three lines a notch (SB_LINEUP or
// SB_LINEDOWN each) when its vertical bar shows; without one a child
// passes it to its parent, and a window whose text fits hears nothing.
//
// GUI thread only. A stale handle is refused (0 or FALSE,
// ERROR_INVALID_WINDOW_HANDLE); a bar other than SB_HORZ or SB_VERT (SB_BOTH
// where allowed) with ERROR_INVALID_PARAMETER.
#pragma once

#include "Platform/Win32/Types.h"
#include "Platform/Win32/Win32Export.h"

// Which bar.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// WM_VSCROLL's and WM_HSCROLL's codes (the low word of wParam).
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

// SCROLLINFO's mask.
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct SCROLLINFO
{
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;  // while the thumb is dragged, where it is; else nPos
};

// GetScrollBarInfo's object ids and its answer (screen coordinates; the
// thumb's ends relative to the bar's start along its axis).
constexpr LONG OBJID_HSCROLL = -6;
constexpr LONG OBJID_VSCROLL = -5;
constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001;
constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;
struct SCROLLBARINFO
{
  DWORD cbSize;
  RECT rcScrollBar;
  int dxyLineButton;
  int xyThumbTop;
  int xyThumbBottom;
  int reserved;
  DWORD rgstate[6];  // [0]: the bar (invisible, unavailable)
};

// Sets what fMask names; answers the position after it.
QLX_WIN32_API int SetScrollInfo(HWND h_Window, int i_Bar, const SCROLLINFO* pso_Info, BOOL b_Redraw);
QLX_WIN32_API BOOL GetScrollInfo(HWND h_Window, int i_Bar, SCROLLINFO* pso_Info);
// Answers the previous position.
QLX_WIN32_API int SetScrollPos(HWND h_Window, int i_Bar, int i_Pos, BOOL b_Redraw);
QLX_WIN32_API int GetScrollPos(HWND h_Window, int i_Bar);
QLX_WIN32_API BOOL SetScrollRange(HWND h_Window, int i_Bar, int i_Min, int i_Max, BOOL b_Redraw);
QLX_WIN32_API BOOL GetScrollRange(HWND h_Window, int i_Bar, int* pi_Min, int* pi_Max);
// SB_HORZ, SB_VERT or SB_BOTH.
QLX_WIN32_API BOOL ShowScrollBar(HWND h_Window, int i_Bar, BOOL b_Show);
QLX_WIN32_API BOOL GetScrollBarInfo(HWND h_Window, LONG i_Object, SCROLLBARINFO* pso_Info);

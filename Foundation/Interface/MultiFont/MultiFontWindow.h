// A multi-font layout bound to a window: it keeps the vertical scroll bar in
// step with the text, paints update rectangles, scrolls by lines and pages,
// and gives the text a caret, a mouse and keyboard selection, word marking
// and copying to the clipboard.
//
// It creates no window and handles no message: the owner (a control or a
// message field) turns messages into these calls, giving a DC valid for the
// call. The caret is the mouse pointer: every keyboard move ends by putting
// the pointer 6 pixels above the caret line's baseline, at the caret's x.
//
// Scroll bar: while the text is taller than the window the bar shows and
// the text is formatted for the client width left beside it. Showing or
// hiding the bar resizes the window, and the resize repaints: the update
// that changed the bar stops there, and the bar-change flag keeps the
// repaint of that resize from changing it again.
//
// Selection: one selection mark of the layout, from the anchor (where the
// selection began) to the caret in text order. The layout may delete it on
// its own (a changed field); the window is told and forgets it.
//
// Interactive off makes every mouse and key call do nothing. GUI thread
// only. Class pool: 8 blocks at a time.
#pragma once

#include "Foundation/Interface/MultiFont/LayoutModel.h"

class QLX_INTERFACE_API CT_MultiFontWindow : public CT_MultiFontLayout
{
  QLX_CLASS_POOL
public:
  CT_MultiFontWindow();
  CT_MultiFontWindow(const CT_MultiFontWindow&) = delete;
  CT_MultiFontWindow& operator=(const CT_MultiFontWindow&) = delete;

  // Binds the window; with b_ScrollBar the bar may show (hidden at first).
  void v_InitWindow(HWND h_Window, bool b_ScrollBar, bool b_Interactive);
  HWND h_GetWindow() const { return m_h_Window; }
  // Forgets caret and selection, then empties the layout.
  void v_Set(HDC h_DC, bool b_ResetFormatting);
  // The client size, then a refresh.
  void v_Size(HDC h_DC, unsigned n_Width, unsigned n_Height);
  void v_Zoom(HDC h_DC, unsigned n_Percent);
  void v_Refresh(HDC h_DC);
  // Paints the rectangle (and validates it), formatting first and showing
  // or hiding the scroll bar when needed.
  void v_Update(HDC h_DC, const RECT* pso_Rect);
  bool b_IsScrollBarShown() const { return m_b_ScrollBarShown; }

  // The caret point (client coordinates) and pointer.
  POINT so_GetCursor() const { return m_so_Caret; }
  void* pv_GetCurrentField() const { return m_pv_CaretField; }
  unsigned n_GetCurrentOffset() const { return m_n_CaretOffset; }
  void v_SetCursor() const;
  // The point becomes the caret; true with the bracket (field null) over a
  // bracket mark, with the field (bracket null) over a selectable field.
  // Locating moves a point beside or below the text onto the nearest place;
  // a selectable field counts only when the point itself lies on it (within
  // its part of the line, the line's height), so the empty room below the
  // last line or right of a short one is over nothing.
  bool b_CursorOnSelectable(HDC h_DC, int x, int y, void** ppv_Field, void** ppv_Bracket);
  // The point becomes the caret; true when it lies within the selection (both ends included).
  bool b_CursorOnSelection(HDC h_DC, int x, int y);
  // A click: selects a bracket under it, else places the caret and, off a
  // selectable field, clears the selection. Outputs what was hit; a
  // selectable field only when the point lies on it, as above (a click
  // beside it places the caret, outputs no field and clears the selection).
  void v_MouseClick(HDC h_DC, int x, int y, void** ppv_Field, void** ppv_Bracket);
  // A drag to the point: extends the selection from where the drag began
  // (the caret the press placed) to the point, scrolling a line when the
  // point is above or below the window. A drag begun on, or first reaching,
  // a selectable field selects nothing.
  void v_MouseMark(HDC h_DC, int x, int y);
  // Selects the word at the point; nothing at a line's end.
  void v_MarkWord(HDC h_DC, int x, int y);
  // Navigation (Page Up/Down, Home, End, arrows; Shift extends the
  // selection, Ctrl moves by word or to the text's ends) and copy (Ctrl+C, Ctrl+Insert).
  void v_ProcessKey(HDC h_DC, unsigned n_VirtualKey);
  // A scroll-bar request (SB_* code); true when it scrolled. The caller repaints.
  bool b_Scroll(HDC h_DC, unsigned short n_Code, unsigned n_Position);

  // The selection in text order; both fields null when there is none.
  void v_GetSelection(void** ppv_FromField, unsigned* pn_FromOffset, void** ppv_UptoField,
                      unsigned* pn_UptoOffset) const;
  // Its plain text; empty when there is none.
  void v_GetSelection(CT_String* pco_Text) const;
  void v_ClearSelection(HDC h_DC);
  // The selection as locale, 8-bit and UTF-16 text in one clipboard change; nothing without one.
  void v_CopyToClipboard() const;

private:
  static void sv_MarkGone(void* pv_Context, const void* pv_Mark);
  void v_ForgetCaret();
  bool b_Locate(HDC h_DC, bool b_WithBrackets);
  // Whether (x, y) lies on the located field's part of the located line.
  bool b_OnLocatedField(int x, int y) const;
  bool b_HasSelection() const { return m_pv_Selection != nullptr; }
  void v_Repaint(HDC h_DC, const RECT& ro_Rect);
  void v_UpdateMark(HDC h_DC, RECT so_Old);
  void v_StartSelection(void* pv_AnchorField, unsigned n_AnchorOffset);
  void v_SetScrollBar(bool b_Show);
  unsigned n_LineTop(const CT_MFL_Line* pcco) const { return n_GetLineYOffset(pcco); }
  unsigned n_LineBottom(const CT_MFL_Line* pcco) const { return n_GetLineYOffset(pcco) + n_GetLineHeight(pcco); }

  HWND m_h_Window = nullptr;
  bool m_b_Interactive = false;
  int m_i_ScrollBarWidth = 0, m_i_ScrollBarHeight = 0;
  bool m_b_ScrollBarAllowed = false, m_b_ScrollBarShown = false, m_b_ScrollBarPending = false;
  unsigned m_n_ScrollScale = 1;
  POINT m_so_Caret{0, 0};
  void* m_pv_CaretLine = nullptr;
  void* m_pv_CaretField = nullptr;
  void* m_pv_CaretBracket = nullptr;
  unsigned m_n_CaretOffset = 0;
  void* m_pv_Selection = nullptr;
  void* m_pv_AnchorField = nullptr;
  unsigned m_n_AnchorOffset = 0;
  void* m_pv_FromField = nullptr;
  unsigned m_n_FromOffset = 0;
  void* m_pv_UptoField = nullptr;
  unsigned m_n_UptoOffset = 0;
};

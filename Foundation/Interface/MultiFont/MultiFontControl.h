// The child window that shows formatted text and turns the user's input into
// notifications: a multi-font window in a window of its own class, spoken
// through CT_Forum with the control as speaker.
//
// Notifications (codes and arguments):
//   1000 focus gained (1) or lost (0)          1001 resized: width, height
//   1003 a key the view processed: virtual key 1005 a character: its code
//   1008 left button up after a drag or after the click that focused the
//        control: key flags, x, y
//   1009 right button down, or Shift+F10: key flags, x, y (Shift+F10: 0 and
//        the caret point, where the pointer is moved)
//   1010 right button up: key flags, x, y
//   1011 pointer over a selectable field: field  1012 single click on a
//        selectable field, or Enter with the caret in one: field
//   1013 double click on a selectable field: field
//   1014 / 1015 pointer over a bracket mark with / without attribute bit 1: mark
//   1016 single click on a bracket mark (already selected): mark
// Coordinates are client coordinates. 1011-1016 and the I-beam need an
// interactive control; a control without window speaks nothing.
//
// Double clicks: a left press is a double click when the previous single
// click was on the same control within the double-click time; a double click
// (judged here or delivered as WM_LBUTTONDBLCLK) forgets the last click, so a
// quick third press is a single click again.
//
// Device context: a control keeps one DC of its own for its life when the
// system is NT or it is among the first ten controls; later ones on an old
// system use a second window class and take a cache DC per operation. The
// count is of live windows: one destroyed with its parent frees its place.
// h_GetDC / v_ReleaseDC bracket callers that work on the layout directly.
//
// Failure: registration or creation failures leave the control without a
// window and set the pending error with the location. GUI thread only; the
// statics are shared by all controls without locks.
#pragma once

#include "Foundation/Interface/MultiFont/MultiFontWindow.h"

#include "Platform/Basis/Core/Forum.h"

class QLX_INTERFACE_API CT_MultiFontControl : public CT_MultiFontWindow, public virtual CT_Forum
{
  QLX_CLASS_POOL
  QLX_TYPE(CT_MultiFontControl)
public:
  enum : unsigned
  {
    sn_NotifyFocus = 1000,
    sn_NotifySize = 1001,
    sn_NotifyKey = 1003,
    sn_NotifyChar = 1005,
    sn_NotifyLButtonUp = 1008,
    sn_NotifyRButtonDown = 1009,
    sn_NotifyRButtonUp = 1010,
    sn_NotifyOverField = 1011,
    sn_NotifyClickField = 1012,
    sn_NotifyDoubleClickField = 1013,
    sn_NotifyOverBracket1 = 1014,
    sn_NotifyOverBracket0 = 1015,
    sn_NotifyClickBracket = 1016,
  };

  // An uncreated control: no window yet.
  explicit CT_MultiFontControl(HINSTANCE h_Instance);
  // Destroys the window when it still exists.
  ~CT_MultiFontControl() override;

  // Once at library start-up: the instance, the hand cursors and the NT test.
  static void sv_Init(HINSTANCE h_Instance);
  // The cursors shown over selectable fields and marks (drawn when the
  // library holds none).
  static HCURSOR sh_GetHandUp() { return sh_HandUp; }
  static HCURSOR sh_GetHandDown() { return sh_HandDown; }

  // Makes the child window; on failure the pending error tells why.
  void v_Create(HWND h_Parent, int x, int y, unsigned n_Width, unsigned n_Height, bool b_ScrollBar, bool b_Interactive,
                DWORD n_ExtraStyles, COLORREF n_Background);

  using CT_MultiFontWindow::v_Refresh;
  using CT_MultiFontWindow::v_Set;
  // Empties the view / formats and redraws it, on the control's DC.
  void v_Set(bool b_ResetFormatting);
  void v_Refresh();
  // The kept DC, or a cache DC to give back with v_ReleaseDC; null without a window.
  HDC h_GetDC() const;
  void v_ReleaseDC(HDC h_DC) const;

  HWND h_GetWindow() const { return m_h_Window; }
  unsigned n_GetWidth() const { return m_n_Width; }
  unsigned n_GetHeight() const { return m_n_Height; }
  bool b_HasFocus() const { return m_b_HasFocus; }
  bool b_HasOwnDC() const { return m_b_OwnDC; }

  // The message handlers the window procedure calls.
  virtual void vv_OnChar(unsigned n_Character, LPARAM n_Flags);
  virtual void vv_OnKeyDown(unsigned n_VirtualKey, LPARAM n_Flags);
  virtual void vv_OnKillFocus();
  virtual void vv_OnLButtonDown(unsigned n_Keys, int x, int y);
  virtual void vv_OnLButtonUp(unsigned n_Keys, int x, int y);
  virtual void vv_OnLButtonDblClk(unsigned n_Keys, int x, int y);
  virtual void vv_OnRButtonDown(unsigned n_Keys, int x, int y);
  virtual void vv_OnRButtonUp(unsigned n_Keys, int x, int y);
  virtual unsigned vn_OnMouseActivate(unsigned n_MouseMessage);
  virtual void vv_OnMouseMove(unsigned n_Keys, int x, int y);
  virtual void vv_OnDestroy();
  virtual void vv_OnPaint(const RECT* pso_Update);
  virtual void vv_OnSetFocus();
  virtual void vv_OnSize(unsigned n_Type, unsigned n_Width, unsigned n_Height);
  virtual void vv_OnScroll(unsigned short n_Code, unsigned n_Position);
  virtual bool vb_OnSysKeyDown(unsigned n_VirtualKey, LPARAM n_Flags);

private:
  static LRESULT CALLBACK sl_WindowProc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l);
  static bool sb_RegisterClasses();
  // The left press: single or double click by the last single click.
  void v_LeftPress(unsigned n_Keys, int x, int y, DWORD n_Time);
  void v_ResetCursor() const;

  static HINSTANCE sh_Instance;
  static HCURSOR sh_HandUp, sh_HandDown;
  static bool sb_WINNT;
  // Controls whose window exists (or is being made).
  static unsigned sn_Instance;
  // The last single left click: when and on which control.
  static DWORD sn_LastLButtonDown;
  static const CT_MultiFontControl* spcco_LastLButtonControl;
  static CT_MultiFontControl* spco_CreatedObject;

  HINSTANCE m_h_Instance;
  HWND m_h_Window = nullptr;
  HDC m_h_DC = nullptr;
  bool m_b_OwnDC = true;
  bool m_b_Interactive = false;
  unsigned m_n_Width = 0, m_n_Height = 0;
  bool m_b_HasFocus = false;
  bool m_b_MouseActivated = false;
  bool m_b_Dragging = false;
};

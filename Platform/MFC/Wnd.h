// CWnd: a C++ object over a window of the window layer, and the bridge that
// gives the object the window's messages through its message maps.
//
// A window made by CreateEx (class "QlxAfxWnd" unless PreCreateWindow names
// another registered with AfxWndProc) or a dialog made by CDialog is tied to
// its object before its first message arrives; the object then hears every
// message through WindowProc: OnWndMsg looks for an entry, WM_COMMAND goes
// to OnCommand (command routing), WM_NOTIFY to OnNotify; a message no entry
// takes, or whose handler calls Default(), goes to DefWindowProc. At
// WM_NCDESTROY the tie is cut and PostNcDestroy runs (a frame deletes itself
// there, so frames are made with new).
//
// FromHandle answers the tied object, or a temporary one for a window made
// elsewhere; temporaries are freed when the application is idle. Attach ties
// an existing window (a dialog's control, through DDX_Control) without
// taking its messages: such a CWnd is an accessor only.
//
// GUI thread only.
#pragma once

#include "Platform/MFC/CmdTarget.h"
#include "Platform/Win32/User/DropFiles.h"
#include "Platform/Win32/User/Window.h"

#include <string>

class CDataExchange;

class QLX_MFC_API CWnd : public CCmdTarget
{
public:
  CWnd() = default;
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  // Frees the temporary objects FromHandle made.
  static void DeleteTempMap();
  BOOL Attach(HWND hWnd);
  HWND Detach();

  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  BOOL CreateEx(DWORD dwExStyle, const WCHAR* lpszClassName, const WCHAR* lpszWindowName, DWORD dwStyle, int x, int y,
                int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, void* lpParam = nullptr);
  virtual BOOL DestroyWindow();

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  CWnd* GetDlgItem(int nID) const;
  CWnd* GetParent() const;
  void SetWindowText(const WCHAR* lpszString);
  std::u16string GetWindowText() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL ShowWindow(int nCmdShow);
  BOOL UpdateWindow();
  CWnd* SetFocus();
  void SetDlgItemText(int nID, const WCHAR* lpszString);
  std::u16string GetDlgItemText(int nID) const;

  // Reads the controls into the members (TRUE) or the members into the
  // controls (FALSE) through DoDataExchange; FALSE when a value is refused.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Keys and messages the window wants to see before they are dispatched
  // (the application's loop asks its main window); TRUE takes the message.
  virtual BOOL PreTranslateMessage(MSG* pMsg);

  // The bridge. WindowProc is what the window procedure calls.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Default processing of the message being handled.
  LRESULT Default();
  virtual void PostNcDestroy() {}
  virtual void DoDataExchange(CDataExchange*) {}

  // The window procedure of windows whose messages go to their objects.
  static LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The class CreateEx uses without a class name; registering it also
  // registers the standard controls.
  static const WCHAR* sqcuz_RegisterDefaultClass();

protected:
  // Default handlers, named by the ON_WM_ entries: each gives the message
  // its default processing.
  int OnCreate(CREATESTRUCTW*) { return static_cast<int>(Default()); }
  void OnSize(UINT, int, int) { Default(); }
  void OnClose() { Default(); }
  void OnDestroy() { Default(); }
  void OnTimer(UINT_PTR) { Default(); }
  void OnInitMenuPopup(HMENU, UINT, BOOL) { Default(); }
  void OnMenuSelect(UINT, UINT, HMENU) { Default(); }
  void OnSysCommand(UINT, LPARAM) { Default(); }
  void OnActivateApp(BOOL, DWORD) { Default(); }
  void OnDropFiles(HDROP) { Default(); }
  void OnPaint() { Default(); }
  void OnSetFocus(CWnd*) { Default(); }
  void OnKeyDown(UINT, UINT, UINT) { Default(); }
  void OnChar(UINT, UINT, UINT) { Default(); }
  void OnHScroll(UINT, UINT, CWnd*) { Default(); }
  void OnVScroll(UINT, UINT, CWnd*) { Default(); }

  // The object whose window is being made: tied on the first message.
  static void sv_SetPending(CWnd* pco_Wnd);
  static void sv_TieIfPending(HWND hWnd);
  // Unties the accessors whose windows are gone (a dialog's controls once
  // the dialog is destroyed).
  static void sv_UntieDead();

  // Whether the window's messages reach the object (made or subclassed by
  // the bridge), not only attached as an accessor.
  bool m_b_Bridged = false;

private:
  struct st_CurrentMsg
  {
    UINT n_Message;
    WPARAM w;
    LPARAM l;
  };
  const st_CurrentMsg* m_pso_Current = nullptr;
};

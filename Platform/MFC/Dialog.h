// CDialog: a dialog from a DIALOG resource (by number or name) of the
// resource handle (AfxGetResourceHandle), modal (DoModal) or modeless
// (Create), whose messages go through the object's message maps.
//
// OnInitDialog (on WM_INITDIALOG) fills the controls from the members
// (UpdateData(FALSE)); IDOK runs OnOK, which reads them back and ends the
// dialog with IDOK only when every value was accepted; IDCANCEL (Esc, the
// close box) runs OnCancel. A message the maps leave, or whose handler
// calls Default(), gets the dialog manager's own processing.
//
// DoModal answers the value given to EndDialog, or -1 when the template is
// missing or damaged (the last error says which); the owner is the parent
// given, else the application's main window.
#pragma once

#include "Platform/MFC/DataExchange.h"
#include "Platform/MFC/Wnd.h"
#include "Platform/Win32/Dialog/Dialog.h"

class QLX_MFC_API CDialog : public CWnd
{
public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(const WCHAR* lpszTemplateName, CWnd* pParentWnd = nullptr);

  virtual INT_PTR DoModal();
  // Modeless; the caller destroys the window (DestroyWindow).
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL Create(const WCHAR* lpszTemplateName, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The dialog procedure of framework dialogs (and pages).
  static INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
  const WCHAR* qcuz_Template() const { return m_o_Name.empty() ? MAKEINTRESOURCEW(m_n_Id) : m_o_Name.c_str(); }
  HWND h_Owner() const;
  // Dispatches one message for the dialog procedure: TRUE when the maps
  // took it (the answer is set), FALSE to leave it to the dialog manager.
  INT_PTR i_Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void v_Prepare() { sv_SetPending(this); }

  CWnd* m_pParentWnd;

  DECLARE_MESSAGE_MAP()

private:
  UINT m_n_Id = 0;
  std::u16string m_o_Name;
  bool m_b_Deferred = false;
};

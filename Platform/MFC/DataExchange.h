// Dialog data exchange: DoDataExchange lists a dialog's controls with the
// members that hold their values, and UpdateData moves the values one way
// or the other. Reading (m_bSaveAndValidate) a value a control cannot give
// (an integer edit holding no number) says so in a message box, focuses
// that control and fails the exchange (CUserException); the members read before it keep their new
// values, the rest their old ones.
//
//   DDX_Text      edit text <-> std::u16string, or an integer
//   DDX_Check     check box state (BST_*) <-> int
//   DDX_Radio     the checked button of the group starting at the id
//                 (0-based, -1 none) <-> int
//   DDX_LBIndex   list box selection <-> int (-1 none)
//   DDX_CBIndex   combo box selection <-> int (-1 none)
//   DDX_CBString  combo box text <-> std::u16string (writing selects the
//                 first item starting with it, else sets the edit's text)
//   DDX_Control   ties a CWnd accessor to the control, once
#pragma once

#include "Platform/MFC/Wnd.h"

#include <string>

// The exceptions of the framework.
class QLX_MFC_API CException
{
public:
  virtual ~CException() = default;
};
// An exchange the user must correct; the dialog stays open.
class QLX_MFC_API CUserException : public CException
{
};
// A resource (a template, a menu) that cannot be found or read.
class QLX_MFC_API CResourceException : public CException
{
};
[[noreturn]] QLX_MFC_API void AfxThrowResourceException();

class QLX_MFC_API CDataExchange
{
public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  // The control of that id; a missing control fails the exchange.
  HWND PrepareCtrl(int nIDC);
  // Focuses the last prepared control and throws CUserException.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;

private:
  HWND m_h_Last = nullptr;
};

QLX_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, std::u16string& value);
QLX_MFC_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
QLX_MFC_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
QLX_MFC_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
QLX_MFC_API void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
QLX_MFC_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
QLX_MFC_API void DDX_CBString(CDataExchange* pDX, int nIDC, std::u16string& value);
QLX_MFC_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

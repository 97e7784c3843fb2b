// Framework dialogs over the dialog manager.
#include "Platform/MFC/Dialog.h"

#include "Platform/MFC/WinApp.h"

// Runs template dialogs whose messages go through the object's message maps. DoModal and Create
// first mark the object as pending, so that AfxDlgProc can tie it to the window handle while the
// window is being made; later messages find the object by that handle. i_Dispatch then tells the
// dialog manager whether a map handled the message, and DefWindowProc marks those left to the
// manager.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_pParentWnd(pParentWnd), m_n_Id(nIDTemplate) {}

CDialog::CDialog(const WCHAR* lpszTemplateName, CWnd* pParentWnd) : m_pParentWnd(pParentWnd)
{
  // A number packed as a pointer must not be read as text: MAKEINTRESOURCEW(101) gives m_n_Id 101
  // and leaves m_o_Name empty, which is what qcuz_Template tests.
  if (IS_INTRESOURCE(lpszTemplateName))
    m_n_Id = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpszTemplateName));
  else
    m_o_Name = lpszTemplateName;
}

HWND CDialog::h_Owner() const
{
  if (m_pParentWnd != nullptr)
    return m_pParentWnd->m_hWnd;
  const CWinApp* pco_App = AfxGetApp();
  return pco_App != nullptr && pco_App->m_pMainWnd != nullptr ? pco_App->m_pMainWnd->m_hWnd : nullptr;
}

INT_PTR CDialog::DoModal()
{
  v_Prepare();
  const INT_PTR i = DialogBoxParamW(AfxGetResourceHandle(), qcuz_Template(), h_Owner(), &CDialog::AfxDlgProc, 0);
  sv_SetPending(nullptr);
  sv_UntieDead();
  return i;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
  return Create(MAKEINTRESOURCEW(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(const WCHAR* lpszTemplateName, CWnd* pParentWnd)
{
  m_pParentWnd = pParentWnd;
  v_Prepare();
  const HWND h = CreateDialogParamW(AfxGetResourceHandle(), lpszTemplateName, h_Owner(), &CDialog::AfxDlgProc, 0);
  sv_SetPending(nullptr);
  return h != nullptr;
}

void CDialog::EndDialog(int nResult)
{
  ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK()
{
  if (UpdateData(TRUE))
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
  EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
  return IsDialogMessageW(m_hWnd, pMsg);
}

LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM)
{
  // The dialog manager processes the message once the procedure returns.
  m_b_Deferred = true;
  return 0;
}

INT_PTR CDialog::i_Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
  // A handler may cause another message to this dialog, so the flag is saved and restored: a
  // nested Default() would otherwise make the outer, handled message look deferred.
  const bool b_Outer = m_b_Deferred;
  m_b_Deferred = false;
  LRESULT i_Result = 0;
  const BOOL b_Handled = OnWndMsg(message, wParam, lParam, &i_Result) && !m_b_Deferred;
  m_b_Deferred = b_Outer;
  if (!b_Handled)
    return FALSE;
  SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, i_Result);
  return TRUE;
}

INT_PTR CALLBACK CDialog::AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  sv_TieIfPending(hWnd);
  auto* pco = dynamic_cast<CDialog*>(FromHandlePermanent(hWnd));
  if (pco == nullptr)
    return FALSE;
  // The return value of WM_INITDIALOG concerns the focus, not whether it was handled, so it goes
  // back directly.
  if (message == WM_INITDIALOG)
    return pco->OnInitDialog();
  const INT_PTR i = pco->i_Dispatch(message, wParam, lParam);
  if (message == WM_NCDESTROY)
  {
    // PostNcDestroy comes last because an override may delete the object.
    pco->Detach();
    sv_UntieDead();
    pco->PostNcDestroy();
  }
  return i;
}

// Framework pages and sheets over the property-sheet engine.
#include "Platform/MFC/PropertySheet.h"

#include "Platform/Basis/Services/LoadString.h"
#include "Platform/MFC/WinApp.h"

namespace
{
// Runs a modal tabbed sheet from a list of pages. DoModal copies each page's header into a local
// array and calls PropertySheetW; si_Callback ties the sheet object to its window through
// spco_OpeningSheet, and each page is tied to its own in si_PageProc. Notifications then reach
// OnNotify, which calls the page's virtual functions and turns their answers into engine results.
// m_b_Ok carries the outcome back to DoModal.
CPropertySheet* spco_OpeningSheet = nullptr;
}  // namespace

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
  if (nIDCaption != 0)
  {
    // The caption is looked up now but the template only in DoModal, so the resource handle must
    // be right at both times. If the string is missing, the caption stays empty and DoModal leaves
    // PSP_USETITLE unset.
    uint32_t n_Length = 0;
    const char16_t* qcu = CT_LoadString::sqcuz_FindString(AfxGetResourceHandle(), nIDCaption, &n_Length);
    if (qcu != nullptr)
      m_o_Caption.assign(qcu, n_Length);
  }
  m_psp.dwSize = sizeof m_psp;
  m_psp.pszTemplate = MAKEINTRESOURCEW(nIDTemplate);
  m_psp.pfnDlgProc = &CPropertyPage::si_PageProc;
  m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

INT_PTR CALLBACK CPropertyPage::si_PageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_INITDIALOG)
  {
    // lParam points to the engine's page header, whose own lParam holds the object as the
    // constructor stored it; DoModal's copy keeps that value.
    auto* pco = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    pco->Attach(hWnd);
    pco->m_b_Bridged = true;
    return pco->OnInitDialog();
  }
  auto* pco = dynamic_cast<CPropertyPage*>(FromHandlePermanent(hWnd));
  if (pco == nullptr)
    return FALSE;
  const INT_PTR i = pco->i_Dispatch(message, wParam, lParam);
  if (message == WM_NCDESTROY)
  {
    pco->Detach();
    sv_UntieDead();
  }
  return i;
}

BOOL CPropertyPage::OnSetActive()
{
  if (m_b_FirstSetActive)
    m_b_FirstSetActive = false;
  else
    UpdateData(FALSE);
  return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
  return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply()
{
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset()
{
  OnCancel();
}

void CPropertyPage::SetModified(BOOL bChanged)
{
  ::SendMessageW(::GetParent(m_hWnd), bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  const auto* pso = reinterpret_cast<const PSHNOTIFY*>(lParam);
  // Notifications from the page's own controls also arrive here and belong to the base class; the
  // PSN codes below come from the sheet.
  if (pso->hdr.hwndFrom != ::GetParent(m_hWnd))
    return CDialog::OnNotify(wParam, lParam, pResult);
  switch (pso->hdr.code)
  {
  case PSN_SETACTIVE:
    *pResult = OnSetActive() ? 0 : -1;
    return TRUE;
  // The answer is inverted: a rejected value makes OnKillActive return FALSE, and TRUE in the
  // result keeps the page active.
  case PSN_KILLACTIVE:
    *pResult = OnKillActive() ? FALSE : TRUE;
    return TRUE;
  case PSN_APPLY:
    if (!OnApply())
    {
      *pResult = PSNRET_INVALID_NOCHANGEPAGE;
      return TRUE;
    }
    *pResult = PSNRET_NOERROR;
    // lParam is nonzero for OK and zero for Apply, so Apply leaves m_b_Ok alone.
    if (pso->lParam != 0 && m_pco_Sheet != nullptr)
      m_pco_Sheet->m_b_Ok = true;
    return TRUE;
  case PSN_RESET:
    OnReset();
    return TRUE;
  case PSN_QUERYCANCEL:
    *pResult = OnQueryCancel() ? FALSE : TRUE;
    return TRUE;
  default:
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
}

CPropertySheet::CPropertySheet(const WCHAR* pszCaption, CWnd* pParentWnd, UINT iSelectPage)
  : m_o_Caption(pszCaption != nullptr ? pszCaption : u""), m_pco_Parent(pParentWnd)
{
  m_psh.dwSize = sizeof m_psh;
  m_psh.dwFlags = PSH_PROPSHEETPAGE;
  m_psh.nStartPage = iSelectPage;
}

// Only the pointer is kept, so a page must still exist whenever DoModal runs.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
  pPage->m_pco_Sheet = this;
  m_apco_Pages.push_back(pPage);
}

int CALLBACK CPropertySheet::si_Callback(HWND hWnd, UINT message, LPARAM)
{
  if (message == PSCB_INITIALIZED && spco_OpeningSheet != nullptr)
  {
    spco_OpeningSheet->Attach(hWnd);
    spco_OpeningSheet = nullptr;
  }
  return 0;
}

INT_PTR CPropertySheet::DoModal()
{
  std::vector<PROPSHEETPAGEW> ao_Pages;
  for (CPropertyPage* pco : m_apco_Pages)
  {
    // Page windows are made anew in each run, so OnInitDialog will fill them again.
    pco->m_b_FirstSetActive = true;
    PROPSHEETPAGEW so = pco->m_psp;
    so.hInstance = AfxGetResourceHandle();
    if (!pco->m_o_Caption.empty())
    {
      so.dwFlags |= PSP_USETITLE;
      so.pszTitle = pco->m_o_Caption.c_str();
    }
    ao_Pages.push_back(so);
  }
  PROPSHEETHEADERW so_Header = m_psh;
  // PSH_MODELESS is removed because PropertySheetW would then return at once, while the local
  // array and the result depend on it blocking.
  so_Header.dwFlags = (m_psh.dwFlags | PSH_PROPSHEETPAGE | PSH_USECALLBACK) & ~PSH_MODELESS;
  so_Header.pfnCallback = &CPropertySheet::si_Callback;
  // The sheet's own buttons speak the resource module's language.
  so_Header.hInstance = AfxGetResourceHandle();
  so_Header.pszCaption = m_o_Caption.c_str();
  so_Header.nPages = static_cast<UINT>(ao_Pages.size());
  // Taken after the last push_back, which could move the array.
  so_Header.ppsp = ao_Pages.empty() ? nullptr : ao_Pages.data();
  // A parent set in m_psh wins over the constructor's, and that one over the main window.
  if (so_Header.hwndParent == nullptr)
  {
    const CWinApp* pco_App = AfxGetApp();
    so_Header.hwndParent = m_pco_Parent != nullptr                                ? m_pco_Parent->m_hWnd
                           : pco_App != nullptr && pco_App->m_pMainWnd != nullptr ? pco_App->m_pMainWnd->m_hWnd
                                                                                  : nullptr;
  }
  m_b_Ok = false;
  spco_OpeningSheet = this;
  const INT_PTR i = ao_Pages.empty() ? -1 : PropertySheetW(&so_Header);
  spco_OpeningSheet = nullptr;
  if (m_hWnd != nullptr)
    Detach();
  sv_UntieDead();
  if (i < 0)
    return -1;
  return m_b_Ok ? IDOK : IDCANCEL;
}

// CPropertyPage and CPropertySheet: a tabbed sheet of pages on the window
// layer's property-sheet engine, each page a CDialog from a DIALOG resource
// of the resource handle.
//
// A page is made when it is first shown. The engine's notifications reach
// the page's virtual functions: OnSetActive (shown; the first time the
// controls are already filled by OnInitDialog, later UpdateData(FALSE)
// refreshes them), OnKillActive (leaving it or pressing OK/Apply:
// UpdateData(TRUE), FALSE keeps the page), OnApply (OK or Apply; calls
// OnOK, which only pages that were made ever hear), OnReset (Cancel; calls
// OnCancel) and OnQueryCancel. SetModified enables Apply.
//
// DoModal answers IDOK when OK ended the sheet, IDCANCEL when Cancel or
// the close box did, -1 when it could not be made (no pages, a missing
// template). m_psh is the engine's header: its dwFlags take PSH_NOAPPLYNOW
// and PSH_HASHELP; the pages and the caption are filled by the sheet.
#pragma once

#include "Platform/MFC/Dialog.h"
#include "Platform/Win32/Dialog/PropertySheet.h"

#include <string>
#include <vector>

class CPropertySheet;

class QLX_MFC_API CPropertyPage : public CDialog
{
public:
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  virtual void OnReset();
  virtual BOOL OnQueryCancel() { return TRUE; }
  // Nothing to read back here: OnKillActive has read the controls.
  void OnOK() override {}
  void OnCancel() override {}
  void SetModified(BOOL bChanged = TRUE);

  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  PROPSHEETPAGEW m_psp{};

private:
  friend class CPropertySheet;
  static INT_PTR CALLBACK si_PageProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  std::u16string m_o_Caption;
  bool m_b_FirstSetActive = true;
  CPropertySheet* m_pco_Sheet = nullptr;
};

class QLX_MFC_API CPropertySheet : public CWnd
{
public:
  explicit CPropertySheet(const WCHAR* pszCaption = nullptr, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  void AddPage(CPropertyPage* pPage);
  int GetPageCount() const { return static_cast<int>(m_apco_Pages.size()); }
  CPropertyPage* GetPage(int nPage) const { return m_apco_Pages.at(static_cast<size_t>(nPage)); }
  virtual INT_PTR DoModal();

  PROPSHEETHEADERW m_psh{};

private:
  friend class CPropertyPage;
  static int CALLBACK si_Callback(HWND hWnd, UINT message, LPARAM lParam);
  std::vector<CPropertyPage*> m_apco_Pages;
  std::u16string m_o_Caption;
  CWnd* m_pco_Parent;
  bool m_b_Ok = false;
};

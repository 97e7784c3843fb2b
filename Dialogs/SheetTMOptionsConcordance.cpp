/*
 * Hands the concordance tab's controls to a binder, which fills them from the settings, is offered
 * commands before the page base is, takes the scroll messages and stores at OK. The binder is made
 * in OnInitDialog, so the message handlers test for it, while OnOK counts on the tab having been
 * shown.
 */
#include "Dialogs/ConcordanceOptions.h"
#include "Dialogs/SheetTMOptionsPages.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"

#include "Platform/Basis/Core/ErrorManager.h"

CT_PageTMOptionsConcordance::CT_PageTMOptionsConcordance() : CT_PageTMOptions(sn_Template) {}

CT_PageTMOptionsConcordance::~CT_PageTMOptionsConcordance() = default;

BOOL CT_PageTMOptionsConcordance::OnInitDialog()
{
  CT_PageTMOptions::OnInitDialog();
  m_po_Binder = std::make_unique<CT_ConcordanceOptionsBinder>(this);
  m_po_Binder->v_Fill(*m_pco_Settings);
  v_SetFocus(CT_ConcordanceOptionsBinder::si_MinMatch);
  return FALSE;
}

void CT_PageTMOptionsConcordance::OnOK()
{
  // Stored before the path is tried, so that a refused path does not cost the user the other
  // values.
  m_po_Binder->v_StoreOthers(m_pco_Settings);
  // The sheet closes anyway; a path that cannot be taken is told in the
  // main window's status line, and the previous path stays.
  if (!m_po_Binder->b_StorePath(m_pco_Settings) && CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    // Without a reporter the error is cleared, as one left pending would be met by later code that
    // tests b_IsPending.
    QLX_ADD_LOCATION();
    if (CT_LV_Error* pco_Error = CT_LV_Globals::spco_GetGlobals()->pco_GetError(); pco_Error != nullptr)
      pco_Error->v_ShowError();
    else
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  CT_PageTMOptions::OnOK();
}

int CT_PageTMOptionsConcordance::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  if (m_po_Binder && m_po_Binder->b_Command(n_Id, n_NotifyCode))
    return 1;
  return CT_PageTMOptions::vb_Command(n_Id, n_NotifyCode, h_Control);
}

int CT_PageTMOptionsConcordance::vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control)
{
  return m_po_Binder && m_po_Binder->b_Scroll(n_Code, n_Position, h_Control) ? 1 : 0;
}

// The filter and project settings dialogs (Settings.h).
#include "Dialogs/Settings.h"

#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
// Room the summary leaves at the bottom of each dialog: the project
// settings keep some for their message strip.
constexpr int si_FilterRoom = 20, si_ProjectRoom = 40;
}  // namespace

// Runs two dialogs that edit attribute values held by the TM, both built on the same field-editing
// base class. Each copies the TM's values into the base's working attributes before the base
// initialises, lets the base handle commands first, and assigns the copy back only on OK. The
// project dialog carries the text fields along as well and is built with a different last base
// argument.
CT_DialogFilter::CT_DialogFilter(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM)
  : CT_DialogEditTUFields("Filter", h_Instance, h_Parent, pco_TM, 0)
{
  // Turns the permission check off, so a filter may use values that the project settings would
  // refuse.
  v_SetPermissionCheck(0);
}

int CT_DialogFilter::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  v_CreateSummaryView(si_FilterRoom);
  pco_GetAttributes()->v_Assign(pco_FieldsTM()->pco_GetFilterValues());
  return CT_DialogEditTUFields::vb_InitDialog();
}

int CT_DialogFilter::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  // A command the base reports as handled ends here, so OK stores and closes only when the base
  // has returned 0 for it.
  if (CT_DialogEditTUFields::vb_Command(n_Id, n_NotifyCode, h_Control))
    return 1;
  switch (n_Id)
  {
  case IDOK:
    // Assigning into the TM's existing object keeps pointers to it valid; replacing the object
    // would leave their holders with old values.
    pco_FieldsTM()->pco_GetFilterValues()->v_Assign(pcco_GetAttributes());
    EndDialog(m_h_Dialog, 1);
    return 1;
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return 0;
  }
}

CT_DialogProjectSettings::CT_DialogProjectSettings(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM)
  : CT_DialogEditTUFields("ProjectSettings", h_Instance, h_Parent, pco_TM, 1)
{
}

int CT_DialogProjectSettings::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  v_CreateSummaryView(si_ProjectRoom);
  *pco_GetTextFields() = *pco_FieldsTM()->pco_GetProjectTextFields();
  // Like the text fields above, the attributes are a working copy, so Cancel has nothing to undo.
  pco_GetAttributes()->v_Assign(pco_FieldsTM()->pco_GetProjectValues());
  return CT_DialogEditTUFields::vb_InitDialog();
}

int CT_DialogProjectSettings::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  if (CT_DialogEditTUFields::vb_Command(n_Id, n_NotifyCode, h_Control))
    return 1;
  switch (n_Id)
  {
  case IDOK:
    *pco_FieldsTM()->pco_GetProjectTextFields() = *pcco_GetTextFields();
    pco_FieldsTM()->pco_GetProjectValues()->v_Assign(pcco_GetAttributes());
    EndDialog(m_h_Dialog, 1);
    return 1;
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return 0;
  }
}

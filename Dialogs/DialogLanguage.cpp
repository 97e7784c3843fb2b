/*
 * Runs a modal choice among prepared lines: opening tags each combo entry with its line number, a
 * selection change switches OK on or off, and OnOK reads the chosen entry's tag. m_n_Selection
 * carries the preselection in and the answer out, so it is set before DoModal, and Cancel leaves
 * it as it was.
 */
#include "Dialogs/DialogLanguage.h"

#include "GUI/Shell/LVGlobals.h"

#include "Foundation/Interface/Dialog.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

BEGIN_MESSAGE_MAP(CT_DlgSessionSettings, CDialog)
ON_BN_CLICKED(CT_DlgSessionSettings::si_Help, OnHelp)
ON_CONTROL(CBN_SELCHANGE, CT_DlgSessionSettings::si_List, OnSelChange)
END_MESSAGE_MAP()

CT_DlgSessionSettings::CT_DlgSessionSettings(CWnd* pco_Parent) : CDialog(sn_Template, pco_Parent) {}

void CT_DlgSessionSettings::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, si_List, m_o_List);
}

BOOL CT_DlgSessionSettings::OnInitDialog()
{
  // The base call runs DoDataExchange, which attaches m_o_List to the control; before it the list
  // has no window to fill.
  CDialog::OnInitDialog();
  CT_Dialog::sv_SetFont(m_hWnd, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  if (m_pcco_Lines != nullptr)
    for (size_t n = 0; n < m_pcco_Lines->size(); ++n)
    {
      const int i_Item = m_o_List.AddString(reinterpret_cast<const WCHAR*>((*m_pcco_Lines)[n].qcuz_GetString()));
      m_o_List.SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(i_Item), static_cast<LPARAM>(n + 1));
    }
  m_o_List.SetCurSel(-1);
  // The combo sorts, so the preselected line is found by its tag; 0 matches no entry, as the tags
  // start at 1.
  for (int i = 0; i < m_o_List.GetCount(); ++i)
    if (static_cast<unsigned>(m_o_List.SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i))) == m_n_Selection)
      m_o_List.SetCurSel(i);
  v_EnableOK();
  return TRUE;
}

void CT_DlgSessionSettings::v_EnableOK()
{
  ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), m_o_List.GetCurSel() != CB_ERR ? TRUE : FALSE);
}

void CT_DlgSessionSettings::OnSelChange()
{
  v_EnableOK();
}

void CT_DlgSessionSettings::OnHelp()
{
  CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_HelpContext);
}

void CT_DlgSessionSettings::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const int i_Item = m_o_List.GetCurSel();
  // OK is disabled without a selection; Enter must not get round that.
  if (i_Item == CB_ERR)
    return;
  m_n_Selection = static_cast<unsigned>(m_o_List.SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(i_Item)));
  CDialog::OnOK();
}

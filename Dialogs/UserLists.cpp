// The User Lists dialog (UserLists.h).
#include "Dialogs/UserLists.h"

#include "Dialogs/SheetTMSetupSubstitutions.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

// Lets the user edit two list-file names, converting them between a short stored form and a full
// path. The constructor cuts the folder from the TM path, and both conversions use it:
// "C:/TMs/Main.tm" gives "C:/TMs/", a path without a separator leaves it empty. Initialisation
// shows the caller's strings, Browse... changes only a field, and OK writes the strings back once
// both files have opened. The caller's strings must outlive the dialog.
CT_DialogUserLists::CT_DialogUserLists(CT_UString* pco_Abbreviations, CT_UString* pco_OrdinalFollowers,
                                       const CT_UString& ro_TMPath, CWnd* pco_Parent)
  : CT_FrameworkDialog<CDialog>(1, sn_Template, pco_Parent), m_pco_Abbreviations(pco_Abbreviations),
    m_pco_OrdinalFollowers(pco_OrdinalFollowers)
{
  const std::u16string_view o_Path = ro_TMPath.o_GetText();
  const size_t n_Slash = o_Path.find_last_of(u"/\\");
  if (n_Slash != std::u16string_view::npos)
    m_o_TMFolder = o_Path.substr(0, n_Slash + 1);
}

std::u16string CT_DialogUserLists::so_FullPath(std::u16string_view o_Name, std::u16string_view o_TMFolder)
{
  // One separator anywhere makes the name a path of its own. With the folder "C:/TMs/", "my.abr"
  // becomes "C:/TMs/my.abr", while "D:/Lists/my.abr" is returned unchanged.
  if (o_Name.find_first_of(u"/\\") != std::u16string_view::npos)
    return std::u16string(o_Name);
  return std::u16string(o_TMFolder) + std::u16string(o_Name);
}

BOOL CT_DialogUserLists::OnInitDialog()
{
  CT_FrameworkDialog<CDialog>::OnInitDialog();
  // The limit of 255 characters matches the buffer in b_Accept, which has one more place for the
  // terminator.
  n_Send(si_Abbreviations, EM_LIMITTEXT, sn_MaxName, 0);
  n_Send(si_OrdinalFollowers, EM_LIMITTEXT, sn_MaxName, 0);
  SetDlgItemTextW(m_hWnd, si_Abbreviations, reinterpret_cast<const WCHAR*>(m_pco_Abbreviations->qcuz_GetString()));
  SetDlgItemTextW(m_hWnd, si_OrdinalFollowers,
                  reinterpret_cast<const WCHAR*>(m_pco_OrdinalFollowers->qcuz_GetString()));
  n_Send(si_Abbreviations, EM_SETSEL, 0, -1);
  v_SetFocus(si_Abbreviations);
  m_i_Focus = si_Abbreviations;
  // FALSE tells Windows that the focus is already set; TRUE would let it move the focus to its own
  // choice of control.
  return FALSE;
}

bool CT_DialogUserLists::b_Accept(int i_Id, std::u16string* po_Stored)
{
  std::u16string o_Name(sn_MaxName + 1, u'\0');
  const int i_Length =
    GetDlgItemTextW(m_hWnd, i_Id, reinterpret_cast<WCHAR*>(o_Name.data()), static_cast<int>(o_Name.size()));
  // Cuts off the terminator and the unused rest of the buffer. A length of 0 leaves an empty name,
  // which is accepted below as "no list".
  o_Name.resize(static_cast<size_t>(i_Length > 0 ? i_Length : 0));
  po_Stored->clear();
  if (o_Name.empty())
    return true;
  const CT_UString o_Full(so_FullPath(o_Name, m_o_TMFolder));
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Opening reports failure through the error manager, so success can be told only when nothing
  // was pending beforehand. An error already pending skips the open and is shown as this field's
  // failure.
  if (!pco_Errors->b_IsPending())
  {
    CT_WinFile o_File;
    o_File.vv_Set(&o_Full, 0);
    o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1, 0);
    if (!pco_Errors->b_IsPending())
    {
      // The file is opened only to prove that it can be read; nothing is read from it.
      o_File.vv_Close();
      *po_Stored = CT_PageSubstitutions::so_EntryText(o_Full, CT_UString(m_o_TMFolder));
      return true;
    }
  }
  QLX_ADD_LOCATION();
  n_Send(i_Id, EM_SETSEL, 0, -1);
  v_SetFocus(static_cast<unsigned>(i_Id));
  v_DisplayError(CT_MessageWindow::sn_Held);
  pco_Errors->v_ClearError();
  return false;
}

void CT_DialogUserLists::OnOK()
{
  std::u16string o_Abbreviations, o_OrdinalFollowers;
  // Results go into locals first, so a failure in the second field leaves both of the caller's
  // strings untouched. When the first field fails the second is not tried, and only one error is
  // shown.
  if (!b_Accept(si_Abbreviations, &o_Abbreviations) || !b_Accept(si_OrdinalFollowers, &o_OrdinalFollowers))
    return;
  *m_pco_Abbreviations = CT_UString(o_Abbreviations);
  *m_pco_OrdinalFollowers = CT_UString(o_OrdinalFollowers);
  CT_FrameworkDialog<CDialog>::OnOK();
}

void CT_DialogUserLists::v_Browse()
{
  // Clicking Browse... takes the focus from the edit field, so the target comes from m_i_Focus,
  // which vb_Command records at each EN_SETFOCUS.
  const bool b_Abbreviations = m_i_Focus == si_Abbreviations;
  const unsigned n_Title = b_Abbreviations ? sn_AbbreviationTitle : sn_OrdinalTitle;
  CT_WinFile o_File;
  if (!CT_LV_UI::sb_GetFilename(m_hWnd, n_Title, false, n_Title,
                                b_Abbreviations ? sn_AbbreviationFilter : sn_OrdinalFilter,
                                b_Abbreviations ? "abr" : "ord", &o_File))
    return;
  // The field gets the stored form, the same that b_Accept produces; so_FullPath turns it back
  // into a path on OK.
  const std::u16string o_Name = CT_PageSubstitutions::so_EntryText(o_File.o_GetPath(), CT_UString(m_o_TMFolder));
  SetDlgItemTextW(m_hWnd, m_i_Focus, reinterpret_cast<const WCHAR*>(o_Name.c_str()));
  v_SetDefaultButton(IDOK);
}

int CT_DialogUserLists::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  const int i_Id = static_cast<int>(n_Id);
  if ((i_Id == si_Abbreviations || i_Id == si_OrdinalFollowers) && n_NotifyCode == EN_SETFOCUS)
  {
    m_i_Focus = i_Id;
    return 1;
  }
  if (n_NotifyCode == BN_CLICKED && i_Id == si_Browse)
  {
    v_Browse();
    return 1;
  }
  if (n_NotifyCode == BN_CLICKED && i_Id == si_Help)
  {
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_Template);
    return 1;
  }
  return CT_FrameworkDialog<CDialog>::vb_Command(n_Id, n_NotifyCode, h_Control);
}

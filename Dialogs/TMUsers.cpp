// The TM users and current users dialogs (TMUsers.h).
#include "Dialogs/TMUsers.h"

#include "Dialogs/StatusReport.h"

#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LVText.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

// For 0 it sets the empty text rather than returning at once, so a string used before does not
// keep its old content. It replaces the text and never appends, which is why callers build a line
// from separate strings.
void sv_FormatUserTime(CT_String* pco_Out, unsigned n_Seconds)
{
  if (n_Seconds == 0)
  {
    const CT_UString o_Empty;
    pco_Out->v_Set(&o_Empty);
    return;
  }
  CT_Time::sv_Format(pco_Out, n_Seconds, ", ", 14);
}

namespace
{
// The line is a local of the caller. A list box that holds strings copies the text during the
// call, so the line may go out of scope afterwards.
void sv_AddLine(const CT_Dialog& ro, unsigned n_List, const CT_UString& o_Line)
{
  ro.n_Send(static_cast<int>(n_List), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o_Line.qcuz_GetString()));
}
}  // namespace

// ---------------------------------------------------------------- all users

CT_DialogTMUsers::CT_DialogTMUsers(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM)
  : CT_Dialog("TMUsers", h_Instance, h_Parent, 0), m_pco_TM(pco_TM)
{
}

int CT_DialogTMUsers::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // One stop for each of the two tabs in a line. LB_SETTABSTOPS works only on a list box with the
  // style LBS_USETABSTOPS, so the template must keep it.
  const int ai_Stops[] = {si_SecondColumn, si_ThirdColumn};
  n_Send(sn_List, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(ai_Stops));
  m_pco_TM->vv_Lock(CT_MatrixDatabase::et_Lock::et_LockRead, 0, 0);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    sv_ReportAndClearError();
    return 1;
  }
  m_pco_TM->v_ReadUserList();
  // After a failed read the count is taken as 0. The loop is skipped, but control still reaches
  // the unlocking and the report at the end.
  const unsigned n_Users =
    CT_ErrorManager::spco_ErrorManager->b_IsPending() ? 0 : m_pco_TM->pco_GetUsers()->n_GetCount();
  // User numbers start at 1, so the last one equals the count.
  for (unsigned n = 1; n <= n_Users; ++n)
  {
    CT_UString o_Name;
    unsigned n_LastLogoff = 0, n_Logon = 0;
    m_pco_TM->v_GetUserInfo(&o_Name, &n_LastLogoff, &n_Logon, n);
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      // A record that cannot be read is left out of the list. Its error must be cleared here, or
      // the check in the next pass would find it again and drop every later user as well.
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
      continue;
    }
    CT_UString o_Line, o_Time;
    sv_FormatUserTime(&o_Line, n_LastLogoff);
    o_Line.v_Append(u"\t");
    sv_FormatUserTime(&o_Time, n_Logon);
    o_Line.v_Append(o_Time);
    o_Line.v_Append(u"\t");
    o_Line.v_Append(o_Name);
    sv_AddLine(*this, sn_List, o_Line);
  }
  // Selects the last line. The test keeps an empty list from being sent the index -1.
  const LRESULT i_Count = n_Send(sn_List, LB_GETCOUNT, 0, 0);
  if (i_Count > 0)
    n_Send(sn_List, LB_SETCURSEL, static_cast<WPARAM>(i_Count - 1), 0);
  // Shared end for a good and a failed read: the lock is given back first, then an error from the
  // read or the unlocking is reported.
  m_pco_TM->vv_Unlock(0, 0);
  sv_ReportAndClearError();
  return 1;
}

int CT_DialogTMUsers::vb_Command(unsigned n_Id, unsigned, HWND)
{
  switch (n_Id)
  {
  case IDOK:
  case IDCANCEL:
    EndDialog(m_h_Dialog, 1);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return 0;
  }
}

// ---------------------------------------------------------------- current users

CT_DialogCurrentTMUsers::CT_DialogCurrentTMUsers(CT_TranslationMemory* pco_TM, CWnd* pco_Parent)
  : CT_FrameworkDialog<CDialog>(1, sn_Template, pco_Parent), m_pco_TM(pco_TM)
{
}

// Lists the other users who are logged on, and ends the dialog itself when there are none. Each
// step that can fail is checked before that decision, and an error leaves the dialog open.
BOOL CT_DialogCurrentTMUsers::OnInitDialog()
{
  // The MFC base has to run first, so that the dialog is set up before its controls are used.
  CT_FrameworkDialog<CDialog>::OnInitDialog();
  CT_UString o_Name, o_Caption;
  m_pco_TM->pcco_GetFile()->v_GetName(&o_Name);
  CT_LoadString::sv_LoadStringVA(&o_Caption, sh_LV_TextModule(sn_CaptionMessage), sn_CaptionMessage, o_Name);
  SetWindowTextW(m_hWnd, reinterpret_cast<const WCHAR*>(o_Caption.qcuz_GetString()));
  const int ai_Stops[] = {CT_DialogTMUsers::si_SecondColumn};
  n_Send(sn_List, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(ai_Stops));

  const CT_LV_Settings* pcco_Settings = CT_LV_Globals::spco_GetGlobals()->pco_GetSettings();
  // The user's own id, compared below to leave out their own record: from the settings if there
  // are any, otherwise the name the TM holds.
  const CT_UString& ro_Me = pcco_Settings != nullptr ? pcco_Settings->o_GetUserID() : *m_pco_TM->pcco_GetUserName();
  // The list is read anew: a user who logged on since the TM was opened
  // counts too.
  m_pco_TM->v_ReadUserList();
  // The lock is tried only after a good read, so the one check below covers both steps. Either
  // failure returns without unlocking.
  if (!CT_ErrorManager::spco_ErrorManager->b_IsPending())
    m_pco_TM->vv_Lock(CT_MatrixDatabase::et_Lock::et_LockRead, 0, 0);
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_DisplayError(CT_MessageWindow::sn_Held);
    return TRUE;
  }
  for (unsigned n = 1; n <= m_pco_TM->pco_GetUsers()->n_GetCount(); ++n)
  {
    CT_UString o_User;
    unsigned n_LastLogoff = 0, n_Logon = 0;
    m_pco_TM->v_GetUserInfo(&o_User, &n_LastLogoff, &n_Logon, n);
    // CT_DialogTMUsers skips a bad record, but here that could hide a logged-on user and make the
    // list look empty. So the first error ends the listing, after the lock is given back.
    if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    {
      QLX_ADD_LOCATION();
      m_pco_TM->vv_Unlock(0, 0);
      v_DisplayError(CT_MessageWindow::sn_Held);
      return TRUE;
    }
    // Of three records, the user's own, one with logon 0 and one with a logon time, only the third
    // gets a line.
    if (n_Logon == 0 || o_User.o_GetText() == ro_Me.o_GetText())
      continue;
    CT_UString o_Line;
    sv_FormatUserTime(&o_Line, n_Logon);
    o_Line.v_Append(u"\t");
    o_Line.v_Append(o_User);
    sv_AddLine(*this, sn_List, o_Line);
  }
  m_pco_TM->vv_Unlock(0, 0);
  // Catches an error from the unlocking before the lines are counted, so that it cannot end in
  // IDOK.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_DisplayError(CT_MessageWindow::sn_Held);
    return TRUE;
  }
  // Nobody else is logged on: as if Access Exclusively was chosen, and
  // before the window shows.
  if (n_Send(sn_List, LB_GETCOUNT, 0, 0) == 0)
    EndDialog(IDOK);
  return TRUE;
}

void CT_DialogCurrentTMUsers::OnOK()
{
  // Must succeed before EndDialog, because the caller takes IDOK to mean that the other users'
  // logons are cleared. After an error the dialog stays open and the user can try again or cancel.
  m_pco_TM->v_LogOffOtherUsers();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    QLX_ADD_LOCATION();
    v_DisplayError(CT_MessageWindow::sn_Held);
    return;
  }
  EndDialog(IDOK);
}

int CT_DialogCurrentTMUsers::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  // Only a click on the help button is handled here; OK goes through OnOK.
  if (n_Id == sn_Help && n_NotifyCode == BN_CLICKED)
  {
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_Template);
    return 1;
  }
  return 0;
}

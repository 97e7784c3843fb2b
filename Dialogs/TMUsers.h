// The two dialogs on the users a TM keeps (one record per user id that
// ever logged on to it):
//
//   CT_DialogTMUsers         template "TMUsers": every user, one line
//                            "last logoff<tab>logon<tab>user id" in list
//                            1081, the last selected. Run by b_Dialog;
//                            Close ends it with 1. A lock that fails is
//                            reported at once in the status line and the
//                            list stays empty.
//   CT_DialogCurrentTMUsers  framework template 147: the other users
//                            logged on now ("logon<tab>user id"), never
//                            the current user. DoModal: IDOK after "Access
//                            Exclusively" cleared their logon stamps, and
//                            at once, before the window shows, when nobody
//                            else is logged on; IDCANCEL otherwise. A lock
//                            or read error shows in the strip and keeps the
//                            dialog open, so an error never counts as
//                            "nobody else".
//
// Times show as "yyyy-MM-dd, HH:mm:ss"; a logon time of 0 (logged off) as
// nothing. The lists' tab stops (sn_SecondColumn, sn_ThirdColumn, dialog
// units) stand under the column titles of the templates and leave a time
// room in its column. The TM is borrowed (open for the current users dialog). GUI
// thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"
#include "Foundation/Interface/FrameworkDialog.h"

#include "Platform/MFC/Dialog.h"

class CT_TranslationMemory;

class CT_DialogTMUsers : public CT_Dialog
{
public:
  static constexpr unsigned sn_List = 1081, sn_Help = 1005, sn_HelpContext = 7004;
  static constexpr int si_SecondColumn = 82, si_ThirdColumn = 164;
  CT_DialogTMUsers(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM);
  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

private:
  CT_TranslationMemory* m_pco_TM;
};

class CT_DialogCurrentTMUsers : public CT_FrameworkDialog<CDialog>
{
public:
  static constexpr unsigned sn_Template = 147, sn_List = 1081, sn_Help = 9, sn_CaptionMessage = 4152;
  explicit CT_DialogCurrentTMUsers(CT_TranslationMemory* pco_TM, CWnd* pco_Parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

private:
  CT_TranslationMemory* m_pco_TM;
};

// A stored time as the users dialogs show it; empty for 0.
void sv_FormatUserTime(CT_String* pco_Out, unsigned n_Seconds);

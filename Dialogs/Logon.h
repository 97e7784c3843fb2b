// The two dialogs that identify the user before a TM is used:
//
//   CT_DialogUserid    template "Userid": the user id (at most the maximum
//                      length, 20 for the main frame) in field 1021. OK is
//                      enabled only while the field holds text (else 4013
//                      shows); Cancel, Esc and the close box always leave
//                      it, the caller's id unchanged (a user without one
//                      then has none, and what needed it is not done). With
//                      a TM open the field is disabled, 4041 shows and both
//                      buttons leave the id alone. b_Dialog: 1 when the
//                      caller is to take the id (in capitals), else 0.
//
//   CT_DialogPassword  framework template 149: the password of a protected
//                      TM and the access mode (Read-Only 2, Read-Write 3,
//                      Exclusive 4), turned into the level to open with.
//                      DoModal: IDOK with the password (at most 14
//                      characters) and the level (the level asked for, or
//                      for Exclusive the level the password grants, 4 or
//                      5; 1 for Read-Only on a read-only data file);
//                      IDCANCEL on Cancel or after the fourth wrong
//                      password, the level then that of the last password
//                      tried (or the caller's when none was). On a
//                      read-only data file Read-Only is selected at the
//                      start and the caption is "Read-Only" (4178) whatever
//                      is selected; asking more there shows 4199 and costs
//                      no attempt.
//
// Neither dialog opens, locks or writes the TM; the password dialog only
// asks it which level a password grants and whether its data file is
// read-only. The TM and the caller's strings are borrowed. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"
#include "Foundation/Interface/FrameworkDialog.h"

#include "Platform/MFC/Dialog.h"

class CT_TranslationMemory;

class CT_DialogUserid : public CT_Dialog
{
public:
  static constexpr unsigned sn_Field = 1021, sn_Help = 1005, sn_HelpContext = 2070;
  static constexpr unsigned sn_NoUseridMessage = 4013, sn_TMOpenMessage = 4041;

  // pco_UserID is read on opening and written on OK.
  CT_DialogUserid(HINSTANCE h_Instance, HWND h_Parent, CT_String* pco_UserID, unsigned n_MaxLength, bool b_TMOpen);
  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

private:
  void v_FieldChanged();

  CT_String* m_pco_UserID;
  unsigned m_n_MaxLength;
  bool m_b_TMOpen;
};

class CT_DialogPassword : public CT_FrameworkDialog<CDialog>
{
public:
  static constexpr unsigned sn_Template = 149;
  static constexpr unsigned sn_Message = 1040, sn_User = 1039, sn_Password = 1059, sn_Mode = 1043, sn_Help = 9;
  static constexpr unsigned sn_MaxPassword = 14, sn_Attempts = 4;
  // Captions and messages.
  static constexpr unsigned sn_CaptionPassword = 4174, sn_CaptionExclusive = 4175, sn_CaptionReadOnly = 4178;
  static constexpr unsigned sn_ProtectedMessage = 4176, sn_ReadOnlyFileMessage = 4198;
  static constexpr unsigned sn_SelectReadOnlyMessage = 4199, sn_InvalidPasswordMessage = 4011;
  // The access-mode list, in its order.
  enum et_Mode : int
  {
    es_ReadOnly = 0,
    es_ReadWrite = 1,
    es_Exclusive = 2,
  };

  // pi_Level is read on opening and written on closing; pco_Password is
  // written on IDOK. With b_LockMode the access mode cannot be changed.
  CT_DialogPassword(CT_TranslationMemory* pco_TM, CT_String* pco_Password, int* pi_Level, bool b_LockMode,
                    CWnd* pco_Parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The string id of the caption shown now.
  unsigned n_GetCaption() const { return m_n_Caption; }
  unsigned n_GetFailures() const { return m_n_Failures; }

private:
  // Caption and message from the access mode and the data file.
  void v_ApplyTextRule();
  et_Mode eo_GetMode() const;

  CT_TranslationMemory* m_pco_TM;
  CT_String* m_pco_Password;
  int* m_pi_Level;
  bool m_b_LockMode;
  unsigned m_n_Failures = 0;
  unsigned m_n_Caption = sn_CaptionPassword;
};

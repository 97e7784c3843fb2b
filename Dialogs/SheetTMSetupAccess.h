// CT_PageAccessRights: the Access Rights page of the TM setup sheet
// (template 143). It edits the TM's four passwords (superuser 5,
// maintenance 4, read-write 3, read-only 2: the access level each grants at
// logon) and the project passwords: for any attribute value, the passwords
// that unlock TUs carrying it for changes.
//
// The superuser password and its confirmation are typed hidden and
// compared on their first 14 characters, case-sensitively; while they
// differ the page is invalid (the sheet's OK disabled). The confirmation
// opens holding the stored password, so a visit without an edit keeps OK.
// Project passwords can be edited only while a superuser password is set
// and confirmed; clearing it turns them off for editing and keeps them.
// A password with a character its slot cannot store also makes the page
// invalid (6019).
//
// Project passwords are kept as the TM keeps them: keyed value number << 16
// | attribute number, the text the value's passwords each followed by a line
// feed, no entry for a value without passwords. The value list shows "*"
// before values that have any. Add takes the field's password (14
// characters) unless the value lists exactly that password already
// (passwords are compared case-sensitively at logon, so "abc" and "ABCD"
// are two passwords); Delete removes the selected one.
//
// OK stores the four passwords and the project passwords with their count.
// GUI thread only.
#pragma once

#include "Dialogs/SheetTMSetup.h"

#include "Platform/Basis/Containers/StringMaps.h"

class CT_PageAccessRights : public CT_SheetTMSetupPage
{
public:
  static constexpr UINT sn_Template = 143;
  static constexpr int si_Superuser = 1057, si_Confirm = 1060, si_Maintenance = 1062, si_ReadWrite = 1061,
                       si_ReadOnly = 1058, si_Values = 1025, si_Password = 1059, si_Passwords = 1038, si_Add = 1017,
                       si_Delete = 1019;
  static constexpr unsigned sn_MaxPassword = 14;
  static constexpr unsigned sn_CannotStore = 6019;

  CT_PageAccessRights() : CT_SheetTMSetupPage(sn_Template) {}

  void vv_Validate() override;
  void OnOK() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

protected:
  void vv_Open() override;

private:
  void v_SuperuserChanged();
  void v_ValueChosen();
  void v_Add();
  void v_Delete();
  // The selected value's text from the listed passwords; no entry without.
  void v_StorePasswords(uint32_t n_Key);
  void v_Mark(int i_Index);
  bool b_AllStorable() const;
  uint32_t n_SelectedKey(int* pi_Index) const;

  CT_StringNumberMap m_o_Projects;
};

// The two dialogs on the values the open TM keeps for the current user and
// stores with his user record:
//
//   CT_DialogFilter           template "Filter": the filter attributes,
//                             values a lookup's matches should carry (a
//                             match lacking one loses the attribute
//                             penalty); every value may be chosen;
//   CT_DialogProjectSettings  template "ProjectSettings": the text-field
//                             and attribute values new TUs receive; a value
//                             guarded by a project password not given is
//                             refused (4180).
//
// Both start from copies of the TM's values, show a summary view below the
// picklist, and on OK assign the values into the TM's own objects in place,
// so that whoever holds those objects (the match controller, the info
// pane) reads the new values; Cancel leaves the TM as it was. Result of
// b_Dialog: 1 after OK, 0 after Cancel. GUI thread only.
#pragma once

#include "Dialogs/EditTUFields.h"

class CT_DialogFilter : public CT_DialogEditTUFields
{
public:
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 2066;
  CT_DialogFilter(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM);
  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
};

class CT_DialogProjectSettings : public CT_DialogEditTUFields
{
public:
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 2065;
  CT_DialogProjectSettings(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM);
  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
};

// CT_LV_OLETerm: the automation term object, a view of the term pane's
// current entry (the main window layout's term pane, CT_LV_Globals).
//
// Members, dispatch ids in table order (1-based):
//   1 Source    get BSTR  the current entry's recognised term ("" without one)
//   2 Target    get BSTR  the pane's current target, not moved
//   3 Found     get BSTR  the current entry's text as the pane shows it
//   4 Next      method    the pane's next target
//   5 Previous  method    the previous target
// Target, Next and Previous raise what the command server leaves pending.
// No fields; GUI thread only.
#pragma once

#include "Platform/Automation/AutoObject.h"

class CT_LV_OLETerm final : public CT_AutoObject
{
public:
  CT_LV_OLETerm();

private:
  ~CT_LV_OLETerm() override = default;

  static HRESULT shr_PaneText(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Target(CT_AutoObject& o_Self, st_AutoCall& o_Call);
  static HRESULT shr_Move(CT_AutoObject& o_Self, st_AutoCall& o_Call);

  static const st_Member sao_Members[];
};

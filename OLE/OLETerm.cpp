/*
 * Answers a client from two places: the displayed texts are read straight from the term pane,
 * while the target text and the moves go through the command server, whose pending errors become
 * exceptions. Without a pane or server the texts are empty and the moves do nothing.
 */
#include "OLE/OLETerm.h"

#include "OLE/OLEError.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Panes/TermWindow.h"

namespace
{
// Ids are the 1-based rows of sao_Members; a row inserted above Next would shift it from 4.
enum : DISPID
{
  es_Source = 1,
  es_Next = 4,
};

// Null also when the pane is of another type.
const CT_LV_TermWindow* pcco_TermPane()
{
  const CT_LV_UI* pcco_UI = CT_LV_Globals::spco_GetGlobals()->pco_GetUI();
  return pcco_UI != nullptr ? dynamic_cast<const CT_LV_TermWindow*>(pcco_UI->pco_GetTermPane()) : nullptr;
}
}  // namespace

const CT_AutoObject::st_Member CT_LV_OLETerm::sao_Members[] = {
  {"Source", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_PaneText},
  {"Target", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_Target},
  {"Found", DISPATCH_PROPERTYGET, {}, VT_BSTR, shr_PaneText},
  {"Next", DISPATCH_METHOD, {}, VT_EMPTY, shr_Move},
  {"Previous", DISPATCH_METHOD, {}, VT_EMPTY, shr_Move},
};

CT_LV_OLETerm::CT_LV_OLETerm() : CT_AutoObject(sao_Members) {}

HRESULT CT_LV_OLETerm::shr_PaneText(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_UString o_Text;
  if (const CT_LV_TermWindow* pcco_Pane = pcco_TermPane())
  {
    const bool b_Found =
      o_Call.n_Id == es_Source ? pcco_Pane->b_GetCurrentTermText(&o_Text) : pcco_Pane->b_GetCurrentEntryText(&o_Text);
    // Whatever a failed read left in the text is dropped.
    if (!b_Found)
      o_Text.v_Set(u"");
  }
  o_Call.o_Result = CT_Variant::so_Text(std::u16string(o_Text.o_GetText()));
  return S_OK;
}

HRESULT CT_LV_OLETerm::shr_Target(CT_AutoObject&, st_AutoCall& o_Call)
{
  CT_UString o_Text;
  if (CT_LumivarServer* pco_Server = spco_GetServer())
    pco_Server->i_GetTermText(0, &o_Text);
  // Raised before the result is set, so a failing call gives no text.
  QLX_OLE_RAISE(o_Call);
  o_Call.o_Result = CT_Variant::so_Text(std::u16string(o_Text.o_GetText()));
  return S_OK;
}

HRESULT CT_LV_OLETerm::shr_Move(CT_AutoObject&, st_AutoCall& o_Call)
{
  if (CT_LumivarServer* pco_Server = spco_GetServer())
    pco_Server->i_MoveTerm(o_Call.n_Id == es_Next ? 1 : -1);
  QLX_OLE_RAISE(o_Call);
  return S_OK;
}

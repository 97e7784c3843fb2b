// The Non Xlatable Text page of the TM setup sheet.
#include "Dialogs/SheetTMSetupNonTranslatable.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/StatusLine.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/TranslationMemory.h"

// Wraps a style-list editor as a setup page: opening fills the editor from the TM's own map,
// commands reach the editor before the base page, and the private report callbacks turn the
// editor's notes and errors into status text. OK writes the entries back into that same map, so
// the page holds no list beside the editor's.
CT_PageNonXlatableText::CT_PageNonXlatableText() : CT_SheetTMSetupPage(sn_Template), m_o_Editor(this, this, "cs", true)
{
}

void CT_PageNonXlatableText::vv_Open()
{
  const CT_LV_Settings* pcco_Settings = m_pcso_Context->pcco_Settings;
  if (pcco_Settings == nullptr)
    pcco_Settings = CT_LV_Globals::spco_GetGlobals()->pco_GetSettings();
  m_o_Editor.v_SetDocumentContext(pcco_Settings, m_pco_TM);
  m_o_Editor.v_Open(m_pco_TM->pco_GetNonXlatableCharStyles());
}

int CT_PageNonXlatableText::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  if (m_o_Editor.b_Command(n_Id, n_NotifyCode))
    return 1;
  return CT_SheetTMSetupPage::vb_Command(n_Id, n_NotifyCode, h_Control);
}

void CT_PageNonXlatableText::vv_ShowNote(unsigned n_StringID)
{
  v_Status(n_StringID, CT_LV_StatusLine::es_ModeUrgent, CT_MessageWindow::sn_Held);
}

void CT_PageNonXlatableText::vv_ClearNote()
{
  v_ClearStatus();
}

void CT_PageNonXlatableText::vv_ShowError()
{
  if (m_pcso_Context->pco_Reporter != nullptr)
    m_pcso_Context->pco_Reporter->v_ShowError();
  // Cleared even when there is no reporter, so the error does not stay pending.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

void CT_PageNonXlatableText::OnOK()
{
  CT_StringOrdinalMap* pco_List = m_pco_TM->pco_GetNonXlatableCharStyles();
  // An edit that was taken back by hand compares equal here and writes nothing.
  if (!m_o_Editor.b_IsChanged() || m_o_Editor.b_Equals(pco_List))
    return;
  // Starts the map over with its own growth value, so that the inserts below alone decide content
  // and order.
  pco_List->v_Set(pco_List->n_GetGrowth());
  for (const std::u16string& o_Entry : m_o_Editor.ao_GetEntries())
    pco_List->v_Insert(o_Entry);
  m_pco_TM->v_UpdateNonXlatableStyles();
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
    QLX_ADD_LOCATION();
}

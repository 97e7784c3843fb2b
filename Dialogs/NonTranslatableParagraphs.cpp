// The Non Translatable Paragraphs dialog.
#include "Dialogs/NonTranslatableParagraphs.h"

#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "TranslationMemory/TranslationMemory.h"

// Lets the user edit the TM's list of paragraph styles through an embedded style-list editor that
// holds the working entries. Initialisation opens the TM's list in the editor, commands reach the
// editor before the dialog handles them, and OK writes the entries back. The editor calls back
// into the dialog to show notes and errors.
CT_DialogSkippedParagraphs::CT_DialogSkippedParagraphs(CT_TranslationMemory* pco_TM, CWnd* pco_Parent)
  : CT_FrameworkDialog<CDialog>(1, sn_Template, pco_Parent), m_pco_TM(pco_TM), m_o_Editor(this, this, "s", false)
{
}

BOOL CT_DialogSkippedParagraphs::OnInitDialog()
{
  CT_FrameworkDialog<CDialog>::OnInitDialog();
  m_o_Editor.v_SetDocumentContext(CT_LV_Globals::spco_GetGlobals()->pco_GetSettings(), m_pco_TM);
  m_o_Editor.v_Open(m_pco_TM->pco_GetNonXlatableParagraphStyles());
  // The editor has given the style list the focus.
  return FALSE;
}

void CT_DialogSkippedParagraphs::OnOK()
{
  CT_StringOrdinalMap* pco_List = m_pco_TM->pco_GetNonXlatableParagraphStyles();
  // Resetting the list with its own growth value before the inserts keeps entries removed in the
  // editor from surviving in the TM.
  pco_List->v_Set(pco_List->n_GetGrowth());
  for (const std::u16string& o_Name : m_o_Editor.ao_GetEntries())
    pco_List->n_Insert(o_Name);
  EndDialog(IDOK);
}

int CT_DialogSkippedParagraphs::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  if (m_o_Editor.b_Command(n_Id, n_NotifyCode))
    return 1;
  if (n_Id == sn_Help && n_NotifyCode == BN_CLICKED)
  {
    CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(sn_Template);
    return 1;
  }
  return CT_FrameworkDialog<CDialog>::vb_Command(n_Id, n_NotifyCode, h_Control);
}

void CT_DialogSkippedParagraphs::vv_ShowNote(unsigned n_StringID)
{
  vv_Message(n_StringID, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);
}

void CT_DialogSkippedParagraphs::vv_ClearNote()
{
  v_ClearMessage();
}

void CT_DialogSkippedParagraphs::vv_ShowError()
{
  v_DisplayError(CT_MessageWindow::sn_Held);
  // The error manager is shared, so an error already shown is cleared here and does not linger for
  // later code to find.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
}

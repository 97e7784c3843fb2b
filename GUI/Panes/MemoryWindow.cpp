// The TM pane (MemoryWindow.h).
#include "GUI/Panes/MemoryWindow.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/MatchDisplay.h"
#include "GUI/Panes/OriginalWindow.h"
#include "GUI/Panes/TUList.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <memory>

QLX_DEFINE_TYPE(CT_LV_MemoryWindow, CT_LV_Window)

namespace
{
// Constructing this static object is what registers it: the constructor hands the object itself to
// the type record as its prototype.
CT_LV_MemoryWindow so_Prototype(&CT_LV_MemoryWindow::sco_Type);

CT_ErrorManager& so_Errors()
{
  return *CT_ErrorManager::spco_ErrorManager;
}
}  // namespace

CT_LV_MemoryWindow::CT_LV_MemoryWindow(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

void CT_LV_MemoryWindow::v_Create(HWND h_Parent, CT_MessageWindow* pco_Messages, int b_ShowTranslation)
{
  v_CreateWithTUList(h_Parent, true, true, WS_BORDER, static_cast<COLORREF>(-1));
  // Creation reports failure through the error manager, not a return value. The control and the
  // list are used without a null check below, so the method has to leave here.
  if (so_Errors().b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }
  pco_GetControl()->v_SetBracketDimensions(0, 0, 0, 0);
  CT_TUList* pco_List = pco_GetTUList();
  pco_List->b_ShowTargets = b_ShowTranslation ? 1 : 0;
  pco_List->pco_MessageWindow = pco_Messages;
  pco_List->b_ForwardRequests = 1;
  // Comes after b_ShowTargets is set, because the choice of labels depends on it.
  v_SetLabels();
}

void CT_LV_MemoryWindow::v_SetNeighbours(CT_LV_MatchDisplay* pco_Display, CT_LV_OriginalWindow* pco_SourcePane)
{
  m_pco_Display = pco_Display;
  m_pco_SourcePane = pco_SourcePane;
}

void CT_LV_MemoryWindow::vv_Clear()
{
  CT_LV_Window::vv_Clear();
  // Only the borrowed pointer is dropped; the match object lives on, which v_DeleteFound relies
  // on.
  m_pco_Match = nullptr;
}

void CT_LV_MemoryWindow::v_SetLabels()
{
  CT_TUList* pco_List = pco_GetTUList();
  if (!pco_List)
    return;
  // With targets shown the list takes its labels from the languages; with the source alone it gets
  // one fixed label and no second one.
  if (pco_List->b_ShowTargets)
    pco_List->v_UseLanguageLabels(1);
  else
  {
    const CT_UString o_Label(u"HDACTIVE");
    pco_List->v_SetLabels(&o_Label, nullptr, 1);
  }
}

void CT_LV_MemoryWindow::v_SetMatch(CT_TUMatch* pco_Match)
{
  // Stores the match and passes its TM on, but leaves the list's entry alone; v_ShowMatch has to
  // follow before the new TU appears. A match given here must have a found TU, since that is used
  // unchecked.
  m_pco_Match = pco_Match;
  v_SetTM(pco_Match ? pco_Match->pco_GetFound()->pco_GetTM() : nullptr);
}

void CT_LV_MemoryWindow::v_ShowMatch(int b_Redraw)
{
  CT_TUList* pco_List = pco_GetTUList();
  if (!pco_List)
    return;
  // Cleared before the match is tested, so without a match the list ends up empty.
  pco_List->v_Clear();
  if (m_pco_Match)
  {
    pco_List->v_AddTU(m_pco_Match->pco_GetFound(), 0);
    if (!m_pco_Match->b_IsExactMatch())
      pco_List->v_MarkDifferences(1, 0, m_pco_Match->pco_GetDiff());
  }
  // With 0 the list is changed but not refreshed here, which leaves the repaint to the caller.
  if (b_Redraw)
    pco_List->v_Refresh();
}

void CT_LV_MemoryWindow::v_ShowTranslation(int b_Show)
{
  if (CT_TUList* pco_List = pco_GetTUList())
  {
    // The flag comes first, since the labels are chosen by it, and the entry is then built anew
    // under the new setting.
    pco_List->b_ShowTargets = b_Show ? 1 : 0;
    v_SetLabels();
    v_ShowMatch(0);
  }
}

bool CT_LV_MemoryWindow::b_IsShowingTranslation() const
{
  const CT_TUList* pcco_List = pco_GetTUList();
  return pcco_List && pcco_List->b_ShowTargets != 0;
}

void CT_LV_MemoryWindow::v_ReportError()
{
  QLX_ADD_LOCATION();
  if (CT_LV_Error* pco_Error = CT_LV_Globals::spco_GetGlobals()->pco_GetError())
    pco_Error->v_ShowError();
}

void CT_LV_MemoryWindow::v_DeleteFound()
{
  // Kept in a local because vv_Clear sets the member to null, while the match is still needed
  // after it.
  CT_TUMatch* pco_Match = m_pco_Match;
  if (!pco_Match)
    return;
  const CT_TURecord* pcco_Found = pco_Match->pco_GetFound();
  CT_TranslationMemory* pco_TM = pcco_Found->pco_GetTM();
  if (!pco_TM)
    return;
  // The TM goes first and the hit list second: if the deletion fails for another reason than a
  // missing row, the method returns with hits and pane unchanged.
  if (!CT_TUList::sb_DeleteTU(pco_TM, pcco_Found->n_GetReference()))
  {
    // The row went with another process's delete: the TU's hit goes all the same.
    if (so_Errors().n_GetErrorCode() != sn_RowGone)
    {
      v_ReportError();
      return;
    }
    // The missing row counts as done, so its error must not stay pending, where a later
    // b_IsPending check would take it for a new failure.
    so_Errors().v_ClearError();
  }
  CT_LumivarServer* pco_Server = CT_LV_Globals::spco_GetGlobals()->pco_GetServer();
  if (!pco_Server)
    return;
  CT_LumivarMatch* pco_Controller = pco_Server->pco_GetMatch();
  pco_Controller->v_DeleteCurrentHit();
  if (pco_Controller->pcco_GetHits()->n_GetHits() != 0)
  {
    // The offset 0 shows the hit that has moved into the current position. The emptying of the
    // panes below is only for a list with no hits left.
    pco_Controller->b_ScrollMatch(0, pco_Server->pcco_GetSourceCopy());
    return;
  }
  vv_Clear();
  pco_Match->v_SetValue(0);
  if (m_pco_Display)
  {
    CT_UString o_Text;
    // Sent while o_Text is still empty, so that field is cleared; the no-match text is loaded into
    // the same string only afterwards, for the count field.
    m_pco_Display->vv_Message(CT_LV_StatusLine::sn_MessageField, o_Text, CT_LV_StatusLine::es_ModeClear, 0);
    sv_LV_LoadText(&o_Text, sn_TextNoMatch);
    m_pco_Display->vv_Message(CT_LumivarMatch::sn_FieldCount, o_Text, CT_LV_StatusLine::es_ModeNormal, 0);
    m_pco_Display->vv_ClearInfo(pco_TM->pcso_GetSetup()->n_SystemFields);
    m_pco_Display->vv_ShowMatchValues(pco_Controller->pcco_GetHits());
  }
  if (m_pco_SourcePane && m_pco_SourcePane->pco_GetControl())
  {
    m_pco_SourcePane->pco_GetControl()->v_ClearBackgroundMarks();
    if (CT_TUList* pco_List = m_pco_SourcePane->pco_GetTUList())
      pco_List->v_Refresh();
  }
}

void CT_LV_MemoryWindow::v_EditFound()
{
  if (!m_pco_Match)
    return;
  const CT_TURecord* pcco_Found = m_pco_Match->pco_GetFound();
  CT_TranslationMemory* pco_TM = pcco_Found->pco_GetTM();
  CT_LumivarServer* pco_Server = CT_LV_Globals::spco_GetGlobals()->pco_GetServer();
  if (!pco_TM || !pco_Server)
    return;
  // Created up front for sb_EditTU to work on. The unique_ptr frees it on the early return, and
  // release() gives up ownership in the call to b_ReplaceFoundTU.
  auto po_Record = std::make_unique<CT_TURecord>(pco_TM);
  const HWND h_Parent = pco_GetControl() ? pco_GetControl()->h_GetWindow() : nullptr;
  if (!CT_TUList::sb_EditTU(pco_TM, pcco_Found->n_GetReference(), h_Parent, po_Record.get()))
  {
    // A false result with no error pending ends the edit quietly; only a real error is reported.
    if (so_Errors().b_IsPending())
      v_ReportError();
    return;
  }
  // The request that opened the unit has closed its clipboard context: the
  // match is evaluated against the server's own copy of the source.
  if (!pco_Server->pco_GetMatch()->b_ReplaceFoundTU(po_Record.release(), pco_Server->pcco_GetSourceCopy()) &&
      so_Errors().b_IsPending())
    v_ReportError();
}

void CT_LV_MemoryWindow::vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  // Speaker and code must both fit, because the same number from another forum could mean
  // something else. The two handled requests return here and do not reach the base class.
  if (pco_Speaker == pco_GetTUList() && n_Code == CT_TUList::sn_NotifyDeleteTU)
  {
    v_DeleteFound();
    return;
  }
  if (pco_Speaker == pco_GetTUList() && n_Code == CT_TUList::sn_NotifyEditTU)
  {
    v_EditFound();
    return;
  }
  CT_LV_Window::vv_Listen(pco_Speaker, n_Code, o_Args);
}

/*
 * Builds the source, TM and term panes and passes on to them what the command server and the
 * layout ask for. The finished panes belong to whoever called the maker, so the display calls look
 * their pane up in the layout each time and do nothing when it is missing. The status strips and
 * the terminology link are kept here and shared between the makers and the later calls. The source
 * pane has to be made before the TM pane, which receives it as a neighbour. Concordance windows,
 * the wait cursor and the switch of the dialog language are handled here too.
 */
#include "GUI/Frame/FramePanes.h"

#include "GUI/Panes/ConcordanceWindow.h"
#include "GUI/Panes/InfoWindow.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Panes/Localize.h"
#include "GUI/Panes/MemoryWindow.h"
#include "GUI/Panes/OriginalWindow.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/TermWindow.h"
#include "GUI/Window/StatusStrip.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Window.h"

// Just the address is kept. The layout need not be initialized yet, and in fact it receives this
// object as its pane maker when it is.
CT_LV_FramePanes::CT_LV_FramePanes(CT_LV_UI* pco_UI) : m_pco_UI(pco_UI) {}

// Defined here because the header merely declares CT_LV_StatusStrip, and the unique_ptr members
// need the full type to delete it.
CT_LV_FramePanes::~CT_LV_FramePanes() = default;

void CT_LV_FramePanes::v_SetLink(CT_GlossariaInterface* pco_Link)
{
  // The link is stored for a term pane made later and handed at once to one that exists, so either
  // order of calls connects the two. Null disconnects the pane before the link is deleted.
  m_pco_Link = pco_Link;
  if (CT_LV_TermWindow* pco = pco_Term())
    pco->v_SetGlossaria(pco_Link);
}

CT_LV_OriginalWindow* CT_LV_FramePanes::pco_Source() const
{
  // The unchecked cast relies on the layout holding the panes made by the makers below; a missing
  // pane stays null through it. The same holds for the next two getters.
  return static_cast<CT_LV_OriginalWindow*>(m_pco_UI->pco_GetSourcePane());
}

CT_LV_MemoryWindow* CT_LV_FramePanes::pco_TM() const
{
  return static_cast<CT_LV_MemoryWindow*>(m_pco_UI->pco_GetTMPane());
}

CT_LV_TermWindow* CT_LV_FramePanes::pco_Term() const
{
  return static_cast<CT_LV_TermWindow*>(m_pco_UI->pco_GetTermPane());
}

// ---- the panes

std::unique_ptr<CT_LV_Window> CT_LV_FramePanes::po_MakeSourcePane(HWND h_Parent)
{
  auto po = std::make_unique<CT_LV_OriginalWindow>();
  po->v_Create(h_Parent);
  return po;
}

std::unique_ptr<CT_LV_Window> CT_LV_FramePanes::po_MakeTMPane(HWND h_Parent, CT_MessageWindow* pco_StatusLine,
                                                              bool b_ShowTranslation)
{
  // The strip for the server's messages comes into being with the TM pane; until then vv_Message
  // drops what it is given.
  m_po_Status = std::make_unique<CT_LV_StatusStrip>(pco_StatusLine);
  auto po = std::make_unique<CT_LV_MemoryWindow>();
  po->v_Create(h_Parent, pco_StatusLine, b_ShowTranslation ? 1 : 0);
  // The source pane is made first, so the TM pane's neighbours exist.
  po->v_SetNeighbours(this, pco_Source());
  return po;
}

std::unique_ptr<CT_LV_Window> CT_LV_FramePanes::po_MakeTermPane(HWND h_Parent, CT_MessageWindow* pco_StatusLine)
{
  // The pane borrows a raw pointer to this strip, so the strip is made first and has to stay alive
  // for as long as the pane uses it.
  m_po_TermStatus = std::make_unique<CT_LV_StatusStrip>(pco_StatusLine);
  auto po = std::make_unique<CT_LV_TermWindow>(m_po_TermStatus.get());
  po->v_Create(h_Parent);
  // At start-up the layout makes its panes before the link exists, so null is normal here;
  // v_SetLink supplies the link later.
  po->v_SetGlossaria(m_pco_Link);
  return po;
}

void CT_LV_FramePanes::vv_SelectPlaceable(CT_LV_Window* pco_SourcePane, unsigned n_Placeable)
{
  // The caller chooses the pane here and in the next two methods. It must be non-null and of the
  // matching type, because the cast is not checked.
  static_cast<CT_LV_OriginalWindow*>(pco_SourcePane)->v_SelectPlaceable(n_Placeable);
}

void CT_LV_FramePanes::vv_SelectTermMark(CT_LV_Window* pco_SourcePane, unsigned n_Term)
{
  static_cast<CT_LV_OriginalWindow*>(pco_SourcePane)->v_SelectTermMark(n_Term);
}

void CT_LV_FramePanes::vv_SelectTerm(CT_LV_Window* pco_TermPane, unsigned n_Term)
{
  static_cast<CT_LV_TermWindow*>(pco_TermPane)->v_SelectTerm(n_Term, 1);
}

// ---- the command server's display

void CT_LV_FramePanes::vv_Message(unsigned n_Field, const CT_UString& o_Text, unsigned n_Mode, unsigned n_Duration)
{
  if (m_po_Status)
    m_po_Status->vv_Message(n_Field, o_Text, n_Mode, n_Duration);
}

void CT_LV_FramePanes::vv_ShowSource(CT_TUMatch* pco_Match)
{
  if (CT_LV_OriginalWindow* pco = pco_Source())
  {
    // The match is set before its text is shown, and the placeables are marked last, on the text
    // that is then in the pane.
    pco->v_SetMatch(pco_Match);
    pco->v_ShowSource();
    pco->v_MarkPlaceables();
  }
}

void CT_LV_FramePanes::vv_ShowDifferences(CT_TUMatch* pco_Match)
{
  if (CT_LV_OriginalWindow* pco = pco_Source())
  {
    // A match the pane already has is not set again. The source is not shown anew either, so the
    // marks are added to what the pane displays.
    if (pco->pco_GetMatch() != pco_Match)
      pco->v_SetMatch(pco_Match);
    pco->v_MarkDifferences();
  }
}

void CT_LV_FramePanes::vv_ShowTM(CT_TUMatch* pco_Match)
{
  CT_LV_MemoryWindow* pco = pco_TM();
  if (pco == nullptr)
    return;
  // A null match is a request to empty the pane, not an error.
  if (pco_Match == nullptr)
  {
    pco->vv_Clear();
    return;
  }
  pco->v_SetMatch(pco_Match);
  pco->v_ShowMatch(1);
}

void CT_LV_FramePanes::vv_ShowInfo(const CT_TURecord* pcco_TU, bool b_Time)
{
  if (CT_LV_InfoWindow* pco = m_pco_UI->pco_GetInfoPane())
    pco->v_ShowTU(pcco_TU, b_Time);
}

void CT_LV_FramePanes::vv_ClearInfo(unsigned n_SystemFields)
{
  if (CT_LV_InfoWindow* pco = m_pco_UI->pco_GetInfoPane())
    pco->v_SetSystemFields(n_SystemFields);
}

void CT_LV_FramePanes::vv_ShowMatchValues(const CT_MatrixHits* pcco_Hits)
{
  m_pco_UI->v_ShowMatchValues(pcco_Hits);
}

void CT_LV_FramePanes::vv_ClearPanes(unsigned n_SystemFields)
{
  m_pco_UI->v_ClearPanes(nullptr);
  vv_ClearInfo(n_SystemFields);
}

void CT_LV_FramePanes::vv_EnableMenuItem(unsigned n_Item, bool b_Enable)
{
  // Without a menu the call has no effect. MF_BYCOMMAND makes n_Item a command id rather than a
  // position, so items inside submenus are found as well.
  if (HMENU h = m_pco_UI->h_GetMenu())
    EnableMenuItem(h, n_Item, MF_BYCOMMAND | (b_Enable ? MF_ENABLED : MF_GRAYED));
}

bool CT_LV_FramePanes::vb_IsActiveApplication() const
{
  return m_pco_UI->b_IsActive();
}

int CT_LV_FramePanes::vi_GetTerm(int i_Step, CT_String* pco_Text)
{
  CT_LV_TermWindow* pco = pco_Term();
  return pco != nullptr ? pco->n_GetTerm(i_Step, pco_Text) : 0;
}

void CT_LV_FramePanes::vv_ClearTerms()
{
  if (CT_LV_TermWindow* pco = pco_Term())
    pco->vv_Clear();
}

void CT_LV_FramePanes::vv_ShowRecognizedTerms()
{
  // Terms are marked just when the source pane has a match. The term pane may be missing, in which
  // case null is passed on.
  if (CT_LV_OriginalWindow* pco = pco_Source(); pco != nullptr && pco->pco_GetMatch() != nullptr)
    pco->v_MarkTerms(m_pco_Link, pco_Term());
}

void CT_LV_FramePanes::vv_SelectPlaceable(unsigned n_Placeable)
{
  if (CT_LV_OriginalWindow* pco = pco_Source())
    pco->v_SelectPlaceable(n_Placeable);
}

bool CT_LV_FramePanes::vb_ShowConcordance(const CT_ConcordanceSearch* pcco_Search)
{
  // Without settings the window gets an info visibility of 1 and is not pinned on top.
  const CT_LV_Settings* pcco_Settings = m_pco_UI->pco_GetSettings();
  auto* pco_Window =
    new CT_ConcordanceWindow(pcco_Settings != nullptr ? static_cast<int>(pcco_Settings->n_InfoVisibility) : 1,
                             pcco_Settings != nullptr ? pcco_Settings->i_PinOnTop : 0);
  pco_Window->v_Create(m_pco_UI->h_GetMainWindow(), pcco_Search);
  // v_Create reports failure through the error manager, so an error already pending on entry would
  // be taken for a failed window. On false the error stays pending for the caller; on success no
  // pointer to the window is kept here.
  if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
  {
    // A window that was not made stays the caller's.
    QLX_ADD_LOCATION();
    delete pco_Window;
    return false;
  }
  if (CT_LV_Forum* pco_Forum = CT_LV_Globals::spco_GetGlobals()->pco_GetForum();
      pco_Forum != nullptr && pco_Window->pco_GetTUList() != nullptr)
    pco_Window->pco_GetTUList()->vv_AddListener(pco_Forum);
  return true;
}

// ---- the link's host

void CT_LV_FramePanes::vv_PostMessage(unsigned n_Message, uintptr_t n_WParam)
{
  // The message is posted, so the call returns before the main window handles it.
  if (HWND h = m_pco_UI->h_GetMainWindow())
    PostMessageW(h, n_Message, n_WParam, 0);
}

void CT_LV_FramePanes::vv_Beep()
{
  MessageBeep(MB_ICONEXCLAMATION);
}

void CT_LV_FramePanes::vv_SetWaitCursor(bool b_Wait)
{
  // Calls come in pairs, true and then false, and do not nest: a second true would save the wait
  // cursor as the one to restore.
  if (b_Wait)
    m_h_SavedCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  else
    SetCursor(m_h_SavedCursor);
}

// ---- dialog-language modules

namespace
{
// Scanning for modules reports what it cannot read as results; an error it
// leaves behind (a missing "lng" folder) is no failure of the caller's.
class CT_ScanErrors
{
public:
  // The state on entry decides what the destructor may clear. An error pending beforehand
  // survives; with none beforehand, one that the scan leaves is cleared at the end of the scope.
  CT_ScanErrors() : m_b_Pending(CT_ErrorManager::spco_ErrorManager->b_IsPending()) {}
  ~CT_ScanErrors()
  {
    if (!m_b_Pending && CT_ErrorManager::spco_ErrorManager->b_IsPending())
      CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  CT_ScanErrors(const CT_ScanErrors&) = delete;
  CT_ScanErrors& operator=(const CT_ScanErrors&) = delete;

private:
  bool m_b_Pending;
};
}  // namespace

bool CT_LV_FramePanes::vb_HasModule(unsigned n_Language)
{
  // The guard needs a name: an unnamed object would be destroyed at the end of this statement,
  // before the scan.
  const CT_ScanErrors o_Scan;
  const std::vector<st_LocalizeModule>* pcao = CT_Localize::spco_GetLanguages();
  for (const st_LocalizeModule& ro : *pcao)
    if (ro.i_State == CT_Localize::eo_Usable && ro.n_Language == n_Language)
      return true;
  return false;
}

HINSTANCE CT_LV_FramePanes::vh_Install(unsigned n_Language, HWND h_MainWindow)
{
  // A switch that could not reload everything leaves its module in force:
  // what the module lacks comes from the program's own resources.
  {
    // The inner block ends the guard right after the switch, so errors from the steps that follow
    // are not swallowed by it.
    const CT_ScanErrors o_Scan;
    CT_Localize::sb_SetLanguage(n_Language);
  }
  const HINSTANCE h_Module = CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle();
  // The menu is loaded just when the window has none although the layout counts it as shown. A bar
  // that the user has hidden therefore stays hidden after a change of language.
  if (GetMenu(h_MainWindow) == nullptr && m_pco_UI->b_IsMenuShown())
  {
    HMENU h_Menu = LoadMenuW(h_Module, MAKEINTRESOURCEW(CT_LV_UI::sn_MainMenu));
    // A null module means the program's own executable, which supplies the menu when the language
    // module has none.
    if (h_Menu == nullptr)
      h_Menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(CT_LV_UI::sn_MainMenu));
    if (h_Menu != nullptr)
      SetMenu(h_MainWindow, h_Menu);
  }
  return h_Module;
}

/*
 * Lets the user type or pick a text and searches the translation memories for it. Initialisation
 * fills the controls from the settings and lends the dialog's message window to the forum as its
 * status line until the dialog object is destroyed. Commands then lead to the search or to the
 * options, and both store the check box in the settings before they go on. A search with hits
 * opens a result window and ends the dialog with 1; one without hits, or one that fails, leaves
 * the dialog open with a message. Failures are told from empty results by the error manager's
 * pending state.
 */
#include "Dialogs/Concordance.h"

#include "Dialogs/ConcordanceOptions.h"

#include "GUI/Shell/ConcordanceSearch.h"
#include "GUI/Panes/ConcordanceWindow.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TUList.h"
#include "TranslationMemory/TranslationMemory.h"

#include "Foundation/Interface/MessageWindow.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Window.h"

#include <memory>

namespace
{
// Sets the wait cursor; the previous one comes back on every way out.
class CT_WaitCursorScope
{
public:
  // SetCursor returns the cursor it replaces, which is kept for the destructor. The system's wait
  // cursor is shared and must not be destroyed.
  CT_WaitCursorScope() : m_h_Previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~CT_WaitCursorScope() { SetCursor(m_h_Previous); }
  // A copy would set the old cursor back a second time, at the wrong moment.
  CT_WaitCursorScope(const CT_WaitCursorScope&) = delete;
  CT_WaitCursorScope& operator=(const CT_WaitCursorScope&) = delete;

private:
  HCURSOR m_h_Previous;
};
}  // namespace

// Remembers the forum's status line at construction, before anything is borrowed. Without a forum
// the guard does nothing.
CT_DialogConcordance::CT_StatusLineGuard::CT_StatusLineGuard(CT_LV_Forum* pco_Hub)
  : m_pco_Hub(pco_Hub), m_pco_Saved(pco_Hub != nullptr ? pco_Hub->pco_GetStatusLine() : nullptr)
{
}

// Puts the remembered line back whether or not v_Borrow was called, so the forum is not left
// pointing at the message window of a dialog that is gone.
CT_DialogConcordance::CT_StatusLineGuard::~CT_StatusLineGuard()
{
  if (m_pco_Hub != nullptr)
    m_pco_Hub->v_SetStatusLine(m_pco_Saved);
}

// Does not save anything itself, so a second call cannot overwrite the line to be restored. A null
// window leaves the forum's line in place.
void CT_DialogConcordance::CT_StatusLineGuard::v_Borrow(CT_MessageWindow* pco_Window) const
{
  if (m_pco_Hub != nullptr && pco_Window != nullptr)
    m_pco_Hub->v_SetStatusLine(pco_Window);
}

CT_DialogConcordance::CT_DialogConcordance(HINSTANCE h_Instance, HWND h_Parent, CT_TMSet* pco_TMSet,
                                           CT_LV_Settings* pco_Settings)
  : CT_Dialog("Concordance", h_Instance, h_Parent, 1), m_pco_TMSet(pco_TMSet), m_pco_Settings(pco_Settings),
    m_o_StatusLine(CT_LV_Globals::spco_GetGlobals()->pco_GetForum())
{
}

CT_DialogConcordance::~CT_DialogConcordance() = default;

// The history is filled before v_SelectText, which needs the text in place. That call also sets
// the focus, and 0 follows the Win32 rule that a dialog setting its own focus answers
// WM_INITDIALOG with FALSE.
int CT_DialogConcordance::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  m_o_StatusLine.v_Borrow(pco_GetMessageWindow());
  m_po_Font = so_SetSegmentFont(h_GetWindow(), m_pco_TMSet ? m_pco_TMSet->pco_GetMainTM() : nullptr, 1, {sn_Text});
  v_SetSearchFirstFromSettings();
  // The same limit sizes the buffer in o_GetText; the two must change together, or longer text
  // would be cut when read.
  n_Send(sn_Text, CB_LIMITTEXT, sn_MaxText, 0);
  v_FillHistory();
  v_SelectText();
  return 0;
}

// Without a concordance memory the box is disabled but still shows the stored choice.
void CT_DialogConcordance::v_SetSearchFirstFromSettings()
{
  const HWND h = h_GetWindow();
  CheckDlgButton(h, sn_SearchFirst, m_pco_Settings->i_SearchFirstConcordanceTM != 0 ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(h, sn_SearchFirst), m_pco_Settings->o_GetConcordanceTM().vb_IsEmpty() ? FALSE : TRUE);
}

void CT_DialogConcordance::v_FillHistory()
{
  // Every search fills the list again, so without the reset the entries would pile up. The reset
  // also empties the edit field, which is why the text is set anew below.
  n_Send(sn_Text, CB_RESETCONTENT, 0, 0);
  const std::vector<CT_UString>& ao_History = m_pco_Settings->ao_GetConcordanceHistory();
  for (const CT_UString& ro : ao_History)
    n_Send(sn_Text, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ro.qcuz_GetString()));
  if (!ao_History.empty())
    SetDlgItemTextW(h_GetWindow(), sn_Text, reinterpret_cast<const WCHAR*>(ao_History.front().qcuz_GetString()));
  else
    EnableWindow(GetDlgItem(h_GetWindow(), sn_Search), FALSE);
}

// A combo box takes its own selection message: the edit's EM_SETSEL would
// leave the text unselected.
void CT_DialogConcordance::v_SelectText()
{
  // An end position of 0xFFFF, that is -1, selects to the end of the text.
  n_Send(sn_Text, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  v_SetFocus(sn_Text);
}

std::u16string CT_DialogConcordance::o_GetText() const
{
  // One more than the limit, for the terminating null. Cleared first, so a failed read gives an
  // empty string.
  WCHAR au[sn_MaxText + 1] = {};
  GetDlgItemTextW(h_GetWindow(), sn_Text, au, static_cast<int>(sn_MaxText + 1));
  return std::u16string(reinterpret_cast<const char16_t*>(au));
}

// Also removes the message of an earlier search, which no longer fits the changed text.
void CT_DialogConcordance::v_EnableSearch(bool b_HasText)
{
  v_ClearMessage();
  EnableWindow(GetDlgItem(h_GetWindow(), sn_Search), b_HasText ? TRUE : FALSE);
}

int CT_DialogConcordance::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  switch (n_Id)
  {
  case IDCANCEL:
    EndDialog(h_GetWindow(), 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  case sn_Text:
    if (n_NotifyCode == CBN_EDITCHANGE)
      v_EnableSearch(!o_GetText().empty());
    else if (n_NotifyCode == CBN_SELCHANGE)
    {
      // The edit field takes the picked entry only after this notification,
      // so the entry itself tells whether there is something to search.
      const LRESULT i_Index = n_Send(sn_Text, CB_GETCURSEL, 0, 0);
      // With nothing selected the length counts as 0, which disables the search button.
      const LRESULT i_Length = i_Index == CB_ERR ? 0 : n_Send(sn_Text, CB_GETLBTEXTLEN, i_Index, 0);
      v_EnableSearch(i_Length > 0);
    }
    return 1;
  case sn_Search:
    // The dialog closes only when a result window was opened; otherwise the user can change the
    // text and try again.
    if (b_Search())
      EndDialog(h_GetWindow(), 1);
    return 1;
  case sn_Options:
    v_Options();
    return 1;
  default:
    return 0;
  }
}

void CT_DialogConcordance::v_ShowPendingError()
{
  QLX_ADD_LOCATION();
  v_DisplayError(CT_MessageWindow::sn_Held);
}

// Returns true once the result window is open and has been released to itself. The choice and the
// text go into the settings first, so they are kept even if the search fails.
bool CT_DialogConcordance::b_Search()
{
  const CT_WaitCursorScope o_Wait;
  const HWND h = h_GetWindow();
  m_pco_Settings->i_SearchFirstConcordanceTM = IsDlgButtonChecked(h, sn_SearchFirst) == BST_CHECKED ? 1 : 0;
  // Copied before v_FillHistory, which empties the edit field.
  const CT_UString o_Text(o_GetText());
  m_pco_Settings->v_AddConcordanceString(o_Text);
  v_FillHistory();
  vv_Message(sn_TextSearching, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held);

  CT_ConcordanceSearch o_Search(m_pco_TMSet, m_pco_Settings->i_SearchFirstConcordanceTM);
  const unsigned n_Hits =
    o_Search.n_Search(&o_Text, m_pco_Settings->n_ConcordanceMinMatch, m_pco_Settings->n_ConcordanceMaxHits);
  CT_ErrorManager* const pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // No hits can mean nothing found or a failed search; only the pending error tells them apart.
  if (n_Hits == 0)
  {
    if (pco_Errors->b_IsPending())
      v_ShowPendingError();
    else
    {
      vv_Message(sn_TextNotFound, CT_MessageWindow::es_BeepAsterisk, sn_NotFoundSeconds,
                 m_pco_Settings->n_ConcordanceMinMatch);
      v_SelectText();
    }
    return false;
  }
  auto po_Window = std::make_unique<CT_ConcordanceWindow>(static_cast<int>(m_pco_Settings->n_InfoVisibility),
                                                          m_pco_Settings->i_PinOnTop);
  // The dialog's parent is passed, not the dialog: the dialog closes right after this, and Windows
  // destroys owned windows together with their owner.
  po_Window->v_Create(h_GetParent(), &o_Search);
  if (pco_Errors->b_IsPending())
  {
    // The half-made window is deleted before the error is shown in the dialog.
    po_Window.reset();
    v_ShowPendingError();
    return false;
  }
  // The window owns itself from here on.
  CT_ConcordanceWindow* const pco_Window = po_Window.release();
  if (CT_LV_Forum* pco_Hub = m_o_StatusLine.pco_GetHub(); pco_Hub != nullptr)
    pco_Window->pco_GetTUList()->vv_AddListener(pco_Hub);
  return true;
}

void CT_DialogConcordance::v_Options()
{
  const HWND h = h_GetWindow();
  // Stored before the options open, because v_SetSearchFirstFromSettings reads the settings back
  // afterwards and would otherwise undo a change to the box.
  m_pco_Settings->i_SearchFirstConcordanceTM = IsDlgButtonChecked(h, sn_SearchFirst) == BST_CHECKED ? 1 : 0;
  CT_DialogConcordanceOptions o_Options(nullptr, h, m_pco_Settings);
  if (o_Options.b_Dialog() == 1)
  {
    v_SetSearchFirstFromSettings();
    const CT_UString& ro_Path = m_pco_Settings->o_GetConcordanceTM();
    if (!ro_Path.vb_IsEmpty())
    {
      m_pco_TMSet->v_SetBackgroundTM(&ro_Path, &m_pco_Settings->o_GetUserID());
      // The memory is checked for null after it was set, since a path alone does not mean there is
      // a memory to listen to.
      if (CT_LV_Forum* pco_Hub = m_o_StatusLine.pco_GetHub();
          pco_Hub != nullptr && m_pco_TMSet->pco_GetBackgroundTM() != nullptr)
        m_pco_TMSet->pco_GetBackgroundTM()->vv_AddListener(pco_Hub);
    }
    else
      m_pco_TMSet->v_SetBackgroundTM(nullptr, nullptr);
  }
  // Pressing Options moved the focus and the default button there; both go back so that Enter
  // starts a search.
  v_SetDefaultButton(static_cast<int>(sn_Search));
  v_SetFocus(sn_Text);
}

// The TM maintenance dialog (Maintenance.h).
#include "Dialogs/Maintenance.h"

#include "Dialogs/GlobalChanges.h"
#include "Dialogs/TMExport.h"
#include "Foundation/Database/Matrix/Matrix.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "GUI/Shell/BusyFlag.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TUList.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "TranslationMemory/TUFilter.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <array>

namespace
{
// The focus notification of the list's control.
constexpr unsigned sn_NotifyFocus = 1000;
// Progress is shown after every 50 TUs examined.
constexpr unsigned sn_ProgressStep = 50;
constexpr unsigned sn_PageSizeDefault = 5, sn_PageSizeMaximum = 99;
constexpr unsigned sn_ShortMessage = 5, sn_ChangeAllMessage = 8;

// The TM, matrix and list calls used here report failure through the pending error, so it is
// tested after each step that may set one.
bool sb_Pending()
{
  return CT_ErrorManager::spco_ErrorManager->b_IsPending();
}

CT_LV_BusyFlag* spco_BusyFlag()
{
  return CT_LV_Globals::spco_GetGlobals()->pco_GetBusyFlag();
}

// The TM's fuzzy index, or null when the TM has none open.
CT_Matrix* spco_Matrix(CT_TranslationMemory* pco_TM)
{
  return pco_TM != nullptr ? pco_TM->pcco_GetMatrix() : nullptr;
}
}  // namespace

// The list starts without a change record; it gets m_po_ChangeRecord only once vb_Command finds
// that changes are defined. The TM, its matrix and the filter are borrowed from the TM set and
// must outlive the dialog.
CT_DialogMaintenance::CT_DialogMaintenance(HINSTANCE h_Instance, HWND h_Parent, CT_TMSet* pco_TMSet)
  : CT_Dialog("Maintenance", h_Instance, h_Parent, 1), m_pco_TM(pco_TMSet->pco_GetMainTM()),
    m_pco_Matrix(spco_Matrix(pco_TMSet->pco_GetMainTM())),
    m_po_ChangeRecord(std::make_unique<CT_TURecord>(pco_TMSet->pco_GetMainTM())),
    m_pco_Filter(pco_TMSet->pco_GetMaintenanceFilter()), m_po_List(std::make_unique<CT_TUList>())
{
  m_po_List->pco_ChangeRecord = nullptr;
  m_po_List->b_ChangesAllowed = 1;
  m_po_List->b_ShowTargets = 1;
}

// Undoes the two registrations made in vb_InitDialog while the list still exists; the hub may be
// absent, as it may there.
CT_DialogMaintenance::~CT_DialogMaintenance()
{
  if (CT_LV_Forum* pco_Hub = CT_LV_Globals::spco_GetGlobals()->pco_GetForum())
    m_po_List->vv_RemoveListener(pco_Hub);
  m_po_List->vv_RemoveListener(this);
}

// Answers 0 without a message window, because the rectangle starts zeroed; the list then takes
// that space.
int CT_DialogMaintenance::i_MessageHeight() const
{
  RECT so{};
  if (pco_GetMessageWindow() != nullptr && pco_GetMessageWindow()->h_GetWindow() != nullptr)
    GetWindowRect(pco_GetMessageWindow()->h_GetWindow(), &so);
  return so.bottom - so.top;
}

int CT_DialogMaintenance::i_SearchBottom() const
{
  RECT so{};
  GetWindowRect(GetDlgItem(m_h_Dialog, sn_Search), &so);
  POINT o{so.left, so.bottom};
  ScreenToClient(m_h_Dialog, &o);
  return o.y;
}

// Places the list between the Search button and the message window, from the left edge of Search
// to the right edge of Help, with 5 pixels free above and below. With Search ending at 40, a
// client height of 400 and a message height of 20, the list starts at 45 and is 330 high.
int CT_DialogMaintenance::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  RECT so_Search{}, so_Help{}, so_Client{};
  GetWindowRect(GetDlgItem(m_h_Dialog, sn_Search), &so_Search);
  GetWindowRect(GetDlgItem(m_h_Dialog, sn_Help), &so_Help);
  POINT o_TopLeft{so_Search.left, so_Search.bottom};
  POINT o_Right{so_Help.right, so_Help.bottom};
  ScreenToClient(m_h_Dialog, &o_TopLeft);
  ScreenToClient(m_h_Dialog, &o_Right);
  GetClientRect(m_h_Dialog, &so_Client);
  const int i_Top = o_TopLeft.y + 5;
  const int i_Height = so_Client.bottom - i_MessageHeight() - i_Top - 5;
  // The height is limited to 0 before the cast, as a negative one would become a huge unsigned
  // number.
  m_po_List->v_Create(m_h_Dialog, o_TopLeft.x, i_Top, static_cast<unsigned>(o_Right.x - o_TopLeft.x),
                      static_cast<unsigned>(i_Height > 0 ? i_Height : 0), 1, 1, 0x800000, static_cast<COLORREF>(-1));
  RECT so_Window{};
  GetWindowRect(m_h_Dialog, &so_Window);
  // The width the dialog opens with is the smallest that vb_OtherMessage later allows.
  m_i_MinimumWidth = so_Window.right - so_Window.left;
  if (CT_LV_Forum* pco_Hub = CT_LV_Globals::spco_GetGlobals()->pco_GetForum())
    m_po_List->vv_AddListener(pco_Hub);
  m_po_List->vv_AddListener(this);
  m_po_List->pco_MessageWindow = pco_GetMessageWindow();
  m_po_List->v_SetTM(m_pco_TM);
  v_RegisterNumericEditField(sn_PageSize, 1, sn_PageSizeMaximum, sn_PageSizeDefault, sn_Search);
  // No page has been searched and no change defined yet, so these four have nothing to work on.
  for (const unsigned n_Id : {sn_Previous, sn_Next, sn_Change, sn_ChangeAll})
    EnableWindow(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)), FALSE);
  return 1;
}

int CT_DialogMaintenance::vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l)
{
  const int i_Base = CT_Dialog::vb_OtherMessage(n_Message, w, l);
  // A WM_SIZE can arrive before vb_InitDialog has created the list's control; there is nothing to
  // lay out then.
  if (n_Message != WM_SIZE || !m_po_List->pco_GetControl())
    return i_Base;
  RECT so{};
  GetWindowRect(m_h_Dialog, &so);
  const int i_Width = so.right - so.left, i_Height = so.bottom - so.top;
  if (i_Width < m_i_MinimumWidth || i_Height < m_i_MinimumHeight)
  {
    // Growing the window back to its minimum causes another WM_SIZE, and that one lays out the
    // list. The client size in this message is out of date by then, hence the return.
    SetWindowPos(m_h_Dialog, nullptr, 0, 0, std::max(i_Width, m_i_MinimumWidth), std::max(i_Height, m_i_MinimumHeight),
                 SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOMOVE);
    return 1;
  }
  const int i_ClientWidth = LOWORD(l), i_ClientHeight = HIWORD(l);
  // The 10 is the two gaps of 5 pixels that vb_InitDialog leaves, so both compute the same list
  // height for the same client area.
  const int i_ListHeight = i_ClientHeight - i_MessageHeight() - i_SearchBottom() - 10;
  m_po_List->v_Resize(static_cast<unsigned>(std::max(i_ClientWidth - 24, 0)),
                      static_cast<unsigned>(std::max(i_ListHeight, 0)));
  return 1;
}

void CT_DialogMaintenance::vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  // Codes from other speakers are ignored, even when the number is the same. The first argument
  // tells whether the frame is to be drawn or removed.
  if (n_Code == sn_NotifyFocus && pco_Speaker == m_po_List.get() && m_po_List->pco_GetControl() != nullptr)
  {
    const bool b_Draw = o_Args.i_GetInteger(0) != 0;
    CT_LV_UI::sv_DrawFocusFrame(m_h_Dialog, m_po_List->pco_GetControl()->h_GetWindow(), b_Draw);
  }
}

int CT_DialogMaintenance::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  switch (n_Id)
  {
  case IDOK:
  case IDCANCEL:
    EndDialog(m_h_Dialog, 1);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  case sn_Constraints:
    vv_EditConstraints();
    return 1;
  case sn_GlobalChanges:
    if (vb_EditChanges())
    {
      // Accepting the dialog with everything left blank counts as no changes: the list loses its
      // change record and both change buttons go off.
      m_b_ChangesDefined = b_HasChanges() ? 1 : 0;
      m_po_List->pco_ChangeRecord = m_b_ChangesDefined ? m_po_ChangeRecord.get() : nullptr;
      m_po_List->b_ChangesAllowed = 1;
      // Change works on the TUs shown and so needs some. Change All searches the first page itself
      // and needs only defined changes.
      EnableWindow(GetDlgItem(m_h_Dialog, sn_Change), m_b_ChangesDefined && m_po_List->n_GetEntries() > 0);
      EnableWindow(GetDlgItem(m_h_Dialog, sn_ChangeAll), m_b_ChangesDefined);
    }
    return 1;
  case sn_Previous:
    v_Page(false);
    return 1;
  case sn_Next:
    v_Page(true);
    return 1;
  case sn_Change:
    v_Change();
    return 1;
  case sn_ChangeAll:
    v_ChangeAll();
    return 1;
  case sn_Search:
    v_SearchButton();
    return 1;
  default:
    return CT_Dialog::vb_Command(n_Id, n_NotifyCode, h_Control);
  }
}

bool CT_DialogMaintenance::vb_EditChanges()
{
  CT_DialogGlobalChanges o_Dialog(m_h_Instance, m_h_Dialog, m_pco_TM, m_po_ChangeRecord.get());
  return o_Dialog.b_Dialog() == 1;
}

// The dialog edits the TM set's filter in place, so its result is not needed. The page on show is
// not filtered again; b_SearchPage applies the filter to the TUs it reads next.
void CT_DialogMaintenance::vv_EditConstraints()
{
  CT_DialogTMExport o_Dialog(m_h_Instance, m_h_Dialog, m_pco_TM, m_pco_Filter, nullptr);
  o_Dialog.b_Dialog();
}

// The row numbers are used only for sn_CaptionRows, whose text has places for them; other captions
// are loaded as they are.
void CT_DialogMaintenance::v_SetCaption(unsigned n_Id, uint32_t n_First, uint32_t n_Last)
{
  CT_UString o;
  if (n_Id == sn_CaptionRows)
    CT_LoadString::sv_LoadStringVA(&o, sh_LV_TextModule(n_Id), n_Id, static_cast<long>(n_First),
                                   static_cast<long>(n_Last));
  else
    sv_LV_LoadText(&o, n_Id);
  SetWindowTextW(m_h_Dialog, o.qcuz_GetString());
}

// Sets the state and the button's label together, because v_SearchButton decides by the state what
// a click on that label does.
void CT_DialogMaintenance::v_SetSearchState(int i_State)
{
  m_i_State = i_State;
  const unsigned n_Text = i_State == es_Stop ? sn_TextStop : i_State == es_Reset ? sn_TextReset : sn_TextBegin;
  CT_UString o;
  sv_LV_LoadText(&o, n_Text);
  SetWindowTextW(GetDlgItem(m_h_Dialog, sn_Search), o.qcuz_GetString());
}

// Search is left out on purpose: during a search it is the Stop button and must stay usable.
void CT_DialogMaintenance::v_DisableButtons()
{
  for (const unsigned n_Id :
       {static_cast<unsigned>(IDOK), sn_GlobalChanges, sn_Constraints, sn_Previous, sn_Next, sn_Change, sn_ChangeAll})
    EnableWindow(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)), FALSE);
}

// Previous and Next follow the flags that b_SearchPage left, so this must run after the search and
// not before it.
void CT_DialogMaintenance::v_EnableButtons()
{
  for (const unsigned n_Id : {static_cast<unsigned>(IDOK), sn_GlobalChanges, sn_Constraints})
    EnableWindow(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)), TRUE);
  EnableWindow(GetDlgItem(m_h_Dialog, sn_Previous), m_b_Previous);
  EnableWindow(GetDlgItem(m_h_Dialog, sn_Next), m_b_Next);
  EnableWindow(GetDlgItem(m_h_Dialog, sn_Change), m_b_ChangesDefined);
  EnableWindow(GetDlgItem(m_h_Dialog, sn_ChangeAll), m_b_ChangesDefined);
}

void CT_DialogMaintenance::v_SearchButton()
{
  switch (m_i_State)
  {
  case es_Begin:
    // Row 0 lies before the first row, so the forward page starts at row 1.
    m_n_FirstRow = m_n_LastRow = 0;
    v_Page(true);
    break;
  case es_Stop:
    // This click is delivered by the message pump inside b_SearchPage. It only sets the flag, and
    // the search loop ends itself and releases its lock.
    m_b_StopRequest = 1;
    break;
  default:
    // Reset empties the page and goes back to Begin. The old row numbers may stay, because both
    // ways of starting from Begin set them to 0.
    m_po_List->v_Clear();
    m_po_List->v_Refresh();
    v_ClearMessage();
    v_SetSearchState(es_Begin);
    v_SetCaption(sn_Caption);
    for (const unsigned n_Id : {sn_Previous, sn_Next, sn_Change})
      EnableWindow(GetDlgItem(m_h_Dialog, static_cast<int>(n_Id)), FALSE);
    EnableWindow(GetDlgItem(m_h_Dialog, sn_ChangeAll), m_b_ChangesDefined);
    SetFocus(GetDlgItem(m_h_Dialog, sn_Search));
    break;
  }
}

void CT_DialogMaintenance::v_Page(bool b_Forward)
{
  v_DisableButtons();
  m_po_List->v_Clear();
  m_po_List->v_Refresh();
  const uint32_t n_Rows = m_pco_Matrix != nullptr ? m_pco_Matrix->n_GetRows() : 0;
  // Without a hit, b_SearchPage has already chosen the message and button state, and they must not
  // be overwritten here.
  if (b_SearchPage(b_Forward, n_Rows))
  {
    m_po_List->v_Refresh();
    v_ClearMessage();
    v_SetSearchState(es_Reset);
  }
  if (sb_Pending())
    v_DisplayError(CT_MessageWindow::sn_Held);
  // Cleared by the callers and not by b_SearchPage, because v_ChangeAll still has to see the
  // request after a page returns.
  m_b_StopRequest = 0;
  v_EnableButtons();
  // Keeps the focus on the button for the direction taken while that direction has more rows, so
  // that paging can go on from the keyboard.
  SetFocus(GetDlgItem(m_h_Dialog, (b_Forward && m_b_Next) || !m_b_Previous ? sn_Next : sn_Previous));
}

// Finds the first row after n_Row that is not deleted and gives its record number. Rows count from
// 1, so 0 starts at the beginning: with row 1 deleted and row 2 in use, the answer is 2. A 0 means
// the end or an error, which the caller tells apart with sb_Pending; *pn_Record is set only when a
// row is found.
uint32_t CT_DialogMaintenance::n_NextRow(uint32_t n_Row, uint32_t n_Rows, uint32_t* pn_Record) const
{
  while (n_Row < n_Rows)
  {
    ++n_Row;
    uint32_t n_Record = sn_DeletedRow;
    m_pco_Matrix->v_Read(n_Row, &n_Record, sizeof n_Record);
    if (sb_Pending())
      return 0;
    if (n_Record != sn_DeletedRow)
    {
      *pn_Record = n_Record;
      return n_Row;
    }
  }
  return 0;
}

// The counterpart of n_NextRow. The loop stops at row 1, so the unsigned row cannot wrap below 0,
// and a start at 0 or 1 gives 0.
uint32_t CT_DialogMaintenance::n_PreviousRow(uint32_t n_Row, uint32_t* pn_Record) const
{
  while (n_Row > 1)
  {
    --n_Row;
    uint32_t n_Record = sn_DeletedRow;
    m_pco_Matrix->v_Read(n_Row, &n_Record, sizeof n_Record);
    if (sb_Pending())
      return 0;
    if (n_Record != sn_DeletedRow)
    {
      *pn_Record = n_Record;
      return n_Row;
    }
  }
  return 0;
}

// Fills the list with up to one page of TUs that pass the filter, going on after m_n_LastRow or
// back from m_n_FirstRow. True when at least one was found, also when Stop cut the page short. On
// success the state stays es_Stop, and the caller sets the next one.
bool CT_DialogMaintenance::b_SearchPage(bool b_Forward, uint32_t n_Rows)
{
  v_SetSearchState(es_Stop);
  m_po_List->i_InfoMode = IsDlgButtonChecked(m_h_Dialog, sn_ShowInfo) == BST_CHECKED ? 2 : 1;
  m_po_List->v_Clear();
  const unsigned n_PageSize = n_GetValue(sn_PageSize);
  unsigned n_Found = 0, n_Examined = 0;
  uint32_t n_Row = b_Forward ? m_n_LastRow : m_n_FirstRow;
  // Remembered now, since the first hit overwrites m_n_LastRow; it decides below between "no more"
  // and "none found".
  const bool b_HadLast = m_n_LastRow != 0;
  if (m_pco_Matrix == nullptr)
  {
    v_SetSearchState(es_Begin);
    return false;
  }

  CT_TURecord o_Record(m_pco_TM);
  o_Record.v_ResetFormatting();
  // A word-processor request served from inside the pump below must not
  // reach the TM while this thread holds its read lock.
  const CT_LV_BusyHold o_Busy(spco_BusyFlag());
  // The read lock is held for the whole page, so each way out after it succeeds must unlock:
  // pf_Fail on an error, the end of the method otherwise. If locking itself fails, there is
  // nothing to release.
  m_pco_TM->vv_Lock(CT_TranslationMemory::et_Lock::et_LockRead, 1, 0);
  if (sb_Pending())
  {
    QLX_ADD_LOCATION();
    v_SetSearchState(es_Begin);
    return false;
  }
  // Provisional: an earlier page must have existed. It is completed after the loop, when the new
  // first row is known.
  m_b_Previous = m_n_FirstRow != 0;
  const auto pf_Fail = [&] {
    QLX_ADD_LOCATION();
    v_SetSearchState(es_Begin);
    // The error is taken aside so that vv_Unlock runs with none pending, then put back for the
    // caller to display.
    auto po_Error = CT_ErrorManager::spco_ErrorManager->po_TakeError();
    m_pco_TM->vv_Unlock(1, 0);
    CT_ErrorManager::spco_ErrorManager->v_PutError(std::move(po_Error));
    return false;
  };
  while (!m_b_StopRequest && n_Found < n_PageSize)
  {
    // A Stop taken by the pump ends the search before the next TU.
    QLX_PumpPending();
    if (m_b_StopRequest)
      break;
    if (n_Examined > 0 && n_Examined % sn_ProgressStep == 0)
      vv_Message(sn_Progress, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held, static_cast<long>(n_Found),
                 static_cast<long>(n_Examined));
    uint32_t n_Record = 0;
    const uint32_t n_Next = b_Forward ? n_NextRow(n_Row, n_Rows, &n_Record) : n_PreviousRow(n_Row, &n_Record);
    if (sb_Pending())
      return pf_Fail();
    // The caller read n_Rows before the lock was taken; a row beyond that count ends the search
    // like the end of the rows.
    if (n_Next == 0 || n_Next > n_Rows)
      break;
    n_Row = n_Next;
    o_Record.vv_Get(n_Record);
    if (sb_Pending())
      return pf_Fail();
    ++n_Examined;
    const bool b_Passes = m_pco_Filter->b_Matches(&o_Record);
    if (sb_Pending())
      return pf_Fail();
    if (!b_Passes)
      continue;
    // The first hit sets both ends of the range, later ones move only the end in the direction of
    // the search. Forward hits 4, 7, 9 and backward hits 9, 7, 4 both give first 4 and last 9.
    if (n_Found == 0)
      m_n_FirstRow = m_n_LastRow = n_Row;
    else if (b_Forward)
      m_n_LastRow = n_Row;
    else
      m_n_FirstRow = n_Row;
    // Backward hits arrive in descending row order, so from the second one on they pass 1 instead
    // of 0.
    m_po_List->v_AddTU(&o_Record, b_Forward || n_Found == 0 ? 0 : 1);
    if (sb_Pending())
      return pf_Fail();
    ++n_Found;
  }
  if (n_Found > 0)
    v_SetCaption(sn_CaptionRows, m_n_FirstRow, m_n_LastRow);
  else
  {
    if (b_HadLast)
    {
      vv_Message(sn_NoMore, CT_MessageWindow::es_BeepAsterisk, sn_ShortMessage);
      v_SetSearchState(es_Reset);
      // Row 1 as the first row makes the test after this block turn Previous off.
      if (!b_Forward)
        m_n_FirstRow = 1;
    }
    else
    {
      vv_Message(sn_NoneFound, CT_MessageWindow::es_BeepAsterisk, sn_ShortMessage);
      v_SetSearchState(es_Begin);
      SetFocus(GetDlgItem(m_h_Dialog, sn_Search));
    }
    v_SetCaption(sn_Caption);
  }
  m_b_Previous = m_b_Previous && m_n_FirstRow > 1;
  // Says only that rows lie beyond the last one examined, not that one of them matches. A page
  // filled at row 40 of 100 enables Next, yet the next page may find nothing.
  m_b_Next = n_Row < n_Rows;
  m_pco_TM->vv_Unlock(1, 0);
  return n_Found > 0;
}

// Applies the changes to the TUs on show only; v_ChangeAll is the one that goes on through later
// pages.
void CT_DialogMaintenance::v_Change()
{
  v_DisableButtons();
  const HCURSOR h_Cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const unsigned n = m_po_List->n_ApplyChanges();
  if (sb_Pending())
    v_DisplayError(CT_MessageWindow::sn_Held);
  else
    vv_Message(sn_Changed, CT_MessageWindow::es_Urgent, sn_ShortMessage, static_cast<long>(n),
               static_cast<long>(m_po_List->n_GetEntries()));
  // Also done after an error, when some TUs may have been changed before it occurred.
  if (n > 0)
    m_po_List->v_Refresh();
  v_EnableButtons();
  SetCursor(h_Cursor);
}

void CT_DialogMaintenance::v_ChangeAll()
{
  // Tested before any button is disabled, so this return has nothing to restore.
  if (!m_pco_TM->b_IsExclusive())
  {
    vv_Message(sn_NotExclusive, CT_MessageWindow::es_Urgent, sn_ChangeAllMessage);
    return;
  }
  const CT_LV_BusyHold o_Busy(spco_BusyFlag());
  v_DisableButtons();
  // Search stays enabled and acts as Stop while pages are searched; the button that was pressed
  // has just been disabled and cannot keep the focus.
  SetFocus(GetDlgItem(m_h_Dialog, sn_Search));
  const uint32_t n_Rows = m_pco_Matrix != nullptr ? m_pco_Matrix->n_GetRows() : 0;
  unsigned n_Total = 0, n_Examined = 0;
  bool b_More = true;
  // Nothing shown yet: the first page is searched before anything is changed.
  if (m_i_State == es_Begin)
  {
    m_n_FirstRow = m_n_LastRow = 0;
    b_More = b_SearchPage(true, n_Rows);
  }
  // Changes the page on show, then searches the next one, until no rows are left, a page is empty,
  // Stop is pressed or an error is pending. When a page was already shown, the work starts with
  // it, and pages before it are not visited.
  while (b_More && !sb_Pending())
  {
    // Counts the TUs that passed the filter and were listed, not the rows b_SearchPage read to
    // find them.
    n_Examined += m_po_List->n_GetEntries();
    const unsigned n = m_po_List->n_ApplyChanges();
    if (sb_Pending())
      break;
    if (n > 0)
    {
      m_po_List->v_Refresh();
      n_Total += n;
    }
    if (!m_b_Next)
      break;
    vv_Message(sn_Changed, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held, static_cast<long>(n_Total),
               static_cast<long>(n_Examined));
    // The search comes first in the condition, so a Stop during it is seen at once: the partial
    // page stays on show, but its TUs are not changed.
    b_More = b_SearchPage(true, n_Rows) && !m_b_StopRequest;
  }
  if (sb_Pending())
    v_DisplayError(CT_MessageWindow::sn_Held);
  else
    vv_Message(sn_Changed, CT_MessageWindow::es_Urgent, CT_MessageWindow::sn_Held, static_cast<long>(n_Total),
               static_cast<long>(n_Examined));
  m_b_StopRequest = 0;
  // The last page remains visible, so the next click on Search has to clear it before a new search
  // begins.
  v_SetSearchState(es_Reset);
  m_po_List->v_Refresh();
  v_EnableButtons();
}

// Any single entry in the change record is enough. A system field of 0 counts as not set, and so
// does a segment that is null or empty.
bool CT_DialogMaintenance::b_HasChanges() const
{
  const CT_TURecord* pcco = m_po_ChangeRecord.get();
  for (const unsigned n_Code : {1u, 2u, 4u, 8u})
    if (pcco->n_GetSystemField(n_Code) != 0)
      return true;
  for (const unsigned n_Code : {16u, 32u})
    if (pcco->n_GetSystemField(n_Code) != 0)
      return true;
  if (pcco->pcco_GetAttributes()->n_GetCount() != 0)
    return true;
  // A field number of 0 and a null cursor start the enumeration at the first text field; finding
  // one is enough.
  unsigned n_Field = 0;
  const char* pcc_Cursor = nullptr;
  if (pcco->b_GetNextTextField(&n_Field, &pcc_Cursor))
    return true;
  const char* pcc_Source = pcco->pc_GetSourceSegment();
  const char* pcc_Target = pcco->pc_GetTargetSegment();
  return (pcc_Source != nullptr && *pcc_Source != 0) || (pcc_Target != nullptr && *pcc_Target != 0);
}

// The notification hub (LVForum.h).
#include "GUI/Panes/LVForum.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVPanes.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Shell/LVText.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Panes/LVWindow.h"
#include "GUI/Panes/TUList.h"

#include "Foundation/Database/Database/HolderNote.h"
#include "Foundation/Interface/Button.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Foundation/Interface/PopupMenu.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <cstdint>
#include <string>

// Turns what panes, match buttons, TU lists, the popup menu and translation memories report into
// focus moves, searches, menus and status texts. vv_Listen sorts speakers by run-time type, hands
// pane and memory codes on to v_FromPane and v_FromTM, and ends by showing a pending error;
// vn_Listen is the entry that gives an answer, during a lock wait. The helpers write to
// m_pco_StatusLine, whichever window that is at the moment. m_h_FocusWindow carries the last
// focused window from one focus notification to the next, and m_o_Run a long operation's text from
// its start code to its end code.
QLX_DEFINE_TYPE(CT_LV_Forum, CT_Forum)

namespace
{
CT_LV_Forum so_Prototype(&CT_LV_Forum::sco_Type);

// Notifications heard.
enum : unsigned
{
  sn_Focus = 1000,
  sn_Key = 1003,
  sn_RightButton = 1009,
  sn_OverTerm = 1014,
  sn_ClickMark = 1016,
  sn_TermMark = 1000200,
};
// Texts.
enum : unsigned
{
  sn_TextAnalysing = 4018,
  sn_TextLoading = 4019,
  sn_TextCount = 4020,
  sn_TextImported = 4021,
  sn_TextReorganised = 4022,
  sn_TextImporting = 4023,
  sn_TextExporting = 4034,
  sn_TextProgress = 4035,
  sn_TextExported = 4036,
  sn_TextClickTerm = 4048,
  sn_TextSourceActive = 4049,
  sn_TextTMActive = 4050,
  sn_TextTermActive = 4051,
  sn_TextNotAvailable = 6024,
  sn_TextWaitingFor = 6096,
  sn_TextWaiting = 6097,
};
constexpr unsigned sn_Messages = 1, sn_Counts = 3;
constexpr unsigned sn_Normal = CT_MessageWindow::es_Normal;
constexpr unsigned sn_Counting = CT_MessageWindow::es_Right | CT_MessageWindow::es_Urgent;
// A mark's data above this is a placeable (data - 999), else a term number.
constexpr uintptr_t sn_PlaceableMarks = 999;

}  // namespace

CT_LV_Forum::CT_LV_Forum(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_LV_UI* pco_UI)
  : m_pco_Error(pco_Error), m_pco_Settings(pco_Settings), m_pco_UI(pco_UI)
{
  m_pco_StatusLine = pco_UI->pco_GetStatusLine();
  // The order of this list is the tab order. A part the layout does not have stays in the ring as
  // null, so the other positions do not shift; v_Tab steps over it.
  CT_Forum* const apco_Parts[sn_RingSize] = {pco_UI->pco_GetSourcePane(),     pco_UI->pco_GetTMPane(),
                                             pco_UI->pco_GetTermPane(),       pco_UI->pco_GetInfoPane(),
                                             pco_UI->pco_GetPreviousButton(), pco_UI->pco_GetValueButton(),
                                             pco_UI->pco_GetNextButton()};
  for (unsigned n = 0; n < sn_RingSize; ++n)
  {
    m_apco_Ring[n] = apco_Parts[n];
    if (apco_Parts[n] != nullptr)
      apco_Parts[n]->vv_AddListener(this);
  }
}

CT_LV_Forum::CT_LV_Forum(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

// The registrations end with the forum base, whichever side goes first.
CT_LV_Forum::~CT_LV_Forum() = default;

CT_Forum* CT_LV_Forum::pco_GetRingAt(unsigned n_Position) const
{
  return n_Position >= 1 && n_Position <= sn_RingSize ? m_apco_Ring[n_Position - 1] : nullptr;
}

void CT_LV_Forum::v_SetStatusLine(CT_MessageWindow* pco_StatusLine)
{
  m_pco_StatusLine = pco_StatusLine != nullptr ? pco_StatusLine : m_pco_UI->pco_GetStatusLine();
}

void CT_LV_Forum::v_ShowVA(unsigned n_Field, unsigned n_StringID, unsigned n_Mode, unsigned n_Duration,
                           CT_ArgList o_Args)
{
  if (m_pco_StatusLine == nullptr)
    return;
  CT_UString o_Text;
  CT_LoadString::sv_LoadStringVaList(&o_Text, sh_LV_TextModule(n_StringID), n_StringID, o_Args);
  m_pco_StatusLine->v_Message(n_Field, &o_Text, n_Mode, n_Duration);
}

template <class... A>
void CT_LV_Forum::v_Show(unsigned n_Field, unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, const A&... args)
{
  v_ShowVA(n_Field, n_StringID, n_Mode, n_Duration, CT_ArgPack<A...>(args...));
}

void CT_LV_Forum::v_Clear(unsigned n_Field)
{
  if (m_pco_StatusLine != nullptr)
    m_pco_StatusLine->v_MessageVA(n_Field, 0, CT_MessageWindow::es_Clear, 0, CT_ArgList());
}

void CT_LV_Forum::v_StartRun(unsigned n_StringID, CT_ArgList o_Args)
{
  // The text goes into m_o_Run even with no status line, so v_KeepRunShown can still show it once
  // a line has been set.
  CT_LoadString::sv_LoadStringVaList(&m_o_Run, sh_LV_TextModule(n_StringID), n_StringID, o_Args);
  if (m_pco_StatusLine != nullptr)
    m_pco_StatusLine->v_Message(sn_Messages, &m_o_Run, sn_Normal, 0);
}

void CT_LV_Forum::v_KeepRunShown()
{
  if (m_pco_StatusLine == nullptr || m_o_Run.o_GetText().empty())
    return;
  const CT_MessageField* pcco_Field = m_pco_StatusLine->pcco_GetField(sn_Messages);
  // Only an empty field is refilled: another message standing there is left to be read, and the
  // next count notification tries again.
  if (pcco_Field != nullptr && pcco_Field->rcco_GetText().o_GetText().empty())
    m_pco_StatusLine->v_Message(sn_Messages, &m_o_Run, sn_Normal, 0);
}

void CT_LV_Forum::vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  if (auto* pco_Pane = static_cast<CT_LV_Window*>(pco_Speaker->vpv_IsKindOf(CT_LV_Window::spcco_GetType())))
    v_FromPane(pco_Pane, n_Code, o_Args);
  else if (CT_TUList* pco_List = pco_IsA<CT_TUList>(pco_Speaker))
  {
    // The list's requests report in its own message window; the status
    // line current before (the concordance dialog's, say) comes back after.
    CT_MessageWindow* pco_Before = m_pco_StatusLine;
    if (pco_List->pco_MessageWindow != nullptr)
      m_pco_StatusLine = pco_List->pco_MessageWindow;
    if (n_Code == sn_Key && o_Args.i_GetInteger(0) == VK_RETURN)
      v_Concordance(pco_List->pco_GetControl());
    else if (n_Code == sn_RightButton)
      v_ContextMenu(pco_List->pco_GetControl(), static_cast<int>(o_Args.i_GetInteger(1)),
                    static_cast<int>(o_Args.i_GetInteger(2)));
    // The search or the menu's nested loop has ended by now. The value saved on entry is put back
    // whatever was set in between, so an early return must not be added above this line.
    m_pco_StatusLine = pco_Before;
  }
  else if (CT_Button* pco_Button = pco_IsA<CT_Button>(pco_Speaker))
  {
    if (n_Code == CT_Button::sn_NotifyFocus && o_Args.i_GetInteger(1) != 0)
    {
      // The button's window is remembered so that focus taken by the info pane can go back to it.
      // No frame is drawn around a button; the false also keeps v_PaintFocus from drawing one.
      m_h_FocusWindow = pco_Button->h_GetWindow();
      m_b_FocusShown = false;
    }
    else if (n_Code == CT_Button::sn_NotifyKey && o_Args.i_GetInteger(0) == VK_TAB)
      v_Tab(pco_Button);
  }
  else if (pco_IsA<CT_TranslationMemory>(pco_Speaker) != nullptr)
    v_FromTM(n_Code, o_Args);
  else if (m_po_Popup && pco_Speaker == static_cast<CT_Forum*>(m_po_Popup.get()))
  {
    if (n_Code == CT_PopupMenu::sn_NotifySelect)
    {
      const unsigned n_Item = static_cast<unsigned>(o_Args.i_GetInteger(0));
      v_Show(sn_Messages, o_Args.i_GetInteger(1) != 0 ? n_Item : sn_TextNotAvailable, sn_Normal, 0);
    }
    else if (n_Code == CT_PopupMenu::sn_NotifyLeave)
      v_Clear(sn_Messages);
    // F1 with no item highlighted has no page to ask for.
    else if (n_Code == CT_PopupMenu::sn_NotifyHelp && o_Args.i_GetInteger(0) != 0)
      CT_LV_Globals::spco_GetGlobals()->v_ShowHelp(static_cast<unsigned>(o_Args.i_GetInteger(0)));
  }

  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // This check runs after every branch above, so the handlers may leave an error pending instead
  // of showing it themselves.
  if (pco_Errors->b_IsPending() && !pco_Errors->b_IsHoldError())
  {
    QLX_ADD_LOCATION();
    if (m_pco_Error != nullptr)
      m_pco_Error->v_ShowError();
  }
}

void CT_LV_Forum::v_FromPane(CT_LV_Window* pco_Pane, unsigned n_Code, CT_ArgList o_Args)
{
  switch (n_Code)
  {
  case sn_Focus:
    v_Focus(pco_Pane, o_Args.i_GetInteger(0) != 0);
    break;
  case sn_Key:
    if (o_Args.i_GetInteger(0) == VK_TAB)
      v_Tab(pco_Pane);
    else if (o_Args.i_GetInteger(0) == VK_RETURN)
      v_Concordance(pco_Pane->pco_GetControl());
    break;
  case sn_RightButton:
    v_ContextMenu(pco_Pane->pco_GetControl(), static_cast<int>(o_Args.i_GetInteger(1)),
                  static_cast<int>(o_Args.i_GetInteger(2)));
    break;
  case sn_OverTerm:
    v_Show(sn_Messages, sn_TextClickTerm, sn_Normal, 3);
    break;
  case sn_ClickMark:
  {
    CT_MultiFontControl* pco_Control = pco_Pane->pco_GetControl();
    if (pco_Control == nullptr)
      break;
    // The mark's data is a plain number kept in a pointer, so it is converted back, not followed.
    // With d = 1002 the source pane selects placeable 1002 - 999 = 3; d = 7, and also the border
    // value 999, is taken as a term number.
    const auto d = reinterpret_cast<uintptr_t>(pco_Control->pv_GetMarkData(o_Args.pv_GetPointer(0)));
    CT_LV_PaneMaker* pco_Panes = m_pco_UI->pco_GetPaneMaker();
    if (d > sn_PlaceableMarks)
      pco_Panes->vv_SelectPlaceable(m_pco_UI->pco_GetSourcePane(), static_cast<unsigned>(d - sn_PlaceableMarks));
    else if (m_pco_UI->pco_GetTermPane() != nullptr)
      pco_Panes->vv_SelectTerm(m_pco_UI->pco_GetTermPane(), static_cast<unsigned>(d));
    break;
  }
  case sn_TermMark:
    m_pco_UI->pco_GetPaneMaker()->vv_SelectTermMark(m_pco_UI->pco_GetSourcePane(),
                                                    static_cast<unsigned>(o_Args.i_GetInteger(0)));
    break;
  default:
    break;
  }
}

void CT_LV_Forum::v_Focus(CT_LV_Window* pco_Pane, bool b_Gained)
{
  m_b_FocusShown = b_Gained;
  HWND h_Main = m_pco_UI->h_GetMainWindow();
  if (b_Gained)
  {
    if (pco_Pane == m_pco_UI->pco_GetInfoPane())
    {
      // The info pane only shows; the focus goes back where it was.
      if (m_h_FocusWindow != nullptr && IsWindow(m_h_FocusWindow))
        SetFocus(m_h_FocusWindow);
      // Returning here leaves m_h_FocusWindow on the previous window. If the info pane's window
      // were stored, its next focus gain would send the focus back to itself.
      return;
    }
    unsigned n_Text = 0;
    if (pco_Pane == m_pco_UI->pco_GetSourcePane())
      n_Text = sn_TextSourceActive;
    else if (pco_Pane == m_pco_UI->pco_GetTMPane())
      n_Text = sn_TextTMActive;
    else if (pco_Pane == m_pco_UI->pco_GetTermPane())
      n_Text = sn_TextTermActive;
    if (n_Text != 0)
      v_Show(sn_Messages, n_Text, sn_Normal, 3);
  }
  // The old frame has to be erased before m_h_FocusWindow is overwritten below, since no other
  // field remembers where it was drawn. A loss stops after this step and keeps the window for
  // later. IsWindow covers a control destroyed in the meantime.
  if (m_h_FocusWindow != nullptr && IsWindow(m_h_FocusWindow))
    CT_LV_UI::sv_DrawFocusFrame(h_Main, m_h_FocusWindow, false);
  if (b_Gained && pco_Pane->pco_GetControl() != nullptr)
  {
    m_h_FocusWindow = pco_Pane->pco_GetControl()->h_GetWindow();
    CT_LV_UI::sv_DrawFocusFrame(h_Main, m_h_FocusWindow, true);
  }
}

void CT_LV_Forum::v_PaintFocus()
{
  if (m_b_FocusShown && m_h_FocusWindow != nullptr && GetFocus() == m_h_FocusWindow)
    CT_LV_UI::sv_DrawFocusFrame(m_pco_UI->h_GetMainWindow(), m_h_FocusWindow, true);
}

void CT_LV_Forum::v_Tab(CT_Forum* pco_From)
{
  unsigned n_Position = 0;
  for (unsigned n = 1; n <= sn_RingSize && n_Position == 0; ++n)
    if (m_apco_Ring[n - 1] == pco_From)
      n_Position = n;
  if (n_Position == 0)
    return;
  const bool b_Back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  CT_Forum* pco_Info = m_pco_UI->pco_GetInfoPane();
  CT_Forum* pco_Term = m_pco_UI->pco_GetTermPane();
  const bool b_TermUsable = m_pco_Settings->i_TermRecognition != 0 && m_pco_UI->b_IsTermPaneShown();
  // At most one round: with nothing else to go to, the focus stays.
  for (unsigned n_Step = 1; n_Step < sn_RingSize; ++n_Step)
  {
    // Six steps at most visit the six other positions. From the source pane (1), Shift+Tab wraps
    // to 7, the next button; with all three buttons disabled it passes 6, 5 and the info pane at
    // 4, and stops at the term pane, or at the TM pane when the term pane is not usable.
    if (b_Back)
      n_Position = n_Position == 1 ? unsigned{sn_RingSize} : n_Position - 1;
    else
      n_Position = n_Position == sn_RingSize ? 1 : n_Position + 1;
    CT_Forum* pco = m_apco_Ring[n_Position - 1];
    if (pco == nullptr || pco == pco_Info || (pco == pco_Term && !b_TermUsable))
      continue;
    if (CT_Button* pco_Button = pco_IsA<CT_Button>(pco))
    {
      if (pco_Button->h_GetWindow() == nullptr || !pco_Button->b_IsEnabled())
        continue;
      pco_Button->v_SetFocus();
      return;
    }
    auto* pco_Pane = static_cast<CT_LV_Window*>(pco->vpv_IsKindOf(CT_LV_Window::spcco_GetType()));
    CT_MultiFontControl* pco_Control = pco_Pane != nullptr ? pco_Pane->pco_GetControl() : nullptr;
    if (pco_Control == nullptr || pco_Control->h_GetWindow() == nullptr)
      continue;
    SetFocus(pco_Control->h_GetWindow());
    pco_Control->v_SetCursor();
    return;
  }
}

void CT_LV_Forum::v_Concordance(CT_MultiFontControl* pco_Control)
{
  if (pco_Control == nullptr || !m_pf_Concordance)
    return;
  CT_UString o_Text;
  pco_Control->v_GetSelection(&o_Text);
  if (o_Text.o_GetText().empty())
    return;
  HCURSOR h_Before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  m_pf_Concordance(o_Text);
  SetCursor(h_Before);
}

void CT_LV_Forum::v_ContextMenu(CT_MultiFontControl* pco_Control, int x, int y)
{
  // m_po_Popup doubles as the sign that a menu is open. n_GetSelection below handles messages
  // while it waits, so a second right click can arrive in the middle of the first call, and
  // replacing the popup then would delete the menu in use.
  if (m_po_Popup || pco_Control == nullptr || pco_Control->h_GetWindow() == nullptr)
    return;
  // The dialog language's menu, or the program's own.
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  const char16_t* const qcuz_Menu = u"MFCPOPUPMENU";
  HINSTANCE h_Menus = pco_Globals->h_GetResourceHandle();
  // This load only finds out whether the language module has the menu, so the handle is destroyed
  // at once; the popup object gets the module and the name instead.
  if (HMENU h_Probe = h_Menus != nullptr ? LoadMenuW(h_Menus, qcuz_Menu) : nullptr)
    DestroyMenu(h_Probe);
  else
    h_Menus = pco_Globals->h_GetInstanceHandle();
  m_po_Popup = std::make_unique<CT_PopupMenu>(pco_Globals->h_GetInstanceHandle(), h_Menus);
  const CT_UString o_Name(qcuz_Menu);
  m_po_Popup->v_Initialize(&o_Name, 1);
  if (m_po_Popup->h_GetMenu() == nullptr)
  {
    QLX_ADD_LOCATION();
    // The half-made popup must go, or the test at the top would take it for an open menu and
    // refuse each later right click.
    m_po_Popup.reset();
    return;
  }
  // Listening starts before the menu is shown, because prompts and help requests reach vv_Listen
  // while n_GetSelection is still running.
  m_po_Popup->vv_AddListener(this);
  POINT so_Point{x, y};
  ClientToScreen(pco_Control->h_GetWindow(), &so_Point);
  CT_UString o_Text;
  pco_Control->v_GetSelection(&o_Text);
  const bool b_Selected = !o_Text.o_GetText().empty();
  CT_GlossariaInterface* pco_Glossaria = pco_Globals->pco_GetGlossaria();
  const bool b_Glossary = b_Selected && pco_Glossaria != nullptr && pco_Glossaria->b_IsAvailable();
  m_po_Popup->v_EnableMenuItem(sn_CommandConcordance, b_Selected);
  m_po_Popup->v_EnableMenuItem(sn_CommandCopy, b_Selected);
  m_po_Popup->v_EnableMenuItem(sn_CommandGlossary, b_Glossary);
  m_po_Popup->v_EnableMenuItem(sn_CommandFuzzyGlossary, b_Glossary);

  // Returns once the menu has closed. pco_Control is used again in the cases below, so it has to
  // outlive this nested loop.
  const unsigned n_Command =
    m_po_Popup->n_GetSelection(static_cast<unsigned>(so_Point.x), static_cast<unsigned>(so_Point.y));
  switch (n_Command)
  {
  case sn_CommandCopy:
    pco_Control->v_CopyToClipboard();
    break;
  case sn_CommandFuzzyGlossary:
    // The leading # is the only difference between the two glossary commands: a selected "house"
    // is looked up as "#house".
    o_Text.v_Insert(0, u"#");
    [[fallthrough]];
  case sn_CommandGlossary:
    if (pco_Glossaria != nullptr)
      pco_Glossaria->v_ShowEntry(&o_Text, 1);
    break;
  case sn_CommandConcordance:
    v_Concordance(pco_Control);
    break;
  default:
    break;
  }
  // The popup is kept until the command is done, so a right click that arrives during the command
  // still opens nothing.
  m_po_Popup.reset();
  v_Clear(sn_Messages);
}

// The codes come in runs: 5000, 5002, 5005 and 5008 start one, 5001, 5003, 5006 and 5009 report
// counts, and 5004, 5007 and 5010 end one. An end code empties m_o_Run first, so that a later
// count cannot bring the finished run's text back.
void CT_LV_Forum::v_FromTM(unsigned n_Code, CT_ArgList o_Args)
{
  switch (n_Code)
  {
  case 5000:
    v_StartRun(sn_TextAnalysing, o_Args);
    break;
  case 5001:
  case 5003:
    v_KeepRunShown();
    v_ShowVA(sn_Counts, sn_TextCount, sn_Counting, 0, o_Args);
    break;
  case 5002:
    v_StartRun(sn_TextLoading, o_Args);
    break;
  case 5004:
    m_o_Run.vv_Clear();
    v_ShowVA(sn_Messages, sn_TextReorganised, CT_MessageWindow::es_BeepOk, 0, o_Args);
    break;
  case 5005:
    v_StartRun(sn_TextImporting, o_Args);
    break;
  case 5006:
  case 5009:
  {
    v_KeepRunShown();
    const long n_Done = static_cast<long>(o_Args.i_GetInteger(0));
    const long n_Total = static_cast<long>(o_Args.i_GetInteger(1));
    // The limit itself already counts as long: 120 of 99999 shows both numbers, while a total of
    // 100000 is shown alone.
    if (n_Total < sn_ShortProgressLimit)
      v_Show(sn_Counts, sn_TextProgress, sn_Counting, 0, static_cast<int>(n_Done), static_cast<int>(n_Total));
    else
      v_Show(sn_Counts, sn_TextCount, sn_Counting, 0, n_Total);
    break;
  }
  case 5007:
    m_o_Run.vv_Clear();
    // An import in which every unit read was invalid (or none was read)
    // took nothing: no success to tell; the one who started it says why.
    if (o_Args.i_GetInteger(0) != o_Args.i_GetInteger(3))
      v_ShowVA(sn_Messages, sn_TextImported, CT_MessageWindow::es_BeepOk, 0, o_Args);
    // With 10 units read and 10 invalid, or 0 and 0, the messages field stays as it is; with 10
    // read and 2 invalid it gets the text. The counts field is emptied in either case.
    v_Clear(sn_Counts);
    break;
  case 5008:
    v_StartRun(sn_TextExporting, o_Args);
    break;
  case 5010:
    m_o_Run.vv_Clear();
    v_ShowVA(sn_Messages, sn_TextExported, CT_MessageWindow::es_BeepOk | CT_MessageWindow::es_Urgent, 0, o_Args);
    v_Clear(sn_Counts);
    break;
  default:
    break;
  }
}

unsigned CT_LV_Forum::vn_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args)
{
  if (n_Code != CT_MatrixDatabase::sn_NotifyLockWait)
    return 0;
  // Keep the program alive while the TM waits: paints, timers and the word
  // processor's requests are served, the user's input is held back (no
  // command may start inside the wait) but for Esc, which gives up.
  bool b_Escape = false;
  QLX_PumpPendingWithoutInput(&b_Escape);
  if (b_Escape)
  {
    v_Clear(sn_Messages);
    return sn_AnswerGiveUp;
  }
  // The wait ends by itself after the rounds every program waits.
  const int64_t n_Rounds = CT_MatrixDatabase::sn_GetLockRounds();
  // The lower bound keeps a round number past the limit from showing a negative time.
  const int64_t n_Left = std::max<int64_t>(0, n_Rounds - o_Args.i_GetInteger(0));
  constexpr int64_t n_RoundMs = int64_t{CT_MatrixDatabase::sn_LockAttempts} * CT_MatrixDatabase::sn_LockAttemptMs;
  // Rounds up, so that 0 appears only when no round is left. Taking rounds of 250 ms as an
  // example, one left gives (250 + 999) / 1000 = 1 and eight left give 2999 / 1000 = 2.
  const int i_Seconds = static_cast<int>((n_Left * n_RoundMs + 999) / 1000);
  const auto* pco_TM = dynamic_cast<const CT_MatrixDatabase*>(pco_Speaker);
  std::string o_Holder;
  // The note is read anew on each round, so the name follows a change of holder. Without a data
  // file the string stays empty and the text without a name is used.
  if (pco_TM != nullptr && pco_TM->pcco_GetDataFile() != nullptr)
    o_Holder = CT_HolderNote::so_ReadHolder(
      CT_WinFile::so_GetSystemPath(pco_TM->pcco_GetDataFile()->vpcco_GetFile()->o_GetPath()));
  // Both texts carry a time limit, since this method is not told when the lock is granted: each
  // round renews the text, and after the last one it runs out by itself.
  if (o_Holder.empty())
    v_Show(sn_Messages, sn_TextWaiting, CT_MessageWindow::es_Urgent, sn_LockWaitShownSeconds, i_Seconds);
  else
  {
    // Kept in a named variable because only a pointer to its characters goes into the argument
    // list; it has to live until v_Show returns.
    const CT_UString o_Who(CT_WinFile::so_FromUtf8(o_Holder));
    v_Show(sn_Messages, sn_TextWaitingFor, CT_MessageWindow::es_Urgent, sn_LockWaitShownSeconds, i_Seconds,
           o_Who.qcuz_GetString());
  }
  return sn_AnswerGoOn;
}

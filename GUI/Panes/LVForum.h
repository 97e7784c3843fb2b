// CT_LV_Forum: the notification hub, the one listener that turns what the
// main window's parts say into actions: the focus display and Tab between
// the panes and the match buttons, the context menu over a pane or a TU
// list, prompts and help for its items, clicks on placeable and term marks,
// the progress texts of long TM operations, and the answer to a TM's wait
// for a locked database.
//
// Speakers, told apart by run-time type:
//   a pane (kind of CT_LV_Window)
//     1000 focus gained (1) or lost (0): the focus frame moves, and a text
//          pane shows 4049/4050/4051 for 3 s; the info pane never keeps the
//          focus (it goes back to the window that had it);
//     1003 Tab (9) steps the tab ring, Enter (13) runs a concordance search
//          for the selection; 1009 the context menu; 1014 prompt 4048;
//     1016 a click on a bracket mark with data d: d > 999 selects
//          placeable d - 999 in the source pane, else term d in the term pane;
//     1000200 (term pane) the source pane marks that term.
//   a TU list (exactly CT_TUList): Enter and 1009 as for a pane; while the
//     list's notification is handled, the list's own message window (when
//     it has one) is the status line, and afterwards the status line that
//     was current before comes back.
//   a match button (exactly CT_Button): 3000 focus, 3001 Tab.
//   the open popup menu: 2000 prompt of the highlighted item (string id =
//     item id; 6024 for a grey one), 2001 clear, 2002 help by item id.
//   a TM (exactly CT_TranslationMemory): progress 5000-5010 in status
//     fields 1 and 3 without time limit.
// After every notification a pending error that is not held gets the
// location and goes to the error reporter.
//
// Tab ring: source, TM, term, info pane, previous, value, next button;
// Tab steps forward, Shift+Tab back, wrapping; the info pane is always
// skipped, the term pane while term recognition is off or the pane is not
// shown, a button while it is disabled.
//
// Lock wait (vn_Listen 5011, argument n the rounds so far): the queue is
// emptied without the user's input (QLX_PumpPendingWithoutInput: paints,
// timers, posted messages and link requests are served, no command starts
// inside the wait); Esc pressed meanwhile answers 3 (give up); otherwise
// the status line shows for 2 s who holds the TM (6096, the holder's note)
// or that another program does (6097), with the seconds left of the wait
// every program waits (CT_MatrixDatabase::sn_GetLockRounds), and answers 1
// (go on): the engine gives up by itself at the end.
//
// The context menu ("MFCPOPUPMENU", the dialog language's or the
// program's) runs a nested message loop, the lock wait pumps; at most one
// context menu is open at a time, a second right click meanwhile opens
// nothing. The hub borrows every component; registrations end with either
// side (CT_Forum). GUI thread only.
#pragma once

#include "Platform/Basis/Core/Forum.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

#include <functional>
#include <memory>

class CT_LV_Error;
class CT_LV_Settings;
class CT_LV_UI;
class CT_LV_Window;
class CT_MessageWindow;
class CT_MultiFontControl;
class CT_PopupMenu;

class CT_LV_Forum : public virtual CT_Forum
{
  QLX_TYPE(CT_LV_Forum)
public:
  // The context menu's commands.
  enum : unsigned
  {
    sn_CommandCopy = 3008,
    sn_CommandGlossary = 3009,
    sn_CommandFuzzyGlossary = 3010,
    sn_CommandConcordance = 3011,
  };
  // Answers to the lock wait.
  enum : unsigned
  {
    sn_AnswerGoOn = 1,
    sn_AnswerGiveUp = 3,
  };
  // How long a lock wait's status line text stays after the last round.
  static constexpr unsigned sn_LockWaitShownSeconds = 2;
  // The largest total shown as "done/total"; from here on only the total.
  static constexpr long sn_ShortProgressLimit = 100000;

  // Registers with the layout's seven focusable parts (the tab ring) and
  // takes the layout's status line. All borrowed.
  CT_LV_Forum(CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_LV_UI* pco_UI);
  // The prototype object of the type record.
  explicit CT_LV_Forum(CT_Type* pco_Type);
  // Deletes an open popup menu.
  ~CT_LV_Forum() override;
  CT_LV_Forum(const CT_LV_Forum&) = delete;
  CT_LV_Forum& operator=(const CT_LV_Forum&) = delete;

  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;
  unsigned vn_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

  // From the main window's paint handler: the focus frame again, when the
  // pane control that had the focus holds it now.
  void v_PaintFocus();

  // The concordance search for a text (the command server's, which shows
  // the concordance window); without one, Enter and 3011 do nothing.
  using pf_Concordance = std::function<void(const CT_UString& ro_Text)>;
  void v_SetConcordance(pf_Concordance pf_Search) { m_pf_Concordance = std::move(pf_Search); }

  // The window the hub writes to: the layout's status line, or while the
  // concordance dialog is open its message window (null: the layout's).
  void v_SetStatusLine(CT_MessageWindow* pco_StatusLine);
  CT_MessageWindow* pco_GetStatusLine() const { return m_pco_StatusLine; }

  HWND h_GetFocusWindow() const { return m_h_FocusWindow; }
  bool b_IsFocusShown() const { return m_b_FocusShown; }
  // The context menu while it is open, else null.
  CT_PopupMenu* pco_GetOpenMenu() const { return m_po_Popup.get(); }
  // The tab ring's component at position 1..7, or null.
  CT_Forum* pco_GetRingAt(unsigned n_Position) const;

private:
  void v_FromPane(CT_LV_Window* pco_Pane, unsigned n_Code, CT_ArgList o_Args);
  void v_FromTM(unsigned n_Code, CT_ArgList o_Args);
  void v_Focus(CT_LV_Window* pco_Pane, bool b_Gained);
  void v_Tab(CT_Forum* pco_From);
  void v_Concordance(CT_MultiFontControl* pco_Control);
  void v_ContextMenu(CT_MultiFontControl* pco_Control, int x, int y);
  template <class... A>
  void v_Show(unsigned n_Field, unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, const A&... args);
  void v_ShowVA(unsigned n_Field, unsigned n_StringID, unsigned n_Mode, unsigned n_Duration, CT_ArgList o_Args);
  void v_Clear(unsigned n_Field);
  // A long run's message (importing, exporting, ...) is kept while the run
  // goes on: a box that cleared the messages field meanwhile (an error told
  // in the middle of an import) does not leave the counts without it.
  void v_StartRun(unsigned n_StringID, CT_ArgList o_Args);
  void v_KeepRunShown();

  static constexpr unsigned sn_RingSize = 7;
  CT_Forum* m_apco_Ring[sn_RingSize] = {};  // the tab ring, borrowed
  HWND m_h_FocusWindow = nullptr;
  bool m_b_FocusShown = false;
  CT_MessageWindow* m_pco_StatusLine = nullptr;  // borrowed
  CT_LV_Error* m_pco_Error = nullptr;
  CT_LV_Settings* m_pco_Settings = nullptr;
  CT_LV_UI* m_pco_UI = nullptr;
  std::unique_ptr<CT_PopupMenu> m_po_Popup;
  pf_Concordance m_pf_Concordance;
  CT_UString m_o_Run;  // the running operation's message; empty for none
};

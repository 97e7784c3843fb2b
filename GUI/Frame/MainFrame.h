// CT_LV_MainFrame: the program's main window. It owns the layout (CT_LV_UI)
// and every long-lived component of the shell, makes them in a fixed order
// at start-up, registers them in the component registry, routes window
// messages and commands to them, refuses to close while a long TM
// operation runs or an automation client holds the program, and deletes
// them in a fixed order when it closes.
//
// Start-up (b_Initialize), in order: the dialog base's help file and
// numeric-field messages (6012, 6013); the dialog-language parameters; the
// error message map; the settings; the layout with its status line, panes,
// buttons and TM history; the error reporter; the TM set; the terminology
// link with the stored TermMinMatch and TermSearchDepth, posting its
// results as 0x401 (a failure shows box 6099, caption 4000, and leaves term
// recognition off for this run only); the term pane's link; the DDE server
// "Quelix" with the command server (a failure shows the error and where it
// arose in a box titled "Initialization Error", runs the cleanup and
// answers false); the atom channel of the window class (a failure is
// reported; the program runs); the hub; the registry (components, busy
// flag, main window); the stored placement (topmost with PinOnTop); the
// stored zoom; the title 4000; the history menu; the dialog language; the
// dialog resource handle.
//
// Cleanup (v_Cleanup, safe to call again; also run when the window is
// destroyed without a close): the settings are written first, the panes
// let go of the matches and TMs they show, then the atom channel, the DDE
// server, the TM set (closing every TM), the hub, the error reporter and
// the terminology link are deleted, the settings last; each pointer and its
// registry entry become null as soon as the component is gone, and the
// layout and the term pane drop theirs, so that a late message (a resize, a
// link request, a term result) finds no component instead of a freed one.
//
// Messages: WM_SIZE keeps a restored window at least 400 x 170 and, when it
// had to grow it, inside the work area (a minimised window is left alone);
// otherwise the layout is recomputed while the components exist. WM_CLOSE
// refuses with 6082 while an automation client holds the program and with
// 6065 while busy mode runs (whether the menu bar shows or not); a close
// that comes while a command or call runs (a DDE command, a script's call,
// a dialog, a handler waiting on another program, the start-up with its
// boxes, the start-up's open of the last TM, a close sent by File, Exit) is
// kept until they have returned (CloseHold.h); otherwise it stores the
// restored rectangle as X, Y, Width and Height, cleans up and closes. WM_SETFOCUS hands the focus on to the pane that had it (at
// first the source pane). WM_MENUSELECT shows the prompt of the item (its id) or
// pop-up (its first item's id rounded down to 16) in status field 1; a
// system-menu item ends the prompts, as does closing the menu, which also
// hides a bar shown for one use by SC_KEYMENU: the message the field showed
// before the first prompt (a lookup's, say) comes back unless it was a
// timed note, an error it holds stays. 0x401 fills the term pane (a
// terminology program out of reach, 50150 or 29000, is silent while the
// term pane is hidden and hides a shown one); 0x402 answers the atom
// channel; 0x403 starts (1) or cancels (2) term recognition. Exit (2059)
// sends WM_CLOSE; the help commands go to the application's help. Commands
// route to the frame's maps, then the commands object, then the
// application.
//
// The frame deletes itself when its window is destroyed (CFrameWnd), so
// make it with new. GUI thread only.
#pragma once

#include "GUI/Frame/FrameCommands.h"
#include "GUI/Frame/FrameParts.h"
#include "GUI/Frame/FramePanes.h"
#include "GUI/Frame/FrameState.h"
#include "GUI/Panes/LVUI.h"

#include "Platform/MFC/FrameWnd.h"

#include <functional>
#include <memory>

class CT_AtomMessageServer;
class CT_AutomationTermConnector;
class CT_String;

class CT_LV_MainFrame : public CFrameWnd
{
public:
  static constexpr const char16_t* sqcuz_ClassName = u"Quelix2Class";
  static constexpr const char* sqccz_ClassName = "Quelix2Class";
  static constexpr DWORD sn_Style = 0x02CF0000;  // WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN
  static constexpr UINT sn_Resource = 130;       // menu, accelerators and icon
  static constexpr int si_MinWidth = 400;
  static constexpr int si_MinHeight = 170;
  enum : UINT
  {
    sn_MessageTermResults = 0x401,      // WM_USER + 1
    sn_MessageAtomRequest = 0x402,      // WM_USER + 2
    sn_MessageTermRecognition = 0x403,  // WM_USER + 3
  };
  enum : UINT
  {
    sn_CommandExit = 2059,
    sn_CommandToggleMenu = 2098,
  };
  // Strings of the frame.
  enum : unsigned
  {
    sn_TextTitle = 4000,
    sn_TextErrorCaption = 6025,
    sn_TextNotNumeric = 6012,
    sn_TextInvalidRange = 6013,
    sn_TextBusyClose = 6065,
    sn_TextHeldClose = 6082,
    sn_TextNoTermServer = 6099,
  };

  // Component makers: null uses the real components.
  explicit CT_LV_MainFrame(CT_LV_FrameParts* pco_Parts = nullptr);
  ~CT_LV_MainFrame() override;

  // Registers the window class "Quelix2Class" (redraw on resize, the arrow
  // cursor, the background brush, windows tied to their objects) unless it
  // is registered already. False with the sticky error when it cannot.
  static bool sb_RegisterClass(HBRUSH h_Background);
  // Makes the window: the class above, no title, style sn_Style, the
  // default place, no parent, menu and accelerators 130 of the resource
  // module. False when it could not be made (the object is then deleted).
  bool b_Create();

  bool b_Initialize();
  void v_Cleanup();
  // Opens the TM at the path, or the first of the TM history when null;
  // nothing with an empty history. A run of its own (CloseHold.h): a close
  // pumped while the TM is awaited comes once the open has returned.
  void v_OpenStartTM(const CT_String* pcco_Path);

  // Asked by WM_CLOSE: true while an automation client holds the program.
  using pf_ClientHolds = std::function<bool()>;
  void v_SetAutomationHold(pf_ClientHolds pf_Holds) { m_pf_ClientHolds = std::move(pf_Holds); }

  st_LV_Frame& rso_GetState() { return m_so_Frame; }
  CT_LV_UI& ro_GetUI() { return m_o_UI; }
  CT_LV_FramePanes& ro_GetPanes() { return m_o_Panes; }
  CT_LV_FrameCommands& ro_GetCommands() { return m_o_Commands; }
  // The string id of the menu prompt shown last (0: none).
  unsigned n_GetPromptId() const { return m_n_PromptId; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, st_CmdHandlerInfo* pso_Info) override;

protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

  void OnPaint();
  void OnSetFocus(CWnd* pco_Old);
  void OnSize(UINT n_Type, int cx, int cy);
  void OnActivateApp(BOOL b_Active, DWORD n_Thread);
  void OnClose();
  void OnDestroy();
  void OnMenuSelect(UINT n_ItemID, UINT n_Flags, HMENU h_Menu);
  void OnSysCommand(UINT n_ID, LPARAM l);
  LRESULT OnTermResults(WPARAM w, LPARAM l);
  LRESULT OnAtomRequest(WPARAM w, LPARAM l);
  LRESULT OnTermRecognition(WPARAM w, LPARAM l);
  void OnExit();
  void OnHelpFinder();
  void OnHelp();
  void OnContextHelp();
  DECLARE_MESSAGE_MAP()

private:
  // Stores the components of the record in the component registry.
  void v_Register() const;
  // A pending, unheld error: its location added and shown by the reporter.
  void v_ReportPending() const;
  void v_ShowInitializationError() const;
  // Status field 1: the text of the string id (0 clears it).
  void v_ShowPrompt(unsigned n_StringId);
  // Runs a handler that waits on another program (the term server's
  // recognition and results, a command of the atom channel) and so pumps
  // messages, as a run of its own (CloseHold.h): a close that arrives
  // meanwhile is kept until it has returned, however the handler was
  // reached (dispatched, or sent from outside any run).
  LRESULT l_CallingOut(LRESULT (CT_LV_MainFrame::*pf_Handler)(WPARAM), WPARAM w);
  LRESULT l_ShowTermResults(WPARAM w);
  LRESULT l_RunAtomRequest(WPARAM w);
  LRESULT l_RunTermRecognition(WPARAM w);
  bool b_ComponentsExist() const { return m_so_Frame.pco_Settings != nullptr; }

  st_LV_Frame m_so_Frame;
  CT_LV_FramePanes m_o_Panes;  // before the layout: its panes report through it
  CT_LV_UI m_o_UI;
  CT_LV_FrameCommands m_o_Commands;
  CT_LV_FrameParts m_o_RealParts;
  CT_LV_FrameParts* m_pco_Parts;
  std::unique_ptr<CT_AutomationTermConnector> m_po_Connector;
  std::unique_ptr<CT_AtomMessageServer> m_po_AtomServer;
  pf_ClientHolds m_pf_ClientHolds;
  unsigned m_n_PromptId = 0;
  // What field 1 showed before the first prompt of the open menu; it comes
  // back when the prompts end.
  bool m_b_Prompting = false;
  CT_UString m_o_BeforePrompts;
  bool m_b_MenuForOneUse = false;  // the hidden bar shown for one menu use
};

/*
 * Runs the main window: it builds the components in a fixed order, routes window messages and
 * commands to them, and takes them down again. The component pointers live in one record that the
 * command object works on too, and the global registry is refreshed whenever one of them goes.
 * Start-up may go on without the terminology link but not without the DDE server. Closing,
 * destroying the window and the destructor all lead to the same cleanup, which tolerates being run
 * again. Handlers test for missing components because messages can arrive before start-up or after
 * cleanup.
 */
#include "GUI/Frame/MainFrame.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVWindow.h"
#include "GUI/Panes/Localize.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Shell/TermServerProxy.h"

#include "Foundation/Interface/Dialog.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Menu/Accelerator.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/User/CloseHold.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/QtBridge.h"
#include "Platform/Win32/User/SystemTables.h"

#include <algorithm>
#include <string>

#include <unistd.h>

namespace
{
// The text comes from the resource module in force at the time of the call, so it follows the
// dialog language. The result is a copy that outlives the local string.
std::u16string so_Text(unsigned n_Id)
{
  CT_UString o;
  CT_LoadString::sv_LoadString(&o, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), n_Id);
  return std::u16string(o.o_GetText());
}

// Source file names and numbers are ASCII.
std::u16string so_Ascii(const std::string& o)
{
  return std::u16string(o.begin(), o.end());
}
}  // namespace

// Commands that are not listed here are not lost: OnCmdMsg offers them to the command object and
// then to the application.
BEGIN_MESSAGE_MAP(CT_LV_MainFrame, CFrameWnd)
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_SIZE()
ON_WM_ACTIVATEAPP()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_MENUSELECT()
ON_WM_SYSCOMMAND()
ON_MESSAGE(CT_LV_MainFrame::sn_MessageTermResults, OnTermResults)
ON_MESSAGE(CT_LV_MainFrame::sn_MessageAtomRequest, OnAtomRequest)
ON_MESSAGE(CT_LV_MainFrame::sn_MessageTermRecognition, OnTermRecognition)
ON_COMMAND(CT_LV_MainFrame::sn_CommandExit, OnExit)
ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
ON_COMMAND(ID_DEFAULT_HELP, OnHelp)
END_MESSAGE_MAP()

CT_LV_MainFrame::CT_LV_MainFrame(CT_LV_FrameParts* pco_Parts)
  : m_o_Panes(&m_o_UI), m_o_Commands(m_so_Frame), m_pco_Parts(pco_Parts != nullptr ? pco_Parts : &m_o_RealParts)
{
  // Just the parts that exist from construction are entered in the record; the other component
  // pointers stay null until b_Initialize fills them.
  m_so_Frame.h_Instance = CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle();
  m_so_Frame.pco_Window = this;
  m_so_Frame.pco_UI = &m_o_UI;
  // Dialog Language switches between the modules the panes' layout knows.
  m_o_Commands.v_SetLanguageModules(&m_o_Panes);
}

CT_LV_MainFrame::~CT_LV_MainFrame()
{
  // This covers a frame that never got a window or was not closed. After a normal close the
  // component pointers are already null and nothing is deleted twice.
  v_Cleanup();
}

bool CT_LV_MainFrame::sb_RegisterClass(HBRUSH h_Background)
{
  WNDCLASSEXW so_Known{};
  so_Known.cbSize = sizeof(so_Known);
  // A class that is already registered counts as success, so the function may be called
  // repeatedly.
  if (GetClassInfoExW(nullptr, sqcuz_ClassName, &so_Known))
    return true;
  WNDCLASSW so{};
  so.style = CS_HREDRAW | CS_VREDRAW;
  so.lpfnWndProc = &CWnd::AfxWndProc;
  so.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  so.hbrBackground = h_Background;
  so.lpszClassName = sqcuz_ClassName;
  if (RegisterClassW(&so) != 0)
    return true;
  CT_ErrorManager::spco_ErrorManager->v_SetError(GetLastError(), u"The window class %s cannot be registered.",
                                                 sqcuz_ClassName);
  QLX_ADD_LOCATION();
  return false;
}

bool CT_LV_MainFrame::b_Create()
{
  // The class must have been registered before, since Create refers to it by name. The title is
  // null here and set by b_Initialize; sn_Resource names both the menu and the accelerator table.
  if (!Create(sqcuz_ClassName, nullptr, sn_Style, rectDefault, nullptr, MAKEINTRESOURCEW(sn_Resource)))
    return false;
  m_hAccelTable = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(sn_Resource));
  return true;
}

BOOL CT_LV_MainFrame::PreCreateWindow(CREATESTRUCTW& cs)
{
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return CFrameWnd::PreCreateWindow(cs);
}

BOOL CT_LV_MainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, st_CmdHandlerInfo* pso_Info)
{
  // The order is the frame's own map, the command object, then the application, and the first that
  // handles the command ends the search. The call goes to CWnd and not to CFrameWnd, whose own
  // routing would reach the application before the command object had its turn.
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pso_Info))
    return TRUE;
  if (m_o_Commands.OnCmdMsg(nID, nCode, pExtra, pso_Info))
    return TRUE;
  CWinApp* pco_App = AfxGetApp();
  return pco_App != nullptr && pco_App->OnCmdMsg(nID, nCode, pExtra, pso_Info);
}

// ---- start-up and cleanup

bool CT_LV_MainFrame::b_Initialize()
{
  // Start-up runs before the message loop, outside any dispatched message,
  // and its boxes (6099, the initialization error) pump while they wait for
  // the person: a close that comes then is carried out once the start-up
  // has returned, not under it.
  const CT_RunHold o_Run;
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  pco_Globals->v_SetMainWindow(m_hWnd);

  // 1-3: the dialog base, the dialog-language parameters, the message map.
  CT_Dialog::sv_SetHelpFileName(pco_Globals->qccz_GetHelpFilePath());
  CT_Dialog::sv_SetNumericFieldMessages(sn_TextNotNumeric, sn_TextInvalidRange);
  CT_Localize::sv_SetParameters(st_LocalizeParameters());
  pco_Errors->v_SetMapFunction(&sb_LV_MapErrorMessage, static_cast<uint64_t>(gettid()));

  // 4-7: settings, layout, error reporter, TM set.
  m_so_Frame.pco_Settings = m_pco_Parts->vpco_MakeSettings();
  // The layout needs the settings and makes its panes through m_o_Panes. It comes before the error
  // reporter because the reporter writes through m_o_Panes, whose status strip appears with the TM
  // pane.
  m_o_UI.v_Initialize(m_hWnd, GetMenu(m_hWnd), m_so_Frame.pco_Settings, &m_o_Panes);
  // Active as the desktop says, not assumed: a program started behind the
  // word processor, or with no desktop at all, answers exact hits as one
  // the user is not looking at, until the user comes to it.
  m_o_UI.v_SetActive(QLX_IsApplicationActive() != FALSE);
  m_so_Frame.pco_Error = m_pco_Parts->vpco_MakeError(&m_o_Panes);
  // Errors from the steps above are reported here because the reporter now exists.
  if (pco_Errors->b_IsPending())
  {
    // A pane or the status line could not be made: shown, and the program goes on.
    v_ReportPending();
  }
  m_so_Frame.pco_TMSet = m_pco_Parts->vpco_MakeTMSet();

  // 8-9: the terminology link, with the user's stored term settings.
  const HWND h_Window = m_hWnd;
  // The callback holds a copy of the window handle and posts, so it neither touches the frame nor
  // waits for the window.
  m_po_Connector =
    std::make_unique<CT_AutomationTermConnector>([h_Window](int32_t, int16_t i_Message, int32_t i_Request) {
      // The cast through uint16_t prevents sign extension: -32768 becomes 0x8000, where a direct
      // cast would give 0xFFFF8000, which is no valid message number.
      PostMessageW(h_Window, static_cast<UINT>(static_cast<uint16_t>(i_Message)), static_cast<WPARAM>(i_Request), 0);
    });
  // The link is told to use sn_MessageTermResults, which the message map leads to OnTermResults.
  m_so_Frame.pco_Glossaria = m_pco_Parts->vpco_MakeGlossaria(
    m_so_Frame.h_Instance, m_hWnd, static_cast<uint16_t>(sn_MessageTermResults),
    m_so_Frame.pco_Settings->n_TermMinMatch, m_so_Frame.pco_Settings->n_TermSearchDepth, m_po_Connector.get());
  // A failure here is not fatal: the user is told, term recognition is suspended, and start-up
  // continues with the flag set to false.
  if (pco_Errors->b_IsPending())
  {
    QLX_ADD_LOCATION();
    // The box names no cause: the log keeps it.
    pco_Errors->v_Dump();
    // The error must be gone before the DDE server is made, because that step takes a pending
    // error as its own failure and ends the start-up.
    pco_Errors->v_ClearError();
    MessageBoxW(m_hWnd, so_Text(sn_TextNoTermServer).c_str(), so_Text(sn_TextTitle).c_str(), MB_ICONSTOP);
    m_so_Frame.pco_Settings->v_SuspendTermRecognition();
    m_so_Frame.b_TermRecognitionAvailable = false;
  }
  else
    m_so_Frame.b_TermRecognitionAvailable = true;
  // The link is passed on even after a failed start: the maker may have returned an object all the
  // same, and cleanup will delete it.
  m_o_Panes.v_SetLink(m_so_Frame.pco_Glossaria);

  // 10-11: the word-processor link; without it the program does not start.
  m_so_Frame.pco_DDEServer =
    m_pco_Parts->vpco_MakeDDEServer(m_so_Frame.pco_Error, m_so_Frame.pco_Settings, m_so_Frame.pco_TMSet, &m_o_Panes,
                                    m_so_Frame.pco_Glossaria, &m_o_Panes);
  if (pco_Errors->b_IsPending() || m_so_Frame.pco_DDEServer == nullptr)
  {
    QLX_ADD_LOCATION();
    // The box reads the pending error, so it comes before the clearing. Cleanup then removes what
    // the earlier steps made, and the caller receives false.
    v_ShowInitializationError();
    pco_Errors->v_ClearError();
    v_Cleanup();
    return false;
  }
  // The command server belongs to the DDE server; this pointer is valid just as long as that
  // object lives.
  m_so_Frame.pco_Server = m_so_Frame.pco_DDEServer->pco_GetServer();
  // The macros reach the window by its class; the channel is served here.
  m_po_AtomServer =
    std::make_unique<CT_AtomMessageServer>(sqccz_ClassName, [h_Window](uint32_t n_Message, uint16_t n_Atom) {
      // The message is sent, not posted, because the handler's result is the answer returned
      // through the channel.
      return static_cast<int32_t>(SendMessageW(h_Window, n_Message, n_Atom, 0));
    });
  // Without its registration the channel is dropped and the error reported, but the program starts
  // nevertheless.
  if (!m_po_AtomServer->b_IsRegistered())
  {
    QLX_ADD_LOCATION();
    m_po_AtomServer.reset();
    v_ReportPending();
  }

  // 12-14: the hub, the layout's reporter, the registry.
  m_so_Frame.pco_Forum = m_pco_Parts->vpco_MakeForum(m_so_Frame.pco_Error, m_so_Frame.pco_Settings, &m_o_UI);
  CT_LumivarServer* pco_Server = m_so_Frame.pco_Server;
  m_so_Frame.pco_Forum->v_SetConcordance(
    [pco_Server](const CT_UString& ro_Text) { pco_Server->i_SearchConcordance(&ro_Text); });
  m_o_UI.v_SetError(m_so_Frame.pco_Error);
  // The registry is filled once all components exist, so it does not publish a half-built set.
  v_Register();
  // The TU lists (TM pane, concordance, maintenance) edit a TU in Edit TU.
  CT_TUList::spf_SetEditor(&CT_LV_FrameCommands::sb_RunEditTU);
  pco_Globals->v_SetBusyFlag(m_so_Frame.pco_DDEServer->pco_GetBusyFlag());

  // 15-20: placement, zoom, title, history, dialog language.
  const CT_LV_Settings* pcco_Settings = m_so_Frame.pco_Settings;
  // The window gets its stored place and stacking without being activated, so starting the program
  // does not take the focus from the one in use.
  SetWindowPos(m_hWnd, pcco_Settings->i_PinOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, pcco_Settings->i_WindowLeft,
               pcco_Settings->i_WindowTop, pcco_Settings->i_WindowWidth, pcco_Settings->i_WindowHeight, SWP_NOACTIVATE);
  m_o_UI.v_Zoom(pcco_Settings->n_Zoom);
  SetWindowTextW(m_hWnd, so_Text(sn_TextTitle).c_str());
  m_o_UI.v_BuildHistoryMenu();
  m_o_UI.v_ChooseDialogLanguage(&m_o_Panes);
  // Read after the language choice above, which can change the resource module.
  m_so_Frame.h_DialogResources = pco_Globals->h_GetResourceHandle();
  m_o_UI.v_Layout();
  InvalidateRect(m_hWnd, nullptr, TRUE);
  // What is still pending now is reported but no longer stops the program.
  v_ReportPending();
  return true;
}

void CT_LV_MainFrame::v_Register() const
{
  const st_LV_Frame& so = m_so_Frame;
  // The layout is a member of the frame and has no creation or deletion of its own to follow. The
  // settings stand in for it: while they are missing, the registry receives null for the layout
  // too.
  CT_LV_Globals::spco_GetGlobals()->v_Set(so.pco_Settings, so.pco_DDEServer, so.pco_Server,
                                          so.pco_Settings != nullptr ? so.pco_UI : nullptr, so.pco_Error, so.pco_Forum,
                                          so.pco_TMSet, so.pco_Glossaria);
}

void CT_LV_MainFrame::v_Cleanup()
{
  st_LV_Frame& so = m_so_Frame;
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  // The TU lists lose their editor first, so none can open Edit TU while the components go.
  CT_TUList::spf_SetEditor(nullptr);
  // The settings are written while everything still exists, before the deletions can go wrong or
  // change anything.
  if (so.pco_Settings != nullptr)
    so.pco_Settings->v_Write();
  // The panes let go of the matches and TMs before their owners go.
  if (so.pco_Settings != nullptr)
  {
    m_o_UI.v_ClearPanes(nullptr);
    for (CT_LV_Window* pco : {m_o_UI.pco_GetSourcePane(), m_o_UI.pco_GetTMPane(), m_o_UI.pco_GetTermPane()})
      if (pco != nullptr)
        pco->v_SetTM(nullptr);
  }
  // The atom channel closes before the DDE server goes, since its requests end up there.
  m_po_AtomServer.reset();
  if (so.pco_DDEServer != nullptr)
  {
    // The registry's busy flag is reset just when it is the one of this DDE server, and before the
    // deletion that would leave it dangling.
    if (pco_Globals->pco_GetBusyFlag() == so.pco_DDEServer->pco_GetBusyFlag())
      pco_Globals->v_SetBusyFlag(nullptr);
    m_pco_Parts->vv_DeleteDDEServer(so.pco_DDEServer);
    so.pco_DDEServer = nullptr;
    so.pco_Server = nullptr;
    // After each deletion the registry is filled again from the record, where the pointer is
    // already null. The destructors that follow therefore do not find a deleted component there.
    v_Register();
  }
  if (so.pco_TMSet != nullptr)
  {
    m_pco_Parts->vv_DeleteTMSet(so.pco_TMSet);
    so.pco_TMSet = nullptr;
    v_Register();
  }
  so.b_TMOpen = false;
  if (so.pco_Forum != nullptr)
  {
    m_pco_Parts->vv_DeleteForum(so.pco_Forum);
    so.pco_Forum = nullptr;
    v_Register();
  }
  if (so.pco_Error != nullptr)
  {
    // The layout lets go of the reporter before it is deleted; the link below is withdrawn from
    // the term pane in the same way.
    m_o_UI.v_SetError(nullptr);
    m_pco_Parts->vv_DeleteError(so.pco_Error);
    so.pco_Error = nullptr;
    v_Register();
  }
  if (so.pco_Glossaria != nullptr)
  {
    m_o_Panes.v_SetLink(nullptr);
    m_pco_Parts->vv_DeleteGlossaria(so.pco_Glossaria);
    so.pco_Glossaria = nullptr;
    v_Register();
  }
  // The link borrows the connector, so the connector goes after it.
  m_po_Connector.reset();
  if (so.pco_Settings != nullptr)
  {
    // The settings go last because the other components were given pointers to them.
    m_pco_Parts->vv_DeleteSettings(so.pco_Settings);
    so.pco_Settings = nullptr;
    v_Register();
  }
  so.b_TermRecognitionAvailable = false;
}

void CT_LV_MainFrame::v_OpenStartTM(const CT_String* pcco_Path)
{
  // At start-up this runs before the message loop, outside any dispatched
  // message, and waiting for the TM it pumps: a close that comes then must
  // wait for the open, not delete the frame under it.
  const CT_RunHold o_Run;
  // A path given by the caller wins. Otherwise entry 1 of the history is opened, and with an empty
  // history no TM is opened.
  if (pcco_Path != nullptr)
  {
    m_o_Commands.b_OpenTM(pcco_Path);
    return;
  }
  if (const CT_UString* pcco_First = m_o_UI.pcco_GetHistory(1))
  {
    // The history may change while the TM opens: open a copy of the path.
    const CT_UString o_Path(pcco_First->o_GetText());
    m_o_Commands.b_OpenTM(&o_Path);
  }
}

void CT_LV_MainFrame::v_ReportPending() const
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!pco_Errors->b_IsPending())
    return;
  QLX_ADD_LOCATION();
  // Without a reporter the error is not lost: it stays pending for the caller.
  if (m_so_Frame.pco_Error != nullptr)
    m_so_Frame.pco_Error->v_ShowError();
}

void CT_LV_MainFrame::v_ShowInitializationError() const
{
  // This uses a message box of its own because start-up has failed. The record is just read here,
  // so the error stays pending until the caller clears it.
  const st_Error* pcso = CT_ErrorManager::spco_ErrorManager->pso_GetError();
  std::u16string o_Text;
  if (pcso != nullptr)
  {
    o_Text = CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage();
    // With code 29000 and one location the box shows the message, an empty line, "Error 29000",
    // and below it a line such as "Name.cpp:12".
    o_Text += u"\n\nError " + so_Ascii(std::to_string(pcso->n_Code));
    for (const st_ErrorLocation& ro : pcso->ao_Locations)
      o_Text += u"\n" + so_Ascii(ro.o_File + ":" + std::to_string(ro.n_Line));
  }
  MessageBoxW(m_hWnd, o_Text.c_str(), u"Initialization Error", MB_ICONSTOP);
}

// ---- window messages

void CT_LV_MainFrame::OnPaint()
{
  // The default painting comes first, so that the focus mark is drawn on top of it.
  Default();
  if (m_so_Frame.pco_Forum != nullptr)
    m_so_Frame.pco_Forum->v_PaintFocus();
}

void CT_LV_MainFrame::OnSetFocus(CWnd*)
{
  Default();
  if (m_so_Frame.pco_Forum == nullptr)
    return;
  // The pane that had the focus gets it back; at first the source pane, so
  // that the keys (Tab among the panes) work from the start.
  HWND h_Focus = m_so_Frame.pco_Forum->h_GetFocusWindow();
  if (h_Focus == nullptr && m_o_UI.pco_GetSourcePane() != nullptr &&
      m_o_UI.pco_GetSourcePane()->pco_GetControl() != nullptr)
    h_Focus = m_o_UI.pco_GetSourcePane()->pco_GetControl()->h_GetWindow();
  if (h_Focus != nullptr)
    ::SetFocus(h_Focus);
}

void CT_LV_MainFrame::OnSize(UINT n_Type, int, int)
{
  Default();
  // A minimized window reports a tiny size, which the test below would otherwise take for one that
  // is too small.
  if (n_Type == SIZE_MINIMIZED)
    return;
  RECT so{};
  GetWindowRect(m_hWnd, &so);
  const int i_Width = so.right - so.left;
  const int i_Height = so.bottom - so.top;
  // The outer window rectangle is measured, not the client area. A window that is too small is
  // enlarged and kept inside the desktop's work area.
  if (i_Width < si_MinWidth || i_Height < si_MinHeight)
  {
    RECT so_Work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Work, 0);
    const int w = std::max(i_Width, si_MinWidth);
    const int h = std::max(i_Height, si_MinHeight);
    // Take a work area from 0 to 1920 and w = 400: a left edge at 1700 moves to 1520, so the
    // window ends at 1920. If the area is narrower than the window, say 300 wide, min gives -100
    // and max brings it back to 0, so the left edge stays visible.
    const int x = std::max<int>(so_Work.left, std::min<int>(so.left, so_Work.right - w));
    const int y = std::max<int>(so_Work.top, std::min<int>(so.top, so_Work.bottom - h));
    SetWindowPos(m_hWnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // The new size leads to another WM_SIZE, which meets the minimum and does the layout, so none
    // is needed here.
    return;
  }
  if (b_ComponentsExist())
    m_o_UI.v_Layout();
}

void CT_LV_MainFrame::OnActivateApp(BOOL b_Active, DWORD)
{
  Default();
  if (b_ComponentsExist())
    m_o_UI.v_SetActive(b_Active != FALSE);
}

void CT_LV_MainFrame::OnClose()
{
  // Three conditions can stop a close: a client that still holds the program, busy mode, and a
  // command still running. The first two tell the user and refuse; the third merely postpones.
  // Nothing has been saved or deleted by then.
  if (m_pf_ClientHolds && m_pf_ClientHolds())
  {
    MessageBoxW(m_hWnd, so_Text(sn_TextHeldClose).c_str(), so_Text(sn_TextErrorCaption).c_str(), MB_ICONEXCLAMATION);
    return;
  }
  // Busy mode greys the File menu; it holds as well while the bar is hidden.
  if (m_o_UI.b_IsBusy())
  {
    MessageBoxW(m_hWnd, so_Text(sn_TextBusyClose).c_str(), so_Text(sn_TextErrorCaption).c_str(), MB_ICONEXCLAMATION);
    return;
  }
  // A close pumped by a command or call that still runs comes back once
  // it has returned.
  if (QLX_HoldClose(m_hWnd))
    return;
  if (CT_LV_Settings* pco = m_so_Frame.pco_Settings)
  {
    // rcNormalPosition is the restored rectangle, so closing while maximized or minimized still
    // stores the ordinary size and place.
    WINDOWPLACEMENT so{};
    so.length = sizeof(so);
    GetWindowPlacement(m_hWnd, &so);
    pco->i_WindowLeft = so.rcNormalPosition.left;
    pco->i_WindowTop = so.rcNormalPosition.top;
    pco->i_WindowWidth = so.rcNormalPosition.right - so.rcNormalPosition.left;
    pco->i_WindowHeight = so.rcNormalPosition.bottom - so.rcNormalPosition.top;
  }
  // The placement must be in the settings by now, because v_Cleanup writes and then deletes them.
  // Default follows last, since it destroys the window.
  v_Cleanup();
  Default();
}

void CT_LV_MainFrame::OnDestroy()
{
  // A window can be destroyed without WM_CLOSE, so cleanup runs here as well; after a normal close
  // it finds no components.
  v_Cleanup();
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  // The registry entry is cleared just when it names this window, not one set by another frame.
  if (pco_Globals->h_GetMainWindow() == m_hWnd)
    pco_Globals->v_SetMainWindow(nullptr);
  CFrameWnd::OnDestroy();
}

void CT_LV_MainFrame::v_ShowPrompt(unsigned n_StringId)
{
  m_n_PromptId = n_StringId;
  const CT_MessageWindow* pcco_Strip = m_o_UI.pco_GetStatusLine();
  const CT_MessageField* pcco_Field =
    pcco_Strip != nullptr ? pcco_Strip->pcco_GetField(CT_LV_StatusLine::sn_MessageField) : nullptr;
  if (n_StringId != 0)
  {
    // The text under the prompts is saved once, when the first prompt of a series appears. Later
    // prompts skip this; otherwise the previous prompt would be saved as the text to restore.
    if (!m_b_Prompting)
    {
      m_b_Prompting = true;
      m_o_BeforePrompts = CT_UString();
      // A timed note (a focus change's, say) is not brought back.
      const unsigned n_Remaining = pcco_Field != nullptr ? pcco_Field->n_GetRemaining() : 0;
      // Text without a time limit has 0 remaining or sn_Held, and just that is saved. A note with,
      // say, 3 left is skipped, since it would have expired by itself.
      if (pcco_Field != nullptr && (n_Remaining == 0 || n_Remaining == CT_MessageWindow::sn_Held))
      {
        const CT_MultiFontWindow& rcco_View = pcco_Field->rcco_GetView();
        // The view's fields are numbered from 1, so the loop includes the last number. Their texts
        // are joined into one string.
        for (unsigned n = 1; n <= rcco_View.n_GetFieldsUsed(); ++n)
        {
          CT_UString o_Part;
          rcco_View.v_GetText(&o_Part, rcco_View.pv_GetField(n));
          m_o_BeforePrompts.v_Append(o_Part.o_GetText());
        }
      }
    }
    m_o_Panes.vv_Message(CT_LV_StatusLine::sn_MessageField, CT_UString(so_Text(n_StringId)),
                         CT_LV_StatusLine::es_ModeNormal, 0);
    return;
  }
  // The flag is reset before the held-error test, so the next prompt starts a new series even when
  // nothing is restored.
  const bool b_Prompted = m_b_Prompting;
  m_b_Prompting = false;
  // A held error was never covered by a prompt: it stays as it is.
  if (pcco_Field != nullptr && pcco_Field->b_IsErrorHeld())
    return;
  // Saved text comes back as an ordinary message. When nothing was saved, or no prompt was shown,
  // the field is cleared instead.
  if (b_Prompted && !m_o_BeforePrompts.o_GetText().empty())
    m_o_Panes.vv_Message(CT_LV_StatusLine::sn_MessageField, m_o_BeforePrompts, CT_LV_StatusLine::es_ModeNormal, 0);
  else
    m_o_Panes.vv_Message(CT_LV_StatusLine::sn_MessageField, CT_UString(), CT_LV_StatusLine::es_ModeClear, 0);
  m_o_BeforePrompts = CT_UString();
}

void CT_LV_MainFrame::OnMenuSelect(UINT n_ItemID, UINT n_Flags, HMENU h_Menu)
{
  CFrameWnd::OnMenuSelect(n_ItemID, n_Flags, h_Menu);
  // Windows reports a closed menu with flags 0xFFFF and no menu handle. The earlier text returns,
  // and a bar that OnSysCommand showed for a single use is hidden again.
  if (n_ItemID == 0 && n_Flags == 0xFFFF)
  {
    v_ShowPrompt(0);
    if (m_b_MenuForOneUse)
    {
      m_b_MenuForOneUse = false;
      if (m_o_UI.b_IsMenuShown())
        m_o_UI.v_ToggleMenu();
    }
    return;
  }
  if ((n_Flags & MF_SYSMENU) != 0)
  {
    v_ShowPrompt(0);
    return;
  }
  // A separator leaves the current prompt in place.
  if ((n_Flags & MF_SEPARATOR) != 0)
    return;
  if ((n_Flags & MF_POPUP) != 0)
  {
    // A pop-up's prompt is filed under its first item, rounded down to 16.
    const HMENU h_Popup = GetSubMenu(h_Menu, static_cast<int>(n_ItemID));
    const UINT n_First = h_Popup != nullptr ? GetMenuItemID(h_Popup, 0) : static_cast<UINT>(-1);
    // GetMenuItemID gives 0 for a separator and -1 for an item that opens a submenu itself or does
    // not exist. No prompt can be derived from these, so the old one stays.
    if (n_First == 0 || n_First == static_cast<UINT>(-1))
      return;
    // Clearing the low four bits does the rounding: a first item 0x8013 gives prompt 0x8010.
    v_ShowPrompt(n_First & ~0xFu);
    return;
  }
  v_ShowPrompt(n_ItemID);
}

void CT_LV_MainFrame::OnSysCommand(UINT n_ID, LPARAM)
{
  // The system menu's own entry is passed on as an ordinary command and thus takes the same route
  // as the menu bar's.
  if (n_ID == sn_CommandToggleMenu)
  {
    SendMessageW(m_hWnd, WM_COMMAND, sn_CommandToggleMenu, 0);
    return;
  }
  // Windows uses the low four bits of a system command internally, so they are masked before the
  // comparison.
  if ((n_ID & 0xFFF0) == SC_KEYMENU && b_ComponentsExist() && !m_o_UI.b_IsMenuShown())
  {
    // A hidden bar is shown before Default opens the menu, which needs it there. The flag tells
    // OnMenuSelect to hide it afterwards.
    m_o_UI.v_ToggleMenu();
    m_b_MenuForOneUse = true;
  }
  Default();
}

LRESULT CT_LV_MainFrame::l_CallingOut(LRESULT (CT_LV_MainFrame::*pf_Handler)(WPARAM), WPARAM w)
{
  // Handlers run through here may pump messages while they call other programs. Until the guard
  // ends, OnClose holds back a close, so the frame is not deleted under a running handler.
  const CT_RunHold o_Run;
  return (this->*pf_Handler)(w);
}

LRESULT CT_LV_MainFrame::OnTermResults(WPARAM w, LPARAM)
{
  return l_CallingOut(&CT_LV_MainFrame::l_ShowTermResults, w);
}

LRESULT CT_LV_MainFrame::l_ShowTermResults(WPARAM)
{
  // Results can still arrive after cleanup has removed the server; they are dropped.
  if (m_so_Frame.pco_Server == nullptr)
    return 0;
  m_so_Frame.pco_Server->v_ShowRecognizedTerms();
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  if (!pco_Errors->b_IsPending())
  {
    // Success shows the term pane again, which also lets the next loss of the terminology program
    // be reported.
    m_o_UI.v_SetTermPaneShown(true);
    return 0;
  }
  QLX_ADD_LOCATION();
  const uint32_t n_Code = pco_Errors->n_GetErrorCode();
  if (n_Code == CT_GlossariaInterface::es_NotLoaded || n_Code == 29000)
  {
    // The terminology program is out of reach: said once, with the pane.
    if (!m_o_UI.b_IsTermPaneShown())
    {
      // A pane already hidden means that the loss was reported before: the first failure hides the
      // pane and shows the error, and a second one ends here in silence.
      pco_Errors->v_ClearError();
      return 0;
    }
    m_o_UI.v_SetTermPaneShown(false);
  }
  if (m_so_Frame.pco_Error != nullptr)
    m_so_Frame.pco_Error->v_ShowError();
  return 0;
}

LRESULT CT_LV_MainFrame::OnAtomRequest(WPARAM w, LPARAM)
{
  return l_CallingOut(&CT_LV_MainFrame::l_RunAtomRequest, w);
}

LRESULT CT_LV_MainFrame::l_RunAtomRequest(WPARAM w)
{
  if (m_so_Frame.pco_DDEServer == nullptr)
    return 0;
  // Just the low 16 bits carry the atom. The result goes back to the sender, which waits for it.
  return m_so_Frame.pco_DDEServer->i_RunAtomRequest(static_cast<uint16_t>(w));
}

LRESULT CT_LV_MainFrame::OnTermRecognition(WPARAM w, LPARAM)
{
  return l_CallingOut(&CT_LV_MainFrame::l_RunTermRecognition, w);
}

LRESULT CT_LV_MainFrame::l_RunTermRecognition(WPARAM w)
{
  if (m_so_Frame.pco_Server == nullptr)
    return 0;
  // A value that is neither start nor cancel triggers nothing, but a pending error is still
  // reported.
  if (w == CT_LV_LinkHost::sn_StartRecognition)
    m_so_Frame.pco_Server->v_RecognizeTerms();
  else if (w == CT_LV_LinkHost::sn_CancelRecognition)
    m_so_Frame.pco_Server->v_ResetTermRecognition();
  v_ReportPending();
  return 0;
}

void CT_LV_MainFrame::OnExit()
{
  // Exit takes the same road as the window's close button, so the conditions in OnClose apply to
  // it too.
  SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CT_LV_MainFrame::OnHelpFinder()
{
  if (CWinApp* pco = AfxGetApp())
    pco->OnHelpFinder();
}

void CT_LV_MainFrame::OnHelp()
{
  if (CWinApp* pco = AfxGetApp())
    pco->OnHelp();
}

void CT_LV_MainFrame::OnContextHelp()
{
  if (CWinApp* pco = AfxGetApp())
    pco->OnContextHelp();
}

// The View menu, the status-line switches, the match buttons, the step
// commands of the term pane and the placeables, the error location window
// and the automation's window switches (FrameCommands.h).
#include "GUI/Frame/FrameCommands.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/LumivarMatch.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Panes/MemoryWindow.h"

#include "Foundation/Interface/MessageWindow.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/User/Window.h"

#include <string>

// The request goes through WM_CLOSE, so the window's own close handler decides whether the program
// may end. SendMessageW returns after that handler has run; without a window nothing happens.
void CT_LV_FrameCommands::OnExit()
{
  if (h_Window() != nullptr)
    SendMessageW(h_Window(), WM_CLOSE, 0, 0);
}

void CT_LV_FrameCommands::OnShowTranslation()
{
  // The setting is the stored truth and is flipped first; the pane and the layout are then brought
  // into line with it.
  CT_LV_Settings* pco = m_so_Frame.pco_Settings;
  if (pco == nullptr || m_so_Frame.pco_UI == nullptr)
    return;
  pco->i_ShowTranslation = pco->i_ShowTranslation ? 0 : 1;
  // The cast gives null when there is no TM pane or it is of another type. The setting is changed
  // all the same, and the layout still runs.
  if (auto* pco_Pane = dynamic_cast<CT_LV_MemoryWindow*>(m_so_Frame.pco_UI->pco_GetTMPane()))
    pco_Pane->v_ShowTranslation(pco->i_ShowTranslation);
  m_so_Frame.pco_UI->v_Layout();
}

void CT_LV_FrameCommands::OnBigWindows()
{
  CT_LV_UI* pco_UI = m_so_Frame.pco_UI;
  if (pco_UI == nullptr || m_so_Frame.pco_Settings == nullptr)
    return;
  // The opposite of the stored value is handed to the layout: a stored 0 asks for big windows,
  // anything else for normal ones. This handler does not write i_BigWindows itself.
  pco_UI->v_SetBigWindows(m_so_Frame.pco_Settings->i_BigWindows == 0);
  pco_UI->v_ShowTitle(b_TMOpen() ? pco_MainTM() : nullptr);
  pco_UI->v_Layout();
}

// v_ToggleMenu flips the layout's menu-shown flag itself.
void CT_LV_FrameCommands::OnToggleMenu()
{
  if (m_so_Frame.pco_UI != nullptr)
    m_so_Frame.pco_UI->v_ToggleMenu();
}

// The command ids must run in the order of san_ZoomValues, starting at sn_FirstZoom: that id picks
// entry 0, and sn_FirstZoom + 2 picks entry 2. An id outside that run must not be routed here.
void CT_LV_FrameCommands::OnZoom(UINT n_Id)
{
  if (m_so_Frame.pco_UI != nullptr)
    m_so_Frame.pco_UI->v_Zoom(CT_LV_UI::san_ZoomValues[n_Id - sn_FirstZoom]);
}

void CT_LV_FrameCommands::OnPinOnTop()
{
  if (m_so_Frame.pco_Settings != nullptr)
    v_SetPinOnTop(m_so_Frame.pco_Settings->i_PinOnTop == 0);
}

// The setting and the window are handled independently, so the choice is stored even while there
// is no window to move.
void CT_LV_FrameCommands::v_SetPinOnTop(bool b_OnTop)
{
  if (m_so_Frame.pco_Settings != nullptr)
    m_so_Frame.pco_Settings->i_PinOnTop = b_OnTop ? 1 : 0;
  // SWP_NOMOVE and SWP_NOSIZE make Windows ignore the four zeros, so just the stacking order
  // changes.
  if (h_Window() != nullptr)
    SetWindowPos(h_Window(), b_OnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CT_LV_FrameCommands::v_SetInteraction(bool b_Enabled)
{
  if (m_so_Frame.pco_Settings != nullptr)
    m_so_Frame.pco_Settings->i_InteractionEnabled = b_Enabled ? 1 : 0;
  // v_ToggleMenu can merely flip the menu, so the present state is compared first. With the menu
  // already shown, a call with true leaves it alone; toggling without the test would hide it.
  if (m_so_Frame.pco_UI != nullptr && m_so_Frame.pco_UI->b_IsMenuShown() != b_Enabled)
    m_so_Frame.pco_UI->v_ToggleMenu();
}

void CT_LV_FrameCommands::OnTermRecognition()
{
  CT_LV_Settings* pco = m_so_Frame.pco_Settings;
  if (pco == nullptr)
    return;
  // The recognition is reset just on the way from on to off, and the setting must still have its
  // old value here: after the flip below the test would pick the opposite case.
  if (pco->i_TermRecognition && m_so_Frame.pco_Glossaria != nullptr)
    m_so_Frame.pco_Glossaria->v_ResetRecognition();
  pco->i_TermRecognition = pco->i_TermRecognition ? 0 : 1;
  if (m_so_Frame.pco_UI != nullptr)
    m_so_Frame.pco_UI->v_Layout();
  b_ReportPending();
}

void CT_LV_FrameCommands::OnMachineTranslation()
{
  CT_LV_Settings* pco = m_so_Frame.pco_Settings;
  if (pco == nullptr)
    return;
  pco->i_MachineTranslation = pco->i_MachineTranslation ? 0 : 1;
  // The text is chosen after the flip, so it names the new state.
  if (m_so_Frame.pco_Error != nullptr)
    m_so_Frame.pco_Error->v_MessageEx(pco->i_MachineTranslation ? sn_TextMachineOn : sn_TextMachineOff,
                                      CT_LV_StatusLine::es_ModeNormal, sn_BriefSeconds);
}

// ---- match buttons and steps

void CT_LV_FrameCommands::OnPreviousMatch()
{
  // The sign gives the direction, -1 back and 1 forward. What the step left pending is reported
  // afterwards, not by the server call.
  if (m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->i_ScrollMatch(-1);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnNextMatch()
{
  if (m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->i_ScrollMatch(1);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnMatchValue()
{
  if (m_so_Frame.pco_Server == nullptr || m_so_Frame.pco_UI == nullptr)
    return;
  CT_MessageWindow* pco_Status = m_so_Frame.pco_UI->pco_GetStatusLine();
  if (pco_Status != nullptr)
    pco_Status->v_Message(CT_LV_UI::sn_FieldMessages, &m_so_Frame.pco_Server->pco_GetMatch()->o_GetDescription(),
                          CT_MessageWindow::es_Normal, 0);
}

// The term pane's current term moves one recognised term on or back.
void CT_LV_FrameCommands::OnTermStep(UINT n_Id)
{
  // Both step commands arrive here. The id sn_TermNext gives 1; whatever other id is routed to
  // this handler counts as a step back.
  if (m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->i_MoveTerm(n_Id == sn_TermNext ? 1 : -1);
  b_ReportPending();
}

// Ctrl+Alt+Right steps to the next placeable, Ctrl+Alt+Left to the
// previous one; neither inserts it.
void CT_LV_FrameCommands::OnPlaceableStep(UINT n_Id)
{
  if (m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->i_GetPlaceable(n_Id == sn_PlaceableNext ? 1 : -1, false);
  b_ReportPending();
}

// ---- the error location window

void CT_LV_FrameCommands::sv_ShowErrorLocations(HWND h_Owner, const char16_t* qcuz_Caption)
{
  CT_ErrorManager& ro = *CT_ErrorManager::spco_ErrorManager;
  // Nothing is shown when the code is zero and no error is pending. A held error, which is no
  // longer pending, still passes by its code.
  if (ro.n_GetErrorCode() == 0 && !ro.b_IsPending())
    return;
  // With code 29000 the text starts as "Error 29000: "; the message follows, and then one line
  // such as "Name.cpp:12" for each location.
  std::u16string o_Text = u"Error " + CT_WinFile::so_FromUtf8(std::to_string(ro.n_GetErrorCode())) + u": ";
  // The message is read before po_TakeError takes the record out of the manager.
  o_Text += ro.qcuz_GetErrorMessage();
  // The locations are readable through the record whether it is held or not.
  std::unique_ptr<st_Error> po_Record = ro.po_TakeError();
  // Without a record the box still shows the code and the message.
  if (po_Record != nullptr)
  {
    for (const st_ErrorLocation& ro_Location : po_Record->ao_Locations)
    {
      o_Text += u'\n';
      o_Text += CT_WinFile::so_FromUtf8(ro_Location.o_File + ":" + std::to_string(ro_Location.n_Line));
    }
    // The record goes back so that showing an error does not consume it. Clearing is left to the
    // caller, and po_Record must not be used after the move.
    ro.v_PutError(std::move(po_Record));
  }
  MessageBoxW(h_Owner, o_Text.c_str(), qcuz_Caption ? qcuz_Caption : u"", MB_OK | MB_ICONINFORMATION);
}

void CT_LV_FrameCommands::OnErrorLocation()
{
  CT_ErrorManager& ro = *CT_ErrorManager::spco_ErrorManager;
  // The command acts on a held error alone. The box comes before v_ClearError because it reads its
  // text from the manager, which has nothing left to show once cleared.
  if (!ro.b_IsHoldError())
    return;
  sv_ShowErrorLocations(h_Window(), nullptr);
  ro.v_ClearError();
}

namespace
{
// The Windows character set of Greek fonts.
constexpr DWORD sn_GreekCharset = 161;
}  // namespace

// A test command: the Greek narrow font, size 10, for the window's device
// context.
void CT_LV_FrameCommands::OnTestFont()
{
  // The font of an earlier run is deleted first, so the member keeps at most one font however
  // often the command is used.
  if (m_pv_TestFont != nullptr)
    DeleteObject(static_cast<HFONT>(m_pv_TestFont));
  m_pv_TestFont = CreateFontW(CT_FontBackend::si_HeightOfPoints(10), 0, 0, 0, FW_NORMAL, 0, 0, 0, sn_GreekCharset, 0, 0,
                              0, 0, reinterpret_cast<const WCHAR*>(u"Arial Narrow Special G1 Greek"));
  if (HDC h_Dc = GetDC(h_Window()))
  {
    SelectObject(h_Dc, static_cast<HFONT>(m_pv_TestFont));
    ReleaseDC(h_Window(), h_Dc);
  }
}

void CT_LV_FrameCommands::OnHelpTopics()
{
  // HELP_FINDER asks for the Help Topics dialog and takes no further data, hence the zero.
  QLX_ShowHelpA(h_Window(), CT_LV_Globals::spco_GetGlobals()->qccz_GetHelpFilePath(), HELP_FINDER, 0);
}

// The command table of the main window: which handler runs each command and
// when each command is enabled or checked (FrameCommands.h).
#include "GUI/Frame/FrameCommands.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Interface/Button.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

// Keeps a reference, so the frame structure must outlive this object. Its pointers are read on
// each call and not copied here, so handlers see a TM set, UI or settings object that arrives
// later.
CT_LV_FrameCommands::CT_LV_FrameCommands(st_LV_Frame& so_Frame) : m_so_Frame(so_Frame) {}

CT_LV_FrameCommands::~CT_LV_FrameCommands()
{
  // This object owns the test font, held as an untyped pointer; it stays null if no font was made.
  if (m_pv_TestFont != nullptr)
    DeleteObject(static_cast<HFONT>(m_pv_TestFont));
}

// ---- shared helpers

CT_TranslationMemory* CT_LV_FrameCommands::pco_MainTM() const
{
  // Null while there is no TM set. A result doesn't prove that a TM is open, so the callers below
  // test b_TMOpen() first.
  return m_so_Frame.pco_TMSet ? m_so_Frame.pco_TMSet->pco_GetMainTM() : nullptr;
}

// The level the main TM was opened with, or 0 when none is open. OnUpdateSuperuser and
// OnUpdateReorganise have no test of their own for an open TM and depend on this 0 lying outside
// the levels they accept.
int CT_LV_FrameCommands::i_Level() const
{
  const CT_TranslationMemory* pcco = b_TMOpen() ? pco_MainTM() : nullptr;
  return pcco ? pcco->i_GetOpenedLevel() : 0;
}

// Without a UI the answer is "not busy", so the update handlers also work before the panes exist.
bool CT_LV_FrameCommands::b_Busy() const
{
  return m_so_Frame.pco_UI != nullptr && m_so_Frame.pco_UI->b_IsBusy();
}

HWND CT_LV_FrameCommands::h_Window() const
{
  // GetSafeHwnd gives null for a window object with no window attached. A null owner is acceptable
  // to MessageBoxW, which then shows a box without an owner.
  return m_so_Frame.pco_Window ? m_so_Frame.pco_Window->GetSafeHwnd() : nullptr;
}

HINSTANCE CT_LV_FrameCommands::h_Dialogs() const
{
  return m_so_Frame.h_DialogResources;
}

// Meant to be called after work that may have raised an error: true means one was pending and has
// been dealt with here. With no error it returns before touching the error manager's state.
bool CT_LV_FrameCommands::b_ReportPending()
{
  CT_ErrorManager& ro = *CT_ErrorManager::spco_ErrorManager;
  if (!ro.b_IsPending())
    return false;
  // Added before the error is shown, so that this place is part of what is reported.
  QLX_ADD_LOCATION();
  // Without an error window the error is handed to v_HoldError instead of being displayed.
  if (m_so_Frame.pco_Error != nullptr)
    m_so_Frame.pco_Error->v_ShowError();
  else
    ro.v_HoldError();
  return true;
}

// The caption is a string resource id, while the body is finished text from the caller. The result
// is the button id from MessageBoxW, or 0 if the box could not be shown.
int CT_LV_FrameCommands::i_Box(const CT_String& o_Text, unsigned n_Caption, unsigned n_Type) const
{
  CT_UString o_Caption;
  CT_LoadString::sv_LoadString(&o_Caption, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), n_Caption);
  // A named object, because the box is modal and its text buffer must stay alive until the user
  // answers.
  const CT_UString o_Body = so_Wide(o_Text);
  return MessageBoxW(h_Window(), o_Body.qcuz_GetString(), o_Caption.qcuz_GetString(), n_Type);
}

// ---- enable and check rules

void CT_LV_FrameCommands::OnUpdateAlways(CCmdUI* pco_UI)
{
  // Busy mode is not asked, so these commands stay available during a long operation.
  pco_UI->Enable(TRUE);
}

// A command that is always there but refused in busy mode: those of the
// File, Settings, Options and Tools menus (busy mode greys the menu), and
// those that would call into the TM or the link, or hold the long operation
// still behind a modal box, from a menu that stays open.
void CT_LV_FrameCommands::OnUpdateIdle(CCmdUI* pco_UI)
{
  sv_Enable(pco_UI, !b_Busy());
}

void CT_LV_FrameCommands::OnUpdateTMOpen(CCmdUI* pco_UI)
{
  sv_Enable(pco_UI, b_TMOpen());
}

void CT_LV_FrameCommands::OnUpdateTMOpenMenu(CCmdUI* pco_UI)
{
  // Both conditions count: with a TM open but a long operation running, the command is grey until
  // the operation ends.
  sv_Enable(pco_UI, b_TMOpen() && !b_Busy());
}

void CT_LV_FrameCommands::OnUpdateSuperuser(CCmdUI* pco_UI)
{
  // An exact match and not a minimum: any other level, higher or lower, leaves the command grey.
  sv_Enable(pco_UI, i_Level() == CT_TranslationMemory::si_LevelSuperuser && !b_Busy());
}

void CT_LV_FrameCommands::OnUpdateReorganise(CCmdUI* pco_UI)
{
  // Strictly above read/write, so a TM opened for plain read/write is not enough, although
  // OnUpdateMaintenance accepts that level.
  sv_Enable(pco_UI, i_Level() > CT_TranslationMemory::si_LevelReadWrite && !b_Busy());
}

// Compares two levels: the one the TM is opened with now and the one granted to the user. It must
// be open for at least read/write, and the user must either be granted exclusive access or the TM
// must have a project password. For example, opened and granted at read/write is refused without
// such a password and allowed with one.
void CT_LV_FrameCommands::OnUpdateMaintenance(CCmdUI* pco_UI)
{
  const CT_TranslationMemory* pcco = b_TMOpen() ? pco_MainTM() : nullptr;
  const bool b_On =
    pcco != nullptr && i_Level() >= CT_TranslationMemory::si_LevelReadWrite &&
    (pcco->i_GetGrantedLevel() >= CT_TranslationMemory::si_LevelExclusive || pcco->b_HasProjectPassword());
  sv_Enable(pco_UI, b_On && !b_Busy());
}

void CT_LV_FrameCommands::OnUpdateTargetLanguage(CCmdUI* pco_UI)
{
  const CT_TranslationMemory* pcco = b_TMOpen() ? pco_MainTM() : nullptr;
  // There is something to choose only from two target languages on: with n_Targets at 1 the
  // command is grey, at 2 it is enabled.
  sv_Enable(pco_UI, pcco != nullptr && pcco->pcso_GetSetup()->n_Targets > 1 && !b_Busy());
}

void CT_LV_FrameCommands::OnUpdateHistory(CCmdUI* pco_UI)
{
  // History positions count from 1, so sn_FirstHistory asks for entry 1 and sn_FirstHistory + 2
  // for entry 3. The subtraction is unsigned, so this handler may be mapped only to ids from
  // sn_FirstHistory up. A position without an entry gives null and greys its command.
  const unsigned n_Position = pco_UI->m_nID - sn_FirstHistory + 1;
  sv_Enable(pco_UI,
            m_so_Frame.pco_UI != nullptr && m_so_Frame.pco_UI->pcco_GetHistory(n_Position) != nullptr && !b_Busy());
}

// Showing the translation shows the current match again from the TM.
void CT_LV_FrameCommands::OnUpdateShowTranslation(CCmdUI* pco_UI)
{
  sv_Enable(pco_UI, !b_Busy());
  // The tick follows the setting even while the command is grey, so the user can still see the
  // state in busy mode. Without a settings object it is off.
  pco_UI->SetCheck(m_so_Frame.pco_Settings && m_so_Frame.pco_Settings->i_ShowTranslation ? 1 : 0);
}

void CT_LV_FrameCommands::OnUpdateBigWindows(CCmdUI* pco_UI)
{
  // Unlike OnUpdateShowTranslation, this leaves the command enabled in busy mode.
  pco_UI->Enable(TRUE);
  pco_UI->SetCheck(m_so_Frame.pco_Settings && m_so_Frame.pco_Settings->i_BigWindows ? 1 : 0);
}

void CT_LV_FrameCommands::OnUpdatePinOnTop(CCmdUI* pco_UI)
{
  // Needs neither an open TM nor an idle program; the settings decide the tick alone.
  pco_UI->Enable(TRUE);
  pco_UI->SetCheck(m_so_Frame.pco_Settings && m_so_Frame.pco_Settings->i_PinOnTop ? 1 : 0);
}

void CT_LV_FrameCommands::OnUpdateZoom(CCmdUI* pco_UI)
{
  pco_UI->Enable(TRUE);
  // The id's distance from sn_FirstZoom is the index into the table: sn_FirstZoom + 2 reads
  // element 2. The ids must therefore be consecutive and in the table's order, and the table needs
  // a value for each id up to sn_LastZoom.
  const unsigned n_Value = CT_LV_UI::san_ZoomValues[pco_UI->m_nID - sn_FirstZoom];
  // Comparing values makes the zoom commands act like radio items. If the stored zoom is not in
  // the table, none of them is ticked.
  pco_UI->SetCheck(m_so_Frame.pco_Settings && m_so_Frame.pco_Settings->n_Zoom == n_Value ? 1 : 0);
}

void CT_LV_FrameCommands::OnUpdateTermRecognition(CCmdUI* pco_UI)
{
  const CT_TranslationMemory* pcco = b_TMOpen() ? pco_MainTM() : nullptr;
  // With no TM open the source language is unknown and counts as not Far Eastern, so the command
  // can be switched before a TM is opened. The target languages play no part.
  const bool b_FarEast = pcco != nullptr && CT_Language::sb_IsFarEastLanguage(pcco->n_GetSourcePrimary(), 0);
  sv_Enable(pco_UI, m_so_Frame.b_TermRecognitionAvailable && !b_FarEast && !b_Busy());
  // Set from the setting alone, so a Far Eastern source language greys the command but does not
  // clear its tick.
  pco_UI->SetCheck(m_so_Frame.pco_Settings && m_so_Frame.pco_Settings->i_TermRecognition ? 1 : 0);
}

void CT_LV_FrameCommands::OnUpdateMachineTranslation(CCmdUI* pco_UI)
{
  // No open TM is needed and busy mode is ignored; this switch has no availability test such as
  // the one for term recognition.
  pco_UI->Enable(TRUE);
  pco_UI->SetCheck(m_so_Frame.pco_Settings && m_so_Frame.pco_Settings->i_MachineTranslation ? 1 : 0);
}

// The match buttons keep their own state (the match controller sets it).
void CT_LV_FrameCommands::OnUpdateMatchButton(CCmdUI* pco_UI)
{
  // The enabled state is read from the real button window, so menu or key and button agree without
  // repeating the match logic here.
  CT_LV_UI* pco = m_so_Frame.pco_UI;
  CT_Button* pco_Button = nullptr;
  if (pco != nullptr)
    pco_Button = pco_UI->m_nID == sn_PreviousMatch ? pco->pco_GetPreviousButton()
                 : pco_UI->m_nID == sn_NextMatch   ? pco->pco_GetNextButton()
                                                   : pco->pco_GetValueButton();
  // A missing UI or button greys the command, and the null test must come before the window is
  // asked. Busy mode overrides a button that is still enabled.
  sv_Enable(pco_UI, pco_Button != nullptr && IsWindowEnabled(pco_Button->h_GetWindow()) && !b_Busy());
}

// clang-format off
BEGIN_MESSAGE_MAP(CT_LV_FrameCommands, CCmdTarget)
  // File
  ON_COMMAND(sn_New, OnNew)
  ON_UPDATE_COMMAND_UI(sn_New, OnUpdateIdle)
  ON_COMMAND(sn_Open, OnOpen)
  ON_UPDATE_COMMAND_UI(sn_Open, OnUpdateIdle)
  ON_COMMAND(sn_Close, OnClose)
  ON_UPDATE_COMMAND_UI(sn_Close, OnUpdateTMOpenMenu)
  ON_COMMAND(sn_Properties, OnProperties)
  ON_UPDATE_COMMAND_UI(sn_Properties, OnUpdateTMOpenMenu)
  ON_COMMAND(sn_Setup, OnSetup)
  ON_UPDATE_COMMAND_UI(sn_Setup, OnUpdateSuperuser)
  ON_COMMAND(sn_Import, OnImport)
  ON_UPDATE_COMMAND_UI(sn_Import, OnUpdateSuperuser)
  ON_COMMAND(sn_Export, OnExport)
  ON_UPDATE_COMMAND_UI(sn_Export, OnUpdateSuperuser)
  ON_COMMAND(sn_Reorganise, OnReorganise)
  ON_UPDATE_COMMAND_UI(sn_Reorganise, OnUpdateReorganise)
  ON_COMMAND(sn_Maintenance, OnMaintenance)
  ON_UPDATE_COMMAND_UI(sn_Maintenance, OnUpdateMaintenance)
  ON_COMMAND(sn_Exit, OnExit)
  ON_UPDATE_COMMAND_UI(sn_Exit, OnUpdateIdle)
  ON_COMMAND_RANGE(sn_FirstHistory, sn_LastHistory, OnHistory)
  ON_UPDATE_COMMAND_UI(sn_FirstHistory, OnUpdateHistory)
  ON_UPDATE_COMMAND_UI(sn_FirstHistory + 1, OnUpdateHistory)
  ON_UPDATE_COMMAND_UI(sn_FirstHistory + 2, OnUpdateHistory)
  ON_UPDATE_COMMAND_UI(sn_LastHistory, OnUpdateHistory)
  // Settings
  ON_COMMAND(sn_ProjectSettings, OnProjectSettings)
  ON_UPDATE_COMMAND_UI(sn_ProjectSettings, OnUpdateTMOpenMenu)
  ON_COMMAND(sn_Filter, OnFilter)
  ON_UPDATE_COMMAND_UI(sn_Filter, OnUpdateTMOpenMenu)
  ON_COMMAND(sn_TargetLanguage, OnTargetLanguage)
  ON_UPDATE_COMMAND_UI(sn_TargetLanguage, OnUpdateTargetLanguage)
  ON_COMMAND_RANGE(sn_NonTranslatable, sn_NonTranslatable, OnTool)
  ON_UPDATE_COMMAND_UI(sn_NonTranslatable, OnUpdateTMOpenMenu)
  ON_COMMAND(sn_Userid, OnUserid)
  ON_UPDATE_COMMAND_UI(sn_Userid, OnUpdateIdle)
  ON_COMMAND(sn_DialogLanguage, OnDialogLanguage)
  ON_UPDATE_COMMAND_UI(sn_DialogLanguage, OnUpdateIdle)
  // View
  ON_COMMAND(sn_ShowTranslation, OnShowTranslation)
  ON_UPDATE_COMMAND_UI(sn_ShowTranslation, OnUpdateShowTranslation)
  ON_COMMAND(sn_BigWindows, OnBigWindows)
  ON_UPDATE_COMMAND_UI(sn_BigWindows, OnUpdateBigWindows)
  ON_COMMAND(sn_ToggleMenu, OnToggleMenu)
  ON_UPDATE_COMMAND_UI(sn_ToggleMenu, OnUpdateAlways)
  ON_COMMAND_RANGE(sn_FirstZoom, sn_LastZoom, OnZoom)
  ON_UPDATE_COMMAND_UI(sn_FirstZoom, OnUpdateZoom)
  ON_UPDATE_COMMAND_UI(sn_FirstZoom + 1, OnUpdateZoom)
  ON_UPDATE_COMMAND_UI(sn_FirstZoom + 2, OnUpdateZoom)
  ON_UPDATE_COMMAND_UI(sn_FirstZoom + 3, OnUpdateZoom)
  ON_UPDATE_COMMAND_UI(sn_LastZoom, OnUpdateZoom)
  ON_COMMAND(sn_PinOnTop, OnPinOnTop)
  ON_UPDATE_COMMAND_UI(sn_PinOnTop, OnUpdatePinOnTop)
  // Options
  ON_COMMAND(sn_TMOptions, OnTMOptions)
  ON_UPDATE_COMMAND_UI(sn_TMOptions, OnUpdateIdle)
  ON_COMMAND(sn_TermOptions, OnTermOptions)
  ON_UPDATE_COMMAND_UI(sn_TermOptions, OnUpdateIdle)
  ON_COMMAND(sn_TextColours, OnTextColours)
  ON_UPDATE_COMMAND_UI(sn_TextColours, OnUpdateIdle)
  ON_COMMAND(sn_TermRecognition, OnTermRecognition)
  ON_UPDATE_COMMAND_UI(sn_TermRecognition, OnUpdateTermRecognition)
  ON_COMMAND(sn_MachineTranslation, OnMachineTranslation)
  ON_UPDATE_COMMAND_UI(sn_MachineTranslation, OnUpdateMachineTranslation)
  // Tools
  ON_COMMAND(sn_Analyse, OnAnalyse)
  ON_UPDATE_COMMAND_UI(sn_Analyse, OnUpdateTMOpenMenu)
  ON_COMMAND_RANGE(sn_Translate, sn_Translate, OnTool)
  ON_UPDATE_COMMAND_UI(sn_Translate, OnUpdateTMOpenMenu)
  ON_COMMAND_RANGE(sn_CleanUp, sn_TrademarkCheck, OnTool)
  ON_UPDATE_COMMAND_UI(sn_CleanUp, OnUpdateTMOpenMenu)
  ON_UPDATE_COMMAND_UI(sn_TrademarkCheck, OnUpdateTMOpenMenu)
  ON_COMMAND(sn_Concordance, OnConcordance)
  ON_UPDATE_COMMAND_UI(sn_Concordance, OnUpdateTMOpenMenu)
  // Help
  ON_COMMAND(sn_HelpTopics, OnHelpTopics)
  ON_UPDATE_COMMAND_UI(sn_HelpTopics, OnUpdateAlways)
  ON_COMMAND(sn_About, OnAbout)
  ON_UPDATE_COMMAND_UI(sn_About, OnUpdateIdle)
  // Match buttons, steps and the rest
  ON_COMMAND(sn_PreviousMatch, OnPreviousMatch)
  ON_UPDATE_COMMAND_UI(sn_PreviousMatch, OnUpdateMatchButton)
  ON_COMMAND(sn_MatchValue, OnMatchValue)
  ON_UPDATE_COMMAND_UI(sn_MatchValue, OnUpdateMatchButton)
  ON_COMMAND(sn_NextMatch, OnNextMatch)
  ON_UPDATE_COMMAND_UI(sn_NextMatch, OnUpdateMatchButton)
  ON_COMMAND_RANGE(sn_TermNext, sn_TermPrevious, OnTermStep)
  ON_UPDATE_COMMAND_UI(sn_TermNext, OnUpdateIdle)
  ON_UPDATE_COMMAND_UI(sn_TermPrevious, OnUpdateIdle)
  ON_COMMAND_RANGE(sn_PlaceableNext, sn_PlaceablePrevious, OnPlaceableStep)
  ON_UPDATE_COMMAND_UI(sn_PlaceableNext, OnUpdateIdle)
  ON_UPDATE_COMMAND_UI(sn_PlaceablePrevious, OnUpdateIdle)
  ON_COMMAND(sn_ErrorLocation, OnErrorLocation)
  ON_UPDATE_COMMAND_UI(sn_ErrorLocation, OnUpdateIdle)
  ON_COMMAND(sn_TestFont, OnTestFont)
  ON_UPDATE_COMMAND_UI(sn_TestFont, OnUpdateAlways)
END_MESSAGE_MAP()
// clang-format on

// How the commands run their dialogs: each modally over the main window,
// from the frame's dialog resource handle (FrameCommands.h).
#include "GUI/Frame/FrameCommands.h"

#include "Dialogs/Concordance.h"
#include "Dialogs/CreateTM.h"
#include "Dialogs/DialogLanguage.h"
#include "Dialogs/EditTU.h"
#include "Dialogs/Logon.h"
#include "Dialogs/Maintenance.h"
#include "Dialogs/NonTranslatableParagraphs.h"
#include "Dialogs/Settings.h"
#include "Dialogs/SheetTMOptions.h"
#include "Dialogs/SheetTMSetup.h"
#include "Dialogs/TMExport.h"
#include "Dialogs/TMImport.h"
#include "Dialogs/TMProperties.h"
#include "Dialogs/TMUsers.h"
#include "Dialogs/TermOptions.h"
#include "Dialogs/TextColors.h"
#include "Dialogs/ToolsAnalyze.h"
#include "Dialogs/ToolsCleanup.h"
#include "Dialogs/ToolsTrademark.h"
#include "Dialogs/ToolsTranslate.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/TMSet.h"

#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/MFC/FrameWnd.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

// Static, so there is no frame to ask: the resource handle comes from the globals instead of
// h_Dialogs(), and the parent from the caller. The record must be non-null and belong to a TM,
// because the user name for the edit is read from that TM without a check. Only the result 1
// counts as saved.
bool CT_LV_FrameCommands::sb_RunEditTU(HWND h_Parent, CT_TURecord* pco_Record)
{
  CT_TranslationMemory* pco_TM = pco_Record->pco_GetTM();
  CT_DialogEditTU o_Dialog(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), h_Parent, pco_Record,
                           pco_TM->pcco_GetUserName());
  return o_Dialog.b_Dialog() == 1;
}

// The dialog works on the caller's string, with CT_LV_Settings::sn_MaxUserID as its length limit.
bool CT_LV_FrameCommands::vb_AskUserID(CT_String* pco_UserID, bool b_TMOpen)
{
  CT_DialogUserid o_Dialog(h_Dialogs(), h_Window(), pco_UserID, CT_LV_Settings::sn_MaxUserID, b_TMOpen);
  return o_Dialog.b_Dialog() == 1;
}

bool CT_LV_FrameCommands::vb_AskTMFile(CT_WinFile* pco_File, int* pb_Exclusive)
{
  // A mistyped name is refused in the dialog, where it can be put right.
  return CT_LV_UI::sb_GetFilename(h_Window(), sn_TextOpenTitle, false, sn_TextOpenTitle, sn_TextFilter, "tmq", pco_File,
                                  sn_TextExclusiveBox, pb_Exclusive, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
}

// This dialog and the current users dialog are run with DoModal, so they take the frame's window
// object as parent and no resource handle. IDOK is 1, so the test agrees with the b_Dialog() == 1
// used elsewhere.
bool CT_LV_FrameCommands::vb_AskPassword(CT_TranslationMemory* pco_TM, CT_String* pco_Password, int* pi_Level)
{
  CT_DialogPassword o_Dialog(pco_TM, pco_Password, pi_Level, false, m_so_Frame.pco_Window);
  return o_Dialog.DoModal() == IDOK;
}

bool CT_LV_FrameCommands::vb_AskCurrentUsers(CT_TranslationMemory* pco_TM)
{
  CT_DialogCurrentTMUsers o_Dialog(pco_TM, m_so_Frame.pco_Window);
  return o_Dialog.DoModal() == IDOK;
}

// The TM comes back as a raw pointer, so after true the caller has to take it over or it leaks.
bool CT_LV_FrameCommands::vb_RunCreateTM(CT_TranslationMemory** ppco_Created)
{
  CT_DialogCreateTM o_Dialog(h_Dialogs(), h_Window(), ppco_Created);
  return o_Dialog.b_Dialog() == 1;
}

int CT_LV_FrameCommands::vi_RunDialog(unsigned n_Command)
{
  // Null without an open main TM. Dialogs about a single TM get this pointer as it is, while
  // Maintenance, the batch tools and Concordance get the frame's TM set.
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  const HINSTANCE h = h_Dialogs();
  const HWND h_Parent = h_Window();
  // Each dialog is a temporary that lives until its return statement ends, so it outlasts its
  // modal run and is gone before the caller sees the result.
  switch (n_Command)
  {
  case sn_Properties:
    return static_cast<int>(CT_DialogTMProperties(h, h_Parent, pco_TM).b_Dialog());
  case sn_ProjectSettings:
    return static_cast<int>(CT_DialogProjectSettings(h, h_Parent, pco_TM).b_Dialog());
  case sn_Filter:
    return static_cast<int>(CT_DialogFilter(h, h_Parent, pco_TM).b_Dialog());
  case sn_TargetLanguage:
    return static_cast<int>(CT_DialogTargetLanguage(h, h_Parent, pco_TM).b_Dialog());
  case sn_Maintenance:
    return static_cast<int>(CT_DialogMaintenance(h, h_Parent, m_so_Frame.pco_TMSet).b_Dialog());
  case sn_TermOptions:
    return static_cast<int>(CT_DialogTermOptions(h, h_Parent, m_so_Frame.pco_Settings).b_Dialog());
  case sn_TextColours:
    return static_cast<int>(CT_DialogColors(h, h_Parent, m_so_Frame.pco_Settings).b_Dialog());
  case sn_NonTranslatable:
    return static_cast<int>(CT_DialogSkippedParagraphs(pco_TM, m_so_Frame.pco_Window).DoModal());
  case sn_Analyse:
    return static_cast<int>(
      CT_DialogAnalyze(h, h_Parent, m_so_Frame.pco_Error, m_so_Frame.pco_TMSet, nullptr).b_Dialog());
  case sn_Translate:
    return static_cast<int>(
      CT_DialogTranslate(h, h_Parent, m_so_Frame.pco_Error, m_so_Frame.pco_TMSet, m_so_Frame.pco_Glossaria, nullptr)
        .b_Dialog());
  case sn_CleanUp:
    return static_cast<int>(
      CT_DialogCleanup(h, h_Parent, m_so_Frame.pco_Error, m_so_Frame.pco_TMSet, nullptr).b_Dialog());
  case sn_TrademarkCheck:
    return static_cast<int>(CT_DialogTrademarkCheck(h, h_Parent, m_so_Frame.pco_Error, m_so_Frame.pco_TMSet,
                                                    m_so_Frame.pco_Glossaria, nullptr)
                              .b_Dialog());
  case sn_Concordance:
    return static_cast<int>(
      CT_DialogConcordance(h, h_Parent, m_so_Frame.pco_TMSet, m_so_Frame.pco_Settings).b_Dialog());
  default:
    // An id without a case opens nothing and looks like a Cancel, so a new command routed through
    // here needs its own case.
    return 0;
  }
}

// The settings go both ways: OnImport fills them from the stored options and, only after true,
// stores four of them back and imports with the same structure. After false the stored options
// stay as they were.
bool CT_LV_FrameCommands::vb_RunImport(CT_TranslationMemory* pco_TM, st_TMExchangeSettings* pso_Settings)
{
  CT_DialogTMImport o_Dialog(h_Dialogs(), h_Window(), pco_TM, pso_Settings);
  return o_Dialog.b_Dialog() == 1;
}

// The file's ownership passes to the caller through ppo_File. OnExport exports only when this
// returns true and the pointer is set.
bool CT_LV_FrameCommands::vb_RunExport(CT_TranslationMemory* pco_TM, CT_TUFilter* pco_Filter,
                                       std::unique_ptr<CT_TMFile>* ppo_File)
{
  CT_DialogTMExport o_Dialog(h_Dialogs(), h_Window(), pco_TM, pco_Filter, ppo_File);
  return o_Dialog.b_Dialog() == 1;
}

bool CT_LV_FrameCommands::vb_RunSetup(const st_TMSetupContext* pcso_Context, const CT_String& o_Caption)
{
  // Declared before the sheet and so destroyed after it, which keeps the caption pointer valid for
  // the whole modal run. WCHAR is a 16-bit unit on Windows, so the UTF-16 text passes without
  // conversion.
  const CT_UString o_Text = so_Wide(o_Caption);
  CT_SheetTMSetup o_Sheet(pcso_Context, reinterpret_cast<const WCHAR*>(o_Text.qcuz_GetString()), m_so_Frame.pco_Window,
                          0);
  return o_Sheet.DoModal() == IDOK;
}

bool CT_LV_FrameCommands::vb_RunTMOptions(CT_TranslationMemory* pco_TM)
{
  return b_RunTMOptions(h_Window(), pco_TM);
}

bool CT_LV_FrameCommands::vb_RunDialogLanguage(const std::vector<CT_UString>& ao_Lines, unsigned* pn_Choice)
{
  CT_DlgSessionSettings o_Dialog(m_so_Frame.pco_Window);
  o_Dialog.v_SetLines(&ao_Lines);
  o_Dialog.v_SetSelection(*pn_Choice);
  // Cancel leaves *pn_Choice untouched. With 2 going in and the third line picked, OK gives 3,
  // which is index 2 in ao_Lines.
  if (o_Dialog.DoModal() != IDOK)
    return false;
  *pn_Choice = o_Dialog.n_GetSelection();
  return true;
}

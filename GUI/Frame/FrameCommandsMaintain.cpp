// The TM operations of the File menu that change the open TM as a whole:
// setup, import, export, reorganisation and the maintenance browser
// (FrameCommands.h).
//
// Import, export and reorganisation run in busy mode: the File, Settings,
// Options and Tools menus are greyed (and their commands refused) from
// before the operation starts until after it ended, whatever its outcome,
// so that the main window refuses to close meanwhile. The word-processor
// link is held busy as well (its requests are refused at once), and the
// engine's loops empty the message queue every sn_PumpEveryMs at most: the
// windows repaint, timers run and the status line shows the progress, but
// the user's keys and clicks to the program's windows are dropped, so that
// no pane, accelerator or dialog re-enters the TM while it is written. The
// menu bar still opens by its keys (a key pressed meanwhile is answered at
// once); of the View and Help menus, which stay enabled, only the commands
// that change the layout or open the help run, the others are refused by
// their busy rule (FrameCommands.cpp).
//
// Reorganise builds the new files under a free "$QLX<8 hex digits>.TMQ"
// name in the TM's own folder, so that the engine's switch of the rebuilt
// files into place is a rename within one file system; the engine marks the
// rebuild so that a process stopped at any point leaves the TM whole with
// every TU (the next open finishes or drops the rebuild).
#include "GUI/Frame/FrameCommands.h"

#include "Dialogs/SheetTMSetup.h"
#include "GUI/Shell/BusyFlag.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/User/Messages.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TranslationMemory.h"

#include <chrono>
#include <thread>

namespace
{
// The engine's message pump while busy: on the thread that went busy only
// (a reorganisation's helpers never pump), and at most every sn_PumpEveryMs
// so that a loop calling it per record does not spend its time polling.
std::thread::id so_PumpThread;
std::chrono::steady_clock::time_point so_LastPump;

void sv_PumpWhileBusy()
{
  if (std::this_thread::get_id() != so_PumpThread)
    return;
  const auto so_Now = std::chrono::steady_clock::now();
  if (so_Now - so_LastPump < std::chrono::milliseconds(CT_LV_FrameCommands::sn_PumpEveryMs))
    return;
  so_LastPump = so_Now;
  QLX_PumpPendingWithoutInput();
}

// Busy mode for a scope: on at construction, off at the end however the
// scope is left; the link held busy and the engine's pump set meanwhile.
class CT_BusyMode
{
public:
  explicit CT_BusyMode(CT_LV_UI* pco_UI)
    : m_pco_UI(pco_UI), m_o_Link(CT_LV_Globals::spco_GetGlobals()->pco_GetBusyFlag())
  {
    if (m_pco_UI != nullptr)
      m_pco_UI->v_SetBusy(true);
    so_PumpThread = std::this_thread::get_id();
    so_LastPump = {};
    CT_MatrixDatabase::sv_SetMessagePump(&sv_PumpWhileBusy);
  }
  ~CT_BusyMode()
  {
    CT_MatrixDatabase::sv_SetMessagePump(nullptr);
    if (m_pco_UI != nullptr)
      m_pco_UI->v_SetBusy(false);
  }
  CT_BusyMode(const CT_BusyMode&) = delete;
  CT_BusyMode& operator=(const CT_BusyMode&) = delete;

private:
  CT_LV_UI* m_pco_UI;
  CT_LV_BusyHold m_o_Link;
};

// Keeps only the counts of an import (the engine fills them).
class CT_ImportCounts final : public CT_ExchangeReport
{
public:
  void vv_Note(et_Note, unsigned, unsigned, std::u16string_view, std::string_view) override {}
  bool vb_WantsSources() const override { return false; }
};
}  // namespace

void CT_LV_FrameCommands::OnSetup()
{
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  if (pco_TM == nullptr)
    return;
  CT_UString o_Path;
  if (pco_TM->pco_GetDataFile() != nullptr)
    o_Path = pco_TM->pco_GetDataFile()->vpcco_GetFile()->o_GetPath();
  CT_UString o_Short, o_Caption;
  CT_FileSystem::sv_MakeDisplayString(&o_Short, o_Path, sn_SetupPathLength);
  CT_LoadString::sv_LoadStringVA(&o_Caption, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(),
                                 sn_TextSetupCaption, o_Short.qcuz_GetString());
  CT_RTF_Segmentator* pco_Segmentator = nullptr;
  if (m_so_Frame.pco_Server != nullptr && m_so_Frame.pco_Server->pco_GetContext() != nullptr)
    pco_Segmentator = m_so_Frame.pco_Server->pco_GetContext()->pco_GetSegmentator();
  CT_UString o_Rules;
  if (pco_Segmentator != nullptr)
    pco_Segmentator->v_EmitRules(&o_Rules);
  st_TMSetupContext so_Context;
  so_Context.pco_TM = pco_TM;
  so_Context.pco_Rules = &o_Rules;
  so_Context.pcco_Settings = m_so_Frame.pco_Settings;
  so_Context.pco_Reporter = m_so_Frame.pco_Error;
  so_Context.i_Client = m_so_Frame.pco_Server ? m_so_Frame.pco_Server->i_GetClient() : 0;
  const unsigned n_KnownAttributes = pco_TM->n_GetValueMapCount();
  if (!vb_RunSetup(&so_Context, o_Caption))
  {
    b_ReportPending();
    return;
  }
  b_ApplyTMSetup(pco_TM, &o_Rules, n_KnownAttributes, pco_Segmentator, m_so_Frame.pco_Server, m_so_Frame.pco_TMSet,
                 m_so_Frame.pco_Error);
  b_ReportPending();
}

void CT_LV_FrameCommands::OnImport()
{
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  CT_LV_Settings* pco_Settings = m_so_Frame.pco_Settings;
  if (pco_TM == nullptr || pco_Settings == nullptr)
    return;
  st_TMExchangeSettings so;
  so.i_ExistingTUMode = static_cast<int>(pco_Settings->n_ImportUpdateMode);
  so.i_LargeImport = pco_Settings->i_ImportWithReorg;
  so.i_IgnoreNewFields = pco_Settings->i_ImportIgnoreNewFields;
  so.i_CheckSubLanguages = pco_Settings->i_ImportCheckMatchingSub;
  so.o_UserName = pco_Settings->o_GetUserID();
  so.i_Format = es_FormatNone;
  if (!vb_RunImport(pco_TM, &so))
  {
    b_ReportPending();
    return;
  }
  pco_Settings->n_ImportUpdateMode = static_cast<uint32_t>(so.i_ExistingTUMode);
  pco_Settings->i_ImportWithReorg = so.i_LargeImport;
  pco_Settings->i_ImportIgnoreNewFields = so.i_IgnoreNewFields;
  pco_Settings->i_ImportCheckMatchingSub = so.i_CheckSubLanguages;
  CT_ImportCounts o_Counts;
  so.pco_Report = &o_Counts;
  {
    const CT_BusyMode o_Busy(m_so_Frame.pco_UI);
    if (m_so_Frame.pco_UI != nullptr)
      m_so_Frame.pco_UI->v_ClearPanes(pco_TM);
    pco_TM->v_Import(&so);
    if (!b_ReportPending())
      v_RefuseEmptyImport(o_Counts.so_Counts, so.o_File);
  }
}

// An import in which no unit could be taken did nothing: the file holds no
// unit of the chosen type (pairs read as another format), or none that the
// TM can take. It is shown as the failure it is, never as a success.
void CT_LV_FrameCommands::v_RefuseEmptyImport(const st_ImportCounts& rso_Counts, const CT_WinFile& o_File)
{
  if (rso_Counts.n_Read != rso_Counts.n_Invalid || m_so_Frame.pco_Error == nullptr)
    return;
  if (rso_Counts.n_Read == 0)
  {
    CT_UString o_Name;
    o_File.v_GetFileName(&o_Name);
    m_so_Frame.pco_Error->v_Message(sn_TextImportNoUnit, o_Name.qcuz_GetString());
  }
  else
    m_so_Frame.pco_Error->v_Message(sn_TextImportNoneUsable, static_cast<long>(rso_Counts.n_Read));
}

void CT_LV_FrameCommands::OnExport()
{
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  if (pco_TM == nullptr)
    return;
  CT_TUFilter* pco_Filter = m_so_Frame.pco_TMSet->pco_GetExportFilter();
  std::unique_ptr<CT_TMFile> po_File;
  if (!vb_RunExport(pco_TM, pco_Filter, &po_File) || po_File == nullptr)
  {
    b_ReportPending();
    return;
  }
  {
    const CT_BusyMode o_Busy(m_so_Frame.pco_UI);
    pco_TM->v_Export(po_File.get(), pco_Filter);
    b_ReportPending();
    po_File.reset();
  }
}

void CT_LV_FrameCommands::OnReorganise()
{
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  if (pco_TM == nullptr)
    return;
  // 1. A large TM asks first.
  const unsigned n_Units = pco_TM->n_GetTUCount();
  if (b_ReportPending())
    return;
  if (n_Units > sn_QuietReorganiseLimit)
  {
    CT_UString o_Question;
    CT_LoadString::sv_LoadStringVA(&o_Question, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(),
                                   sn_TextReorganiseQuestion, static_cast<int>(n_Units));
    if (i_Box(o_Question, sn_TextTitle, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
  }
  // 2. The target set beside the TM.
  if (m_so_Frame.pco_UI != nullptr)
    m_so_Frame.pco_UI->v_ClearPanes(pco_TM);
  CT_UString o_Temporary;
  if (!pco_TM->b_ReserveBeside(&o_Temporary))
  {
    b_ReportPending();
    return;
  }
  const CT_WinFile o_Name(o_Temporary);
  auto po_Target = std::make_unique<CT_TranslationMemory>(&o_Name, pco_TM);
  if (b_ReportPending())
    return;
  // 3. and 4.
  {
    const CT_BusyMode o_Busy(m_so_Frame.pco_UI);
    pco_TM->vv_ReOrganize(po_Target.get(), nullptr);
    po_Target.reset();
  }
  b_ReportPending();
}

void CT_LV_FrameCommands::OnMaintenance()
{
  if (b_TMOpen())
    vi_RunDialog(sn_Maintenance);
  b_ReportPending();
}

// Opening, creating and closing the main TM (FrameCommands.h).
//
// Open TM, in order: the user id (asked for when there is none; refused
// while a TM is open); the level asked for (AccessMode, or the file dialog's
// Exclusive box: ticked 5, unticked at most 3); the open TM closed only when
// the same file is asked for again; the new TM's setup read; the level
// settled (a given mode's level, else AccessMode's, against a given
// password, else the empty password, else the password dialog; a given
// mode is never lowered); for levels 4 and 5 the other users asked to leave
// (the current users dialog; anything but OK opens read-write, or refuses a
// given mode); the open; then the TM open before is closed and
// the new one becomes the main TM. A failure deletes the new TM, rebuilds
// the history menu and leaves the TM open before open; its error is
// reported (held). A given path is made absolute first.
#include "GUI/Frame/FrameCommands.h"

#include "GUI/Shell/GlossariaInterface.h"
#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"
#include "GUI/Shell/LumivarServer.h"
#include "GUI/Shell/TMSet.h"

#include "Foundation/Database/Database/HolderNote.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/WinApp.h"
#include "TranslationMemory/AppError.h"
#include "TranslationMemory/TranslationMemory.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// The engine's code for a data file that cannot be opened (locked by
// another process, or missing).
constexpr uint32_t sn_CodeCannotOpen = 31001;
constexpr uint32_t sn_CodeLevelRefused = 50003;

// A path made absolute against the current folder and without "." and ".."
// steps: the TM history keeps it, so that it opens from any folder the
// program starts in.
CT_UString so_AbsolutePath(const CT_UString& o_Path)
{
  if (o_Path.vb_IsEmpty())
    return o_Path;
  std::error_code o_Error;
  const std::filesystem::path o_Absolute =
    std::filesystem::absolute(std::filesystem::path(CT_WinFile::so_ToUtf8(o_Path.o_GetText())), o_Error);
  if (o_Error)
    return o_Path;
  return CT_UString(CT_WinFile::so_FromUtf8(o_Absolute.lexically_normal().string()));
}
}  // namespace

int CT_LV_FrameCommands::si_LevelOfMode(const CT_String* pcco_Mode)
{
  if (pcco_Mode == nullptr || pcco_Mode->vb_IsEmpty())
    return CT_TranslationMemory::si_LevelReadWrite;
  const CT_UString o_Mode = so_Wide(*pcco_Mode);
  switch (CT_CharMappings::su_ToUpper(o_Mode.o_GetText()[0]))
  {
  case u'O':
    return CT_TranslationMemory::si_LevelReadOnlyFile;
  case u'R':
    return CT_TranslationMemory::si_LevelReadOnly;
  case u'M':
    return CT_TranslationMemory::si_LevelExclusive;
  case u'X':
    return CT_TranslationMemory::si_LevelSuperuser;
  default:
    return CT_TranslationMemory::si_LevelReadWrite;
  }
}

// Without a user id the Userid dialog asks for one, unless a TM is open
// (the id cannot change then). True when there is an id afterwards.
bool CT_LV_FrameCommands::b_NeedUserID()
{
  CT_LV_Settings& ro = *m_so_Frame.pco_Settings;
  if (!ro.o_GetUserID().vb_IsEmpty())
    return true;
  OnUserid();
  return !ro.o_GetUserID().vb_IsEmpty();
}

void CT_LV_FrameCommands::OnUserid()
{
  CT_LV_Settings* pco = m_so_Frame.pco_Settings;
  if (pco == nullptr)
    return;
  CT_UString o_ID(pco->o_GetUserID());
  if (vb_AskUserID(&o_ID, b_TMOpen()))
    pco->v_SetUserID(o_ID);
}

void CT_LV_FrameCommands::OnOpen()
{
  b_OpenTM(nullptr);
}

void CT_LV_FrameCommands::OnHistory(UINT n_Id)
{
  const CT_UString* pcco = m_so_Frame.pco_UI ? m_so_Frame.pco_UI->pcco_GetHistory(n_Id - sn_FirstHistory + 1) : nullptr;
  if (pcco == nullptr)
    return;
  // The entry moves in the history while the TM opens: open a copy.
  const CT_UString o_Path(*pcco);
  b_OpenTM(&o_Path);
}

void CT_LV_FrameCommands::OnClose()
{
  v_CloseTM();
}

bool CT_LV_FrameCommands::b_OpenTMForClient(const CT_String& o_Path, const CT_String& o_UserID,
                                            const CT_String* pcco_Password, const CT_String* pcco_Mode)
{
  CT_UString o_ID = so_Wide(o_UserID);
  CT_CharMappings::sv_ToUpper(&o_ID);
  // v_SetUserID cuts to the 20 characters the settings hold.
  m_so_Frame.pco_Settings->v_SetUserID(o_ID);
  return b_OpenTM(&o_Path, pcco_Password, pcco_Mode);
}

bool CT_LV_FrameCommands::b_OpenTM(const CT_String* pcco_Path, const CT_String* pcco_Password,
                                   const CT_String* pcco_Mode)
{
  if (m_so_Frame.pco_Settings == nullptr || m_so_Frame.pco_TMSet == nullptr)
    return false;
  CT_LV_Settings& ro_Settings = *m_so_Frame.pco_Settings;
  // 1. The user id.
  if (ro_Settings.o_GetUserID().vb_IsEmpty() && b_TMOpen())
  {
    if (m_so_Frame.pco_Error != nullptr)
      m_so_Frame.pco_Error->v_MessageEx(sn_TextNoUseridChange, CT_LV_StatusLine::es_ModeUrgent, sn_BriefSeconds);
    return false;
  }
  if (!b_NeedUserID())
    return false;
  // 2. and 3. The level asked for and the file.
  int i_Level = std::clamp(static_cast<int>(ro_Settings.n_AccessMode), CT_TranslationMemory::si_LevelReadOnlyFile,
                           CT_TranslationMemory::si_LevelSuperuser);
  CT_WinFile o_File;
  if (pcco_Path != nullptr && !pcco_Path->vb_IsEmpty())
    o_File = CT_WinFile(so_AbsolutePath(so_Wide(*pcco_Path)));
  else
  {
    int b_Exclusive = i_Level > CT_TranslationMemory::si_LevelReadWrite;
    if (!vb_AskTMFile(&o_File, &b_Exclusive))
      return false;
    i_Level = b_Exclusive ? CT_TranslationMemory::si_LevelSuperuser
                          : std::min(i_Level, CT_TranslationMemory::si_LevelReadWrite);
  }
  // 4. The open TM stays open until the new one is: a file that is no TM,
  // or a TM that cannot be opened, leaves the user's TM working. Only the
  // same TM asked for again goes first, since it cannot be held twice.
  const bool b_Again = b_IsMainTM(o_File);
  if (b_Again)
    v_CloseTM();
  // 5. to 9.
  std::unique_ptr<CT_TranslationMemory> po_TM;
  if (!b_OpenSteps(o_File, po_TM, pcco_Password, pcco_Mode, i_Level))
  {
    // 11.
    po_TM.reset();
    if (m_so_Frame.pco_UI != nullptr)
      m_so_Frame.pco_UI->v_BuildHistoryMenu();
    return false;
  }
  if (!b_Again)
    v_CloseTM();
  // 10. The main TM.
  const int i_Opened = po_TM->i_GetOpenedLevel();
  m_so_Frame.pco_TMSet->v_SetMainTM(po_TM.release());
  v_SetBackgroundTM();
  if (m_so_Frame.pco_UI != nullptr)
    m_so_Frame.pco_UI->v_AddHistory(o_File.o_GetPath());
  v_TMOpened(i_Opened < CT_TranslationMemory::si_LevelExclusive ? sn_TextOpened : sn_TextOpenedExclusively);
  if (m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->v_SetTMSet(m_so_Frame.pco_TMSet);
  b_ReportPending();
  if (ro_Settings.i_ShowSettings)
    OnProjectSettings();
  return true;
}

// Whether the file is that of the open main TM.
bool CT_LV_FrameCommands::b_IsMainTM(const CT_WinFile& o_File)
{
  CT_TranslationMemory* pco_TM = b_TMOpen() ? pco_MainTM() : nullptr;
  if (pco_TM == nullptr || pco_TM->pco_GetDataFile() == nullptr)
    return false;
  return so_AbsolutePath(pco_TM->pco_GetDataFile()->vpcco_GetFile()->o_GetPath()).o_GetText() ==
         so_AbsolutePath(o_File.o_GetPath()).o_GetText();
}

// Steps 5 to 9 of the open; false after Cancel or an error, which is then
// reported.
bool CT_LV_FrameCommands::b_OpenSteps(const CT_WinFile& o_File, std::unique_ptr<CT_TranslationMemory>& po_TM,
                                      const CT_String* pcco_Password, const CT_String* pcco_Mode, int i_Level)
{
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  CT_LV_Settings& ro_Settings = *m_so_Frame.pco_Settings;
  // 5. The TM object with its setup.
  po_TM = std::make_unique<CT_TranslationMemory>(&o_File, &ro_Settings.o_GetUserID());
  if (m_so_Frame.pco_Forum != nullptr)
    po_TM->vv_AddListener(m_so_Frame.pco_Forum);
  {
    const CWaitCursor o_Wait;
    po_TM->v_ReadSetupRecord();
  }
  // 6.
  if (ro_Errors.b_IsPending())
  {
    v_OpenFailed(o_File, sn_TextCannotOpen);
    return false;
  }
  // 7. Password and level. A mode the client gave is the level asked for,
  // with a password or without one, and is never lowered: a logon that
  // cannot give it refuses the open.
  CT_UString o_Password;
  bool b_AskOthers = true;
  const bool b_ModeGiven = pcco_Mode != nullptr;
  if (pcco_Password != nullptr || b_ModeGiven)
    i_Level = si_LevelOfMode(pcco_Mode);
  const int i_ModeLevel = b_ModeGiven ? i_Level : CT_TranslationMemory::si_LevelReadOnlyFile;
  const auto b_RefuseLevel = [&] {
    sv_RaiseAppError(sn_CodeLevelRefused);
    QLX_ADD_LOCATION();
    b_ReportPending();
    return false;
  };
  if (pcco_Password != nullptr)
  {
    o_Password = so_Wide(*pcco_Password);
    const int i_Granted = po_TM->n_GetAccessLevel(&o_Password);
    if (i_Granted == 0)
      sv_RaiseAppError(es_AppInvalidPassword);
    else if (i_Granted < i_Level)
      sv_RaiseAppError(sn_CodeLevelRefused);
    if (ro_Errors.b_IsPending())
    {
      QLX_ADD_LOCATION();
      b_ReportPending();
      return false;
    }
  }
  else
  {
    const int i_Granted = po_TM->n_GetAccessLevel(&o_Password);
    if (i_Level == CT_TranslationMemory::si_LevelReadWrite && i_Granted >= i_Level && !po_TM->b_HasProjectPassword())
    {
      ro_Settings.n_AccessMode = CT_TranslationMemory::si_LevelReadWrite;
      b_AskOthers = false;
    }
    else if (i_Level == CT_TranslationMemory::si_LevelReadWrite || i_Granted < i_Level)
    {
      if (!vb_AskPassword(po_TM.get(), &o_Password, &i_Level))
      {
        b_ReportPending();
        return false;
      }
      if (i_Level < i_ModeLevel)
        return b_RefuseLevel();
    }
  }
  // 8. The other users of a TM to be held alone.
  if (b_AskOthers)
  {
    if (i_Level > CT_TranslationMemory::si_LevelReadWrite)
    {
      const bool b_Others = po_TM->b_IsUsedByOthers();
      if (ro_Errors.b_IsPending())
      {
        b_ReportPending();
        return false;
      }
      if (b_Others && !vb_AskCurrentUsers(po_TM.get()))
      {
        if (i_ModeLevel > CT_TranslationMemory::si_LevelReadWrite)
          return b_RefuseLevel();
        i_Level = CT_TranslationMemory::si_LevelReadWrite;
      }
    }
    if (i_Level >= CT_TranslationMemory::si_LevelReadWrite)
      ro_Settings.n_AccessMode = static_cast<uint32_t>(i_Level);
  }
  // 9. The open.
  po_TM->v_Open(i_Level, &o_Password);
  if (ro_Errors.b_IsPending())
  {
    v_OpenFailed(o_File, sn_TextCannotOpenExclusively);
    return false;
  }
  return true;
}

// A TM that cannot be opened because another process holds it shows the
// message, with who holds it when the holder left its note; any other
// failure drops the path from the history and is shown.
void CT_LV_FrameCommands::v_OpenFailed(const CT_WinFile& o_File, unsigned n_CannotOpen)
{
  CT_ErrorManager& ro_Errors = *CT_ErrorManager::spco_ErrorManager;
  QLX_ADD_LOCATION();
  if (ro_Errors.n_GetErrorCode() == sn_CodeCannotOpen && m_so_Frame.pco_Error != nullptr)
  {
    CT_UString o_Short;
    CT_FileSystem::sv_MakeDisplayString(&o_Short, o_File.o_GetPath(), sn_CannotOpenPathLength);
    const std::string o_Holder = CT_HolderNote::so_ReadHolder(CT_WinFile::so_GetSystemPath(o_File.o_GetPath()));
    if (!o_Holder.empty())
    {
      const CT_UString o_Who(CT_WinFile::so_FromUtf8(o_Holder));
      m_so_Frame.pco_Error->v_Message(sn_TextHeldBy, o_Short.qcuz_GetString(), o_Who.qcuz_GetString());
    }
    else if (n_CannotOpen == sn_TextCannotOpen)
      m_so_Frame.pco_Error->v_Message(n_CannotOpen, o_Short.qcuz_GetString());
    else
      m_so_Frame.pco_Error->v_Message(n_CannotOpen);
    return;
  }
  if (m_so_Frame.pco_UI != nullptr)
    m_so_Frame.pco_UI->v_RemoveHistory(o_File.o_GetPath());
  b_ReportPending();
}

// The background TM of the concordance search follows the settings: made
// for the concordance TM and the user, with the hub listening, or removed.
void CT_LV_FrameCommands::v_SetBackgroundTM()
{
  CT_TMSet* pco_Set = m_so_Frame.pco_TMSet;
  const CT_UString& ro_Path = m_so_Frame.pco_Settings->o_GetConcordanceTM();
  if (ro_Path.vb_IsEmpty())
  {
    pco_Set->v_SetBackgroundTM(nullptr, nullptr);
    return;
  }
  pco_Set->v_SetBackgroundTM(&ro_Path, &m_so_Frame.pco_Settings->o_GetUserID());
  if (pco_Set->pco_GetBackgroundTM() != nullptr && m_so_Frame.pco_Forum != nullptr)
    pco_Set->pco_GetBackgroundTM()->vv_AddListener(m_so_Frame.pco_Forum);
}

// What follows a successful open or create: title, penalties, term
// recognition, penalty users, panes and the message with the file name.
void CT_LV_FrameCommands::v_TMOpened(unsigned n_Message)
{
  CT_TranslationMemory* pco_TM = pco_MainTM();
  CT_LV_Settings& ro_Settings = *m_so_Frame.pco_Settings;
  CT_LV_UI* pco_UI = m_so_Frame.pco_UI;
  if (pco_TM == nullptr)
    return;
  if (pco_UI != nullptr)
    pco_UI->v_ShowTitle(pco_TM);
  m_so_Frame.b_TMOpen = true;
  ro_Settings.v_GivePenalties(pco_TM);
  if (pco_UI != nullptr)
    pco_UI->v_BuildHistoryMenu();
  if (ro_Settings.i_TermRecognition && CT_Language::sb_IsFarEastLanguage(pco_TM->n_GetSourcePrimary(), 0))
    OnTermRecognition();
  CT_LV_InfoWindow::sv_MeasureLabels(pco_TM->pcso_GetSetup()->n_SystemFields);
  if (pco_UI != nullptr)
  {
    pco_UI->v_Layout();
    pco_UI->v_ClearPanes(pco_TM);
  }
  // A TM whose fuzzy index cannot be used opens for reading: the user is
  // told so at once, with the repair, not at the first fuzzy lookup.
  if (pco_TM->b_RefuseForIndexDamage())
  {
    b_ReportPending();
    return;
  }
  CT_UString o_Name;
  if (pco_TM->pco_GetDataFile() != nullptr)
    pco_TM->pco_GetDataFile()->vpcco_GetFile()->v_GetFileName(&o_Name);
  if (m_so_Frame.pco_Error != nullptr)
    m_so_Frame.pco_Error->v_MessageEx(n_Message, CT_LV_StatusLine::es_ModeUrgent, sn_BriefSeconds,
                                      o_Name.qcuz_GetString());
}

void CT_LV_FrameCommands::OnNew()
{
  if (m_so_Frame.pco_Settings == nullptr || m_so_Frame.pco_TMSet == nullptr || !b_NeedUserID())
    return;
  CT_TranslationMemory* pco_Created = nullptr;
  if (!vb_RunCreateTM(&pco_Created) || pco_Created == nullptr)
  {
    delete pco_Created;
    b_ReportPending();
    return;
  }
  std::unique_ptr<CT_TranslationMemory> po_Created(pco_Created);
  CT_UString o_Path;
  if (po_Created->pco_GetDataFile() != nullptr)
    o_Path = po_Created->pco_GetDataFile()->vpcco_GetFile()->o_GetPath();
  v_CloseTM();
  m_so_Frame.pco_TMSet->v_SetMainTM(po_Created.release());
  if (m_so_Frame.pco_UI != nullptr && !o_Path.vb_IsEmpty())
    m_so_Frame.pco_UI->v_AddHistory(o_Path);
  if (m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->v_SetTMSet(m_so_Frame.pco_TMSet);
  if (m_so_Frame.pco_Forum != nullptr)
    pco_MainTM()->vv_AddListener(m_so_Frame.pco_Forum);
  v_TMOpened(sn_TextCreated);
  b_ReportPending();
}

void CT_LV_FrameCommands::v_CloseTM()
{
  CT_TranslationMemory* pco_TM = pco_MainTM();
  if (pco_TM == nullptr)
  {
    m_so_Frame.b_TMOpen = false;
    return;
  }
  CT_UString o_Name;
  if (pco_TM->pco_GetDataFile() != nullptr)
    pco_TM->pco_GetDataFile()->vpcco_GetFile()->v_GetFileName(&o_Name);
  pco_TM->vv_Close();
  if (!b_ReportPending() && m_so_Frame.pco_Error != nullptr)
    m_so_Frame.pco_Error->v_MessageEx(sn_TextClosed, CT_LV_StatusLine::es_ModeNormal, sn_BriefSeconds,
                                      o_Name.qcuz_GetString());
  CT_LV_UI* pco_UI = m_so_Frame.pco_UI;
  if (pco_UI != nullptr && pco_UI->pco_GetStatusLine() != nullptr)
  {
    const CT_UString o_Empty;
    pco_UI->pco_GetStatusLine()->v_Message(CT_LV_UI::sn_FieldFlags, &o_Empty, CT_MessageWindow::es_Clear, 0);
  }
  // The command server's match may refer to the TM: it takes the set
  // without it before the TM goes.
  m_so_Frame.pco_TMSet->v_SetMainTM(nullptr);
  if (m_so_Frame.pco_Server != nullptr)
    m_so_Frame.pco_Server->v_SetTMSet(m_so_Frame.pco_TMSet);
  if (m_so_Frame.pco_Glossaria != nullptr)
    m_so_Frame.pco_Glossaria->v_ResetRecognition();
  if (h_Window() != nullptr)
  {
    CT_UString o_Title;
    CT_LoadString::sv_LoadString(&o_Title, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), sn_TextTitle);
    SetWindowTextW(h_Window(), reinterpret_cast<const WCHAR*>(o_Title.qcuz_GetString()));
  }
  if (pco_UI != nullptr)
  {
    pco_UI->v_BuildHistoryMenu();
    pco_UI->v_ClearPanes(nullptr);
  }
  m_so_Frame.pco_TMSet->pco_GetExportFilter()->v_RemoveAll();
  m_so_Frame.b_TMOpen = false;
  b_ReportPending();
}

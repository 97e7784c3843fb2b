// The program's Open and Save dialogs (CommonDlgFilename.h).
#include "Foundation/Interface/CommonDlgFilename.h"

#include "Foundation/Interface/FileDialogText.h"

#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

// Runs the system's Open and Save dialogs and keeps the outcome as text in m_o_Result. One
// b_GetFilename overload loads its strings and calls the other, which fills the OPENFILENAMEW
// record, shows the dialog and passes a confirmed answer to b_TakeResult. The getters then read
// the stored text and the record, so they are meant to be called after the dialog. The hook
// procedure has no object at hand and works from the static help and check-box values, which the
// constructor and b_GetFilename set.
const char* CT_CommonDlgFilename::sqccz_HelpFilename = nullptr;
unsigned CT_CommonDlgFilename::sn_HelpTopic = 0;
CT_UString CT_CommonDlgFilename::sco_CheckBoxText;

// The buffer gets at least 2 characters, enough for one character and its terminator. The help
// file and topic are static, so the object constructed last decides them for all; the file name is
// kept as a pointer and must outlive the dialogs.
CT_CommonDlgFilename::CT_CommonDlgFilename(HINSTANCE h_Instance, const char* qccz_HelpFile, unsigned n_HelpTopic,
                                           unsigned n_BufferSize)
  : m_h_Instance(h_Instance), m_o_Buffer(std::max(n_BufferSize, 2u), u'\0')
{
  sqccz_HelpFilename = qccz_HelpFile;
  sn_HelpTopic = n_HelpTopic;
}

int CT_CommonDlgFilename::b_GetFilename(HWND h_Owner, int b_Save, unsigned n_TitleId, unsigned n_FilterId,
                                        const char* qccz_DefaultExtension, unsigned n_ExtraFlags,
                                        const CT_String* pcco_InitialDir, unsigned n_CheckBoxTextId, int b_BoxChecked,
                                        unsigned n_FilterIndex)
{
  CT_UString o_Title, o_Filter, o_Box;
  CT_LoadString::sv_LoadString(&o_Title, m_h_Instance, n_TitleId);
  CT_LoadString::sv_LoadString(&o_Filter, m_h_Instance, n_FilterId);
  if (n_CheckBoxTextId != 0)
    CT_LoadString::sv_LoadString(&o_Box, m_h_Instance, n_CheckBoxTextId);
  // Id 0 stands for no extra box: the text goes on as null and the checked state as 0.
  return b_GetFilename(h_Owner, b_Save, &o_Title, &o_Filter, qccz_DefaultExtension, n_ExtraFlags, pcco_InitialDir,
                       n_CheckBoxTextId != 0 ? &o_Box : nullptr, n_CheckBoxTextId != 0 ? b_BoxChecked : 0,
                       n_FilterIndex);
}

int CT_CommonDlgFilename::b_GetFilename(HWND h_Owner, int b_Save, const CT_String* pcco_Title,
                                        const CT_String* pcco_Filter, const char* qccz_DefaultExtension,
                                        unsigned n_ExtraFlags, const CT_String* pcco_InitialDir,
                                        const CT_String* pcco_CheckBoxText, int b_BoxChecked, unsigned n_FilterIndex)
{
  // Stored in the static because the hook reads it while the dialog is starting.
  sco_CheckBoxText.v_Set(pcco_CheckBoxText);
  CT_UString o_InitialDir;
  if (pcco_InitialDir != nullptr && !pcco_InitialDir->vb_IsEmpty())
    o_InitialDir.v_Set(pcco_InitialDir);
  else
    CT_FileSystem::sv_GetCurrentPath(&o_InitialDir);
  CT_UString o_FilterText;
  o_FilterText.v_Set(pcco_Filter);
  const std::u16string o_Filter = CT_FileDialogText::so_FilterBuffer(o_FilterText.o_GetText());
  CT_UString o_Title, o_DefaultExtension;
  o_Title.v_Set(pcco_Title);
  if (qccz_DefaultExtension != nullptr)
    o_DefaultExtension = CT_UString(qccz_DefaultExtension);
  // The last result is offered as the initial name.
  const std::u16string_view o_Last = m_o_Result.o_GetText().substr(0, m_o_Result.o_GetText().find(u'\n'));
  // After a multiple selection o_Last is just the folder, the first line of the result. Clearing
  // the whole buffer also supplies the terminator for the copy below. A name that leaves no room
  // for it is not offered: a buffer of 260 takes at most 259 characters.
  std::fill(m_o_Buffer.begin(), m_o_Buffer.end(), u'\0');
  if (o_Last.size() < m_o_Buffer.size())
    std::copy(o_Last.begin(), o_Last.end(), m_o_Buffer.begin());

  m_so_Record = OPENFILENAMEW{};
  m_so_Record.lStructSize = 76;
  m_so_Record.hwndOwner = h_Owner;
  m_so_Record.hInstance = m_h_Instance;
  m_so_Record.lpstrFilter = reinterpret_cast<const WCHAR*>(o_Filter.c_str());
  // The dialog counts filters from 1. On return this field holds the user's choice, which
  // b_TakeResult and n_GetFilterIndex read.
  m_so_Record.nFilterIndex = n_FilterIndex != 0 ? n_FilterIndex : 1;
  m_so_Record.lpstrFile = reinterpret_cast<WCHAR*>(m_o_Buffer.data());
  m_so_Record.nMaxFile = static_cast<DWORD>(m_o_Buffer.size());
  m_so_Record.lpstrTitle = reinterpret_cast<const WCHAR*>(o_Title.qcuz_GetString());
  m_so_Record.lpstrInitialDir = reinterpret_cast<const WCHAR*>(o_InitialDir.qcuz_GetString());
  m_so_Record.lpstrDefExt =
    qccz_DefaultExtension != nullptr ? reinterpret_cast<const WCHAR*>(o_DefaultExtension.qcuz_GetString()) : nullptr;
  m_so_Record.lpfnHook = &sn_FileOpenHookProc;
  // OFN_EXPLORER makes the hook receive its events as WM_NOTIFY, the one message it handles, and
  // OFN_SHOWHELP adds the button behind CDN_HELP.
  m_so_Record.Flags = n_ExtraFlags | OFN_EXPLORER | OFN_ENABLEHOOK | OFN_SHOWHELP;
  // The extra box is the dialog's read-only box under another caption, so without a text it is
  // hidden. OFN_READONLY sets its initial state and carries the final one back to b_IsBoxChecked.
  if (sco_CheckBoxText.vb_IsEmpty())
    m_so_Record.Flags |= OFN_HIDEREADONLY;
  else if (b_BoxChecked)
    m_so_Record.Flags |= OFN_READONLY;

  BOOL b_Confirmed = FALSE;
  if (b_Save)
  {
    // OFN_HIDEREADONLY is set here whatever the check-box text, so a Save dialog shows no extra
    // box.
    m_so_Record.Flags |= OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    b_Confirmed = GetSaveFileNameW(&m_so_Record);
  }
  else
    b_Confirmed = GetOpenFileNameW(&m_so_Record);
  // The strings the record points at end here.
  m_so_Record.lpstrFilter = m_so_Record.lpstrTitle = m_so_Record.lpstrInitialDir = m_so_Record.lpstrDefExt = nullptr;
  // m_o_Result is not touched on this path, so the getters still give the previous choice after a
  // cancel.
  if (!b_Confirmed)
    return 0;
  return b_TakeResult(h_Owner, b_Save != 0, o_Filter, &o_Title) ? 1 : 0;
}

bool CT_CommonDlgFilename::b_TakeResult(HWND h_Owner, bool b_Save, const std::u16string& o_Filter,
                                        const CT_String* pcco_Title)
{
  // The buffer is passed at full length because a multiple selection holds several strings
  // separated by nulls; stopping at the first null would lose the names. nFileOffset tells where
  // the first name begins.
  bool b_Multiple = false;
  std::u16string o_Path = CT_FileDialogText::so_ResultText(std::u16string_view(m_o_Buffer.data(), m_o_Buffer.size()),
                                                           m_so_Record.nFileOffset, &b_Multiple);
  // Several names are taken as they are, without a completed extension or a question.
  if (b_Multiple)
  {
    m_o_Result = o_Path;
    return true;
  }
  if (m_so_Record.nFileExtension == 0)
  {
    // With "Word|*.rtf;*.doc|All Files|*.*|" and index 1, a typed "report" becomes "report.rtf";
    // with index 2 the extension is empty and "report" stays.
    const std::u16string o_Extension = CT_FileDialogText::so_FilterExtension(o_Filter, m_so_Record.nFilterIndex);
    if (!o_Extension.empty())
    {
      o_Path += o_Extension;
      // The dialog asked about the name as typed; the file now named may
      // exist, and replacing it must be asked too.
      if (b_Save && (m_so_Record.Flags & OFN_OVERWRITEPROMPT) != 0 && CT_FileSystem::sb_IsExistent(CT_UString(o_Path)))
      {
        CT_UString o_Title;
        o_Title.v_Set(pcco_Title);
        const std::u16string o_Question = o_Path + u" already exists.\nDo you want to replace it?";
        // Any answer but Yes leaves before m_o_Result is written, so the earlier result survives.
        if (MessageBoxW(h_Owner, o_Question.c_str(), o_Title.qcuz_GetString(), MB_YESNO | MB_ICONWARNING) != IDYES)
          return false;
      }
    }
  }
  m_o_Result = o_Path;
  return true;
}

void CT_CommonDlgFilename::v_GetFilename(CT_String* pco_Out) const
{
  pco_Out->v_Set(&m_o_Result);
}

unsigned CT_CommonDlgFilename::n_GetSelectedFileCount() const
{
  return CT_FileDialogText::sn_FileCount(m_o_Result.o_GetText());
}

void CT_CommonDlgFilename::v_GetFilenameAt(CT_String* pco_Out, unsigned n) const
{
  const std::u16string o_Path = CT_FileDialogText::so_FileAt(m_o_Result.o_GetText(), n);
  pco_Out->v_Set(o_Path.c_str(), o_Path.size());
}

UINT_PTR CALLBACK CT_CommonDlgFilename::sn_FileOpenHookProc(HWND h_Hook, UINT n_Message, WPARAM, LPARAM l)
{
  if (n_Message != WM_NOTIFY)
    return 0;
  // With OFN_EXPLORER the hook gets a child window of the dialog. The standard controls and the
  // CDM_ messages belong to the parent.
  const HWND h_Dialog = GetParent(h_Hook);
  switch (reinterpret_cast<const NMHDR*>(l)->code)
  {
  case CDN_HELP:
    if (sqccz_HelpFilename != nullptr)
    {
      QLX_ShowHelpA(h_Dialog, sqccz_HelpFilename, HELP_CONTEXT, sn_HelpTopic);
      return 1;
    }
    return 0;
  // Sent once the dialog has arranged its controls; chx1 is the id of the read-only box, whose
  // caption is replaced here.
  case CDN_INITDONE:
    if (!sco_CheckBoxText.vb_IsEmpty())
      SendMessageW(h_Dialog, CDM_SETCONTROLTEXT, chx1, reinterpret_cast<LPARAM>(sco_CheckBoxText.qcuz_GetString()));
    return 0;
  default:
    return 0;
  }
}

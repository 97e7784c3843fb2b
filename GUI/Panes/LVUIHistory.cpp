// The main window layout (LVUI.h): the TM history, the file dialog with
// remembered folders and the choice of the dialog language.
#include "GUI/Panes/InfoWindow.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVPanes.h"
#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"

#include "Foundation/Interface/CommonDlgFilename.h"
#include "Foundation/Interface/Dialog.h"
#include "Foundation/Interface/MessageWindow.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Menu/Menu.h"

#include <string>

namespace
{
// The file dialog's buffer: room for a multiple selection.
constexpr unsigned sn_FileBuffer = 32767;

}  // namespace

// Does no range check of its own: pcco_GetHistory tests the position first, and the loops here
// stay within 1 to n_GetCount(). The array holds plain pointers, so v_GetAt fills one through its
// address and the entry remains the array's.
CT_UString* CT_LV_UI::pco_HistoryAt(unsigned n_Position) const
{
  CT_UString* pco = nullptr;
  v_GetAt(n_Position, &pco);
  return pco;
}

const CT_UString* CT_LV_UI::pcco_GetHistory(unsigned n_Position) const
{
  // Positions past the count give null, which v_WriteHistory relies on when it asks for all four
  // positions and writes an empty string for the missing ones.
  return n_Position >= 1 && n_Position <= n_GetCount() ? pco_HistoryAt(n_Position) : nullptr;
}

void CT_LV_UI::v_AddHistory(const CT_String& o_Path)
{
  CT_UString o_Text;
  o_Text.v_Append(o_Path);
  // Paths compare exactly: on this system two names that differ in case
  // are two files.
  unsigned n_Found = 0;
  for (unsigned n = 1; n <= n_GetCount() && n_Found == 0; ++n)
    if (pco_HistoryAt(n)->o_GetText() == o_Text.o_GetText())
      n_Found = n;
  CT_UString* pco = nullptr;
  if (n_Found != 0)
  {
    // The entry itself is reused: v_RemoveAt takes only the pointer out, so it must be fetched
    // first. With A, B, C, D, adding C gives C, A, B, D.
    pco = pco_HistoryAt(n_Found);
    v_RemoveAt(n_Found);
  }
  else
  {
    if (n_GetCount() >= sn_HistorySize)
    {
      // The array does not delete what it points to, so the oldest path is deleted before its
      // position goes. With A, B, C, D, adding E deletes D and gives E, A, B, C.
      delete pco_HistoryAt(sn_HistorySize);
      v_RemoveAt(sn_HistorySize);
    }
    pco = new CT_UString(o_Text);
  }
  v_InsertAt(1, &pco);
}

void CT_LV_UI::v_RemoveHistory(const CT_String& o_Path)
{
  // The comparison uses a copy, so o_Path is not read again once entries are being deleted.
  CT_UString o_Text;
  o_Text.v_Append(o_Path);
  // Runs from the end so that a removal shifts only entries already compared. It does not stop at
  // the first match, because v_ReadHistory takes over equal paths from the profile unchecked.
  for (unsigned n = n_GetCount(); n >= 1; --n)
    if (pco_HistoryAt(n)->o_GetText() == o_Text.o_GetText())
    {
      delete pco_HistoryAt(n);
      v_RemoveAt(n);
    }
}

void CT_LV_UI::v_BuildHistoryMenu()
{
  HMENU h_File = m_h_Menu != nullptr ? GetSubMenu(m_h_Menu, 0) : nullptr;
  if (h_File == nullptr)
    return;
  const int i_Count = GetMenuItemCount(h_File);
  int i_Exit = -1;
  for (int i = 0; i < i_Count && i_Exit < 0; ++i)
    if (GetMenuItemID(h_File, i) == sn_CommandExit)
      i_Exit = i;
  // Without this return i_Exit would be -1 and the loop below would delete the whole pop-up.
  if (i_Exit < 0)
    return;
  // Goes backwards because each deletion moves the later items up. Clearing everything after the
  // exit item lets the method run again without doubling the list.
  for (int i = i_Count - 1; i > i_Exit; --i)
    DeleteMenu(h_File, static_cast<UINT>(i), MF_BYPOSITION);
  if (n_GetCount() == 0)
    return;
  AppendMenuW(h_File, MF_SEPARATOR, 0, nullptr);
  for (unsigned n = 1; n <= n_GetCount(); ++n)
  {
    CT_UString o_Short;
    CT_FileSystem::sv_MakeDisplayString(&o_Short, *pco_HistoryAt(n), sn_HistoryDisplayLength);
    CT_UString o_Text;
    o_Text.v_Format(u"&%u ", n);
    o_Text.v_Append(o_Short);
    // The id carries the position: 2059 + 1 = 2060 for the newest path. The text may be shortened,
    // so the full path has to come from the history, not from the menu.
    AppendMenuW(h_File, MF_STRING, sn_CommandExit + n, o_Text.qcuz_GetString());
  }
}

bool CT_LV_UI::sb_GetFilename(HWND h_Owner, unsigned n_Key, bool b_Save, unsigned n_TitleID, unsigned n_FilterID,
                              const char* qccz_DefaultExtension, CT_WinFile* pco_File, unsigned n_CheckBoxID,
                              int* pb_Checked, unsigned* pn_FilterIndex, unsigned n_ExtraFlags)
{
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  CT_LV_Settings* pco_Settings = pco_Globals->pco_GetSettings();
  CT_UString o_Folder;
  if (pco_Settings != nullptr)
    pco_Settings->v_GetLastDirectory(&o_Folder, n_Key);
  HINSTANCE h_Resources = pco_Globals->h_GetResourceHandle();
  if (h_Resources == nullptr)
    h_Resources = pco_Globals->h_GetInstanceHandle();
  // The key serves twice, for the remembered folder and as the help topic; only the help topic has
  // a substitute for key 0.
  CT_CommonDlgFilename o_Dialog(h_Resources, pco_Globals->qccz_GetHelpFilePath(),
                                n_Key != 0 ? n_Key : sn_DefaultFileHelp, sn_FileBuffer);
  // The check-box state and filter index go in as start values and come back through the same
  // pointers. On Cancel the file object, both values and the remembered folder stay as they were.
  if (!o_Dialog.b_GetFilename(h_Owner, b_Save ? 1 : 0, n_TitleID, n_FilterID, qccz_DefaultExtension, n_ExtraFlags,
                              o_Folder.o_GetText().empty() ? nullptr : &o_Folder, n_CheckBoxID,
                              pb_Checked != nullptr ? *pb_Checked : 0, pn_FilterIndex != nullptr ? *pn_FilterIndex : 0))
    return false;
  if (pb_Checked != nullptr)
    *pb_Checked = o_Dialog.b_IsBoxChecked();
  if (pn_FilterIndex != nullptr)
    *pn_FilterIndex = o_Dialog.n_GetFilterIndex();
  CT_UString o_Path;
  o_Dialog.v_GetFilename(&o_Path);
  pco_File->vv_Set(&o_Path, pco_File->n_GetBufferSize());
  if (pco_Settings != nullptr)
    pco_Settings->v_SetLastDirectory(o_Path, n_Key);
  return true;
}

void CT_LV_UI::v_ChooseDialogLanguage(CT_LV_LanguageModules* pco_Modules)
{
  // The fallback has to be stored before the switch, which reads the language from the settings.
  if (!pco_Modules->vb_HasModule(m_pco_Settings->n_DialogLanguage))
    m_pco_Settings->n_DialogLanguage = 1033;
  v_SwitchDialogLanguage(pco_Modules);
  CT_Dialog::sv_SetHelpFileName(CT_LV_Globals::spco_GetGlobals()->qccz_GetHelpFilePath());
  CT_LV_InfoWindow::sv_MeasureLabels(m_po_Info ? m_po_Info->n_GetSystemFields() : 0);
}

void CT_LV_UI::v_SwitchDialogLanguage(CT_LV_LanguageModules* pco_Modules)
{
  const HINSTANCE h_Module = pco_Modules->vh_Install(m_pco_Settings->n_DialogLanguage, m_h_MainWindow);
  // Leaving here keeps the previous resource handle and menu handle in use, and the message window
  // and dialogs keep their module.
  if (h_Module == nullptr)
  {
    QLX_ADD_LOCATION();
    v_Report();
    return;
  }
  CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(h_Module);
  // The installed module brings its own bar, so the handle is read again before the history and
  // the busy state are applied to it.
  m_h_Menu = GetMenu(m_h_MainWindow);
  if (!m_b_MenuShown && m_h_Menu != nullptr)
  {
    // The bar stays hidden until the user restores it.
    SetMenu(m_h_MainWindow, nullptr);
    // A menu detached from its window is no longer destroyed along with it, so it has to be
    // destroyed here.
    DestroyMenu(m_h_Menu);
    m_h_Menu = nullptr;
  }
  v_BuildHistoryMenu();
  v_ApplyBusy();
  CT_MessageWindow::sv_SetResource(h_Module);
  CT_Dialog::sv_SetResource(h_Module);
}

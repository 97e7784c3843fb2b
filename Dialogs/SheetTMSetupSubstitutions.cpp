// The Substitutions page of the TM setup sheet.
#include "Dialogs/SheetTMSetupSubstitutions.h"

#include "GUI/Panes/LVUI.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "TranslationMemory/TranslationMemory.h"

namespace
{
bool sb_Checked(HWND h_Page, int i_Id)
{
  return SendDlgItemMessageW(h_Page, i_Id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
}  // namespace

std::u16string CT_PageSubstitutions::so_EntryText(const CT_UString& ro_Path, const CT_UString& ro_TMFolder)
{
  const std::u16string_view o_Path = ro_Path.o_GetText();
  const size_t n_Slash = o_Path.find_last_of(u"/\\");
  // The folder keeps its final separator, and the comparison is exact. With the TM folder
  // "C:\TM\", the path "C:\TM\a.txt" becomes "a.txt", while "C:\TM\Sub\a.txt" stays whole, as does
  // a path without any separator.
  const std::u16string_view o_Folder =
    n_Slash == std::u16string_view::npos ? std::u16string_view() : o_Path.substr(0, n_Slash + 1);
  if (!o_Folder.empty() && o_Folder == ro_TMFolder.o_GetText())
    return std::u16string(o_Path.substr(n_Slash + 1));
  return std::u16string(o_Path);
}

std::u16string CT_PageSubstitutions::o_TMFolder() const
{
  CT_UString o_Folder;
  // A TM without a file gives an empty folder, which so_EntryText never matches, so entries then
  // keep their full path.
  if (m_pco_TM->pcco_GetFile() != nullptr)
    m_pco_TM->pcco_GetFile()->v_GetFolder(&o_Folder);
  return std::u16string(o_Folder.o_GetText());
}

void CT_PageSubstitutions::vv_Open()
{
  const uint32_t n_Switches = m_pco_TM->pcso_GetSetup()->n_Placeables;
  for (size_t n = 0; n < std::size(sai_Switches); ++n)
    n_Send(sai_Switches[n], BM_SETCHECK, (n_Switches & san_SwitchBits[n]) != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
  v_Enable(si_Names, false);
  RECT so_List{};
  GetClientRect(::GetDlgItem(m_hWnd, si_Lists), &so_List);
  // Three times the visible width can be scrolled, so that long paths can be read to their end.
  n_Send(si_Lists, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(3 * (so_List.right - so_List.left)), 0);
  // The map counts from 1, the list box from 0. Without a map the list stays empty.
  if (const CT_StringOrdinalMap* pcco = m_pco_TM->pco_GetVariableLists())
    for (unsigned n = 1; n <= pcco->n_GetCount(); ++n)
      n_LBAddString(si_Lists, pcco->pcco_Get(n), 0);
  n_Send(si_Lists, LB_SETCURSEL, 0, 0);
  // Runs after the list is filled, because Delete depends on the number of entries.
  v_EnableLists();
}

void CT_PageSubstitutions::v_EnableLists()
{
  const bool b = sb_Checked(m_hWnd, si_Variables);
  for (int i_Id : {si_AddFile, si_Reload, si_Lists, si_ListLabel})
    v_Enable(i_Id, b);
  // Delete has nothing to remove from an empty list.
  v_Enable(si_Delete, b && n_Send(si_Lists, LB_GETCOUNT, 0, 0) > 0);
}

void CT_PageSubstitutions::v_AddFile()
{
  CT_WinFile o_File;
  if (!CT_LV_UI::sb_GetFilename(m_hWnd, sn_FileTitle, false, sn_FileTitle, sn_FileFilter, "txt", &o_File))
    return;
  const CT_UString o_Folder(o_TMFolder());
  const std::u16string o_Entry = so_EntryText(o_File.o_GetPath(), o_Folder);
  const int i_Count = static_cast<int>(n_Send(si_Lists, LB_GETCOUNT, 0, 0));
  bool b_Listed = false;
  for (int i = 0; i < i_Count && !b_Listed; ++i)
    b_Listed = o_GetListText(si_Lists, i) == o_Entry;
  if (!b_Listed)
  {
    const CT_UString o_Text(o_Entry);
    const unsigned n_Index = n_LBAddString(si_Lists, &o_Text, 0);
    n_Send(si_Lists, LB_SETCURSEL, n_Index, 0);
    v_EnableLists();
  }
  // Set for a file that was already listed too, so choosing it again makes OK hand the lists to
  // the TM once more.
  m_b_Changed = true;
}

void CT_PageSubstitutions::v_Delete()
{
  const LRESULT i = n_Send(si_Lists, LB_GETCURSEL, 0, 0);
  if (i == LB_ERR)
    return;
  n_Send(si_Lists, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  const LRESULT i_Count = n_Send(si_Lists, LB_GETCOUNT, 0, 0);
  // Selects the entry that moved into the gap, or the new last one: deleting index 2 of three
  // entries leaves two and selects index 1.
  if (i_Count > 0)
    n_Send(si_Lists, LB_SETCURSEL, static_cast<WPARAM>(std::min(i, i_Count - 1)), 0);
  else
    v_Enable(si_Delete, false);
  m_b_Changed = true;
}

void CT_PageSubstitutions::v_Reload()
{
  CT_StringOrdinalMap o_Names(8);
  const int i_Count = static_cast<int>(n_Send(si_Lists, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < i_Count; ++i)
    o_Names.v_Insert(o_GetListText(si_Lists, i));
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // An error from collecting the names leaves the TM's lists as they were.
  if (!pco_Errors->b_IsPending())
  {
    m_pco_TM->v_SetVariableLists(&o_Names);
    // The TM leaves out a file it cannot read; opening it here names why.
    const CT_StringOrdinalMap* pcco_Stored = m_pco_TM->pco_GetVariableLists();
    // Stops at the first file that raises an error, so one file is reported per run.
    for (unsigned n = 1; n <= o_Names.n_GetCount() && !pco_Errors->b_IsPending(); ++n)
    {
      // The TM has taken this file in, so there is nothing to explain.
      if (pcco_Stored != nullptr && pcco_Stored->n_Get(o_Names.pcco_Get(n)) != 0)
        continue;
      std::u16string o_Path(o_Names.pcco_Get(n)->o_GetText());
      // A bare name means a file in the TM's folder, the reverse of so_EntryText.
      if (o_Path.find_first_of(u"/\\") == std::u16string::npos)
        o_Path = o_TMFolder() + o_Path;
      const CT_UString o_Full(o_Path);
      CT_WinFile o_File;
      o_File.vv_Set(&o_Full, 0);
      o_File.vv_Open(CT_File::et_Read, CT_File::et_OpenExisting, CT_File::et_ShareRead, 1, 0);
      // The file opens here although the TM left it out. An error with its path is set by hand, so
      // that the omission does not pass unnoticed.
      if (!pco_Errors->b_IsPending())
      {
        o_File.vv_Close();
        pco_Errors->v_SetError(2, u"%s", o_Path.c_str());
      }
    }
  }
  if (!pco_Errors->b_IsPending())
  {
    // Only a run without errors clears the flag; after a failure OK tries again.
    m_b_Changed = false;
    return;
  }
  QLX_ADD_LOCATION();
  if (m_pcso_Context->pco_Reporter != nullptr)
    m_pcso_Context->pco_Reporter->v_ShowError();
  pco_Errors->v_ClearError();
}

int CT_PageSubstitutions::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  if (n_NotifyCode == BN_CLICKED)
    switch (static_cast<int>(n_Id))
    {
    case si_Variables:
      v_EnableLists();
      return 1;
    case si_AddFile:
      v_AddFile();
      return 1;
    case si_Delete:
      v_Delete();
      return 1;
    case si_Reload:
      v_Reload();
      return 1;
    default:
      break;
    }
  return CT_SheetTMSetupPage::vb_Command(n_Id, n_NotifyCode, h_Control);
}

void CT_PageSubstitutions::OnOK()
{
  // A reference into the TM's own setup: the loop changes it directly, and bits without a box on
  // this page keep their value.
  uint32_t& rn_Switches = m_pco_TM->pso_GetSetup()->n_Placeables;
  for (size_t n = 0; n < std::size(sai_Switches); ++n)
  {
    // This box is disabled on opening, so its bit stays as the TM has it.
    if (sai_Switches[n] == si_Names)
      continue;
    if (sb_Checked(m_hWnd, sai_Switches[n]))
      rn_Switches |= san_SwitchBits[n];
    else
      rn_Switches &= ~san_SwitchBits[n];
  }
  // After a successful Reload with no edit since, the flag is clear and the files are not read a
  // second time.
  if (m_b_Changed)
    v_Reload();
}

/*
 * Edits the document-tool switches and the paths of two settings files. The switches run through a
 * table that OnInitDialog and OnOK share; the paths are edit texts that can be typed or filled by
 * a file dialog. Choosing a file changes the edit alone, and the path reaches the settings in
 * OnOK, so Cancel also undoes a chosen file.
 */
#include "Dialogs/SheetTMOptionsPages.h"

#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"

#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Controls/Controls.h"

namespace
{
struct st_Switch
{
  int i_Id;
  // Names the field of the settings, so that loading and storing can loop over the table; a
  // further switch takes one row here and its check box in the template.
  int CT_LV_Settings::*pi_Setting;
};
constexpr st_Switch saso_Switches[] = {
  {1052, &CT_LV_Settings::i_StripUnusedFonts},      {1069, &CT_LV_Settings::i_StripUnusedStyles},
  {1070, &CT_LV_Settings::i_StripQuelixStyles},     {1071, &CT_LV_Settings::i_KeepBackup},
  {1073, &CT_LV_Settings::i_MultiSegmentFootnotes},
};
constexpr int si_HTMLFile = 1084, si_HTMLButton = 1085, si_SGMLFile = 1086, si_SGMLButton = 1088;
constexpr unsigned sn_HTMLTitle = 4111, sn_SGMLTitle = 4112, sn_SettingsFilter = 4113;
// The settings files' paths are kept to this many characters.
constexpr size_t sn_MaxPath = 258;

// Counts UTF-16 units; a text of 258 or fewer comes back unchanged.
std::u16string so_Cut(std::u16string o)
{
  if (o.size() > sn_MaxPath)
    o.resize(sn_MaxPath);
  return o;
}
}  // namespace

CT_PageTMOptionsTools::CT_PageTMOptionsTools() : CT_PageTMOptions(sn_Template) {}

BOOL CT_PageTMOptionsTools::OnInitDialog()
{
  CT_PageTMOptions::OnInitDialog();
  for (const st_Switch& so : saso_Switches)
    v_Check(so.i_Id, m_pco_Settings->*so.pi_Setting != 0);
  v_SetText(si_HTMLFile, m_pco_Settings->o_HTMLSettingsFile.o_GetText());
  v_SetText(si_SGMLFile, m_pco_Settings->o_SGMLSettingsFile.o_GetText());
  return TRUE;
}

void CT_PageTMOptionsTools::OnOK()
{
  for (const st_Switch& so : saso_Switches)
    m_pco_Settings->*so.pi_Setting = b_Checked(so.i_Id) ? 1 : 0;
  m_pco_Settings->o_HTMLSettingsFile = CT_UString(so_Cut(o_Text(si_HTMLFile)));
  m_pco_Settings->o_SGMLSettingsFile = CT_UString(so_Cut(o_Text(si_SGMLFile)));
  CT_PageTMOptions::OnOK();
}

int CT_PageTMOptionsTools::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  // Both buttons share one path, and the id decides which edit and which title go together.
  if (n_NotifyCode == BN_CLICKED && (n_Id == si_HTMLButton || n_Id == si_SGMLButton))
  {
    v_ChooseFile(n_Id == si_HTMLButton ? si_HTMLFile : si_SGMLFile,
                 n_Id == si_HTMLButton ? sn_HTMLTitle : sn_SGMLTitle);
    return 1;
  }
  return CT_PageTMOptions::vb_Command(n_Id, n_NotifyCode, h_Control);
}

void CT_PageTMOptionsTools::v_ChooseFile(int i_Edit, unsigned n_Title)
{
  CT_WinFile o_File;
  // Without a true result the edit keeps its text, so leaving the file dialog does not clear a
  // path.
  if (CT_LV_UI::sb_GetFilename(m_h_Dialog, n_Title, false, n_Title, sn_SettingsFilter, nullptr, &o_File))
    v_SetText(i_Edit, o_File.o_GetPath().o_GetText());
}

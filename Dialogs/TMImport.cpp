// The TM import dialog (TMImport.h).
#include "Dialogs/TMImport.h"

#include "GUI/Panes/LVUI.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "TranslationMemory/Exchange/TMFile.h"

#include <array>

namespace
{
// The radio button of each update mode, by mode.
constexpr std::array<unsigned, 5> san_ModeButtons = {CT_DialogTMImport::sn_Leave, CT_DialogTMImport::sn_Merge,
                                                     CT_DialogTMImport::sn_Overwrite, CT_DialogTMImport::sn_KeepRecent,
                                                     CT_DialogTMImport::sn_KeepOldest};
}  // namespace

// Copies the three choices into members, so clicks change only the copies and Cancel leaves those
// settings as they were. b_ChooseFile writes them back after a file has been chosen.
CT_DialogTMImport::CT_DialogTMImport(HINSTANCE h_Instance, HWND h_Parent, CT_TranslationMemory* pco_TM,
                                     st_TMExchangeSettings* pso_Settings)
  : CT_Dialog("TMImport", h_Instance, h_Parent, 0), m_pco_TM(pco_TM), m_pso_Settings(pso_Settings),
    m_i_UpdateMode(pso_Settings->i_ExistingTUMode), m_i_Reorganise(pso_Settings->i_LargeImport),
    m_i_IgnoreNewFields(pso_Settings->i_IgnoreNewFields)
{
  // vb_InitDialog indexes san_ModeButtons with this value unchecked, so a stored mode outside 0 to
  // 4, such as -1 or 5, falls back to 0 here.
  if (m_i_UpdateMode < 0 || m_i_UpdateMode >= static_cast<int>(san_ModeButtons.size()))
    m_i_UpdateMode = 0;
  // Cleared at once, not on OK: after Cancel the caller finds es_FormatNone, even if the settings
  // held a format before.
  m_pso_Settings->i_Format = es_FormatNone;
}

// Maps the chooser's 1-based filter entry to a format: entry 1 gives es_FormatTMWIN, entry 6
// es_FormatTMX, and 0 or 8 es_FormatNone. The table must keep the order of the entries in the
// sn_Filter string.
int CT_DialogTMImport::si_FormatOfEntry(unsigned n_Entry)
{
  static constexpr std::array<int, 7> sai_Formats = {es_FormatTMWIN, es_FormatTMDOS, es_FormatTM2, es_FormatSystran,
                                                     es_FormatLogos, es_FormatTMX,   es_FormatTSV};
  if (n_Entry < 1 || n_Entry > sai_Formats.size())
    return es_FormatNone;
  return sai_Formats[n_Entry - 1];
}

int CT_DialogTMImport::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  CheckRadioButton(m_h_Dialog, sn_Small, sn_Large, m_i_Reorganise != 0 ? sn_Large : sn_Small);
  CheckRadioButton(m_h_Dialog, sn_Leave, sn_Overwrite,
                   static_cast<int>(san_ModeButtons[static_cast<size_t>(m_i_UpdateMode)]));
  CheckRadioButton(m_h_Dialog, sn_IgnoreNew, sn_AddNew, m_i_IgnoreNewFields != 0 ? sn_IgnoreNew : sn_AddNew);
  CheckDlgButton(m_h_Dialog, sn_CheckSubLanguages,
                 m_pso_Settings->i_CheckSubLanguages != 0 ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

int CT_DialogTMImport::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control)
{
  // The position in the table is the mode itself, so reordering san_ModeButtons would change the
  // meaning of stored settings.
  for (size_t n = 0; n < san_ModeButtons.size(); ++n)
    if (n_Id == san_ModeButtons[n])
    {
      m_i_UpdateMode = static_cast<int>(n);
      return 1;
    }
  switch (n_Id)
  {
  case sn_IgnoreNew:
    m_i_IgnoreNewFields = 1;
    return 1;
  case sn_AddNew:
    m_i_IgnoreNewFields = 0;
    return 1;
  case sn_Small:
    m_i_Reorganise = 0;
    return 1;
  case sn_Large:
    m_i_Reorganise = 1;
    return 1;
  case IDOK:
    // When the chooser is cancelled the dialog stays open with its choices intact.
    if (b_ChooseFile())
      EndDialog(m_h_Dialog, 1);
    return 1;
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    (void)n_NotifyCode;
    (void)h_Control;
    return 0;
  }
}

bool CT_DialogTMImport::vb_ChooseFile(CT_WinFile* pco_File, unsigned* pn_Entry)
{
  return CT_LV_UI::sb_GetFilename(m_h_Dialog, sn_HelpContext, false, sn_Title, sn_Filter, "txt", pco_File, 0, nullptr,
                                  pn_Entry);
}

bool CT_DialogTMImport::b_ChooseFile()
{
  // The chooser works on a copy, so cancelling it leaves the file in the settings untouched.
  CT_WinFile o_File(m_pso_Settings->o_File);
  unsigned n_Entry = 1;
  if (!vb_ChooseFile(&o_File, &n_Entry))
    return false;
  m_pso_Settings->o_File = o_File;
  m_pso_Settings->i_ExistingTUMode = m_i_UpdateMode;
  m_pso_Settings->i_LargeImport = m_i_Reorganise;
  m_pso_Settings->i_IgnoreNewFields = m_i_IgnoreNewFields;
  // This box has no member copy; its state is read from the control, which must happen before
  // EndDialog.
  m_pso_Settings->i_CheckSubLanguages = IsDlgButtonChecked(m_h_Dialog, sn_CheckSubLanguages) == BST_CHECKED ? 1 : 0;
  m_pso_Settings->i_Lossy = 0;
  m_pso_Settings->i_Format = si_FormatOfEntry(n_Entry);
  return true;
}

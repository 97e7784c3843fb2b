/*
 * Carries the concordance settings into a set of dialog controls and back. The binder fills the
 * controls from the settings object and handles slider and Browse messages while the user edits;
 * its two store methods write back on OK. The dialog is a thin shell: it makes the binder once its
 * window exists, passes on the commands and scroll messages it does not handle itself, and stores
 * the path before the other values.
 */
#include "Dialogs/ConcordanceOptions.h"

#include "GUI/Shell/LVSettings.h"
#include "GUI/Panes/LVUI.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

#include <algorithm>

CT_ConcordanceOptionsBinder::CT_ConcordanceOptionsBinder(CT_Dialog* pco_Dialog) : m_pco_Dialog(pco_Dialog) {}

CT_ConcordanceOptionsBinder::~CT_ConcordanceOptionsBinder() = default;

void CT_ConcordanceOptionsBinder::v_Fill(const CT_LV_Settings& ro_Settings)
{
  m_po_MinMatch = std::make_unique<CT_SliderEditBox>(m_pco_Dialog, si_MinMatch, si_MinMatchTrackbar,
                                                     static_cast<int>(ro_Settings.n_ConcordanceMinMatch), 30, 100);
  m_po_MinMatch->v_InitDialog();
  m_po_MaxHits = std::make_unique<CT_SliderEditBox>(m_pco_Dialog, si_MaxHits, si_MaxHitsTrackbar,
                                                    static_cast<int>(ro_Settings.n_ConcordanceMaxHits), 1, 99);
  m_po_MaxHits->v_InitDialog();
  m_pco_Dialog->n_Send(si_Path, EM_LIMITTEXT, sn_MaxPath, 0);
  SetDlgItemTextW(m_pco_Dialog->h_GetWindow(), si_Path,
                  reinterpret_cast<const WCHAR*>(ro_Settings.o_GetConcordanceTM().qcuz_GetString()));
  CheckDlgButton(m_pco_Dialog->h_GetWindow(), si_SearchFirst,
                 ro_Settings.i_SearchFirstConcordanceTM != 0 ? BST_CHECKED : BST_UNCHECKED);
  // A stored value above 2 is taken as 2, which keeps the checked button inside the group: 1
  // checks 1051, and both 2 and 7 check 1052.
  const int i_Visibility = static_cast<int>(std::min(ro_Settings.n_InfoVisibility, 2u));
  CheckRadioButton(m_pco_Dialog->h_GetWindow(), si_InfoNo, si_InfoVisible, si_InfoNo + i_Visibility);
}

bool CT_ConcordanceOptionsBinder::b_Command(unsigned n_Id, unsigned n_NotifyCode)
{
  switch (static_cast<int>(n_Id))
  {
  case si_MinMatch:
    // A notification that comes before v_Fill has made the slider is swallowed, yet still counts
    // as handled.
    if (m_po_MinMatch)
      m_po_MinMatch->v_Command(n_NotifyCode);
    return true;
  case si_MaxHits:
    if (m_po_MaxHits)
      m_po_MaxHits->v_Command(n_NotifyCode);
    return true;
  case si_Browse:
    if (n_NotifyCode == BN_CLICKED)
      v_Browse();
    return true;
  default:
    return false;
  }
}

bool CT_ConcordanceOptionsBinder::b_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Trackbar)
{
  // The trackbar is recognised by its window handle, as the scroll message brings no control id. A
  // slider not made yet is skipped.
  for (CT_SliderEditBox* pco : {m_po_MinMatch.get(), m_po_MaxHits.get()})
    if (pco != nullptr && pco->h_GetWindow() == h_Trackbar)
    {
      pco->v_Scroll(n_Code, n_Position);
      return true;
    }
  return false;
}

void CT_ConcordanceOptionsBinder::v_Browse()
{
  CT_WinFile o_File;
  if (!CT_LV_UI::sb_GetFilename(m_pco_Dialog->h_GetWindow(), sn_BrowseTitle, false, sn_BrowseTitle, sn_TMFilter, "tmq",
                                &o_File))
    return;
  // The chosen file goes into the edit control alone; the settings change when b_StorePath runs.
  SetDlgItemTextW(m_pco_Dialog->h_GetWindow(), si_Path,
                  reinterpret_cast<const WCHAR*>(o_File.o_GetPath().qcuz_GetString()));
}

std::u16string CT_ConcordanceOptionsBinder::o_GetPath() const
{
  // One element more than the limit holds the terminator. The cut here is needed besides
  // EM_LIMITTEXT, which restricts typing but not text set by the program. The zeroed buffer gives
  // an empty path when the text can't be read.
  WCHAR au[sn_MaxPath + 1] = {};
  GetDlgItemTextW(m_pco_Dialog->h_GetWindow(), si_Path, au, static_cast<int>(sn_MaxPath + 1));
  return std::u16string(reinterpret_cast<const char16_t*>(au));
}

bool CT_ConcordanceOptionsBinder::b_PathIsUsable() const
{
  const std::u16string o_Path = o_GetPath();
  return o_Path.empty() || CT_FileSystem::sb_IsExistent(CT_UString(o_Path));
}

bool CT_ConcordanceOptionsBinder::b_StorePath(CT_LV_Settings* pco_Settings) const
{
  // The setter is called for an unusable path as well, because its error is what the dialog then
  // displays. The result comes from the check made before the call.
  const bool b_Usable = b_PathIsUsable();
  pco_Settings->v_SetConcordanceTM(CT_UString(o_GetPath()));
  return b_Usable;
}

void CT_ConcordanceOptionsBinder::v_StoreOthers(CT_LV_Settings* pco_Settings) const
{
  // v_Fill must have run: the sliders are used here without a null check, unlike in b_Command and
  // b_Scroll.
  pco_Settings->n_ConcordanceMinMatch = static_cast<uint32_t>(m_po_MinMatch->i_GetValue());
  pco_Settings->n_ConcordanceMaxHits = static_cast<uint32_t>(m_po_MaxHits->i_GetValue());
  const HWND h = m_pco_Dialog->h_GetWindow();
  pco_Settings->i_SearchFirstConcordanceTM = IsDlgButtonChecked(h, si_SearchFirst) == BST_CHECKED ? 1 : 0;
  // The last radio button is the fallback, so the value is 2 also when no button of the group is
  // checked.
  pco_Settings->n_InfoVisibility = IsDlgButtonChecked(h, si_InfoNo) == BST_CHECKED       ? 0
                                   : IsDlgButtonChecked(h, si_InfoHidden) == BST_CHECKED ? 1
                                                                                         : 2;
}

// ---- the dialog

CT_DialogConcordanceOptions::CT_DialogConcordanceOptions(HINSTANCE h_Instance, HWND h_Parent,
                                                         CT_LV_Settings* pco_Settings)
  : CT_Dialog("ConcordanceOptions", h_Instance, h_Parent, 1), m_pco_Settings(pco_Settings)
{
}

CT_DialogConcordanceOptions::~CT_DialogConcordanceOptions() = default;

int CT_DialogConcordanceOptions::vb_InitDialog()
{
  v_SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  // Made here and not in the constructor, because v_Fill needs the controls. Until then
  // m_po_Binder is null, which vb_Command and vb_Scroll test before they pass a message on.
  m_po_Binder = std::make_unique<CT_ConcordanceOptionsBinder>(this);
  m_po_Binder->v_Fill(*m_pco_Settings);
  v_SetFocus(CT_ConcordanceOptionsBinder::si_MinMatch);
  return 0;
}

int CT_DialogConcordanceOptions::vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND)
{
  switch (n_Id)
  {
  case IDOK:
    // The path first: nothing is stored unless it can be, so a Cancel after
    // the message leaves every setting as it was.
    if (!m_po_Binder->b_StorePath(m_pco_Settings))
    {
      if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
        QLX_ADD_LOCATION();
      v_DisplayError(CT_MessageWindow::sn_Held);
      return 0;
    }
    // Reached only with an accepted path, so the path and the other values are stored together or
    // not at all.
    m_po_Binder->v_StoreOthers(m_pco_Settings);
    EndDialog(m_h_Dialog, 1);
    return 1;
  case IDCANCEL:
    EndDialog(m_h_Dialog, 0);
    return 1;
  case sn_Help:
    v_Help(sn_HelpContext);
    return 1;
  default:
    return m_po_Binder && m_po_Binder->b_Command(n_Id, n_NotifyCode) ? 1 : 0;
  }
}

int CT_DialogConcordanceOptions::vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control)
{
  return m_po_Binder && m_po_Binder->b_Scroll(n_Code, n_Position, h_Control) ? 1 : 0;
}

/*
 * Moves the general lookup options between the settings and the controls of their tab.
 * OnInitDialog loads two sliders, four check boxes and two radio groups, and OnOK reads the same
 * controls back, so a setting added to one needs its counterpart in the other.
 */
#include "Dialogs/SheetTMOptionsPages.h"

#include "GUI/Shell/LVSettings.h"

#include "Platform/Win32/Controls/Controls.h"

#include <algorithm>

namespace
{
constexpr int si_MinMatch = 1031, si_MinMatchTrackbar = 1040;
constexpr int si_MaxHits = 1032, si_MaxHitsTrackbar = 1041;
constexpr int si_DisplayTime = 1053, si_CopySource = 1051, si_ShowSettings = 1072, si_BlankAfterTag = 1068;
// Each range is a run of three button ids, and the setting is the offset in it: n_WhenUsed 1
// checks 1062 + 1 = 1063. OnInitDialog treats a stored value above 2 as 2, so 7 checks 1064.
constexpr int si_UsedFirst = 1062, si_UsedLast = 1064, si_ChangedFirst = 1065, si_ChangedLast = 1067;
}  // namespace

CT_PageTMOptionsGeneral::CT_PageTMOptionsGeneral() : CT_PageTMOptions(sn_Template) {}

BOOL CT_PageTMOptionsGeneral::OnInitDialog()
{
  CT_PageTMOptions::OnInitDialog();
  const CT_LV_Settings& ro = *m_pco_Settings;
  pco_AddSlider(si_MinMatch, si_MinMatchTrackbar, static_cast<int>(ro.n_MinMatch), 30, 100);
  pco_AddSlider(si_MaxHits, si_MaxHitsTrackbar, static_cast<int>(ro.n_MaxHits), 1, 50);
  v_Check(si_DisplayTime, ro.i_DisplayTime != 0);
  v_Check(si_CopySource, ro.i_CopySource != 0);
  v_Check(si_ShowSettings, ro.i_ShowSettings != 0);
  v_Check(si_BlankAfterTag, ro.i_InsertBlankAfterTag != 0);
  ::CheckRadioButton(m_h_Dialog, si_UsedFirst, si_UsedLast,
                     si_UsedFirst + static_cast<int>(std::min(ro.n_WhenUsed, 2u)));
  ::CheckRadioButton(m_h_Dialog, si_ChangedFirst, si_ChangedLast,
                     si_ChangedFirst + static_cast<int>(std::min(ro.n_WhenChanged, 2u)));
  v_SetFocus(si_MinMatch);
  // FALSE tells the dialog manager that the focus is already set; after TRUE it would set its own
  // default focus.
  return FALSE;
}

void CT_PageTMOptionsGeneral::OnOK()
{
  CT_LV_Settings& ro = *m_pco_Settings;
  ro.n_MinMatch = static_cast<uint32_t>(i_SliderValue(si_MinMatch));
  ro.n_MaxHits = static_cast<uint32_t>(i_SliderValue(si_MaxHits));
  ro.i_DisplayTime = b_Checked(si_DisplayTime) ? 1 : 0;
  ro.i_CopySource = b_Checked(si_CopySource) ? 1 : 0;
  ro.i_ShowSettings = b_Checked(si_ShowSettings) ? 1 : 0;
  ro.i_InsertBlankAfterTag = b_Checked(si_BlankAfterTag) ? 1 : 0;
  ro.n_WhenUsed = n_CheckedRadio(si_UsedFirst, si_UsedLast);
  ro.n_WhenChanged = n_CheckedRadio(si_ChangedFirst, si_ChangedLast);
  CT_PageTMOptions::OnOK();
}

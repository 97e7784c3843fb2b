/*
 * Edits the match penalties through one table that pairs each slider with the setting behind it.
 * OnInitDialog and OnOK loop over the same rows, so a new penalty needs one more row for both; the
 * tag check box is handled beside the table.
 */
#include "Dialogs/SheetTMOptionsPages.h"

#include "GUI/Shell/LVSettings.h"

namespace
{
// A penalty slider: its edit, trackbar, upper bound and the setting it edits.
struct st_Penalty
{
  int i_Edit;
  int i_Trackbar;
  int i_Maximum;
  // A pointer to member lets one loop reach a different field of the settings for each row.
  uint32_t CT_TMOptions::*pn_Setting;
};
constexpr st_Penalty saso_Penalties[] = {
  {1029, 1030, 20, &CT_TMOptions::n_FormatMalus}, {1034, 1044, 20, &CT_TMOptions::n_AttrMalus},
  {1038, 1048, 20, &CT_TMOptions::n_TagMalus},    {1037, 1046, 30, &CT_TMOptions::n_ParvolMalus},
  {1039, 1049, 30, &CT_TMOptions::n_MTMalus},
};
constexpr int si_TagDifferPenalty = 1075;
}  // namespace

CT_PageTMOptionsPenalties::CT_PageTMOptionsPenalties() : CT_PageTMOptions(sn_Template) {}

BOOL CT_PageTMOptionsPenalties::OnInitDialog()
{
  CT_PageTMOptions::OnInitDialog();
  for (const st_Penalty& so : saso_Penalties)
    pco_AddSlider(so.i_Edit, so.i_Trackbar, static_cast<int>(m_pco_Settings->*so.pn_Setting), 0, so.i_Maximum);
  // Any stored value but 0 shows as checked and is written back as 1.
  v_Check(si_TagDifferPenalty, m_pco_Settings->n_TagDifferPenalty != 0);
  v_SetFocus(static_cast<unsigned>(saso_Penalties[0].i_Edit));
  return FALSE;
}

void CT_PageTMOptionsPenalties::OnOK()
{
  for (const st_Penalty& so : saso_Penalties)
    m_pco_Settings->*so.pn_Setting = static_cast<uint32_t>(i_SliderValue(so.i_Edit));
  m_pco_Settings->n_TagDifferPenalty = b_Checked(si_TagDifferPenalty) ? 1 : 0;
  CT_PageTMOptions::OnOK();
}

// CT_DialogTermOptions: the two settings of term recognition, the minimum
// match value of a recognised term (TermMinMatch, 30..100) and the search
// depth (TermSearchDepth, 10..999), each an edit field with its trackbar:
//
//   1031 + 1040  minimum match value
//   1045 + 1053  search depth (a page step is 199)
//
// A number typed outside its range is told in the dialog's message strip
// and the last valid value stays. OK stores both values and ends with 1;
// Cancel ends with 0 and stores nothing, however the sliders moved. GUI
// thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"

#include <memory>

class CT_LV_Settings;

class CT_DialogTermOptions : public CT_Dialog
{
public:
  static constexpr int si_MinMatch = 1031, si_MinMatchTrackbar = 1040;
  static constexpr int si_Depth = 1045, si_DepthTrackbar = 1053;
  static constexpr unsigned sn_Help = 1005, sn_HelpContext = 2130;

  CT_DialogTermOptions(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Settings* pco_Settings);
  ~CT_DialogTermOptions() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;
  int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h_Control) override;

private:
  std::unique_ptr<CT_SliderEditBox> m_po_MinMatch;
  std::unique_ptr<CT_SliderEditBox> m_po_Depth;
  CT_LV_Settings* m_pco_Settings;
};

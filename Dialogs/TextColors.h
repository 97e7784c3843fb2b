// CT_DialogColors: the colours in which translated text is marked in
// documents: the source, the target of a 100% match and the target of a
// fuzzy match (settings SourceColor, ExactTargetColor, FuzzyTargetColor,
// colour indexes 0..16 in the word processor's order, 0 "Unchanged").
//
// Controls (template "TextColors", no message strip): drop-down lists 1006
// (source), 1192 (100% target) and 1008 (fuzzy target), each listing the
// 17 names of text 4124; 1007 "Suggestion" picks Blue, Dark Green and Dark
// Yellow. Below the buttons a sample of a document with the program's TU
// markers shows the chosen colours at once; index 0 draws black.
//
// OK writes the three indexes and ends with 1; Cancel ends with 0 and
// writes nothing, whatever was chosen before. GUI thread only.
#pragma once

#include "Foundation/Interface/Dialog.h"

#include <array>
#include <memory>

class CT_LV_Settings;
class CT_MultiFontControl;

class CT_DialogColors : public CT_Dialog
{
public:
  static constexpr unsigned sn_Source = 1006, sn_Exact = 1192, sn_Fuzzy = 1008;
  static constexpr unsigned sn_Suggestion = 1007, sn_Help = 1005, sn_HelpContext = 2131;
  static constexpr unsigned sn_TextNames = 4124, sn_Colours = 17;
  static constexpr unsigned sn_SuggestedSource = 2, sn_SuggestedExact = 11, sn_SuggestedFuzzy = 14;
  // The markers' colour: Dark Magenta.
  static constexpr unsigned sn_MarkerColour = 12;
  // The RGB colour the sample draws for an index (0: black).
  static const std::array<COLORREF, sn_Colours> sao_RGB;

  CT_DialogColors(HINSTANCE h_Instance, HWND h_Parent, CT_LV_Settings* pco_Settings);
  ~CT_DialogColors() override;

  int vb_InitDialog() override;
  int vb_Command(unsigned n_Id, unsigned n_NotifyCode, HWND h_Control) override;

  // The sample, for the tests; null before the dialog's window exists.
  const CT_MultiFontControl* pcco_GetSample() const { return m_po_Sample.get(); }

private:
  void v_Select();
  void v_DrawSample();

  std::unique_ptr<CT_MultiFontControl> m_po_Sample;
  CT_LV_Settings* m_pco_Settings;
  unsigned m_n_Source, m_n_Exact, m_n_Fuzzy;
};

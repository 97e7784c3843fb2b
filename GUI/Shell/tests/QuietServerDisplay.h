// CT_QuietServerDisplay: a main window that shows nothing, for tests and
// fuzz targets that drive the command server without one. It counts the
// pane resets; its term pane is a function that steps the current term and
// gives its text (left empty: no term, as a display without a term pane).
#pragma once

#include "GUI/Shell/ServerDisplay.h"

#include <functional>

class CT_QuietServerDisplay final : public CT_LV_ServerDisplay
{
public:
  void vv_Message(unsigned, const CT_UString&, unsigned, unsigned) override {}
  void vv_ShowSource(CT_TUMatch*) override {}
  void vv_ShowDifferences(CT_TUMatch*) override {}
  void vv_ShowTM(CT_TUMatch*) override {}
  void vv_ShowInfo(const CT_TURecord*, bool) override {}
  void vv_ClearInfo(unsigned) override {}
  void vv_ShowMatchValues(const CT_MatrixHits*) override {}
  void vv_ClearPanes(unsigned) override { ++n_PaneResets; }
  void vv_EnableMenuItem(unsigned, bool) override {}
  bool vb_IsActiveApplication() const override { return false; }
  int vi_GetTerm(int i_Step, CT_String* pco_Text) override { return pf_Term ? pf_Term(i_Step, pco_Text) : 0; }

  std::function<int(int i_Step, CT_String* pco_Text)> pf_Term;
  unsigned n_PaneResets = 0;
};

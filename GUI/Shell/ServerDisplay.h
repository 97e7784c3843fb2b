// CT_LV_ServerDisplay: what the command server shows in the main window
// besides the match controller's panes.
//
// The main window layout supplies it. The command server resets the panes
// when a unit is closed, greys or enables the target-language menu item,
// and asks whether the program's window is the active application (an
// exact match is then answered -3 instead of -4). Without a display (batch
// use, tests) nothing is shown and the program counts as not active.
//
// The term, placeable and concordance commands reach the term pane, the
// source pane's placeable marks and the concordance window through the
// calls after the first group; their defaults are those of a display
// without those panes (the headless link server's): no term, nothing
// selected, no window.
//
// None of the calls fails or sets an error, except vb_ShowConcordance.
// One thread (the GUI thread).
#pragma once

#include "GUI/Shell/MatchDisplay.h"

class CT_ConcordanceSearch;
class CT_String;

class CT_LV_ServerDisplay : public CT_LV_MatchDisplay
{
public:
  // The main menu item that opens the target-language choice.
  static constexpr unsigned sn_MenuTargetLanguage = 2067;

  // Source, TM and term panes emptied, the info pane laid out for the
  // system fields, the match buttons without hits, status fields 1 and 3
  // emptied.
  virtual void vv_ClearPanes(unsigned n_SystemFields) = 0;
  // Enables or greys a main menu item.
  virtual void vv_EnableMenuItem(unsigned n_Item, bool b_Enable) = 0;
  // True while the program's window is the active application.
  virtual bool vb_IsActiveApplication() const = 0;

  // Term pane: steps its current target by -1, 0 or 1 and puts the
  // target's text into *pco_Text when given (an 8-bit text in its own code
  // page); 1 done, 0 without a target.
  virtual int vi_GetTerm(int i_Step, CT_String* pco_Text)
  {
    (void)i_Step;
    (void)pco_Text;
    return 0;
  }
  // Term pane emptied before a new recognition.
  virtual void vv_ClearTerms() {}
  // The terminology link has new results: when the source pane shows a
  // segment it marks the recognised terms and the term pane lists them.
  virtual void vv_ShowRecognizedTerms() {}
  // Source pane: the placeable's bracket mark (1-based number) selected.
  virtual void vv_SelectPlaceable(unsigned n_Placeable) { (void)n_Placeable; }
  // A new concordance window beside the main window with the search's
  // hits (read during the call: the search is the caller's), and the
  // notification hub listening to its TU list. False with the error
  // pending when the window could not be made.
  virtual bool vb_ShowConcordance(const CT_ConcordanceSearch* pcco_Search)
  {
    (void)pcco_Search;
    return true;
  }
};

// CT_LV_MatchDisplay: what the match controller shows of a segment and its
// hits in the main window.
//
// The main window layout supplies it: its source pane, TM pane, info pane,
// match buttons and the status line (the base: field 1 messages, field 3
// counts). The controller needs only these calls of them, so it takes this
// interface and may run without one (batch jobs, the command server's
// tests); a test gives a recording one.
//
// The matches and records passed are borrowed for the call; a pane that
// keeps showing a match keeps the pointer until the next call of the same
// pane (the controller keeps the match alive until then). None of the calls
// fails or sets an error. One thread (the GUI thread).
#pragma once

#include "GUI/Shell/StatusLine.h"

class CT_MatrixHits;
class CT_TUMatch;
class CT_TURecord;

class CT_LV_MatchDisplay : public CT_LV_StatusLine
{
public:
  // Source pane: takes the match, shows its document segment with the
  // placeables marked, and redraws.
  virtual void vv_ShowSource(CT_TUMatch* pco_Match) = 0;
  // Source pane: colours where the document segment differs from the found
  // TU's source, and redraws.
  virtual void vv_ShowDifferences(CT_TUMatch* pco_Match) = 0;
  // TM pane: takes the match and shows its found TU with redraw; null
  // empties the pane.
  virtual void vv_ShowTM(CT_TUMatch* pco_Match) = 0;
  // Info pane: the found TU's fields (with the times of the dates when
  // b_Time is set).
  virtual void vv_ShowInfo(const CT_TURecord* pcco_TU, bool b_Time) = 0;
  // Info pane: emptied and laid out for the TM's system-field switches.
  virtual void vv_ClearInfo(unsigned n_SystemFields) = 0;
  // Match buttons: one per hit of the list, the current one marked.
  virtual void vv_ShowMatchValues(const CT_MatrixHits* pcco_Hits) = 0;
};

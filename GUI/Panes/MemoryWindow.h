// CT_LV_MemoryWindow: the TM pane of the main window: the TU found for the
// current segment, as the one entry of a TU list, its source and (when the
// user shows translations) its target, coloured where it differs from the
// document segment.
//
// The list forwards its Delete and Edit requests here (1000000, 1000002);
// the pane carries them out through the list's own commands on a TU
// (CT_TUList::sb_DeleteTU, sb_EditTU) and on the hit list of the command
// server's match controller:
// - Delete: the TU goes from the TM (a fuzzy-index row already gone, 31150,
//   does not stop it), its hit from the list; the hit now at the current
//   position is shown, or, with none left, the pane is emptied, "No
//   match!" shown in field 3, the info pane cleared and the source pane's
//   difference marks removed.
// - Edit: after the edit dialog was confirmed the match is evaluated again
//   against the copy of the open unit's source that the command server
//   keeps (the request's clipboard context is closed by then), shown, and
//   the current hit takes the TU's reference, row and new score.
// Other errors go to the error reporter of the component registry (or stay
// pending without one). Every other notification is spoken again unchanged.
//
// The match, the display (the main window's panes and status line: the
// match controller's display) and the source pane are borrowed; the pane
// owns its list. GUI thread only.
#pragma once

#include "GUI/Panes/LVWindow.h"

class CT_LV_MatchDisplay;
class CT_LV_OriginalWindow;
class CT_MessageWindow;
class CT_TUMatch;

class CT_LV_MemoryWindow : public CT_LV_Window
{
  QLX_TYPE(CT_LV_MemoryWindow)
public:
  static constexpr unsigned sn_TextNoMatch = 4008;
  static constexpr unsigned sn_RowGone = 31150;

  CT_LV_MemoryWindow() = default;
  // The prototype object of the type record.
  explicit CT_LV_MemoryWindow(CT_Type* pco_Type);

  // The pane with a TU list whose messages go to the message window (may
  // be null) and which shows targets when b_ShowTranslation is set.
  // Failure: the pending error with the location added.
  void v_Create(HWND h_Parent, CT_MessageWindow* pco_Messages, int b_ShowTranslation);
  // Where a deletion that leaves no hit is shown (either may be null).
  void v_SetNeighbours(CT_LV_MatchDisplay* pco_Display, CT_LV_OriginalWindow* pco_SourcePane);
  // Drops the match too.
  void vv_Clear() override;

  void v_SetMatch(CT_TUMatch* pco_Match);
  CT_TUMatch* pco_GetMatch() const { return m_pco_Match; }
  // The found TU as the list's entry, differences marked unless exact.
  void v_ShowMatch(int b_Redraw);
  // Targets shown or hidden, the labels to match, the match shown again.
  void v_ShowTranslation(int b_Show);
  bool b_IsShowingTranslation() const;

  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override;

private:
  void v_SetLabels();
  void v_DeleteFound();
  void v_EditFound();
  void v_ReportError();

  CT_TUMatch* m_pco_Match = nullptr;                 // borrowed
  CT_LV_MatchDisplay* m_pco_Display = nullptr;       // borrowed
  CT_LV_OriginalWindow* m_pco_SourcePane = nullptr;  // borrowed
};

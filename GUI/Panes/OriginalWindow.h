// CT_LV_OriginalWindow: the source pane of the main window: the document
// segment being translated, as the one entry of a TU list without
// targets, labelled with the picture of the calling word processor.
//
// Marks on the entry: the differences to the found TU (background marks,
// v_MarkDifferences, painted at once); the placeables of the match (blue bracket marks
// along the bottom, ids 1000 to 999 + N, placeable 1 selected); after term
// recognition the recognised terms (red bracket marks along the top, data
// the term's number). A term's first occurrence is searched from the start
// of the segment, each further occurrence after the previous occurrence of
// the same term, so terms listed out of sentence order are all marked and
// two occurrences of one term get two marks.
//
// Which entries of a recognised term are listed: the term passes the
// terminology filter when any of its entries does; its entries with that
// same filter state are considered, and of each the index entries whose
// filter flag equals it. A term that lists nothing gets no mark.
//
// The match is borrowed (the match controller keeps it alive until the
// next v_SetMatch); the word processor's name comes from the command
// server of the component registry (none: no label). GUI thread only.
#pragma once

#include "GUI/Panes/LVWindow.h"

#include "Platform/Basis/Strings/String.h"

class CT_GlossariaInterface;
class CT_LV_TermWindow;
class CT_TUMatch;

class CT_LV_OriginalWindow : public CT_LV_Window
{
  QLX_TYPE(CT_LV_OriginalWindow)
public:
  static constexpr unsigned sn_FirstPlaceableMark = 1000;
  static constexpr COLORREF sn_PlaceableColour = 0xFF0000;
  static constexpr COLORREF sn_TermColour = 0x0000FF;
  static constexpr unsigned sn_PlaceableAttributes = 2;
  static constexpr unsigned sn_TermAttributes = 1;

  CT_LV_OriginalWindow() = default;
  // The prototype object of the type record.
  explicit CT_LV_OriginalWindow(CT_Type* pco_Type);

  // The pane with a TU list that shows no targets; brackets 3, 1, 1, 4.
  // Failure: the pending error with the location added.
  void v_Create(HWND h_Parent);
  // Drops the match too.
  void vv_Clear() override;

  // Keeps the match (null: none) and binds the list to its found TU's TM.
  void v_SetMatch(CT_TUMatch* pco_Match);
  CT_TUMatch* pco_GetMatch() const { return m_pco_Match; }
  // The match's document segment as the list's only entry, labelled.
  void v_ShowSource();
  void v_MarkDifferences();
  void v_MarkPlaceables();
  // Makes placeable n current and selects its mark.
  void v_SelectPlaceable(unsigned n);
  // Selects the first mark of the term, when there is one.
  void v_SelectTermMark(unsigned n_Term);
  // Marks the link's recognised terms and lists their entries in the term
  // pane (either may be null: nothing to mark, nowhere to list).
  void v_MarkTerms(const CT_GlossariaInterface* pcco_Link, CT_LV_TermWindow* pco_TermPane);

  const CT_UString& o_GetLabel() const { return m_o_Label; }

private:
  void v_Redraw();

  CT_TUMatch* m_pco_Match = nullptr;  // borrowed
  CT_UString m_o_Label;
};

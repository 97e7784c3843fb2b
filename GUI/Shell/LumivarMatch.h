// CT_LumivarMatch: the match controller of one document segment.
//
// It holds the segment being translated (the document TU of the main
// match), looks it up in the main TM of the set of open TMs, keeps the hit
// list, steps through the hits, shows the current hit through the display,
// and stores the translator's target text back into the TM: as a new TU or
// as an update of the TU it came from, sub-segments (notes and entries
// inside the sentence) included.
//
// Per segment: v_SetSegment (or v_SelectSubSegment) sets the source;
// v_Search fills the hit list and shows hit 1; b_ScrollMatch moves through
// the hits; v_StoreTranslation writes to the TM; v_Reset ends the segment.
// v_SetTMSet runs after a TM was opened or replaced.
//
// The lookup is the engine's: exact first, fuzzy only when nothing exact is
// found and the minimum is below 100; MaxHits goes to the lookup as the
// setting gives it, and the hit list's capacity (sn_MaxHits) bounds what is
// kept.
//
// Sub-segments: slot n (1..sn_MaxSubSegment) holds the match of
// sub-segment number n once it was selected or looked up by a store;
// slot 0 is never used. A number outside 1..sn_MaxSubSegment is refused by
// v_SelectSubSegment (message 6033) and never touches a slot when storing.
//
// Errors travel as the sticky error of the error manager: a failing step
// adds its location and returns, leaving the error for the caller. Own
// error: 50300 (scroll or store without a search). The error 31051 (the TU
// was deleted by another process meanwhile) is absorbed: scrolling to such
// a hit removes it from the list with message 6026; storing adds the TU
// again.
//
// The display, the set, the reporter and the settings are borrowed and must
// outlive the controller; the display may be null (nothing is shown). The
// controller owns its matches. One thread (the GUI thread); not re-entrant.
#pragma once

#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Platform/Basis/Strings/String.h"

#include <array>
#include <memory>

class CT_LV_Error;
class CT_LV_MatchDisplay;
class CT_LV_Settings;
class CT_RTF_CoarseSegment;
class CT_RTF_Text;
class CT_RTF_FontTable;
class CT_RTF_Mark;
class CT_TMSet;
class CT_TUMatch;
class CT_TURecord;
class CT_TranslationMemory;

class CT_LumivarMatch
{
public:
  // The hit list's capacity.
  static constexpr unsigned sn_MaxHits = 50;
  // The highest sub-segment number a slot exists for; a store visits at
  // most this many sub-segments.
  static constexpr unsigned sn_MaxSubSegment = 11;
  // String ids of the texts shown.
  static constexpr unsigned sn_TextNoMatch = 4008;
  static constexpr unsigned sn_TextMatchOf = 4010;
  static constexpr unsigned sn_TextSearching = 4014;
  static constexpr unsigned sn_TextTUGone = 6026;
  static constexpr unsigned sn_TextNoSubSegment = 6033;
  // Status line fields.
  static constexpr unsigned sn_FieldMessage = 1;
  static constexpr unsigned sn_FieldCount = 3;

  // No main match until v_SetTMSet or v_Clear; the hit list empty.
  CT_LumivarMatch(CT_LV_Error* pco_Error, CT_TMSet* pco_TMSet, CT_LV_Settings* pco_Settings,
                  CT_LV_MatchDisplay* pco_Display);
  ~CT_LumivarMatch();
  CT_LumivarMatch(const CT_LumivarMatch&) = delete;
  CT_LumivarMatch& operator=(const CT_LumivarMatch&) = delete;

  // Binds to the set and makes a new main match over two empty TU records
  // of the set's main TM (free-standing records without one); the slots
  // and the hits of the TM before are dropped, slot 0 is selected.
  void v_SetTMSet(CT_TMSet* pco_TMSet);
  // Ends the segment: slots deleted, slot 0 selected, flag cleared, hit list
  // emptied, the main match reset (made when missing); a stored source text
  // given becomes the document TU's source segment.
  void v_Clear(const CT_String* pcco_Source);
  void v_Reset() { v_Clear(nullptr); }
  // Starts a new segment (v_Clear with the text). With both coarse
  // segments the main match takes the source segment's formatting and
  // builds its document segment from them; without, the TM's default
  // formatting. Then the segment is shown.
  void v_SetSegment(const CT_String* pcco_Source, const CT_RTF_CoarseSegment* pcco_SourceSegment,
                    const CT_RTF_CoarseSegment* pcco_TargetSegment, CT_RTF_FontTable* pco_DocumentFonts);
  // Makes sub-segment n current with the stored text as its source; the hit
  // list is emptied and the sub-segment shown. A number outside
  // 1..sn_MaxSubSegment is refused with message 6033 and nothing changes.
  void v_SelectSubSegment(const CT_String* pcco_Text, unsigned n);

  // Looks the current segment up in the main TM (see above); a minimum of 0
  // means the setting MinMatch. Hit 1 is read and shown; with no hit the
  // list is empty and "No match!" shown. On an error the list is empty and
  // the error pending. Without a main TM nothing is looked up and the list
  // is empty; before any segment was set nothing is looked up either, and
  // the answer is that of no hit ("No match!").
  void v_Search(const CT_RTF_Mark* pcco_Mark, unsigned n_Minimum);
  // Moves to hit (current + step) and shows it; step 0 reads the current
  // hit again. False without a search (50300), at either end, without hits
  // and on an error (shown; 31051 drops the hit with message 6026).
  bool b_ScrollMatch(int i_Step, const CT_RTF_Mark* pcco_Mark);
  // Removes the hit at the current position (the TM pane deleted its TU);
  // the position moves back when it lay past the new last hit. Nothing is
  // shown.
  void v_DeleteCurrentHit();
  // The TU of the current hit was edited: the record (taken, bound to the
  // found TU's TM) becomes the found TU, the match is evaluated again
  // against the segment mark (null: the placeable text) and shown, and the
  // current hit takes the record's reference, row and new score. False
  // without a current hit (the record is deleted) or with an error pending.
  bool b_ReplaceFoundTU(CT_TURecord* po_Record, const CT_RTF_Mark* pcco_Mark);
  // Stores the target text (stored form) for the segment searched last; see
  // LumivarMatchStore.cpp. b_RealNotes: the client's footnotes travel as
  // real notes, so note sub-segments are not stored separately.
  void v_StoreTranslation(const CT_String* pcco_Target, bool b_RealNotes);

  // A segment text (stored form: two leading paragraph items, a closing
  // item) against items from..to of a document text: B's range is similar
  // to A's items 3 to second-last. Formatting is ignored when A holds a
  // "TAG" group (inline tags carry their own formatting); with b_Notes the
  // content of notes is not compared.
  static bool sb_SegmentsSimilar(const CT_RTF_Text* pcco_A, const CT_RTF_Text* pcco_B, int i_From, int i_To,
                                 bool b_Notes);

  // ---- queries
  bool b_HasSourceSegment() const;
  bool b_HasMatch() const;
  bool b_IsExactMatch() const;
  // As b_IsExactMatch, with no alignment, machine-translation or attribute
  // penalty.
  bool b_IsExactMatchWithoutPenalty() const;
  // Hits exist and the found TU's user is a machine-translation user.
  bool b_IsMTMatch() const;

  // The match of the selected slot, else the main match; null before any.
  CT_TUMatch* pco_GetCurrentMatch() const;
  CT_TUMatch* pco_GetMainMatch() const { return m_po_Main.get(); }
  // The TM of the current match's document TU; null without one.
  CT_TranslationMemory* pco_GetTM() const;
  unsigned n_GetSelectedSlot() const { return m_n_Selected; }
  const CT_MatrixHits* pcco_GetHits() const { return &m_o_Hits; }
  const CT_UString& o_GetDescription() const { return m_o_Description; }
  // Set by the command server when the document's target differs from the
  // TM's exact target; cleared with every new segment.
  int i_GetDifferentTarget() const { return m_i_DifferentTarget; }
  void v_SetDifferentTarget(int i_Flag) { m_i_DifferentTarget = i_Flag; }

private:
  void v_ShowSegment(CT_TUMatch* pco_Match);
  void v_ShowMatch();
  // The hit list emptied; with a display the info pane cleared for the TM's
  // system fields and the match buttons updated.
  void v_ShowNoHits();
  // "Match %u of %u" in field 3.
  void v_ShowCount(unsigned n_Position);
  // The description of the current match (with the string for a value of
  // 0) in field 1, without time limit.
  void v_ShowDescription(unsigned n_StringId);
  // Reads hit n into a new record bound like the found TU and evaluates it;
  // see b_ScrollMatch.
  bool b_ReadHit(unsigned n, const CT_RTF_Mark* pcco_Mark);

  // Store steps (LumivarMatchStore.cpp).
  // The source's sub-segments against those of the target side's
  // target, from the last to the first.
  void v_StoreSubSegments(CT_TranslationMemory* pco_TM, CT_TURecord* pco_TargetSide, bool b_RealNotes);
  // One sub-segment (stored texts): updates the TU holding its source
  // exactly, else adds one; false with an error pending.
  bool b_StoreSubSegment(CT_TranslationMemory* pco_TM, unsigned n_Number, const CT_CString& o_Source,
                         const CT_CString& o_Target);
  // A TU added with the date, user, project attributes and text fields.
  void v_AddTU(CT_TranslationMemory* pco_TM, CT_TURecord* pco_Record) const;
  // An existing TU's usage, users, dates and attributes updated and
  // written; false when the TU is gone (31051, cleared) or on an error
  // (pending).
  bool b_UpdateTU(CT_TranslationMemory* pco_TM, CT_TURecord* pco_Record, bool b_Changed) const;
  // b_UpdateTU, then v_AddTU when the TU is gone; false with an error
  // pending.
  bool b_UpdateOrAdd(CT_TranslationMemory* pco_TM, CT_TURecord* pco_Record, bool b_Changed) const;

  CT_LV_MatchDisplay* m_pco_Display;
  CT_TMSet* m_pco_TMSet;
  CT_LV_Error* m_pco_Error;
  CT_LV_Settings* m_pco_Settings;
  std::unique_ptr<CT_TUMatch> m_po_Main;
  std::array<std::unique_ptr<CT_TUMatch>, sn_MaxSubSegment + 1> m_apo_Slots;
  unsigned m_n_Selected = 0;
  int m_i_DifferentTarget = 0;
  CT_MatrixHits m_o_Hits{sn_MaxHits};
  CT_UString m_o_Description;
};

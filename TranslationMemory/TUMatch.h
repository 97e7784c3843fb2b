// CT_TUMatch: one pair of a document TU (the segment under the cursor, made
// into a TU) and a TU found in the TM, with what the lookup and the match
// display need of it: the raw match value, the signed sub-segment delta,
// the number of auto-substitutions, the alignment of the two sources, and
// the penalties applied to this pair.
//
// Two values are kept apart:
//   - n_ApplyPenalties is the lookup's ordering value: unsigned, it takes
//     the user and attribute penalties from the TM's penalty record, adds
//     the sub-segment delta (the value kept within 0..100), takes the
//     placeable penalty (with the document TU's target set to the found
//     one's) and the auto-substitution point, and stops early (the value as
//     it stands) once the value falls below the minimum;
//   - n_GetScore is the net value shown: the raw value less the penalties
//     this pair was charged (slots 0-4, 6 and 7 of its own record; slot 5 is
//     a switch), never below 0.
//
// The description line (v_MakeDescription) names the raw value and each
// penalty charged, with texts of the dialog language's string table.
//
// Placeables: the match keeps the placeable text (items the shell inserts
// into the target one by one: copies of the document's placeable groups
// and its variable values written for the target language), built by
// v_BuildDocumentSegment, and the current index into it; n_MovePlaceable
// steps through it, wrapping at both ends.
//
// Ownership: both TUs are owned (deleted when replaced and on destruction).
// Errors: the sticky error; n_ApplyPenalties adds its location and returns
// 0 when a step below it fails. One thread at a time; no virtual operations.
#pragma once

#include "Foundation/Lingua/Compare/TokenDiff.h"
#include "Foundation/Text/RTF/Model/Text.h"
#include "TranslationMemory/TranslationMemory.h"

class CT_RTF_CoarseSegment;
class CT_RTF_FontTable;
class CT_RTF_Formatting;
class CT_RTF_Mark;
class CT_Token;
class CT_TURecord;

class CT_TUMatch
{
public:
  CT_TUMatch() = default;
  // Takes ownership of both TUs (either may be null).
  CT_TUMatch(CT_TURecord* pco_Document, CT_TURecord* pco_Found);
  ~CT_TUMatch();
  CT_TUMatch(const CT_TUMatch&) = delete;
  CT_TUMatch& operator=(const CT_TUMatch&) = delete;

  // Deletes both TUs; every value, the penalties, the alignment and the
  // placeable text back to empty.
  void v_Clear();
  // A TU other than the current one replaces it (the old one deleted); a
  // new document TU also empties the placeable text. Then the penalties,
  // value and auto-substitution count are zeroed and the alignment is set
  // to the two source token arrays (no tools).
  void v_SetRecords(CT_TURecord* pco_Document, CT_TURecord* pco_Found);
  // Exchanges the document TUs of the two matches, each keeping its found
  // TU: a segment parsed and tokenized once is looked up in two TMs of one
  // setup. Both alignments and placeable texts are let go.
  void v_SwapDocuments(CT_TUMatch* pco_Other);
  // Empties both TUs (they stay owned) and the placeable text; zeroes the
  // value, count and placeable index.
  void v_Reset();

  // The net value: 0 for a value of 0, else the value less the charged
  // penalties, at least 0.
  int n_GetScore() const;
  // The value less the formatting, placeable and auto-substitution
  // penalties is 100, no sub-segment delta, and a found TU is present.
  bool b_IsExactMatch() const;
  // A found TU with a segment in the TM's source language.
  bool b_HasFoundSource() const;

  // The lookup's value of a raw value v against the minimum (see above),
  // with the TM's penalty record; b_SkipUserPenalty leaves out the MT and
  // alignment penalties of the found TU's user.
  unsigned n_ApplyPenalties(unsigned v, unsigned n_Minimum, const st_MatchPenalties* pcso_Penalties,
                            bool b_SkipUserPenalty);

  // The description line: with a value of 0 the text of n_StringId; else
  // "Exact Match" or "N% Fuzzy Match" and every penalty charged, then the
  // TM's filter and project attribute sets when not empty.
  void v_MakeDescription(CT_String* pco_Out, unsigned n_StringId) const;

  // Both TUs take the paragraph formatting when it holds a control word,
  // else their default formatting.
  void v_SetFormatting(const CT_RTF_Formatting* pcco_Formatting);
  // Evaluates the pair (CT_TURecord::n_EvaluateMatch of the document TU)
  // over the items of the segment mark in its text, from the item after its
  // first position to its second position; without a mark over the whole
  // placeable text.
  void n_Evaluate(const CT_RTF_Mark* pcco_Segment);
  // Builds the placeable text from the document segment: for each
  // placeable token of the document TU's source, a copy of the next group
  // of the segment whose identifier is the token's class name (a field, or
  // a group with an identifier that has no destination word or is a
  // picture, an object or a drawing object), which remembers the token as
  // its data, takes the formatting segment's formatting (its content items
  // their own melted over it) and, unless it is a tag and the flag is off,
  // ends in a blank; for each variable token, its value as the target
  // language writes it (counted as an auto-substitution when that
  // differs), where the document writes it, in the formatting there with
  // the target language. A sub-segment that is one note or entry is read
  // in its own text. The current placeable becomes 1, or 0 for none.
  void v_BuildDocumentSegment(const CT_RTF_CoarseSegment* pcco_Segment,
                              const CT_RTF_CoarseSegment* pcco_FormattingSegment, CT_RTF_FontTable* pco_DocumentFonts,
                              bool b_BlankAfterTag);

  // Moves the current placeable by the step (wrapping round) and returns
  // it; step 0 or an empty placeable text leaves it.
  int n_MovePlaceable(int i_Step);
  // A predefined token whose placeable kind is 1..5.
  static bool sb_IsPlaceableToken(const CT_Token* pcco_Token);

  // ---- members, read and written by the evaluation and the shell
  int i_GetValue() const { return m_i_Value; }
  void v_SetValue(int i_Value) { m_i_Value = i_Value; }
  int i_GetSubSegmentDelta() const { return m_i_SubSegmentDelta; }
  void v_SetSubSegmentDelta(int i_Delta) { m_i_SubSegmentDelta = i_Delta; }
  int i_GetAutoSubstitutions() const { return m_i_AutoSubstitutions; }
  void v_SetAutoSubstitutions(int i_Count) { m_i_AutoSubstitutions = i_Count; }
  CT_TokenDiff* pco_GetDiff() { return &m_o_Diff; }
  st_MatchPenalties* pso_GetPenalties() { return &m_so_Penalties; }
  const st_MatchPenalties* pcso_GetPenalties() const { return &m_so_Penalties; }
  CT_TURecord* pco_GetDocument() const { return m_pco_Document; }
  CT_TURecord* pco_GetFound() const { return m_pco_Found; }
  CT_RTF_Text* pco_GetPlaceables() { return &m_o_Placeables; }
  int i_GetCurrentPlaceable() const { return m_i_CurrentPlaceable; }
  void v_SetCurrentPlaceable(int i_Index) { m_i_CurrentPlaceable = i_Index; }

private:
  // The TM of the TUs (the found TU's, else the document TU's); null for
  // free-standing records.
  CT_TranslationMemory* pco_TM() const;
  // Either source text has sub-segments (both TUs present).
  bool b_HasSubSegments() const;
  // The document's source holds a placeable (document TU present).
  bool b_HasPlaceables() const;

  int m_i_Value = 0;  // 0..100; 0 = no match
  int m_i_SubSegmentDelta = 0;
  int m_i_AutoSubstitutions = 0;
  CT_TokenDiff m_o_Diff;
  st_MatchPenalties m_so_Penalties{};
  CT_TURecord* m_pco_Document = nullptr;  // owned
  CT_TURecord* m_pco_Found = nullptr;     // owned
  CT_RTF_Text m_o_Placeables;
  int m_i_CurrentPlaceable = 0;  // 1-based; 0 when there are no placeables
};

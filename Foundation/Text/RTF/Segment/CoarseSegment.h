// Coarse segments: the marks that tie a document's translation units (TUs)
// and its virgin text to the text they stand in.
//
// A CT_RTF_CoarseSegment is a bounded mark of two slots (slot 1 the start
// position, slot 2 the end position) with a type, a number and a
// similarity:
//   source  (2)  the source part of a TU; number 0; similarity = the match
//                value its delimiter carried;
//   target  (3)  the target part of a TU; number 0;
//   virgin  (1)  a stretch of text outside every TU; number 0;
//   sub-segment  type 2 or 3 with the number N > 0 of its markers: a piece
//                of a source or target translated as a unit of its own
//                (a note, an annotation, an index or contents entry).
// Segments are made by CT_RTF_BuildCoarseSegments (BuildCoarse.h). In a
// text's mark order (CT_RTF_Text::pco_OfGetMark) a TU reads: its source, the
// source's sub-segments, its target, the target's sub-segments; a main
// segment's sub-segments are exactly the coarse segments that follow it up
// to the next main one (number 0). The formatting is the character
// formatting writers open at the segment's start; the builder leaves it
// empty.
//
// The segment owns its positions as every mark does (Text.h); the text
// deletes it with its last position. Each object comes from the class's own
// pool. Nothing is reported; walks answer null when nothing is found.
// Threads: as for the document model.
#pragma once

#include "Foundation/Text/RTF/Model/Formatting.h"
#include "Foundation/Text/RTF/Model/Text.h"

#include <cstdint>

class CT_RTF_FineSegment;
class CT_RTF_Group;

class QLX_TEXT_API CT_RTF_CoarseSegment : public CT_RTF_Mark
{
  QLX_TYPE(CT_RTF_CoarseSegment)
  QLX_CLASS_POOL
public:
  enum et_Type : uint32_t
  {
    es_None = 0,
    es_Virgin = 1,
    es_Source = 2,
    es_Target = 3,
  };

  // Type none, number 0, similarity 0, empty formatting, two empty slots.
  CT_RTF_CoarseSegment() : CT_RTF_Mark(2u) {}
  // Empty slots; type, number, similarity and formatting of the other.
  explicit CT_RTF_CoarseSegment(const CT_RTF_CoarseSegment* pcco_Other);
  explicit CT_RTF_CoarseSegment(CT_Type* pco_Type) : CT_RTF_Mark(pco_Type) {}
  ~CT_RTF_CoarseSegment() override;
  CT_RTF_CoarseSegment(const CT_RTF_CoarseSegment&) = delete;
  CT_RTF_CoarseSegment& operator=(const CT_RTF_CoarseSegment&) = delete;

  // Deletes the positions (the mark's reset), empties the formatting,
  // type none, number 0, similarity 0.
  void vv_Set() override;
  // The mark's reset, then type, number, similarity and formatting of the
  // other.
  void v_Set(const CT_RTF_CoarseSegment* pcco_Other);
  // A new segment made by the copy constructor; the caller owns it.
  CT_RTF_Mark* vpco_Copy() const override;
  // The mark's print, "<coarse:type:number(similarity)> ", the formatting.
  void vv_Print() const override;

  void v_SetType(et_Type eo_Type) { m_eo_Type = eo_Type; }
  et_Type eo_GetType() const { return m_eo_Type; }
  void v_SetNumber(unsigned n_Number) { m_n_Number = n_Number; }
  unsigned n_GetNumber() const { return m_n_Number; }
  void v_SetSimilarity(unsigned n_Similarity) { m_n_Similarity = n_Similarity; }
  unsigned n_GetSimilarity() const { return m_n_Similarity; }
  // A copy without saved levels.
  void v_SetFormatting(const CT_RTF_Formatting* pcco_Formatting) { m_o_Formatting.v_Set(pcco_Formatting, 0); }
  CT_RTF_Formatting* pco_GetFormatting() { return &m_o_Formatting; }
  const CT_RTF_Formatting* pco_GetFormatting() const { return &m_o_Formatting; }
  // "none", "virgin", "source", "target"; "" for any other value.
  static const char* sqccz_GetTypeName(et_Type eo_Type);

  // Sub-segments: the coarse segments after this one in mark order (other
  // marks are passed over) up to the next main segment.
  unsigned n_GetSubSegments() const;
  // The n-th of them (1-based); null when there are fewer.
  CT_RTF_CoarseSegment* pco_GetSubSegmentAt(unsigned n) const;
  // The one with that sub-segment number; null when absent.
  CT_RTF_CoarseSegment* pco_GetSubSegment(unsigned n_Number) const;
  // For a segment that holds exactly one note, annotation, index entry or
  // contents entry (exact types) and otherwise only positions and unit
  // groups, that group; else null.
  CT_RTF_Group* pco_GetSubSegmentTextItem() const;
  // The same for pco_GetSubSegment(number) and pco_GetSubSegmentAt(n); null
  // when that sub-segment does not exist.
  CT_RTF_Group* pco_GetSubSegmentTextItem(unsigned n_Number) const;
  CT_RTF_Group* pco_GetSubSegmentTextItemAt(unsigned n) const;

  // Fine segments (FineSegment.h) that lie wholly between this segment's
  // two positions, in text order (by their start positions); 0 or null
  // when the segment is not whole in a text.
  unsigned n_GetFineSegments() const;
  // The n-th of them (1-based); null when there are fewer.
  CT_RTF_FineSegment* pco_GetFineSegmentAt(unsigned n) const;

  // The segment that holds the item, walking the positions back from it:
  //   - a position of a main segment (number 0) has none: null;
  //   - a position of a sub-segment belongs to the main segment around it;
  //   - any other item belongs to the sub-segment or main segment whose
  //     start position is the nearest coarse start before it; an item
  //     after a main segment's end and before the next start has none, and
  //     an item after a sub-segment's end belongs to its main segment.
  // Positions of other marks and lone positions are passed over. Null for
  // an item in no text or with no segment.
  static CT_RTF_CoarseSegment* spco_GetCoarseSegment(const CT_RTF_Item* pcco_Item);
  // The coarse segment of the nearest position at item index n or before
  // it that belongs to a coarse segment (start or end); null when none.
  static CT_RTF_CoarseSegment* spco_GetSubSegment(const CT_RTF_Text* pcco_Text, unsigned n);
  // The position's coarse segment, or null (no mark or another kind).
  static CT_RTF_CoarseSegment* spco_OfPosition(const CT_RTF_Position* pcco_Position);

  static void sv_Init();

private:
  et_Type m_eo_Type = es_None;
  uint32_t m_n_Number = 0;      // 0 main segment; N the sub-segment of markers N
  uint32_t m_n_Similarity = 0;  // the delimiter's match value (sources only)
  CT_RTF_Formatting m_o_Formatting;
};

/*
 * Keeps the data of a coarse segment (type, number, similarity, formatting) and finds segments by
 * walking the text they are placed in. Searches for sub-segments go forward through the text's
 * mark order, while the search for the segment around an item goes backward through its positions.
 * Both depend on the number: 0 marks a main segment and ends a walk, so it must be set before any
 * of these questions is asked. Results are not cached, so each call walks the text again as it
 * then stands.
 */
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"

#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/RTF/Model/Unit.h"

QLX_DEFINE_TYPE(CT_RTF_CoarseSegment, CT_RTF_Mark)
QLX_DEFINE_CLASS_POOL(CT_RTF_CoarseSegment, 32)

CT_RTF_CoarseSegment::CT_RTF_CoarseSegment(const CT_RTF_CoarseSegment* pcco_Other)
  : CT_RTF_Mark(pcco_Other), m_eo_Type(pcco_Other->m_eo_Type), m_n_Number(pcco_Other->m_n_Number),
    m_n_Similarity(pcco_Other->m_n_Similarity), m_o_Formatting(&pcco_Other->m_o_Formatting, 0)
{
}

CT_RTF_CoarseSegment::~CT_RTF_CoarseSegment()
{
  m_o_Formatting.v_Set();
}

void CT_RTF_CoarseSegment::sv_Init()
{
  // The local static is constructed on the first call only; later calls do nothing.
  static CT_RTF_CoarseSegment so_Object(&sco_Type);
}

void CT_RTF_CoarseSegment::vv_Set()
{
  m_o_Formatting.v_Set();
  CT_RTF_Mark::vv_Set();
  m_eo_Type = es_None;
  m_n_Number = 0;
  m_n_Similarity = 0;
}

void CT_RTF_CoarseSegment::v_Set(const CT_RTF_CoarseSegment* pcco_Other)
{
  // Only the mark's reset runs here, as the fields of this class are all overwritten below. The
  // segment loses its positions and takes none from the other, so it has no place in a text
  // afterwards.
  CT_RTF_Mark::vv_Set();
  m_eo_Type = pcco_Other->m_eo_Type;
  m_n_Number = pcco_Other->m_n_Number;
  m_n_Similarity = pcco_Other->m_n_Similarity;
  m_o_Formatting.v_Set(&pcco_Other->m_o_Formatting, 0);
}

CT_RTF_Mark* CT_RTF_CoarseSegment::vpco_Copy() const
{
  return new CT_RTF_CoarseSegment(this);
}

const char* CT_RTF_CoarseSegment::sqccz_GetTypeName(et_Type eo_Type)
{
  switch (eo_Type)
  {
  case es_None:
    return "none";
  case es_Virgin:
    return "virgin";
  case es_Source:
    return "source";
  case es_Target:
    return "target";
  }
  // Reached by a value outside the enum. The answer must not be null, because vv_Print hands it to
  // a %s.
  return "";
}

void CT_RTF_CoarseSegment::vv_Print() const
{
  CT_RTF_Mark::vv_Print();
  CT_RTF_Out::sv_Output("<coarse:%s:%d(%d)> ", sqccz_GetTypeName(m_eo_Type), static_cast<int>(m_n_Number),
                        static_cast<int>(m_n_Similarity));
  m_o_Formatting.v_Print();
}

CT_RTF_CoarseSegment* CT_RTF_CoarseSegment::spco_OfPosition(const CT_RTF_Position* pcco_Position)
{
  // A null position is let through, so a failed type test can be passed in unchecked, as
  // spco_GetCoarseSegment does.
  CT_RTF_Mark* pco_Mark = pcco_Position ? pcco_Position->pco_GetMark() : nullptr;
  return pco_Mark ? static_cast<CT_RTF_CoarseSegment*>(pco_Mark->vpv_IsA(spcco_GetType())) : nullptr;
}

// ---- sub-segments ----

namespace
{
// The first coarse segment after the mark `after` in the segment's text's
// mark order, when it is a sub-segment; null at a main segment or the end.
CT_RTF_CoarseSegment* pco_NextCoarse(const CT_RTF_CoarseSegment* pcco_Segment, const CT_RTF_Mark* pcco_After)
{
  const CT_RTF_Text* pcco_Text = pcco_Segment->pco_GetText();
  if (!pcco_Text)
    return nullptr;
  // With marks source 0, sub-segments 1 and 2, target 0, the walk from the source finds 1, then 2,
  // then meets the target and answers null. Started at sub-segment 1 it finds only 2, so a
  // sub-segment asked for its own sub-segments answers with its later siblings.
  for (CT_RTF_Mark* pco = pcco_Text->pco_OfGetMark(1, pcco_After); pco; pco = pcco_Text->pco_OfGetMark(1, pco))
    if (auto* pco_Coarse = static_cast<CT_RTF_CoarseSegment*>(pco->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType())))
      return pco_Coarse->n_GetNumber() == 0 ? nullptr : pco_Coarse;
  return nullptr;
}
}  // namespace

unsigned CT_RTF_CoarseSegment::n_GetSubSegments() const
{
  unsigned n = 0;
  for (const CT_RTF_CoarseSegment* pcco = pco_NextCoarse(this, this); pcco; pcco = pco_NextCoarse(this, pcco))
    ++n;
  return n;
}

CT_RTF_CoarseSegment* CT_RTF_CoarseSegment::pco_GetSubSegmentAt(unsigned n) const
{
  if (n == 0)
    return nullptr;
  CT_RTF_CoarseSegment* pco = pco_NextCoarse(this, this);
  // The count drops before each step: n = 1 keeps the first hit, n = 3 steps twice.
  while (pco && --n > 0)
    pco = pco_NextCoarse(this, pco);
  return pco;
}

CT_RTF_CoarseSegment* CT_RTF_CoarseSegment::pco_GetSubSegment(unsigned n_Number) const
{
  // The first match wins if a number occurs twice. Number 0 is never found, since the walk ends at
  // a main segment.
  for (CT_RTF_CoarseSegment* pco = pco_NextCoarse(this, this); pco; pco = pco_NextCoarse(this, pco))
    if (pco->n_GetNumber() == n_Number)
      return pco;
  return nullptr;
}

CT_RTF_Group* CT_RTF_CoarseSegment::pco_GetSubSegmentTextItem() const
{
  const CT_RTF_Text* pcco_Text = pco_GetText();
  const unsigned n_Start = n_InGetPosition(1);
  const unsigned n_End = n_InGetPosition(2);
  // Index 0 stands for a position that is not there, so a segment lacking either end gives null
  // instead of a scan from the front of the text.
  if (!pcco_Text || n_Start == 0 || n_End == 0)
    return nullptr;
  CT_RTF_Group* pco_Found = nullptr;
  for (unsigned n = n_Start + 1; n < n_End; ++n)
  {
    CT_RTF_Item* pco = pcco_Text->pco_AtGetItem(n);
    if (pco->vpv_IsA(CT_RTF_Position::spcco_GetType()))
      continue;
    if (!pco_Found && pco->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
      continue;
    if (pco_Found)
      return nullptr;
    // An item of any other type, such as plain text, leaves pco_Found null and ends the search at
    // once.
    for (const CT_Type* pcco_Type : {CT_RTF_Note::spcco_GetType(), CT_RTF_Annotation::spcco_GetType(),
                                     CT_RTF_IndexEntry::spcco_GetType(), CT_RTF_ContentsEntry::spcco_GetType()})
      if (pco->vpv_IsA(pcco_Type))
        pco_Found = static_cast<CT_RTF_Group*>(pco);
    if (!pco_Found)
      return nullptr;
  }
  return pco_Found;
}

CT_RTF_Group* CT_RTF_CoarseSegment::pco_GetSubSegmentTextItem(unsigned n_Number) const
{
  const CT_RTF_CoarseSegment* pcco = pco_GetSubSegment(n_Number);
  return pcco ? pcco->pco_GetSubSegmentTextItem() : nullptr;
}

// Here n is a place in mark order, not a marker number: with sub-segments numbered 4 and 7, place
// 2 is number 7.
CT_RTF_Group* CT_RTF_CoarseSegment::pco_GetSubSegmentTextItemAt(unsigned n) const
{
  const CT_RTF_CoarseSegment* pcco = pco_GetSubSegmentAt(n);
  return pcco ? pcco->pco_GetSubSegmentTextItem() : nullptr;
}

// ---- the segment of an item ----

CT_RTF_CoarseSegment* CT_RTF_CoarseSegment::spco_GetCoarseSegment(const CT_RTF_Item* pcco_Item)
{
  const CT_RTF_Text* pcco_Text = pcco_Item ? pcco_Item->pco_GetText() : nullptr;
  if (!pcco_Text)
    return nullptr;
  bool b_PassSubSegments = false;
  const CT_RTF_Position* pcco_Position = nullptr;
  const auto* pcco_Own = static_cast<const CT_RTF_Position*>(pcco_Item->vpv_IsA(CT_RTF_Position::spcco_GetType()));
  if (const CT_RTF_CoarseSegment* pcco_Segment = spco_OfPosition(pcco_Own))
  {
    if (pcco_Segment->n_GetNumber() == 0)
      return nullptr;
    // From a sub-segment's own position, the positions of all sub-segments are ignored, so only a
    // main segment can end the walk.
    b_PassSubSegments = true;
    pcco_Position = pcco_Text->pco_OfGetPosition(-1, pcco_Own);
  }
  else
    pcco_Position = pcco_Text->pco_InGetPosition(static_cast<int>(pcco_Item->n_GetTextItem()), 1);

  // Take main start, sub start, note, sub end, string, main end. From the note the first position
  // met is the sub start, which answers the sub-segment. From the string it is the sub end, so the
  // walk jumps to the sub start, steps on to the main start and answers the main segment.
  while (pcco_Position)
  {
    CT_RTF_CoarseSegment* pco_Segment = spco_OfPosition(pcco_Position);
    // Meeting a main segment's end first means the item lies behind that segment, and nothing
    // further back can hold it.
    if (pco_Segment && pco_Segment->n_GetNumber() == 0)
      return pcco_Position == pco_Segment->pco_AtGetPosition(1) ? pco_Segment : nullptr;
    if (pco_Segment && !b_PassSubSegments)
    {
      // Without the jump from end to start below, stepping back from the end would arrive at this
      // start and answer a sub-segment the item is not in.
      if (pcco_Position == pco_Segment->pco_AtGetPosition(1))
        return pco_Segment;
      // After a sub-segment's end the item lies in the main segment around
      // it: go on before the sub-segment's start.
      if (const CT_RTF_Position* pcco_Start = pco_Segment->pco_AtGetPosition(1))
        pcco_Position = pcco_Start;
    }
    pcco_Position = pcco_Text->pco_OfGetPosition(-1, pcco_Position);
  }
  return nullptr;
}

CT_RTF_CoarseSegment* CT_RTF_CoarseSegment::spco_GetSubSegment(const CT_RTF_Text* pcco_Text, unsigned n)
{
  if (!pcco_Text || n == 0)
    return nullptr;
  // Start and end positions count alike and the number is not looked at, so a main segment can be
  // the answer, and an index behind a segment's end still gives that segment, unlike in
  // spco_GetCoarseSegment.
  for (const CT_RTF_Position* pcco = pcco_Text->pco_InGetPosition(static_cast<int>(n), 1); pcco;
       pcco = pcco_Text->pco_OfGetPosition(-1, pcco))
    if (CT_RTF_CoarseSegment* pco = spco_OfPosition(pcco))
      return pco;
  return nullptr;
}

// The fine segments inside a coarse segment (CoarseSegment.h).
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"

namespace
{
// Calls f with each fine segment that starts and ends between the coarse
// segment's positions, in the order of their starts, until f answers true;
// answers the segment that stopped the walk (null when none did).
template <class F>
CT_RTF_FineSegment* pco_WalkFine(const CT_RTF_CoarseSegment* pcco_Segment, F f)
{
  const CT_RTF_Position* pcco_Start = pcco_Segment->pco_AtGetPosition(1);
  const CT_RTF_Position* pcco_End = pcco_Segment->pco_AtGetPosition(2);
  const CT_RTF_Text* pcco_Text = pcco_Segment->pco_GetText();
  if (!pcco_Start || !pcco_End || !pcco_Text)
    return nullptr;
  const unsigned n_End = pcco_End->n_GetTextItem();
  for (unsigned n = pcco_Start->n_GetTextPosition() + 1; n < pcco_End->n_GetTextPosition(); ++n)
  {
    const CT_RTF_Position* pcco = pcco_Text->pco_AtGetPosition(n);
    if (pcco->n_GetMarkPosition() != 1 || !pcco->pco_GetMark())
      continue;
    auto* pco_Fine = pco_IsA<CT_RTF_FineSegment>(pcco->pco_GetMark());
    if (pco_Fine && pco_Fine->n_InGetPosition(2) != 0 && pco_Fine->n_InGetPosition(2) < n_End && f(pco_Fine))
      return pco_Fine;
  }
  return nullptr;
}
}  // namespace

unsigned CT_RTF_CoarseSegment::n_GetFineSegments() const
{
  unsigned n_Count = 0;
  pco_WalkFine(this, [&](CT_RTF_FineSegment*) {
    ++n_Count;
    return false;
  });
  return n_Count;
}

CT_RTF_FineSegment* CT_RTF_CoarseSegment::pco_GetFineSegmentAt(unsigned n) const
{
  if (n == 0)
    return nullptr;
  return pco_WalkFine(this, [&](CT_RTF_FineSegment*) { return --n == 0; });
}

// Text actors: sentence boundaries in the plain-text view of an RTF string
// (TextActors.h).
#include "Foundation/Text/RTF/Segment/BuildFine.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Input.h"

#include <vector>

namespace
{
// The first item after the paragraph item and the virgin segment's start.
constexpr unsigned sn_FirstContent = 3;

// Parses the string into the text; false with the error pending.
bool sb_Parse(const CT_CString* pcco_Rtf, unsigned n_Language, CT_RTF_Text* pco_Text)
{
  // Passing neither header nor patterns makes sv_ParseRTF use the shared defaults and read the
  // string as body text, so a header in front of it would not be parsed as one.
  const std::string_view o_Rtf = pcco_Rtf->o_GetText();
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), 512);
  CT_TextActors::sv_ParseRTF(&o_Input, pco_Text, n_Language, nullptr, nullptr);
  QLX_RETURN_IF_ERROR(false);
  return true;
}

// Builds the pieces of the coarse segment around the position; the piece
// at the position, null when there is none (or on error, pending).
CT_RTF_FineSegment* pco_BuildPieces(CT_RTF_Text* pco_Text, CT_RTF_Position* pco_Position,
                                    const CT_RTF_Segmentator* pcco_Segmentator, unsigned n_Language)
{
  // A position outside any coarse segment gives null without an error, so callers that need to
  // know the reason have to look at the error manager.
  CT_RTF_CoarseSegment* pco_Segment = CT_RTF_CoarseSegment::spco_GetCoarseSegment(pco_Position);
  if (!pco_Segment)
    return nullptr;
  CT_RTF_BuildFineSegments o_Build;
  o_Build.v_SetDEFLANG(static_cast<int>(n_Language));
  o_Build.v_SetStopCharacters(pcco_Segmentator->pcco_GetStopCharacters());
  CT_RTF_FineSegment* pco = o_Build.pco_Build(pco_Text, pco_Position, pco_Segment);
  // The check follows the build so that a piece left over from a failed run is not handed out.
  QLX_RETURN_IF_ERROR(nullptr);
  return pco;
}
}  // namespace

// Measures an item in characters of the plain-text view: strings count their length, special items
// the length of their display text, groups the sum of their content, and other items nothing. A
// group holding "ab" and a nested group with "cde" gives 5. Both boundary functions below measure
// with it, so offsets and results share one scale.
unsigned CT_TextActors::sn_GetItemPlainLength(const CT_RTF_Item* pcco_Item)
{
  unsigned n_Length = 0;
  // Nested items wait on a stack instead of being visited by recursion. They come off in reverse
  // order, which does not matter for a sum.
  std::vector<const CT_RTF_Item*> apcco_Pending{pcco_Item};
  while (!apcco_Pending.empty())
  {
    const CT_RTF_Item* pcco = apcco_Pending.back();
    apcco_Pending.pop_back();
    if (const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco))
      n_Length += static_cast<unsigned>(pcco_String->pco_GetString()->vn_GetLength());
    else if (const auto* pcco_Special = pco_IsA<const CT_RTF_SpecialItem>(pcco))
      n_Length += static_cast<unsigned>(
        std::u16string_view(CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Special->eo_GetID())).size());
    else if (const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pcco))
    {
      const CT_RTF_Text* pcco_Content = pcco_Group->pcco_GetContent();
      for (unsigned n = 1; n <= pcco_Content->n_GetItems(); ++n)
        apcco_Pending.push_back(pcco_Content->pco_AtGetItem(n));
    }
  }
  return n_Length;
}

// Finds the sentence around a plain-text offset by putting a position there, building the pieces
// around it and letting the segmentator choose. The results are plain-text offsets again.
// Returning 0 covers both an error and an offset without a sentence, and the two outputs are then
// left unwritten.
int CT_TextActors::sb_Segment(const CT_CString* pcco_Rtf, unsigned n_Offset, const CT_RTF_Segmentator* pcco_Segmentator,
                              unsigned n_Language, unsigned* pn_Start, unsigned* pn_End)
{
  CT_RTF_Text o_Text;
  if (!sb_Parse(pcco_Rtf, n_Language, &o_Text))
    return 0;

  // The position goes where the running plain length reaches the offset;
  // a string that runs past it is split there.
  auto* pco_Position = new CT_RTF_Position;
  unsigned n_Total = 0;
  unsigned n_At = 0;
  for (unsigned n = sn_FirstContent; n <= o_Text.n_GetItems() && n_At == 0; ++n)
  {
    // This test comes before the item is measured, so an offset on a boundary puts the position in
    // front of the next item and splits nothing.
    if (n_Total == n_Offset)
    {
      n_At = n;
      break;
    }
    CT_RTF_Item* pco_Item = o_Text.pco_AtGetItem(n);
    const unsigned n_Length = sn_GetItemPlainLength(pco_Item);
    // With 4 characters counted, offset 7 and a string of 5, the sum 9 passes the offset: the
    // string is split after 3 and the position goes to n + 1, between the halves. An item that is
    // not a string stays whole, and the position goes behind it.
    if (n_Total + n_Length > n_Offset)
    {
      if (auto* pco_String = pco_IsA<CT_RTF_StringItem>(pco_Item))
        pco_String->pco_CreateSplitOf(n_Offset - n_Total);
      n_At = n + 1;
    }
    n_Total += n_Length;
  }
  // The offset is at or past the end of the text: with 9 characters in all, offset 9 ends the loop
  // without a place. The position is not in the text yet, so it is deleted here.
  if (n_At == 0)
  {
    delete pco_Position;
    return 0;
  }
  // The text takes the position over, so the returns below do not delete it.
  o_Text.v_InTakeItem(static_cast<int>(n_At), pco_Position);

  CT_RTF_FineSegment* pco_First = pco_BuildPieces(&o_Text, pco_Position, pcco_Segmentator, n_Language);
  if (!pco_First)
    return 0;
  // The first piece is passed by address because the segmentator may move the start; the result is
  // the last piece. The sentence runs from position 1 of the first to position 2 of the last.
  const CT_RTF_FineSegment* pcco_Last = pcco_Segmentator->pco_DetermineSegment(&pco_First, 1);
  if (!pcco_Last)
    return 0;
  const CT_RTF_Position* pcco_Start = pco_First->pco_AtGetPosition(1);
  const CT_RTF_Position* pcco_End = pcco_Last->pco_AtGetPosition(2);
  // Marks are turned back into offsets by summing the plain length in front of them. The split
  // made above does not disturb this, as two halves add up to the old length.
  unsigned n_Sum = 0;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    if (pcco == pcco_Start)
      *pn_Start = n_Sum;
    if (pcco == pcco_End)
    {
      *pn_End = n_Sum;
      break;
    }
    if (!pco_IsA<const CT_RTF_Position>(pcco))
      n_Sum += sn_GetItemPlainLength(pcco);
  }
  return 1;
}

unsigned CT_TextActors::sn_ResizeSegment(int i_Direction, const CT_CString* pcco_Rtf, unsigned n_Offset,
                                         const CT_RTF_Segmentator* pcco_Segmentator, unsigned n_Language)
{
  // Direction 0 asks for no change. A negative value looks for the nearest sentence end before the
  // offset, a positive one for the nearest after it.
  if (i_Direction == 0)
    return n_Offset;
  CT_RTF_Text o_Text;
  // Inserting at index 3 needs at least two items in front of it, so a text with fewer has nothing
  // to resize.
  if (!sb_Parse(pcco_Rtf, n_Language, &o_Text) || o_Text.n_GetItems() + 1 < sn_FirstContent)
    return 0;
  auto* pco_Position = new CT_RTF_Position;
  o_Text.v_InTakeItem(static_cast<int>(sn_FirstContent), pco_Position);
  if (!pco_BuildPieces(&o_Text, pco_Position, pcco_Segmentator, n_Language))
    return 0;

  unsigned n_Result = 0;
  unsigned n_Sum = 0;
  for (unsigned n = 1; n <= o_Text.n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = o_Text.pco_AtGetItem(n);
    const auto* pcco_Position = pco_IsA<const CT_RTF_Position>(pcco);
    if (!pcco_Position)
    {
      n_Sum += sn_GetItemPlainLength(pcco);
      continue;
    }
    // Only end marks count as boundaries. With ends at 10, 25 and 40 and offset 25, going back
    // gives 10 and going forward gives 40; the end at the offset itself is passed over both ways.
    if (pcco_Position->n_GetMarkPosition() != 2)
      continue;
    if (i_Direction < 0)
    {
      if (n_Sum >= n_Offset)
        break;
      n_Result = n_Sum;
    }
    else if (n_Sum > n_Offset)
    {
      // Only an end after the offset: the last end before it is no
      // answer to a resize forward.
      n_Result = n_Sum;
      break;
    }
  }
  // 0 tells the caller that there is no other boundary in that direction.
  return n_Result == n_Offset ? 0 : n_Result;
}

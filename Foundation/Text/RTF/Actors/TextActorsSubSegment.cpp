// Text actors: sub-segment text and cleaning the unit markers
// (TextActors.h).
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Write/EmitDatabase.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Streams/Output.h"

#include <vector>

// Reads, replaces and cleans up the translatable parts inside larger items. This function maps a
// contents entry, index entry or note to its content and the item range in it; for other items it
// returns null and leaves the range unwritten. The getter and the setter both start from that
// range, so they agree on what a sub-segment covers. Cleaning works on a whole text instead: it
// rebuilds the coarse segments, then removes their markers and, depending on the mode, the
// unwanted language.
CT_RTF_Text* CT_TextActors::spco_FindSubSegmentText(const CT_RTF_Item* pcco_Item, unsigned* pn_From, unsigned* pn_To)
{
  const CT_RTF_Text* pcco_Content = nullptr;
  if (const auto* pcco_Contents = pco_IsA<const CT_RTF_ContentsEntry>(pcco_Item))
    pcco_Content = pcco_Contents->pcco_GetLevel(pn_From, pn_To);
  else if (const auto* pcco_Index = pco_IsA<const CT_RTF_IndexEntry>(pcco_Item))
  {
    const unsigned n_Levels = pcco_Index->n_GetLevels();
    // An index entry without levels still returns its content, with the range 0 to 0, so that text
    // can be added to it later.
    if (n_Levels == 0)
    {
      *pn_From = *pn_To = 0;
      pcco_Content = pcco_Index->pcco_GetContent();
    }
    else
    {
      unsigned n_From = 0, n_To = 0, n_Ignored = 0;
      // The range spans the levels as a whole: with three levels it runs from the start of level 1
      // to the end of level 3, and the inner limits are ignored.
      pcco_Index->pcco_AtGetLevel(1, &n_From, &n_Ignored);
      pcco_Index->pcco_AtGetLevel(n_Levels, &n_Ignored, &n_To);
      *pn_From = n_From;
      *pn_To = n_To;
      pcco_Content = pcco_Index->pcco_GetContent();
    }
  }
  else if (const auto* pcco_Note = pco_IsA<const CT_RTF_Note>(pcco_Item))
    pcco_Content = pcco_Note->pcco_GetBodyContent(pn_From, pn_To);
  // The content belongs to the group; the caller that edits it holds the
  // group writable.
  return const_cast<CT_RTF_Text*>(pcco_Content);
}

const CT_RTF_Text* CT_TextActors::spco_GetSubSegmentText(const CT_RTF_Item* pcco_Item, unsigned* pn_From,
                                                         unsigned* pn_To, CT_CString* pco_Text)
{
  // Local variables keep the caller's range untouched when the item has no sub-segment text.
  unsigned n_From = 0, n_To = 0;
  const CT_RTF_Text* pcco_Content = spco_FindSubSegmentText(pcco_Item, &n_From, &n_To);
  if (!pcco_Content)
    return nullptr;
  *pn_From = n_From;
  *pn_To = n_To;
  if (pco_Text)
  {
    // The string is cleared even for an empty range, so the caller does not mistake old text for
    // the content of this item.
    pco_Text->vv_Clear();
    if (n_From != 0 && n_To >= n_From)
    {
      CT_StringOutput o_Output(pco_Text);
      CT_RTF_EmitDatabase(o_Output, pcco_Content, n_From, n_To, 0);
    }
  }
  return pcco_Content;
}

int CT_TextActors::sb_SetSubSegmentText(CT_RTF_Item* pco_Item, const CT_RTF_Text* pcco_Text, int i_From, int i_To)
{
  unsigned n_From = 0, n_To = 0;
  CT_RTF_Text* pco_Content = spco_FindSubSegmentText(pco_Item, &n_From, &n_To);
  if (!pco_Content)
    return 0;
  // The old range goes first, so that n_From is then the place where it began and the new items
  // land there. An end of 0 means there is nothing to delete.
  if (n_To != 0)
    pco_Content->v_DeleteItemsMarks(static_cast<int>(n_From), static_cast<int>(n_To));
  // The range start is an In-index: 0 (an index entry without levels)
  // appends, and so does a note's count + 1 without a body.
  const int i_At = static_cast<int>(n_From);
  if (pcco_Text && pcco_Text->n_GetItems() > 0)
    pco_Content->v_InCopyItems(i_At, i_From, i_To, pcco_Text);
  else if (pco_IsA<CT_RTF_IndexEntry>(pco_Item))
  {
    auto* pco_Blank = new CT_RTF_StringItem;
    *pco_Blank->pco_GetString() = u" ";
    pco_Content->v_InTakeItem(i_At, pco_Blank);
  }
  auto* pco_Group = static_cast<CT_RTF_Group*>(pco_Item);
  // The content was edited directly, past the group, so at the end it is handed to the group's own
  // setter once more.
  pco_Group->vv_SetContent(pco_Group->pcco_GetContent());
  return 1;
}

int CT_TextActors::sb_HasSubSegments(const CT_RTF_Text* pcco_Text)
{
  // Only the first mark of the text is looked at. If it is not a coarse segment, the answer is 0
  // even when segments follow.
  const CT_RTF_Mark* pcco_First = pcco_Text->pco_OfGetMark(1, nullptr);
  const auto* pcco = pcco_First ? pco_IsA<const CT_RTF_CoarseSegment>(pcco_First) : nullptr;
  return pcco && pcco->n_GetSubSegments() > 0 ? 1 : 0;
}

// ---- cleaning ----

void CT_TextActors::sv_CleanText(CT_RTF_Text* pco_Text, et_CleanMode eo_Mode, unsigned n_Colour)
{
  static const unsigned sh_CF = CT_RTF_Control::sh_GetControl("cf");
  static const unsigned sh_V = CT_RTF_Control::sh_GetControl("v");
  // Cleaning relies on segment objects, not on marker text, so they are built first; after an
  // error the text is not cleaned.
  CT_RTF_BuildCoarseSegments(nullptr, pco_Text, CT_RTF_CoarseSegment::es_None, 1, 0);
  QLX_RETURN_IF_ERROR();
  if (pco_Text->n_GetItems() > 0)
  {
    CT_RTF_Item* pco_Last = pco_Text->pco_AtGetItem(pco_Text->n_GetItems());
    // The types are compared for equality, so just a plain CT_RTF_Item at the end is dropped, not
    // one of a derived type.
    if (pco_Last->vpcco_GetType() == CT_RTF_Item::spcco_GetType())
      delete pco_Last;
  }
  // The segments are collected before anything is deleted, because removing marks during the walk
  // would take away the mark from which it continues.
  std::vector<CT_RTF_CoarseSegment*> apco_Segments;
  for (CT_RTF_Mark* pco = pco_Text->pco_OfGetMark(1, nullptr); pco; pco = pco_Text->pco_OfGetMark(1, pco))
    if (auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco))
      apco_Segments.push_back(pco_Segment);
  // From the last to the first: a sub-segment is unwrapped before the main
  // segment around it may take it away with its content.
  for (auto it = apco_Segments.rbegin(); it != apco_Segments.rend(); ++it)
  {
    CT_RTF_CoarseSegment* pco = *it;
    // Positions are read when the segment's turn comes, as the removals made for segments behind
    // or inside it may have shifted its end.
    const int i_Start = static_cast<int>(pco->n_InGetPosition(1));
    const int i_End = static_cast<int>(pco->n_InGetPosition(2));
    const CT_RTF_CoarseSegment::et_Type eo_Type = pco->eo_GetType();
    // Number 0 marks a main segment. Sub-segments and virgin segments skip the mode and formatting
    // steps and just lose their marks.
    const bool b_Main = pco->n_GetNumber() == 0 && eo_Type != CT_RTF_CoarseSegment::es_Virgin;
    if (b_Main && ((eo_Type == CT_RTF_CoarseSegment::es_Source && eo_Mode == es_KeepTargets) ||
                   (eo_Type == CT_RTF_CoarseSegment::es_Target && eo_Mode == es_KeepSources)))
    {
      // The range includes both marks, so nothing is left to unwrap and the loop moves on.
      pco_Text->v_DeleteItemsMarks(i_Start, i_End);
      continue;
    }
    // The marks themselves are left out: a start at 4 and an end at 9 treat items 5 to 8. A
    // difference of 1 means an empty segment, for which that range would be reversed.
    if (b_Main && i_End - i_Start > 1)
    {
      pco_Text->b_GiveFormatting(i_Start + 1, i_End - 1, sh_CF, static_cast<int>(n_Colour));
      if (eo_Mode == es_KeepSources)
        pco_Text->b_GiveFormatting(i_Start + 1, i_End - 1, sh_V);
    }
    // The end goes before the start; the other way round, i_End would be one too high after the
    // first deletion.
    pco_Text->v_DeleteItemsMarks(i_End, i_End);
    pco_Text->v_DeleteItemsMarks(i_Start, i_Start);
  }
}

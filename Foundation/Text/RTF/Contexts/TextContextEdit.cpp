// The text context: editing the current unit (TextContext.h).
#include "Foundation/Text/RTF/Contexts/TextContext.h"

#include "Foundation/Text/RTF/Segment/BuildFine.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Actors/TextActors.h"
#include "Foundation/Text/RTF/Actors/TextActorsInt.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"

using namespace text_context;

namespace
{
// Replaces the items strictly inside the segment by copies of the text's
// items from..to (none for a null text).
void sv_SetSegmentText(CT_RTF_Text* pco_In, const CT_RTF_CoarseSegment* pcco_Segment, int i_From, int i_To,
                       const CT_RTF_Text* pcco_Text)
{
  // With markers at items 4 and 8, items 5 to 7 go. An empty segment has its end right after its
  // start, so the range would run backwards; the test keeps it from the delete.
  if (n_End(pcco_Segment) > n_Start(pcco_Segment) + 1)
    pco_In->v_DeleteItemsMarks(i(n_Start(pcco_Segment) + 1), i(n_End(pcco_Segment) - 1));
  // The end marker's index is asked anew, because the delete has moved it: 8 has become 5 in the
  // case above. The copies go in before it and so stay inside the segment.
  if (pcco_Text)
    pco_In->v_InCopyItems(i(n_End(pcco_Segment)), i_From, i_To, pcco_Text);
}
}  // namespace

void CT_TextContext::v_SetTargetText(int i_From, int i_To, const CT_RTF_Text* pcco_Text)
{
  v_SetSideText(m_pco_Target, i_From, i_To, pcco_Text);
}

void CT_TextContext::v_SetSourceText(int i_From, int i_To, const CT_RTF_Text* pcco_Text)
{
  v_SetSideText(m_pco_Source, i_From, i_To, pcco_Text);
}

void CT_TextContext::v_SetSideText(CT_RTF_CoarseSegment* pco_Side, int i_From, int i_To, const CT_RTF_Text* pcco_Text)
{
  // The current position (the cursor) is not replaced with the side's
  // items: it stays at the side's start.
  const bool b_Inside = m_pco_Current && m_pco_Current->pco_GetText() == m_pco_Text &&
                        m_pco_Current->n_GetTextItem() > n_Start(pco_Side) &&
                        m_pco_Current->n_GetTextItem() < n_End(pco_Side);
  // The position item would be deleted along with the side's other items, so it is parked at the
  // start marker, outside the range that is replaced.
  if (b_Inside)
    v_SetCurrent(m_pco_Text, n_Start(pco_Side));
  sv_SetSegmentText(m_pco_Text, pco_Side, i_From, i_To, pcco_Text);
  // The start is read again, since moving the position can shift the marker; one past it is the
  // first place inside the side.
  if (b_Inside)
    v_SetCurrent(m_pco_Text, n_Start(pco_Side) + 1);
}

// ---- sentence moves ----

bool CT_TextContext::b_CountSentences(CT_RTF_CoarseSegment* pco_Segment, unsigned* pn_Count)
{
  *pn_Count = pco_Segment->n_GetFineSegments();
  // Sentences already built are counted as they stand. 0 means none have been built yet, and it is
  // also the count left behind when the build below fails.
  if (*pn_Count != 0)
    return true;
  // Built on a copy of the text up to the segment's end (with the
  // paragraph marker its language may come from), so that a refused move
  // leaves the current text as it was.
  CT_RTF_Text o_Scratch;
  // Copying from item 1, and not from the segment's start, keeps the indexes equal in both texts,
  // so the start index of the original also finds the copied marker in the scratch text.
  o_Scratch.v_InCopyItems(0, 1, i(n_End(pco_Segment)), m_pco_Text);
  const CT_RTF_Item* pcco_Start = o_Scratch.pco_AtGetItem(n_Start(pco_Segment));
  auto* pco_Copy = pco_IsA<CT_RTF_CoarseSegment>(static_cast<const CT_RTF_Position*>(pcco_Start)->pco_GetMark());
  CT_RTF_BuildFineSegments o_Build;
  o_Build.v_SetDEFLANG(m_i_SourceLanguage);
  o_Build.v_SetStopCharacters(m_o_Segmentator.pcco_GetStopCharacters());
  o_Build.pco_Build(&o_Scratch, nullptr, pco_Copy);
  QLX_RETURN_IF_ERROR(false);
  *pn_Count = pco_Copy->n_GetFineSegments();
  return true;
}

// Moves the border between the source and the virgin text after the target. A positive n takes
// that many sentences from the front of the virgin text into the source, a negative n gives as
// many back from the source's end. Answers 1 when done, 0 when refused or failed; only a failure
// leaves an error pending. The limits leave one count spare: with a count of 4, n may go up to 3,
// or down to -2.
int CT_TextContext::b_AlterSourceFineSegments(int n)
{
  CT_RTF_CoarseSegment* pco_Source = m_pco_Source;
  CT_RTF_CoarseSegment* pco_Virgin = pco_GetVirginAfterTarget();
  // The counts first: a refused move changes nothing.
  unsigned n_Sentences = 0;
  if (n > 0)
  {
    // An empty virgin text would have no sentence to give.
    if (!pco_Virgin || !b_CountSentences(pco_Virgin, &n_Sentences) || static_cast<unsigned>(n) + 1 > n_Sentences)
      return 0;
  }
  else if (!b_CountSentences(pco_Source, &n_Sentences) || static_cast<unsigned>(-n) + 1 >= n_Sentences)
    return 0;

  // Built without a cursor, the sentences answer no piece: the sticky
  // error tells a failure.
  if (pco_Source->n_GetFineSegments() == 0)
  {
    pco_BuildSentences(pco_Source, nullptr);
    QLX_RETURN_IF_ERROR(0);
  }
  if (!pco_Virgin)
  {
    // Only a move out of the source gets here without a virgin segment. The end given lies one
    // before the start, which makes an empty segment right behind the target's end marker, ready
    // to receive the sentences.
    pco_Virgin = pco_CreateCoarseSegment(n_End(m_pco_Target) + 1, n_End(m_pco_Target));
    pco_Virgin->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  }
  // The sub-segments are untagged for the move and tagged again at the very end, when the source
  // holds its final items.
  v_UntagSubSegments(pco_Source);
  // Both sides' formatting goes back into their items and is built anew
  // after the move: a source formatting kept as it was would give the
  // moved sentences what only the old ones had.
  for (CT_RTF_CoarseSegment* pco : {pco_Source, pco_Virgin})
  {
    m_pco_Text->v_UnbuildExternalFormatting(i(n_Start(pco) + 1), i(n_End(pco)) - 1, pco->pco_GetFormatting());
    pco->pco_GetFormatting()->v_Set();
  }
  if (pco_Virgin->n_GetFineSegments() == 0)
  {
    // The count may have come from the scratch copy, so the virgin segment itself can still be
    // without sentences here.
    pco_BuildSentences(pco_Virgin, nullptr);
    QLX_RETURN_IF_ERROR(0);
  }

  if (n > 0)
  {
    const CT_RTF_FineSegment* pcco_Last = pco_Virgin->pco_GetFineSegmentAt(static_cast<unsigned>(n));
    // The sentence at index n is the last one to move. The items go before the source's end marker
    // and thus follow the source's old text in reading order.
    m_pco_Text->v_InMoveItems(i(n_End(pco_Source)), i(n_Start(pco_Virgin) + 1), i(n_End(pcco_Last)), m_pco_Text);
  }
  else
  {
    // With a count of 5 and n = -2, the sentence at index 5 - 1 - 2 = 2 is the last kept. The
    // check at the top lets this index fall no lower than 1, so the source keeps a sentence.
    const unsigned n_Keep = static_cast<unsigned>(static_cast<int>(pco_Source->n_GetFineSegments()) - 1 + n);
    const CT_RTF_FineSegment* pcco_Kept = pco_Source->pco_GetFineSegmentAt(n_Keep);
    // What follows the kept sentence goes to the front of the virgin text, since it stood before
    // that text in the paragraph.
    m_pco_Text->v_InMoveItems(i(n_Start(pco_Virgin) + 1), i(n_End(pcco_Kept) + 1), i(n_End(pco_Source)) - 1,
                              m_pco_Text);
  }

  static const unsigned sh_LANG = CT_RTF_Control::sh_GetControl("lang");
  // Must come before the formatting is built: the moved items can bring their own \lang, which
  // would otherwise be drawn into the source's formatting.
  m_pco_Text->b_GiveFormatting(i(n_Start(pco_Source)), i(n_End(m_pco_Target)), sh_LANG);
  m_pco_Text->v_BuildExternalFormatting(i(n_Start(pco_Source) + 1), i(n_End(pco_Source)) - 1,
                                        pco_Source->pco_GetFormatting());
  v_TagSubSegments(pco_Source);
  return 1;
}

// ---- footnotes ----

void CT_TextContext::v_PlaceFootnotes()
{
  static const unsigned sh_SUPER = CT_RTF_Control::sh_GetControl("super");
  const unsigned n_Count = m_pco_Source->n_GetSubSegments();
  for (unsigned n = 1; n <= n_Count; ++n)
  {
    CT_RTF_Group* pco_From = m_pco_Source->pco_GetSubSegmentTextItem(n);
    auto* pco_SourceNote = pco_From ? pco_IsA<CT_RTF_Note>(pco_From) : nullptr;
    CT_RTF_Group* pco_To = m_pco_Target->pco_GetSubSegmentTextItem(n);
    auto* pco_TargetNote = pco_To ? pco_IsA<CT_RTF_Note>(pco_To) : nullptr;
    // A note is moved only when both sides hold one under the same sub-segment number; other kinds
    // of group stay where they are.
    if (!pco_SourceNote || !pco_TargetNote)
      continue;
    pco_TargetNote->v_Copy(pco_SourceNote);
    // The index is read while the note is still in the text. The placeholder then takes the same
    // place, for example item 12, so the source's sub-segment still encloses one item.
    const unsigned n_At = pco_SourceNote->n_GetTextItem();
    delete pco_SourceNote;
    auto* pco_Placeholder = new CT_RTF_StringItem;
    *pco_Placeholder->pco_GetString() = pco_TargetNote->eo_GetType() == CT_RTF_Note::es_Footnote ? u"fn" : u"en";
    pco_Placeholder->pco_GetFormatting()->n_TakeItem(sh_SUPER, 1, nullptr);
    pco_Placeholder->v_SetNotePlaceholder(true);
    m_pco_Text->v_InTakeItem(i(n_At), pco_Placeholder);
  }
}

// Undoes v_PlaceFootnotes: each note found in the target's sub-segments moves back into the
// source's sub-segment of the same number, replacing what stands there. With b_Clean the note's
// content is cleaned as well.
void CT_TextContext::v_RestoreFootnotes(int b_Clean)
{
  const unsigned n_Count = m_pco_Target->n_GetSubSegments();
  for (unsigned n = 1; n <= n_Count; ++n)
  {
    const CT_RTF_CoarseSegment* pcco_Sub = m_pco_Target->pco_GetSubSegmentAt(n);
    CT_RTF_Group* pco_Group = m_pco_Target->pco_GetSubSegmentTextItemAt(n);
    auto* pco_Note = pco_Group ? pco_IsA<CT_RTF_Note>(pco_Group) : nullptr;
    if (!pcco_Sub || !pco_Note)
      continue;
    // A target that is nothing but this note gives it its formatting.
    if (n == 1 && n_End(m_pco_Target) == n_Start(m_pco_Target) + 4)
      pco_Note->v_SetFormatting(m_pco_Target->pco_GetFormatting());
    // The loop goes by place in the target, but the home is looked up by number, so notes that the
    // target holds in another order still return to their own places.
    const CT_RTF_CoarseSegment* pcco_Home = m_pco_Source->pco_GetSubSegment(pcco_Sub->n_GetNumber());
    if (!pcco_Home)
      continue;
    if (n_End(pcco_Home) > n_Start(pcco_Home) + 1)
      m_pco_Text->v_DeleteItemsMarks(i(n_Start(pcco_Home) + 1), i(n_End(pcco_Home) - 1));
    // Asked only after the placeholder is deleted: the source stands before the target, so that
    // delete shifts the note's index.
    const int i_Note = i(pco_Note->n_GetTextItem());
    m_pco_Text->v_InMoveItems(i(n_Start(pcco_Home) + 1), i_Note, i_Note, m_pco_Text);
    if (b_Clean)
    {
      CT_TextActors::sv_CleanText(pco_Note->pcco_GetContent(), CT_TextActors::es_KeepSources, m_n_SourceColor);
      pco_Note->vv_SetContent(pco_Note->pcco_GetContent());
    }
  }
}

void CT_TextContext::v_CopyFootnoteStyle()
{
  // For an empty source the search range below would run backwards.
  if (n_End(m_pco_Source) == n_Start(m_pco_Source) + 1)
    return;
  const CT_Type* const apcco_Note[] = {CT_RTF_Note::spcco_GetType()};
  const auto* pcco_First = static_cast<const CT_RTF_Note*>(
    m_pco_Text->pco_InGetItem(i(n_Start(m_pco_Source) + 1), i(n_End(m_pco_Source)) - 1, 1, 1, apcco_Note));
  if (!pcco_First)
    return;
  const auto* pcco_Paragraph = static_cast<const CT_RTF_Group*>(pcco_First->pcco_GetContent()->pco_GetParagraph());
  if (!pcco_Paragraph)
    return;
  // Each note in the target takes the paragraph settings of the source's first note; a note
  // without a paragraph item stays as it is.
  for (unsigned n = n_Start(m_pco_Target) + 1; n < n_End(m_pco_Target); ++n)
  {
    auto* pco_Note = pco_IsA<CT_RTF_Note>(m_pco_Text->pco_AtGetItem(n));
    if (!pco_Note)
      continue;
    if (auto* pco_Own = static_cast<CT_RTF_Group*>(pco_Note->pcco_GetContent()->pco_GetParagraph()))
      pco_Own->v_Copy(pcco_Paragraph);
  }
}

// ---- fonts and styles ----

void CT_TextContext::v_AddUsedFontsStyles(const CT_RTF_FontTable* pcco_Fonts, const CT_RTF_StyleSheet* pcco_Styles,
                                          const CT_RTF_Text* pcco_Text, int i_From, int i_To)
{
  static const unsigned sh_F = CT_RTF_Control::sh_GetControl("f");
  static const unsigned sh_AF = CT_RTF_Control::sh_GetControl("af");
  static const unsigned sh_CS = CT_RTF_Control::sh_GetControl("cs");
  const int n_From = pcco_Text->n_At(i_From);
  const int n_To = pcco_Text->n_At(i_To);
  // A range that does not lie within the text copies nothing. Inside it only the text's own items
  // are looked at; the loop does not descend into groups.
  if (n_From < 1 || n_To > i(pcco_Text->n_GetItems()))
    return;
  CT_RTF_FontTable* pco_NewFonts = m_o_NewHeader.pco_GetFontTable();
  CT_RTF_StyleSheet* pco_NewStyles = m_o_NewHeader.pco_GetStyleSheet();
  for (int n = n_From; n <= n_To; ++n)
  {
    const auto* pcco_Item = static_cast<const CT_RTF_FormattingItem*>(
      pcco_Text->pco_AtGetItem(static_cast<unsigned>(n))->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
    if (!pcco_Item)
      continue;
    const CT_RTF_Controls* pcco_Pairs = pcco_Item->pco_GetFormatting()->pcco_GetControls();
    int i_Value = 0;
    // \af is looked up only if the item has no \f, so i_Value holds the number of the word that
    // was found.
    if (pco_NewFonts && pcco_Fonts &&
        (pcco_Pairs->n_GetItem(sh_F, &i_Value) != 0 || pcco_Pairs->n_GetItem(sh_AF, &i_Value) != 0))
      text_actors::sv_CopyFont(pcco_Fonts, pco_NewFonts, i_Value, 1);
    if (pco_NewStyles && pcco_Styles && pcco_Pairs->n_GetItem(sh_CS, &i_Value) != 0)
      text_actors::sv_CopyStyle(pcco_Styles, pco_NewStyles, i_Value, 1);
  }
}

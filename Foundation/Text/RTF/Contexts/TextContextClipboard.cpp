// The clipboard contexts (TextContextClipboard.h).
#include "Foundation/Text/RTF/Contexts/TextContextClipboard.h"

#include "Foundation/Text/RTF/Segment/BuildCoarse.h"
#include "Foundation/Text/RTF/Segment/BuildFine.h"
#include "Foundation/Text/RTF/Write/EmitClipboard.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Model/Language.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Model/Style.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Services/Clipboard.h"
#include "Platform/Basis/Streams/Input.h"
#include "Platform/Basis/Streams/Output.h"

using namespace text_context;

namespace
{
CT_ErrorManager* pco_Errors()
{
  return CT_ErrorManager::spco_ErrorManager;
}

// Sets the code and its text, then adds this function's location. Callers write "return
// v_Fail(...)" to leave a void function in one step.
void v_Fail(unsigned n_Code, const char16_t* qcuz_Text)
{
  pco_Errors()->v_SetError(n_Code, qcuz_Text);
  QLX_ADD_LOCATION();
}

bool b_IsCursorHyphen(const CT_RTF_Item* pcco)
{
  // The character code 0x5F is the underscore, so the item is the RTF control symbol \_, the
  // non-breaking hyphen. An ordinary hyphen or underscore inside a string item doesn't match.
  const auto* pcco_Special = pco_IsA<const CT_RTF_SpecialItem>(pcco);
  return pcco_Special && pcco_Special->i_GetCharacterCode() == 0x5F;
}

// Items i, i + 1, i + 2 of the text are the cursor marker.
bool b_IsCursorMarker(const CT_RTF_Text* pcco_Text, unsigned n)
{
  // The marker takes three items, so item n + 2 must exist before it is read: in a text of 5 items
  // the last possible start is 3.
  if (n + 2 > pcco_Text->n_GetItems() || !b_IsCursorHyphen(pcco_Text->pco_AtGetItem(n)) ||
      !b_IsCursorHyphen(pcco_Text->pco_AtGetItem(n + 2)))
    return false;
  const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco_Text->pco_AtGetItem(n + 1));
  // The string between the hyphens must be exactly the two braces. A longer string that merely
  // contains them is no marker.
  return pcco_String && pcco_String->pco_GetString()->o_GetText() == u"{}";
}

// Answers null for an item that is no group, which the cursor search uses as its test. The item
// itself must not be null.
CT_RTF_Group* pco_AsGroup(CT_RTF_Item* pco)
{
  return static_cast<CT_RTF_Group*>(pco->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()));
}

// A closed unit's source is hidden: by its own formatting, or run by run
// where a note or a field parts it (as a word processor hands it back).
// Opened, it shows again, and its lookup sees the text without the hiding,
// so the unit finds its own translation unit exactly. Index and contents
// entries stay hidden, as they are in every document; a link's result is
// hidden inside its field.
void v_ShowSource(CT_RTF_Text* pco_Text, CT_RTF_CoarseSegment* pco_Source)
{
  const unsigned h_V = so_Words().h_V;
  // The null pointer says that the removed value isn't wanted. This clears the hiding of the
  // segment as a whole; the loop below clears it run by run.
  pco_Source->pco_GetFormatting()->n_GiveItem(h_V, static_cast<int*>(nullptr));
  for (unsigned n = n_Start(pco_Source) + 1; n < n_End(pco_Source); ++n)
  {
    CT_RTF_Item* pco_Item = pco_Text->pco_AtGetItem(n);
    if (pco_IsA<CT_RTF_IndexEntry>(pco_Item) || pco_IsA<CT_RTF_ContentsEntry>(pco_Item))
      continue;
    pco_Text->b_GiveFormatting(i(n), i(n), h_V);
    if (auto* pco_Field = pco_IsA<CT_RTF_Field>(pco_Item))
      pco_Field->pcco_GetContent()->b_GiveFormatting(1, -1, h_V);
  }
}

// A paragraph's closing mark: \par, or \cell ending a table cell.
bool b_IsClosingMark(const CT_RTF_Item* pcco)
{
  const auto* pcco_Special = pco_IsA<const CT_RTF_SpecialItem>(pcco);
  return pcco_Special &&
         (pcco_Special->h_GetControl() == so_Words().h_PAR || pcco_Special->h_GetControl() == so_Words().h_CELL);
}
}  // namespace

// ---- the cursor ----

CT_RTF_Position* CT_ClipboardContext::vpco_DetermineCurrent(CT_RTF_Text* pco_Text)
{
  // Depth-first search in item order, so the first marker found wins. A position found in a nested
  // group is lifted one level at each return: a marker inside the group at item 4 ends as a
  // position just before item 4 of this text. The result therefore stands in the text of the
  // outermost call, whatever the nesting.
  for (unsigned n = 1; n <= pco_Text->n_GetItems(); ++n)
  {
    CT_RTF_Item* pco_Item = pco_Text->pco_AtGetItem(n);
    if (CT_RTF_Group* pco_Group = pco_AsGroup(pco_Item))
    {
      CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
      CT_RTF_Position* pco_Found = vpco_DetermineCurrent(pco_Content);
      if (!pco_Found)
        continue;
      // Out of the group, before it; the strings it parted join again.
      const unsigned n_Old = pco_Found->n_GetTextItem();
      // The index was taken beforehand, because the item must leave the group's content before the
      // outer text can take it.
      pco_Content->pco_InGiveItem(i(n_Old));
      pco_Text->v_InTakeItem(i(n), pco_Found);
      // Both neighbours must exist. With "ab", position, "cd" the old index is 2, and after the
      // removal items 1 and 2 are merged; a position at index 1, or at the end, parted nothing.
      if (n_Old > 1 && n_Old <= pco_Content->n_GetItems())
        pco_Content->v_MergeStringItems(i(n_Old) - 1, i(n_Old));
      // The group reads its changed content again: a note's body pointers
      // would otherwise still name the marker's deleted items.
      pco_Group->vv_SetContent(pco_Content);
      return pco_Found;
    }
    if (b_IsCursorMarker(pco_Text, n))
    {
      // The three marker items go first, and the position takes index n, where the marker began.
      // The marker's characters thus never reach the segmentation as text to translate.
      pco_Text->v_DeleteItemsMarks(i(n), i(n) + 2);
      auto* pco_Position = new CT_RTF_Position;
      pco_Text->v_InTakeItem(i(n), pco_Position);
      return pco_Position;
    }
  }
  // Inside the recursion null means "go on with the next item"; for the outermost call it means
  // that the text has no cursor.
  return nullptr;
}

// The main segment at the cursor, or null when the cursor stands in none. If the cursor is in a
// numbered sub-segment, the lookup is repeated from that sub-segment's start position, which lies
// in the segment around it.
CT_RTF_CoarseSegment* CT_ClipboardContext::pco_GetCursorSegment() const
{
  CT_RTF_CoarseSegment* pco_Segment = CT_RTF_CoarseSegment::spco_GetCoarseSegment(pco_GetCurrentPosition());
  if (pco_Segment && pco_Segment->n_GetNumber() != 0)
    pco_Segment = CT_RTF_CoarseSegment::spco_GetCoarseSegment(pco_Segment->pco_AtGetPosition(1));
  return pco_Segment;
}

// ---- the paragraph ----

void CT_ClipboardContext::v_BuildParagraphs()
{
  // Turns the paragraph text into one current unit. The order matters: closing mark, cursor,
  // bookmarks, size check, coarse segments, and only then the choice between an open unit, a
  // tagged one and virgin text. Each failure before that choice leaves the unit unset, so that
  // closing writes nothing back.
  const st_Words& so = so_Words();
  CT_RTF_Text* pco_Text = pco_GetText();
  v_SetUnit(nullptr, nullptr, 0);
  if (pco_Text->n_GetItems() == 0)
    return v_Fail(sn_EmptyParagraph, sauz_EmptyParagraph);
  if (!b_IsClosingMark(pco_Text->pco_AtGetItem(pco_Text->n_GetItems())))
  {
    // Text from the clipboard must bring its own closing mark, while given bytes get a \par
    // appended. Either way the last item is a closing mark from here on.
    if (m_b_FromClipboard)
      return v_Fail(sn_NoEndingPar, sauz_NoEndingPar);
    auto* pco_Par = new CT_RTF_SpecialItem;
    pco_Par->v_SetControl(so.h_PAR);
    pco_Text->v_InTakeItem(0, pco_Par);
  }
  if (m_b_FromClipboard)
  {
    // The marker is replaced before any segment is built, so that the position item is already in
    // place when the segments are laid around it.
    CT_RTF_Position* pco_Cursor = vpco_DetermineCurrent(pco_Text);
    if (!pco_Cursor)
      return v_Fail(sn_CursorNotInTU, sauz_CursorNotInTU);
    v_TakeCurrentPosition(pco_Cursor);
    pco_Text->v_GiveTask(CT_RTF_Control::es_TaskFrame);
  }
  else
  {
    // Forgetting the old pointer makes v_SetCurrent create a new item instead of moving one. Given
    // bytes hold no cursor marker, so the position is simply put before item 2.
    v_TakeCurrentPosition(nullptr);
    v_SetCurrent(pco_Text, 2);
  }

  // Bookmarks leave the units for the ends of the paragraph's content.
  unsigned n_First = 1;
  // The range ends before n_Last, so the closing mark stays outside: with 8 items, the content is
  // 1 to 7. The count is taken after the cursor item was added.
  unsigned n_Last = pco_Text->n_GetItems();
  v_SkipMoveBookmarks(pco_Text, &n_First, &n_Last);
  // The check has set its own error when it answers false.
  if (!sb_CheckParagraphSize(pco_Text, n_First, n_Last, pco_GetSegmentator()->pcco_GetStopCharacters()))
    return;
  CT_RTF_BuildCoarseSegments(nullptr, pco_Text, CT_RTF_CoarseSegment::es_None, i(n_First), i(n_Last));
  QLX_RETURN_IF_ERROR();

  CT_RTF_CoarseSegment* pco_Segment = pco_GetCursorSegment();
  if (!pco_Segment)
    return v_Fail(sn_CursorNotInTU, sauz_CursorNotInTU);
  bool b_Tagged = false;
  // When a unit comes back open, only that unit may be worked on: the cursor must stand in its
  // source or target. The search has already set the unit, so it is unset again before the failure
  // is reported.
  if (b_GetOpenSegments())
  {
    if (pco_Segment != pco_GetSource() && pco_Segment != pco_GetTarget())
    {
      v_SetUnit(nullptr, nullptr, 0);
      return v_Fail(sn_CursorNotInTU, sauz_CursorNotInTU);
    }
    v_CloseSegments();
    // Closing has just given each side the formatting of its own paragraph; the 1 keeps it, where
    // 0 would start the source from the paragraph's formatting.
    v_BuildExternalFormattings(1);
  }
  else
  {
    bool b_Cut = false;
    // Ends when a unit was cut or a source or target is reached. Clipboard text may step forward
    // over several virgin segments; given bytes are cut at the first.
    while (!b_Cut && pco_Segment->eo_GetType() != CT_RTF_CoarseSegment::es_Source &&
           pco_Segment->eo_GetType() != CT_RTF_CoarseSegment::es_Target)
    {
      if (!m_b_FromClipboard)
      {
        // Given bytes: the whole virgin segment is one unit.
        auto* pco_First = new CT_RTF_FineSegment;
        // A last index one below the first makes an empty mark. The two empty sentences stand just
        // inside the segment's ends, so the span from the first to the last is the whole segment.
        // With segment positions at 3 and 9, the first mark is made at (4, 3); its two positions
        // move the end to 11, so the second is made at (11, 10).
        v_CreateMarkPositions(pco_First, n_Start(pco_Segment) + 1, n_Start(pco_Segment));
        auto* pco_LastSentence = new CT_RTF_FineSegment;
        v_CreateMarkPositions(pco_LastSentence, n_End(pco_Segment), n_End(pco_Segment) - 1);
        v_SetSentences(pco_Segment, pco_First, pco_LastSentence);
        v_TagSentence();
        b_Cut = true;
      }
      else if (b_CutAtCursor(pco_Segment))
        b_Cut = true;
      else
      {
        QLX_RETURN_IF_ERROR();
        // No sentence from the cursor on: the next segment, if any.
        const CT_RTF_Position* pcco_Next = pco_Text->pco_OfGetPosition(1, pco_Segment->pco_AtGetPosition(2));
        // The next position after the segment's end position leads to the following segment.
        // Without one, nothing from the cursor to the paragraph's end can be translated.
        pco_Segment = pcco_Next ? CT_RTF_CoarseSegment::spco_OfPosition(pcco_Next) : nullptr;
        if (!pco_Segment)
          return v_Fail(sn_NothingToTranslate, sauz_NothingToTranslate);
      }
    }
    // A cut has already set the unit, so only a segment that was tagged before still needs its
    // partner looked up.
    if (b_Cut)
      ;
    else if (pco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Source)
      v_SetUnit(pco_Segment, pco_GetMatchingCoarseSegment(pco_Segment), 0);
    else
      v_SetUnit(pco_GetMatchingCoarseSegment(pco_Segment), pco_Segment, 0);
    // A source without a target, or the reverse, is refused, and the half-set unit is cleared.
    if (!pco_GetSource() || !pco_GetTarget())
    {
      v_SetUnit(nullptr, nullptr, 0);
      return v_Fail(sn_CursorNotInTU, sauz_CursorNotInTU);
    }
    // Only a unit that was already tagged can have a hidden source. Text cut just now keeps
    // whatever hiding it had.
    b_Tagged = !b_IsVirginSource();
    v_BuildExternalFormattings(0);
  }
  if (b_Tagged)
    v_ShowSource(pco_Text, pco_GetSource());
  // The language is dropped from both sides and from what lies between them. Closing the unit sets
  // one language for each side in its place.
  pco_Text->b_GiveFormatting(i(n_Start(pco_GetSource())), i(n_End(pco_GetTarget())), so.h_LANG);
}

// Cuts a unit that starts at the sentence under the cursor. False without an error tells the
// caller to try the next segment; false with an error pending ends the search.
bool CT_ClipboardContext::b_CutAtCursor(CT_RTF_CoarseSegment* pco_Virgin)
{
  CT_RTF_Item* pco_From = pco_GetCurrentPosition();
  // Once the caller has moved on to a later segment, the cursor lies outside it, and the sentences
  // are taken from that segment's start.
  if (CT_RTF_CoarseSegment::spco_GetCoarseSegment(pco_From) != pco_Virgin)
    pco_From = pco_Virgin->pco_AtGetPosition(1);
  CT_RTF_BuildFineSegments o_Build;
  o_Build.v_SetDEFLANG(i_GetSourceDEFLANG());
  o_Build.v_SetStopCharacters(pco_GetSegmentator()->pcco_GetStopCharacters());
  CT_RTF_FineSegment* pco_First = o_Build.pco_Build(pco_GetText(), pco_From, pco_Virgin);
  QLX_RETURN_IF_ERROR(false);
  if (!pco_First)
  {
    // A stretch after the cursor without any sentence: the next segment.
    if (pco_Virgin->n_GetFineSegments() != 0)
      return false;
    v_Fail(sn_EmptyParagraph, sauz_EmptyParagraph);
    return false;
  }
  // The first sentence is passed by address and may be changed by the call, so v_SetSentences must
  // use the variable as it stands afterwards.
  CT_RTF_FineSegment* pco_Last = pco_GetSegmentator()->pco_DetermineSegment(&pco_First, 1);
  if (!pco_Last)
    return false;
  v_SetSentences(pco_Virgin, pco_First, pco_Last);
  v_TagSentence();
  return true;
}

// ---- units shown open ----

bool CT_ClipboardContext::b_ParagraphBreakParagraph(unsigned n) const
{
  // True when item n is a paragraph break and item n + 1 a paragraph item, the seam that an open
  // unit shows around its sides. The comparison with the item count keeps the read of n + 1 inside
  // the text.
  const CT_RTF_Text* pcco_Text = pco_GetText();
  const auto* pcco_Break = pco_IsA<const CT_RTF_SpecialItem>(pcco_Text->pco_InGetItem(i(n)));
  return pcco_Break && pcco_Break->eo_GetID() == CT_RTF_SpecialItem::es_ParagraphBreak && n < pcco_Text->n_GetItems() &&
         pco_IsA<const CT_RTF_Paragraph>(pcco_Text->pco_AtGetItem(n + 1));
}

// Finds the first main source or target that has such a seam at one of its ends and has a partner,
// and makes the pair the current unit. It thus changes the context as well as answering.
int CT_ClipboardContext::b_GetOpenSegments()
{
  CT_RTF_Text* pco_Text = pco_GetText();
  const unsigned n_Items = pco_Text->n_GetItems();
  for (CT_RTF_Mark* pco = pco_Text->pco_OfGetMark(1, nullptr); pco; pco = pco_Text->pco_OfGetMark(1, pco))
  {
    auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco);
    if (!pco_Segment || pco_Segment->n_GetNumber() != 0 || pco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Virgin)
      continue;
    const unsigned s = n_Start(pco_Segment);
    const unsigned e = n_End(pco_Segment);
    // Tests the pair just before the start, just before the end, just after the end and just after
    // the start. With s = 6 these are items 4 and 5 before it, 7 and 8 after it. The bounds on s
    // and e keep the unsigned subtractions from wrapping.
    const bool b_Open = (s > 2 && b_ParagraphBreakParagraph(s - 2)) || (e > 2 && b_ParagraphBreakParagraph(e - 2)) ||
                        (e + 1 < n_Items && b_ParagraphBreakParagraph(e + 1)) || b_ParagraphBreakParagraph(s + 1);
    if (!b_Open)
      continue;
    // A side whose partner is missing is no unit.
    if (b_SetUnitOf(pco_Segment))
      return 1;
  }
  return 0;
}

// Folds the paragraphs of the open unit back into the head paragraph: inner breaks and paragraph
// items are deleted, their formatting passes to the sides, and the last one's space after passes
// to the head.
void CT_ClipboardContext::v_CloseSegments()
{
  const st_Words& so = so_Words();
  CT_RTF_Text* pco_Text = pco_GetText();
  auto* pco_Head = static_cast<CT_RTF_Paragraph*>(pco_Text->pco_GetParagraph());
  if (!pco_Head)
  {
    // A body that starts without paragraph words gets an empty marker, in
    // which the paragraphs of the open unit are merged.
    pco_Head = new CT_RTF_Paragraph;
    pco_Text->v_InTakeItem(1, pco_Head);
  }
  const CT_RTF_StyleSheet* pcco_Sheet = pco_GetNewHeader()->pco_GetStyleSheet();
  const CT_RTF_Style* pcco_Style =
    pcco_Sheet ? pcco_Sheet->pco_GetStyle(CT_RTF_Control::sh_GetControl("s"), pco_Head->i_GetValue()) : nullptr;
  int i_Hidden = 0;
  // The head loses \v unless its paragraph style itself carries \v. Without a style sheet or a
  // matching style it is removed.
  if (!pcco_Style || !pcco_Style->pcco_GetOnFormatting()->pcco_GetControls()->n_GetItem(so.h_V, &i_Hidden))
    pco_Head->pco_GetFormatting()->n_GiveItem(so.h_V, static_cast<int*>(nullptr));
  bool b_After = false;
  int i_After = 0;
  // The index advances only past items that stay. After a deletion the next item has moved to n,
  // and the count is read anew each round.
  for (unsigned n = pco_Head->n_GetTextItem() + 1; n <= pco_Text->n_GetItems();)
  {
    CT_RTF_Item* pco_Item = pco_Text->pco_AtGetItem(n);
    if (const auto* pcco_Position = pco_IsA<CT_RTF_Position>(pco_Item))
    {
      CT_RTF_CoarseSegment* pco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position);
      if (pco_Segment && pco_Segment->n_GetNumber() == 0 && pcco_Position->n_GetMarkPosition() == 1)
      {
        // At a main segment's start position n, a break at n + 1 puts the side's own paragraph
        // item at n + 2. Its formatting must be taken now, because the loop deletes that item two
        // steps later; a side without one uses the head's.
        const auto* pcco_Next = pco_IsA<CT_RTF_Paragraph>(pco_Text->pco_InGetItem(i(n) + 2));
        pco_Segment->v_SetFormatting((pcco_Next ? pcco_Next : pco_Head)->pco_GetFormatting());
      }
      ++n;
    }
    else if (auto* pco_Paragraph = pco_IsA<CT_RTF_Paragraph>(pco_Item))
    {
      // Assigned at every deleted paragraph, so only the last one decides: if it has no \sa, an
      // earlier value is dropped too.
      b_After = pco_Paragraph->pcco_GetContent()->b_GiveControl(so.h_SA, &i_After);
      pco_Text->v_DeleteItemsMarks(i(n), i(n));
    }
    else if (auto* pco_Break = pco_IsA<CT_RTF_SpecialItem>(pco_Item);
             pco_Break && pco_Break->eo_GetID() == CT_RTF_SpecialItem::es_ParagraphBreak)
    {
      // The break that ends the text stays, with the head's formatting and its own melted
      // together. Every other break is deleted, which joins the paragraphs.
      if (n == pco_Text->n_GetItems())
      {
        CT_RTF_Formatting o_Melted(pco_Head->pco_GetFormatting(), 0);
        o_Melted.v_Melt(pco_Break->pco_GetFormatting());
        pco_Break->pco_GetFormatting()->v_Set(&o_Melted, 0);
        ++n;
      }
      else
        pco_Text->v_DeleteItemsMarks(i(n), i(n));
    }
    else
    {
      if (pco_IsA<CT_RTF_Note>(pco_Item) || pco_IsA<CT_RTF_Annotation>(pco_Item))
        v_GiveBordersShading(pco_AsGroup(pco_Item)->pcco_GetContent());
      ++n;
    }
  }
  if (b_After)
  {
    auto* pco_Sa = new CT_RTF_ControlItem;
    pco_Sa->pco_GetControls()->v_AtTakeItem(0, so.h_SA, i_After);
    pco_Head->pcco_GetContent()->v_InTakeItem(0, pco_Sa);
    // The content was changed from outside, so the paragraph has to read it again to take the new
    // \sa into account.
    pco_Head->vv_SetContent(pco_Head->pcco_GetContent());
  }
  // Must come last: the loop still reads the head's formatting for the sides and for the final
  // break.
  pco_Head->pco_GetFormatting()->v_Set();
}

void CT_ClipboardContext::v_GiveBordersShading(CT_RTF_Text* pco_Text)
{
  // The writer boxes every paragraph of the text, not only the one at its
  // head: each one loses its box again, or the boxes pile up round after
  // round.
  for (unsigned n_Item = 1; n_Item <= pco_Text->n_GetItems(); ++n_Item)
    if (auto* pco_Paragraph = pco_IsA<CT_RTF_Paragraph>(pco_Text->pco_AtGetItem(n_Item)))
      sv_GiveBordersShading(pco_Paragraph);
}

void CT_ClipboardContext::sv_GiveBordersShading(CT_RTF_Paragraph* pco_Paragraph)
{
  // Removes the box, between-border and shading controls together with the linked controls that
  // follow them. For \box, link, link, other, link the first three go and the last two stay, since
  // the unlinked control ends the run. The run doesn't carry over from one control item to the
  // next.
  const st_Words& so = so_Words();
  CT_RTF_Text* pco_Content = pco_Paragraph->pcco_GetContent();
  for (unsigned n = 1; n <= pco_Content->n_GetItems(); ++n)
  {
    auto* pco_Item = pco_IsA<CT_RTF_ControlItem>(pco_Content->pco_AtGetItem(n));
    if (!pco_Item)
      continue;
    CT_RTF_Controls* pco_Controls = pco_Item->pco_GetControls();
    bool b_Dropping = false;
    for (unsigned m = 1; m <= pco_Controls->n_GetItems();)
    {
      unsigned h = 0;
      int i_Value = 0;
      pco_Controls->v_AtGetItem(m, &h, &i_Value);
      const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h);
      if (h == so.h_BOX || h == so.h_BRDRBTW || h == so.h_SHADING)
        b_Dropping = true;
      else if (!pcco || pcco->eo_GetBinding() != CT_RTF_Control::es_BindingLink)
        b_Dropping = false;
      if (b_Dropping)
        pco_Controls->v_AtGiveItem(m, nullptr, nullptr);
      else
        ++m;
    }
  }
}

// ---- closing the unit ----

void CT_ClipboardContext::vv_Close(unsigned n_SourceColor, unsigned n_TargetColor)
{
  // Three outcomes: with a colour given, the unit stays built and only the source's language is
  // set; with an empty target, the unit becomes virgin text again; otherwise both sides get their
  // final language and colour, and their formatting goes back to the items.
  const st_Words& so = so_Words();
  CT_RTF_CoarseSegment* pco_Source = pco_GetSource();
  CT_RTF_CoarseSegment* pco_Target = pco_GetTarget();
  if (!pco_Source || !pco_Target)
    return;
  CT_RTF_Formatting* pco_SourceFormatting = pco_Source->pco_GetFormatting();
  CT_RTF_Formatting* pco_TargetFormatting = pco_Target->pco_GetFormatting();
  if (n_SourceColor != 0 || n_TargetColor != 0)
  {
    pco_SourceFormatting->n_TakeItem(so.h_LANG, i_GetSourceDEFLANG(), nullptr);
    return;
  }
  // Nothing was translated, so the unit is undone: sub-segments go first, the source turns virgin
  // and the target is deleted. The unit is then cleared, as its target pointer would dangle.
  if (pco_Target->b_IsEmpty())
  {
    v_UntagSubSegments(pco_Source);
    pco_SourceFormatting->n_TakeItem(so.h_LANG, i_GetSourceDEFLANG(), nullptr);
    pco_Source->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
    delete pco_Target;
    v_SetUnit(nullptr, nullptr, 0);
    return;
  }
  pco_SourceFormatting->n_TakeItem(so.h_LANG, 1024, nullptr);
  pco_TargetFormatting->n_TakeItem(so.h_LANG, i_GetTargetDEFLANG(), nullptr);
  // The low ten bits of a Windows language number are its primary language: 1 is Arabic and 13
  // Hebrew, so 1037 gives 13. For these the left-to-right mark \ltrch is taken off the target.
  const unsigned n_Primary = static_cast<unsigned>(i_GetTargetDEFLANG()) & 0x3FF;
  if (n_Primary == 1 || n_Primary == 13)
    pco_TargetFormatting->n_GiveItem(so.h_LTRCH, static_cast<int*>(nullptr));
  if (n_GetSourceTextColor() != 0)
    pco_SourceFormatting->n_TakeItem(so.h_CF, i(n_GetSourceTextColor()), nullptr);
  if (n_GetExactTargetTextColor() != 0)
    pco_TargetFormatting->n_TakeItem(so.h_CF, i(n_GetExactTargetTextColor()), nullptr);
  CT_RTF_Text* pco_Text = pco_GetText();
  for (CT_RTF_CoarseSegment* pco : {pco_Source, pco_Target})
  {
    // The segment's formatting is put back on the items strictly between its positions, then
    // emptied so that it isn't written a second time at the segment's start.
    pco_Text->v_UnbuildExternalFormatting(i(n_Start(pco)) + 1, i(n_End(pco)) - 1, pco->pco_GetFormatting());
    pco->pco_GetFormatting()->v_Set();
  }
}

// ---- the RTF clipboard context ----

CT_RTFClipboardContext::CT_RTFClipboardContext() = default;

CT_RTFClipboardContext::~CT_RTFClipboardContext()
{
  v_ReleaseInput();
}

// The reader and the base class hold plain pointers to the input, so both are cleared before the
// object is destroyed. Calling it again without an input does no harm.
void CT_RTFClipboardContext::v_ReleaseInput()
{
  m_o_Reader.v_SetInput(nullptr);
  v_SetInput(nullptr);
  m_po_Input.reset();
}

// Back to the closed state. Emptying the paragraph text also deletes the position item it owns, so
// the pointer to it is merely forgotten afterwards, not handed to v_SetCurrent.
void CT_RTFClipboardContext::v_Reset()
{
  v_ReleaseInput();
  v_SetUnit(nullptr, nullptr, 0);
  m_o_Reader.pco_GetParagraphText()->v_Set();
  v_TakeCurrentPosition(nullptr);
  v_SetText(nullptr);
  v_SetState(es_Closed);
}

// Takes the given bytes, or the clipboard when the buffer is null, and reads the header only; the
// paragraph waits for vb_GetNextUnit. On failure the state stays closed, so later calls find
// nothing to do.
void CT_RTFClipboardContext::vv_Open(const CT_Buffer* pcco_Buffer)
{
  // The position belonged to the paragraph of an earlier request.
  v_Reset();
  CT_Buffer* pco_Buffer = pco_GetBuffer();
  if (pcco_Buffer)
  {
    pco_Buffer->v_Set(pcco_Buffer->pcv_GetData(), pcco_Buffer->n_GetSize(), 32);
    v_SetFromClipboard(false);
  }
  else
  {
    CT_Clipboard::sv_Get(pco_Buffer, sacc_Format);
    QLX_RETURN_IF_ERROR();
    v_SetFromClipboard(true);
  }
  // The input reads from the context's own buffer, which must stay unchanged until the input is
  // released.
  m_po_Input = std::make_unique<CT_MemoryInput>(pco_Buffer->pcv_GetData(), pco_Buffer->n_GetSize(), 0x8000);
  m_o_Reader.v_SetInput(m_po_Input.get());
  v_SetInput(m_po_Input.get());
  CT_RTF_Header* pco_Old = pco_GetOldHeader();
  // All five parts are emptied, so that no font, style or colour of an earlier request remains in
  // the tables.
  pco_Old->pco_GetText()->v_Set();
  pco_Old->pco_GetColorTable()->v_Set();
  pco_Old->pco_GetFontTable()->v_Set();
  pco_Old->pco_GetStyleSheet()->v_Set();
  pco_Old->pco_GetFileTable()->v_Set();
  m_o_Reader.b_ReadHeader(pco_Old);
  if (pco_Errors()->b_IsPending())
  {
    QLX_ADD_LOCATION();
    return v_ReleaseInput();
  }
  // The new header starts equal to the old one; it is the one written out on closing.
  pco_GetNewHeader()->v_Set(pco_Old);
  v_SetState(es_Opened);
}

bool CT_RTFClipboardContext::b_ReadParagraph()
{
  // Each parser starts at the scanner's level where the one before ended.
  CT_RTF_Text* pco_Document = m_o_Reader.pco_GetDocumentText();
  pco_Document->v_Set();
  m_o_Reader.v_SetUp(m_o_Reader.pco_GetDocumentParser(), -1, this);
  m_o_Reader.pco_GetDocumentParser()->b_Parse(pco_Document);
  QLX_RETURN_IF_ERROR(false);
  // Document and section preambles end up in one text.
  m_o_Reader.pco_GetSectionText()->v_Set();
  m_o_Reader.v_SetUp(m_o_Reader.pco_GetSectionParser(), -1, this);
  // The section parser fills the document text, not the section text, which is why vv_Emit passes
  // that one text and null after it.
  m_o_Reader.pco_GetSectionParser()->b_Parse(pco_Document);
  QLX_RETURN_IF_ERROR(false);
  CT_RTF_Text* pco_Paragraph = m_o_Reader.pco_GetParagraphText();
  pco_Paragraph->v_Set();
  CT_RTF_ParseParagraph* pco_Parser = m_o_Reader.pco_GetParagraphParser();
  m_o_Reader.v_SetUp(pco_Parser, -1, this);
  // A run of text longer than the whole paragraph may be is refused as it
  // is read, before it is decoded and copied whole.
  pco_Parser->v_SetStringBound(sn_MaxParagraphCharacters);
  // Every round adds to the same text, so all that the parser reads ends up as one paragraph text.
  // The checks below tell an error or a passed bound from the normal end.
  while (pco_Parser->b_Parse(pco_Paragraph))
  {
  }
  QLX_RETURN_IF_ERROR(false);
  // Passing the bound only stops the parser; the error is set here.
  if (pco_Parser->b_PassedStringBound())
  {
    sv_SetParagraphTooLong(false);
    QLX_ADD_LOCATION();
    return false;
  }
  return true;
}

// The first call after opening reads the paragraph and builds the unit at the cursor; later calls
// walk on from the current target. In the closed state it answers 0 without an error.
int CT_RTFClipboardContext::vb_GetNextUnit()
{
  if (eo_GetState() == es_Unit)
  {
    const int b = b_NextUnit(CT_RTF_CoarseSegment::es_None);
    QLX_RETURN_IF_ERROR(0);
    return b;
  }
  if (eo_GetState() != es_Opened)
    return 0;
  const bool b_Read = b_ReadParagraph();
  // Released whether or not the read succeeded: the parsed text lives in the reader and no longer
  // needs the input.
  v_ReleaseInput();
  if (!b_Read)
    return 0;
  v_SetText(m_o_Reader.pco_GetParagraphText());
  v_BuildParagraphs();
  QLX_RETURN_IF_ERROR(0);
  // Set only after a successful build, because closing writes back in this state alone.
  v_SetState(es_Unit);
  return 1;
}

void CT_RTFClipboardContext::vv_Close(unsigned n_SourceColor, unsigned n_TargetColor)
{
  // Without a unit (a failed open or read) there is nothing to write back.
  if (eo_GetState() == es_Unit && pco_GetSource() && pco_GetTarget())
  {
    // May turn an empty unit back into virgin text and clear it. The paragraph is still written,
    // since the test for a unit came before.
    CT_ClipboardContext::vv_Close(n_SourceColor, n_TargetColor);
    const CT_RTF_Text* pcco_Paragraph = m_o_Reader.pco_GetParagraphText();
    vv_Emit(pcco_Paragraph, 1, pcco_Paragraph->n_GetItems(), pco_GetCurrentPosition(), n_SourceColor, n_TargetColor);
  }
  v_Reset();
}

void CT_RTFClipboardContext::vv_Emit(const CT_RTF_Text* pcco_Text, unsigned n_From, unsigned n_To,
                                     CT_RTF_Position* pco_Position, unsigned n_SourceColor, unsigned n_TargetColor)
{
  // With an error pending nothing is written, and the clipboard or file stays as it was.
  QLX_RETURN_IF_ERROR();
  const CT_WinFile* pcco_File = pcco_GetOutputFile();
  std::unique_ptr<CT_Output> po_Output;
  if (pcco_File)
  {
    auto po_File = std::make_unique<CT_FileOutput>(pcco_File->o_GetSystemPath(), CT_FileOutput::et_CreateNew);
    if (!po_File->vb_Open())
      return;
    po_Output = std::move(po_File);
  }
  else
    po_Output = std::make_unique<CT_MemoryOutput>();
  // File and memory output share one writer, so the bytes are produced the same way for both
  // targets.
  CT_RTF_EmitClipboard(*po_Output)
    .v_Emit(pco_GetNewHeader(), m_o_Reader.pcco_GetDocumentText(), nullptr, pcco_Text, n_From, n_To, pco_Position,
            n_SourceColor, n_TargetColor, pcco_GetTagFormatting());
  // Closed before the error check, so that an error raised while closing is caught by it.
  if (pcco_File)
    static_cast<CT_FileOutput*>(po_Output.get())->vv_Close();
  QLX_RETURN_IF_ERROR();
  // The clipboard is replaced only after the whole text was written without an error; a failed
  // write leaves its old content.
  if (!pcco_File)
    CT_Clipboard::sv_Set(static_cast<CT_MemoryOutput*>(po_Output.get())->pcco_GetBuffer(), sacc_Format);
  QLX_RETURN_IF_ERROR();
}

// The text context: the unit walk, cutting units from virgin text,
// sub-segments, external formattings and bookmarks (TextContext.h).
#include "Foundation/Text/RTF/Contexts/TextContext.h"

#include "Foundation/Text/RTF/Segment/BuildFine.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Contexts/TextContextInt.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <initializer_list>

using namespace text_context;

namespace
{
// Finds the next unit after the current target and makes one where the text is still virgin.
// b_NextUnit walks the marks: an existing source is paired with the target beside it, while a
// virgin segment goes through b_CutUnit, which finds its sentences, and v_TagSentence, which
// replaces it by virgin, source, target and virgin. Both ways pass through v_SetUnit and then
// v_BuildExternalFormattings. Item indices shift with each inserted position, so they are looked
// up again after an insertion. The bookmark methods work on half-open ranges and adjust the
// caller's bounds.
bool sb_IsSubSegmentGroup(const CT_RTF_Item* pcco_Item)
{
  return pco_IsA<const CT_RTF_IndexEntry>(pcco_Item) || pco_IsA<const CT_RTF_ContentsEntry>(pcco_Item) ||
         pco_IsA<const CT_RTF_Annotation>(pcco_Item) || pco_IsA<const CT_RTF_Note>(pcco_Item);
}

// A string item made of blanks only (at least one).
bool sb_IsBlanks(const CT_RTF_Item* pcco_Item)
{
  const auto* pcco = pco_IsA<const CT_RTF_StringItem>(pcco_Item);
  if (!pcco)
    return false;
  const std::u16string_view o = pcco->pco_GetString()->o_GetText();
  // The test for empty is needed because find_first_not_of returns npos for an empty string too.
  return !o.empty() && o.find_first_not_of(u' ') == std::u16string_view::npos;
}
}  // namespace

// ---- segments ----

bool CT_TextContext::sb_CheckParagraphSize(const CT_RTF_Text* pcco_Text, unsigned n_First, unsigned n_Last,
                                           const CT_UString* pcco_Stops)
{
  // An end is a tab, a stop character, or an item that is neither string, special item, position
  // nor unit. A special item counts as one character; positions and units count as nothing. With
  // '.' among the stops, "One.", a tab and "Two" in one string give 8 characters and 2 ends.
  const std::u16string_view o_Stops = pcco_Stops->o_GetText();
  uint64_t n_Characters = 0;
  uint64_t n_Ends = 0;
  // The range excludes n_Last and is also cut off at the last item of the text.
  for (unsigned n = n_First; n < n_Last && n <= pcco_Text->n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = pcco_Text->pco_AtGetItem(n);
    if (const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco))
    {
      const std::u16string_view o = pcco_String->pco_GetString()->o_GetText();
      n_Characters += o.size();
      // Scanning stops once a limit is passed, so the counts then show only that it was exceeded,
      // not by how much.
      for (size_t n_At = 0;
           n_At < o.size() && n_Ends <= sn_MaxParagraphEnds && n_Characters <= sn_MaxParagraphCharacters; ++n_At)
        if (o[n_At] == u'\t' || o_Stops.find(o[n_At]) != std::u16string_view::npos)
          ++n_Ends;
    }
    else if (pco_IsA<const CT_RTF_SpecialItem>(pcco))
      ++n_Characters;
    else if (!pco_IsA<const CT_RTF_Position>(pcco) && !pcco->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
      ++n_Ends;
    if (n_Characters > sn_MaxParagraphCharacters || n_Ends > sn_MaxParagraphEnds)
    {
      // A string that breaks the character limit is not scanned for ends, so the character message
      // wins whenever that limit is broken.
      sv_SetParagraphTooLong(n_Characters <= sn_MaxParagraphCharacters);
      QLX_ADD_LOCATION();
      return false;
    }
  }
  return true;
}

void CT_TextContext::sv_SetParagraphTooLong(bool b_Ends)
{
  if (b_Ends)
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      sn_ParagraphTooLong, u"paragraph too long: more than %u places where a sentence may end", sn_MaxParagraphEnds);
  else
    CT_ErrorManager::spco_ErrorManager->v_SetError(sn_ParagraphTooLong, u"paragraph too long: more than %u characters",
                                                   sn_MaxParagraphCharacters);
}

// Relies on a source's end and its target's start being neighbouring positions: from a source it
// looks forward from position 2, from a target backward from position 1. Null for other types, or
// when the neighbour belongs to no coarse segment.
CT_RTF_CoarseSegment* CT_TextContext::pco_GetMatchingCoarseSegment(const CT_RTF_CoarseSegment* pcco_Segment) const
{
  const CT_RTF_Position* pcco_Next = nullptr;
  if (pcco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Source)
    pcco_Next = m_pco_Text->pco_OfGetPosition(1, pcco_Segment->pco_AtGetPosition(2));
  else if (pcco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Target)
    pcco_Next = m_pco_Text->pco_OfGetPosition(-1, pcco_Segment->pco_AtGetPosition(1));
  return pcco_Next && pcco_Next->pco_GetMark() ? pco_IsA<CT_RTF_CoarseSegment>(pcco_Next->pco_GetMark()) : nullptr;
}

bool CT_TextContext::b_SetUnitOf(CT_RTF_CoarseSegment* pco_Segment)
{
  CT_RTF_CoarseSegment* pco_Other = pco_GetMatchingCoarseSegment(pco_Segment);
  if (!pco_Other)
    return false;
  // v_SetUnit takes the source first, so the pair is swapped when the caller passed a target.
  if (pco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Source)
    v_SetUnit(pco_Segment, pco_Other, 0);
  else
    v_SetUnit(pco_Other, pco_Segment, 0);
  return true;
}

CT_RTF_CoarseSegment* CT_TextContext::pco_CreateCoarseSegment(unsigned n_First, unsigned n_Last)
{
  auto* pco = new CT_RTF_CoarseSegment;
  v_CreateMarkPositions(pco, n_First, n_Last);
  return pco;
}

// Encloses the items n_First to n_Last, both included, between two new positions. For 3 to 5 the
// end goes in at 6 and the start at 3, which leaves the start at 3, the items at 4 to 6 and the
// end at 7. With n_Last one less than n_First the mark is empty and its positions are adjacent.
void CT_TextContext::v_CreateMarkPositions(CT_RTF_Mark* pco_Mark, unsigned n_First, unsigned n_Last)
{
  // The end goes in first, so `first` still names the same item.
  auto* pco_End = new CT_RTF_Position;
  m_pco_Text->v_InTakeItem(i(n_Last + 1), pco_End);
  pco_Mark->v_AtTakePosition(2, pco_End);
  auto* pco_Start = new CT_RTF_Position;
  m_pco_Text->v_InTakeItem(i(n_First), pco_Start);
  pco_Mark->v_AtTakePosition(1, pco_Start);
}

CT_RTF_CoarseSegment* CT_TextContext::pco_GetVirginAfterTarget() const
{
  for (CT_RTF_Mark* pco = m_pco_Text->pco_OfGetMark(1, m_pco_Target); pco; pco = m_pco_Text->pco_OfGetMark(1, pco))
  {
    auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco);
    // Sub-segments carry a number above 0 and are passed over; the first unnumbered coarse segment
    // decides the result, even if it is not virgin.
    if (!pco_Segment || pco_Segment->n_GetNumber() != 0)
      continue;
    return pco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Virgin ? pco_Segment : nullptr;
  }
  return nullptr;
}

// Null means either a pending error or no sentence; the caller has to check the error to tell them
// apart.
CT_RTF_FineSegment* CT_TextContext::pco_BuildSentences(CT_RTF_CoarseSegment* pco_Segment, CT_RTF_Item* pco_Cursor)
{
  CT_RTF_BuildFineSegments o_Build;
  o_Build.v_SetDEFLANG(m_i_SourceLanguage);
  o_Build.v_SetStopCharacters(m_o_Segmentator.pcco_GetStopCharacters());
  CT_RTF_FineSegment* pco = o_Build.pco_Build(m_pco_Text, pco_Cursor, pco_Segment);
  QLX_RETURN_IF_ERROR(nullptr);
  return pco;
}

// ---- the walk ----

int CT_TextContext::b_NextUnit(CT_RTF_CoarseSegment::et_Type eo_Type)
{
  // The source being left takes this language into its formatting before the walk moves on to
  // another unit.
  if (m_pco_Source)
    m_pco_Source->pco_GetFormatting()->n_TakeItem(so_Words().h_LANG, 1024, nullptr);
  bool b_Found = false;
  for (CT_RTF_Mark* pco = m_pco_Text->pco_OfGetMark(1, m_pco_Target); pco && !b_Found;
       pco = m_pco_Text->pco_OfGetMark(1, pco))
  {
    auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco);
    // es_None accepts every type here; the tests below then let only sources and virgin segments
    // through.
    if (!pco_Segment || pco_Segment->n_GetNumber() != 0 ||
        (eo_Type != CT_RTF_CoarseSegment::es_None && pco_Segment->eo_GetType() != eo_Type))
      continue;
    if (pco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Source)
    {
      // A source always has its target; a text that lost it has no unit here.
      if (CT_RTF_CoarseSegment* pco_Target = pco_GetMatchingCoarseSegment(pco_Segment))
      {
        v_SetUnit(pco_Segment, pco_Target, 0);
        b_Found = true;
      }
      continue;
    }
    if (pco_Segment->eo_GetType() != CT_RTF_CoarseSegment::es_Virgin)
      continue;
    // Cutting deletes the virgin segment: the walk ends with it.
    if (b_CutUnit(pco_Segment))
    {
      b_Found = true;
      break;
    }
    // b_CutUnit returns false both for a segment with nothing to cut and for a failure; only the
    // failure ends the walk.
    QLX_RETURN_IF_ERROR(0);
  }
  // After a successful cut this pointer names a deleted segment, so it must not outlive the walk.
  m_pco_Virgin = nullptr;
  if (!b_Found)
    return 0;
  v_BuildExternalFormattings(1);
  if (!m_b_VirginSource)
    m_pco_Source->pco_GetFormatting()->n_GiveItem(so_Words().h_V, static_cast<int*>(nullptr));
  return 1;
}

// Returns false without touching the text's segments when there is no unit to cut. On success the
// virgin segment passed in no longer exists.
bool CT_TextContext::b_CutUnit(CT_RTF_CoarseSegment* pco_Virgin)
{
  const unsigned n_VirginStart = n_Start(pco_Virgin);
  // An end two places after the start means a single item between them: with the start at 10 and
  // the end at 12, only item 11 is tested for blanks.
  if (n_End(pco_Virgin) == n_VirginStart + 2 && sb_IsBlanks(m_pco_Text->pco_AtGetItem(n_VirginStart + 1)))
    return false;
  v_SetCurrent(m_pco_Text, n_VirginStart + 1);
  m_pco_Virgin = pco_Virgin;
  CT_RTF_Mark* pco_Next = m_pco_Text->pco_OfGetMark(1, pco_Virgin);
  // Sentences already built for this segment show up as a fine segment right after its start mark
  // and are reused; otherwise they are built now.
  CT_RTF_FineSegment* pco_First = pco_Next ? pco_IsA<CT_RTF_FineSegment>(pco_Next) : nullptr;
  if (!pco_First)
    pco_First = pco_BuildSentences(pco_Virgin, m_pco_Current);
  if (!pco_First)
    return false;
  v_SetCurrent(m_pco_Text, n_Start(pco_First) + 1);
  // The first sentence is passed by address because the segmentator may choose another one, so the
  // members are set only afterwards.
  CT_RTF_FineSegment* pco_Last = m_o_Segmentator.pco_DetermineSegment(&pco_First, 0);
  if (!pco_Last)
    return false;
  m_pco_FirstSentence = pco_First;
  m_pco_LastSentence = pco_Last;
  v_TagSentence();
  return true;
}

// Splits the virgin segment around the chosen sentences. Say it starts at 10 and ends at 16, with
// one sentence from 11 to 15 and no sub-segments: the source first lands at 11 to 17 and the
// target at 18 and 19. The empty segment before then takes 11 and 12 and moves both up by two, to
// 13 to 19 and 20 to 21, and the empty one after takes 22 and 23.
void CT_TextContext::v_TagSentence()
{
  CT_RTF_CoarseSegment* pco_Virgin = m_pco_Virgin;
  CT_RTF_CoarseSegment* pco_Source = pco_CreateCoarseSegment(n_Start(m_pco_FirstSentence), n_End(m_pco_LastSentence));
  pco_Source->v_SetType(CT_RTF_CoarseSegment::es_Source);
  v_TagSubSegments(pco_Source);
  // The range is empty on purpose: a target starts without text, directly behind the source's end,
  // where pco_GetMatchingCoarseSegment looks for it.
  CT_RTF_CoarseSegment* pco_Target = pco_CreateCoarseSegment(n_End(pco_Source) + 1, n_End(pco_Source));
  pco_Target->v_SetType(CT_RTF_CoarseSegment::es_Target);
  CT_RTF_CoarseSegment* pco_Before = pco_CreateCoarseSegment(n_Start(pco_Virgin) + 1, n_Start(pco_Source) - 1);
  pco_Before->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  CT_RTF_CoarseSegment* pco_After = pco_CreateCoarseSegment(n_End(pco_Target) + 1, n_End(pco_Virgin) - 1);
  pco_After->v_SetType(CT_RTF_CoarseSegment::es_Virgin);
  // This must precede the delete, as the formatting is read from the virgin segment. The target is
  // left out because v_BuildExternalFormattings gives it its formatting.
  for (CT_RTF_CoarseSegment* pco : {pco_Before, pco_Source, pco_After})
    pco->v_SetFormatting(pco_Virgin->pco_GetFormatting());
  delete pco_Virgin;
  v_SetUnit(pco_Source, pco_Target, 1);
}

// Wraps each index entry, contents entry, annotation and note inside the segment in a sub-segment
// of the same type, numbered from 1. The segment's end is looked up on each pass because every
// wrap moves it by two.
void CT_TextContext::v_TagSubSegments(CT_RTF_CoarseSegment* pco_Main)
{
  unsigned n_Number = 0;
  unsigned n_Others = 0;
  CT_RTF_CoarseSegment* pco_Made = nullptr;
  for (unsigned n = n_Start(pco_Main) + 1; n < n_End(pco_Main); ++n)
  {
    const CT_RTF_Item* pcco = m_pco_Text->pco_AtGetItem(n);
    if (sb_IsSubSegmentGroup(pcco))
    {
      pco_Made = pco_CreateCoarseSegment(n, n);
      pco_Made->v_SetType(pco_Main->eo_GetType());
      pco_Made->v_SetNumber(++n_Number);
      n += 2;  // the group now stands between the two new positions
    }
    else if (!pco_IsA<const CT_RTF_Position>(pcco))
      ++n_Others;
  }
  // A segment that holds one such group and otherwise only positions is already that group's
  // segment, so the extra sub-segment is dropped.
  if (n_Others == 0 && n_Number == 1)
    delete pco_Made;
}

// Deletes the numbered segments that follow the main one, up to the next unnumbered coarse
// segment. The search restarts from the last mark kept, since a deleted one cannot serve as a
// starting point; other marks are stepped over.
void CT_TextContext::v_UntagSubSegments(CT_RTF_CoarseSegment* pco_Main)
{
  CT_RTF_Text* pco_Text = pco_Main->pco_GetText();
  const CT_RTF_Mark* pcco_From = pco_Main;
  while (CT_RTF_Mark* pco = pco_Text->pco_OfGetMark(1, pcco_From))
  {
    auto* pco_Segment = pco_IsA<CT_RTF_CoarseSegment>(pco);
    if (!pco_Segment)
    {
      pcco_From = pco;
      continue;
    }
    if (pco_Segment->n_GetNumber() == 0)
      break;
    delete pco_Segment;
  }
}

// ---- external formattings ----

void CT_TextContext::v_BuildExternalFormattings(int b_Keep)
{
  const st_Words& so = so_Words();
  CT_RTF_CoarseSegment* pco_Source = m_pco_Source;
  CT_RTF_CoarseSegment* pco_Target = m_pco_Target;
  const int i_SourceStart = i(n_Start(pco_Source));
  // A source that starts at item 1 has nothing before it to look up, so the empty formatting
  // stands in for the paragraph's.
  const auto* pcco_Paragraph =
    i_SourceStart > 1 ? static_cast<const CT_RTF_Paragraph*>(m_pco_Text->pco_GetParagraphAt(i_SourceStart - 1))
                      : nullptr;
  const CT_RTF_Formatting o_Empty;
  const CT_RTF_Formatting* pcco_ParagraphFormatting = pcco_Paragraph ? pcco_Paragraph->pco_GetFormatting() : &o_Empty;
  CT_RTF_Formatting* pco_SourceFormatting = pco_Source->pco_GetFormatting();
  if (!b_Keep)
    pco_Source->v_SetFormatting(pcco_ParagraphFormatting);
  // The source colour is in the formatting only while the external formatting is built, and is
  // given out again below. A colour of 0 means none is set.
  if (!m_b_VirginSource && m_n_SourceColor != 0)
    pco_SourceFormatting->n_TakeItem(so.h_CF, i(m_n_SourceColor), nullptr);
  m_pco_Text->v_BuildExternalFormatting(i_SourceStart + 1, i(n_End(pco_Source)) - 1, pco_SourceFormatting);
  // A freshly cut unit has an empty target, so it starts from the source's formatting and differs
  // only in language.
  if (m_b_VirginSource)
  {
    pco_Target->v_SetFormatting(pco_SourceFormatting);
    pco_Target->pco_GetFormatting()->n_TakeItem(so.h_LANG, m_i_TargetLanguage, nullptr);
    return;
  }
  if (m_n_SourceColor != 0)
    pco_SourceFormatting->n_GiveItem(so.h_CF, static_cast<int*>(nullptr));
  // Without b_Keep both segments start again from the paragraph's formatting, and the language
  // mark is removed from the source's items.
  if (!b_Keep)
  {
    m_pco_Text->b_GiveFormatting(i_SourceStart, i(n_End(pco_Source)), so.h_LANG, 1024);
    pco_Target->v_SetFormatting(pcco_ParagraphFormatting);
  }
  const int i_TargetStart = i(n_Start(pco_Target));
  const int i_TargetEnd = i(n_End(pco_Target));
  // Adjacent positions mean an empty target, and an end two places on means one item. Neither an
  // empty target nor a lone item without formatting has anything to work out.
  if (i_TargetEnd == i_TargetStart + 1)
    return;
  if (i_TargetEnd == i_TargetStart + 2 &&
      !m_pco_Text->pco_AtGetItem(i_TargetStart + 1)->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()))
    return;
  // The match colours are removed from the target's items first, so that they do not enter its
  // external formatting.
  for (unsigned n_Colour : {m_n_ExactColor, m_n_FuzzyColor})
    if (n_Colour != 0)
      m_pco_Text->b_GiveFormatting(i_TargetStart + 1, i_TargetEnd - 1, so.h_CF, i(n_Colour));
  m_pco_Text->v_BuildExternalFormatting(i_TargetStart + 1, i_TargetEnd - 1, pco_Target->pco_GetFormatting());
}

// ---- bookmarks ----

CT_TextContext::et_Bookmark CT_TextContext::eo_IsBookmark(const CT_RTF_Item* pcco_Item) const
{
  const auto* pcco = static_cast<const CT_RTF_Group*>(pcco_Item->vpv_IsKindOf(CT_RTF_Group::spcco_GetType()));
  if (!pcco)
    return es_NoBookmark;
  const st_Words& so = so_Words();
  // A group without a control word has handle 0; testing for it keeps such a group from matching a
  // word whose own handle is 0.
  const unsigned h = pcco->h_GetControl();
  if (h != 0 && (h == so.h_BKMKSTART || h == so.h_ATRFSTART))
    return es_BookmarkStart;
  if (h != 0 && (h == so.h_BKMKEND || h == so.h_ATRFEND))
    return es_BookmarkEnd;
  return es_NoBookmark;
}

void CT_TextContext::v_ZapBookmarks(CT_RTF_Text* pco_Text, unsigned* pn_First, unsigned* pn_Last)
{
  // Going backwards keeps the indices still to be visited valid after a deletion. n_Last shrinks
  // by one for each group removed.
  for (unsigned n = *pn_Last; n-- > *pn_First;)
    if (eo_IsBookmark(pco_Text->pco_AtGetItem(n)) != es_NoBookmark)
    {
      pco_Text->v_DeleteItemsMarks(i(n), i(n));
      --*pn_Last;
    }
}

void CT_TextContext::v_SkipMoveBookmarks(CT_RTF_Text* pco_Text, unsigned* pn_First, unsigned* pn_Last)
{
  unsigned& n_First = *pn_First;
  unsigned& n_Last = *pn_Last;
  while (n_First < n_Last && (pco_IsA<CT_RTF_Paragraph>(pco_Text->pco_AtGetItem(n_First)) ||
                              eo_IsBookmark(pco_Text->pco_AtGetItem(n_First)) != es_NoBookmark))
    ++n_First;
  // The trailing cut leaves at least one item in a range that still has one; the leading skip may
  // empty it.
  while (n_Last > n_First + 1 && eo_IsBookmark(pco_Text->pco_AtGetItem(n_Last - 1)) != es_NoBookmark)
    --n_Last;
  // Inside: starts go before the range (its first item moves up), ends
  // after it (its last item moves down).
  unsigned n = n_Last;
  while (n > n_First)
  {
    const et_Bookmark eo = eo_IsBookmark(pco_Text->pco_AtGetItem(n - 1));
    if (eo == es_BookmarkStart)
    {
      // In the range 5 to 10 (10 excluded), a start at 7 moves to 5, items 5 and 6 become 6 and 7,
      // and the range then begins at 6.
      pco_Text->v_InMoveItems(i(n_First), i(n - 1), i(n - 1), pco_Text);
      ++n_First;  // the item before it now stands at n - 1: looked at next
    }
    else if (eo == es_BookmarkEnd)
    {
      // An end at 7 in the same range is put in before 10: items 8 and 9 drop to 7 and 8, and the
      // end stands at 9, the new excluded bound.
      pco_Text->v_InMoveItems(i(n_Last), i(n - 1), i(n - 1), pco_Text);
      --n_Last;
      --n;
    }
    else
      --n;
  }
}

// CT_RTF_Segmentator: which fine segment ends the sentence (Segmentator.h).
//
// The walk goes from piece to piece (fine segments, in mark order) and
// never across a coarse sub-segment, so a sentence stays inside the
// sub-segment or main segment it starts in. Counts accumulate from the
// sentence's start: the characters of every piece plus its stop (a tab or
// the paragraph end is no character of the sentence) plus the white space
// between pieces, and the words of every piece. At each piece the end
// rules are tried from the last to the first; the first that holds ends the
// sentence unless a skip rule holds too.
//
// Group pieces steer the walk: an EXTERNAL group ends the sentence before
// it (and one in mid-sentence starts a new sentence after it), TAG, POPUP
// and JUMP groups stick to the sentence around them, and a sentence wrapped
// in exactly one pair of TAG groups comes back without them.
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
#include "Foundation/Text/RTF/Model/Field.h"
#include "Foundation/Text/RTF/Segment/FineSegment.h"
#include "Foundation/Text/RTF/Model/Note.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Foundation/Text/RTF/Model/Unit.h"

#include <string_view>

namespace
{
using st_Properties = CT_RTF_FineSegment::st_StopProperties;

const st_Properties& so_Properties(const CT_RTF_FineSegment* pcco)
{
  return *pcco->pso_GetStopProperties();
}

bool sb_HasWhiteAfter(const CT_RTF_FineSegment* pcco)
{
  return so_Properties(pcco).n_BlanksAfter != 0 || so_Properties(pcco).n_TabsAfter != 0;
}

bool sb_HasFlag(const CT_RTF_FineSegment* pcco, uint32_t n_Flag)
{
  return pcco && (so_Properties(pcco).n_GroupFlags & n_Flag) != 0;
}

// The piece after (1) or before (-1) the given one; null at a coarse
// sub-segment boundary or when the marks run out.
CT_RTF_FineSegment* pco_GetNextFineSegment(int i_Direction, const CT_RTF_FineSegment* pcco_Segment)
{
  const CT_RTF_Text* pcco_Text = pcco_Segment ? pcco_Segment->pco_GetText() : nullptr;
  if (!pcco_Text)
    return nullptr;
  for (CT_RTF_Mark* pco = pcco_Text->pco_OfGetMark(i_Direction, pcco_Segment); pco;
       pco = pcco_Text->pco_OfGetMark(i_Direction, pco))
  {
    if (pco->vpv_IsA(CT_RTF_FineSegment::spcco_GetType()))
      return static_cast<CT_RTF_FineSegment*>(pco);
    if (pco->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType()) &&
        static_cast<CT_RTF_CoarseSegment*>(pco)->n_GetNumber() != 0)
      return nullptr;
  }
  return nullptr;
}

// The item indexes of a piece's two positions.
void sv_GetRange(const CT_RTF_FineSegment* pcco, unsigned* pn_Start, unsigned* pn_End)
{
  *pn_Start = pcco->n_InGetPosition(1);
  *pn_End = pcco->n_InGetPosition(2);
}

// The first item of the piece that is not a position; null when none.
CT_RTF_Item* spco_FirstItem(const CT_RTF_FineSegment* pcco)
{
  unsigned n_Start, n_End;
  sv_GetRange(pcco, &n_Start, &n_End);
  const CT_RTF_Text* pcco_Text = pcco->pco_GetText();
  for (unsigned n = n_Start + 1; pcco_Text && n < n_End; ++n)
  {
    CT_RTF_Item* pco = pcco_Text->pco_AtGetItem(n);
    if (!pco->vpv_IsA(CT_RTF_Position::spcco_GetType()))
      return pco;
  }
  return nullptr;
}

// A note whose reference is a real mark (one item, or a section and one
// item, and not one of the non-translatable footnote marks) and that has a
// body.
bool sb_IsTranslatableNote(const CT_RTF_Note* pcco_Note)
{
  const CT_RTF_Text* pcco_Reference = pcco_Note->pcco_GetTextReference();
  const unsigned n_Items = pcco_Reference->n_GetItems();
  if (n_Items != 1 && !(n_Items == 2 && pcco_Reference->pco_AtGetItem(1)->vpv_IsA(CT_RTF_Section::spcco_GetType())))
    return false;
  unsigned n_From = 0, n_To = 0;
  pcco_Note->pcco_GetBodyContent(&n_From, &n_To);
  if (n_To < n_From)
    return false;
  const CT_RTF_Item* pcco_Last = pcco_Reference->pco_AtGetItem(n_Items);
  if (pcco_Last->vpv_IsA(CT_RTF_SpecialItem::spcco_GetType()))
    return true;
  const auto* pcco_String = pco_IsA<const CT_RTF_StringItem>(pcco_Last);
  return pcco_String && CT_RTF_Segmentator::sco_NonTranslatable.vn_Find(*pcco_String->pco_GetString()) == -1;
}

// An entry, an annotation or a translatable note with content: a sentence
// of its own.
bool sb_IsSentenceOfItsOwn(const CT_RTF_Item* pcco_Item)
{
  const bool b_Qualifies = pcco_Item->vpv_IsA(CT_RTF_IndexEntry::spcco_GetType()) ||
                           pcco_Item->vpv_IsA(CT_RTF_ContentsEntry::spcco_GetType()) ||
                           pcco_Item->vpv_IsA(CT_RTF_Annotation::spcco_GetType()) ||
                           (pcco_Item->vpv_IsA(CT_RTF_Note::spcco_GetType()) &&
                            sb_IsTranslatableNote(static_cast<const CT_RTF_Note*>(pcco_Item)));
  return b_Qualifies && static_cast<const CT_RTF_Group*>(pcco_Item)->pcco_GetContent()->n_GetItems() > 0;
}

// A comment, or the mark that ends the text a comment is anchored to: no
// part of the sentence around it.
bool sb_IsCommentPiece(const CT_RTF_FineSegment* pcco)
{
  static const unsigned sh_RangeEnd = CT_RTF_Control::sh_GetControl("atrfend");
  const CT_RTF_Item* pcco_Item = pcco ? spco_FirstItem(pcco) : nullptr;
  if (!pcco_Item)
    return false;
  if (pcco_Item->vpv_IsA(CT_RTF_Annotation::spcco_GetType()))
    return true;
  const auto* pcco_Group = pco_IsA<const CT_RTF_Group>(pcco_Item);
  return pcco_Group && pcco_Group->h_GetControl() == sh_RangeEnd;
}

// The last of the comment pieces right after the piece; null when none
// follows.
CT_RTF_FineSegment* spco_LastCommentAfter(const CT_RTF_FineSegment* pcco)
{
  CT_RTF_FineSegment* pco_Last = nullptr;
  for (CT_RTF_FineSegment* pco = pco_GetNextFineSegment(1, pcco); sb_IsCommentPiece(pco);
       pco = pco_GetNextFineSegment(1, pco))
    pco_Last = pco;
  return pco_Last;
}

// A hyperlink field that shows a text.
bool sb_IsHyperlinkWithResult(const CT_RTF_Item* pcco_Item)
{
  const auto* pcco_Field = pco_IsA<const CT_RTF_Field>(pcco_Item);
  unsigned n_From = 0, n_To = 0;
  return pcco_Field && std::string_view(pcco_Field->qccz_GetID()) == "HYPERLINK" &&
         pcco_Field->pcco_GetResult(&n_From, &n_To) != nullptr;
}

// A TAG-like piece (value bit 1) stands on its own unless the next piece
// holds a note and a group follows after it.
bool sb_TagStartsSentence(const CT_RTF_FineSegment* pcco_Next)
{
  unsigned n_Start, n_End;
  sv_GetRange(pcco_Next, &n_Start, &n_End);
  const CT_RTF_Text* pcco_Text = pcco_Next->pco_GetText();
  const bool b_HoldsNote =
    n_End > n_Start + 1 && pcco_Text->pco_InGetItem(static_cast<int>(n_Start + 1), static_cast<int>(n_End - 1), 1,
                                                    {CT_RTF_Note::spcco_GetType()});
  const bool b_GroupFollows =
    pcco_Text->pco_OfGetItem(1, pcco_Next->pco_AtGetPosition(2), 0, {CT_RTF_Group::spcco_GetType()}) != nullptr;
  return !b_HoldsNote || !b_GroupFollows;
}

// Takes a pair of TAG pieces off a sentence wrapped in them (only when
// exactly two TAG groups were counted). Answers the new last piece.
CT_RTF_FineSegment* spco_StripTags(unsigned n_Tags, CT_RTF_FineSegment** ppco_First, CT_RTF_FineSegment* pco_Last)
{
  if (n_Tags != 2 || !pco_Last || pco_Last == *ppco_First)
    return pco_Last;
  // The empty paragraph-end piece does not count as the closing tag's place.
  if (so_Properties(pco_Last).u_StopCharacter == u'\n')
    if (CT_RTF_FineSegment* pco = pco_GetNextFineSegment(-1, pco_Last))
      pco_Last = pco;
  if (pco_Last != *ppco_First && sb_HasFlag(*ppco_First, CT_RTF_FineSegment::ef_Tag) &&
      sb_HasFlag(pco_Last, CT_RTF_FineSegment::ef_Tag))
  {
    CT_RTF_FineSegment* pco_NewFirst = pco_GetNextFineSegment(1, *ppco_First);
    CT_RTF_FineSegment* pco_NewLast = pco_GetNextFineSegment(-1, pco_Last);
    // Only a pair of tags around something: two tags alone stay a sentence.
    if (pco_NewFirst && pco_NewLast && pco_NewFirst != pco_Last)
    {
      *ppco_First = pco_NewFirst;
      pco_Last = pco_NewLast;
    }
  }
  return pco_Last;
}

}  // namespace

CT_RTF_FineSegment* CT_RTF_Segmentator::pco_DetermineSegment(CT_RTF_FineSegment** ppco_First, int i_PullPreceding) const
{
  // An EXTERNAL group in mid-sentence starts the sentence anew after it:
  // the outer loop restarts there (without pulling preceding pieces).
  for (;;)
  {
    if (!*ppco_First)
      return nullptr;
    unsigned n_Characters = 0;
    unsigned n_Words = 0;
    unsigned n_Tags = 0;

    // 1. A start with text: pieces without characters or words are passed
    //    over, unless they hold a sentence of their own.
    while (so_Properties(*ppco_First).n_Characters == 0 || so_Properties(*ppco_First).n_Words == 0)
    {
      if (const CT_RTF_Item* pcco_Item = spco_FirstItem(*ppco_First))
      {
        if (sb_IsHyperlinkWithResult(pcco_Item))
        {
          n_Characters = 1;
          n_Words = 1;
          break;
        }
        if (sb_IsSentenceOfItsOwn(pcco_Item))
          return *ppco_First;
      }
      CT_RTF_FineSegment* pco_Next = pco_GetNextFineSegment(1, *ppco_First);
      if (sb_HasFlag(*ppco_First, CT_RTF_FineSegment::ef_ValueBit1))
      {
        if (!pco_Next)
          return nullptr;
        if (sb_TagStartsSentence(pco_Next))
          break;
      }
      if (!pco_Next)
        return nullptr;
      *ppco_First = pco_Next;
    }

    // 2. A lone "word." start is no guessed abbreviation when the chain
    //    does not go on.
    st_Properties& so_First = *(*ppco_First)->pso_GetStopProperties();
    if (so_First.b_GuessedAbbreviation && so_First.n_Words == 1)
      if (const CT_RTF_FineSegment* pcco_Next = pco_GetNextFineSegment(1, *ppco_First))
        if (!so_Properties(pcco_Next).b_GuessedAbbreviation)
          so_First.b_GuessedAbbreviation = 0;

    // 3. Sticky groups before the start belong to the sentence.
    if (i_PullPreceding)
      for (CT_RTF_FineSegment* pco;
           (pco = pco_GetNextFineSegment(-1, *ppco_First)) && sb_HasFlag(pco, CT_RTF_FineSegment::ef_Sticky);)
        *ppco_First = pco;

    // 4. Walk the pieces until a rule ends the sentence.
    CT_RTF_FineSegment* pco_Current = *ppco_First;
    CT_RTF_FineSegment* pco_Before = nullptr;
    bool b_AtStart = true;
    bool b_Restart = false;
    while (pco_Current)
    {
      CT_RTF_FineSegment* pco_Next = pco_GetNextFineSegment(1, pco_Current);
      if (b_AtStart && sb_HasFlag(pco_Current, CT_RTF_FineSegment::ef_Tag) &&
          sb_HasFlag(pco_Next, CT_RTF_FineSegment::ef_Tag) && sb_HasWhiteAfter(pco_Current))
      {
        *ppco_First = pco_Next;
        pco_Current = pco_Next;
        continue;
      }
      b_AtStart = false;

      // A piece glued to a following tag is judged with the white space
      // after the tag; what it had is given back afterwards.
      // A piece glued to comments is judged with the white space after
      // them: a comment anchored right after a stop ends the sentence there
      // and stands apart.
      st_Properties& so = *pco_Current->pso_GetStopProperties();
      const uint32_t n_OwnBlanks = so.n_BlanksAfter;
      const uint32_t n_OwnTabs = so.n_TabsAfter;
      const CT_RTF_FineSegment* pcco_Comment =
        sb_HasWhiteAfter(pco_Current) ? nullptr : spco_LastCommentAfter(pco_Current);
      if (pcco_Comment)
      {
        so.n_BlanksAfter = so_Properties(pcco_Comment).n_BlanksAfter;
        so.n_TabsAfter = so_Properties(pcco_Comment).n_TabsAfter;
      }
      else if (!sb_HasWhiteAfter(pco_Current) && sb_HasFlag(pco_Next, CT_RTF_FineSegment::ef_Tag))
        so.n_BlanksAfter = so_Properties(pco_Next).n_BlanksAfter;

      n_Characters += so.n_Characters + (so.u_StopCharacter == u'\t' || so.u_StopCharacter == u'\n' ? 0 : 1);
      n_Words += so.n_Words;
      const bool b_End = pcco_FindRule(false, n_Characters, n_Words, pco_Current) != nullptr;
      const bool b_Skip = b_End && pcco_FindRule(true, n_Characters, n_Words, pco_Current) != nullptr;
      so.n_BlanksAfter = n_OwnBlanks;
      so.n_TabsAfter = n_OwnTabs;

      if (b_End && (!b_Skip || sb_HasFlag(pco_Current, CT_RTF_FineSegment::ef_ParagraphLike)))
      {
        if (sb_HasFlag(pco_Current, CT_RTF_FineSegment::ef_ParagraphLike))
          return spco_StripTags(n_Tags, ppco_First, pco_Before);
        // Ended by the paragraph's end (the empty piece after the last
        // one): the white space before it stays outside the sentence, as it
        // does after a stop, so a translation put in its place keeps it.
        // Comments at the end stand apart from it.
        if (!pco_Next && pco_Before && so.u_StopCharacter == u'\n' && so.n_Characters == 0)
        {
          while (pco_Before != *ppco_First && sb_IsCommentPiece(pco_Before))
            pco_Before = pco_GetNextFineSegment(-1, pco_Before);
          return spco_StripTags(n_Tags, ppco_First, pco_Before);
        }
        // A stop glued to sticky groups takes them into the sentence.
        for (CT_RTF_FineSegment* pco; !sb_HasWhiteAfter(pco_Current) &&
                                      (pco = pco_GetNextFineSegment(1, pco_Current)) &&
                                      sb_HasFlag(pco, CT_RTF_FineSegment::ef_Sticky);)
        {
          pco_Current = pco;
          n_Tags += sb_HasFlag(pco, CT_RTF_FineSegment::ef_Tag) ? 1 : 0;
        }
        return spco_StripTags(n_Tags, ppco_First, pco_Current);
      }

      n_Characters += so.n_BlanksAfter + so.n_TabsAfter;
      if (sb_HasFlag(pco_Current, CT_RTF_FineSegment::ef_Tag))
        ++n_Tags;
      else if (sb_HasFlag(pco_Current, CT_RTF_FineSegment::ef_External))
      {
        if (!pco_Next)
          return nullptr;
        *ppco_First = pco_Next;
        b_Restart = true;
        break;
      }
      pco_Before = pco_Current;
      pco_Current = pco_Next;
    }
    if (!b_Restart)
      return nullptr;
    i_PullPreceding = 0;
  }
}

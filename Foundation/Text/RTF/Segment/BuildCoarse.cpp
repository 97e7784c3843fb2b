/*
 * Finds the markers that divide a text into source and target segments and replaces them with
 * position items that bound CT_RTF_CoarseSegment objects. The constructor does the whole job:
 * b_SearchTag finds the next marker, and v_CheckBuildSegments checks that it may stand there and
 * builds a TU once its end marker is in. v_CheckEnd reports what is still open or, in a document,
 * wraps text outside the TUs in virgin segments. Markers wait in m_aso_Tags and are taken from its
 * back. The first error stops the work and can leave a mark in the text.
 */
#include "Foundation/Text/RTF/Segment/BuildCoarse.h"

#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <cstdint>

const char16_t CT_RTF_BuildCoarseSegments::sauz_NoEndOfSubsegment[] = u"End of subsegment not found";
const char16_t CT_RTF_BuildCoarseSegments::sauz_NoEndOfMainsegment[] = u"End of mainsegment not found";
const char16_t CT_RTF_BuildCoarseSegments::sauz_NoStartOfSubsegment[] = u"Start of subsegment not found";
const char16_t CT_RTF_BuildCoarseSegments::sauz_NoStartOfMainsegment[] = u"Start of mainsegment not found";
const char16_t CT_RTF_BuildCoarseSegments::sauz_SubsegmentAlreadyOpen[] = u"Subsegment already open";
const char16_t CT_RTF_BuildCoarseSegments::sauz_MainsegmentAlreadyOpen[] = u"Mainsegment already open";
const char16_t CT_RTF_BuildCoarseSegments::sauz_NoSourceTargetDelimiter[] = u"Source/target delimiter not found";

namespace
{
CT_ErrorManager& so_Errors()
{
  return *CT_ErrorManager::spco_ErrorManager;
}

// Null when the item is not a string. The result is writable although the item comes in const,
// since the builder edits strings found by const lookups.
CT_RTF_StringItem* pco_AsString(const CT_RTF_Item* pcco_Item)
{
  return static_cast<CT_RTF_StringItem*>(pcco_Item->vpv_IsA(CT_RTF_StringItem::spcco_GetType()));
}

bool b_IsPosition(const CT_RTF_Item* pcco_Item)
{
  return pcco_Item->vpv_IsA(CT_RTF_Position::spcco_GetType()) != nullptr;
}

// Number 0 stands for a main segment, any other for a sub-segment. Callers hang in the positions
// afterwards: 1 is the start, 2 the end.
CT_RTF_CoarseSegment* pco_NewSegment(CT_RTF_CoarseSegment::et_Type eo_Type, unsigned n_Number)
{
  auto* pco = new CT_RTF_CoarseSegment;
  pco->v_SetType(eo_Type);
  pco->v_SetNumber(n_Number);
  return pco;
}
}  // namespace

// With es_None as start type the text is a document that may hold many TUs. With another type the
// whole text is one main segment, and only markers of sub-segments are accepted.
CT_RTF_BuildCoarseSegments::CT_RTF_BuildCoarseSegments(const CT_RTF_Formatting* pcco_ErrorFormatting,
                                                       CT_RTF_Text* pco_Text,
                                                       CT_RTF_CoarseSegment::et_Type eo_StartType, int i_First,
                                                       int i_Last)
  : m_pcco_ErrorFormatting(pcco_ErrorFormatting), m_pco_Text(pco_Text), m_eo_StartType(eo_StartType)
{
  // With an error already pending, nothing in the text is touched.
  if (so_Errors().b_IsPending())
  {
    QLX_ADD_LOCATION();
    return;
  }

  if (m_eo_StartType != CT_RTF_CoarseSegment::es_None)
  {
    // The whole text is one main segment; it starts after a paragraph
    // marker at the head.
    CT_RTF_CoarseSegment* pco_Segment = pco_NewSegment(m_eo_StartType, 0);
    const CT_RTF_Item* pcco_Paragraph = m_pco_Text->pco_GetParagraph();
    CT_RTF_Position* pco_End = pco_NewPosition(0);
    CT_RTF_Position* pco_Start = pco_NewPosition(pcco_Paragraph ? pcco_Paragraph->n_GetTextItem() + 1 : 1);
    pco_Segment->v_AtTakePosition(1, pco_Start);
    pco_Segment->v_AtTakePosition(2, pco_End);
    // With the main segment marked as open, a {0> in such a text is reported as a second opening.
    m_eo_Main = m_eo_StartType;
  }

  // Counted after the two positions above went in, so they are included.
  const int n_Count = static_cast<int>(m_pco_Text->n_GetItems());
  // Items are numbered from 1.
  m_n_First = static_cast<unsigned>(std::max(m_pco_Text->n_At(i_First), 1));
  const int n_Last = m_pco_Text->n_At(i_Last);
  if (n_Last < static_cast<int>(m_n_First))
    return;  // an empty range
  if (n_Last > n_Count)
  {
    // The scan stops before m_pco_End, so a range reaching past the last item needs an extra item
    // to stop at. The bound is kept as an item and not as a number because its number moves along
    // as items are inserted and deleted.
    m_pco_End = new CT_RTF_Item;
    m_pco_Text->v_InTakeItem(0, m_pco_End);
  }
  else
    m_pco_End = m_pco_Text->pco_AtGetItem(static_cast<unsigned>(n_Last));

  v_SetScanPlace(m_n_First);
  while (b_SearchTag())
  {
    // Stored before the check, because v_BuildError looks up the marker at fault in this list.
    m_aso_Tags.push_back(m_so_Tag);
    v_CheckBuildSegments();
    // TUs completed before the error keep their segments; v_CheckEnd is not reached.
    if (so_Errors().b_IsPending())
    {
      QLX_ADD_LOCATION();
      return;
    }
  }
  v_CheckEnd();
}

// Puts the scan at the start of an item. m_pco_String is null for an item that is no string and
// from m_pco_End on, which makes b_SearchTag move on or stop.
void CT_RTF_BuildCoarseSegments::v_SetScanPlace(unsigned n_Item)
{
  m_n_Item = n_Item;
  const CT_RTF_Item* pcco = n_Item < m_pco_End->n_GetTextItem() ? m_pco_Text->pco_AtGetItem(n_Item) : nullptr;
  m_pco_String = pcco ? pco_AsString(pcco) : nullptr;
  m_n_Char = 0;
}

// ---- the marker search ----

bool CT_RTF_BuildCoarseSegments::b_SearchTag()
{
  // The states read three forms: {0> is a start marker, <0} an end marker and <}75{> a delimiter
  // with the value 75. In a start or end marker 0 means the main segment and any other number a
  // sub-segment. The scan place outlives the call, so the next search goes on right behind the
  // marker found.
  enum et_State
  {
    es_Idle,
    es_AfterOpening,  // after '<'
    es_Digit1,        // the first digit of a start or end marker's number
    es_Digits,
    es_ValueDigit1,  // the first digit of a delimiter's value
    es_ValueDigits,
    es_AfterValue,  // after the value's '{'
  };
  et_State eo_State = es_Idle;
  char16_t u_Closing = 0;
  uint64_t n_Number = 0;
  const auto v_Digit = [&](char16_t u, et_State eo_Next) {
    // 4294967295 is still accepted; one more, or another digit, drops the marker.
    n_Number = n_Number * 10 + static_cast<unsigned>(u - u'0');
    // A number that does not fit 32 bits makes no marker; its characters
    // stay text.
    eo_State = n_Number > UINT32_MAX ? es_Idle : eo_Next;
  };
  const auto v_Found = [&](et_Tag eo_Type) {
    m_so_Tag.eo_Type = eo_Type;
    m_so_Tag.n_Number = static_cast<uint32_t>(n_Number);
    m_so_Tag.pco_LastItem = m_pco_String;
    // The offset of the marker's last character, inclusive; the scan place then moves past it.
    m_so_Tag.n_LastOffset = m_n_Char;
    ++m_n_Char;
  };

  for (;;)
  {
    // The state survives the change of item, so a marker may be spread over several strings, for
    // instance when its characters are formatted differently.
    if (!m_pco_String || m_n_Char >= m_pco_String->pco_GetString()->vn_GetLength())
    {
      // The next item: a string gives its characters, a position is passed
      // over, anything else breaks a marker.
      if (m_n_Item + 1 >= m_pco_End->n_GetTextItem())
        return false;
      v_SetScanPlace(m_n_Item + 1);
      if (!m_pco_String && !b_IsPosition(m_pco_Text->pco_AtGetItem(m_n_Item)))
        eo_State = es_Idle;
      continue;
    }
    const char16_t u = m_pco_String->pco_GetString()->o_GetText()[m_n_Char];
    const bool b_Digit = u >= u'0' && u <= u'9';
    switch (eo_State)
    {
    case es_Idle:
      if (u == u'{' || u == u'<')
      {
        m_so_Tag.pco_FirstItem = m_pco_String;
        m_so_Tag.n_FirstOffset = m_n_Char;
        // Assumes a start marker; after a "<" the next state sets the closing character to "}"
        // unless a delimiter follows.
        u_Closing = u'>';
        eo_State = u == u'{' ? es_Digit1 : es_AfterOpening;
      }
      ++m_n_Char;
      continue;
    case es_AfterOpening:
      if (u == u'}')
      {
        eo_State = es_ValueDigit1;
        ++m_n_Char;
      }
      else
      {
        // The character is not consumed: it is looked at again as the first digit.
        u_Closing = u'}';
        eo_State = es_Digit1;
      }
      continue;
    case es_Digit1:
    case es_ValueDigit1:
      n_Number = 0;
      if (!b_Digit)
      {
        // Back to idle without moving on, so the same character may open a marker: in "{{0>" the
        // second brace starts the one that is found.
        eo_State = es_Idle;
        continue;
      }
      v_Digit(u, eo_State == es_Digit1 ? es_Digits : es_ValueDigits);
      ++m_n_Char;
      continue;
    case es_Digits:
      if (u == u_Closing)
      {
        v_Found(u_Closing == u'>' ? es_Start : es_End);
        return true;
      }
      if (!b_Digit)
      {
        eo_State = es_Idle;
        continue;
      }
      v_Digit(u, es_Digits);
      ++m_n_Char;
      continue;
    case es_ValueDigits:
      if (u == u'{')
        eo_State = es_AfterValue;
      else if (b_Digit)
        v_Digit(u, es_ValueDigits);
      else
      {
        eo_State = es_Idle;
        continue;
      }
      ++m_n_Char;
      continue;
    case es_AfterValue:
      if (u != u'>')
      {
        eo_State = es_Idle;
        continue;
      }
      v_Found(es_Delimiter);
      return true;
    }
  }
}

// ---- checks and errors ----

void CT_RTF_BuildCoarseSegments::v_CheckBuildSegments()
{
  // Tracks two things: m_eo_Main goes from none to source at {0>, to target at the delimiter and
  // back to none at <0}, and m_n_OpenSub holds the number of the open sub-segment, 0 for none. A
  // marker that does not fit this order is reported and leaves both unchanged.
  const bool b_Document = m_eo_StartType == CT_RTF_CoarseSegment::es_None;
  const et_Tag eo_Type = m_so_Tag.eo_Type;
  const uint32_t n_Number = m_so_Tag.n_Number;
  if (eo_Type == es_Start && n_Number == 0)
  {
    if (m_eo_Main != CT_RTF_CoarseSegment::es_None)
      v_BuildError(sn_MainsegmentAlreadyOpen, sauz_MainsegmentAlreadyOpen, eo_Type, es_AnyNumber, true);
    else
      m_eo_Main = CT_RTF_CoarseSegment::es_Source;
  }
  else if (eo_Type == es_Start)
  {
    if (m_eo_Main == CT_RTF_CoarseSegment::es_None)
      v_BuildError(sn_NoStartOfMainsegment, sauz_NoStartOfMainsegment, eo_Type, es_AnyNumber, true);
    else if (m_n_OpenSub != 0)
      v_BuildError(sn_SubsegmentAlreadyOpen, sauz_SubsegmentAlreadyOpen, eo_Type, es_AnyNumber, true);
    else
      m_n_OpenSub = n_Number;
  }
  else if (eo_Type == es_End && n_Number != 0)
  {
    // n_Number is not 0 here, so an end marker without an open sub-segment cannot match by
    // accident.
    if (n_Number == m_n_OpenSub)
      m_n_OpenSub = 0;
    else
      v_BuildError(sn_NoStartOfSubsegment, sauz_NoStartOfSubsegment, eo_Type, es_AnyNumber, true);
  }
  else if (!b_Document || m_eo_Main == CT_RTF_CoarseSegment::es_None)
    v_BuildError(sn_NoStartOfMainsegment, sauz_NoStartOfMainsegment, eo_Type, es_AnyNumber, true);
  else if (eo_Type == es_Delimiter && m_eo_Main == CT_RTF_CoarseSegment::es_Target)
    v_BuildError(sn_NoEndOfMainsegment, sauz_NoEndOfMainsegment, eo_Type, es_AnyNumber, true);
  else if (eo_Type == es_End && m_eo_Main == CT_RTF_CoarseSegment::es_Source)
    v_BuildError(sn_NoSourceTargetDelimiter, sauz_NoSourceTargetDelimiter, eo_Type, es_AnyNumber, true);
  else if (m_n_OpenSub != 0)
    // A sub-segment crosses neither the delimiter nor the TU's end.
    v_BuildError(sn_NoEndOfSubsegment, sauz_NoEndOfSubsegment, es_Start, es_SubNumber, false);
  else if (eo_Type == es_Delimiter)
    m_eo_Main = CT_RTF_CoarseSegment::es_Target;
  else
  {
    // The TU is complete, so its markers are built and removed at once, before the search goes on.
    m_eo_Main = CT_RTF_CoarseSegment::es_None;
    v_BuildTagSegments();
  }
}

void CT_RTF_BuildCoarseSegments::v_CheckEnd()
{
  if (m_n_OpenSub != 0)
    v_BuildError(sn_NoEndOfSubsegment, sauz_NoEndOfSubsegment, es_Start, es_SubNumber, false);
  else if (m_eo_StartType != CT_RTF_CoarseSegment::es_None)
  {
    // In a text that is one main segment, the sub-segments are built only now, after all markers
    // have passed the check.
    if (!m_aso_Tags.empty())
      v_BuildTagSegments();
  }
  else if (m_eo_Main == CT_RTF_CoarseSegment::es_Source)
    v_BuildError(sn_NoSourceTargetDelimiter, sauz_NoSourceTargetDelimiter, es_Start, es_MainNumber, false);
  else if (m_eo_Main == CT_RTF_CoarseSegment::es_Target)
    v_BuildError(sn_NoEndOfMainsegment, sauz_NoEndOfMainsegment, es_Delimiter, es_AnyNumber, false);
  else
    v_BuildVirginSegments();
  if (so_Errors().b_IsPending())
    QLX_ADD_LOCATION();
}

// Sets the error and, if a matching marker is found, puts a mark string next to it. The mark goes
// before a marker that stands where it may not, and behind one whose counterpart is lacking.
void CT_RTF_BuildCoarseSegments::v_BuildError(unsigned n_Code, const char16_t* qcuz_Text, et_Tag eo_Type,
                                              et_Number eo_Number, bool b_Before)
{
  // Searched from the back, so the latest match wins. es_MainNumber accepts only number 0,
  // es_SubNumber only the others.
  auto it = std::find_if(m_aso_Tags.rbegin(), m_aso_Tags.rend(), [&](const st_Tag& so) {
    return so.eo_Type == eo_Type && (eo_Number == es_AnyNumber || (eo_Number == es_MainNumber) == (so.n_Number == 0));
  });
  if (it != m_aso_Tags.rend())
  {
    st_Tag& so = *it;
    auto* pco_Mark = new CT_RTF_StringItem;
    pco_Mark->pco_GetString()->v_Append(b_Before ? su_ErrorBefore : su_ErrorAfter);
    if (m_pcco_ErrorFormatting)
      pco_Mark->v_SetFormatting(m_pcco_ErrorFormatting);
    if (b_Before)
    {
      // The marker starts an item of its own, and the mark goes before it.
      if (so.n_FirstOffset > 0)
      {
        // For "ab{0>" the marker starts at offset 2 and the split leaves "ab" and "{0>". If the
        // marker also ends in this item, its last offset moves from 4 to 2.
        CT_RTF_StringItem* pco_Split = so.pco_FirstItem->pco_CreateSplitOf(so.n_FirstOffset);
        if (so.pco_LastItem == so.pco_FirstItem)
        {
          so.pco_LastItem = pco_Split;
          so.n_LastOffset -= so.n_FirstOffset;
        }
        so.pco_FirstItem = pco_Split;
        so.n_FirstOffset = 0;
      }
      m_pco_Text->v_InTakeItem(static_cast<int>(so.pco_FirstItem->n_GetTextItem()), pco_Mark);
    }
    else
    {
      // Text behind the marker is split off first, so that the mark stands directly after the
      // marker.
      if (so.n_LastOffset + 1 < so.pco_LastItem->pco_GetString()->vn_GetLength())
        so.pco_LastItem->pco_CreateSplitOf(so.n_LastOffset + 1);
      m_pco_Text->v_InTakeItem(static_cast<int>(so.pco_LastItem->n_GetTextItem()) + 1, pco_Mark);
    }
  }
  so_Errors().v_SetErrorText(n_Code, qcuz_Text);
}

// ---- building segments ----

CT_RTF_BuildCoarseSegments::st_Tag CT_RTF_BuildCoarseSegments::so_Pop()
{
  // The list must not be empty. The order enforced by v_CheckBuildSegments sees to that: each end
  // has its start before it, and a finished TU has its delimiter and main start.
  const st_Tag so = m_aso_Tags.back();
  m_aso_Tags.pop_back();
  return so;
}

CT_RTF_Position* CT_RTF_BuildCoarseSegments::pco_NewPosition(unsigned n_At)
{
  auto* pco = new CT_RTF_Position;
  m_pco_Text->v_InTakeItem(static_cast<int>(n_At), pco);
  return pco;
}

// Cuts the marker's characters out of the text and puts a position where it stood. Strings lying
// wholly inside the marker are deleted; items between them that are no strings stay.
CT_RTF_Position* CT_RTF_BuildCoarseSegments::pco_BuildTagPosition(const st_Tag& so_Tag)
{
  const unsigned n_FirstItem = so_Tag.pco_FirstItem->n_GetTextItem();
  const unsigned n_LastItem = so_Tag.pco_LastItem->n_GetTextItem();
  // The strings are gathered as pointers first, since deleting items below shifts the item
  // numbers.
  std::vector<CT_RTF_StringItem*> apco_Strings;
  for (unsigned n = n_FirstItem; n <= n_LastItem; ++n)
    if (CT_RTF_StringItem* pco = pco_AsString(m_pco_Text->pco_AtGetItem(n)))
      apco_Strings.push_back(pco);

  unsigned n_Deleted = 0;
  bool b_LastDeleted = false;
  unsigned n_LastStart = 0;
  for (CT_RTF_StringItem* pco : apco_Strings)
  {
    CT_UString* pco_String = pco->pco_GetString();
    const size_t n_Start = pco == so_Tag.pco_FirstItem ? so_Tag.n_FirstOffset : 0;
    const size_t n_End = pco == so_Tag.pco_LastItem ? so_Tag.n_LastOffset + 1 : pco_String->vn_GetLength();
    // Where the cut begins in the last string: the marker's own offset if it lies in one string,
    // otherwise 0.
    if (pco == so_Tag.pco_LastItem)
      n_LastStart = static_cast<unsigned>(n_Start);
    if (n_Start == 0 && n_End == pco_String->vn_GetLength())
    {
      b_LastDeleted = pco == so_Tag.pco_LastItem;
      ++n_Deleted;
      delete pco;
    }
    else
      pco_String->vv_Remove(n_Start, n_End - n_Start);
  }

  unsigned n_At = 0;
  if (b_LastDeleted)
    n_At = n_LastItem + 1 - n_Deleted;
  else if (n_LastStart == 0)
    n_At = so_Tag.pco_LastItem->n_GetTextItem();
  else
  {
    // Text stands before the marker in this string. "ab{0>cd" has become "abcd" and is split at 2,
    // so the position goes between "ab" and "cd"; with nothing behind the marker no split is
    // needed.
    if (n_LastStart < so_Tag.pco_LastItem->pco_GetString()->vn_GetLength())
      so_Tag.pco_LastItem->pco_CreateSplitOf(n_LastStart);
    n_At = so_Tag.pco_LastItem->n_GetTextItem() + 1;
  }
  // A position that opens a segment (a start marker's, the target's start
  // at the delimiter) goes before the lone positions (a cursor) that stand
  // where the marker stood, so they fall inside the segment it opens. An
  // end position stays after them: a cursor typed at the very end of a
  // side still stands in that side.
  while (so_Tag.eo_Type != es_End && n_At > m_n_First)
  {
    const auto* pcco = static_cast<const CT_RTF_Position*>(
      m_pco_Text->pco_AtGetItem(n_At - 1)->vpv_IsA(CT_RTF_Position::spcco_GetType()));
    // A position that already bounds a segment is not passed, so neighbouring segments do not
    // overlap.
    if (!pcco || CT_RTF_CoarseSegment::spco_OfPosition(pcco))
      break;
    --n_At;
  }
  return pco_NewPosition(n_At);
}

void CT_RTF_BuildCoarseSegments::v_BuildSubSegment(const st_Tag& so_End, CT_RTF_CoarseSegment::et_Type eo_Type)
{
  CT_RTF_CoarseSegment* pco_Segment = pco_NewSegment(eo_Type, so_End.n_Number);
  // The end is handled before the start is popped, which keeps to the order from last to first.
  // Sub-segments do not nest, so the marker before an end is its start.
  pco_Segment->v_AtTakePosition(2, pco_BuildTagPosition(so_End));
  pco_Segment->v_AtTakePosition(1, pco_BuildTagPosition(so_Pop()));
}

void CT_RTF_BuildCoarseSegments::v_BuildTagSegments()
{
  // The markers are handled from the last to the first, so removing one
  // never moves a marker still to be handled.
  if (m_eo_StartType != CT_RTF_CoarseSegment::es_None)
  {
    // Each round uses up two markers, the end passed in and the start popped by v_BuildSubSegment.
    while (!m_aso_Tags.empty())
      v_BuildSubSegment(so_Pop(), m_eo_StartType);
    return;
  }
  CT_RTF_CoarseSegment* pco_Target = pco_NewSegment(CT_RTF_CoarseSegment::es_Target, 0);
  CT_RTF_Position* pco_TargetEnd = pco_BuildTagPosition(so_Pop());
  pco_Target->v_AtTakePosition(2, pco_TargetEnd);
  st_Tag so = so_Pop();
  // Read backwards, each sub-segment shows its end first, so the first marker that is no end is
  // the delimiter.
  for (; so.eo_Type == es_End; so = so_Pop())
    v_BuildSubSegment(so, CT_RTF_CoarseSegment::es_Target);

  CT_RTF_Position* pco_TargetStart = pco_BuildTagPosition(so);
  pco_Target->v_AtTakePosition(1, pco_TargetStart);
  CT_RTF_CoarseSegment* pco_Source = pco_NewSegment(CT_RTF_CoarseSegment::es_Source, 0);
  // In a delimiter the number is its value: <}75{> gives a similarity of 75.
  pco_Source->v_SetSimilarity(so.n_Number);
  // Inserted at the target start's own place, so the source ends directly before the target
  // starts.
  pco_Source->v_AtTakePosition(2, pco_NewPosition(pco_TargetStart->n_GetTextItem()));
  // Stops at the start marker of the main segment, which is the last one left in the list.
  for (so = so_Pop(); so.eo_Type == es_End; so = so_Pop())
    v_BuildSubSegment(so, CT_RTF_CoarseSegment::es_Source);
  pco_Source->v_AtTakePosition(1, pco_BuildTagPosition(so));

  // The string the scan stood in may have been split or deleted by now, so the scan place is set
  // anew, right behind the TU.
  v_SetScanPlace(pco_TargetEnd->n_GetTextItem() + 1);
}

void CT_RTF_BuildCoarseSegments::v_BuildVirginSegments()
{
  unsigned n_RunFirst = 0;  // 0: no run open
  unsigned n_RunLast = 0;
  const auto v_Virgin = [&] {
    CT_RTF_CoarseSegment* pco_Segment = pco_NewSegment(CT_RTF_CoarseSegment::es_Virgin, 0);
    pco_Segment->v_AtTakePosition(1, pco_NewPosition(n_RunFirst));
    // The start position just inserted moves the run up by one: a run of items 3 to 5 then stands
    // at 4 to 6, and its end goes in at 5 + 2 = 7.
    pco_Segment->v_AtTakePosition(2, pco_NewPosition(n_RunLast + 2));
    n_RunFirst = 0;
  };
  unsigned n = m_n_First;
  // The bound is read anew in each round, because v_Virgin inserts items before it.
  while (n < m_pco_End->n_GetTextItem())
  {
    const CT_RTF_Item* pcco = m_pco_Text->pco_AtGetItem(n);
    const auto* pcco_Position = static_cast<const CT_RTF_Position*>(pcco->vpv_IsA(CT_RTF_Position::spcco_GetType()));
    if (const CT_RTF_CoarseSegment* pcco_Segment = CT_RTF_CoarseSegment::spco_OfPosition(pcco_Position))
    {
      // A TU and everything in it is passed over; only a run that a source
      // follows becomes virgin.
      if (n_RunFirst != 0 && pcco_Segment->eo_GetType() == CT_RTF_CoarseSegment::es_Source)
      {
        v_Virgin();
        // Two positions went in before this item, so its number is two higher.
        n += 2;
      }
      n_RunFirst = 0;
      const unsigned n_End = pcco_Segment->n_InGetPosition(2);
      // Jumps behind the segment's end position. The maximum makes sure the loop advances even if
      // n already stands on or past that end.
      n = std::max(n, n_End) + 1;
      continue;
    }
    // A CT_RTF_Unit does not begin a run, but in an open run every item up to the next segment is
    // included.
    if (n_RunFirst != 0)
      n_RunLast = n;
    else if (!pcco->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
      n_RunFirst = n_RunLast = n;
    ++n;
  }
  // A run that reaches the end of the range becomes virgin too, although no source follows it.
  if (n_RunFirst != 0)
    v_Virgin();
}

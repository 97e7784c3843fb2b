/*
 * Keeps an owned, ordered list of items and a second list of the position items among them, and
 * edits the two in step. Giving or taking a single item only bumps a shift count and leaves the
 * other stored places stale; n_FindItem and n_FindPosition repair such a place when it is next
 * read. Range edits resolve and clamp their ends, change the item list in one go and then renumber
 * through v_UpdateItemPositionIndex. Where a range is deleted, its positions leave their marks
 * before the items go. Searches for positions by item index halve the position list, so they
 * depend on its item order.
 */
#include "Foundation/Text/RTF/Model/Text.h"

#include "Foundation/Text/RTF/Model/Unit.h"
#include "Platform/Basis/Core/Assert.h"

#include <algorithm>
#include <unordered_map>

namespace
{
// An exact type test: an object of a class derived from CT_RTF_Position does not count as a
// position here, so it would not enter the position list.
bool b_IsPosition(const CT_RTF_Item* pcco_Item)
{
  return pcco_Item->vpv_IsA(CT_RTF_Position::spcco_GetType()) != nullptr;
}

bool b_IsParagraph(const CT_RTF_Item* pcco_Item)
{
  return pcco_Item->vpv_IsA(CT_RTF_Paragraph::spcco_GetType()) != nullptr;
}

CT_RTF_Position* pco_AsPosition(CT_RTF_Item* pco_Item)
{
  return b_IsPosition(pco_Item) ? static_cast<CT_RTF_Position*>(pco_Item) : nullptr;
}

// The 0-based place of an element in a list, given the 1-based place it was
// stored at and how many elements were put in (less those taken out) since:
// its stored place when it is still there, else the nearest one outward
// from both the stored place and the place that count predicts, taking a
// step from each in turn. An element with edits only after it is at its
// stored place, one with edits only before it where the count predicts,
// and one with a few edits on one side and many on the other near one of
// the two. The list's size when it is not in the list.
template <class T>
size_t sn_Locate(const std::vector<T*>& apco, const void* pcv, uint32_t n_Stored, uint32_t n_Shift)
{
  // Signed 64-bit arithmetic, so that the places left of 0 that the search below steps through
  // stay negative and fail the range test instead of wrapping.
  const auto n_Count = static_cast<int64_t>(apco.size());
  if (n_Count == 0)
    return 0;
  const auto n_Clamp = [n_Count](int64_t n) { return std::clamp<int64_t>(n, 0, n_Count - 1); };
  // The cast to int32_t turns a wrapped difference back into a negative one. An element stored at
  // place 10 with three earlier elements given out since has n_Shift = 2^32 - 3, read as -3, so
  // the centres are the 0-based places 9 and 6. Clamping keeps both inside the list when the
  // stored place is past its end.
  const int64_t an_Centre[] = {n_Clamp(static_cast<int64_t>(n_Stored) - 1),
                               n_Clamp(static_cast<int64_t>(n_Stored) - 1 + static_cast<int32_t>(n_Shift))};
  // Both centres lie in the list, so no element is farther than n_Count - 1 from either: the loop
  // covers the whole list before it gives up.
  for (int64_t n = 0; n < n_Count; ++n)
    for (const int64_t n_Centre : an_Centre)
      for (const int64_t n_At : {n_Centre - n, n_Centre + n})
        if (n_At >= 0 && n_At < n_Count && apco[static_cast<size_t>(n_At)] == pcv)
          return static_cast<size_t>(n_At);
  return apco.size();
}
}  // namespace

CT_RTF_Text::CT_RTF_Text(const CT_RTF_Text* pcco_Source)
{
  // This text is still empty, so the append place 0 resolves to 1. The source's owner group is not
  // taken over; m_pco_Group stays null.
  v_InCopyItems(0, 1, -1, pcco_Source);
}

CT_RTF_Text::~CT_RTF_Text()
{
  v_Set();
}

CT_RTF_Text* CT_RTF_Text::pco_Copy() const
{
  return new CT_RTF_Text(this);
}

void CT_RTF_Text::v_Set()
{
  for (size_t n = m_apco_Positions.size(); n > 0; --n)
  {
    CT_RTF_Position* pco = m_apco_Positions[n - 1];
    if (CT_RTF_Mark* pco_Mark = pco->pco_GetMark())
    {
      pco_Mark->n_GivePosition(pco);
      if (pco_Mark->n_GetPositions() == 0)
        delete pco_Mark;
    }
  }
  // v_DeleteItems does not touch this list, so it is cleared here, before its pointers would refer
  // to deleted items.
  m_apco_Positions.clear();
  if (!m_apco_Items.empty())
    v_DeleteItems(1, n_GetItems());
  QLX_ASSERT_EXPENSIVE(b_IsValid());
}

void CT_RTF_Text::v_Set(const CT_RTF_Text* pcco_Source)
{
  // Without this test the text would be emptied first and then copied from itself, losing
  // everything.
  if (pcco_Source == this)
    return;
  v_Set();
  v_InCopyItems(0, 1, -1, pcco_Source);
}

CT_RTF_Item* CT_RTF_Text::pco_InGetItem(int i) const
{
  const int n = n_At(i);
  // Index 0, the append place, names no item: with three items 0 resolves to 4 and gives null, -1
  // resolves to 3, and -4 resolves to 0 and gives null.
  return n >= 1 && n <= static_cast<int>(n_GetItems()) ? m_apco_Items[n - 1] : nullptr;
}

CT_RTF_Item* CT_RTF_Text::pco_InGetItem(int i_From, int i_To, int b_Exact, unsigned n_Types,
                                        const CT_Type* const* apcco_Types) const
{
  const int n_From = n_At(i_From);
  const int n_To = n_At(i_To);
  if (!b_InItemRange(std::min(n_From, n_To), std::max(n_From, n_To)))
    return nullptr;
  if (n_Types == 0)
    return m_apco_Items[n_From - 1];
  const int i_Step = n_From <= n_To ? 1 : -1;
  // The nearest item to the start wins over the order of the types: with types A and B, a B at
  // place 2 is returned before an A at place 3. The end test stands after the type tests so that
  // the item at n_To is examined too.
  for (int n = n_From;; n += i_Step)
  {
    const CT_RTF_Item* pcco = m_apco_Items[n - 1];
    for (unsigned k = 0; k < n_Types; ++k)
      if (void* pv = b_Exact ? pcco->vpv_IsA(apcco_Types[k]) : pcco->vpv_IsKindOf(apcco_Types[k]))
        return static_cast<CT_RTF_Item*>(pv);
    if (n == n_To)
      return nullptr;
  }
}

CT_RTF_Item* CT_RTF_Text::pco_OfGetItem(int n, const CT_RTF_Item* pcco_Item, int b_Exact, unsigned n_Types,
                                        const CT_Type* const* apcco_Types) const
{
  const int n_Count = static_cast<int>(n_GetItems());
  if (n > 0)
  {
    const int n_From = (pcco_Item ? static_cast<int>(pcco_Item->n_GetTextItem()) : 0) + n;
    return n_From <= n_Count ? pco_InGetItem(n_From, n_Count, b_Exact, n_Types, apcco_Types) : nullptr;
  }
  // With an item, n = 0 starts at the item itself and -1 just before it; without one, -1 starts at
  // the last item and 0 finds nothing. The test against 1 is needed because pco_InGetItem would
  // count a negative start from the end: item 5 with n = -6 gives -1, which would be read as the
  // last item.
  const int n_From = (pcco_Item ? static_cast<int>(pcco_Item->n_GetTextItem()) : n_Count + 1) + n;
  return n_From >= 1 ? pco_InGetItem(n_From, 1, b_Exact, n_Types, apcco_Types) : nullptr;
}

CT_RTF_Item* CT_RTF_Text::pco_InGiveItem(int i)
{
  const int n = n_At(i);
  if (n < 1 || n > static_cast<int>(n_GetItems()))
    return nullptr;
  CT_RTF_Item* pco_Item = m_apco_Items[n - 1];
  // n_RemovePosition erases at the place it finds minus one, so only a position with a place in
  // the list may be passed to it.
  if (CT_RTF_Position* pco = pco_AsPosition(pco_Item); pco && pco->m_n_TextPosition)
  {
    n_RemovePosition(pco);
    pco->v_SetTextPosition(0, 0);
  }
  m_apco_Items.erase(m_apco_Items.begin() + (n - 1));
  // The later items keep their stored places and are now one too high. An item stored at 10 under
  // count 7 is looked for at 9 once the count is 6.
  --m_n_ItemShift;
  if (b_IsParagraph(pco_Item))
    m_b_LastParagraph = false;
  pco_Item->v_SetText(nullptr);
  pco_Item->v_SetTextItem(0, 0);
  QLX_ASSERT_EXPENSIVE(b_IsValidFrom(static_cast<unsigned>(n)));
  return pco_Item;
}

void CT_RTF_Text::v_InTakeItem(int i, CT_RTF_Item* pco_Item)
{
  int n = n_At(i);
  // An index past the end appends and one too far before the start inserts at the front: with
  // three items, 9 becomes 4, and -7 resolves to -3 and becomes 1.
  n = std::clamp(n, 1, static_cast<int>(n_GetItems()) + 1);
  m_apco_Items.insert(m_apco_Items.begin() + (n - 1), pco_Item);
  pco_Item->v_SetText(this);
  // The count is raised before it is stored, so the new item's own insertion does not count as a
  // shift against it. Text and index must be set before n_InsertPosition below, which reads the
  // item index to find the place in the position list.
  pco_Item->v_SetTextItem(static_cast<unsigned>(n), ++m_n_ItemShift);
  if (b_IsParagraph(pco_Item))
    m_b_LastParagraph = false;
  if (CT_RTF_Position* pco = pco_AsPosition(pco_Item))
    n_InsertPosition(pco);
  QLX_ASSERT_EXPENSIVE(b_IsValidFrom(static_cast<unsigned>(n)));
}

void CT_RTF_Text::v_DeleteItemsMarks(int i_From, int i_To)
{
  const int n_From = std::max(n_At(i_From), 1);
  // Clamping makes an end of 0 mean the last item here, since it resolves to count + 1;
  // pco_InGetItem answers null for the same end.
  const int n_To = std::min(n_At(i_To), static_cast<int>(n_GetItems()));
  if (n_To < n_From)
    return;
  // The positions of the range leave their marks; marks left empty go.
  for (size_t n = m_apco_Positions.size(); n > 0; --n)
  {
    CT_RTF_Position* pco = m_apco_Positions[n - 1];
    const int n_Item = static_cast<int>(pco->n_GetTextItem());
    // The walk runs from the end of an ordered list: positions behind the range are passed over,
    // and the first one before it ends the walk.
    if (n_Item > n_To)
      continue;
    if (n_Item < n_From)
      break;
    if (CT_RTF_Mark* pco_Mark = pco->pco_GetMark())
    {
      pco_Mark->n_GivePosition(pco);
      if (pco_Mark->n_GetPositions() == 0)
        delete pco_Mark;
    }
  }
  v_DeleteItems(static_cast<unsigned>(n_From), static_cast<unsigned>(n_To));
  // Until this call the position list still points to deleted positions and the items behind the
  // range hold old places. The rebuild clears the list without reading it, so nothing that looks
  // up a position may come in between.
  v_UpdateItemPositionIndex();
  QLX_ASSERT_EXPENSIVE(b_IsValid());
}

// Needs 1 <= n_From; with 0 the unsigned countdown would not end. Neither the position list nor
// the places of the remaining items are updated, so the caller clears or rebuilds them, and it
// takes the positions out of their marks beforehand.
void CT_RTF_Text::v_DeleteItems(unsigned n_From, unsigned n_To)
{
  m_b_LastParagraph = false;
  for (unsigned n = n_To; n >= n_From; --n)
  {
    CT_RTF_Item* pco = m_apco_Items[n - 1];
    // Detached first, so that its destructor does not come back here.
    pco->v_SetText(nullptr);
    pco->v_SetTextItem(0, 0);
    if (CT_RTF_Position* pco_Position = pco_AsPosition(pco))
      pco_Position->v_SetTextPosition(0, 0);
    delete pco;
  }
  m_apco_Items.erase(m_apco_Items.begin() + (n_From - 1), m_apco_Items.begin() + n_To);
}

void CT_RTF_Text::v_InCopyItems(int i_At, int i_From, int i_To, const CT_RTF_Text* pcco_Source)
{
  const CT_RTF_Text* pcco = pcco_Source ? pcco_Source : this;
  const int n_At = std::clamp(this->n_At(i_At), 1, static_cast<int>(n_GetItems()) + 1);
  const int n_From = std::max(pcco->n_At(i_From), 1);
  const int n_To = std::min(pcco->n_At(i_To), static_cast<int>(pcco->n_GetItems()));
  if (n_To < n_From)
    return;
  // The copies are collected before anything is inserted, so a text can copy from itself: with
  // three items, (0, 1, -1) reads places 1 to 3 and then appends at 4, giving six items.
  std::vector<CT_RTF_Item*> apco_Copies;
  apco_Copies.reserve(static_cast<size_t>(n_To - n_From + 1));
  // Source mark -> its copy; null when the mark reaches outside the range.
  std::unordered_map<const CT_RTF_Mark*, CT_RTF_Mark*> o_Marks;
  for (int n = n_From; n <= n_To; ++n)
  {
    const CT_RTF_Item* pcco_Item = pcco->m_apco_Items[n - 1];
    const CT_RTF_Mark* pcco_Mark =
      b_IsPosition(pcco_Item) ? static_cast<const CT_RTF_Position*>(pcco_Item)->pco_GetMark() : nullptr;
    if (!pcco_Mark)
    {
      apco_Copies.push_back(pcco_Item->vpco_Copy());
      continue;
    }
    // The first position met of a mark decides for the whole mark. Later positions of it find the
    // entry, either the new mark to join or null, which leaves them out of the copy.
    auto [it, b_New] = o_Marks.try_emplace(pcco_Mark, nullptr);
    if (b_New && pcco_Mark->b_IsInRange(n_From, n_To))
    {
      it->second = pcco_Mark->vpco_Copy();
      // Set by hand because the copied positions are in no text yet, so the mark could not take
      // its text from them.
      it->second->m_pco_Text = this;
    }
    if (!it->second)
      continue;
    auto* pco_Copy = static_cast<CT_RTF_Position*>(pcco_Item->vpco_Copy());
    // Placed by slot number and not by item order, since the copies have no item index yet. Empty
    // slots between filled ones therefore stay empty in the copy.
    it->second->v_AtSetAddPosition(static_cast<const CT_RTF_Position*>(pcco_Item)->n_GetMarkPosition(), pco_Copy);
    apco_Copies.push_back(pco_Copy);
  }
  // Reached when the range held nothing but positions of marks that extend beyond it.
  if (apco_Copies.empty())
    return;
  m_apco_Items.insert(m_apco_Items.begin() + (n_At - 1), apco_Copies.begin(), apco_Copies.end());
  // The inserted copies have no text or index yet, and the shift count was not changed for them,
  // so everything is renumbered here.
  v_UpdateItemPositionIndex();
  QLX_ASSERT_EXPENSIVE(b_IsValid());
}

void CT_RTF_Text::v_InMoveItems(int i_At, int i_From, int i_To, CT_RTF_Text* pco_Source)
{
  CT_RTF_Text* pco = pco_Source ? pco_Source : this;
  // This place is counted before any item is taken out; a move towards the end of the same text
  // corrects it further down.
  int n_At = std::clamp(this->n_At(i_At), 1, static_cast<int>(n_GetItems()) + 1);
  const int n_From = std::max(pco->n_At(i_From), 1);
  const int n_To = std::min(pco->n_At(i_To), static_cast<int>(pco->n_GetItems()));
  if (n_To < n_From)
    return;
  // Into its own range: the items are where they would go.
  if (pco == this && n_At > n_From && n_At <= n_To)
    return;
  // Inside one text only the stretch between the two ends changes places;
  // the positions listed before it stay where they are.
  const unsigned n_Low = static_cast<unsigned>(std::min(n_At, n_From));
  // For items A B C D E, moving 2..3 before 5 gives A D B C E. Here n_Low is 2 and n_High is
  // max(3, 4) = 4, and A and E keep their places.
  const unsigned n_High = static_cast<unsigned>(std::max(n_To, n_At - 1));
  // Counted before the lists change, because the halving needs item indexes that still agree with
  // the list order.
  const auto n_Listed = static_cast<unsigned>(
    std::lower_bound(m_apco_Positions.begin(), m_apco_Positions.end(), n_Low,
                     [](const CT_RTF_Position* pcco, unsigned n) { return pcco->n_GetTextItem() < n; }) -
    m_apco_Positions.begin());
  std::vector<CT_RTF_Item*> apco_Moving;
  std::vector<CT_RTF_Item*> apco_Staying;
  for (int n = n_From; n <= n_To; ++n)
  {
    CT_RTF_Item* pco_Item = pco->m_apco_Items[n - 1];
    const CT_RTF_Position* pcco_Position = pco_AsPosition(pco_Item);
    const CT_RTF_Mark* pcco_Mark = pcco_Position ? pcco_Position->pco_GetMark() : nullptr;
    // A moving position therefore takes its whole mark along, which is why the mark's text can
    // simply be switched to this text below.
    if (pcco_Mark && !pcco_Mark->b_IsInRange(n_From, n_To))
      apco_Staying.push_back(pco_Item);
    else
      apco_Moving.push_back(pco_Item);
  }
  if (apco_Moving.empty())
    return;
  auto& apco_Items = pco->m_apco_Items;
  apco_Items.erase(apco_Items.begin() + (n_From - 1), apco_Items.begin() + n_To);
  // The positions that stay close up at the start of the old range, in their old order.
  apco_Items.insert(apco_Items.begin() + (n_From - 1), apco_Staying.begin(), apco_Staying.end());
  // Taking out the moved items pulled the target forward by their number. In A B C D E with 2..3
  // moved before 5, place 5 becomes 3 in A D E. Items that stayed behind are not subtracted.
  if (pco == this && n_At > n_To)
    n_At -= static_cast<int>(apco_Moving.size());
  m_apco_Items.insert(m_apco_Items.begin() + (n_At - 1), apco_Moving.begin(), apco_Moving.end());
  for (CT_RTF_Item* pco_Item : apco_Moving)
  {
    // Needed for a move inside one text, where the ranged renumbering does not reset the
    // remembered paragraph.
    if (b_IsParagraph(pco_Item))
      m_b_LastParagraph = false;
    if (CT_RTF_Position* pco_Position = pco_AsPosition(pco_Item))
      if (CT_RTF_Mark* pco_Mark = pco_Position->pco_GetMark())
        pco_Mark->m_pco_Text = this;
  }
  // The ranged form fits because the stretch holds the same items as before, only reordered, and
  // so the same number of positions.
  if (pco == this)
    v_UpdateItemPositionIndex(n_Low, n_High, n_Listed);
  else
  {
    v_UpdateItemPositionIndex();
    pco->v_UpdateItemPositionIndex();
  }
  QLX_ASSERT_EXPENSIVE(b_IsValid() && pco->b_IsValid());
}

bool CT_RTF_Text::b_IsSimilar(const CT_RTF_Text* pcco_Other, et_CompareFlags eo_Flags) const
{
  // Equal counts also make the other text's index valid in the loop.
  if (n_GetItems() != pcco_Other->n_GetItems())
    return false;
  for (size_t n = m_apco_Items.size(); n > 0; --n)
    if (!m_apco_Items[n - 1]->vb_IsSimilar(pcco_Other->m_apco_Items[n - 1], eo_Flags))
      return false;
  return true;
}

bool CT_RTF_Text::b_ItemsSimilar(int i_From, int i_To, const CT_RTF_Text* pcco_Other, int i_OtherFrom, int i_OtherTo,
                                 et_CompareFlags eo_Flags) const
{
  const int n_From = n_At(i_From);
  const int n_Length = std::max(n_At(i_To) - n_From + 1, 0);
  const int n_OtherFrom = pcco_Other->n_At(i_OtherFrom);
  const int n_OtherLength = std::max(pcco_Other->n_At(i_OtherTo) - n_OtherFrom + 1, 0);
  if (n_Length != n_OtherLength)
    return false;
  // Must come before the range test, which rejects empty ranges. Two empty texts compared over (1,
  // -1) resolve to 1..0 and are similar; over (1, 0) they resolve to 1..1, which lies outside, and
  // the answer is false.
  if (n_Length == 0)
    return true;
  if (!b_InItemRange(n_From, n_From + n_Length - 1) ||
      !pcco_Other->b_InItemRange(n_OtherFrom, n_OtherFrom + n_Length - 1))
    return false;
  for (int k = 0; k < n_Length; ++k)
    if (!m_apco_Items[n_From - 1 + k]->vb_IsSimilar(pcco_Other->m_apco_Items[n_OtherFrom - 1 + k], eo_Flags))
      return false;
  return true;
}

CT_RTF_Item* CT_RTF_Text::pco_GetParagraph() const
{
  for (CT_RTF_Item* pco : m_apco_Items)
  {
    // A paragraph has to pass this test first, so it is found only by being a kind of unit itself.
    // Any other kind of item ends the search, even with a paragraph behind it.
    if (!pco->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
      return nullptr;
    if (pco->vpv_IsA(CT_RTF_Paragraph::spcco_GetType()))
      return pco;
  }
  return nullptr;
}

CT_RTF_Item* CT_RTF_Text::pco_GetParagraphAt(int i) const
{
  const int n = n_At(i);
  if (n < 1 || n > static_cast<int>(n_GetItems()))
    return nullptr;
  if (!m_b_LastParagraph)
  {
    const auto it = std::find_if(m_apco_Items.rbegin(), m_apco_Items.rend(), b_IsParagraph);
    // Null is remembered as well, so a text without paragraphs is not searched again on each call.
    m_pco_LastParagraph = it != m_apco_Items.rend() ? *it : nullptr;
    m_b_LastParagraph = true;
  }
  // With paragraphs at 2 and 50, index 60 is answered with the one at 50 without a walk, while
  // index 40 falls through and walks back to 2.
  if (!m_pco_LastParagraph || static_cast<int>(m_pco_LastParagraph->n_GetTextItem()) <= n)
    return m_pco_LastParagraph;
  for (int k = n; k >= 1; --k)
    if (b_IsParagraph(m_apco_Items[k - 1]))
      return m_apco_Items[k - 1];
  return nullptr;
}

CT_RTF_Position* CT_RTF_Text::pco_OfGetPosition(int n, const CT_RTF_Position* pcco_Position) const
{
  if (pcco_Position && n == 0)
    return const_cast<CT_RTF_Position*>(pcco_Position);
  // Without a position, n = 0 resolves to count + 1 and gives null.
  const int n_Place = pcco_Position ? static_cast<int>(pcco_Position->n_GetTextPosition()) + n : n_Position(n);
  if (n_Place < 1 || n_Place > static_cast<int>(n_GetPositions()))
    return nullptr;
  return m_apco_Positions[n_Place - 1];
}

CT_RTF_Position* CT_RTF_Text::pco_InGetPosition(int i_From, int i_To) const
{
  // The ends are not checked against the text; they only bound the search. With positions at items
  // 2, 5 and 9, both (3, 8) and (8, 3) give the one at 5, and (6, 8) gives null because the next
  // one is at 9.
  const int n_From = n_At(i_From);
  const int n_To = n_At(i_To);
  const int n_Low = std::min(n_From, n_To);
  const int n_High = std::max(n_From, n_To);
  // The list is in item order: the first position at or after the low end,
  // or the last at or before the high end, by halving.
  const auto n_Item = [](const CT_RTF_Position* pcco) { return static_cast<int>(pcco->n_GetTextItem()); };
  if (n_From <= n_To)
  {
    const auto it = std::lower_bound(m_apco_Positions.begin(), m_apco_Positions.end(), n_Low,
                                     [&](const CT_RTF_Position* pcco, int n) { return n_Item(pcco) < n; });
    return it != m_apco_Positions.end() && n_Item(*it) <= n_High ? *it : nullptr;
  }
  const auto it = std::upper_bound(m_apco_Positions.begin(), m_apco_Positions.end(), n_High,
                                   [&](int n, const CT_RTF_Position* pcco) { return n < n_Item(pcco); });
  return it != m_apco_Positions.begin() && n_Item(*(it - 1)) >= n_Low ? *(it - 1) : nullptr;
}

CT_RTF_Mark* CT_RTF_Text::pco_OfGetMark(int n, const CT_RTF_Mark* pcco_Mark) const
{
  if (n == 0)
    return const_cast<CT_RTF_Mark*>(pcco_Mark);
  const size_t n_Count = m_apco_Positions.size();
  if (!pcco_Mark)
  {
    // The first (or last) marked position's mark counts as the first step.
    const CT_RTF_Position* pcco_Found = nullptr;
    if (n > 0)
    {
      for (size_t k = 0; k < n_Count && !pcco_Found; ++k)
        if (m_apco_Positions[k]->pco_GetMark())
          pcco_Found = m_apco_Positions[k];
    }
    else
    {
      for (size_t k = n_Count; k > 0 && !pcco_Found; --k)
        if (m_apco_Positions[k - 1]->pco_GetMark())
          pcco_Found = m_apco_Positions[k - 1];
    }
    if (!pcco_Found)
      return nullptr;
    pcco_Mark = pcco_Found->pco_GetMark();
    // Finding the starting mark uses up one step, so n = 1 and n = -1 end right here.
    n += n > 0 ? -1 : 1;
    if (n == 0)
      return const_cast<CT_RTF_Mark*>(pcco_Mark);
  }
  // The walk starts at the mark's first position going forward and at its last going backward. A
  // mark without positions, or one of another text, has no starting point and gives null.
  const CT_RTF_Position* pcco_Edge = n > 0 ? pcco_Mark->pco_InGetPosition(1, -1) : pcco_Mark->pco_InGetPosition(-1, 1);
  if (!pcco_Edge || pcco_Edge->pco_GetText() != this)
    return nullptr;
  const size_t n_Start = pcco_Edge->n_GetTextPosition() - 1;  // 0-based, excluded
  if (n > 0)
  {
    for (size_t k = n_Start + 1; k < n_Count; ++k)
    {
      const CT_RTF_Position* pcco = m_apco_Positions[k];
      const CT_RTF_Mark* pcco_Own = pcco->pco_GetMark();
      // A mark counts only at its first position, so interleaved marks are counted once. With the
      // list A1 B1 A2 B2, the step after A is B at B1; after B, neither A2 nor B2 is a first
      // position and the walk ends with null.
      if (pcco_Own && pcco_Own->pco_InGetPosition(1, -1) == pcco && --n == 0)
        return const_cast<CT_RTF_Mark*>(pcco_Own);
    }
  }
  else
  {
    // The mirror image: starting just before the mark's last position, a mark counts where its own
    // last position stands.
    for (size_t k = n_Start; k > 0; --k)
    {
      const CT_RTF_Position* pcco = m_apco_Positions[k - 1];
      const CT_RTF_Mark* pcco_Own = pcco->pco_GetMark();
      if (pcco_Own && pcco_Own->pco_InGetPosition(-1, 1) == pcco && ++n == 0)
        return const_cast<CT_RTF_Mark*>(pcco_Own);
    }
  }
  return nullptr;
}

void CT_RTF_Text::v_Print(unsigned n_Level) const
{
  for (const CT_RTF_Item* pcco : m_apco_Items)
    pcco->vv_Print(n_Level);
}

bool CT_RTF_Text::b_IsValid() const
{
  std::vector<const CT_RTF_Mark*> apcco_Marks;
  unsigned n_Listed = 0;
  for (unsigned n = 1; n <= n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = m_apco_Items[n - 1];
    // n_GetTextItem looks up a stale place and stores it again, so this checks that the item can
    // be found at n, not that its stored place was fresh.
    if (!pcco || pcco->pco_GetText() != this || pcco->n_GetTextItem() != n)
      return false;
    const CT_RTF_Position* pcco_Position = pco_AsPosition(const_cast<CT_RTF_Item*>(pcco));
    if (!pcco_Position)
      continue;
    ++n_Listed;
    // The list size is tested before the list is indexed, so a list that is too short gives false
    // and not a read past its end.
    if (pcco_Position->n_GetTextPosition() != n_Listed || n_Listed > n_GetPositions() ||
        m_apco_Positions[n_Listed - 1] != pcco_Position)
      return false;
    if (const CT_RTF_Mark* pcco_Mark = pcco_Position->pco_GetMark())
    {
      if (pcco_Mark->pco_AtGetPosition(pcco_Position->n_GetMarkPosition()) != pcco_Position)
        return false;
      apcco_Marks.push_back(pcco_Mark);
    }
  }
  // Catches entries left over in the position list that belong to no item.
  if (n_Listed != n_GetPositions())
    return false;
  for (const CT_RTF_Mark* pcco_Mark : apcco_Marks)
  {
    if (pcco_Mark->pco_GetText() != this)
      return false;
    unsigned n_Held = 0;
    unsigned n_LastItem = 0;
    for (unsigned k = 1; k <= pcco_Mark->n_GetSlots(); ++k)
    {
      const CT_RTF_Position* pcco = pcco_Mark->pco_AtGetPosition(k);
      if (!pcco)
        continue;
      if (pcco->pco_GetMark() != pcco_Mark || pcco->n_GetMarkPosition() != k || pcco->pco_GetText() != this ||
          pcco->n_GetTextItem() < n_LastItem)
        return false;
      n_LastItem = pcco->n_GetTextItem();
      ++n_Held;
    }
    // A mark with a maximum must have exactly that many slots, filled or not.
    if (n_Held != pcco_Mark->n_GetPositions() ||
        (pcco_Mark->n_GetMaxPositions() != 0 && pcco_Mark->n_GetSlots() != pcco_Mark->n_GetMaxPositions()))
      return false;
  }
  return true;
}

bool CT_RTF_Text::b_IsValidFrom(unsigned n_First) const
{
  // The positions before n_First are listed first.
  const auto it = std::lower_bound(m_apco_Positions.begin(), m_apco_Positions.end(), n_First,
                                   [](const CT_RTF_Position* pcco, unsigned n) { return pcco->n_GetTextItem() < n; });
  auto n_Listed = static_cast<unsigned>(it - m_apco_Positions.begin());
  // Starts at 1 at least, since n - 1 would wrap for 0.
  for (unsigned n = std::max(n_First, 1u); n <= n_GetItems(); ++n)
  {
    const CT_RTF_Item* pcco = m_apco_Items[n - 1];
    if (!pcco || pcco->pco_GetText() != this || pcco->n_GetTextItem() != n)
      return false;
    const CT_RTF_Position* pcco_Position = pco_AsPosition(const_cast<CT_RTF_Item*>(pcco));
    if (!pcco_Position)
      continue;
    ++n_Listed;
    if (pcco_Position->n_GetTextPosition() != n_Listed || n_Listed > n_GetPositions() ||
        m_apco_Positions[n_Listed - 1] != pcco_Position)
      return false;
    const CT_RTF_Mark* pcco_Mark = pcco_Position->pco_GetMark();
    if (pcco_Mark && (pcco_Mark->pco_GetText() != this ||
                      pcco_Mark->pco_AtGetPosition(pcco_Position->n_GetMarkPosition()) != pcco_Position))
      return false;
  }
  return n_Listed == n_GetPositions();
}

void CT_RTF_Text::v_UpdateItemPositionIndex()
{
  // The ranged form overwrites entries that exist and appends only beyond them, so without
  // clearing, a list that got shorter would keep old entries at its end.
  m_apco_Positions.clear();
  m_b_LastParagraph = false;
  v_UpdateItemPositionIndex(1, n_GetItems(), 0);
}

void CT_RTF_Text::v_UpdateItemPositionIndex(unsigned n_From, unsigned n_To, unsigned n_Listed)
{
  for (unsigned n = n_From; n <= n_To; ++n)
  {
    CT_RTF_Item* pco = m_apco_Items[n - 1];
    pco->v_SetText(this);
    pco->v_SetTextItem(n, m_n_ItemShift);
    if (CT_RTF_Position* pco_Position = pco_AsPosition(pco))
    {
      // When a stretch is renumbered inside a full list, its positions overwrite the entries they
      // had there; after a clear each one is appended.
      if (n_Listed < m_apco_Positions.size())
        m_apco_Positions[n_Listed] = pco_Position;
      else
        m_apco_Positions.push_back(pco_Position);
      pco_Position->v_SetTextPosition(++n_Listed, m_n_PositionShift);
    }
  }
}

unsigned CT_RTF_Text::n_FindItem(const CT_RTF_Item* pcco_Item) const
{
  const size_t n = sn_Locate(m_apco_Items, pcco_Item, pcco_Item->m_n_TextItem, m_n_ItemShift - pcco_Item->m_n_Shift);
  if (n == m_apco_Items.size())
    return pcco_Item->m_n_TextItem;
  // Stored with the present count, so the next read finds the item at once until another edit
  // moves it. This writes to a const item, whose place fields are mutable for it.
  pcco_Item->v_SetTextItem(static_cast<unsigned>(n + 1), m_n_ItemShift);
  return static_cast<unsigned>(n + 1);
}

unsigned CT_RTF_Text::n_FindPosition(const CT_RTF_Position* pcco_Position) const
{
  // Positions have a shift count of their own, because taking an item that is not a position moves
  // item places but no places in this list.
  const size_t n = sn_Locate(m_apco_Positions, pcco_Position, pcco_Position->m_n_TextPosition,
                             m_n_PositionShift - pcco_Position->m_n_PositionShift);
  if (n == m_apco_Positions.size())
    return pcco_Position->m_n_TextPosition;
  pcco_Position->v_SetTextPosition(static_cast<unsigned>(n + 1), m_n_PositionShift);
  return static_cast<unsigned>(n + 1);
}

// The position must already be in the item list with its text and index set. With listed positions
// at items 2 and 6, one at item 4 goes in before the second and gets place 2; the one at 6 keeps
// its stored 2 until it is read.
unsigned CT_RTF_Text::n_InsertPosition(CT_RTF_Position* pco_Position)
{
  // The list is in item order: the place after the last position at or
  // before the item, by halving (a long paragraph lists many positions).
  const unsigned n_Item = pco_Position->n_GetTextItem();
  const auto it = std::upper_bound(m_apco_Positions.begin(), m_apco_Positions.end(), n_Item,
                                   [](unsigned n, const CT_RTF_Position* pcco) { return n < pcco->n_GetTextItem(); });
  const size_t n_At = static_cast<size_t>(it - m_apco_Positions.begin());
  m_apco_Positions.insert(m_apco_Positions.begin() + static_cast<ptrdiff_t>(n_At), pco_Position);
  pco_Position->v_SetTextPosition(static_cast<unsigned>(n_At + 1), ++m_n_PositionShift);
  return static_cast<unsigned>(n_At + 1);
}

unsigned CT_RTF_Text::n_RemovePosition(CT_RTF_Position* pco_Position)
{
  // Looks the place up, as the stored one may be stale and would erase another position. The
  // position must be in the list.
  const unsigned n_Place = n_FindPosition(pco_Position);
  m_apco_Positions.erase(m_apco_Positions.begin() + (n_Place - 1));
  --m_n_PositionShift;
  return n_Place;
}

bool CT_RTF_Text::b_InItemRange(int n_From, int n_To) const
{
  // An empty range is not a range here, so callers that accept one test for it first.
  return n_From >= 1 && n_To <= static_cast<int>(n_GetItems()) && n_From <= n_To;
}

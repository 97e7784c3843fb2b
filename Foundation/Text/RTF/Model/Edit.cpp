// Editing across items: find, replace, format and merging string items.
//
// A run is the text that the items of a stretch show: string items with
// their strings, special items with their display texts, positions with
// nothing. Any other item ends it. b_Find keeps the run's text and the end
// offset of each item in it.
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// One item of a run.
struct st_RunItem
{
  CT_RTF_Item* pco_Item;
  size_t n_End;  // offset just after its characters in the run
  bool b_Whole;  // a special item of several characters: matched whole or not at all
};

// An occurrence [n_Start, n_End) may not cut a special item of several
// characters: replacing it would delete the whole item, characters outside
// the occurrence included.
bool b_CutsNoSpecial(const std::vector<st_RunItem>& ao_Run, size_t n_Start, size_t n_End)
{
  // With a special item showing three characters at [4, 7), the occurrences [5, 9) and [2, 6) cut
  // it, while [4, 7) and [2, 9) hold it whole and pass.
  size_t n_ItemStart = 0;
  for (const st_RunItem& so : ao_Run)
  {
    if (n_ItemStart >= n_End)
      break;
    if (so.b_Whole && ((n_Start > n_ItemStart && n_Start < so.n_End) || (n_End > n_ItemStart && n_End < so.n_End)))
      return false;
    n_ItemStart = so.n_End;
  }
  return true;
}
}  // namespace

// Out parameters are written only when an occurrence is found; on false they keep what the caller
// put there. An empty text is never found.
bool CT_RTF_Text::b_Find(const CT_UString* pcco_Text, int i_From, int i_To, CT_RTF_Item** ppco_FirstItem,
                         unsigned* pn_FirstOffset, CT_RTF_Item** ppco_LastItem, unsigned* pn_LastOffset) const
{
  const std::u16string_view o_Wanted = pcco_Text->o_GetText();
  if (o_Wanted.empty())
    return false;
  const int n_From = std::max(n_At(i_From), 1);
  const int n_To = std::min(n_At(i_To), static_cast<int>(n_GetItems()));
  std::u16string o_Run;
  std::vector<st_RunItem> ao_Run;
  for (int n = n_From; n <= n_To; ++n)
  {
    CT_RTF_Item* pco_Item = m_apco_Items[n - 1];
    bool b_Whole = false;
    if (const auto* pcco_String = pco_IsA<CT_RTF_StringItem>(pco_Item))
      o_Run += pcco_String->pco_GetString()->o_GetText();
    else if (const auto* pcco_Special = pco_IsA<CT_RTF_SpecialItem>(pco_Item))
    {
      // An optional hyphen adds neither text nor a run item, so a word is found across it. It
      // can't be an end of the result, but when it lies between the two ends v_Replace deletes it
      // with the other items there.
      if (pcco_Special->eo_GetID() == CT_RTF_SpecialItem::es_OptionalHyphen)
        continue;
      const std::u16string_view o_Display = CT_RTF_SpecialItem::sqcuz_GetDisplay(pcco_Special->eo_GetID());
      o_Run += o_Display;
      b_Whole = o_Display.size() > 1;
    }
    else if (!pco_IsA<CT_RTF_Position>(pco_Item))
    {
      // Both go together, since the offsets in ao_Run count from the start of o_Run.
      o_Run.clear();
      ao_Run.clear();
      continue;
    }
    // Occurrences that ended before this item were all looked at already.
    const size_t n_Before = ao_Run.empty() ? 0 : ao_Run.back().n_End;
    ao_Run.push_back({pco_Item, o_Run.size(), b_Whole});
    // Earliest start whose occurrence reaches into this item. With three wanted characters and 5
    // in the run before, that is 3, as [3, 6) ends past 5 and [2, 5) does not.
    size_t n_Start = n_Before >= o_Wanted.size() ? n_Before - o_Wanted.size() + 1 : 0;
    for (size_t d; (d = o_Run.find(o_Wanted, n_Start)) != std::u16string::npos; n_Start = d + 1)
    {
      const size_t n_End = d + o_Wanted.size();
      if (!b_CutsNoSpecial(ao_Run, d, n_End))
        continue;
      size_t n_ItemStart = 0;
      bool b_FirstFound = false;
      // Turns run offsets into item offsets. With the strings "ab" and "cde" and "bc" wanted, d is
      // 1 and n_End 3: the first item is "ab" at 1, the last "cde" at 3 - 2 = 1. Items without
      // characters, such as positions, are never chosen for either end.
      for (const st_RunItem& so : ao_Run)
      {
        if (!b_FirstFound && so.n_End > d)
        {
          *ppco_FirstItem = so.pco_Item;
          *pn_FirstOffset = static_cast<unsigned>(d - n_ItemStart);
          b_FirstFound = true;
        }
        if (so.n_End >= n_End)
        {
          *ppco_LastItem = so.pco_Item;
          *pn_LastOffset = static_cast<unsigned>(n_End - n_ItemStart);
          return true;
        }
        n_ItemStart = so.n_End;
      }
    }
  }
  return false;
}

// Puts the new text into the first item's string, so it shows with that item's formatting. Foreign
// or null items and a reversed order leave the text as it is.
void CT_RTF_Text::v_Replace(const CT_UString* pcco_Text, CT_RTF_Item* pco_FirstItem, unsigned n_FirstOffset,
                            CT_RTF_Item* pco_LastItem, unsigned n_LastOffset)
{
  if (!pco_FirstItem || !pco_LastItem || pco_FirstItem->pco_GetText() != this || pco_LastItem->pco_GetText() != this ||
      pco_FirstItem->n_GetTextItem() > pco_LastItem->n_GetTextItem())
    return;
  auto* pco_First = pco_IsA<CT_RTF_StringItem>(pco_FirstItem);
  // A first item that is no string can't hold the new text, so an empty string item takes its
  // place. If it was the last item too, that pointer must follow, as its item is gone; this is why
  // b_AlsoLast is worked out before the deletion.
  if (!pco_First)
  {
    const int n = static_cast<int>(pco_FirstItem->n_GetTextItem());
    const bool b_AlsoLast = pco_FirstItem == pco_LastItem;
    v_DeleteItemsMarks(n, n);
    pco_First = new CT_RTF_StringItem;
    v_InTakeItem(n, pco_First);
    n_FirstOffset = 0;
    if (b_AlsoLast)
    {
      pco_LastItem = pco_First;
      n_LastOffset = 0;
    }
  }
  CT_UString* pco_String = pco_First->pco_GetString();
  n_FirstOffset = std::min<unsigned>(n_FirstOffset, static_cast<unsigned>(pco_String->vn_GetLength()));
  if (pco_LastItem == pco_First)
  {
    // Without this test a last offset before the first would wrap in the unsigned subtraction.
    if (n_LastOffset > n_FirstOffset)
      pco_String->vv_Remove(n_FirstOffset, n_LastOffset - n_FirstOffset);
    pco_String->v_Insert(n_FirstOffset, pcco_Text->o_GetText());
    return;
  }
  // Replacing from "abcd" at 1 to "xyz" at 2 by "Q" leaves "aQ" and "z"; the two strings stay
  // separate items.
  pco_String->vv_Truncate(n_FirstOffset);
  pco_String->v_Append(pcco_Text->o_GetText());
  const int n_First = static_cast<int>(pco_First->n_GetTextItem());
  // For neighbours the range would be reversed, hence the test.
  if (static_cast<int>(pco_LastItem->n_GetTextItem()) > n_First + 1)
    v_DeleteItemsMarks(n_First + 1, static_cast<int>(pco_LastItem->n_GetTextItem()) - 1);
  // The last item now stands right after the first. A string loses only its head, any other item
  // goes whole.
  if (auto* pco_Last = pco_IsA<CT_RTF_StringItem>(pco_LastItem))
    pco_Last->pco_GetString()->vv_Remove(0, n_LastOffset);
  else
    v_DeleteItemsMarks(n_First + 1, n_First + 1);
}

void CT_RTF_Text::v_Format(const CT_RTF_Formatting* pcco_Formatting, CT_RTF_Item* pco_FirstItem, unsigned n_FirstOffset,
                           CT_RTF_Item* pco_LastItem, unsigned n_LastOffset)
{
  if (!pco_FirstItem || !pco_LastItem || pco_FirstItem->pco_GetText() != this || pco_LastItem->pco_GetText() != this ||
      pco_FirstItem->n_GetTextItem() > pco_LastItem->n_GetTextItem())
    return;
  // The end is split before the start, because splitting the start first would make n_LastOffset
  // wrong when both lie in one string. For "abcdef" from 2 to 4 this gives "abcd" and "ef", then
  // "ab" and "cd", and only "cd" is formatted.
  if (auto* pco_Last = pco_IsA<CT_RTF_StringItem>(pco_LastItem);
      pco_Last && n_LastOffset < pco_Last->pco_GetString()->vn_GetLength())
    pco_Last->pco_CreateSplitOf(n_LastOffset);
  if (auto* pco_First = pco_IsA<CT_RTF_StringItem>(pco_FirstItem);
      pco_First && n_FirstOffset != 0 && n_FirstOffset < pco_First->pco_GetString()->vn_GetLength())
  {
    CT_RTF_StringItem* pco_Rest = pco_First->pco_CreateSplitOf(n_FirstOffset);
    if (pco_LastItem == pco_FirstItem)
      pco_LastItem = pco_Rest;
    pco_FirstItem = pco_Rest;
  }
  // Items other than strings are never split; at the ends of the stretch they are formatted whole,
  // whatever the offsets.
  for (unsigned n = pco_FirstItem->n_GetTextItem(); n <= pco_LastItem->n_GetTextItem(); ++n)
    if (auto* pco = static_cast<CT_RTF_FormattingItem*>(
          m_apco_Items[n - 1]->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType())))
      pco->pco_GetFormatting()->v_Take(pcco_Formatting);
}

void CT_RTF_Text::v_MergeStringItems(int i_From, int i_To)
{
  const int n_From = std::max(n_At(i_From), 1);
  int n_To = std::min(n_At(i_To), static_cast<int>(n_GetItems()));
  // Null after any item that is no string, so only direct neighbours merge. The item before the
  // range is not looked at.
  CT_RTF_StringItem* pco_Previous = nullptr;
  for (int n = n_From; n <= n_To;)
  {
    CT_RTF_Item* pco_Item = m_apco_Items[n - 1];
    auto* pco_String = pco_IsA<CT_RTF_StringItem>(pco_Item);
    if (pco_String && pco_Previous &&
        pco_String->pco_GetFormatting()->n_Compare(pco_Previous->pco_GetFormatting(), 0) == 0)
    {
      // The earlier item survives and n stays, since the next item moves into its place. Three
      // equal strings at 1..3 end as one at 1, with n_To going 3, 2, 1.
      pco_Previous->pco_GetString()->v_Append(pco_String->pco_GetString()->o_GetText());
      v_DeleteItemsMarks(n, n);
      --n_To;
      continue;
    }
    pco_Previous = pco_String;
    ++n;
  }
}

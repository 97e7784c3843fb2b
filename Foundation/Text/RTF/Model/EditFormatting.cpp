// Editing the formatting and the control words of a text: the outside
// formatting that a stretch shares, and removing words by handle or task.
#include "Foundation/Text/RTF/Model/Group.h"
#include "Foundation/Text/RTF/Model/Items.h"
#include "Foundation/Text/RTF/Model/Text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Null for an item without formatting. Groups pass as well, which the group checks in
// v_BuildExternalFormatting depend on.
CT_RTF_FormattingItem* pco_AsFormattingItem(CT_RTF_Item* pco_Item)
{
  return static_cast<CT_RTF_FormattingItem*>(pco_Item->vpv_IsKindOf(CT_RTF_FormattingItem::spcco_GetType()));
}

CT_RTF_ControlItem* pco_AsControlItem(CT_RTF_Item* pco_Item)
{
  return static_cast<CT_RTF_ControlItem*>(pco_Item->vpv_IsA(CT_RTF_ControlItem::spcco_GetType()));
}

// True when the formatting holds the word with that value in its last pair
// of the word.
bool b_LastPairIs(const CT_RTF_Formatting* pcco_Formatting, unsigned h_Control, int i_Value)
{
  // n_GetItem returns the position of the pair, 0 when the word is absent, and fills in its value.
  int i_Own = 0;
  return pcco_Formatting->pcco_GetControls()->n_GetItem(h_Control, &i_Own) != 0 && i_Own == i_Value;
}
}  // namespace

// Moves the pairs that the formatting items of the range share out of them and into pco_External;
// v_UnbuildExternalFormatting spreads such pairs again.
void CT_RTF_Text::v_BuildExternalFormatting(int i_From, int i_To, CT_RTF_Formatting* pco_External)
{
  // Unlike in the b_GiveFormatting methods the range is not clamped: a bad one returns at once and
  // leaves pco_External untouched.
  const int n_From = n_At(i_From);
  const int n_To = n_At(i_To);
  if (n_From < 1 || n_To < n_From || n_To > static_cast<int>(n_GetItems()))
    return;
  static const unsigned sh_Pict = CT_RTF_Control::sh_GetKnownControl("pict");
  int n_First = n_From;
  while (n_First <= n_To && !pco_AsFormattingItem(m_apco_Items[n_First - 1]))
    ++n_First;
  if (n_First > n_To)
  {
    pco_External->v_Set();
    return;
  }
  // Starts from a copy of the first formatting item's pairs, which the items after it can only
  // thin out.
  CT_RTF_Formatting o_Common(pco_AsFormattingItem(m_apco_Items[n_First - 1])->pco_GetFormatting(), 0);
  const CT_RTF_Controls* pcco_Common = o_Common.pcco_GetControls();
  for (int n = n_First + 1; n <= n_To; ++n)
  {
    CT_RTF_FormattingItem* pco_Item = pco_AsFormattingItem(m_apco_Items[n - 1]);
    if (!pco_Item)
      continue;
    if (const auto* pcco_Group =
          static_cast<const CT_RTF_Group*>(pco_Item->vpv_IsKindOf(CT_RTF_Group::spcco_GetType())))
    {
      // A \pict group has no say in what is shared; its own formatting is reset here instead.
      if (pcco_Group->h_GetControl() == sh_Pict)
      {
        pco_Item->pco_GetFormatting()->v_Set();
        continue;
      }
      // An empty group has no say either, but the last loop still takes the shared pairs from it.
      if (pcco_Group->pcco_GetContent()->n_GetItems() == 0)
        continue;
    }
    // Backwards, as taking out pair k moves those behind it. If the first item holds \fs24 \f2 and
    // this one \fs24 \f3, \f2 goes at k = 2 and \fs24 stays at k = 1.
    for (unsigned k = pcco_Common->n_GetItems(); k > 0; --k)
    {
      unsigned h = 0;
      int i = 0;
      pcco_Common->v_AtGetItem(k, &h, &i);
      if (!b_LastPairIs(pco_Item->pco_GetFormatting(), h, i))
        o_Common.v_AtGiveItem(k, nullptr, nullptr);
    }
  }
  pco_External->v_Take(&o_Common);
  const CT_RTF_Controls* pcco_External = pco_External->pcco_GetControls();
  if (pcco_External->n_GetItems() == 0)
    return;
  // The items lose what pco_External now holds, so the pairs are not stated twice.
  for (int n = n_First; n <= n_To; ++n)
  {
    CT_RTF_FormattingItem* pco_Item = pco_AsFormattingItem(m_apco_Items[n - 1]);
    if (!pco_Item)
      continue;
    CT_RTF_Formatting* pco_Own = pco_Item->pco_GetFormatting();
    for (unsigned k = 1; k <= pcco_External->n_GetItems(); ++k)
    {
      unsigned h = 0;
      int i = 0, i_Own = 0;
      pcco_External->v_AtGetItem(k, &h, &i);
      // The value is checked again because \pict and empty groups were not compared above and may
      // hold another one. This n_At is the pair's position and hides the method of that name.
      if (const unsigned n_At = pco_Own->pcco_GetControls()->n_GetItem(h, &i_Own); n_At && i_Own == i)
        pco_Own->v_AtGiveItem(n_At, nullptr, nullptr);
    }
  }
}

// Gives each formatting item of the range the outside pairs whose words it lacks, and carries them
// down into plain groups. A value the item states itself wins over the outside.
void CT_RTF_Text::v_UnbuildExternalFormatting(int i_From, int i_To, const CT_RTF_Formatting* pcco_External)
{
  static const unsigned sh_CharacterStyle = CT_RTF_Control::sh_GetKnownControl("cs");
  // Pending ranges: a text, its resolved range and the outside formatting
  // for it. Plain groups add their contents, so nesting costs heap, not stack.
  struct st_Work
  {
    CT_RTF_Text* pco_Text;
    int n_From;
    int n_To;
    CT_RTF_Formatting o_External;
  };
  std::vector<st_Work> ao_Work;
  // n_At resolves against this text, so the bounds are settled here; nested contents are entered
  // with their full range.
  ao_Work.push_back({this, std::max(n_At(i_From), 1), std::min(n_At(i_To), static_cast<int>(n_GetItems())),
                     CT_RTF_Formatting(pcco_External, 0)});
  while (!ao_Work.empty())
  {
    // Moved out before use, since the push_back below may reallocate the vector and a reference
    // into it would dangle.
    st_Work so = std::move(ao_Work.back());
    ao_Work.pop_back();
    const CT_RTF_Controls* pcco_Outside = so.o_External.pcco_GetControls();
    for (int n = so.n_From; n <= so.n_To; ++n)
    {
      CT_RTF_FormattingItem* pco_Item = pco_AsFormattingItem(so.pco_Text->m_apco_Items[n - 1]);
      if (!pco_Item)
        continue;
      CT_RTF_Formatting* pco_Own = pco_Item->pco_GetFormatting();
      // What the item held before: a pair taken here does not hide a later
      // pair of the same word (several character styles may stand together).
      const CT_RTF_Controls o_Before(pco_Own->pcco_GetControls(), 0);
      // In the outside's order: words such as \rtlch and \ltrch mean what
      // they mean by which comes last.
      for (unsigned k = 1; k <= pcco_Outside->n_GetItems(); ++k)
      {
        unsigned h = 0;
        int i = 0;
        pcco_Outside->v_AtGetItem(k, &h, &i);
        // A character style counts as held only with the same value, any other word with whatever
        // value. With \cs1 \fs24 outside, an item with \cs2 \fs20 takes \cs1 as well but keeps its
        // \fs20.
        const bool b_Held = h == sh_CharacterStyle ? o_Before.n_GetItem(h, i) != 0
                                                   : o_Before.n_GetItem(h, static_cast<int*>(nullptr)) != 0;
        if (!b_Held)
          pco_Own->n_TakeItem(h, i, nullptr);
      }
      // Comes after the group's own formatting is complete, because that becomes the outside for
      // its contents. Contents of a group with a control word are not entered.
      if (auto* pco_Group = static_cast<CT_RTF_Group*>(pco_Item->vpv_IsA(CT_RTF_Group::spcco_GetType()));
          pco_Group && pco_Group->h_GetControl() == 0)
      {
        CT_RTF_Text* pco_Content = pco_Group->pcco_GetContent();
        if (pco_Content->n_GetItems() > 0)
          ao_Work.push_back(
            {pco_Content, 1, static_cast<int>(pco_Content->n_GetItems()), CT_RTF_Formatting(pco_Own, 0)});
      }
    }
  }
}

// Works on the paragraph group of this text and does nothing without one. Control items that lose
// all their words stay in place, unlike in b_GiveControl.
void CT_RTF_Text::v_GiveTask(CT_RTF_Control::et_Task eo_Task)
{
  CT_RTF_Item* pco_Paragraph = pco_GetParagraph();
  if (!pco_Paragraph)
    return;
  CT_RTF_Text* pco_Content = static_cast<CT_RTF_Group*>(pco_Paragraph)->pcco_GetContent();
  for (unsigned n = 1; n <= pco_Content->n_GetItems(); ++n)
    if (CT_RTF_ControlItem* pco = pco_AsControlItem(pco_Content->pco_AtGetItem(n)))
      v_GiveTask(pco, eo_Task);
}

void CT_RTF_Text::v_GiveTask(CT_RTF_ControlItem* pco_Item, CT_RTF_Control::et_Task eo_Task)
{
  // This value stands for words without a task letter, so it selects nothing to remove.
  if (eo_Task == CT_RTF_Control::es_TaskNoLetter)
    return;
  CT_RTF_Controls* pco_Controls = pco_Item->pco_GetControls();
  // From the back, so that a removal doesn't shift pairs still to be checked. A handle without a
  // known control is kept.
  for (unsigned n = pco_Controls->n_GetItems(); n > 0; --n)
  {
    unsigned h = 0;
    pco_Controls->v_AtGetItem(n, &h, nullptr);
    const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(h);
    if (pcco && pcco->eo_GetTask() == eo_Task)
      pco_Controls->v_AtGiveItem(n, nullptr, nullptr);
  }
}

// Takes one pair of the word, whatever its value, from each formatting item in the range. True
// when at least one item had it.
bool CT_RTF_Text::b_GiveFormatting(int i_From, int i_To, unsigned h_Control)
{
  const int n_From = std::max(n_At(i_From), 1);
  const int n_To = std::min(n_At(i_To), static_cast<int>(n_GetItems()));
  bool b_Any = false;
  for (int n = n_From; n <= n_To; ++n)
    if (CT_RTF_FormattingItem* pco = pco_AsFormattingItem(m_apco_Items[n - 1]))
      b_Any |= pco->pco_GetFormatting()->n_GiveItem(h_Control, static_cast<int*>(nullptr)) != 0;
  return b_Any;
}

// Takes the word only where i_Value is the value in force. An item with \fs20 \fs24 is left alone
// for 20, because its last pair says 24.
bool CT_RTF_Text::b_GiveFormatting(int i_From, int i_To, unsigned h_Control, int i_Value)
{
  const int n_From = std::max(n_At(i_From), 1);
  const int n_To = std::min(n_At(i_To), static_cast<int>(n_GetItems()));
  bool b_Any = false;
  for (int n = n_From; n <= n_To; ++n)
  {
    CT_RTF_FormattingItem* pco = pco_AsFormattingItem(m_apco_Items[n - 1]);
    // The last pair of the word is then the last pair equal to (word, value).
    if (pco && b_LastPairIs(pco->pco_GetFormatting(), h_Control, i_Value))
      b_Any |= pco->pco_GetFormatting()->n_GiveItem(h_Control, i_Value) != 0;
  }
  return b_Any;
}

// Takes every pair of the word out of the control items of this text; contents of groups are not
// searched. With several values, *pi_Value ends with one from the frontmost item that had the
// word, as the walk goes from back to front and overwrites it.
bool CT_RTF_Text::b_GiveControl(unsigned h_Control, int* pi_Value)
{
  bool b_Any = false;
  // Backwards, so that deleting item n leaves the indices still to come unchanged.
  for (unsigned n = n_GetItems(); n > 0; --n)
  {
    CT_RTF_ControlItem* pco = pco_AsControlItem(m_apco_Items[n - 1]);
    if (!pco)
      continue;
    CT_RTF_Controls* pco_Controls = pco->pco_GetControls();
    bool b_Had = false;
    for (int i; pco_Controls->n_GiveItem(h_Control, &i) != 0;)
    {
      b_Had = true;
      if (pi_Value)
        *pi_Value = i;
    }
    if (!b_Had)
      continue;
    b_Any = true;
    // Reached only for items that gave up a pair in this call; one that was empty before stays.
    if (pco_Controls->n_GetItems() == 0)
      v_DeleteItemsMarks(static_cast<int>(n), static_cast<int>(n));
  }
  return b_Any;
}

// Searches from the back, so the last control item with the word decides. A null pi_Value only
// asks whether it is there.
bool CT_RTF_Text::b_GetControl(unsigned h_Control, int* pi_Value) const
{
  for (unsigned n = n_GetItems(); n > 0; --n)
    if (const CT_RTF_ControlItem* pco = pco_AsControlItem(m_apco_Items[n - 1]))
      if (pco->pco_GetControls()->n_GetItem(h_Control, pi_Value) != 0)
        return true;
  return false;
}

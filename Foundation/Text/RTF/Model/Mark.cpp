/*
 * Holds the places of a mark in a text as a vector of position pointers, numbered from 1 for
 * callers, with null for an empty slot. Taking a position writes this mark and the slot number
 * into it; giving it up clears both, and the two sides must agree for n_GivePosition to find the
 * slot. The held count and the text pointer follow these two steps: the text comes from the first
 * position taken and is forgotten with the last one given. Positions still held are deleted with
 * the mark.
 */
#include "Foundation/Text/RTF/Model/Text.h"
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/RTF/Model/Unit.h"

QLX_DEFINE_TYPE_ROOT(CT_RTF_Mark)
QLX_DEFINE_CLASS_POOL(CT_RTF_Mark, 32)

CT_RTF_Mark::CT_RTF_Mark(CT_Type* pco_Type)
{
  pco_Type->v_SetPrototype(this);
}

CT_RTF_Mark::~CT_RTF_Mark()
{
  vv_Set();
}

void CT_RTF_Mark::sv_Init()
{
  static CT_RTF_Mark so_Object(&sco_Type);
}

void CT_RTF_Mark::vv_Set()
{
  // Each position is detached before it is deleted, so its destructor finds no link to this mark;
  // the slots themselves stay, empty.
  for (size_t n = m_apco_Slots.size(); n > 0; --n)
    if (CT_RTF_Position* pco = pco_AtGivePosition(static_cast<unsigned>(n)))
      delete pco;
}

CT_RTF_Mark* CT_RTF_Mark::vpco_Copy() const
{
  return new CT_RTF_Mark(this);
}

bool CT_RTF_Mark::vb_IsSimilar(const CT_RTF_Mark* pcco_Other) const
{
  return pcco_Other && pcco_Other->m_n_MaxPositions == m_n_MaxPositions &&
         pcco_Other->vpcco_GetType() == vpcco_GetType();
}

void CT_RTF_Mark::vv_Print() const
{
  CT_RTF_Out::sv_Output("<mark");
  for (unsigned n = 1; n <= n_GetSlots(); ++n)
    CT_RTF_Out::sv_Output(":%d", static_cast<int>(n_InGetPosition(static_cast<int>(n))));
  CT_RTF_Out::sv_Output(">");
}

void CT_RTF_Mark::v_Print(const CT_RTF_Position* pcco_Position) const
{
  if (pcco_Position)
    for (unsigned n = n_GetSlots(); n > 0; --n)
      if (m_apco_Slots[n - 1] == pcco_Position)
        CT_RTF_Out::sv_Output("%d:", static_cast<int>(n));
  vv_Print();
}

unsigned CT_RTF_Mark::n_InGetPosition(int i) const
{
  const CT_RTF_Position* pcco = pco_InGetPosition(i);
  return pcco ? pcco->n_GetTextItem() : 0;
}

CT_RTF_Position* CT_RTF_Mark::pco_AtGetPosition(unsigned n_From, unsigned n_To) const
{
  // Both ends are looked at, and their order gives the direction: from 4 to 2 tries slots 4, 3 and
  // 2.
  const int i_Step = n_From <= n_To ? 1 : -1;
  for (int n = static_cast<int>(n_From);; n += i_Step)
  {
    if (CT_RTF_Position* pco = pco_AtGetPosition(static_cast<unsigned>(n)))
      return pco;
    if (n == static_cast<int>(n_To))
      return nullptr;
  }
}

void CT_RTF_Mark::v_AtTakePosition(unsigned n_Slot, CT_RTF_Position* pco_Position)
{
  v_AtSetAddPosition(n_Slot, pco_Position);
}

void CT_RTF_Mark::v_AtSetAddPosition(unsigned n_Slot, CT_RTF_Position* pco_Position)
{
  if (n_Slot == 0)
    return;
  if (n_Slot > m_apco_Slots.size())
  {
    if (m_n_MaxPositions != 0)
      return;
    m_apco_Slots.resize(n_Slot, nullptr);
  }
  // An occupied slot is not overwritten: the newcomer is left without a link and stays with the
  // caller.
  if (m_apco_Slots[n_Slot - 1])
    return;
  m_apco_Slots[n_Slot - 1] = pco_Position;
  pco_Position->m_pco_Mark = this;
  pco_Position->m_n_MarkPosition = n_Slot;
  if (!m_pco_Text)
    m_pco_Text = pco_Position->pco_GetText();
  ++m_n_Positions;
}

void CT_RTF_Mark::v_TakePosition(CT_RTF_Position* pco_Position)
{
  const unsigned n_Item = pco_Position->n_GetTextItem();
  size_t n_At = m_apco_Slots.size();  // 0-based place of the new slot
  // Equal items keep the order of arrival: with items 3, 7 and 9 held, a second position at item 7
  // goes before the 9, into slot 3.
  for (size_t n = 0; n < m_apco_Slots.size(); ++n)
    if (m_apco_Slots[n] && m_apco_Slots[n]->n_GetTextItem() > n_Item)
    {
      n_At = n;
      break;
    }
  if (m_n_MaxPositions != 0)
  {
    // The slot count is fixed: an empty last slot makes room.
    if (m_apco_Slots.empty() || m_apco_Slots.back())
      return;
    if (n_At == m_apco_Slots.size())
    {
      // After every held position: the first empty slot after the last one.
      size_t n = m_apco_Slots.size();
      while (n > 0 && !m_apco_Slots[n - 1])
        --n;
      // The last slot is known to be empty, so n is below the slot count; with slots 1 and 2 of 4
      // held, n is 2 and slot 3 is filled.
      m_apco_Slots[n] = pco_Position;
      pco_Position->m_pco_Mark = this;
      pco_Position->m_n_MarkPosition = static_cast<uint32_t>(n + 1);
      if (!m_pco_Text)
        m_pco_Text = pco_Position->pco_GetText();
      ++m_n_Positions;
      return;
    }
    m_apco_Slots.pop_back();
  }
  // A null goes in first, so that v_AtSetAddPosition finds a free slot and does the linking and
  // counting.
  m_apco_Slots.insert(m_apco_Slots.begin() + static_cast<ptrdiff_t>(n_At), nullptr);
  for (size_t n = n_At + 1; n < m_apco_Slots.size(); ++n)
    if (m_apco_Slots[n])
      m_apco_Slots[n]->m_n_MarkPosition = static_cast<uint32_t>(n + 1);
  v_AtSetAddPosition(static_cast<unsigned>(n_At + 1), pco_Position);
}

CT_RTF_Position* CT_RTF_Mark::pco_AtGivePosition(unsigned n_Slot)
{
  CT_RTF_Position* pco = pco_AtGetPosition(n_Slot);
  if (!pco)
    return nullptr;
  m_apco_Slots[n_Slot - 1] = nullptr;
  pco->m_pco_Mark = nullptr;
  pco->m_n_MarkPosition = 0;
  if (--m_n_Positions == 0)
    m_pco_Text = nullptr;
  return pco;
}

unsigned CT_RTF_Mark::n_GivePosition(CT_RTF_Position* pco_Position)
{
  const unsigned n_Slot = pco_Position->m_pco_Mark == this ? pco_Position->m_n_MarkPosition : 0;
  if (n_Slot == 0 || pco_AtGetPosition(n_Slot) != pco_Position)
    return 0;
  pco_AtGivePosition(n_Slot);
  return n_Slot;
}

bool CT_RTF_Mark::b_IsEmpty() const
{
  if (!m_pco_Text)
    return true;
  // An empty second slot gives 0, so nothing is tested and the mark counts as empty; slots at
  // items 4 and 8 test items 5 to 7.
  const unsigned n_First = n_InGetPosition(1);
  const unsigned n_Second = n_InGetPosition(2);
  for (unsigned n = n_First + 1; n < n_Second; ++n)
  {
    const CT_RTF_Item* pcco = m_pco_Text->pco_AtGetItem(n);
    if (!pcco->vpv_IsA(CT_RTF_Position::spcco_GetType()) && !pcco->vpv_IsKindOf(CT_RTF_Unit::spcco_GetType()))
      return false;
  }
  return true;
}

bool CT_RTF_Mark::b_IsInRange(int i_From, int i_To) const
{
  const CT_RTF_Position* pcco_First = pco_InGetPosition(1, -1);
  const CT_RTF_Position* pcco_Last = pco_InGetPosition(-1, 1);
  if (!pcco_First)
    return false;
  const int n_First = static_cast<int>(pcco_First->n_GetTextItem());
  const int n_Last = static_cast<int>(pcco_Last->n_GetTextItem());
  return n_First >= i_From && n_Last <= i_To;
}

bool CT_RTF_Mark::b_IsValidAtPosition(unsigned n_Slot, const CT_RTF_Position* pcco_Position) const
{
  if (m_n_Positions == 0)
    return m_n_MaxPositions != 0 || n_Slot == 1;
  // Neighbours at the same item are allowed: with item 3 in slot 1 and item 9 in slot 3, slot 2
  // accepts items 3 to 9.
  const unsigned n_Item = pcco_Position->n_GetTextItem();
  if (n_Slot > 1)
    if (const CT_RTF_Position* pcco_Before = pco_AtGetPosition(std::min<unsigned>(n_Slot - 1, n_GetSlots()), 1))
      if (pcco_Before->n_GetTextItem() > n_Item)
        return false;
  if (n_Slot >= n_GetSlots())
    return true;
  const CT_RTF_Position* pcco_After = pco_AtGetPosition(n_Slot + 1, n_GetSlots());
  return !pcco_After || pcco_After->n_GetTextItem() >= n_Item;
}

/*
 * Keeps an ordered list of control words with their values, and a stack of saved copies of that
 * list. Lookups search from the end, so a later pair hides an earlier one with the same word, and
 * removing it brings the earlier one back into view. Positions are 1-based, which leaves 0 free to
 * mean "append" on insertion and "not found" on search. Pushing and popping move whole lists,
 * while comparison ignores the order within a list.
 */
#include "Foundation/Text/RTF/Model/Controls.h"

#include "Foundation/Text/RTF/Model/Trace.h"

#include <algorithm>
#include <cstddef>

namespace
{
using st_Pair = CT_RTF_Controls::st_Pair;

// Equal as multisets: the same pairs, each as often.
bool b_SamePairs(const std::vector<st_Pair>& ao_First, const std::vector<st_Pair>& ao_Second)
{
  // The sizes are compared first because this form of is_permutation takes the second range to be
  // as long as the first. (b 1, i 1) equals (i 1, b 1), but (b 1, b 1) does not equal (b 1, i 1).
  return ao_First.size() == ao_Second.size() &&
         std::is_permutation(ao_First.begin(), ao_First.end(), ao_Second.begin());
}

// 1-based position of the last pair that satisfies the test, 0 when none.
template <class F>
unsigned n_FindLast(const std::vector<st_Pair>& ao_Pairs, F f_Test)
{
  for (size_t i = ao_Pairs.size(); i > 0; --i)
    if (f_Test(ao_Pairs[i - 1]))
      return static_cast<unsigned>(i);
  return 0;
}
}  // namespace

CT_RTF_Controls::CT_RTF_Controls(const CT_RTF_Controls* pcco_Other, unsigned n_Levels)
{
  v_Set(pcco_Other, n_Levels);
}

void CT_RTF_Controls::v_Set()
{
  m_aao_Stack.clear();
  m_ao_Pairs.clear();
  m_b_Changed = false;
}

void CT_RTF_Controls::v_Set(const CT_RTF_Controls* pcco_Other, unsigned n_Levels)
{
  // Copying from itself must not reach v_Set(), which would empty the source. Only the stack is
  // cut to its lowest n_Levels; pairs and flag stay.
  if (pcco_Other == this)
  {
    m_aao_Stack.resize(std::min<size_t>(n_Levels, m_aao_Stack.size()));
    return;
  }
  v_Set();
  m_ao_Pairs = pcco_Other->m_ao_Pairs;
  m_b_Changed = pcco_Other->m_b_Changed;
  const size_t n_Copy = std::min<size_t>(n_Levels, pcco_Other->m_aao_Stack.size());
  m_aao_Stack.assign(pcco_Other->m_aao_Stack.begin(), pcco_Other->m_aao_Stack.begin() + static_cast<ptrdiff_t>(n_Copy));
}

void CT_RTF_Controls::v_AtTakeItem(unsigned n_At, unsigned h_Control, int i_Value)
{
  // The handle is stored in 16 bits, which is why the dictionary gives out none above
  // sn_MaxHandle.
  const st_Pair so{static_cast<uint16_t>(h_Control), i_Value};
  // A position past the end appends too. With pairs A and B, position 2 gives A, new, B.
  if (n_At == 0 || n_At > m_ao_Pairs.size())
    m_ao_Pairs.push_back(so);
  else
    m_ao_Pairs.insert(m_ao_Pairs.begin() + (n_At - 1), so);
  m_b_Changed = true;
}

void CT_RTF_Controls::v_AtGetItem(unsigned n_At, unsigned* ph_Control, int* pi_Value) const
{
  const st_Pair& so = m_ao_Pairs[n_At - 1];
  if (ph_Control)
    *ph_Control = so.h_Control;
  if (pi_Value)
    *pi_Value = so.i_Value;
}

void CT_RTF_Controls::v_AtGiveItem(unsigned n_At, unsigned* ph_Control, int* pi_Value)
{
  v_AtGetItem(n_At, ph_Control, pi_Value);
  m_ao_Pairs.erase(m_ao_Pairs.begin() + (n_At - 1));
}

unsigned CT_RTF_Controls::n_GetItem(unsigned h_Control, int* pi_Value) const
{
  const unsigned n = n_FindLast(m_ao_Pairs, [h_Control](const st_Pair& so) { return so.h_Control == h_Control; });
  // When the word is not found, the caller's value is left untouched.
  if (n && pi_Value)
    *pi_Value = m_ao_Pairs[n - 1].i_Value;
  return n;
}

unsigned CT_RTF_Controls::n_GetItem(unsigned h_Control, int i_Value) const
{
  const st_Pair so_Wanted{static_cast<uint16_t>(h_Control), i_Value};
  return n_FindLast(m_ao_Pairs, [&so_Wanted](const st_Pair& so) { return so == so_Wanted; });
}

unsigned CT_RTF_Controls::n_GiveItem(unsigned h_Control, int* pi_Value)
{
  const unsigned n = n_GetItem(h_Control, pi_Value);
  if (n)
    m_ao_Pairs.erase(m_ao_Pairs.begin() + (n - 1));
  return n;
}

unsigned CT_RTF_Controls::n_GiveItem(unsigned h_Control, int i_Value)
{
  const unsigned n = n_GetItem(h_Control, i_Value);
  if (n)
    m_ao_Pairs.erase(m_ao_Pairs.begin() + (n - 1));
  return n;
}

void CT_RTF_Controls::v_AtTake(unsigned n_At, const CT_RTF_Controls* pcco_Other)
{
  // A copy first: the other may be this set.
  const std::vector<st_Pair> ao_Other = pcco_Other->m_ao_Pairs;
  const auto it_At = n_At == 0 || n_At > m_ao_Pairs.size() ? m_ao_Pairs.end() : m_ao_Pairs.begin() + (n_At - 1);
  m_ao_Pairs.insert(it_At, ao_Other.begin(), ao_Other.end());
}

void CT_RTF_Controls::v_PushItems()
{
  // The current pairs stay in place, so a new level starts with what the outer one held.
  m_aao_Stack.push_back(m_ao_Pairs);
}

void CT_RTF_Controls::v_PopItems()
{
  if (m_aao_Stack.empty())
    return;
  m_ao_Pairs = std::move(m_aao_Stack.back());
  m_aao_Stack.pop_back();
}

unsigned CT_RTF_Controls::n_Compare(const CT_RTF_Controls* pcco_Other, unsigned n_Levels) const
{
  // This test also guards the loop below, which indexes the other's stack by this set's levels.
  // With n_Levels 0 only the current pairs count.
  if (n_Levels != 0 && pcco_Other->m_aao_Stack.size() < n_Levels)
    return 1;
  if (!b_SamePairs(m_ao_Pairs, pcco_Other->m_ao_Pairs))
    return 2;
  for (size_t k = std::min<size_t>(n_Levels, m_aao_Stack.size()); k > 0; --k)
    if (!b_SamePairs(m_aao_Stack[k - 1], pcco_Other->m_aao_Stack[k - 1]))
      return 3;
  return 0;
}

void CT_RTF_Controls::v_Print() const
{
  // A handle without a control, such as a run-time word dropped by a reset, is passed over.
  for (const st_Pair& so : m_ao_Pairs)
    if (const CT_RTF_Control* pcco = CT_RTF_Control::spcco_GetControl(so.h_Control))
      pcco->v_Print(so.i_Value);
  if (!m_ao_Pairs.empty())
    CT_RTF_Out::sv_Output(" ");
}

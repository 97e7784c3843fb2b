/*
 * Answers longest-match and whole-text questions by walking numbered sets of automaton states, and
 * runs the bound interpreter only for steps it has not met. A run takes its first set from n_Start
 * and passes each character with its successor to n_Step, which probes the step table; on a miss
 * the interpreter makes the step, n_Intern numbers the resulting set and v_Keep stores the step.
 * b_Bind must have succeeded before a run, and set numbers do not outlive the next v_Forget, so
 * every run has to begin at n_Start.
 */
#include "Foundation/Lingua/FSA/StepCacheInt.h"

#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"

#include <algorithm>

bool CT_StepCache::b_Bind(CT_FSAInterpreter* pco_Run)
{
  // The binding is dropped here and made again only at the end, so each early return leaves the
  // cache unbound.
  m_pco_Run = nullptr;
  v_Forget();
  const CT_FSA* pcco_Fsa = pco_Run ? pco_Run->pcco_GetAutomaton() : nullptr;
  if (!pcco_Fsa)
    return false;
  pco_Run->v_SetTrace(false);
  pco_Run->vv_Start();
  if (pco_Run->b_InTableRun())
    return false;
  m_b_EndAnchors = false;
  // The scan stops at the first end-anchor label. Without one, n_Kind gives 2 for every nonzero
  // character, so steps differing only in the following character share a key.
  for (unsigned n_State = 1; n_State <= pcco_Fsa->vn_NumberOfStates() && !m_b_EndAnchors; ++n_State)
  {
    const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
    const unsigned n_Records = pcv_Records ? pcco_Fsa->vn_GetNrStateTransitions(n_State) : 0;
    for (unsigned n = 0; n < n_Records && !m_b_EndAnchors; ++n)
    {
      const uint32_t n_Label = CT_FSATransition::so_Read(pcv_Records, n).n_GetLabel();
      m_b_EndAnchors = n_Label == CT_FSA::es_EndOfWord || n_Label == CT_FSA::es_EndOfLine;
    }
  }
  m_pco_Run = pco_Run;
  return true;
}

void CT_StepCache::v_Forget()
{
  m_b_Forget = false;
  std::fill(std::begin(m_an_Start), std::end(m_an_Start), 0u);
  m_o_SetNumbers.clear();
  // Set 0, the empty set: not final, no final states.
  m_ao_Sets.assign(1, CT_BitSet());
  m_ab_Final.assign(1, 0);
  m_an_UserValue.assign(1, 0);
  m_ao_Final.assign(1, CT_BitSet());
  // The slot count has to stay a power of two, because probes wrap with size - 1 as a mask.
  m_an_Keys.assign(1024, 0);
  m_an_Targets.assign(1024, 0);
  m_n_Steps = 0;
  std::fill(std::begin(m_ab_Kind), std::end(m_ab_Kind), uint8_t{0});
}

unsigned CT_StepCache::n_Kind(char16_t u)
{
  if (u == 0)
    return 0;
  if (!m_b_EndAnchors)
    return 2;
  if (u >= 0x400)
    return m_pco_Run->b_IsWordTerminator(u) ? 1 : 2;
  uint8_t& b_Kind = m_ab_Kind[u];
  // Stored one above the kind so that 0 can mean unknown: a word terminator is stored as 2 and
  // returned as 1.
  if (b_Kind == 0)
    b_Kind = m_pco_Run->b_IsWordTerminator(u) ? 2 : 3;
  return b_Kind - 1u;
}

unsigned CT_StepCache::n_Intern()
{
  const CT_BitSet* pcco_States = m_pco_Run->pcco_GetStates();
  if (pcco_States->b_IsEmpty())
    return 0;
  m_o_Words.assign(reinterpret_cast<const char*>(pcco_States->pcn_GetWords()), pcco_States->n_GetBytes());
  // The new number is the index the set is about to get, so all four vectors must grow together
  // below.
  const auto [it, b_New] = m_o_SetNumbers.try_emplace(m_o_Words, static_cast<unsigned>(m_ab_Final.size()));
  if (!b_New)
    return it->second;
  CT_BitSet o_Final;
  m_pco_Run->v_GetFinalStates(&o_Final);
  uint32_t n_Value = 0;
  m_pco_Run->b_IsInFinalState(&n_Value);
  m_ao_Sets.push_back(*pcco_States);
  m_ab_Final.push_back(o_Final.b_IsEmpty() ? 0 : 1);
  m_an_UserValue.push_back(n_Value);
  m_ao_Final.push_back(o_Final);
  // Forgetting at once would invalidate numbers the current run still holds, so only the flag is
  // set.
  if (m_ab_Final.size() > sn_MaxSets)
    m_b_Forget = true;
  return it->second;
}

unsigned CT_StepCache::n_Start(char16_t u_First)
{
  if (m_b_Forget)
    v_Forget();
  unsigned& n_Set = m_an_Start[n_Kind(u_First)];
  if (n_Set == 0)
  {
    m_pco_Run->v_SetTrace(false);
    m_pco_Run->vv_Start();
    m_pco_Run->v_AnchorStart(u_First);
    // A start with no state stays unknown; it costs a start each time.
    n_Set = n_Intern();
  }
  return n_Set;
}

unsigned CT_StepCache::n_Step(unsigned n_Set, char16_t u, char16_t u_Next)
{
  if (n_Set == 0)
    return 0;
  // For set 3, 'a' (0x61) and kind 2 the key is 786432 + 388 + 2 + 1 = 786823.
  const uint64_t n_Key = sn_Key(n_Set, u, n_Kind(u_Next));
  const size_t n_Mask = m_an_Keys.size() - 1;
  // v_Keep must compute the same slot. The probe ends because at least half of the slots stay
  // free.
  size_t n_Slot = ((n_Key * 0x9E3779B97F4A7C15ull) >> 40) & n_Mask;
  for (; m_an_Keys[n_Slot] != 0; n_Slot = (n_Slot + 1) & n_Mask)
    if (m_an_Keys[n_Slot] == n_Key)
      return m_an_Targets[n_Slot];
  m_pco_Run->v_Resume(&m_ao_Sets[n_Set]);
  m_pco_Run->vb_MakeTransition(u, u_Next);
  const unsigned n_Target = n_Intern();
  // A step into the empty set is kept too, with target 0; the target is returned even when v_Keep
  // stores nothing.
  v_Keep(n_Key, n_Target);
  return n_Target;
}

void CT_StepCache::v_Keep(uint64_t n_Key, unsigned n_Target)
{
  // With 1024 slots, 512 steps fit and the 513th doubles the table, since 2 * 513 exceeds 1024.
  if (2 * (m_n_Steps + 1) > m_an_Keys.size())
  {
    if (m_an_Keys.size() >= 2 * size_t{sn_MaxSteps})
    {
      m_b_Forget = true;
      return;
    }
    // Twice the slots, every step placed again.
    std::vector<uint64_t> an_Keys(2 * m_an_Keys.size(), 0);
    std::vector<uint32_t> an_Targets(an_Keys.size(), 0);
    an_Keys.swap(m_an_Keys);
    an_Targets.swap(m_an_Targets);
    m_n_Steps = 0;
    for (size_t n = 0; n < an_Keys.size(); ++n)
      if (an_Keys[n] != 0)
        v_Keep(an_Keys[n], an_Targets[n]);
  }
  const size_t n_Mask = m_an_Keys.size() - 1;
  size_t n_Slot = ((n_Key * 0x9E3779B97F4A7C15ull) >> 40) & n_Mask;
  while (m_an_Keys[n_Slot] != 0)
    n_Slot = (n_Slot + 1) & n_Mask;
  m_an_Keys[n_Slot] = n_Key;
  m_an_Targets[n_Slot] = n_Target;
  ++m_n_Steps;
}

bool CT_StepCache::b_LongestMatch(std::u16string_view o_Text, size_t* pn_Length)
{
  *pn_Length = 0;
  if (o_Text.empty())
    return b_Match(o_Text, nullptr);
  unsigned n_Set = n_Start(o_Text[0]);
  // True with length 0 means that only the empty prefix is accepted, so callers must look at the
  // result and not just the length.
  bool b_Found = n_Set != 0 && b_IsFinal(n_Set);
  for (size_t n = 0; n < o_Text.size() && n_Set != 0; ++n)
  {
    n_Set = n_Step(n_Set, o_Text[n], n + 1 < o_Text.size() ? o_Text[n + 1] : 0);
    if (n_Set != 0 && b_IsFinal(n_Set))
    {
      b_Found = true;
      *pn_Length = n + 1;
    }
  }
  return b_Found;
}

bool CT_StepCache::b_Match(std::u16string_view o_Text, uint32_t* pn_Value)
{
  if (o_Text.empty())
  {
    // The empty text is met once a run at most: no set to remember.
    m_pco_Run->v_SetTrace(false);
    m_pco_Run->vv_Start();
    m_pco_Run->v_AnchorStart(0);
    return m_pco_Run->b_IsInFinalState(pn_Value);
  }
  unsigned n_Set = n_Start(o_Text[0]);
  for (size_t n = 0; n < o_Text.size() && n_Set != 0; ++n)
    n_Set = n_Step(n_Set, o_Text[n], n + 1 < o_Text.size() ? o_Text[n + 1] : 0);
  if (n_Set == 0 || !b_IsFinal(n_Set))
    return false;
  if (pn_Value)
    *pn_Value = m_an_UserValue[n_Set];
  return true;
}

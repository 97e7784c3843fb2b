/*
 * Turns an expression tree into an automaton by placing each node between a start and an end state
 * and linking them with records. sb_CompileNFA copies the sets, runs the builder from the root and
 * marks the two outer states. spco_CompileDFA takes that result through epsilon removal and
 * determinisation, stopping at the first stage that fails. The builder asks one budget before it
 * adds a state or a record; after a failure the remaining calls return early and the partial
 * automaton is emptied.
 */
#include "Foundation/Lingua/Regex/RX2NFA.h"

#include "Foundation/Lingua/FSA/FSADeterminize.h"
#include "Foundation/Lingua/FSA/FSAOps.h"

#include <new>
#include <vector>

namespace
{
// Builds the automaton of a node between a start and an end state; a state
// number 0 stands for a state not made yet, which the node makes when it
// needs it and hands back.
class CT_ThompsonBuilder
{
public:
  CT_ThompsonBuilder(CT_UncompiledFSA* pco_Fsa, CT_FSABudget* pco_Budget) : m_pco_Fsa(pco_Fsa), m_pco_Budget(pco_Budget)
  {
  }

  // A non-zero state passed in is used as it is, which is how neighbouring nodes are joined; a
  // zero one is replaced by a new state. After a budget failure a state may still be 0 on return.
  void v_Build(const CT_RXNode* pcco_Node, unsigned* pn_Start, unsigned* pn_End)
  {
    if (m_pco_Budget->b_Failed())
      return;
    switch (pcco_Node->eo_GetType())
    {
    case CT_RXNode::en_Char:
    {
      const CT_RXCharNode* pcco = static_cast<const CT_RXCharNode*>(pcco_Node);
      v_Need(pn_Start);
      v_Need(pn_End);
      v_Add(*pn_Start, pcco->n_GetLabel(), *pn_End, pcco->n_GetOutput());
      return;
    }
    case CT_RXNode::en_Concatenation:
      v_Concatenation(pcco_Node, pn_Start, pn_End);
      return;
    case CT_RXNode::en_Alternation:
      v_Alternation(pcco_Node, pn_Start, pn_End);
      return;
    case CT_RXNode::en_Repetition:
      v_Repetition(static_cast<const CT_RXRepetitiveNode*>(pcco_Node), pn_Start, pn_End);
      return;
    }
  }

private:
  void v_Need(unsigned* pn_State)
  {
    // The budget is asked for the size after the addition, so a refused state is not created.
    if (*pn_State != 0 || !m_pco_Budget->b_SetSize(m_pco_Fsa->vn_NumberOfStates() + 1, m_n_Records))
      return;
    *pn_State = m_pco_Fsa->n_AddState();
    if (*pn_State == 0)
      m_pco_Budget->b_Fail();
  }
  void v_Add(unsigned n_From, uint32_t n_Label, unsigned n_To, uint32_t n_Output)
  {
    // Zero states are left over from a failure and get no record. The count rises only for records
    // really added, and the next budget check starts from it.
    if (m_pco_Budget->b_SetSize(m_pco_Fsa->vn_NumberOfStates(), m_n_Records + 1) && n_From != 0 && n_To != 0 &&
        m_pco_Fsa->b_AddTransition(n_From, n_Label, n_To, n_Output))
      ++m_n_Records;
  }
  void v_Epsilon(unsigned n_From, unsigned n_To) { v_Add(n_From, CT_FSA::es_Epsilon, n_To, CT_FSA::es_Identity); }

  // The operands of a chain of equal binary nodes, left to right. Chains
  // grow to the left (a|b|c is (a|b)|c), so they are walked in a loop.
  static std::vector<const CT_RXNode*> sapcco_Operands(const CT_RXNode* pcco_Node)
  {
    // For a|b|c the loop collects c, b and then a, and the reversed copy gives a, b, c. A
    // parenthesised right operand of the same type stays one operand and is built by recursion.
    std::vector<const CT_RXNode*> apcco;
    const CT_RXNode::et_Type eo_Type = pcco_Node->eo_GetType();
    while (pcco_Node->eo_GetType() == eo_Type)
    {
      const CT_RXBinaryNode* pcco = static_cast<const CT_RXBinaryNode*>(pcco_Node);
      apcco.push_back(pcco->pcco_GetRight());
      pcco_Node = pcco->pcco_GetLeft();
    }
    apcco.push_back(pcco_Node);
    return {apcco.rbegin(), apcco.rend()};
  }

  // Each operand from the previous one's end to a new middle state, the
  // last one to the end.
  void v_Concatenation(const CT_RXNode* pcco_Node, unsigned* pn_Start, unsigned* pn_End)
  {
    const std::vector<const CT_RXNode*> apcco = sapcco_Operands(pcco_Node);
    unsigned n_From = *pn_Start;
    for (size_t n = 0; n < apcco.size(); ++n)
    {
      unsigned n_To = n + 1 == apcco.size() ? *pn_End : 0;
      v_Build(apcco[n], &n_From, &n_To);
      // The first operand may have just made the start state, which the caller needs back.
      if (n == 0)
        *pn_Start = n_From;
      n_From = n_To;
    }
    *pn_End = n_From;
  }

  // Each alternative between its own start and end, joined to the common
  // start and end by epsilon records.
  void v_Alternation(const CT_RXNode* pcco_Node, unsigned* pn_Start, unsigned* pn_End)
  {
    const std::vector<const CT_RXNode*> apcco = sapcco_Operands(pcco_Node);
    std::vector<unsigned> an_Starts(apcco.size());
    std::vector<unsigned> an_Ends(apcco.size());
    for (size_t n = 0; n < apcco.size(); ++n)
      v_Build(apcco[n], &an_Starts[n], &an_Ends[n]);
    v_Need(pn_Start);
    v_Need(pn_End);
    for (size_t n = 0; n < apcco.size(); ++n)
    {
      v_Epsilon(*pn_Start, an_Starts[n]);
      v_Epsilon(an_Ends[n], *pn_End);
    }
  }

  // X*, X+ and X? between a start and an end: the loop back and the bypass.
  void v_Loop(const CT_RXNode* pcco_Node, bool b_Loop, bool b_Bypass, unsigned* pn_Start, unsigned* pn_End)
  {
    // The inner states are new ones, so the loop back does not touch a state shared with a
    // neighbour. If a*b* looped on its shared middle state, the automaton could go back from b to
    // a and would accept "ba".
    unsigned n_Inner = 0;
    unsigned n_InnerEnd = 0;
    v_Build(pcco_Node, &n_Inner, &n_InnerEnd);
    if (b_Loop)
      v_Epsilon(n_InnerEnd, n_Inner);
    v_Need(pn_Start);
    v_Need(pn_End);
    v_Epsilon(*pn_Start, n_Inner);
    v_Epsilon(n_InnerEnd, *pn_End);
    if (b_Bypass)
      v_Epsilon(*pn_Start, *pn_End);
  }

  void v_Repetition(const CT_RXRepetitiveNode* pcco_Node, unsigned* pn_Start, unsigned* pn_End)
  {
    const uint32_t n_Min = pcco_Node->n_GetMin();
    const uint32_t n_Max = pcco_Node->n_GetMax();
    const bool b_Unbounded = n_Max == CT_RXRepetitiveNode::sn_Unbounded;
    const CT_RXNode* pcco_Inner = pcco_Node->pcco_GetNode();
    // Handles {0,}, {1,} and {0,1}. X{1} has equal bounds and becomes a single copy below.
    if ((n_Min < 2 && b_Unbounded) || (n_Min == 0 && n_Max == 1))
    {
      v_Loop(pcco_Inner, b_Unbounded, n_Min == 0, pn_Start, pn_End);
      return;
    }
    // A counted repetition, written out: the mandatory copies first.
    unsigned n_From = *pn_Start;
    for (uint32_t n = 1; n <= n_Min; ++n)
    {
      // The caller's end state is used only if no optional copies or star follow.
      unsigned n_To = n == n_Min && n_Max == n_Min ? *pn_End : 0;
      v_Build(pcco_Inner, &n_From, &n_To);
      if (n == 1)
        *pn_Start = n_From;
      n_From = n_To;
    }
    if (n_Max == n_Min)
    {
      *pn_End = n_From;
      return;
    }
    if (b_Unbounded)
    {
      // The minimum is at least 2 here, so the copies above have supplied n_From; X{2,} is X, X
      // and then X*.
      v_Loop(pcco_Inner, true, true, &n_From, pn_End);
      return;
    }
    // Then the optional copies, each of which may end the repetition.
    v_Need(&n_From);
    // Without mandatory copies, n_From is itself the start of the repetition.
    if (n_Min == 0)
      *pn_Start = n_From;
    v_Need(pn_End);
    // X{1,3} from S to E: the mandatory copy leads to A, then A skips to E or reads X to B, and B
    // skips to E or reads X to E.
    for (uint32_t n = n_Min + 1; n <= n_Max; ++n)
    {
      unsigned n_To = n == n_Max ? *pn_End : 0;
      v_Epsilon(n_From, *pn_End);
      v_Build(pcco_Inner, &n_From, &n_To);
      n_From = n_To;
    }
  }

  CT_UncompiledFSA* m_pco_Fsa;
  CT_FSABudget* m_pco_Budget;
  uint64_t m_n_Records = 0;
};
}  // namespace

bool CT_RX2NFA::sb_CompileNFA(const CT_RX* pcco_RX, CT_UncompiledFSA* pco_Fsa,
                              const CT_FSABudget::st_Limits* pcso_Limits)
{
  if (!pco_Fsa)
    return false;
  pco_Fsa->v_Set();
  if (!pcco_RX)
    return true;
  CT_FSABudget o_Budget(CT_FSABudget::es_Construction, pcso_Limits);
  try
  {
    for (unsigned n = 1; n <= pcco_RX->n_NrSets(); ++n)
      pco_Fsa->n_AddCharSet(pcco_RX->pcco_GetSet(n));
    if (pcco_RX->pcco_GetTree())
    {
      unsigned n_Start = 0;
      unsigned n_End = 0;
      CT_ThompsonBuilder(pco_Fsa, &o_Budget).v_Build(pcco_RX->pcco_GetTree(), &n_Start, &n_End);
      pco_Fsa->v_MakeInitial(n_Start, 1);
      pco_Fsa->v_MakeFinal(n_End, 1);
    }
  }
  catch (const std::bad_alloc&)
  {
    // Running out of memory is treated like an exceeded budget, so both leave through the cleanup
    // below.
    o_Budget.b_Fail();
  }
  if (o_Budget.b_Finish())
    return true;
  pco_Fsa->v_Set();
  return false;
}

CT_UncompiledFSA* CT_RX2NFA::spco_CompileDFA(const CT_RX* pcco_RX, int b_CaseIndependent,
                                             const CT_FSABudget::st_Limits* pcso_Limits)
{
  if (!pcco_RX || !pcco_RX->pcco_GetTree())
    return nullptr;
  CT_UncompiledFSA o_Nfa;
  if (!sb_CompileNFA(pcco_RX, &o_Nfa, pcso_Limits))
    return nullptr;
  // Set before determinising, which is given only the automaton and the limits.
  o_Nfa.vv_SetCaseIndependent(b_CaseIndependent);
  if (!CT_FSAOps::sb_EliminateEpsTransitions(&o_Nfa, pcso_Limits))
    return nullptr;
  CT_FSADeterminize o_Determinize;
  return o_Determinize.pco_Determinize(&o_Nfa, pcso_Limits);
}

CT_UncompiledFSA* CT_RX2NFA::spco_CompileDFA(const CT_UString* pcco_Pattern, int b_CaseIndependent, int b_Transducer,
                                             const CT_FSABudget::st_Limits* pcso_Limits)
{
  CT_RX o_RX;
  if (o_RX.eo_Set(pcco_Pattern, nullptr, b_Transducer) != CT_RX::es_OK)
    return nullptr;
  return spco_CompileDFA(&o_RX, b_CaseIndependent, pcso_Limits);
}

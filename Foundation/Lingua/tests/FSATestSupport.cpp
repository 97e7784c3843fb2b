/*
 * Gives the automaton tests two separate ways to decide acceptance, and generators for automata
 * and texts. The reference form follows sets of state numbers over a plain edge list and can be
 * turned into an uncompiled automaton with the same numbers, so a test can run both on one text
 * and compare. Random choices draw from the caller's generator, so the order of calls decides what
 * each one gives. States are numbered from 1 but bits from 0, hence the shifts by one.
 */
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/FSAAnchors.h"

#include <algorithm>
#include <set>

namespace lingua_test
{
// Gives up before a character when no state is active, so paan_Steps can hold fewer entries than
// the text length plus one. A run that dies on the first of three characters leaves two: the start
// set and the empty set after that character. *pn_Value is written only on acceptance.
bool sb_Run(const CT_FSA& o_Fsa, std::u16string_view o_Text, int b_CaseIndependent, uint32_t* pn_Value,
            std::vector<std::vector<unsigned>>* paan_Steps)
{
  CT_BitSet o_States;
  o_Fsa.vv_GetInitialStates(&o_States);
  CT_BitSet o_Work(o_States.n_GetSize());
  if (o_Fsa.vb_HasEpsTransitions())
    o_Fsa.vv_Closure(&o_States, &o_Work, 1, 1, 0);
  const auto v_Note = [&]() {
    if (!paan_Steps)
      return;
    std::vector<unsigned> an;
    for (unsigned n = 1; n <= o_Fsa.vn_NumberOfStates(); ++n)
      if (o_States.b_TestBit(n - 1))
        an.push_back(n);
    paan_Steps->push_back(an);
  };
  v_Note();
  CT_FSAAnchors o_Anchors;
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    if (o_States.b_IsEmpty())
      return false;
    // The zero character stands for the missing neighbour at either end: in "ab" the first step
    // has zero before and b after, the second a before and zero after. It must be set anew before
    // each step, which gets o_Anchors.
    o_Anchors.v_SetContext(n == 0 ? u'\0' : o_Text[n - 1], n + 1 < o_Text.size() ? o_Text[n + 1] : u'\0');
    o_Fsa.n_ReachableStates(&o_States, &o_Work, o_Text[n], b_CaseIndependent, 1, nullptr, &o_Anchors);
    v_Note();
  }
  // Going up from 1 and returning at the first hit makes the lowest final state supply the value.
  // An empty text comes straight here with the start set.
  for (unsigned n = 1; n <= o_Fsa.vn_NumberOfStates(); ++n)
    if (o_States.b_TestBit(n - 1) && o_Fsa.vb_IsFinalState(n))
    {
      if (pn_Value)
        *pn_Value = o_Fsa.vn_GetFinalStateUserValue(n);
      return true;
    }
  return false;
}

bool st_RefFsa::b_Accepts(std::u16string_view o_Text) const
{
  std::set<unsigned> ao_States(an_Initial.begin(), an_Initial.end());
  // Repeats passes until one adds nothing, because an edge may be listed before the one that makes
  // its source active. With edges 2 to 3 and then 1 to 2, starting from 1, the first pass adds 2,
  // the second 3, and the third ends the loop. Cycles end too, since only a new state counts as
  // growth.
  const auto v_Close = [this](std::set<unsigned>& ao) {
    for (bool b_Grew = true; b_Grew;)
    {
      b_Grew = false;
      for (const st_RefEdge& o : ao_Edges)
        if (o.b_Epsilon && ao.count(o.n_From) && ao.insert(o.n_To).second)
          b_Grew = true;
    }
  };
  v_Close(ao_States);
  for (char16_t u : o_Text)
  {
    // Kept apart from ao_States so that a state reached by this character cannot use the same
    // character again.
    std::set<unsigned> ao_Next;
    for (const st_RefEdge& o : ao_Edges)
      if (!o.b_Epsilon && ao_States.count(o.n_From) && o.o_Chars.find(u) != std::u16string::npos)
        ao_Next.insert(o.n_To);
    v_Close(ao_Next);
    ao_States.swap(ao_Next);
  }
  for (unsigned n : an_Final)
    if (ao_States.count(n))
      return true;
  return false;
}

void st_RefFsa::v_Build(CT_UncompiledFSA* pco_Fsa) const
{
  pco_Fsa->v_Set();
  for (unsigned n = 0; n < n_States; ++n)
    pco_Fsa->n_AddState();
  for (unsigned n : an_Initial)
    pco_Fsa->v_MakeInitial(n, 1);
  for (unsigned n : an_Final)
  {
    pco_Fsa->v_MakeFinal(n, 1);
    // A different value for each state lets a test tell which final state a run reported: state 3
    // gives 103.
    pco_Fsa->v_SetFinalStateUserValue(n, 100 + n);
  }
  for (const st_RefEdge& o : ao_Edges)
  {
    // An edge that is not epsilon needs at least one character, as the first is read here even for
    // a set, whose label is then replaced by the one from n_AddCharSet.
    uint32_t n_Label = o.b_Epsilon ? uint32_t{CT_FSA::es_Epsilon} : uint32_t{o.o_Chars[0]};
    if (o.b_Set)
    {
      CT_UncompiledCharSet* pco_Set = new CT_UncompiledCharSet;
      for (char16_t u : o.o_Chars)
        pco_Set->v_Add(u);
      n_Label = pco_Fsa->n_AddCharSet(pco_Set);
    }
    pco_Fsa->b_AddTransition(o.n_From, n_Label, o.n_To, CT_FSA::es_Epsilon);
  }
}

st_RefFsa so_RandomRef(std::mt19937& o_Random, unsigned n_MaxStates)
{
  const auto n_Pick = [&o_Random](unsigned n_Low, unsigned n_High) {
    return std::uniform_int_distribution<unsigned>(n_Low, n_High)(o_Random);
  };
  st_RefFsa o;
  o.n_States = n_Pick(1, n_MaxStates);
  for (unsigned n = 1; n <= o.n_States; ++n)
  {
    // State 1 is always initial, so there is a place to start. Nothing forces a final state, so
    // some automata accept no text at all.
    if (n == 1 || n_Pick(0, 5) == 0)
      o.an_Initial.push_back(n);
    if (n_Pick(0, 3) == 0)
      o.an_Final.push_back(n);
  }
  const unsigned n_Edges = n_Pick(0, 3 * o.n_States);
  const char16_t* const aqcuz_Sets[] = {u"ab", u"bc", u"ac"};
  for (unsigned n = 0; n < n_Edges; ++n)
  {
    st_RefEdge e{n_Pick(1, o.n_States), n_Pick(1, o.n_States), false, u"", false};
    switch (n_Pick(0, 5))
    {
    case 0:
    case 1:
      e.b_Epsilon = true;
      break;
    case 2:
      e.b_Set = true;
      e.o_Chars = aqcuz_Sets[n_Pick(0, 2)];
      break;
    default:
      e.o_Chars = std::u16string(1, static_cast<char16_t>(u'a' + n_Pick(0, 2)));
      break;
    }
    // The uncompiled automaton keeps each record once; so does the reference.
    const bool b_Held = std::any_of(o.ao_Edges.begin(), o.ao_Edges.end(), [&e](const st_RefEdge& x) {
      // b_Set need not be compared: a set here has two letters and a single edge one, so o_Chars
      // already tells them apart.
      return x.n_From == e.n_From && x.n_To == e.n_To && x.b_Epsilon == e.b_Epsilon && x.o_Chars == e.o_Chars;
    });
    if (!b_Held)
      o.ao_Edges.push_back(e);
  }
  return o;
}

void sv_Make(CT_UncompiledFSA* pco_Fsa, unsigned n_States, std::initializer_list<unsigned> an_Initial,
             std::initializer_list<unsigned> an_Final, std::initializer_list<st_Rec> aso_Records)
{
  pco_Fsa->v_Set();
  for (unsigned n = 0; n < n_States; ++n)
    pco_Fsa->n_AddState();
  for (unsigned n : an_Initial)
    pco_Fsa->v_MakeInitial(n, 1);
  for (unsigned n : an_Final)
    pco_Fsa->v_MakeFinal(n, 1);
  for (const st_Rec& so : aso_Records)
    pco_Fsa->b_AddTransition(so.n_From, so.n_Label, so.n_To, so.n_Output);
}

std::vector<unsigned> san_States(const CT_BitSet& o_States)
{
  std::vector<unsigned> an;
  CT_BitSetIterator o_It(&o_States);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    an.push_back(n + 1);
  return an;
}

// The inverse of san_States. States must lie in 1..n_Size; 0 would wrap round to a huge bit
// number.
CT_BitSet so_States(unsigned n_Size, std::initializer_list<unsigned> an_States)
{
  CT_BitSet o(n_Size);
  for (unsigned n : an_States)
    o.v_SetBit(n - 1);
  return o;
}

namespace
{
const char16_t sau_Alphabet[] = u"aAbBc1 .-";
// Leaves out the terminating zero: ten array elements give 9.
constexpr unsigned sn_Alphabet = sizeof(sau_Alphabet) / sizeof(sau_Alphabet[0]) - 1;
}  // namespace

std::u16string so_RandomText(std::mt19937& o_Random, unsigned n_MaxLength)
{
  std::u16string o;
  const unsigned n_Length = std::uniform_int_distribution<unsigned>(0, n_MaxLength)(o_Random);
  for (unsigned n = 0; n < n_Length; ++n)
    o.push_back(sau_Alphabet[std::uniform_int_distribution<unsigned>(0, sn_Alphabet - 1)(o_Random)]);
  return o;
}

void sv_RandomFsa(std::mt19937& o_Random, CT_UncompiledFSA* pco_Fsa, bool b_Deletions)
{
  const auto n_Pick = [&o_Random](unsigned n_Low, unsigned n_High) {
    return std::uniform_int_distribution<unsigned>(n_Low, n_High)(o_Random);
  };
  pco_Fsa->v_Set();
  pco_Fsa->vv_SetCaseIndependent(static_cast<int>(n_Pick(0, 3) == 0));
  const unsigned n_States = n_Pick(1, 12);
  for (unsigned n = 1; n <= n_States; ++n)
  {
    const unsigned n_Kind = n_Pick(0, 15);
    pco_Fsa->n_AddState(n_Kind == 0   ? CT_FSAState::ep_CountingStart
                        : n_Kind == 1 ? CT_FSAState::ep_CountingEnd
                                      : CT_FSAState::et_Property{});
    if (n == 1 || n_Pick(0, 5) == 0)
      pco_Fsa->v_MakeInitial(n, 1);
    if (n_Pick(0, 3) == 0)
    {
      pco_Fsa->v_MakeFinal(n, 1);
      pco_Fsa->v_SetFinalStateUserValue(n, n_Pick(0, 1000));
    }
  }
  // Sets come before the records because a set label is drawn from the number of sets already
  // held.
  const unsigned n_Sets = n_Pick(0, 3);
  for (unsigned n = 0; n < n_Sets; ++n)
  {
    CT_UncompiledCharSet* pco_Set = new CT_UncompiledCharSet;
    pco_Set->v_SetNegated(static_cast<int>(n_Pick(0, 3) == 0));
    for (unsigned n_Member = n_Pick(0, 3); n_Member > 0; --n_Member)
      pco_Set->v_Add(sau_Alphabet[n_Pick(0, sn_Alphabet - 1)]);
    if (n_Pick(0, 1) == 0)
      pco_Set->v_Add(u'a', static_cast<char16_t>(u'a' + n_Pick(0, 3)));
    if (n_Pick(0, 2) == 0)
      pco_Set->v_Add(static_cast<CT_StandardCharClass::et_Class>(n_Pick(0, 38)));
    pco_Fsa->n_AddCharSet(pco_Set);
  }
  const unsigned n_Records = n_Pick(0, 4 * n_States);
  for (unsigned n = 0; n < n_Records; ++n)
  {
    uint32_t n_Label;
    const unsigned n_Kind = n_Pick(0, 11);
    // Without any set, draws 5 and 6 fall through to epsilon, which 10 and 11 always give.
    if (n_Kind <= 4)
      n_Label = sau_Alphabet[n_Pick(0, sn_Alphabet - 1)];
    else if (n_Kind <= 6 && pco_Fsa->n_NumberOfCharSets() > 0)
      n_Label = CT_FSA::es_CharSetBase + n_Pick(1, pco_Fsa->n_NumberOfCharSets());
    else if (n_Kind == 7)
      n_Label = CT_FSA::es_Any;
    else if (n_Kind == 8)
      n_Label = CT_FSA::es_BeginOfWord + n_Pick(0, 3);
    else if (n_Kind == 9)
      n_Label = n_Pick(0, 1) ? CT_FSA::es_None : CT_FSA::es_Identity;
    else
      n_Label = CT_FSA::es_Epsilon;
    const uint32_t n_Output =
      n_Pick(0, 1) ? uint32_t{CT_FSA::es_Epsilon} : (n_Pick(0, 1) ? uint32_t{CT_FSA::es_Identity} : uint32_t{u'x'});
    pco_Fsa->b_AddTransition(n_Pick(1, n_States), n_Label, n_Pick(1, n_States), n_Output);
  }
  // An automaton of one state is left alone. The draws use the count from before deleting, so two
  // can name the same number.
  if (b_Deletions && n_States > 1)
    for (unsigned n = n_Pick(0, 2); n > 0; --n)
      pco_Fsa->v_DeleteState(n_Pick(1, n_States));
}
}  // namespace lingua_test

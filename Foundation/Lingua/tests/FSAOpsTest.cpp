/*
 * Builds small automata, applies CT_FSAOps operations and checks what comes out: the state numbers
 * and records, the accepted words, or both. The operations that change an automaton work in place
 * on their first argument, so a case that needs the old one again builds it anew; the second
 * argument of sv_Union and sv_Compose is used again afterwards and has to stay as it was.
 * Acceptance goes through sb_Run, which can also hand back the value of the final state. The last
 * case holds elimination, union and concatenation against st_RefFsa on random words.
 */
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/FSAOps.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace lingua_test;
using V = std::vector<unsigned>;

namespace
{
constexpr uint32_t EPS = CT_FSA::es_Epsilon;

// The automaton of one word, final value n_Value.
void sv_Word(CT_UncompiledFSA* pco_Fsa, std::u16string_view o_Word, uint32_t n_Value)
{
  // Starts from a cleared automaton, because callers pass the same object twice and the code below
  // counts on the first new state being number 1.
  pco_Fsa->v_Set();
  pco_Fsa->n_AddState();
  pco_Fsa->v_MakeInitial(1, 1);
  for (char16_t u : o_Word)
  {
    // New states get consecutive numbers, so n_Next - 1 is the state of the previous letter: "ab"
    // gives 1 -a-> 2 -b-> 3 with 3 final. An empty word leaves state 1 both initial and final.
    const unsigned n_Next = pco_Fsa->n_AddState();
    pco_Fsa->b_AddTransition(n_Next - 1, u, n_Next, EPS);
  }
  pco_Fsa->v_MakeFinal(pco_Fsa->vn_NumberOfStates(), 1);
  pco_Fsa->v_SetFinalStateUserValue(pco_Fsa->vn_NumberOfStates(), n_Value);
}

// True if the existing states are numbered 1 to k without a hole; deleted states may only follow
// at the end. With 1 and 3 alive, n_Last is 1 when n is 3, and 3 != 2 gives false. An automaton
// without states passes.
bool sb_NoGaps(const CT_UncompiledFSA& o_Fsa)
{
  unsigned n_Last = 0;
  for (unsigned n = 1; n <= o_Fsa.vn_NumberOfStates(); ++n)
    if (o_Fsa.vb_StateExists(n))
    {
      if (n != n_Last + 1)
        return false;
      n_Last = n;
    }
  return true;
}
}  // namespace

TEST(FSAOps, EliminateEpsilonChain)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 3, {1}, {3}, {{1, EPS, 2}, {2, u'a', 3}});
  CT_FSAOps::sb_EliminateEpsTransitions(&o_Fsa);
  EXPECT_FALSE(o_Fsa.vb_HasEpsTransitions());
  EXPECT_EQ(o_Fsa.vn_NumberOfEpsTransitions(0), 0u);
  EXPECT_TRUE(sb_NoGaps(o_Fsa));
  EXPECT_TRUE(sb_Run(o_Fsa, u"a", 0));
  EXPECT_FALSE(sb_Run(o_Fsa, u"", 0));
  // The old state 2 became initial; state 1 had nothing left and went.
  EXPECT_EQ(o_Fsa.vn_NumberOfStartStates(), 1u);
  EXPECT_TRUE(o_Fsa.vb_IsInitialState(1));
  // The record was 2 -a-> 3 before; both ends moved down by one when state 1 went.
  EXPECT_TRUE(o_Fsa.pco_GetState(1)->b_HasTransition(u'a', 2, EPS));
}

TEST(FSAOps, EliminationDoesNotPassFinalMarksForward)
{
  // 1 -a-> 2 (final) -eps-> 3 -b-> 4; 1 -c-> 3. The language is {a, ab, cb}:
  // "c" reaches 3, which must not become final because 2 is.
  CT_UncompiledFSA o_Fsa;
  // "ab" is the word that needs the epsilon record: after 'a' the run must be able to go on from 3
  // with 'b', although elimination has removed the step from 2 to 3.
  sv_Make(&o_Fsa, 4, {1}, {2, 4}, {{1, u'a', 2}, {2, EPS, 3}, {3, u'b', 4}, {1, u'c', 3}});
  CT_FSAOps::sb_EliminateEpsTransitions(&o_Fsa);
  for (const auto& [o_Text, b_Accepted] : std::vector<std::pair<std::u16string, bool>>{
         {u"a", true}, {u"ab", true}, {u"cb", true}, {u"c", false}, {u"", false}})
    EXPECT_EQ(sb_Run(o_Fsa, o_Text, 0), b_Accepted) << std::string(o_Text.begin(), o_Text.end());
}

TEST(FSAOps, EliminationLeavesAutomataWithoutEpsilonAlone)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 3, {1}, {2}, {{1, u'a', 2}});
  // The slot of a deleted state still counts in vn_NumberOfStates, which is why it stays 3 below.
  // Loops up to that number have to ask vb_StateExists.
  o_Fsa.v_DeleteState(3);
  CT_FSAOps::sb_EliminateEpsTransitions(&o_Fsa);
  EXPECT_FALSE(o_Fsa.vb_StateExists(3));
  EXPECT_EQ(o_Fsa.n_GetDeletedStates(), 1u);  // no renumbering, nothing dropped
  EXPECT_EQ(o_Fsa.vn_NumberOfStates(), 3u);
}

TEST(FSAOps, CountingStartGetsADirectEdgeToItsEnd)
{
  CT_UncompiledFSA o_Fsa;
  const unsigned n_S = o_Fsa.n_AddState();
  const unsigned n_A = o_Fsa.n_AddState(CT_FSAState::ep_CountingStart);
  const unsigned n_M = o_Fsa.n_AddState();
  const unsigned n_B = o_Fsa.n_AddState(CT_FSAState::ep_CountingEnd);
  // The two counting states know each other by number, not by pointer, so both links must be set
  // here and must be corrected whenever states are renumbered.
  static_cast<CT_FSACountingStartState*>(o_Fsa.pco_GetState(n_A))->v_SetEndState(n_B);
  static_cast<CT_FSACountingEndState*>(o_Fsa.pco_GetState(n_B))->v_SetStartState(n_A);
  o_Fsa.v_MakeInitial(n_S, 1);
  o_Fsa.v_MakeFinal(n_B, 1);
  // The path is S -x-> A -eps-> M -eps-> B, numbered 1 to 4. M only passes control on, so
  // elimination can bridge it.
  o_Fsa.b_AddTransition(n_S, u'x', n_A, EPS);
  o_Fsa.b_AddTransition(n_A, EPS, n_M, CT_FSA::es_Identity);
  o_Fsa.b_AddTransition(n_M, EPS, n_B, CT_FSA::es_Identity);
  CT_FSAOps::sb_EliminateEpsTransitions(&o_Fsa);
  // M lost its only record and went as unproductive; B moved up to 3.
  const CT_FSAState* pcco_A = o_Fsa.pco_GetState(n_A);
  // The static_cast below is valid only for a counting start, so existence and property are
  // asserted first and end the test if they fail.
  ASSERT_NE(pcco_A, nullptr);
  ASSERT_TRUE(pcco_A->b_GetProperty(CT_FSAState::ep_CountingStart));
  // A keeps number 2 because only state 3 before B went; the partner number stored in A has to
  // follow B from 4 to 3.
  EXPECT_EQ(static_cast<const CT_FSACountingStartState*>(pcco_A)->n_GetEndState(), 3u);
  // This epsilon record is meant to survive elimination: a counting start keeps a direct way to
  // its end, with the identity output.
  EXPECT_TRUE(pcco_A->b_HasTransition(EPS, 3, CT_FSA::es_Identity));
  EXPECT_TRUE(o_Fsa.pco_GetState(n_S)->b_HasTransition(u'x', 3, EPS));  // the twin past the counting start
  EXPECT_FALSE(o_Fsa.vb_StateExists(4));
}

TEST(FSAOps, UnionAndConcatenationOfWords)
{
  CT_UncompiledFSA o_A, o_B;
  sv_Word(&o_A, u"a", 1);
  sv_Word(&o_B, u"b", 2);
  CT_FSAOps::sv_Union(&o_A, &o_B);
  // Each word must keep its own final value through the union, so the value tells which operand
  // accepted.
  uint32_t n_Value = 0;
  EXPECT_TRUE(sb_Run(o_A, u"a", 0, &n_Value));
  EXPECT_EQ(n_Value, 1u);
  EXPECT_TRUE(sb_Run(o_A, u"b", 0, &n_Value));
  EXPECT_EQ(n_Value, 2u);
  EXPECT_FALSE(sb_Run(o_A, u"ab", 0));

  // o_A now holds the union and is built again; o_B goes in as the union left it.
  sv_Word(&o_A, u"a", 1);
  CT_FSAOps::sv_Compose(&o_A, &o_B);
  EXPECT_TRUE(sb_Run(o_A, u"ab", 0, &n_Value));
  // The value comes from the second operand, because a complete word ends in its final state. The
  // final state of the first no longer accepts, which is why "a" alone fails.
  EXPECT_EQ(n_Value, 2u);
  EXPECT_FALSE(sb_Run(o_A, u"a", 0));
  EXPECT_FALSE(sb_Run(o_A, u"b", 0));
  EXPECT_EQ(o_A.vn_NumberOfStartStates(), 1u);
}

TEST(FSAOps, MergeReusesEqualSets)
{
  CT_UncompiledFSA o_A, o_B;
  sv_Make(&o_A, 2, {1}, {2}, {});
  sv_Make(&o_B, 2, {1}, {2}, {});
  CT_UncompiledCharSet* pco_X = new CT_UncompiledCharSet;
  pco_X->v_Add(u'x');
  CT_UncompiledCharSet* pco_Digits = new CT_UncompiledCharSet;
  pco_Digits->v_Add(CT_StandardCharClass::es_Digit);
  // The test never deletes the sets it hands over, so each automaton gets an object of its own: a
  // copy for a, the original for b.
  const uint32_t n_DigitsInA = o_A.n_AddCharSet(new CT_UncompiledCharSet(pco_Digits));
  o_A.b_AddTransition(1, n_DigitsInA, 2, EPS);
  // This set takes number 1 in b and pushes the digits to 2, while they are number 1 in a. Without
  // the shift, a union that copied labels untranslated would pass unnoticed.
  o_B.n_AddCharSet(pco_X);                                    // set 1 of b
  const uint32_t n_DigitsInB = o_B.n_AddCharSet(pco_Digits);  // set 2 of b
  EXPECT_EQ(n_DigitsInB, CT_FSA::es_CharSetBase + 2);
  o_B.b_AddTransition(1, n_DigitsInB, 2, EPS);
  CT_FSAOps::sv_Union(&o_A, &o_B);
  // The digits are found in a and shared, the set of 'x' is added: two sets, not three. It is
  // carried over although no record uses it.
  EXPECT_EQ(o_A.n_NumberOfCharSets(), 2u);
  // States 1 and 2 of b follow the two states of a as 3 and 4, and the label changes from set 2 to
  // set 1.
  EXPECT_TRUE(o_A.pco_GetState(3)->b_HasTransition(n_DigitsInA, 4, EPS));
}

TEST(FSAOps, RenumberClosesGapsAndFixesPartners)
{
  CT_UncompiledFSA o_Fsa;
  o_Fsa.n_AddState();
  o_Fsa.n_AddState();
  const unsigned n_A = o_Fsa.n_AddState(CT_FSAState::ep_CountingStart);
  const unsigned n_B = o_Fsa.n_AddState(CT_FSAState::ep_CountingEnd);
  static_cast<CT_FSACountingStartState*>(o_Fsa.pco_GetState(n_A))->v_SetEndState(n_B);
  static_cast<CT_FSACountingEndState*>(o_Fsa.pco_GetState(n_B))->v_SetStartState(n_A);
  o_Fsa.b_AddTransition(1, u'a', n_B, EPS);
  // Leaves 1, 3 and 4. Renumbering moves 3 to 2 and 4 to 3, so the partner numbers and the target
  // of the 'a' record must all change with them.
  o_Fsa.v_DeleteState(2);
  CT_FSAOps::sv_Renumber(&o_Fsa);
  EXPECT_TRUE(sb_NoGaps(o_Fsa));
  // The freed slot moves to the end and stays counted; it is not cut off.
  EXPECT_EQ(o_Fsa.vn_NumberOfStates(), 4u);
  EXPECT_FALSE(o_Fsa.vb_StateExists(4));
  EXPECT_EQ(static_cast<CT_FSACountingStartState*>(o_Fsa.pco_GetState(2))->n_GetEndState(), 3u);
  EXPECT_EQ(static_cast<CT_FSACountingEndState*>(o_Fsa.pco_GetState(3))->n_GetStartState(), 2u);
  EXPECT_TRUE(o_Fsa.pco_GetState(1)->b_HasTransition(u'a', 3, EPS));
  EXPECT_EQ(o_Fsa.n_AddState(), 4u);  // the freed element is filled first
}

TEST(FSAOps, FirstSet)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 4, {1}, {4}, {});
  CT_UncompiledCharSet* pco_Digits = new CT_UncompiledCharSet;
  pco_Digits->v_Add(CT_StandardCharClass::es_Digit);
  o_Fsa.b_AddTransition(1, o_Fsa.n_AddCharSet(pco_Digits), 4, EPS);
  o_Fsa.b_AddTransition(1, u'a', 4, EPS);
  // An end-of-word anchor consumes no character, so what can follow in state 2 belongs to the
  // first set too: 'q' is expected below.
  o_Fsa.b_AddTransition(1, CT_FSA::es_EndOfWord, 2, EPS);
  o_Fsa.b_AddTransition(2, u'q', 4, EPS);
  o_Fsa.b_AddTransition(3, u'z', 4, EPS);  // not reachable without input
  CT_UncompiledCharSet o_First;
  CT_FSAOps::sv_First(&o_Fsa, &o_First);
  EXPECT_TRUE(o_First.vb_IsMember(u'a', 0));
  EXPECT_TRUE(o_First.vb_IsMember(u'q', 0));
  EXPECT_TRUE(o_First.vb_IsMember(u'7', 0));
  EXPECT_FALSE(o_First.vb_IsMember(u'z', 0));
  // The second argument switches case folding: 'A' is a member only with 1, by way of 'a'.
  EXPECT_FALSE(o_First.vb_IsMember(u'A', 0));
  EXPECT_TRUE(o_First.vb_IsMember(u'A', 1));

  // The any label in state 2 is reached through the anchor, so every character can now come first.
  // That is written as a negated set without members, and 'a' and 'q' from the first call must be
  // gone from the reused o_First.
  o_Fsa.b_AddTransition(2, CT_FSA::es_Any, 3, EPS);
  CT_FSAOps::sv_First(&o_Fsa, &o_First);
  EXPECT_TRUE(o_First.vb_IsNegated());
  EXPECT_TRUE(o_First.pcco_GetIndividualMembers()->vb_IsEmpty());
  EXPECT_TRUE(o_First.vb_IsMember(u'z', 0));
}

TEST(FSAOps, Cycles)
{
  // The diamond reaches state 4 twice without a way back, so meeting a visited state is not enough
  // for a cycle. An epsilon record closes a cycle like any other, and a cycle that no start state
  // reaches does not count.
  const struct
  {
    const char* qccz_Name;
    std::vector<st_Rec> aso;
    bool b_Cyclic;
  } aso_Cases[] = {
    {"self loop", {{1, u'a', 1}}, true},
    {"chain", {{1, u'a', 2}, {2, u'b', 3}}, false},
    {"diamond", {{1, u'a', 2}, {1, u'b', 3}, {2, u'c', 4}, {3, u'd', 4}}, false},
    {"cycle behind a chain", {{1, u'a', 2}, {2, u'b', 3}, {3, EPS, 2}}, true},
    {"unreachable cycle", {{1, u'a', 2}, {3, u'b', 4}, {4, u'c', 3}}, false},
  };
  for (const auto& so : aso_Cases)
  {
    CT_UncompiledFSA o_Fsa;
    sv_Make(&o_Fsa, 4, {1}, {}, {});
    for (const st_Rec& so_Rec : so.aso)
      o_Fsa.b_AddTransition(so_Rec.n_From, so_Rec.n_Label, so_Rec.n_To, so_Rec.n_Output);
    EXPECT_EQ(CT_FSAOps::sb_IsCyclic(&o_Fsa), so.b_Cyclic) << so.qccz_Name;
  }
  // No states at all: nothing to walk, hence no cycle.
  CT_UncompiledFSA o_Empty;
  EXPECT_FALSE(CT_FSAOps::sb_IsCyclic(&o_Empty));
}

TEST(FSAOps, OutputOfTheLongestCompletePath)
{
  // Two complete paths from 1: x to 2, and y z through 3 to 4; in either order.
  for (bool b_LongFirst : {false, true})
  {
    // The order of the records in state 1 must not decide the result: "yz" has to win over "x"
    // whether it is found first or last.
    CT_UncompiledFSA o_Fsa;
    sv_Make(&o_Fsa, 4, {1}, {2, 4}, {});
    if (b_LongFirst)
      o_Fsa.b_AddTransition(1, u'y', 3, EPS);
    o_Fsa.b_AddTransition(1, u'x', 2, EPS);
    if (!b_LongFirst)
      o_Fsa.b_AddTransition(1, u'y', 3, EPS);
    o_Fsa.b_AddTransition(3, u'z', 4, EPS);
    // Old content shows that the text is replaced, not appended to.
    CT_UString o_Text(u"old");
    EXPECT_TRUE(CT_FSAOps::sb_GenerateOutput(&o_Fsa, &o_Text));
    EXPECT_EQ(o_Text.o_GetText(), u"yz");
  }
  // A final state with records is not an end point; labels outside 1..0xFFFF add nothing.
  CT_UncompiledFSA o_Fsa;
  // State 2 is final but has records, so the path goes on to 3. The identity label adds no
  // character and the loop on 2 is not taken, which leaves "a" and not "aq".
  sv_Make(&o_Fsa, 3, {1}, {2, 3}, {{1, u'a', 2}, {2, CT_FSA::es_Identity, 3}, {2, u'q', 2}});
  CT_UString o_Text;
  EXPECT_TRUE(CT_FSAOps::sb_GenerateOutput(&o_Fsa, &o_Text));
  EXPECT_EQ(o_Text.o_GetText(), u"a");
  // No complete path.
  sv_Make(&o_Fsa, 2, {1}, {}, {{1, u'a', 2}});
  // State 2 ends the path but is not final. On failure the text is emptied, although the call
  // before left "a" in it.
  EXPECT_FALSE(CT_FSAOps::sb_GenerateOutput(&o_Fsa, &o_Text));
  EXPECT_TRUE(o_Text.vb_IsEmpty());
}

// Language laws on random automata against a reference with an obvious
// acceptance test: epsilon elimination keeps the language, union accepts
// the words of either, concatenation the words split between the two.
TEST(FSAOps, LanguageLawsOnRandomAutomata)
{
  // The fixed seed makes a failing round repeatable. Automata and words draw from the same
  // generator, so an extra draw anywhere changes all that follows.
  std::mt19937 o_Random(16);
  const auto so_Word = [&o_Random]() {
    std::u16string o;
    for (unsigned n = std::uniform_int_distribution<unsigned>(0, 6)(o_Random); n > 0; --n)
      o.push_back(static_cast<char16_t>(u'a' + std::uniform_int_distribution<unsigned>(0, 3)(o_Random)));
    return o;
  };
  for (int n_Round = 0; n_Round < 150; ++n_Round)
  {
    const st_RefFsa o_RefA = so_RandomRef(o_Random, 6);
    const st_RefFsa o_RefB = so_RandomRef(o_Random, 6);
    CT_UncompiledFSA o_A, o_B, o_Union, o_Concat, o_Eliminated;
    o_RefA.v_Build(&o_A);
    o_RefB.v_Build(&o_B);
    // Each operation gets its own build of A, because it overwrites its first argument. o_B serves
    // both union and concatenation.
    o_RefA.v_Build(&o_Union);
    CT_FSAOps::sv_Union(&o_Union, &o_B);
    o_RefA.v_Build(&o_Concat);
    CT_FSAOps::sv_Compose(&o_Concat, &o_B);
    o_RefA.v_Build(&o_Eliminated);
    CT_FSAOps::sb_EliminateEpsTransitions(&o_Eliminated);
    // Eliminating after the union tests the two in sequence; o_Concat is run just as sv_Compose
    // left it.
    CT_FSAOps::sb_EliminateEpsTransitions(&o_Union);
    ASSERT_EQ(o_Eliminated.vn_NumberOfEpsTransitions(0), 0u);
    ASSERT_EQ(o_Union.vn_NumberOfEpsTransitions(0), 0u);
    for (int n_Word = 0; n_Word < 60; ++n_Word)
    {
      const std::u16string o_Word = so_Word();
      const bool b_A = o_RefA.b_Accepts(o_Word);
      const bool b_B = o_RefB.b_Accepts(o_Word);
      bool b_Split = false;
      // n runs up to and including the word length, so either part may be empty. "ab" is tried as
      // ""+"ab", "a"+"b" and "ab"+""; the empty word has one split and needs both automata to
      // accept it.
      for (size_t n = 0; n <= o_Word.size() && !b_Split; ++n)
        b_Split = o_RefA.b_Accepts(o_Word.substr(0, n)) && o_RefB.b_Accepts(o_Word.substr(n));
      const std::string o_Name(o_Word.begin(), o_Word.end());
      // The untouched build comes first: if it already differs from the reference, the operations
      // are not the cause.
      ASSERT_EQ(sb_Run(o_A, o_Word, 0), b_A) << "round " << n_Round << " word " << o_Name;
      ASSERT_EQ(sb_Run(o_Eliminated, o_Word, 0), b_A) << "round " << n_Round << " word " << o_Name;
      ASSERT_EQ(sb_Run(o_Union, o_Word, 0), b_A || b_B) << "round " << n_Round << " word " << o_Name;
      ASSERT_EQ(sb_Run(o_Concat, o_Word, 0), b_Split) << "round " << n_Round << " word " << o_Name;
    }
  }
}

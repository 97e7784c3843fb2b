/*
 * Compiles small automata to bytes and checks the result from both sides: the compiler's output
 * against a buffer written out by hand, and the loaded automaton against that buffer and its own
 * source. sv_Small and sab_SmallGolden belong together, one the source and the other its exact
 * bytes, so a change to either one or to the format concerns both. The refusal cases patch fields
 * of the same golden bytes at fixed offsets and depend on its layout. Refused loads leave an error
 * in the shared error manager, which the fixture clears after each test.
 */
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSACompilerInt.h"
#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace lingua_test;
using V = std::vector<unsigned>;

namespace
{
constexpr uint32_t EPS = CT_FSA::es_Epsilon;
using CT_Bytes = std::vector<unsigned char>;

// Builds an expected buffer piece by piece. Both methods append and return the writer, so a golden
// reads as one chain in byte order. Nothing is padded, which is why words can start at odd offsets
// such as 137.
struct CT_ByteWriter
{
  CT_Bytes ab;
  CT_ByteWriter& Words(std::initializer_list<uint32_t> an)
  {
    // Each word goes out low byte first whatever the host's order: 0x0130BAFF becomes FF BA 30 01.
    for (uint32_t n : an)
      for (int n_Shift = 0; n_Shift < 32; n_Shift += 8)
        ab.push_back(static_cast<unsigned char>(n >> n_Shift));
    return *this;
  }
  CT_ByteWriter& Bytes(std::initializer_list<unsigned char> an)
  {
    ab.insert(ab.end(), an.begin(), an.end());
    return *this;
  }
};

CT_Bytes sab_Bytes(const CT_Buffer& o)
{
  const unsigned char* pcb = static_cast<const unsigned char*>(o.pcv_GetData());
  return CT_Bytes(pcb, pcb + o.n_GetSize());
}

CT_Bytes sab_Compile(const CT_UncompiledFSA& o_Fsa)
{
  CT_Buffer o_Bytes;
  CT_FSACompiler o_Compiler;
  // ASSERT cannot stand in a function that returns a value, so a failed compile is only noted here
  // and the caller goes on with whatever bytes there are.
  EXPECT_TRUE(o_Compiler.b_Compile(&o_Fsa, &o_Bytes));
  return sab_Bytes(o_Bytes);
}

// 1 (initial) -a/eps-> 2, 1 -[digit]/x-> 2, 2 (final, 7) -eps/ID-> 1.
void sv_Small(CT_UncompiledFSA* pco_Fsa)
{
  sv_Make(pco_Fsa, 2, {1}, {2}, {{1, u'a', 2, EPS}});
  CT_UncompiledCharSet* pco_Digits = new CT_UncompiledCharSet;
  pco_Digits->v_Add(CT_StandardCharClass::es_Digit);
  // The number n_AddCharSet gives back serves as the transition's label. In the compiled bytes
  // this label is 0x20001, the first set.
  pco_Fsa->b_AddTransition(1, pco_Fsa->n_AddCharSet(pco_Digits), 2, u'x');
  pco_Fsa->b_AddTransition(2, EPS, 1, CT_FSA::es_Identity);
  pco_Fsa->v_SetFinalStateUserValue(2, 7);
}

// The parts add up to 196 bytes: header 64, two state lists of 4 each, two state entries of 24
// each, first set 17, set offsets 4, set data 15, and ten words of records and closures, 40. A
// state entry holds record count, epsilon count, closure size, flags (1 initial, 2 final), user
// value and the word where its block starts. State 2's block starts at word 6 because state 1 has
// two records of three words: target, label, output.
CT_Bytes sab_SmallGolden()
{
  CT_ByteWriter o;
  o.Words({0x0130BAFF, 0, 196, 2, 3, 1, 8, 17, 1, 1, 1, 15, 10, 0, 0xFFFFFFFF, 0})  // header
    .Words({1})                                                                     // initial states
    .Words({2})                                                                     // final states
    .Words({2, 0, 0, 1, 0, 0})                                                      // state 1
    .Words({1, 1, 1, 2, 7, 6})                                                      // state 2
    .Bytes({0xFE, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x61, 0, 3, 0xFF})            // first set: 'a', digits
    .Words({0})                                                                     // set offsets
    .Bytes({0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0xFF})                     // set 1: digits
    .Words({2, 0x61, EPS, 2, 0x20001, 0x78})                                        // state 1's records
    .Words({1, 1, EPS, CT_FSA::es_Identity});                                       // state 2: closure {1}, record
  return o.ab;
}

class CompiledFSA : public ::testing::Test
{
protected:
  // The error manager is reached through a static pointer, so an error left pending here would
  // still be there for the next test.
  void TearDown() override { CT_ErrorManager::spco_ErrorManager->v_ClearError(); }
};
}  // namespace

TEST_F(CompiledFSA, GoldenBytes)
{
  CT_UncompiledFSA o_Empty;
  CT_ByteWriter o_EmptyGolden;
  // With no states and no sets there are 64 bytes of header and a first set of 14 (FE, three zero
  // words, FF), 78 in all.
  o_EmptyGolden.Words({0x0130BAFF, 0, 78, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0})
    .Bytes({0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF});
  EXPECT_EQ(sab_Compile(o_Empty), o_EmptyGolden.ab);

  CT_UncompiledFSA o_Small;
  sv_Small(&o_Small);
  EXPECT_EQ(sab_Compile(o_Small), sab_SmallGolden());
  EXPECT_EQ(sab_Compile(o_Small), sab_SmallGolden());  // twice: the same bytes
}

TEST_F(CompiledFSA, ReadsItsTables)
{
  CT_UncompiledFSA o_Source;
  sv_Small(&o_Source);
  CT_CompiledFSA o_Fsa;
  EXPECT_FALSE(o_Fsa.b_IsValid());
  EXPECT_EQ(o_Fsa.pcco_GetBuffer(), nullptr);
  EXPECT_EQ(o_Fsa.vn_NumberOfStates(), 0u);
  ASSERT_TRUE(o_Fsa.b_Compile(&o_Source));
  EXPECT_EQ(o_Fsa.veo_GetType(), CT_FSA::ea_Compiled);
  EXPECT_EQ(o_Fsa.vn_NumberOfStates(), 2u);
  // States are numbered from 1, so 0 and 3 lie outside a two-state automaton and are answered with
  // false.
  EXPECT_FALSE(o_Fsa.vb_IsInitialState(0u));
  EXPECT_TRUE(o_Fsa.vb_IsInitialState(1u));
  EXPECT_FALSE(o_Fsa.vb_IsInitialState(3u));
  EXPECT_TRUE(o_Fsa.vb_IsFinalState(2u));
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(2), 7u);
  // With 0 in place of a state the count covers the whole automaton: two records of state 1 and
  // one of state 2, the last being the epsilon.
  EXPECT_EQ(o_Fsa.vn_NumberOfTransitions(0), 3u);
  EXPECT_EQ(o_Fsa.vn_NumberOfEpsTransitions(0), 1u);
  EXPECT_TRUE(o_Fsa.vb_HasEpsTransitions());
  EXPECT_EQ(o_Fsa.vn_DeterminismGrade(), 0xFFFFFFFFu);
  EXPECT_TRUE(o_Fsa.vb_HasFirstSet());
  EXPECT_TRUE(o_Fsa.vb_FirstContains(u'4', 0));
  // The first set lists a lower-case a and the digits, so A is found only when the second argument
  // asks for case independence.
  EXPECT_TRUE(o_Fsa.vb_FirstContains(u'A', 1));
  EXPECT_FALSE(o_Fsa.vb_FirstContains(u'A', 0));
  EXPECT_EQ(o_Fsa.n_GetClosureSize(2), 1u);
  EXPECT_EQ(o_Fsa.n_GetClosureState(2, 0), 1u);
  // The text a5a goes from 1 to 2 on a, back to 1 by the epsilon, to 2 on the digit, back again,
  // and to 2 on the last a. No transition takes b.
  EXPECT_TRUE(sb_Run(o_Fsa, u"a", 0));
  EXPECT_TRUE(sb_Run(o_Fsa, u"a5a", 0));
  EXPECT_FALSE(sb_Run(o_Fsa, u"ab", 0));

  // A user value stored on a state that is not final is not reported.
  CT_Bytes ab = sab_SmallGolden();
  // Header 64, two lists of 4 bytes, then 16 bytes into the first entry: byte 88. The loader
  // accepts the value, so the getter has to go by the final flag.
  ab[64 + 8 + 16] = 9;  // state 1's user value
  const CT_Buffer o_Patched(ab.data(), static_cast<unsigned>(ab.size()));
  ASSERT_TRUE(o_Fsa.b_SetBuffer(&o_Patched));
  EXPECT_EQ(o_Fsa.vn_GetFinalStateUserValue(1), 0u);

  // Epsilon-only closures read the stored lists.
  CT_BitSet o_States = so_States(2, {2}), o_Work(2);
  // State 2 drops out of the set, since its stored closure list holds 1 and not 2 itself.
  o_Fsa.vv_Closure(&o_States, &o_Work, 1, 0, 0);
  EXPECT_EQ(san_States(o_States), (V{1}));
}

TEST_F(CompiledFSA, SetPropertyWritesAPrivateCopy)
{
  CT_UncompiledFSA o_Source;
  sv_Small(&o_Source);
  CT_Buffer o_Bytes;
  CT_FSACompiler o_Compiler;
  ASSERT_TRUE(o_Compiler.b_Compile(&o_Source, &o_Bytes));
  // Both automata load the same buffer. A property set through o_A must reach neither o_B nor
  // o_Bytes, whether or not the loads share storage.
  CT_CompiledFSA o_A, o_B;
  ASSERT_TRUE(o_A.b_SetBuffer(&o_Bytes));
  ASSERT_TRUE(o_B.b_SetBuffer(&o_Bytes));
  EXPECT_FALSE(o_A.vb_IsCyclic());
  o_A.vv_SetProperty(CT_FSA::ep_Cyclic, 1);
  EXPECT_TRUE(o_A.vb_IsCyclic());
  EXPECT_FALSE(o_B.vb_IsCyclic());
  EXPECT_EQ(sab_Bytes(o_Bytes), sab_SmallGolden());
  o_A.vv_SetCaseIndependent(1);
  EXPECT_TRUE(o_A.vb_GetCaseIndependent());
  EXPECT_TRUE(sb_Run(o_A, u"a", 0));  // still reads its own bytes
}

TEST_F(CompiledFSA, DamagedBuffersAreRefused)
{
  const CT_Bytes ab_Good = sab_SmallGolden();
  // Patched offsets such as 121 and 137 are not multiples of four, so the value is copied in with
  // memcpy instead of being stored through a word pointer.
  const auto so_Patch = [&ab_Good](size_t n_Offset, uint32_t n_Value) {
    CT_Bytes ab = ab_Good;
    std::memcpy(ab.data() + n_Offset, &n_Value, 4);
    return ab;
  };
  // Changes two fields at once, for damage that keeps the size sum right. Two sets with 11 bytes
  // of data take 8 + 11 = 19 bytes, just as one set with 15 takes 4 + 15, so only reading the sets
  // themselves shows the shift.
  const auto so_Patch2 = [&so_Patch](size_t n_Offset1, uint32_t n_Value1, size_t n_Offset2, uint32_t n_Value2) {
    CT_Bytes ab = so_Patch(n_Offset1, n_Value1);
    std::memcpy(ab.data() + n_Offset2, &n_Value2, 4);
    return ab;
  };
  const auto so_PatchByte = [&ab_Good](size_t n_Offset, unsigned char b) {
    CT_Bytes ab = ab_Good;
    ab[n_Offset] = b;
    return ab;
  };
  // Byte offsets in the small golden buffer.
  const size_t n_Entry1 = 72, n_Entry2 = 96, n_FirstSet = 120, n_Offsets = 137, n_SetData = 141, n_Records = 156;
  // One spare word at the end, with the total raised from 196 to 200 and the record words from 10
  // to 11. The sums agree, so the word is found only because no state block covers it.
  CT_Bytes ab_Longer = so_Patch2(8, 200, 48, 11);
  ab_Longer.insert(ab_Longer.end(), 4, 0);
  // Each refusal names what is wrong and the byte offset where it is.
  struct
  {
    const char* qccz_Name;
    CT_Bytes ab;
    const char* qccz_Reason;
    // The offset the message has to give, which need not be the patched one: a third record makes
    // state 1's block nine words long, so it is state 2's block at word 6 that is reported.
    size_t n_Offset;
  } const aso_Cases[] = {
    {"63 bytes", CT_Bytes(ab_Good.begin(), ab_Good.begin() + 63), "shorter than its header", 63},
    {"truncated", CT_Bytes(ab_Good.begin(), ab_Good.end() - 1), "total size differs from the buffer's size", 8},
    {"bad magic", so_Patch(0, 0x0130BAFE), "wrong magic number", 0},
    {"size one more than the length", so_Patch(8, 197), "total size differs from the buffer's size", 8},
    {"counts do not add up", so_Patch(12, 3), "the table sizes do not add up to the total size", 12},
    {"counts add up, tables shifted", so_Patch2(40, 2, 44, 11), "bad character set", n_Offsets},
    {"initial state 0", so_Patch(64, 0), "bad initial state list", 64},
    {"final state past the end", so_Patch(68, 3), "bad final state list", 68},
    {"initial flag on a state not listed", so_Patch(n_Entry2 + 12, 3), "state flags disagree with the state lists",
     n_Entry2 + 12},
    {"final flag missing on a listed state", so_Patch(n_Entry2 + 12, 0), "state flags disagree with the state lists",
     n_Entry2 + 12},
    {"record block past the list", so_Patch(n_Entry2 + 20, 8), "state block out of place", n_Entry2 + 20},
    {"blocks overlap", so_Patch(n_Entry2 + 20, 0), "state block out of place", n_Entry2 + 20},
    {"too many records", so_Patch(n_Entry1, 3), "state block out of place", n_Entry2 + 20},
    {"words after the last block", ab_Longer, "transition list longer than its blocks", n_Records + 40},
    {"epsilon count wrong", so_Patch(n_Entry2 + 4, 0), "wrong epsilon count", n_Entry2 + 4},
    {"closure entry past the end", so_Patch(n_Records + 24, 3), "bad state in a closure list", n_Records + 24},
    {"target 0", so_Patch(n_Records, 0), "bad target state", n_Records},
    {"target past the end", so_Patch(n_Records + 12, 3), "bad target state", n_Records + 12},
    {"set label without a set", so_Patch(n_Records + 16, 0x20002), "bad character set label", n_Records + 16},
    {"bare set base label", so_Patch(n_Records + 16, 0x20000), "bad character set label", n_Records + 16},
    {"set offset past the data", so_Patch(n_Offsets, 15), "bad character set", n_Offsets},
    {"set without its closing byte", so_PatchByte(n_SetData + 14, 0), "bad character set", n_Offsets},
    {"first set count too big", so_Patch(n_FirstSet + 1, 2), "bad first set", n_FirstSet},
    {"header transition total wrong", so_Patch(16, 4), "wrong transition count", 16},
  };
  CT_CompiledFSA o_Fsa;
  CT_UncompiledFSA o_Previous;
  // Gives o_Fsa something to lose. Without a loaded automaton the loop could not tell a refusal
  // that keeps the old buffer from one that drops it.
  sv_Make(&o_Previous, 1, {1}, {1}, {});
  ASSERT_TRUE(o_Fsa.b_Compile(&o_Previous));
  const CT_Bytes ab_Previous = sab_Bytes(*o_Fsa.pcco_GetBuffer());
  for (const auto& so : aso_Cases)
  {
    // Cleared for each case, so that the code and message read below come from this load and not
    // from the one before.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const CT_Buffer o_Bad(so.ab.data(), static_cast<unsigned>(so.ab.size()));
    EXPECT_FALSE(o_Fsa.b_SetBuffer(&o_Bad)) << so.qccz_Name;
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_LinguaError::sn_CorruptAutomaton)
      << so.qccz_Name;
    const std::string o_Message =
      CT_CString(CT_UString(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage())).qccz_GetString();
    EXPECT_NE(o_Message.find(std::string(": ") + so.qccz_Reason + " at byte offset " + std::to_string(so.n_Offset)),
              std::string::npos)
      << so.qccz_Name << ": " << o_Message;
    ASSERT_NE(o_Fsa.pcco_GetBuffer(), nullptr);
    EXPECT_EQ(sab_Bytes(*o_Fsa.pcco_GetBuffer()), ab_Previous) << so.qccz_Name;
  }
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  // A null buffer is refused as well. Its error is cleared before the good load, so that the last
  // check speaks for that load alone.
  EXPECT_FALSE(o_Fsa.b_SetBuffer(nullptr));
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const CT_Buffer o_Good(ab_Good.data(), static_cast<unsigned>(ab_Good.size()));
  EXPECT_TRUE(o_Fsa.b_SetBuffer(&o_Good));
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST_F(CompiledFSA, DeletedStatesAreSkipped)
{
  CT_UncompiledFSA o_Source;
  sv_Make(&o_Source, 3, {1}, {3}, {{1, u'a', 2}, {2, u'b', 3}, {1, u'c', 3}});
  // Deleting state 2 takes the transitions on a and b with it. Only 1 to 3 on c remains, and since
  // the compiler numbers without gaps, state 3 becomes state 2.
  o_Source.v_DeleteState(2);
  CT_CompiledFSA o_Fsa;
  ASSERT_TRUE(o_Fsa.b_Compile(&o_Source));
  EXPECT_EQ(o_Fsa.vn_NumberOfStates(), 2u);
  EXPECT_EQ(o_Fsa.vn_NumberOfTransitions(0), 1u);
  EXPECT_TRUE(o_Fsa.vb_IsFinalState(2u));
  EXPECT_TRUE(sb_Run(o_Fsa, u"c", 0));
  EXPECT_FALSE(sb_Run(o_Fsa, u"ab", 0));

  CT_UncompiledFSA o_Any;
  sv_Make(&o_Any, 2, {1}, {2}, {{1, CT_FSA::es_Any, 2}});
  ASSERT_TRUE(o_Fsa.b_Compile(&o_Any));
  // One initial state, one final state and two entries put the first set at byte 120. Its leading
  // byte is FD here, where a set that lists its members starts with FE.
  EXPECT_EQ(sab_Bytes(*o_Fsa.pcco_GetBuffer())[64 + 4 + 4 + 48], 0xFD);  // the first set holds everything
  EXPECT_TRUE(o_Fsa.vb_FirstContains(u'\x1234', 0));
}

// Random automata of every label kind: the compiled automaton, loaded from
// its bytes, runs every text exactly as its source does, state for state.
TEST_F(CompiledFSA, RunsLikeItsSourceOnRandomTexts)
{
  // The fixed seed makes the generator give the same numbers in each run, so a failing automaton
  // and text can be met again.
  std::mt19937 o_Random(2026);
  for (int n_Fsa = 0; n_Fsa < 20; ++n_Fsa)
  {
    CT_UncompiledFSA o_Source;
    sv_RandomFsa(o_Random, &o_Source, n_Fsa % 4 == 3);
    CT_Buffer o_Bytes;
    CT_FSACompiler o_Compiler;
    ASSERT_TRUE(o_Compiler.b_Compile(&o_Source, &o_Bytes));
    const CT_Buffer o_Loaded(o_Bytes.pcv_GetData(), o_Bytes.n_GetSize());
    CT_CompiledFSA o_Fsa;
    ASSERT_TRUE(o_Fsa.b_SetBuffer(&o_Loaded));
    // Maps a source state to its number after compiling, which closes the gaps of deleted states:
    // with 2 out of three states deleted, states 1 to 3 map to 1, 0 and 2. Slot 0 stays unused so
    // that a state number is its own index.
    std::vector<unsigned> an_Number(o_Source.vn_NumberOfStates() + 1, 0);
    for (unsigned n = 1, n_Next = 0; n <= o_Source.vn_NumberOfStates(); ++n)
      an_Number[n] = o_Source.vb_StateExists(n) ? ++n_Next : 0;

    for (int n_Text = 0; n_Text < 10000; ++n_Text)
    {
      const std::u16string o_Text = so_RandomText(o_Random, 7);
      const int b_Case = static_cast<int>(o_Random() % 2);
      uint32_t n_SourceValue = 0, n_CompiledValue = 0;
      std::vector<std::vector<unsigned>> aan_Source, aan_Compiled;
      const bool b_Source = sb_Run(o_Source, o_Text, b_Case, &n_SourceValue, &aan_Source);
      const bool b_Compiled = sb_Run(o_Fsa, o_Text, b_Case, &n_CompiledValue, &aan_Compiled);
      // The source's state sets are renumbered in place, because the comparison below goes by
      // number. The new numbers rise with the old ones, so a list in rising order stays so.
      for (std::vector<unsigned>& an : aan_Source)
        for (unsigned& n : an)
          n = an_Number[n];
      const std::string o_Name(o_Text.begin(), o_Text.end());
      ASSERT_EQ(b_Compiled, b_Source) << "automaton " << n_Fsa << " text '" << o_Name << "'";
      ASSERT_EQ(n_CompiledValue, n_SourceValue) << "automaton " << n_Fsa << " text '" << o_Name << "'";
      ASSERT_EQ(aan_Compiled, aan_Source) << "automaton " << n_Fsa << " text '" << o_Name << "'";
      if (b_Compiled && !o_Text.empty())
      {
        // This is checked one way only: the first set must hold the opening character of each
        // accepted text, but whether it also holds characters that lead nowhere is not asked.
        ASSERT_TRUE(o_Fsa.vb_FirstContains(o_Text[0], b_Case)) << "automaton " << n_Fsa << " text '" << o_Name << "'";
      }
    }
  }
}

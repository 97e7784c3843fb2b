// The deterministic step table of compiled automata: which automata get one,
// and that a single-state run through it leaves the interpreter exactly as
// the general step on the same automaton does (return values, active sets, step records, final
// states and user values), also when the case flag is switched on midway.
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/DeterministicTableInt.h"
#include "Foundation/Lingua/FSA/FSAInterpreter.h"
#include "Foundation/Lingua/FSA/SharedTablesInt.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace lingua_test;

namespace
{
constexpr uint32_t EPS = CT_FSA::es_Epsilon;

bool sb_HasTable(const CT_UncompiledFSA& o_Fsa)
{
  CT_CompiledFSA o_Compiled;
  EXPECT_TRUE(o_Compiled.b_Compile(&o_Fsa));
  return o_Compiled.pcco_GetDeterministicTable() != nullptr;
}

// A random automaton that qualifies: one initial state, in each state
// distinct character labels (or one es_Any record), outputs of every kind,
// labels that never match, user values.
void sv_RandomDeterministic(std::mt19937& o_Random, CT_UncompiledFSA* pco_Fsa)
{
  constexpr std::u16string_view so_Labels = u"abcAB\u00E9\uFFFF";
  const uint32_t an_Outputs[] = {EPS, CT_FSA::es_Identity, u'x', u'y'};
  pco_Fsa->v_Set();
  const unsigned n_States = 1 + o_Random() % 8;
  for (unsigned n = 0; n < n_States; ++n)
    pco_Fsa->n_AddState();
  pco_Fsa->v_MakeInitial(1, 1);
  for (unsigned n_State = 1; n_State <= n_States; ++n_State)
  {
    if (o_Random() % 3 == 0)
    {
      pco_Fsa->v_MakeFinal(n_State, 1);
      pco_Fsa->v_SetFinalStateUserValue(n_State, o_Random() % 4);
    }
    const auto n_Target = [&] { return 1 + static_cast<unsigned>(o_Random() % n_States); };
    if (o_Random() % 8 == 0)
    {
      pco_Fsa->b_AddTransition(n_State, CT_FSA::es_Any, n_Target(), an_Outputs[o_Random() % 4]);
      continue;
    }
    for (char16_t u : so_Labels)
      if (o_Random() % 2 == 0)
        pco_Fsa->b_AddTransition(n_State, u, n_Target(), an_Outputs[o_Random() % 4]);
    if (o_Random() % 4 == 0)
      pco_Fsa->b_AddTransition(n_State, CT_FSA::es_None, n_Target(), EPS);
  }
}

// A random qualifying automaton from the seed, compiled to its bytes.
void sv_CompileRandom(unsigned n_Seed, CT_UncompiledFSA* pco_Fsa, CT_Buffer* pco_Bytes)
{
  std::mt19937 o_Random(n_Seed);
  sv_RandomDeterministic(o_Random, pco_Fsa);
  CT_CompiledFSA o_Compiled;
  ASSERT_TRUE(o_Compiled.b_Compile(pco_Fsa));
  pco_Bytes->v_Set(o_Compiled.pcco_GetBuffer());
}

// The step records as {source, output, target}.
std::vector<std::array<uint32_t, 3>> sao_Records(const CT_FSAInterpreter& o)
{
  std::vector<std::array<uint32_t, 3>> ao;
  for (unsigned n = 1; n <= o.pcco_GetOutput()->n_GetCount(); ++n)
  {
    const CT_FSA::st_Output so = o.pcco_GetOutput()->o_GetAt(n);
    ao.push_back({so.n_Source, so.n_Output, so.n_Target});
  }
  return ao;
}
}  // namespace

TEST(DeterministicTable, WhichAutomataQualify)
{
  struct st_Case
  {
    const char* qccz_Name;
    CT_UncompiledFSA o_Fsa;
    bool b_Table;
  };
  st_Case aso[9];
  aso[0].qccz_Name = "characters";
  sv_Make(&aso[0].o_Fsa, 2, {1}, {2}, {{1, u'a', 2}, {1, u'b', 1}, {2, u'a', 2, u'x'}});
  aso[0].b_Table = true;
  aso[1].qccz_Name = "any alone, never-matching labels beside it";
  sv_Make(&aso[1].o_Fsa, 2, {1}, {2}, {{1, CT_FSA::es_Any, 2}, {1, CT_FSA::es_Identity, 1}, {2, 0x10009, 1}});
  aso[1].b_Table = true;
  aso[2].qccz_Name = "no initial state";
  sv_Make(&aso[2].o_Fsa, 2, {}, {2}, {{1, u'a', 2}});
  aso[2].b_Table = true;
  aso[3].qccz_Name = "any beside a character";
  sv_Make(&aso[3].o_Fsa, 2, {1}, {2}, {{1, CT_FSA::es_Any, 2}, {1, u'a', 1}});
  aso[3].b_Table = false;
  aso[4].qccz_Name = "one character, two outputs";
  sv_Make(&aso[4].o_Fsa, 2, {1}, {2}, {{1, u'a', 2, u'x'}, {1, u'a', 2, u'y'}});
  aso[4].b_Table = false;
  aso[5].qccz_Name = "an anchor";
  sv_Make(&aso[5].o_Fsa, 2, {1}, {2}, {{1, u'a', 2}, {2, CT_FSA::es_EndOfWord, 1}});
  aso[5].b_Table = false;
  aso[6].qccz_Name = "an epsilon record";
  sv_Make(&aso[6].o_Fsa, 2, {1}, {2}, {{1, u'a', 2}, {2, EPS, 1}});
  aso[6].b_Table = false;
  aso[7].qccz_Name = "two initial states";
  sv_Make(&aso[7].o_Fsa, 2, {1, 2}, {2}, {{1, u'a', 2}});
  aso[7].b_Table = false;
  aso[8].qccz_Name = "a set label";
  sv_Make(&aso[8].o_Fsa, 2, {1}, {2}, {});
  {
    CT_UncompiledCharSet* pco_Set = new CT_UncompiledCharSet;
    pco_Set->v_Add(u'a', u'z');
    aso[8].o_Fsa.b_AddTransition(1, aso[8].o_Fsa.n_AddCharSet(pco_Set), 2, EPS);
  }
  aso[8].b_Table = false;
  for (st_Case& so : aso)
    EXPECT_EQ(sb_HasTable(so.o_Fsa), so.b_Table) << so.qccz_Name;

  // Classes: [a-zA-Z] against the rest gives two, whatever the state count.
  CT_UncompiledFSA o_Word;
  sv_Make(&o_Word, 2, {1}, {2}, {});
  for (char16_t u = u'a'; u <= u'z'; ++u)
  {
    o_Word.b_AddTransition(1, u, 2, EPS);
    o_Word.b_AddTransition(1, static_cast<char16_t>(u - u'a' + u'A'), 2, EPS);
    o_Word.b_AddTransition(2, u, 2, EPS);
    o_Word.b_AddTransition(2, static_cast<char16_t>(u - u'a' + u'A'), 2, EPS);
  }
  CT_CompiledFSA o_Compiled;
  ASSERT_TRUE(o_Compiled.b_Compile(&o_Word));
  ASSERT_NE(o_Compiled.pcco_GetDeterministicTable(), nullptr);
  EXPECT_EQ(o_Compiled.pcco_GetDeterministicTable()->n_GetClasses(), 2u);
  EXPECT_EQ(o_Compiled.pcco_GetDeterministicTable()->so_Step(1, u'Q').n_Target, 2u);
  EXPECT_EQ(o_Compiled.pcco_GetDeterministicTable()->so_Step(1, u'[').n_Target, 0u);
}

TEST(DeterministicTable, SingleStateRunsStepLikeTheGeneralStep)
{
  std::mt19937 o_Random(77);
  constexpr std::u16string_view so_Text = u"abcAB\u00E9\uFFFFz";
  for (int n_Fsa = 0; n_Fsa < 200; ++n_Fsa)
  {
    CT_UncompiledFSA o_Source;
    sv_RandomDeterministic(o_Random, &o_Source);
    CT_CompiledFSA o_Compiled;
    ASSERT_TRUE(o_Compiled.b_Compile(&o_Source));
    ASSERT_NE(o_Compiled.pcco_GetDeterministicTable(), nullptr) << "automaton " << n_Fsa;
    // The trace keeps the reference on the general step.
    CT_FSAInterpreter o_General(&o_Compiled);
    CT_FSAInterpreter o_Table(&o_Compiled);
    o_Table.v_SetTrace(false);
    for (int n_Text = 0; n_Text < 20; ++n_Text)
    {
      std::u16string o_Text;
      for (unsigned n = o_Random() % 9; n > 0; --n)
        o_Text += so_Text[o_Random() % so_Text.size()];
      const size_t n_CaseFrom = o_Random() % 2 == 0 ? o_Text.size() : o_Random() % (o_Text.size() + 1);
      for (CT_FSAInterpreter* pco : {&o_General, &o_Table})
      {
        pco->v_SetCaseIndependent(0);
        pco->vv_Start();
      }
      const std::string o_Name = "automaton " + std::to_string(n_Fsa) + " text " + std::to_string(n_Text);
      ASSERT_EQ(san_States(*o_Table.pcco_GetStates()), san_States(*o_General.pcco_GetStates())) << o_Name;
      for (size_t n = 0; n < o_Text.size(); ++n)
      {
        if (n == n_CaseFrom)
        {
          o_General.v_SetCaseIndependent(1);
          o_Table.v_SetCaseIndependent(1);
        }
        const char16_t u_Next = n + 1 < o_Text.size() ? o_Text[n + 1] : 0;
        const std::string o_At = o_Name + " step " + std::to_string(n);
        ASSERT_EQ(o_Table.vb_MakeTransition(o_Text[n], u_Next), o_General.vb_MakeTransition(o_Text[n], u_Next)) << o_At;
        ASSERT_EQ(o_Table.n_ActiveStates(), o_General.n_ActiveStates()) << o_At;
        ASSERT_EQ(san_States(*o_Table.pcco_GetStates()), san_States(*o_General.pcco_GetStates())) << o_At;
        ASSERT_EQ(sao_Records(o_Table), sao_Records(o_General)) << o_At;
        uint32_t n_TableValue = 99, n_GeneralValue = 99;
        ASSERT_EQ(o_Table.b_IsInFinalState(&n_TableValue), o_General.b_IsInFinalState(&n_GeneralValue)) << o_At;
        ASSERT_EQ(n_TableValue, n_GeneralValue) << o_At;
        ASSERT_EQ(o_Table.u_GetPrevious(), o_General.u_GetPrevious()) << o_At;
        ASSERT_EQ(o_Table.u_GetNext(), o_General.u_GetNext()) << o_At;
      }
      CT_BitSet o_TableFinal, o_GeneralFinal;
      o_Table.v_GetFinalStates(&o_TableFinal);
      o_General.v_GetFinalStates(&o_GeneralFinal);
      ASSERT_EQ(san_States(o_TableFinal), san_States(o_GeneralFinal)) << o_Name;
    }
  }
}

// Automata set from equal bytes (every tokenizer reads its own copy of the
// rules) share one table, which outlives the automaton that built it; a
// change of the bytes gives another table.
TEST(DeterministicTable, AutomataWithEqualBytesShareOneTable)
{
  CT_UncompiledFSA o_Fsa;
  CT_Buffer o_Bytes;
  ASSERT_NO_FATAL_FAILURE(sv_CompileRandom(7, &o_Fsa, &o_Bytes));
  auto po_First = std::make_unique<CT_CompiledFSA>();
  ASSERT_TRUE(po_First->b_SetBuffer(&o_Bytes));
  const CT_Buffer o_Copy(o_Bytes.pcv_GetData(), o_Bytes.n_GetSize());  // equal bytes elsewhere
  CT_CompiledFSA o_Second;
  ASSERT_TRUE(o_Second.b_SetBuffer(&o_Copy));
  const CT_DeterministicTable* pcco_Table = po_First->pcco_GetDeterministicTable();
  ASSERT_NE(pcco_Table, nullptr);
  EXPECT_EQ(o_Second.pcco_GetDeterministicTable(), pcco_Table);
  po_First.reset();
  EXPECT_EQ(o_Second.pcco_GetDeterministicTable(), pcco_Table);
  EXPECT_EQ(o_Second.pcco_GetDeterministicTable()->n_GetInitial(), 1u);
  EXPECT_EQ(o_Second.pcco_GetDeterministicTable()->n_GetStates(), o_Fsa.vn_NumberOfStates());

  CT_UncompiledFSA o_Other;
  sv_Make(&o_Other, 2, {1}, {2}, {});
  o_Other.b_AddTransition(1, u'q', 2, EPS);
  CT_CompiledFSA o_Third;
  ASSERT_TRUE(o_Third.b_Compile(&o_Other));
  ASSERT_NE(o_Third.pcco_GetDeterministicTable(), nullptr);
  EXPECT_NE(o_Third.pcco_GetDeterministicTable(), pcco_Table);
}

// The registry holds the living tables only: automata set and dropped again
// and again leave nothing behind, whether they are all the same bytes (a
// tokenizer made per request) or all different ones (patterns read from
// input), and a table still in use keeps its entry meanwhile.
TEST(DeterministicTable, AutomataThatAreGoneLeaveNoRegistryEntry)
{
  CT_UncompiledFSA o_Fsa;
  CT_Buffer o_Bytes;
  ASSERT_NO_FATAL_FAILURE(sv_CompileRandom(11, &o_Fsa, &o_Bytes));
  CT_CompiledFSA o_Kept;
  ASSERT_TRUE(o_Kept.b_SetBuffer(&o_Bytes));
  const size_t n_Before = CT_SharedTables::sn_Entries();
  for (const bool b_Distinct : {false, true})
    for (int k = 0; k < 100; ++k)
    {
      {
        CT_CompiledFSA o_Compiled;
        if (b_Distinct)
        {
          CT_UncompiledFSA o_Other;
          sv_Make(&o_Other, 2, {1}, {2}, {});
          o_Other.b_AddTransition(1, static_cast<char16_t>(u'a' + k), 2, EPS);
          ASSERT_TRUE(o_Compiled.b_Compile(&o_Other));
        }
        else
          ASSERT_TRUE(o_Compiled.b_SetBuffer(&o_Bytes));
        ASSERT_NE(o_Compiled.pcco_GetDeterministicTable(), nullptr);
        EXPECT_EQ(o_Compiled.pcco_GetDeterministicTable() == o_Kept.pcco_GetDeterministicTable(), !b_Distinct);
        ASSERT_EQ(CT_SharedTables::sn_Entries(), n_Before + (b_Distinct ? 1 : 0)) << b_Distinct << " " << k;
      }
      ASSERT_EQ(CT_SharedTables::sn_Entries(), n_Before) << b_Distinct << " " << k;
    }
  EXPECT_NE(o_Kept.pcco_GetDeterministicTable(), nullptr);
}

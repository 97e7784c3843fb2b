// Test-only helpers for the automaton tests: a plain runner over the CT_FSA
// interface, a reference automaton with an obvious acceptance test, and
// random automata. Not for production use: the runner and the reference are
// written to be obviously right, not fast.
#pragma once

#include "Foundation/Lingua/FSA/UncompiledFSA.h"

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace lingua_test
{
// Runs the automaton over the whole text as the interpreter does: the
// initial states (closed over epsilon records when the automaton has them),
// then one n_ReachableStates step per character, anchors answered from the
// characters around it. True when a final state is active at the end;
// *pn_Value gets the user value of the lowest final active state.
bool sb_Run(const CT_FSA& o_Fsa, std::u16string_view o_Text, int b_CaseIndependent, uint32_t* pn_Value = nullptr,
            std::vector<std::vector<unsigned>>* paan_Steps = nullptr);

// A reference automaton: edges with a character, a set of characters or
// epsilon; acceptance by the textbook subset simulation.
struct st_RefEdge
{
  unsigned n_From;
  unsigned n_To;
  bool b_Epsilon;
  std::u16string o_Chars;  // one character, or the members of a set
  bool b_Set;
};

struct st_RefFsa
{
  unsigned n_States = 0;  // numbered 1..n_States
  std::vector<unsigned> an_Initial;
  std::vector<unsigned> an_Final;
  std::vector<st_RefEdge> ao_Edges;

  bool b_Accepts(std::u16string_view o_Text) const;
  // The same automaton as an uncompiled one (state numbers kept).
  void v_Build(CT_UncompiledFSA* pco_Fsa) const;
};

// A random reference automaton over the letters a, b, c with epsilon edges
// and set edges.
st_RefFsa so_RandomRef(std::mt19937& o_Random, unsigned n_MaxStates);

// A random uncompiled automaton with every kind of label: characters of a
// small alphabet, sets (some negated, some with classes), es_Any, anchors,
// epsilon records, outputs, user values, counting states and deleted states
// as the flags allow.
void sv_RandomFsa(std::mt19937& o_Random, CT_UncompiledFSA* pco_Fsa, bool b_Deletions);

// A small automaton written out: states 1..n_States, the initial and final
// ones, and records {from, label, to, output}.
struct st_Rec
{
  unsigned n_From;
  uint32_t n_Label;
  unsigned n_To;
  uint32_t n_Output = CT_FSA::es_Epsilon;
};
void sv_Make(CT_UncompiledFSA* pco_Fsa, unsigned n_States, std::initializer_list<unsigned> an_Initial,
             std::initializer_list<unsigned> an_Final, std::initializer_list<st_Rec> aso_Records);

// The states of a set (numbers from 1).
std::vector<unsigned> san_States(const CT_BitSet& o_States);
// A set of the given states, sized to n_Size.
CT_BitSet so_States(unsigned n_Size, std::initializer_list<unsigned> an_States);

// A random text over the alphabet of the random automata.
std::u16string so_RandomText(std::mt19937& o_Random, unsigned n_MaxLength);
}  // namespace lingua_test

// CT_StepCache: the steps of an automaton without a step table, remembered,
// so that a recogniser with anchors or several active states runs at about
// the cost of a table once its steps were met.
//
// The interpreter's step from a closed active set on a character u followed
// by n depends only on the set, on u (the previous character of the anchors
// after the step) and on what n is to the end anchors: the end of the text,
// a word terminator of the language, or another character. The cache numbers
// the closed sets it meets (from 1; 0 is the empty set) and keeps each
// step's result under (set, u, kind of n); so does the start, the closed
// set after vv_Start and the anchors before the first character, by that
// character's kind. A miss runs the interpreter's own step (v_Resume), so
// every answer is the one the general step gives. No trace and no output:
// a caller that wants a transducer's output runs the interpreter again.
// The case-independent flag and the language are the interpreter's at the
// time of b_Bind: bind again after changing either.
//
// Bounds: past sn_MaxSets sets or sn_MaxSteps remembered steps, everything
// is forgotten at the next start, so hostile text keeps it small; within a
// run, steps are worked out without being kept once the step table is full.
// Costs: a known step one probe of an open-addressed table; a miss a general
// step plus a look-up of the set among those met. Memory: 12 bytes a slot
// (at most 2 x sn_MaxSteps slots), the sets' words and final states.
// Bound to one interpreter (not owned), used by its thread.
#pragma once

#include "Foundation/Lingua/FSA/BitSet.h"
#include "Foundation/Lingua/LinguaExport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CT_FSAInterpreter;

class QLX_LINGUA_API CT_StepCache
{
public:
  static constexpr unsigned sn_MaxSets = 4096;
  static constexpr unsigned sn_MaxSteps = 1u << 15;

  // Binds the interpreter, already bound to its automaton, and forgets
  // everything; false (unbound) when its runs step by a step table, which
  // needs no cache, or for no interpreter.
  bool b_Bind(CT_FSAInterpreter* pco_Run);
  bool b_IsBound() const { return m_pco_Run != nullptr; }

  // The set at the start of a run whose first character is u_First (not 0).
  unsigned n_Start(char16_t u_First);
  // The set after reading u followed by u_Next (0 at the end) from set n_Set.
  unsigned n_Step(unsigned n_Set, char16_t u, char16_t u_Next);
  bool b_IsFinal(unsigned n_Set) const { return m_ab_Final[n_Set] != 0; }
  // The user value of the set's first final state (0 when it has none).
  uint32_t n_GetUserValue(unsigned n_Set) const { return m_an_UserValue[n_Set]; }
  // The final states of the set (empty when it has none).
  const CT_BitSet* pcco_GetFinalStates(unsigned n_Set) const { return &m_ao_Final[n_Set]; }

  // Whole runs, with the answers of the interpreter's own: the length of
  // the longest accepted prefix of the text (CT_FSAInterpreter::
  // b_LongestMatch), and whether the whole text is accepted, with the first
  // final state's user value (CT_FSAMatcher::sb_Match without output).
  bool b_LongestMatch(std::u16string_view o_Text, size_t* pn_Length);
  bool b_Match(std::u16string_view o_Text, uint32_t* pn_Value);

private:
  void v_Forget();
  // What a character is to the end anchors: 0 none (the end), 1 a word
  // terminator, 2 another character; always 2 when the automaton has no
  // end anchors.
  unsigned n_Kind(char16_t u);
  // The number of the interpreter's closed active set, added when new.
  unsigned n_Intern();
  static uint64_t sn_Key(unsigned n_Set, char16_t u, unsigned n_Kind)
  {
    return ((uint64_t{n_Set} << 18) | (uint64_t{u} << 2) | n_Kind) + 1;
  }
  void v_Keep(uint64_t n_Key, unsigned n_Set);

  CT_FSAInterpreter* m_pco_Run = nullptr;  // not owned
  bool m_b_EndAnchors = false;
  bool m_b_Forget = false;      // a bound was passed: forget at the next start
  unsigned m_an_Start[3] = {};  // by kind of the first character, 0: not known
  // By set (index 0 the empty set): the set, finality, final states; the
  // sets' numbers by their words.
  std::unordered_map<std::string, unsigned> m_o_SetNumbers;
  std::vector<CT_BitSet> m_ao_Sets;
  std::vector<uint8_t> m_ab_Final;
  std::vector<uint32_t> m_an_UserValue;
  std::vector<CT_BitSet> m_ao_Final;
  // The steps: keys (0 free) and the sets they lead to, open-addressed.
  std::vector<uint64_t> m_an_Keys;
  std::vector<uint32_t> m_an_Targets;
  unsigned m_n_Steps = 0;
  // Kinds of the characters below 0x400, worked out on first use (0: not yet).
  uint8_t m_ab_Kind[0x400] = {};
  std::string m_o_Words;  // scratch of n_Intern
};

// CT_FSAInterpreter: runs an automaton of either form (FSA.h) over text that
// arrives one character at a time, and records the paths it takes so that a
// transducer's output can be read off at the end.
//
// A run: v_Set binds the automaton, vv_Start begins, vb_MakeTransition(c,
// next) consumes c (next is the character after it, 0 at the end of the
// text), and the queries read the state after the last step.
//
// The active set is always closed: after the start and after every step it
// holds every state reachable over epsilon records and over anchor records
// whose anchor holds at the position. The position after c sees c as its
// previous and next as its following character, so begin anchors ("^", "#<")
// are tested against c and end anchors ("$", "#>") against next; at the
// start the previous character is 0. End anchors at the very start are
// tested when the first character arrives (v_AnchorStart does it for an
// empty text). Closures do not go beyond counting states.
//
// Anchors: begin and end of a line hold at the edges of the text only; begin
// and end of a word hold there too and, when the interpreter holds a
// language's tools (v_SetLanguage, WordTerminators.h), after and before a
// word terminator.
//
// Trace: the paths of the run (FSATrace.h), one trace state per active
// state per step (states reached by closure share the trace state they were
// reached from), one record per character taken, with its output unit (0
// for none). Only the states of the last step are final in it, so
// b_ComputeOutputString reads the output of a path that consumed the whole
// text. The trace can be switched off for runs that want no output.
//
// Chains: a general run from one initial state whose every step takes one
// path (all records of the step lead to one state and write one unit) keeps
// the units written, as a single-state run does, and builds the trace only
// at the first step that branches: a deterministic transducer with anchors
// or sets (the locale recognisers) reads its output with no trace at all.
// The output is the same: the trace of such a run is that chain.
//
// Single-state runs: when the automaton is compiled with a deterministic
// step table (DeterministicTableInt.h), a run without the case-independent
// flag keeps its one active state and steps by table lookup: about 10 ns a
// character on short tokens, start included, against 130 to 250 for the
// general step. Such a run needs no trace: its one path's output units are
// kept instead, 2 bytes a character.
// The active set and the step records are written only when read, and read
// back exactly as the general step leaves them. A step with the case flag
// set falls back to the general step for the rest of the run (the units
// kept become the trace). Runs the table cannot serve (anchors, which hang
// on the language held; several active states; the case flag, a choice of
// the run) go faster through a CT_StepCache (StepCacheInt.h), which
// remembers this interpreter's general steps.
//
// Costs: a step O(records of the active states + closure), O(1) in a
// single-state run; with the trace, one trace state (5 bytes) per state
// reached and one record (16 bytes) per record taken, in arrays that grow by
// doubling. Output generation is linear in the trace. One interpreter
// per thread; the automaton is not owned and must outlive its use, and a
// change to it needs a new v_Set (the interpreter learns about its states).
// Failure: allocation failures leave the sticky error 8 pending.
#pragma once

#include "Foundation/Lingua/FSA/BitSet.h"
#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/FSA/FSAAnchors.h"
#include "Foundation/Lingua/FSA/FSATrace.h"
#include "Foundation/Lingua/FSA/WordTerminators.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CT_DeterministicTable;

class QLX_LINGUA_API CT_FSAInterpreter : public CT_FSAAnchors
{
public:
  CT_FSAInterpreter() = default;
  explicit CT_FSAInterpreter(const CT_FSA* pcco_Fsa);
  ~CT_FSAInterpreter() override;
  CT_FSAInterpreter(const CT_FSAInterpreter&) = delete;
  CT_FSAInterpreter& operator=(const CT_FSAInterpreter&) = delete;

  // No automaton, case-independent flag 0, step records emptied.
  void v_Set();
  // Binds the automaton (not owned); the case-independent flag becomes the
  // automaton's own; the run state is cleared.
  void v_Set(const CT_FSA* pcco_Fsa);
  void v_SetCaseIndependent(int b_Set) { m_b_CaseIndependent = b_Set != 0; }
  bool b_GetCaseIndependent() const { return m_b_CaseIndependent; }
  const CT_FSA* pcco_GetAutomaton() const { return m_pcco_Fsa; }
  const CT_BitSet* pcco_GetStates() const
  {
    v_Sync();
    return &m_o_Active;
  }
  // The records of the last step: characters taken and anchors followed.
  const CT_FSA::CT_Outputs* pcco_GetOutput() const
  {
    v_Sync();
    return &m_ao_Output;
  }
  // Record the trace (the default) or not; a change takes effect at vv_Start.
  void v_SetTrace(bool b_Trace) { m_b_WantTrace = b_Trace; }
  bool b_GetTrace() const { return m_b_WantTrace; }

  // Hires the word terminators of the language through the installed
  // provider (and gives back those held); nothing when that language is held.
  void v_SetLanguage(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);

  // Begins a run at the initial states, closed over epsilon records and the
  // begin anchors of the start of the text.
  virtual void vv_Start();
  // The start of the run is followed by u_Next (0: the text is empty): end
  // anchors at the start are followed. vb_MakeTransition calls it for the
  // first character itself.
  void v_AnchorStart(char16_t u_Next);
  // Consumes u; u_Next is the character after it (0 at the end). Returns the
  // number of active states. When no state was active, the trace is emptied
  // and the result is 0: the run must be started again.
  virtual unsigned vb_MakeTransition(char16_t u, char16_t u_Next);

  // Continues a run without the trace from a closed active set of this
  // automaton (as pcco_GetStates gave it after a start or a step): the next
  // vb_MakeTransition steps from it. For a caller that remembers the steps
  // of an automaton without a step table (CT_StepCache).
  void v_Resume(const CT_BitSet* pcco_States);
  // Does the run step by the automaton's step table (asked after vv_Start)?
  bool b_InTableRun() const { return m_pcco_Table != nullptr; }
  // That table (null for general steps): a caller may step by it directly,
  // from its initial state, for the same states the run would reach.
  const CT_DeterministicTable* pcco_GetRunTable() const { return m_pcco_Table; }
  // Is the character a word terminator of the language held (never without tools)?
  bool b_IsWordTerminator(char16_t u) const { return m_pcco_Tools && m_pcco_Tools->vb_IsWordTerminator(u); }

  // A whole scan: the length of the longest prefix of the text that the
  // automaton accepts, from a fresh start (anchors see the text's units
  // around each step, the end of the view as the end of the text). False
  // when no prefix, the empty one included, is accepted. On a step table
  // without the case flag it reads the table directly, with no call per
  // unit. The run is used up: vv_Start begins the next one.
  bool b_LongestMatch(std::u16string_view o_Text, size_t* pn_Length);

  unsigned n_ActiveStates() const
  {
    if (m_pcco_Table)
      return m_n_Current != 0 ? 1 : 0;
    return m_o_Active.n_Count();
  }
  // The first final active state (ascending) stores its user value into
  // *pn_Value when given; false without an automaton or a final active state.
  bool b_IsInFinalState(uint32_t* pn_Value) const;
  // The active final states.
  void v_GetFinalStates(CT_BitSet* pco_States) const;
  // The output of a path that consumed the whole text; false (and an empty
  // text) unless an active state is final and the trace holds such a path.
  bool b_ComputeOutputString(CT_UString* pco_Text) const;

  // Begin of a line: no previous character; end of a line: no next one;
  // begin and end of a word: the same, or with tools a terminator there.
  bool vb_AtAnchor(uint32_t n_Label) const override;

private:
  // The step of a single-state run (m_pcco_Table set, case flag clear).
  unsigned n_TableStep(char16_t u, char16_t u_Next);
  // A single-state run writes the active set and the step records only when
  // they are read: m_n_Current and m_so_Last stand for them while stale.
  void v_Sync() const
  {
    if (m_b_Stale)
      v_Materialise();
  }
  void v_Materialise() const;
  void v_KeepUnit(uint32_t n_Unit);
  uint32_t n_UnitsToTrace();
  void v_TraceFromUnits();
  void v_ExtendChain();
  void v_FireTools();
  void v_ClearTrace();
  // Closes the active set from the states in m_an_Pending over epsilon
  // records and the anchors that hold now; bEndAnchors false leaves the end
  // anchors for later (the start of the run, before its first character).
  void v_Close(bool b_EndAnchors);
  // The trace state of an automaton state in the current mapping, 0 for none.
  uint32_t n_TraceOf(unsigned n_State) const
  {
    return n_State - 1 < m_an_TraceOf.size() ? m_an_TraceOf[n_State - 1] : 0;
  }
  void v_Map(unsigned n_State, uint32_t n_Trace);

  mutable CT_BitSet m_o_Active;  // stale (m_b_Stale) in a single-state run
  CT_BitSet m_o_Scratch;
  // In a single-state run: the automaton's step table, the active state (0:
  // none) and the record of the last step (target 0: none). Null otherwise.
  const CT_DeterministicTable* m_pcco_Table = nullptr;
  unsigned m_n_Current = 0;
  CT_FSA::st_Output m_so_Last{0, 0, 0};
  mutable bool m_b_Stale = false;      // m_o_Active and m_ao_Output lag behind the two above
  const CT_FSA* m_pcco_Fsa = nullptr;  // not owned
  bool m_b_CaseIndependent = false;
  mutable CT_FSA::CT_Outputs m_ao_Output;  // stale as m_o_Active
  CT_FSATrace m_o_Trace;
  // In a single-state run with the trace, or a chain: the unit written by
  // each step (0 for none), in place of the trace; broken when memory ran out.
  std::vector<char16_t> m_au_Units;
  // A general run with the trace whose steps so far each took one path (one
  // target state, one unit; closures share its trace state): the trace is
  // the chain of m_au_Units until a step branches.
  bool m_b_Chain = false;
  bool m_b_UnitsBroken = false;
  bool m_b_WantTrace = true;
  bool m_b_Trace = true;          // recording in this run
  bool m_b_StartPending = false;  // end anchors at the start not yet followed
  // State mapping: automaton state - 1 -> trace state (0: none), for the
  // states active after the last step; m_an_Mapped lists them.
  std::vector<uint32_t> m_an_TraceOf;
  std::vector<unsigned> m_an_Mapped;
  std::vector<uint32_t> m_an_PreviousTraceOf;  // the mapping before the step
  std::vector<unsigned> m_an_PreviousMapped;
  std::vector<unsigned> m_an_Pending;  // closure work list
  // By state - 1, learnt on the first visit: 0 not looked at yet, 1 the
  // state has epsilon or anchor records, 2 it has none (closures skip it).
  std::vector<uint8_t> m_ab_Closing;
  const CT_WordTerminators* m_pcco_Tools = nullptr;  // hired, given back through m_pf_Fire
  void (*m_pf_Fire)(const CT_WordTerminators*) = nullptr;
  CT_Language::et_Primary m_eo_Primary = CT_Language::eo_PrimaryNeutral;
  CT_Language::et_Sub m_eo_Sub = CT_Language::eo_SubNeutral;
};

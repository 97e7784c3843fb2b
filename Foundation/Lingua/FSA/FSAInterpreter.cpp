/*
 * Runs an automaton over text one code unit at a time and can keep the paths taken, to give back
 * the text they write. vv_Start picks one of two ways to run: a single current state in a
 * deterministic table, or a set of active states that v_Close widens along epsilon and anchor
 * records. vb_MakeTransition moves on by one unit, with the next unit as context for the anchors.
 * A path is held as plain units while it is the only one, and as a trace automaton once paths
 * part. An automaton must be set before a run is started, stepped and read.
 */
#include "Foundation/Lingua/FSA/FSAInterpreter.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/DeterministicTableInt.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <atomic>
#include <new>
#include <string>

namespace
{
std::atomic<bool> sb_HasProvider{false};
CT_WordTerminators::st_Provider sso_Provider{};
void sv_OutOfMemory()
{
  CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory");
  QLX_ADD_LOCATION();
}
}  // namespace

CT_WordTerminators::~CT_WordTerminators() = default;

void CT_WordTerminators::sv_SetProvider(const st_Provider* pcso_Provider)
{
  // The flag goes down before the copy and up after it, so a caller who asks in between gets null
  // and not a half-written provider. Passing null leaves it down.
  sb_HasProvider.store(false);
  if (pcso_Provider)
  {
    sso_Provider = *pcso_Provider;
    sb_HasProvider.store(true);
  }
}

const CT_WordTerminators::st_Provider* CT_WordTerminators::spcso_GetProvider()
{
  return sb_HasProvider.load() ? &sso_Provider : nullptr;
}

CT_FSAInterpreter::CT_FSAInterpreter(const CT_FSA* pcco_Fsa)
{
  v_Set(pcco_Fsa);
}

CT_FSAInterpreter::~CT_FSAInterpreter()
{
  v_FireTools();
}

// The tools go back through the function that came with them, so a provider set in the meantime
// plays no part. With both pointers cleared, a second call does nothing.
void CT_FSAInterpreter::v_FireTools()
{
  if (m_pcco_Tools && m_pf_Fire)
    m_pf_Fire(m_pcco_Tools);
  m_pcco_Tools = nullptr;
  m_pf_Fire = nullptr;
}

void CT_FSAInterpreter::v_SetLanguage(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub)
{
  // When no tools are held, the same language is asked for again, as a provider may have been set
  // since.
  if (m_pcco_Tools && eo_Primary == m_eo_Primary && eo_Sub == m_eo_Sub)
    return;
  v_FireTools();
  m_eo_Primary = eo_Primary;
  m_eo_Sub = eo_Sub;
  const CT_WordTerminators::st_Provider* pcso = CT_WordTerminators::spcso_GetProvider();
  if (pcso && pcso->pf_Hire)
  {
    m_pcco_Tools = pcso->pf_Hire(eo_Primary, eo_Sub);
    m_pf_Fire = pcso->pf_Fire;
  }
}

// Zeroes only the entries named in the two mapped lists, so the cost follows the states touched
// and not the size of the automaton.
void CT_FSAInterpreter::v_ClearTrace()
{
  m_o_Trace.v_Clear();
  m_au_Units.clear();
  m_b_UnitsBroken = false;
  for (unsigned n : m_an_Mapped)
    m_an_TraceOf[n - 1] = 0;
  m_an_Mapped.clear();
  for (unsigned n : m_an_PreviousMapped)
    m_an_PreviousTraceOf[n - 1] = 0;
  m_an_PreviousMapped.clear();
}

// With no automaton set, steps return 0 and no state counts as final.
void CT_FSAInterpreter::v_Set()
{
  m_pcco_Fsa = nullptr;
  m_b_CaseIndependent = false;
  m_ao_Output.v_RemoveAll();
  m_o_Active.v_Clear();
  m_pcco_Table = nullptr;
  m_n_Current = 0;
  m_b_Stale = false;
  m_b_StartPending = false;
  m_b_Chain = false;
  v_ClearTrace();
}

void CT_FSAInterpreter::v_Set(const CT_FSA* pcco_Fsa)
{
  if (!pcco_Fsa)
  {
    v_Set();
    return;
  }
  // This has to come before the arrays are resized: the mapped lists name states of the old
  // automaton, which may lie past the new end.
  v_ClearTrace();
  m_pcco_Fsa = pcco_Fsa;
  m_b_CaseIndependent = pcco_Fsa->vb_GetCaseIndependent();
  m_ao_Output.v_RemoveAll();
  v_SetContext(0, 0);
  m_b_StartPending = false;
  m_pcco_Table = nullptr;
  m_n_Current = 0;
  m_b_Stale = false;
  m_b_Chain = false;
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
  if (m_o_Active.n_GetSize() == n_States)
    m_o_Active.v_Clear();
  else
  {
    m_o_Active.v_SetSize(n_States);
    m_o_Scratch.v_SetSize(n_States);
  }
  m_an_TraceOf.assign(n_States, 0);
  m_an_PreviousTraceOf.assign(n_States, 0);
  // 0 means not looked at yet, 1 that the state holds epsilon or anchor records, 2 that it holds
  // none. v_Close fills this in and it lasts from run to run, so an automaton whose records change
  // has to be set again.
  m_ab_Closing.assign(n_States, 0);
}

void CT_FSAInterpreter::v_Map(unsigned n_State, uint32_t n_Trace)
{
  // State 0 is refused too, as 0 - 1 wraps to the largest unsigned value.
  if (n_State - 1 >= m_an_TraceOf.size())
    return;
  if (m_an_TraceOf[n_State - 1] == 0)
    m_an_Mapped.push_back(n_State);
  m_an_TraceOf[n_State - 1] = n_Trace;
}

void CT_FSAInterpreter::vv_Start()
{
  v_SetContext(0, 0);
  m_ao_Output.v_RemoveAll();
  // A copy for this run: v_ExtendChain may switch m_b_Trace off when memory runs out, while
  // m_b_WantTrace stays for the next start.
  m_b_Trace = m_b_WantTrace;
  v_ClearTrace();
  m_b_StartPending = false;
  m_pcco_Table = nullptr;
  m_n_Current = 0;
  m_b_Stale = false;
  m_b_Chain = false;
  if (!m_pcco_Fsa)
  {
    m_o_Active.v_Clear();
    return;
  }
  // A single-state run: the table's automaton has nothing to close over,
  // and its one path needs no trace: the units written are kept instead.
  // The table matches units exactly, so the case flag needs the general step.
  if (!m_b_CaseIndependent && m_pcco_Fsa->veo_GetType() == CT_FSA::ea_Compiled)
  {
    const CT_DeterministicTable* pcco = static_cast<const CT_CompiledFSA*>(m_pcco_Fsa)->pcco_GetDeterministicTable();
    // The active set needs a bit for each state of the table, since v_Materialise turns the
    // current state into one of those bits.
    if (pcco && pcco->n_GetStates() == m_o_Active.n_GetSize())
    {
      m_pcco_Table = pcco;
      m_n_Current = pcco->n_GetInitial();
      m_so_Last = CT_FSA::st_Output{0, 0, 0};
      // A table run does not write the active set and the outputs at each step; this marks them as
      // behind until v_Materialise fills them.
      m_b_Stale = true;
      m_b_StartPending = true;
      return;
    }
  }
  m_pcco_Fsa->vv_GetInitialStates(&m_o_Active);
  if (m_o_Scratch.n_GetSize() != m_o_Active.n_GetSize())
    m_o_Scratch.v_SetSize(m_o_Active.n_GetSize());
  m_an_Pending.clear();
  // From one initial state the trace starts as a chain of units.
  m_b_Chain = m_b_Trace && m_o_Active.n_Count() == 1;
  CT_BitSetIterator o_It(&m_o_Active);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
  {
    const unsigned n_State = n + 1;
    m_an_Pending.push_back(n_State);
    if (!m_b_Trace || m_b_Chain)
      continue;
    v_Map(n_State, m_o_Trace.n_AddState(true, m_pcco_Fsa->vb_IsFinalState(n_State)));
  }
  // The first unit is not known yet, and the 0 in the context would pass for the end of the text,
  // so end anchors wait for v_AnchorStart.
  v_Close(false);
  m_b_StartPending = true;
}

// Goes on from the given states with general steps, without table or trace. The start counts as
// done, so v_AnchorStart will do nothing.
void CT_FSAInterpreter::v_Resume(const CT_BitSet* pcco_States)
{
  m_b_Trace = false;
  m_b_Chain = false;
  v_ClearTrace();
  m_ao_Output.v_RemoveAll();
  m_pcco_Table = nullptr;
  m_n_Current = 0;
  m_b_Stale = false;
  m_b_StartPending = false;
  m_o_Active.v_Set(pcco_States);
}

// Completes the start once the first unit is known. The flag makes it act once per run, whether
// b_LongestMatch or the first vb_MakeTransition calls it.
void CT_FSAInterpreter::v_AnchorStart(char16_t u_Next)
{
  if (!m_b_StartPending)
    return;
  v_Sync();
  m_b_StartPending = false;
  v_SetContext(m_u_Previous, u_Next);
  // The active states are queued again because end anchors that vv_Start passed over may hold now.
  m_an_Pending.clear();
  CT_BitSetIterator o_It(&m_o_Active);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    m_an_Pending.push_back(n + 1);
  v_Close(true);
}

// Works through m_an_Pending, adding the targets of epsilon records and of anchors that hold. A
// target is queued only when its bit is newly set, so loops of epsilon records come to an end.
void CT_FSAInterpreter::v_Close(bool b_EndAnchors)
{
  const unsigned n_States = m_o_Active.n_GetSize();
  while (!m_an_Pending.empty())
  {
    const unsigned n_State = m_an_Pending.back();
    m_an_Pending.pop_back();
    // A state of a deterministic automaton may hold 65536 records and
    // rarely holds one that a closure follows: look once, remember.
    uint8_t* pb_Closing = n_State - 1 < m_ab_Closing.size() ? &m_ab_Closing[n_State - 1] : nullptr;
    if (pb_Closing && *pb_Closing == 2)
      continue;
    bool b_Closing = false;
    const void* pcv_Records = m_pcco_Fsa->vpcv_GetStateTransitions(n_State);
    for (unsigned n = m_pcco_Fsa->vn_GetNrStateTransitions(n_State); n-- > 0;)
    {
      const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
      const uint32_t n_Label = o.n_GetLabel();
      const bool b_Anchor = CT_FSA::sb_IsAnchor(n_Label);
      if (n_Label != CT_FSA::es_Epsilon && !b_Anchor)
        continue;
      // Set before the anchor is tested: an anchor that fails here may hold at another position,
      // so the state must not be remembered as having nothing to follow.
      b_Closing = true;
      if (b_Anchor && !b_EndAnchors && (n_Label == CT_FSA::es_EndOfWord || n_Label == CT_FSA::es_EndOfLine))
        continue;
      if (b_Anchor && !vb_AtAnchor(n_Label))
        continue;
      const unsigned n_Target = o.n_GetTargetState();
      if (n_Target == 0 || n_Target > n_States)
        continue;
      // A followed anchor leaves an output with unit 0 even when its target is already active;
      // epsilon records leave none.
      if (b_Anchor)
        m_ao_Output.v_Insert(CT_FSA::st_Output{n_State, 0, n_Target});
      if (m_o_Active.b_TestBit(n_Target - 1))
        continue;
      m_o_Active.v_SetBit(n_Target - 1);
      if (m_b_Trace && !m_b_Chain)
      {
        // The state shares the trace state it was reached from: the paths to
        // it are the paths to that state, extended without input.
        const uint32_t n_Trace = n_TraceOf(n_State);
        v_Map(n_Target, n_Trace);
        if (n_Trace != 0 && m_pcco_Fsa->vb_IsFinalState(n_Target))
          m_o_Trace.v_SetFinal(n_Trace, true);
      }
      if (!m_pcco_Fsa->vb_HasStateProperty(n_Target, CT_FSAState::ep_CountingStart) &&
          !m_pcco_Fsa->vb_HasStateProperty(n_Target, CT_FSAState::ep_CountingEnd))
        m_an_Pending.push_back(n_Target);
    }
    if (pb_Closing)
      *pb_Closing = b_Closing ? 1 : 2;
  }
}

// The general step below, for one active state and at most one matching
// record; the anchor start is only the context, as nothing follows anchors.
unsigned CT_FSAInterpreter::n_TableStep(char16_t u, char16_t u_Next)
{
  if (m_b_StartPending)
  {
    m_b_StartPending = false;
    v_SetContext(m_u_Previous, u);
  }
  m_b_Stale = true;
  // Target 0 stands for no output, so a step that finds no record leaves none behind.
  m_so_Last.n_Target = 0;
  const unsigned n_From = m_n_Current;
  if (n_From == 0)
    return 0;
  const CT_DeterministicTable::st_Step& so = m_pcco_Table->so_Step(n_From, u);
  m_n_Current = so.n_Target;
  v_SetContext(u, u_Next);
  if (so.n_Target == 0)
    return 0;
  m_so_Last = CT_FSA::st_Output{n_From, CT_FSA::sn_OutputUnit(so.n_Output, u), so.n_Target};
  if (m_b_Trace)
    v_KeepUnit(m_so_Last.n_Output);
  return 1;
}

// After a failed allocation the path would have a gap, so m_b_UnitsBroken turns away later units
// and the path is given up as a whole.
void CT_FSAInterpreter::v_KeepUnit(uint32_t n_Unit)
{
  if (m_b_UnitsBroken)
    return;
  try
  {
    m_au_Units.push_back(static_cast<char16_t>(n_Unit));
  }
  catch (const std::bad_alloc&)
  {
    sv_OutOfMemory();
    m_b_UnitsBroken = true;
  }
}

// The single path so far becomes a trace of one state a step; returns the
// last one, 0 when memory ran out on the way (no path is kept, so no output
// is read).
uint32_t CT_FSAInterpreter::n_UnitsToTrace()
{
  m_o_Trace.v_Clear();
  if (m_b_UnitsBroken)
  {
    m_au_Units.clear();
    m_b_UnitsBroken = false;
    return 0;
  }
  // Units a and b become three states joined by two records, and the third state is returned.
  uint32_t n_Trace = m_o_Trace.n_AddState(true, false);
  for (char16_t u : m_au_Units)
  {
    const uint32_t n_Next = m_o_Trace.n_AddState(false, false);
    m_o_Trace.v_AddRecord(n_Trace, u, n_Next);
    n_Trace = n_Next;
  }
  m_au_Units.clear();
  return n_Trace;
}

// A single-state run's path: its last trace state stands for the active state.
void CT_FSAInterpreter::v_TraceFromUnits()
{
  const uint32_t n_Trace = n_UnitsToTrace();
  // Reads the active set directly, so the caller must have brought it up to date;
  // vb_MakeTransition calls v_Sync first.
  CT_BitSetIterator o_It(&m_o_Active);
  const unsigned n = o_It.n_Next();
  if (n_Trace == 0 || n == CT_BitSetIterator::sn_End)
    return;
  v_Map(n + 1, n_Trace);
  m_o_Trace.v_SetFinal(n_Trace, m_pcco_Fsa->vb_IsFinalState(n + 1));
}

// A chain goes on while each step takes one path: its records (taken from
// states that all share the chain's end) lead to one state and write one
// unit. Otherwise the chain becomes the trace, its end standing for every
// state the step's records leave from.
void CT_FSAInterpreter::v_ExtendChain()
{
  const unsigned n_Records = m_ao_Output.n_GetCount();
  if (n_Records == 0)
    return;
  const CT_FSA::st_Output so_First = m_ao_Output.o_GetAt(1);
  bool b_OnePath = true;
  // Records from 1 to 5 and from 2 to 5 that both write x are one path. If one of them wrote y, or
  // led to 6, the chain would end.
  for (unsigned n = 2; n <= n_Records && b_OnePath; ++n)
  {
    const CT_FSA::st_Output so = m_ao_Output.o_GetAt(n);
    b_OnePath = so.n_Target == so_First.n_Target && so.n_Output == so_First.n_Output;
  }
  if (b_OnePath)
  {
    v_KeepUnit(so_First.n_Output);
    return;
  }
  m_b_Chain = false;
  const uint32_t n_Trace = n_UnitsToTrace();
  if (n_Trace == 0)
  {
    m_b_Trace = false;
    return;
  }
  // Nothing was mapped while the chain lasted, yet vb_MakeTransition looks up each record's source
  // in the previous mapping right after this, so the sources are entered here, each once.
  for (unsigned n = 1; n <= n_Records; ++n)
  {
    const unsigned n_Source = m_ao_Output.o_GetAt(n).n_Source;
    if (n_Source - 1 < m_an_PreviousTraceOf.size() && m_an_PreviousTraceOf[n_Source - 1] == 0)
    {
      m_an_PreviousTraceOf[n_Source - 1] = n_Trace;
      m_an_PreviousMapped.push_back(n_Source);
    }
  }
}

// Brings the set and the output list into line with the table run, each with at most one entry:
// current state 5 sets bit 4.
void CT_FSAInterpreter::v_Materialise() const
{
  m_b_Stale = false;
  m_o_Active.v_Clear();
  if (m_n_Current != 0)
    m_o_Active.v_SetBit(m_n_Current - 1);
  m_ao_Output.v_RemoveAll();
  if (m_so_Last.n_Target != 0)
    m_ao_Output.v_Insert(m_so_Last);
}

// Returns the number of active states, 0 once the run has ended. The trace takes its records from
// m_ao_Output before v_Close runs, because v_Close adds anchor outputs to the same list.
unsigned CT_FSAInterpreter::vb_MakeTransition(char16_t u, char16_t u_Next)
{
  if (m_pcco_Table)
  {
    // vv_Start picks a table only with the flag off, so finding it on means it changed during the
    // run. The state and the path so far are then written out in general form.
    if (!m_b_CaseIndependent)
      return n_TableStep(u, u_Next);
    v_Sync();
    m_pcco_Table = nullptr;  // general steps from here on
    if (m_b_Trace)
      v_TraceFromUnits();
  }
  if (m_b_StartPending)
    v_AnchorStart(u);
  if (!m_pcco_Fsa || m_o_Active.b_IsEmpty())
  {
    v_ClearTrace();
    m_ao_Output.v_RemoveAll();
    return 0;
  }
  // The mapping of the active states becomes the previous one; their trace
  // states are no longer at the end of the text.
  for (unsigned n : m_an_PreviousMapped)
    m_an_PreviousTraceOf[n - 1] = 0;
  m_an_PreviousMapped.clear();
  // The previous array has just been zeroed, so after the swap the current one is empty and ready
  // for the new mapping.
  m_an_PreviousTraceOf.swap(m_an_TraceOf);
  m_an_PreviousMapped.swap(m_an_Mapped);
  if (m_b_Trace)
    for (unsigned n : m_an_PreviousMapped)
      m_o_Trace.v_SetFinal(m_an_PreviousTraceOf[n - 1], false);

  m_pcco_Fsa->v_MakeTransition(&m_o_Active, &m_o_Scratch, u, m_b_CaseIndependent, &m_ao_Output, nullptr);
  v_SetContext(u, u_Next);
  if (m_b_Chain)
    v_ExtendChain();

  // Every record takes its source from the previous mapping: one character
  // gives one output per path.
  const unsigned n_Records = m_ao_Output.n_GetCount();
  // v_ExtendChain may have changed both flags, so they are tested after it: a chain that has just
  // ended gets this step's records here.
  for (unsigned n = 1; m_b_Trace && !m_b_Chain && n <= n_Records; ++n)
  {
    const CT_FSA::st_Output so = m_ao_Output.o_GetAt(n);
    const uint32_t n_Source = so.n_Source - 1 < m_an_PreviousTraceOf.size() ? m_an_PreviousTraceOf[so.n_Source - 1] : 0;
    uint32_t n_Target = n_TraceOf(so.n_Target);
    // Records leading to one state share its trace state: 1 to 3 and 2 to 3 give one new state
    // with two records into it.
    if (n_Target == 0)
    {
      n_Target = m_o_Trace.n_AddState(false, m_pcco_Fsa->vb_IsFinalState(so.n_Target));
      v_Map(so.n_Target, n_Target);
    }
    m_o_Trace.v_AddRecord(n_Source, so.n_Output, n_Target);
  }
  m_an_Pending.clear();
  CT_BitSetIterator o_It(&m_o_Active);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    m_an_Pending.push_back(n + 1);
  v_Close(true);
  return m_o_Active.n_Count();
}

// Keeps the last length at which the run was final. For an automaton of one or more a, the text
// aab gives 2. Length 0 comes both with no match and with a match of the empty prefix; the return
// value tells them apart.
bool CT_FSAInterpreter::b_LongestMatch(std::u16string_view o_Text, size_t* pn_Length)
{
  vv_Start();
  // The empty prefix is followed by the text's first unit: end anchors at
  // the start see it (a table's automaton has no anchors).
  if (!m_pcco_Table)
    v_AnchorStart(o_Text.empty() ? 0 : o_Text[0]);
  bool b_Found = b_IsInFinalState(nullptr);
  size_t n_Best = 0;
  // Only final states matter here, so the table is walked directly, without outputs, context or
  // kept units.
  if (m_pcco_Table)
  {
    const CT_DeterministicTable& o_Table = *m_pcco_Table;
    for (size_t n = 0, n_State = m_n_Current; n < o_Text.size() && n_State != 0; ++n)
    {
      n_State = o_Table.so_Step(static_cast<unsigned>(n_State), o_Text[n]).n_Target;
      if (n_State != 0 && o_Table.b_IsFinal(static_cast<unsigned>(n_State)))
      {
        b_Found = true;
        n_Best = n + 1;
      }
    }
    // No run is left; what is read afterwards is an empty one.
    m_n_Current = 0;
    m_so_Last.n_Target = 0;
    m_b_Stale = true;
    m_b_StartPending = false;
  }
  else
    for (size_t n = 0; n < o_Text.size(); ++n)
    {
      // Past the last unit the next one is given as 0, which is where the end anchors hold.
      if (vb_MakeTransition(o_Text[n], n + 1 < o_Text.size() ? o_Text[n + 1] : 0) == 0)
        break;
      if (b_IsInFinalState(nullptr))
      {
        b_Found = true;
        n_Best = n + 1;
      }
    }
  *pn_Length = n_Best;
  return b_Found;
}

// A table run answers from its current state without filling the active set. pn_Value is written
// only when the answer is true.
bool CT_FSAInterpreter::b_IsInFinalState(uint32_t* pn_Value) const
{
  if (!m_pcco_Fsa)
    return false;
  if (m_pcco_Table)
  {
    if (m_n_Current == 0 || !m_pcco_Table->b_IsFinal(m_n_Current))
      return false;
    if (pn_Value)
      *pn_Value = m_pcco_Table->n_GetUserValue(m_n_Current);
    return true;
  }
  CT_BitSetIterator o_It(&m_o_Active);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    if (m_pcco_Fsa->vb_IsFinalState(n + 1))
    {
      // With several final states active, the value comes from the first one the iterator gives,
      // which need not be the highest.
      if (pn_Value)
        *pn_Value = m_pcco_Fsa->vn_GetFinalStateUserValue(n + 1);
      return true;
    }
  return false;
}

void CT_FSAInterpreter::v_GetFinalStates(CT_BitSet* pco_States) const
{
  if (!pco_States)
    return;
  v_Sync();
  pco_States->v_Set(&m_o_Active);
  if (!m_pcco_Fsa)
  {
    pco_States->v_Clear();
    return;
  }
  // The walk goes over the member set while bits are cleared in the caller's copy, so the iterator
  // is not disturbed.
  CT_BitSetIterator o_It(&m_o_Active);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    if (!m_pcco_Fsa->vb_IsFinalState(n + 1))
      pco_States->v_ClearBit(n);
}

bool CT_FSAInterpreter::b_ComputeOutputString(CT_UString* pco_Text) const
{
  if (!pco_Text)
    return false;
  pco_Text->vv_Clear();
  // A path that has not reached a final state is no result, so the text stays empty.
  if (!b_IsInFinalState(nullptr))
    return false;
  // In these two cases the one path lies in m_au_Units, and the trace has not been built.
  if (m_pcco_Table || m_b_Chain)
  {
    if (m_b_UnitsBroken)
      return false;
    try
    {
      std::u16string o_Text;
      // A unit of 0 writes nothing: a, 0, b gives ab.
      for (char16_t u : m_au_Units)
        if (u != 0)
          o_Text.push_back(u);
      *pco_Text = o_Text;
      return true;
    }
    catch (const std::bad_alloc&)
    {
      sv_OutOfMemory();
      return false;
    }
  }
  return m_o_Trace.b_Generate(pco_Text);
}

// A context of 0 stands for the edge of the text. Without tools the word anchors hold at the edges
// alone; with them, also beside a word terminator.
bool CT_FSAInterpreter::vb_AtAnchor(uint32_t n_Label) const
{
  switch (n_Label)
  {
  case CT_FSA::es_BeginOfLine:
    return m_u_Previous == 0;
  case CT_FSA::es_EndOfLine:
    return m_u_Next == 0;
  case CT_FSA::es_BeginOfWord:
    return m_u_Previous == 0 || (m_pcco_Tools && m_pcco_Tools->vb_IsWordTerminator(m_u_Previous));
  case CT_FSA::es_EndOfWord:
    return m_u_Next == 0 || (m_pcco_Tools && m_pcco_Tools->vb_IsWordTerminator(m_u_Next));
  default:
    return false;
  }
}

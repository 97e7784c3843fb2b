/*
 * Holds a finite automaton as one flat byte buffer and answers questions about states, transitions
 * and character sets by reading it in place. b_Compile hands freshly compiled bytes to
 * b_SetBuffer, which runs sso_CheckIntegrity before it keeps a copy, and only then sets the data
 * pointer, the table offsets and the shared step table. The readers test at most the numbers
 * passed in and trust the stored offsets, so these fields must come from one checked buffer. State
 * numbers count from 1 while bit sets count from 0, hence the - 1 and + 1 between them.
 */
#include "Foundation/Lingua/FSA/CompiledFSA.h"

#include "Foundation/Lingua/FSA/CharSet.h"
#include "Foundation/Lingua/FSA/DeterministicTableInt.h"
#include "Foundation/Lingua/FSA/FSACompilerInt.h"
#include "Foundation/Lingua/FSA/SharedTablesInt.h"
#include "Foundation/Lingua/LinguaError.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Core/LittleEndian.h"

QLX_DEFINE_CLASS_POOL(CT_CompiledFSA, 64)

CT_CompiledFSA::~CT_CompiledFSA() = default;

const CT_DeterministicTable* CT_CompiledFSA::pcco_GetDeterministicTable() const
{
  return m_po_Table && m_po_Table->o_Table.b_IsBuilt() ? &m_po_Table->o_Table : nullptr;
}

uint32_t CT_CompiledFSA::n_Read(uint32_t n_Offset) const
{
  return n_ReadU32(m_pcb_Data + n_Offset);
}

// Every count, offset, state number and set label is checked against the
// buffer here, so that the readers below can trust them. The state blocks
// must lie where the compiler puts them, one right after the other from
// word 0 to the end of the list, so no block is read twice and the check
// (and the step table built after it) stays linear in the buffer.
CT_CompiledFSA::st_Fault CT_CompiledFSA::sso_CheckIntegrity(const CT_Buffer* pcco_Buffer, st_Layout* pso_Layout)
{
  if (!pcco_Buffer || pcco_Buffer->n_GetSize() < sn_HeaderSize)
    return {u"shorter than its header", pcco_Buffer ? pcco_Buffer->n_GetSize() : 0};
  const unsigned char* pcb = static_cast<const unsigned char*>(pcco_Buffer->pcv_GetData());
  const uint64_t n_Size = pcco_Buffer->n_GetSize();
  // Header words are widened to 64 bits so that the sums and products below cannot wrap on large
  // counts.
  const auto sn_Header = [pcb](unsigned n_Word) { return uint64_t{n_ReadU32(pcb + 4 * n_Word)}; };
  if (sn_Header(eh_Magic) != sn_Magic)
    return {u"wrong magic number", 4 * eh_Magic};
  if (sn_Header(eh_TotalSize) != n_Size)
    return {u"total size differs from the buffer's size", 4 * eh_TotalSize};
  const uint64_t N = sn_Header(eh_States);
  const uint64_t F = sn_Header(eh_FirstSetSize);
  const uint64_t I = sn_Header(eh_InitialStates);
  const uint64_t L = sn_Header(eh_FinalStates);
  const uint64_t K = sn_Header(eh_CharSets);
  const uint64_t B = sn_Header(eh_CharSetDataSize);
  const uint64_t W = sn_Header(eh_TransitionWords);
  if (sn_HeaderSize + 4 * I + 4 * L + sn_EntrySize * N + F + 4 * K + B + 4 * W != n_Size)
    return {u"the table sizes do not add up to the total size", 4 * eh_States};

  // The tables lie back to back in this order. With one initial and one final state the entries
  // begin at sn_HeaderSize + 8. The narrowing casts lose nothing: each offset is at most n_Size,
  // which equals a 32-bit header word. The first set and the set data are counted in bytes, so
  // later words may be unaligned and have to be read through n_ReadU32.
  st_Layout so;
  so.n_Initial = sn_HeaderSize;
  so.n_Final = static_cast<uint32_t>(so.n_Initial + 4 * I);
  so.n_Entries = static_cast<uint32_t>(so.n_Final + 4 * L);
  so.n_FirstSet = static_cast<uint32_t>(so.n_Entries + sn_EntrySize * N);
  so.n_SetOffsets = static_cast<uint32_t>(so.n_FirstSet + F);
  so.n_SetData = static_cast<uint32_t>(so.n_SetOffsets + 4 * K);
  so.n_Transitions = static_cast<uint32_t>(so.n_SetData + B);
  const auto sn_Word = [pcb](uint64_t n_Offset) { return uint64_t{n_ReadU32(pcb + n_Offset)}; };

  // State lists: valid numbers in ascending order, and the states' own
  // flags say the same (the lookups read either).
  const std::pair<uint64_t, uint64_t> aso_Lists[] = {{so.n_Initial, I}, {so.n_Final, L}};
  const uint32_t an_ListFlag[] = {CT_FSAState::ep_Initial, CT_FSAState::ep_Final};
  for (unsigned n_List = 0; n_List < 2; ++n_List)
  {
    const auto [n_Offset, n_Count] = aso_Lists[n_List];
    uint64_t n_Previous = 0;
    for (uint64_t n = 0; n < n_Count; ++n)
    {
      const uint64_t n_State = sn_Word(n_Offset + 4 * n);
      // Starting n_Previous at 0 makes this one test refuse state 0, duplicates and descending
      // numbers alike.
      if (n_State <= n_Previous || n_State > N)
        return {n_List == 0 ? u"bad initial state list" : u"bad final state list", n_Offset + 4 * n};
      // Visits the states after the last listed one up to this one: those skipped must have the
      // flag clear, n_State must have it set. With N = 5 and the list 2, 4 this covers states 1 to
      // 4, and the loop after the list covers 5.
      for (uint64_t n_Other = n_Previous + 1; n_Other <= n_State; ++n_Other)
      {
        const uint64_t n_Flags = so.n_Entries + (n_Other - 1) * sn_EntrySize + 4 * ee_Flags;
        if (((sn_Word(n_Flags) & an_ListFlag[n_List]) != 0) != (n_Other == n_State))
          return {u"state flags disagree with the state lists", n_Flags};
      }
      n_Previous = n_State;
    }
    for (uint64_t n_Other = n_Previous + 1; n_Other <= N; ++n_Other)
    {
      const uint64_t n_Flags = so.n_Entries + (n_Other - 1) * sn_EntrySize + 4 * ee_Flags;
      if ((sn_Word(n_Flags) & an_ListFlag[n_List]) != 0)
        return {u"state flags disagree with the state lists", n_Flags};
    }
  }

  if (F != 0 && CT_CompiledCharSet::sn_CheckedLength(pcb + so.n_FirstSet, static_cast<unsigned>(F)) != F)
    return {u"bad first set", so.n_FirstSet};
  for (uint64_t k = 0; k < K; ++k)
  {
    const uint64_t n_Offset = sn_Word(so.n_SetOffsets + 4 * k);
    // The offset test must come first, or B - n_Offset would wrap. Other sets may follow this one
    // in the data, so any length but 0 will do.
    if (n_Offset >= B ||
        CT_CompiledCharSet::sn_CheckedLength(pcb + so.n_SetData + n_Offset, static_cast<unsigned>(B - n_Offset)) == 0)
      return {u"bad character set", so.n_SetOffsets + 4 * k};
  }

  uint64_t n_AllRecords = 0;
  uint64_t n_AllEps = 0;
  uint64_t n_NextBlock = 0;  // word offset where the next state's block must begin
  for (uint64_t n_State = 1; n_State <= N; ++n_State)
  {
    const uint64_t n_Entry = so.n_Entries + (n_State - 1) * sn_EntrySize;
    const uint64_t T = sn_Word(n_Entry + 4 * ee_Transitions);
    const uint64_t n_Eps = sn_Word(n_Entry + 4 * ee_EpsTransitions);
    const uint64_t E = sn_Word(n_Entry + 4 * ee_ClosureSize);
    const uint64_t O = sn_Word(n_Entry + 4 * ee_Offset);
    // A block takes E + 3 * T words. If state 1 has two closure states and one transition, it
    // fills words 0 to 4 and state 2 must begin at word 5.
    if (O != n_NextBlock)
      return {u"state block out of place", n_Entry + 4 * ee_Offset};
    if (O + E + 3 * T > W)
      return {u"state block past the transition list", n_Entry + 4 * ee_Transitions};
    n_NextBlock = O + E + 3 * T;
    const uint64_t n_Block = so.n_Transitions + 4 * O;
    for (uint64_t n = 0; n < E; ++n)
    {
      const uint64_t n_Member = sn_Word(n_Block + 4 * n);
      if (n_Member == 0 || n_Member > N)
        return {u"bad state in a closure list", n_Block + 4 * n};
    }
    uint64_t n_EpsSeen = 0;
    for (uint64_t n = 0; n < T; ++n)
    {
      const uint64_t n_Record = n_Block + 4 * E + 12 * n;
      const uint64_t n_Target = sn_Word(n_Record);
      const uint64_t n_Label = sn_Word(n_Record + 4);
      if (n_Target == 0 || n_Target > N)
        return {u"bad target state", n_Record};
      // A label of es_CharSetBase + k names set k, counted from 1, so the base itself names none.
      // With K = 2 the labels base + 1 and base + 2 pass and base + 3 is refused. Labels below the
      // base refer to no set.
      if (n_Label >= CT_FSA::es_CharSetBase &&
          (n_Label == CT_FSA::es_CharSetBase || n_Label - CT_FSA::es_CharSetBase > K))
        return {u"bad character set label", n_Record + 4};
      n_EpsSeen += n_Label == CT_FSA::es_Epsilon ? 1 : 0;
    }
    if (n_EpsSeen != n_Eps)
      return {u"wrong epsilon count", n_Entry + 4 * ee_EpsTransitions};
    n_AllRecords += T;
    n_AllEps += n_Eps;
  }
  // Blocks follow one another without gaps and none passes W, so a difference here can only be
  // unused words at the end.
  if (n_NextBlock != W)
    return {u"transition list longer than its blocks", so.n_Transitions + 4 * n_NextBlock};
  if (n_AllRecords != sn_Header(eh_Transitions))
    return {u"wrong transition count", 4 * eh_Transitions};
  if (n_AllEps != sn_Header(eh_EpsTransitions))
    return {u"wrong epsilon transition count", 4 * eh_EpsTransitions};
  *pso_Layout = so;
  return {};
}

bool CT_CompiledFSA::b_SetBuffer(const CT_Buffer* pcco_Buffer)
{
  st_Layout so_Layout;
  const st_Fault so_Fault = sso_CheckIntegrity(pcco_Buffer, &so_Layout);
  if (so_Fault.qcuz_Reason)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(
      CT_LinguaError::sn_CorruptAutomaton, u"%s: %s at byte offset %llu",
      CT_LinguaError::sqcuz_GetErrorMessage(CT_LinguaError::sn_CorruptAutomaton, 0), so_Fault.qcuz_Reason,
      static_cast<unsigned long long>(so_Fault.n_Offset));
    QLX_ADD_LOCATION();
    return false;
  }
  m_o_Buffer.v_Set(pcco_Buffer);
  // The pointer is taken from the object's own buffer, because the caller's may soon be gone, as
  // b_Compile's local one is. The table is fetched last, since spo_Get is handed this object and
  // must find the new pointer and layout in place.
  m_pcb_Data = static_cast<const unsigned char*>(m_o_Buffer.pcv_GetData());
  m_so_Layout = so_Layout;
  m_po_Table = CT_SharedTables::spo_Get(this);
  return true;
}

// The compiler's output passes through the same check as bytes from elsewhere. Either failure
// leaves the present automaton in place.
bool CT_CompiledFSA::b_Compile(const CT_UncompiledFSA* pcco_Fsa, const CT_FSABudget::st_Limits* pcso_Limits)
{
  CT_Buffer o_Bytes;
  CT_FSACompiler o_Compiler;
  if (!o_Compiler.b_Compile(pcco_Fsa, &o_Bytes, pcso_Limits))
    return false;
  return b_SetBuffer(&o_Bytes);
}

void CT_CompiledFSA::vv_SetProperty(et_Property eo_Property, int b_Set)
{
  if (!m_pcb_Data)
    return;
  unsigned char* pb = static_cast<unsigned char*>(m_o_Buffer.pv_GetData());  // private first
  if (!pb)
    return;
  // pv_GetData may return another address than before, so the pointer is renewed before n_Read
  // uses it; otherwise the readers could miss the change. The table offsets are relative and stay
  // valid.
  m_pcb_Data = pb;
  const uint32_t n_Flags = n_Read(4 * eh_Properties);
  // Other bits keep their value: clearing 4 in flags of 5 gives 5 & ~4 = 1.
  v_WriteU32(pb + 4 * eh_Properties, b_Set ? (n_Flags | eo_Property) : (n_Flags & ~uint32_t{eo_Property}));
}

unsigned CT_CompiledFSA::n_GetClosureSize(unsigned n_State) const
{
  return vb_StateExists(n_State) ? n_Entry(n_State, ee_ClosureSize) : 0;
}

uint32_t CT_CompiledFSA::n_GetClosureState(unsigned n_State, unsigned n_Index) const
{
  // An unknown state has closure size 0, so this test covers it too. The result 0 cannot be
  // mistaken for a state number.
  if (n_Index >= n_GetClosureSize(n_State))
    return 0;
  return n_Read(m_so_Layout.n_Transitions + 4 * (n_Entry(n_State, ee_Offset) + n_Index));
}

void CT_CompiledFSA::v_FillFromList(uint32_t n_List, unsigned n_Count, CT_BitSet* pco_States) const
{
  const unsigned n_States = vn_NumberOfStates();
  if (pco_States->n_GetSize() == n_States && n_States != 0)
    pco_States->v_Clear();
  else
    pco_States->v_SetSize(n_States);
  for (unsigned n = 0; n < n_Count; ++n)
    pco_States->v_SetBit(n_Read(n_List + 4 * n) - 1);
}

bool CT_CompiledFSA::vb_IsInitialState(const CT_BitSet* pcco_States) const
{
  for (unsigned n = 0; n < vn_NumberOfStartStates(); ++n)
    if (pcco_States->b_TestBit(n_Read(m_so_Layout.n_Initial + 4 * n) - 1))
      return true;
  return false;
}

bool CT_CompiledFSA::vb_IsInitialState(unsigned n_State) const
{
  // Reads the state's flag where the overload above reads the list; the integrity check has made
  // sure that both agree.
  return vb_HasStateProperty(n_State, CT_FSAState::ep_Initial);
}

void CT_CompiledFSA::vv_GetInitialStates(CT_BitSet* pco_States) const
{
  v_FillFromList(m_so_Layout.n_Initial, vn_NumberOfStartStates(), pco_States);
}

bool CT_CompiledFSA::vb_IsFinalState(const CT_BitSet* pcco_States) const
{
  for (unsigned n = 0; n < vn_NumberOfFinalStates(); ++n)
    if (pcco_States->b_TestBit(n_Read(m_so_Layout.n_Final + 4 * n) - 1))
      return true;
  return false;
}

bool CT_CompiledFSA::vb_IsFinalState(unsigned n_State) const
{
  return vb_HasStateProperty(n_State, CT_FSAState::ep_Final);
}

void CT_CompiledFSA::vv_GetFinalStates(CT_BitSet* pco_States) const
{
  v_FillFromList(m_so_Layout.n_Final, vn_NumberOfFinalStates(), pco_States);
}

uint32_t CT_CompiledFSA::vn_GetFinalStateUserValue(unsigned n_State) const
{
  if (!vb_StateExists(n_State) || (n_Entry(n_State, ee_Flags) & CT_FSAState::ep_Final) == 0)
    return 0;
  return n_Entry(n_State, ee_UserValue);
}

bool CT_CompiledFSA::vb_FirstContains(char16_t u, int b_CaseIndependent) const
{
  // False is also the answer when there is no first set, so only vb_HasFirstSet tells that apart
  // from a real miss.
  if (!vb_HasFirstSet())
    return false;
  return CT_CompiledCharSet::sb_IsMember(m_pcb_Data + m_so_Layout.n_FirstSet, CT_CompiledCharSet::sn_UnknownSize, u,
                                         b_CaseIndependent);
}

unsigned CT_CompiledFSA::vn_NumberOfTransitions(unsigned n_State) const
{
  if (n_State == 0)
    return n_GetHeaderWord(eh_Transitions);
  return vb_StateExists(n_State) ? n_Entry(n_State, ee_Transitions) : 0;
}

unsigned CT_CompiledFSA::vn_NumberOfEpsTransitions(unsigned n_State) const
{
  if (!vb_HasEpsTransitions())
    return 0;
  if (n_State == 0)
    return n_GetHeaderWord(eh_EpsTransitions);
  return vb_StateExists(n_State) ? n_Entry(n_State, ee_EpsTransitions) : 0;
}

bool CT_CompiledFSA::vb_HasStateProperty(unsigned n_State, CT_FSAState::et_Property eo_Property) const
{
  return vb_StateExists(n_State) && (n_Entry(n_State, ee_Flags) & eo_Property) != 0;
}

// Each stored list is the complete epsilon closure of its state, so one
// pass over the listed states gives the closure of the whole set.
void CT_CompiledFSA::vv_Closure(CT_BitSet* pco_States, CT_BitSet* pco_Work, int b_EpsOnly, int b_Keep,
                                int b_Anchors) const
{
  // The stored lists hold epsilon closures alone, so other requests go to the general method of
  // the base class.
  if (!b_EpsOnly || b_Anchors)
  {
    CT_FSA::vv_Closure(pco_States, pco_Work, b_EpsOnly, b_Keep, b_Anchors);
    return;
  }
  if (pco_States->b_IsEmpty())
    return;
  // The start states are copied first because pco_States is changed while they are walked. If
  // state 1 has the closure list 2, 3, the input bit 0 gives bits 1 and 2, and also bit 0 when
  // b_Keep is set.
  pco_Work->v_Set(pco_States);
  if (!b_Keep)
    pco_States->v_Clear();
  CT_BitSetIterator o_It(pco_Work);
  for (unsigned n_Bit = o_It.n_Next(); n_Bit != CT_BitSetIterator::sn_End; n_Bit = o_It.n_Next())
  {
    const unsigned n_State = n_Bit + 1;
    if (!vb_StateExists(n_State))
      continue;
    const uint32_t n_List = m_so_Layout.n_Transitions + 4 * n_Entry(n_State, ee_Offset);
    for (unsigned n = 0; n < n_Entry(n_State, ee_ClosureSize); ++n)
      pco_States->v_SetBit(n_Read(n_List + 4 * n) - 1);
  }
}

const void* CT_CompiledFSA::vpcv_GetStateTransitions(unsigned n_State) const
{
  if (!vb_StateExists(n_State))
    return nullptr;
  // Skips the closure list, so the result points at the first 12-byte transition record. It points
  // into the automaton's own buffer and must not be used after b_SetBuffer has replaced that.
  return m_pcb_Data + m_so_Layout.n_Transitions + 4 * (n_Entry(n_State, ee_Offset) + n_Entry(n_State, ee_ClosureSize));
}

unsigned CT_CompiledFSA::vn_GetNrStateTransitions(unsigned n_State) const
{
  return vb_StateExists(n_State) ? n_Entry(n_State, ee_Transitions) : 0;
}

bool CT_CompiledFSA::vb_SetContains(unsigned n_Set, char16_t u, int b_CaseIndependent) const
{
  // Sets count from 1, as in the labels, so set 1 uses the first offset word. Each stored set was
  // checked on loading, which is why the membership test may be told to trust the bytes.
  if (n_Set < 1 || n_Set > vn_NumberOfCharSetLabels())
    return false;
  const uint32_t n_Offset = n_Read(m_so_Layout.n_SetOffsets + 4 * (n_Set - 1));
  return CT_CompiledCharSet::sb_IsMember(m_pcb_Data + m_so_Layout.n_SetData + n_Offset,
                                         CT_CompiledCharSet::sn_UnknownSize, u, b_CaseIndependent);
}

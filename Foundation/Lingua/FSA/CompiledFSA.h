// CT_CompiledFSA: the read-only automaton that runs on the main road.
//
// Its whole content is one compiled automaton buffer (byte layout:
// docs/formats/automaton.md), written by CT_FSACompiler and stored in the
// linguistic resource file. The buffer is checked once when it is set and
// then read in place: every operation of CT_FSA is a few reads of its
// tables. All numbers are little-endian and read through memcpy, since the
// tables follow byte-sized blocks without alignment.
//
// Ownership: the buffer is shared with the CT_Buffer it was set from
// (copy-on-write). vv_SetProperty makes the bytes private before it writes
// the flag word, so copies that share them never see the change.
//
// Failure: b_SetBuffer refuses a damaged buffer (too short, wrong magic, a
// total size, count, offset, state number or set label that does not fit,
// state blocks that are not laid one after the other as the compiler writes
// them, state flags that disagree with the state lists) with the sticky
// error 34220, whose text names the fault and its byte offset, and keeps
// the buffer it had; a refused buffer is never read further, so any byte
// string is safe to offer.
//
// Setting a buffer also builds the deterministic step table when the
// automaton allows one (DeterministicTableInt.h), or takes the table another
// automaton with the same bytes built (SharedTablesInt.h); the interpreter then
// runs it one state at a time.
//
// Costs: the check O(size of the buffer), the table as its header says
// (once per distinct buffer in the process);
// state queries O(1) (initial and final by the state's flags); a set
// test O(size of the set). Thread-safety: the const operations may run on
// several threads at once; setting a buffer or a property needs the object
// to itself.
#pragma once

#include "Foundation/Lingua/FSA/DeterministicTableInt.h"
#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/FSA/FSABudget.h"
#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Memory/ClassPool.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <cstdint>
#include <memory>

class CT_UncompiledFSA;
struct st_SharedTable;

class QLX_LINGUA_API CT_CompiledFSA : public CT_FSA
{
  QLX_CLASS_POOL
public:
  static constexpr uint32_t sn_Magic = 0x0130BAFF;
  static constexpr unsigned sn_HeaderSize = 64;
  static constexpr unsigned sn_EntrySize = 24;

  // Word indexes of the header.
  enum et_Header : unsigned
  {
    eh_Magic = 0,
    eh_TotalSize = 2,
    eh_States = 3,
    eh_Transitions = 4,
    eh_EpsTransitions = 5,
    eh_Properties = 6,
    eh_FirstSetSize = 7,
    eh_InitialStates = 8,
    eh_FinalStates = 9,
    eh_CharSets = 10,
    eh_CharSetDataSize = 11,
    eh_TransitionWords = 12,
    eh_DeterminismGrade = 14,
  };

  // Word indexes of a state entry.
  enum et_Entry : unsigned
  {
    ee_Transitions = 0,
    ee_EpsTransitions = 1,
    ee_ClosureSize = 2,
    ee_Flags = 3,
    ee_UserValue = 4,
    ee_Offset = 5,
  };

  CT_CompiledFSA() = default;
  CT_CompiledFSA(const CT_CompiledFSA&) = delete;
  CT_CompiledFSA& operator=(const CT_CompiledFSA&) = delete;
  ~CT_CompiledFSA() override;

  // Checks the bytes and shares them; false (error 34220 pending, the
  // automaton unchanged) for a damaged buffer.
  bool b_SetBuffer(const CT_Buffer* pcco_Buffer);
  // Compiles the automaton (within the budget, FSABudget.h) and takes the result.
  bool b_Compile(const CT_UncompiledFSA* pcco_Fsa, const CT_FSABudget::st_Limits* pcso_Limits = nullptr);
  // The buffer, or null while none is set.
  const CT_Buffer* pcco_GetBuffer() const { return b_IsValid() ? &m_o_Buffer : nullptr; }
  bool b_IsValid() const { return m_pcb_Data != nullptr; }
  // The step table of the buffer, null when the automaton does not qualify
  // (or no buffer is set). Valid until the next buffer is set. Automata
  // with equal bytes share one table (SharedTablesInt.h).
  const CT_DeterministicTable* pcco_GetDeterministicTable() const;

  // Header words, 0 without a buffer.
  uint32_t n_GetHeaderWord(unsigned n_Word) const { return m_pcb_Data ? n_Read(4 * n_Word) : 0; }
  unsigned n_GetTransitionListWords() const { return n_GetHeaderWord(eh_TransitionWords); }
  unsigned n_GetCharSetDataSize() const { return n_GetHeaderWord(eh_CharSetDataSize); }
  // The state's epsilon closure list: its length and the list itself.
  unsigned n_GetClosureSize(unsigned n_State) const;
  uint32_t n_GetClosureState(unsigned n_State, unsigned n_Index) const;

  // ---- CT_FSA
  et_AutomatonType veo_GetType() const override { return ea_Compiled; }
  bool vb_HasProperty(et_Property eo_Property) const override
  {
    return (n_GetHeaderWord(eh_Properties) & eo_Property) != 0;
  }
  void vv_SetProperty(et_Property eo_Property, int b_Set) override;
  bool vb_IsInitialState(const CT_BitSet* pcco_States) const override;
  bool vb_IsInitialState(unsigned n_State) const override;
  void vv_GetInitialStates(CT_BitSet* pco_States) const override;
  bool vb_IsFinalState(const CT_BitSet* pcco_States) const override;
  bool vb_IsFinalState(unsigned n_State) const override;
  void vv_GetFinalStates(CT_BitSet* pco_States) const override;
  uint32_t vn_GetFinalStateUserValue(unsigned n_State) const override;
  unsigned vn_NumberOfStates() const override { return n_GetHeaderWord(eh_States); }
  unsigned vn_NumberOfStartStates() const override { return n_GetHeaderWord(eh_InitialStates); }
  unsigned vn_NumberOfFinalStates() const override { return n_GetHeaderWord(eh_FinalStates); }
  bool vb_HasFirstSet() const override { return n_GetHeaderWord(eh_FirstSetSize) > 0; }
  bool vb_FirstContains(char16_t u, int b_CaseIndependent) const override;
  bool vb_HasCharSetLabels() const override { return vn_NumberOfCharSetLabels() > 0; }
  unsigned vn_NumberOfCharSetLabels() const override { return n_GetHeaderWord(eh_CharSets); }
  unsigned vn_NumberOfTransitions(unsigned n_State) const override;
  unsigned vn_NumberOfEpsTransitions(unsigned n_State) const override;
  bool vb_StateExists(unsigned n_State) const override { return n_State >= 1 && n_State <= vn_NumberOfStates(); }
  bool vb_HasEpsTransitions() const override { return vb_HasProperty(ep_EpsTransitions); }
  bool vb_IsDeterministic() const override { return vb_HasProperty(ep_Deterministic); }
  bool vb_IsDeterministicOnInput() const override { return vb_HasProperty(ep_DeterministicOnInput); }
  unsigned vn_DeterminismGrade() const override { return n_GetHeaderWord(eh_DeterminismGrade); }
  bool vb_IsCyclic() const override { return vb_HasProperty(ep_Cyclic); }
  bool vb_IsMinimal() const override { return vb_HasProperty(ep_Minimal); }
  bool vb_HasStateProperty(unsigned n_State, CT_FSAState::et_Property eo_Property) const override;
  // An epsilon-only closure without anchors reads the stored closure lists.
  void vv_Closure(CT_BitSet* pco_States, CT_BitSet* pco_Work, int b_EpsOnly, int b_Keep, int b_Anchors) const override;
  const void* vpcv_GetStateTransitions(unsigned n_State) const override;
  unsigned vn_GetNrStateTransitions(unsigned n_State) const override;

private:
  // Byte offsets of the body's tables; all 0 while no buffer is set.
  struct st_Layout
  {
    uint32_t n_Initial = 0;
    uint32_t n_Final = 0;
    uint32_t n_Entries = 0;
    uint32_t n_FirstSet = 0;
    uint32_t n_SetOffsets = 0;
    uint32_t n_SetData = 0;
    uint32_t n_Transitions = 0;
  };

  bool vb_SetContains(unsigned n_Set, char16_t u, int b_CaseIndependent) const override;
  // What is wrong with a buffer and where; no reason for a sound one.
  struct st_Fault
  {
    const char16_t* qcuz_Reason = nullptr;
    uint64_t n_Offset = 0;
  };
  // Checks a buffer; fills the layout when it is sound.
  static st_Fault sso_CheckIntegrity(const CT_Buffer* pcco_Buffer, st_Layout* pso_Layout);
  uint32_t n_Read(uint32_t n_Offset) const;
  uint32_t n_Entry(unsigned n_State, et_Entry eo_Word) const
  {
    return n_Read(m_so_Layout.n_Entries + (n_State - 1) * sn_EntrySize + 4 * eo_Word);
  }
  void v_FillFromList(uint32_t n_List, unsigned n_Count, CT_BitSet* pco_States) const;

  CT_Buffer m_o_Buffer;
  const unsigned char* m_pcb_Data = nullptr;  // the buffer's bytes; null while none is set
  st_Layout m_so_Layout;
  std::shared_ptr<const st_SharedTable> m_po_Table;  // null while no buffer is set
};

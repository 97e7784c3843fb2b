// CT_DeterministicTable: a lookup that runs a compiled automaton one state at
// a time, built when the automaton's buffer is set (CT_CompiledFSA) so that
// the interpreter's step is a few array reads instead of a scan of the
// state's records.
//
// An automaton qualifies when a run of it can never have more than one active
// state and never follows anything but a character: at most one initial
// state; no epsilon records and no closure lists; no anchor and no set
// labels; and in every state at most one record matching any one character
// (two records with the same character label, or es_Any beside another
// record that matches, disqualify it). Labels that never match (es_None,
// es_Identity, 0x10008..0x1FFFF) are ignored. Such a run, exact (without the
// case-independent flag), gives the same states and outputs as the general
// step of CT_FSA, which is what the table reproduces.
//
// Layout: the code units fall into classes, units that every state sends
// along the same record (target and output), so the table needs one column
// per class, not per unit. A two-level map takes a unit to its class: the
// high byte picks a block of 256 class numbers, and equal blocks (most of
// the 256 for automata over Latin letters and digits) are stored once. The
// step table holds (states + 1) x classes entries {target, output}; row 0 is
// the dead state (all targets 0), row s state s.
//
//   class(u) = m_an_Classes[m_an_BlockOf[u >> 8] + (u & 0xFF)]
//   step(s, u) = m_aso_Steps[s * classes + class(u)]
//
// Costs: building O(records log records + states x intervals + 65536), where
// the intervals are the runs of units between label boundaries of all states;
// a step O(1). Memory: 8 bytes per state and class, plus 512 bytes per
// distinct block and 1 KiB of block offsets. An automaton whose table would
// exceed sn_MaxEntries entries gets none (the general step serves it).
// Read-only after the build: any number of threads may read one table.
// Allocation failure while building: no table (the automaton runs on the
// general step, as one too large for a table does); nothing escapes.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CT_CompiledFSA;

class QLX_LINGUA_API CT_DeterministicTable
{
public:
  // Step tables larger than this (entries of 8 bytes) are not built.
  static constexpr uint64_t sn_MaxEntries = uint64_t{1} << 20;

  struct st_Step
  {
    uint32_t n_Target;  // 0: no record matches
    uint32_t n_Output;  // the record's output word (a symbol code)
  };

  CT_DeterministicTable() = default;

  // Builds the table of the automaton; false (and an empty table) when the
  // automaton does not qualify or the table would be too large.
  bool b_Build(const CT_CompiledFSA* pcco_Fsa);
  void v_Clear();
  bool b_IsBuilt() const { return m_n_Classes != 0; }

  unsigned n_GetStates() const { return m_n_States; }
  unsigned n_GetClasses() const { return m_n_Classes; }
  // The initial state, 0 when the automaton has none.
  unsigned n_GetInitial() const { return m_n_Initial; }
  // The record that state n_State (0..states; 0 is the dead state) follows on u.
  const st_Step& so_Step(unsigned n_State, char16_t u) const
  {
    const uint32_t n_Class = m_an_Classes[m_an_BlockOf[u >> 8] + (u & 0xFFu)];
    return m_aso_Steps[size_t{n_State} * m_n_Classes + n_Class];
  }
  // Is the state (1..states) final, and its user value (0 unless final).
  bool b_IsFinal(unsigned n_State) const { return m_ab_Final[n_State] != 0; }
  uint32_t n_GetUserValue(unsigned n_State) const { return m_an_UserValue[n_State]; }

private:
  bool b_BuildTable(const CT_CompiledFSA* pcco_Fsa);

  unsigned m_n_States = 0;
  unsigned m_n_Classes = 0;  // 0: no table
  unsigned m_n_Initial = 0;
  uint32_t m_an_BlockOf[256] = {};       // offset of the high byte's block in m_an_Classes
  std::vector<uint16_t> m_an_Classes;    // blocks of 256 class numbers
  std::vector<st_Step> m_aso_Steps;      // (states + 1) x classes
  std::vector<uint8_t> m_ab_Final;       // by state, index 0 unused
  std::vector<uint32_t> m_an_UserValue;  // by state, index 0 unused
};

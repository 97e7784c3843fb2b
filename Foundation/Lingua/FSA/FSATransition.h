// CT_FSATransition: one transition record of an automaton, three unsigned
// 32-bit words in the order target, label, output. The same 12-byte record
// is the unit of the transition tables of both automaton forms, in memory
// and in compiled buffers, where records may lie at any byte offset: read
// them with so_Read.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class QLX_LINGUA_API CT_FSATransition
{
public:
  CT_FSATransition() = default;
  // Note the argument order: label, target, output.
  CT_FSATransition(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output)
    : m_n_Target(n_Target), m_n_Label(n_Label), m_n_Output(n_Output)
  {
  }
  void v_Set(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output)
  {
    m_n_Target = n_Target;
    m_n_Label = n_Label;
    m_n_Output = n_Output;
  }

  uint32_t n_GetTargetState() const { return m_n_Target; }
  uint32_t n_GetLabel() const { return m_n_Label; }
  uint32_t n_GetOutput() const { return m_n_Output; }
  void v_SetTargetState(uint32_t n) { m_n_Target = n; }
  void v_SetLabel(uint32_t n) { m_n_Label = n; }
  void v_SetOutput(uint32_t n) { m_n_Output = n; }

  bool b_IsEqual(uint32_t n_Label, uint32_t n_Target, uint32_t n_Output) const
  {
    return m_n_Label == n_Label && m_n_Target == n_Target && m_n_Output == n_Output;
  }

  // qsort-style order by label, then by output.
  static int si_SortTransitions(const void* pv_A, const void* pv_B);

  // Record n_Index (from 0) of a table of records that may be unaligned.
  static CT_FSATransition so_Read(const void* pcv_Records, unsigned n_Index)
  {
    CT_FSATransition o;
    std::memcpy(&o, static_cast<const unsigned char*>(pcv_Records) + size_t{n_Index} * sizeof(CT_FSATransition),
                sizeof(CT_FSATransition));
    return o;
  }

private:
  uint32_t m_n_Target = 0;
  uint32_t m_n_Label = 0;
  uint32_t m_n_Output = 0;
};

static_assert(sizeof(CT_FSATransition) == 12 && std::is_trivially_copyable_v<CT_FSATransition>,
              "transition records are stored as three words");

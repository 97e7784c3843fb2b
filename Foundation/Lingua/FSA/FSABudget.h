// CT_FSABudget: how large the construction of an automaton may grow.
//
// Every stage that builds an automaton (the construction from a regular
// expression, epsilon elimination, the expansion of set labels into
// records, determinisation and compiling) is handed a
// budget of states, records and bytes, and a bound on its work (records
// visited). Past any of them, or when an allocation fails inside it, the
// stage stops: it sets the stage's linguistic error, keeps nothing it built
// half-way, and reports failure to its caller. The defaults hold every
// recogniser and rule file of data/lingua many times over; a caller that
// builds from foreign data may pass a smaller budget.
//
//   CT_FSABudget::st_Limits   the limits (the defaults when none is given)
//   CT_FSABudget              one stage's account: b_Charge adds what the
//                             stage has made so far and fails past a limit;
//                             b_Fail fails the stage at once (allocation)
//
// The account also watches the sticky error: an allocation that the
// library's containers report there (error 8) while the stage runs fails
// the stage as well (b_Finish). Thread-safety: an account is used by one
// thread; the default limits are constant.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>

class QLX_LINGUA_API CT_FSABudget
{
public:
  struct st_Limits
  {
    // The largest automaton of data/lingua needs about 1,300 states,
    // 100,000 records, 1.3 MB and 200,000 units of work in a stage.
    uint64_t n_MaxStates = uint64_t{1} << 17;
    uint64_t n_MaxRecords = uint64_t{1} << 22;
    uint64_t n_MaxBytes = uint64_t{1} << 28;
    uint64_t n_MaxWork = uint64_t{1} << 24;  // records and closure members visited
  };
  static const st_Limits so_Default;

  // The stages; each has its own error code (sn_StageError + stage).
  enum et_Stage : unsigned
  {
    es_Construction = 1,  // the automaton of a regular expression
    es_EpsElimination = 2,
    es_SetExpansion = 3,
    es_Determinization = 4,
    es_Compilation = 5,
  };
  static constexpr unsigned sn_StageError = 34230;

  // Null limits mean the defaults.
  CT_FSABudget(et_Stage eo_Stage, const st_Limits* pcso_Limits);

  // Adds to the stage's totals; false (and the stage's error, once) when a
  // total passes its limit. States and records are what exists now, bytes
  // and work are added up.
  bool b_SetSize(uint64_t n_States, uint64_t n_Records);
  bool b_Charge(uint64_t n_Bytes, uint64_t n_Work);
  // Fails the stage (an allocation failed); always false.
  bool b_Fail();
  bool b_Failed() const { return m_b_Failed; }
  // False when the stage failed or an allocation failure was reported to
  // the sticky error while it ran (which then fails it).
  bool b_Finish();
  const st_Limits& so_GetLimits() const { return *m_pcso_Limits; }

private:
  et_Stage m_eo_Stage;
  const st_Limits* m_pcso_Limits;
  bool m_b_Failed = false;
  bool m_b_ErrorBefore;  // an error was pending when the stage began
  uint64_t m_n_Bytes = 0;
  uint64_t m_n_Work = 0;
};

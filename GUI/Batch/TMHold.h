// CT_LV_TMHold: a batch job's hold on its TM across translation units, so
// that the TM's files are opened once for many units rather than once for
// every lookup and every write.
//
//   reading  the TM's read lock (data file and identity map, and the fuzzy
//            index unless it is damaged: CT_MatrixDatabase::vv_Lock), which
//            every other reader shares; also for a job that stores into a
//            TM opened read-only, whose every store refuses itself (50001);
//   storing  a store group of the TM (CT_MatrixDatabase::v_BeginStoreGroup):
//            its write lock, and the new TUs and rewrites of the units
//            committed together when the group ends, whole or not at all.
//
// v_BeforeUnit takes the hold when none is held; b_AfterUnit ends it when
// another process waits for the TM (its lock-queue file is there, looked
// at no more often than every sn_LookEveryMs), and a store group also
// after sn_GroupUnits units or sn_GroupMs: the next unit takes it again, in
// turn behind the waiter. b_Release ends it (the job's walk of a document,
// the job). A store group ends with the pending error of a failed unit set
// aside, so that what the units before it stored stays, as it would
// without the group; the unit's error is pending again afterwards. A group
// whose commit fails stored none of its units: b_AfterUnit and b_Release
// then answer false and leave the commit's error pending, over the unit's
// (the caller takes back what it counted as stored since b_IsStoring
// became true).
// A hold the TM could not give (31001 after waiting, a damaged fuzzy index
// for storing) leaves the error pending and nothing held.
// Counts: n_GetTakes, how often a hold was taken (a test's measure).
// Threads: the job's thread only.
#pragma once

#include <chrono>
#include <string>

class CT_TranslationMemory;

class CT_LV_TMHold
{
public:
  static constexpr unsigned sn_GroupUnits = 512;
  static constexpr unsigned sn_GroupMs = 2000;
  static constexpr unsigned sn_LookEveryMs = 100;

  CT_LV_TMHold() = default;
  ~CT_LV_TMHold() { b_Release(); }
  CT_LV_TMHold(const CT_LV_TMHold&) = delete;
  CT_LV_TMHold& operator=(const CT_LV_TMHold&) = delete;

  // With b_Store a store group, else a read lock (none with a null TM).
  void v_BeforeUnit(CT_TranslationMemory* pco_TM, bool b_Store);
  // False: a store group ended and its commit failed (none of its units
  // stored).
  bool b_AfterUnit();
  bool b_Release();
  bool b_IsHeld() const { return m_pco_TM != nullptr; }
  bool b_IsStoring() const { return b_IsHeld() && m_b_Store; }
  unsigned n_GetTakes() const { return m_n_Takes; }

private:
  // Whether another process waits for the TM (rate-limited look).
  bool b_SomeoneWaits();

  using CT_Clock = std::chrono::steady_clock;
  CT_TranslationMemory* m_pco_TM = nullptr;  // the TM held; null: nothing held
  bool m_b_Store = false;
  bool m_b_Matrix = false;  // the read lock includes the fuzzy index
  unsigned m_n_Units = 0;
  unsigned m_n_Takes = 0;
  std::string m_o_Queue;  // the TM's lock-queue file
  CT_Clock::time_point m_o_Taken, m_o_Looked;
};

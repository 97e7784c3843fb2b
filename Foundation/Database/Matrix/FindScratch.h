// KVTMatrix::st_FindScratch: the fast find's working memory (KVTMatrixFind.cpp),
// kept with the matrix (CT_MatrixImp::o_GetFindScratch) from one find to
// the next, so that a find neither allocates nor zeroes its window
// counters, heaps and list tables each time (and the C library's heap is
// not grown and trimmed again around every find).
//
// Between finds the window counters are all zero: a find that runs to its
// end leaves every counter as it found it (each row is cleared as its
// window is completed), so only a find ended by a throw leaves them
// dirty (b_Dirty), and the next find clears them first. The window
// counters have a fixed size; the other vectors keep their capacity up to
// sn_KeptEntries entries each and give back more than that when a find
// ends, so an unusually large find does not pin its memory. The scratch
// goes with the matrix (v_Close).
//
// Thread-safety: one find at a time, as the matrix (one thread per matrix).
#pragma once

#include "Foundation/Database/Matrix/FastTab.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/Matrix/TopHits.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace KVTMatrix
{
// One query list of a find: its decoder and weight.
struct st_FindList
{
  std::unique_ptr<ct_FastTab> pco_Tab;
  uint32_t n_Weight = 0;  // width x 10000
  uint32_t n_Units = 0;   // width
  uint32_t n_Last = 0;    // the last row taken
  bool b_Required = false;
};

// One ask's scoring: its heap and the least units a row needs to enter it.
struct st_FindScoring
{
  st_FindScoring(CT_KVTMatrix::st_FastAsk& so, CT_TopHits& o_Heap)
    : pso_Ask(&so), n_Mode(so.eo_Mode), n_Threshold(so.n_Threshold), o_Top(o_Heap)
  {
    o_Top.v_Reset(so.n_MaxHits);
  }
  CT_KVTMatrix::st_FastAsk* pso_Ask;
  unsigned n_Mode;
  uint64_t n_Threshold;
  CT_TopHits& o_Top;
  uint64_t n_Need = 0;
};

struct st_FindScratch
{
  // Rows per window: a window's counters stay in the fastest caches.
  static constexpr uint32_t sn_WindowRows = 8192;
  static constexpr uint32_t sn_WindowWords = sn_WindowRows / 64;
  // Entries a vector keeps from one find to the next (a heap of 4,096
  // hits is 64 KB).
  static constexpr size_t sn_KeptEntries = 4096;

  // Empty lists, scorings and ready rows, and the window counters zero:
  // sized at the first find, cleared when the last one was cut short.
  // an_Matched only when b_Required (a find with required features).
  void v_Begin(bool b_Required)
  {
    const bool b_Clear = std::exchange(b_Dirty, true);
    if (an_Units.size() != sn_WindowRows || b_Clear)
    {
      an_Units.assign(sn_WindowRows, 0);
      an_Marked.assign(sn_WindowWords, 0);
      an_Matched.clear();
    }
    if (b_Required && an_Matched.size() != sn_WindowRows)
      an_Matched.assign(sn_WindowRows, 0);
  }
  // The counters are zero again: the find ran to its end.
  void v_EndClean() { b_Dirty = false; }
  // Empties what a find filled and gives back what passes the bound.
  void v_Finish()
  {
    aso_Scorings.clear();
    aso_Lists.clear();
    an_Generators.clear();
    an_Checkers.clear();
    aso_Ready.clear();
    for (CT_TopHits& o : ao_Tops)
      o.v_Release(sn_KeptEntries);
    sv_Bound(aso_Lists);
    sv_Bound(an_Generators);
    sv_Bound(an_Checkers);
    sv_Bound(an_Order);
    sv_Bound(ab_Checker);
    sv_Bound(ao_Tops);
  }

  std::vector<st_FindList> aso_Lists;
  std::vector<unsigned> an_Generators;
  std::vector<unsigned> an_Checkers;
  std::vector<unsigned> an_Order;  // the lists by postings per weight
  std::vector<bool> ab_Checker;
  std::vector<st_FindScoring> aso_Scorings;
  std::vector<CT_TopHits> ao_Tops;  // the asks' heaps, by ask
  // The window's counters: units a row holds, required lists it is in (with
  // required features), and a bit per generated row.
  std::vector<uint32_t> an_Units;
  std::vector<uint32_t> an_Matched;
  std::vector<uint64_t> an_Marked;
  // The window's rows that may enter: row and units (at most a window's).
  std::vector<std::pair<uint32_t, uint32_t>> aso_Ready;
  bool b_Dirty = false;  // a find began and did not run to its end

private:
  template <class T>
  static void sv_Bound(std::vector<T>& ao)
  {
    if (ao.capacity() > sn_KeptEntries)
      std::vector<T>().swap(ao);
  }
};
}  // namespace KVTMatrix

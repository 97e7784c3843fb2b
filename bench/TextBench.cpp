// Control-word lookups and bulk edits of the document model.
//
// RunTimeLookup/<n> finds words among n run-time words through the hash
// index; LinearReference/<n> does the same by a linear search from the
// newest word, as a plain list would, to show why the index is there: a
// reader meeting n unknown words pays O(n) per word with the list.
#include "Foundation/Text/RTF/Model/Controls.h"
#include "Foundation/Text/RTF/Model/Text.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
void BM_KnownLookup(benchmark::State& o_State)
{
  const char* const aqccz_Words[] = {"St", "b", "fs", "par", "listoverrideformat", "zwnj", "pgnchosung", "xyzzy"};
  for (auto _ : o_State)
    for (const char* qccz : aqccz_Words)
      benchmark::DoNotOptimize(CT_RTF_Control::sh_GetControl(qccz));
  o_State.SetItemsProcessed(o_State.iterations() * static_cast<int64_t>(std::size(aqccz_Words)));
}
BENCHMARK(BM_KnownLookup);

std::vector<std::string> ao_AddRunTimeWords(int n)
{
  CT_RTF_Control::sv_ResetRunTimeWords();
  std::vector<std::string> ao;
  for (int k = 0; k < n; ++k)
  {
    ao.push_back("zrt" + std::to_string(k));
    CT_RTF_Control::sh_TakeControl(ao.back().c_str());
  }
  return ao;
}

void BM_RunTimeLookup(benchmark::State& o_State)
{
  const std::vector<std::string> ao = ao_AddRunTimeWords(static_cast<int>(o_State.range(0)));
  size_t n = 0;
  for (auto _ : o_State)
    benchmark::DoNotOptimize(CT_RTF_Control::sh_GetControl(ao[n++ % ao.size()].c_str()));
  CT_RTF_Control::sv_ResetRunTimeWords();
}
BENCHMARK(BM_RunTimeLookup)->Arg(100)->Arg(10000);

void BM_LinearReference(benchmark::State& o_State)
{
  const std::vector<std::string> ao = ao_AddRunTimeWords(static_cast<int>(o_State.range(0)));
  const unsigned n_Known = CT_RTF_Control::sn_GetKnownControls();
  size_t n = 0;
  for (auto _ : o_State)
  {
    const char* qccz = ao[n++ % ao.size()].c_str();
    unsigned h = 0;
    for (unsigned k = CT_RTF_Control::sn_GetControls(); k > n_Known && !h; --k)
      if (strcmp(CT_RTF_Control::spcco_GetControl(k)->qccz_GetText(), qccz) == 0)
        h = k;
    benchmark::DoNotOptimize(h);
  }
  CT_RTF_Control::sv_ResetRunTimeWords();
}
BENCHMARK(BM_LinearReference)->Arg(100)->Arg(10000);

// Copies a text of n items with a mark over every tenth pair of positions.
void BM_CopyText(benchmark::State& o_State)
{
  CT_RTF_Text o_Text;
  for (int k = 0; k < o_State.range(0); ++k)
  {
    if (k % 10 == 0)
    {
      auto* pco_First = new CT_RTF_Position;
      auto* pco_Second = new CT_RTF_Position;
      o_Text.v_InTakeItem(0, pco_First);
      o_Text.v_InTakeItem(0, new CT_RTF_Item);
      o_Text.v_InTakeItem(0, pco_Second);
      auto* pco_Mark = new CT_RTF_Mark(2);
      pco_Mark->v_AtTakePosition(1, pco_First);
      pco_Mark->v_AtTakePosition(2, pco_Second);
    }
    o_Text.v_InTakeItem(0, new CT_RTF_Item);
  }
  for (auto _ : o_State)
  {
    CT_RTF_Text o_Copy(&o_Text);
    benchmark::DoNotOptimize(o_Copy.n_GetItems());
  }
  o_State.SetItemsProcessed(o_State.iterations() * o_Text.n_GetItems());
}
BENCHMARK(BM_CopyText)->Arg(1000);
}  // namespace

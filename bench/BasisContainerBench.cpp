// Speed of the container hot paths: word list search (called per token),
// word list restore from its image, byte appends and hash look-ups.
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Containers/HashTable.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Times searching and restoring a word list, growing a buffer and looking up hash keys. Random
// lower-case words from a fixed seed fill the lists, so each run works on the same data. Lists,
// image and table are prepared before the timed loops, while the buffer and the restored list are
// created anew in each round.
std::vector<std::u16string> ao_Words(unsigned n_Count)
{
  std::mt19937 o_Random(3);
  std::vector<std::u16string> ao;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    std::u16string o;
    // The remainder is 0 to 8, so words have 3 to 11 letters.
    const unsigned n_Length = 3 + o_Random() % 9;
    for (unsigned i = 0; i < n_Length; ++i)
      o.push_back(static_cast<char16_t>(u'a' + o_Random() % 26));
    ao.push_back(o);
  }
  return ao;
}

void BM_CompListSearch(benchmark::State& o_State)
{
  const std::vector<std::u16string> ao = ao_Words(static_cast<unsigned>(o_State.range(0)));
  CT_CompList o_List(2, 0, 1, 0, 1024, 0);
  for (unsigned n = 0; n < ao.size(); ++n)
    o_List.b_Add(ao[n].data(), n, ao[n].size());
  const std::vector<std::u16string> ao_Queries = ao_Words(1024);  // mostly absent, like running text
  size_t n = 0;
  for (auto _ : o_State)
  {
    // Odd rounds take a word from the list, even rounds one from the query set. Both indexes wrap,
    // so the round count may exceed either size: with 1000 words, round 1001 searches for ao[1].
    const std::u16string& o_Query = (n & 1) ? ao[n % ao.size()] : ao_Queries[n % ao_Queries.size()];
    unsigned n_Matched = 0;
    benchmark::DoNotOptimize(o_List.b_Search(o_Query.data(), &n_Matched, o_Query.size()));
    ++n;
  }
}
BENCHMARK(BM_CompListSearch)->Arg(1000)->Arg(sn_BenchSize(100000, 3000));

void BM_CompListRestore(benchmark::State& o_State)
{
  const std::vector<std::u16string> ao = ao_Words(static_cast<unsigned>(o_State.range(0)));
  CT_CompList o_List(2, 0, 1, 0, 1024, 0);
  for (unsigned n = 0; n < ao.size(); ++n)
    o_List.b_Add(ao[n].data(), n, ao[n].size());
  CT_Buffer o_Image;
  o_List.v_GetImage(&o_Image);
  for (auto _ : o_State)
  {
    // Construction and destruction both fall inside the timed round.
    CT_CompList o_Read(&o_Image);
    benchmark::DoNotOptimize(o_Read.n_GetCount());
  }
  o_State.counters["image_bytes"] = o_Image.n_GetSize();
}
BENCHMARK(BM_CompListRestore)->Arg(sn_BenchSize(100000, 3000));

void BM_BufferAppend(benchmark::State& o_State)
{
  const unsigned char ab[16] = {};
  for (auto _ : o_State)
  {
    // A new buffer each round, so the growth on the way to 65,536 bytes (4096 appends of 16) is
    // timed too.
    CT_Buffer o_Buffer(32);
    for (int n = 0; n < 4096; ++n)
      o_Buffer.v_Append(ab, sizeof ab);
    benchmark::DoNotOptimize(o_Buffer.pcv_GetData());
  }
}
BENCHMARK(BM_BufferAppend);

void BM_HashTableGet(benchmark::State& o_State)
{
  CT_HashTable<unsigned, unsigned> o_Table(nullptr, nullptr, 13);
  for (unsigned n = 0; n < 10000; ++n)
    o_Table.b_Insert(n * 7919u, n);
  unsigned n = 0;
  // Keys run over twice the inserted range: of each 20,000 look-ups the first 10,000 hit and the
  // rest miss. The largest key, 19999 * 7919, still fits 32 bits, so no missing key wraps onto a
  // stored one.
  for (auto _ : o_State)
    benchmark::DoNotOptimize(o_Table.o_Get((n++ % 20000) * 7919u));
}
BENCHMARK(BM_HashTableGet);
}  // namespace

// The fuzzy find: the engine's fast find against the literal one.
//
// Find/<load>/<source>/<finder>/<mode>@<threshold>: one find per iteration,
// cycling through the load's queries, with a read lock taken and given back
// around every find (the page cache opens its files for each lock). Both
// finders run on the same pair in the same process; before timing, every
// query is run through both and the hits must be the same (else the case
// fails). Counters per find: median and 99th percentile in microseconds,
// postings taken from the lists, heap operations, candidates and row-weight
// reads (the fast find's own statistics; the literal find counts the same
// things).
//
// Sources: RAM (the pair read into the heap), Mapped (the files mapped),
// Pages (the page cache with a budget of 64 KB per file).
//
// Loads. Synthetic/<rows>: shaped like the features of an English TM: about
// 9.5 features a row, of which six frequent features occur in 37, 33, 30,
// 25, 20 and 14 % of the rows and the rest follow a shifted Zipf law over
// 200000 rarer ones; a query is a stored row with a fifth of its features
// dropped and one or two others added, so it takes about 0.4 x rows
// postings. File/<rows>: the rows of the row-feature file that QLX_FEATURES
// names (docs/formats/row-features.md), queries made from its rows the same
// way. In a build with assertions the synthetic loads are a twentieth of
// their size, so that the smoke run stays short.
#include "Foundation/Database/Matrix/FileIO.h"
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/tests/MatrixFindReference.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
#ifdef NDEBUG
constexpr double sn_Scale = 1.0;
#else
constexpr double sn_Scale = 0.05;
#endif
const unsigned sn_Queries = unsigned(sn_BenchSize(200, 20));
constexpr unsigned sn_MaxHits = 20;

using t_Rows = std::vector<std::vector<uint32_t>>;

struct st_Load
{
  std::string o_Name;
  uint32_t n_Columns = 0;
  t_Rows aan_Rows;
  t_Rows aan_Queries;
};

// Queries made from stored rows: a fifth of the features dropped, one or
// two of the draw's features added.
template <class F>
t_Rows saan_Queries(const t_Rows& aan_Rows, std::mt19937& o_Random, F&& n_Draw)
{
  t_Rows aan_Queries;
  while (aan_Queries.size() < sn_Queries)
  {
    const auto& an_Row = aan_Rows[o_Random() % aan_Rows.size()];
    std::set<uint32_t> ao_Features;
    for (uint32_t n : an_Row)
      if (o_Random() % 5 != 0)
        ao_Features.insert(n);
    for (unsigned n = 1 + o_Random() % 2; n > 0; --n)
      ao_Features.insert(n_Draw());
    aan_Queries.emplace_back(ao_Features.begin(), ao_Features.end());
  }
  return aan_Queries;
}

st_Load so_SyntheticLoad(uint32_t n_Rows)
{
  st_Load so_Load;
  so_Load.o_Name = "Synthetic/" + std::to_string(n_Rows);
  constexpr double sad_Frequent[] = {0.37, 0.33, 0.30, 0.25, 0.20, 0.14};
  constexpr uint32_t sn_Frequent = std::size(sad_Frequent);
  constexpr uint32_t sn_Rare = 200000;
  so_Load.n_Columns = sn_Frequent + sn_Rare;
  std::mt19937 o_Random(n_Rows);
  // Rank r of the rarer features drawn with weight 1 / (r + 40).
  std::vector<double> ad_Weights(sn_Rare);
  for (uint32_t r = 0; r < sn_Rare; ++r)
    ad_Weights[r] = 1.0 / (r + 40.0);
  std::discrete_distribution<uint32_t> o_Rare(ad_Weights.begin(), ad_Weights.end());
  const auto n_Draw = [&] { return sn_Frequent + o_Rare(o_Random); };
  std::uniform_real_distribution<double> o_Unit(0, 1);
  for (uint32_t n_Row = 0; n_Row < n_Rows; ++n_Row)
  {
    std::set<uint32_t> ao_Features;
    for (uint32_t n = 0; n < sn_Frequent; ++n)
      if (o_Unit(o_Random) < sad_Frequent[n])
        ao_Features.insert(n);
    const unsigned n_Rare = 6 + o_Random() % 5;  // 6 to 10, 8 on average
    while (ao_Features.size() < n_Rare + 1 && ao_Features.size() < 64)
      ao_Features.insert(n_Draw());
    so_Load.aan_Rows.emplace_back(ao_Features.begin(), ao_Features.end());
  }
  so_Load.aan_Queries = saan_Queries(so_Load.aan_Rows, o_Random, n_Draw);
  return so_Load;
}

// The row-feature file: one row a line, its features as decimal numbers;
// blank lines and lines starting with '#' are skipped.
st_Load so_FileLoad(const char* qccz_Path)
{
  st_Load so_Load;
  std::ifstream o_In(qccz_Path);
  std::string o_Line;
  while (std::getline(o_In, o_Line))
  {
    if (o_Line.empty() || o_Line[0] == '#')
      continue;
    std::istringstream o_Fields(o_Line);
    std::set<uint32_t> ao_Features;
    uint64_t n;
    while (o_Fields >> n)
      if (n < 0xFFFFFFFF)
        ao_Features.insert(static_cast<uint32_t>(n));
    if (ao_Features.empty())
      continue;
    so_Load.n_Columns = std::max(so_Load.n_Columns, *ao_Features.rbegin() + 1);
    so_Load.aan_Rows.emplace_back(ao_Features.begin(), ao_Features.end());
  }
  so_Load.o_Name = "File";
  if (so_Load.aan_Rows.empty())
    return so_Load;
  std::mt19937 o_Random(1);
  const auto n_Draw = [&] {
    const auto& an_Row = so_Load.aan_Rows[o_Random() % so_Load.aan_Rows.size()];
    return an_Row[o_Random() % an_Row.size()];
  };
  so_Load.aan_Queries = saan_Queries(so_Load.aan_Rows, o_Random, n_Draw);
  return so_Load;
}

// The file pairs of the loads, learnt once, in a folder removed at exit.
struct st_Pairs
{
  std::filesystem::path o_Folder;
  std::map<std::string, std::filesystem::path> ao_Built;

  st_Pairs()
  {
    char acz_Template[] = "/tmp/quelix-find-XXXXXX";
    o_Folder = ::mkdtemp(acz_Template);
  }
  ~st_Pairs() { std::filesystem::remove_all(o_Folder); }

  static std::u16string so_Name(const std::filesystem::path& o_Path)
  {
    const std::string o = o_Path.string();
    return std::u16string(o.begin(), o.end());
  }
  // The pair's base path (".mdf" and ".mtf" beside it), built on first use.
  const std::filesystem::path& o_Pair(const st_Load& so_Load)
  {
    auto it = ao_Built.find(so_Load.o_Name);
    if (it != ao_Built.end())
      return it->second;
    const std::filesystem::path o_Base = o_Folder / std::to_string(ao_Built.size());
    CT_KVTMatrix o_Matrix = CT_KVTMatrix::sco_RAMCreate(so_Name(o_Base.string() + ".mdf"),
                                                        so_Name(o_Base.string() + ".mtf"), so_Load.n_Columns, 4);
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockExclusive, 1);
    o_Matrix.v_StartStatistics();
    for (const auto& an : so_Load.aan_Rows)
      o_Matrix.v_AddStatistic(an.data(), unsigned(an.size()));
    o_Matrix.v_StartLearn();
    uint32_t n_User = 0;
    for (const auto& an : so_Load.aan_Rows)
    {
      ++n_User;
      o_Matrix.n4_AddLearn(an.data(), unsigned(an.size()), &n_User);
    }
    o_Matrix.dt_EndLearn();
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    o_Matrix.v_Close();
    return ao_Built.emplace(so_Load.o_Name, o_Base).first->second;
  }
};

st_Pairs& so_Pairs()
{
  static st_Pairs so;
  return so;
}

enum class et_Source
{
  RAM,
  Mapped,
  Pages,
};

CT_KVTMatrix so_Open(et_Source eo_Source, const std::filesystem::path& o_Base)
{
  const std::u16string o_Data = st_Pairs::so_Name(o_Base.string() + ".mdf");
  const std::u16string o_Table = st_Pairs::so_Name(o_Base.string() + ".mtf");
  switch (eo_Source)
  {
  case et_Source::RAM:
    return CT_KVTMatrix::sco_RAMOpen(o_Data, o_Table, true);
  case et_Source::Mapped:
    return CT_KVTMatrix::sco_MemOpen(o_Data, o_Table, true);
  case et_Source::Pages:
    break;
  }
  return CT_KVTMatrix::sco_FileOpen(o_Data, o_Table, true, 65536, 65536);
}

struct st_Hits
{
  uint32_t n_Hits = 0;
  uint32_t an_Rows[sn_MaxHits];
  uint32_t an_Scores[sn_MaxHits];
  bool operator==(const st_Hits& o) const
  {
    return n_Hits == o.n_Hits && std::equal(an_Rows, an_Rows + n_Hits, o.an_Rows) &&
           std::equal(an_Scores, an_Scores + n_Hits, o.an_Scores);
  }
};

st_Hits so_Find(CT_KVTMatrix& o_Matrix, bool b_Literal, const std::vector<uint32_t>& an_Query, unsigned n_Mode,
                uint32_t n_Threshold, CT_KVTMatrix::st_FindStatistics* pso_Statistics)
{
  st_Hits so;
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockRead, 1);
  if (b_Literal)
    so.n_Hits = sn_LiteralFind(*o_Matrix.pcco_GetMatrixImp(), an_Query.data(), nullptr, unsigned(an_Query.size()),
                               n_Mode, n_Threshold, so.an_Rows, so.an_Scores, nullptr, sn_MaxHits, pso_Statistics);
  else
    so.n_Hits =
      o_Matrix.dt_FastFind(an_Query.data(), nullptr, unsigned(an_Query.size()), CT_KVTMatrix::et_ScoringMode(n_Mode),
                           n_Threshold, so.an_Rows, so.an_Scores, nullptr, sn_MaxHits, pso_Statistics);
  o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 1);
  return so;
}

// A load, made when a case first needs it.
struct st_LazyLoad
{
  std::function<st_Load()> f_Make;
  std::unique_ptr<st_Load> pso_Load;
  const st_Load& so_Get()
  {
    if (!pso_Load)
      pso_Load = std::make_unique<st_Load>(f_Make());
    return *pso_Load;
  }
};

void v_Find(benchmark::State& o_State, st_LazyLoad* pso_Lazy, et_Source eo_Source, bool b_Literal, unsigned n_Mode,
            uint32_t n_Threshold)
{
  const st_Load& so_Load = pso_Lazy->so_Get();
  if (so_Load.aan_Queries.empty())
  {
    o_State.SkipWithError("the load has no rows");
    return;
  }
  CT_KVTMatrix o_Matrix = so_Open(eo_Source, so_Pairs().o_Pair(so_Load));
  for (const auto& an_Query : so_Load.aan_Queries)
    if (!(so_Find(o_Matrix, true, an_Query, n_Mode, n_Threshold, nullptr) ==
          so_Find(o_Matrix, false, an_Query, n_Mode, n_Threshold, nullptr)))
    {
      o_State.SkipWithError("the literal and the fast find differ");
      o_Matrix.v_Close();
      return;
    }
  std::vector<double> ad_Micros;
  CT_KVTMatrix::st_FindStatistics so_Statistics;
  size_t n_Query = 0;
  for (auto _ : o_State)
  {
    const auto& an_Query = so_Load.aan_Queries[n_Query++ % so_Load.aan_Queries.size()];
    const auto o_Start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(so_Find(o_Matrix, b_Literal, an_Query, n_Mode, n_Threshold, &so_Statistics));
    ad_Micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - o_Start).count());
  }
  o_Matrix.v_Close();
  std::sort(ad_Micros.begin(), ad_Micros.end());
  const double d_Finds = double(ad_Micros.size());
  o_State.counters["median_us"] = ad_Micros[ad_Micros.size() / 2];
  o_State.counters["p99_us"] = ad_Micros[std::min(ad_Micros.size() - 1, size_t(d_Finds * 0.99))];
  o_State.counters["postings"] = double(so_Statistics.n_Postings) / d_Finds;
  o_State.counters["heap_ops"] = double(so_Statistics.n_HeapOperations) / d_Finds;
  o_State.counters["candidates"] = double(so_Statistics.n_Candidates) / d_Finds;
  o_State.counters["rw_reads"] = double(so_Statistics.n_RowWeightReads) / d_Finds;
  o_State.counters["rows"] = double(so_Load.aan_Rows.size());
}

// The loads live as long as the program; cases are registered at start-up.
struct st_Register
{
  std::vector<std::unique_ptr<st_LazyLoad>> apso_Loads;

  st_Register()
  {
    for (uint32_t n_Rows : {10000u, 100000u, 290000u})
    {
      const uint32_t n_Scaled = uint32_t(n_Rows * sn_Scale);
      v_Add("Synthetic/" + std::to_string(n_Rows), [n_Scaled] { return so_SyntheticLoad(n_Scaled); });
    }
    if (const char* qccz_Path = std::getenv("QLX_FEATURES"); qccz_Path != nullptr && *qccz_Path != '\0')
    {
      const std::string o_Path = qccz_Path;
      v_Add("File", [o_Path] { return so_FileLoad(o_Path.c_str()); });
    }
  }
  void v_Add(const std::string& o_Load, std::function<st_Load()> f_Make)
  {
    apso_Loads.push_back(std::make_unique<st_LazyLoad>(st_LazyLoad{std::move(f_Make), nullptr}));
    st_LazyLoad* pso = apso_Loads.back().get();
    const std::pair<unsigned, uint32_t> ao_Modes[] = {{3, 7000}, {0, 5000}};
    for (const auto& [n_Mode, n_Threshold] : ao_Modes)
      for (et_Source eo_Source : {et_Source::RAM, et_Source::Mapped, et_Source::Pages})
        for (bool b_Literal : {true, false})
        {
          const char* qccz_Source = eo_Source == et_Source::RAM      ? "RAM"
                                    : eo_Source == et_Source::Mapped ? "Mapped"
                                                                     : "Pages";
          const std::string o_Name = "Find/" + o_Load + "/" + qccz_Source + (b_Literal ? "/Literal/" : "/Fast/") +
                                     std::to_string(n_Mode) + "@" + std::to_string(n_Threshold);
          benchmark::RegisterBenchmark(o_Name.c_str(), v_Find, pso, eo_Source, b_Literal, n_Mode, n_Threshold)
            ->Unit(benchmark::kMicrosecond);
        }
  }
};
const st_Register so_Register;
}  // namespace

// Profile files with many sections: listing the section names into a small
// and into an ample buffer, and reading one value of the last section. Each
// call reads and parses the whole file, as callers see it.
#include "Platform/Basis/Settings/IniFile.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// A file of n sections "[Section<i>]" with one key each, kept for the
// program's run and removed at its end.
class CT_IniFixture
{
public:
  explicit CT_IniFixture(int i_Sections)
  {
    m_o_Path = "/tmp/quelix-ini-bench-" + std::to_string(::getpid()) + "-" + std::to_string(i_Sections) + ".ini";
    std::ofstream o_File(m_o_Path, std::ios::binary);
    for (int i = 1; i <= i_Sections; ++i)
      o_File << "[Section" << i << "]\r\nKey=Value" << i << "\r\n";
  }
  ~CT_IniFixture() { std::remove(m_o_Path.c_str()); }
  CT_IniFixture(const CT_IniFixture&) = delete;
  CT_IniFixture& operator=(const CT_IniFixture&) = delete;
  const char* qccz_Path() const { return m_o_Path.c_str(); }

private:
  std::string m_o_Path;
};

const CT_IniFixture& so_File(int i_Sections)
{
  static std::map<int, std::unique_ptr<CT_IniFixture>> so_Files;
  std::unique_ptr<CT_IniFixture>& po = so_Files[i_Sections];
  if (!po)
    po = std::make_unique<CT_IniFixture>(i_Sections);
  return *po;
}

void BM_IniListSections(benchmark::State& o_State)
{
  const int i_Sections = static_cast<int>(o_State.range(0));
  const CT_IniFixture& o_File = so_File(i_Sections);
  std::vector<char> ac_Buffer(static_cast<size_t>(o_State.range(1)));
  for (auto _ : o_State)
    benchmark::DoNotOptimize(GetPrivateProfileStringA(nullptr, nullptr, "", ac_Buffer.data(),
                                                      static_cast<uint32_t>(ac_Buffer.size()), o_File.qccz_Path()));
}
// The big file of a million sections runs with 3,000 in a smoke run.
const int64_t sn_BigFile = sn_BenchSize(1000000, 3000);
BENCHMARK(BM_IniListSections)
  ->Args({30000, 3})
  ->Args({30000, 1 << 20})
  ->Args({sn_BigFile, 3})
  ->Args({sn_BigFile, 1 << 24})
  ->Unit(benchmark::kMillisecond);

void BM_IniReadLastValue(benchmark::State& o_State)
{
  const int i_Sections = static_cast<int>(o_State.range(0));
  const CT_IniFixture& o_File = so_File(i_Sections);
  const std::string o_Section = "Section" + std::to_string(i_Sections);
  char ac_Buffer[64];
  for (auto _ : o_State)
    benchmark::DoNotOptimize(
      GetPrivateProfileStringA(o_Section.c_str(), "Key", "", ac_Buffer, sizeof ac_Buffer, o_File.qccz_Path()));
}
BENCHMARK(BM_IniReadLastValue)->Arg(30000)->Arg(sn_BigFile)->Unit(benchmark::kMillisecond);
}  // namespace

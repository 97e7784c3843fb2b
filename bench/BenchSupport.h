// What the benchmark programs share: the sizes of their cases and the path
// of the data they read from the source tree.
//
// Figures are taken at the full sizes. CTest runs every benchmark program
// once as a smoke test (in the sanitizer build, where a case of a million
// rows takes minutes) and sets QUELIX_BENCH_SMOKE for it; the large cases
// then run at a small size, so that the smoke run still passes through all
// of their code, in seconds. Nothing else reads the variable, so a figure
// never depends on it unless it is set by hand.
//
// Data files are found from the source folder the program was built from
// (QUELIX_SOURCE_DIR, set by quelix_bench), whatever the working folder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>

// True when QUELIX_BENCH_SMOKE is set to anything but "" or "0".
inline bool sb_IsSmokeRun()
{
  static const bool sb_Smoke = [] {
    const char* qccz = std::getenv("QUELIX_BENCH_SMOKE");
    return qccz != nullptr && *qccz != '\0' && !(qccz[0] == '0' && qccz[1] == '\0');
  }();
  return sb_Smoke;
}

// n_Full, or n_Smoke in a smoke run.
inline int64_t sn_BenchSize(int64_t n_Full, int64_t n_Smoke)
{
  return sb_IsSmokeRun() ? n_Smoke : n_Full;
}

// A file of the source tree, named from its root ("bench/data/x.tsv").
inline std::filesystem::path so_SourcePath(const char* qccz_Relative)
{
  return std::filesystem::path(QUELIX_SOURCE_DIR) / qccz_Relative;
}

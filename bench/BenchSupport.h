// What the benchmark programs share: the sizes of their cases, the path of
// the data they read from the source tree, the reading of tab-separated
// data files, and the process's memory figures.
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
#include <fstream>
#include <string>
#include <vector>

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

// Field n_Column (0-based) of every line of a tab-separated file, "" where a
// line has fewer fields; the first line is skipped when b_Header. A file
// that cannot be read gives nothing.
inline std::vector<std::string> sao_TsvColumn(const std::filesystem::path& o_Path, size_t n_Column, bool b_Header)
{
  std::vector<std::string> ao;
  std::ifstream o_In(o_Path);
  std::string o_Line;
  if (b_Header)
    std::getline(o_In, o_Line);
  while (std::getline(o_In, o_Line))
  {
    size_t n_Start = 0;
    for (size_t n = 0; n < n_Column && n_Start != std::string::npos; ++n)
    {
      const size_t n_Tab = o_Line.find('\t', n_Start);
      n_Start = n_Tab == std::string::npos ? std::string::npos : n_Tab + 1;
    }
    ao.push_back(n_Start == std::string::npos ? std::string()
                                              : o_Line.substr(n_Start, o_Line.find('\t', n_Start) - n_Start));
  }
  return ao;
}

// A line of /proc/self/status in MB ("VmHWM:", "VmRSS:"); 0 when missing.
inline double sd_StatusMb(const std::string& o_Key)
{
  std::ifstream o_In("/proc/self/status");
  for (std::string o_Line; std::getline(o_In, o_Line);)
    if (o_Line.rfind(o_Key, 0) == 0)
      return std::strtod(o_Line.c_str() + o_Key.size(), nullptr) / 1024;
  return 0;
}

/*
 * Keeps the answers in process-wide atomics, one per value, which the getters load and the setters
 * store. The version starts from the defaults of st_Version, the same ones sv_Reset stores again.
 */
#include "Platform/Basis/Core/OS.h"

#include <atomic>

namespace
{
std::atomic<bool> sb_NT{true};
std::atomic<bool> sb_32s{false};
std::atomic<uint32_t> sn_Major{CT_OS::st_Version{}.n_Major};
std::atomic<uint32_t> sn_Minor{CT_OS::st_Version{}.n_Minor};
std::atomic<uint32_t> sn_Build{CT_OS::st_Version{}.n_Build};
std::atomic<uint32_t> sn_Platform{CT_OS::st_Version{}.n_PlatformId};
}  // namespace

bool CT_OS::sb_GetIsWindowsNT()
{
  return sb_NT.load(std::memory_order_relaxed);
}
bool CT_OS::sb_GetIsWindows32s()
{
  return sb_32s.load(std::memory_order_relaxed);
}

CT_OS::st_Version CT_OS::so_GetVersion()
{
  // The four loads are separate, so the fields belong to one version only if no sv_SetVersion runs
  // meanwhile.
  st_Version o;
  o.n_Major = sn_Major.load(std::memory_order_relaxed);
  o.n_Minor = sn_Minor.load(std::memory_order_relaxed);
  o.n_Build = sn_Build.load(std::memory_order_relaxed);
  o.n_PlatformId = sn_Platform.load(std::memory_order_relaxed);
  return o;
}

void CT_OS::sv_SetIsWindowsNT(bool b_NT)
{
  sb_NT.store(b_NT, std::memory_order_relaxed);
}
void CT_OS::sv_SetIsWindows32s(bool b_32s)
{
  sb_32s.store(b_32s, std::memory_order_relaxed);
}

void CT_OS::sv_SetVersion(const st_Version& o_Version)
{
  sn_Major.store(o_Version.n_Major, std::memory_order_relaxed);
  sn_Minor.store(o_Version.n_Minor, std::memory_order_relaxed);
  sn_Build.store(o_Version.n_Build, std::memory_order_relaxed);
  sn_Platform.store(o_Version.n_PlatformId, std::memory_order_relaxed);
}

void CT_OS::sv_Reset()
{
  // These two literals repeat the initial values of sb_NT and sb_32s; change them together, or a
  // reset no longer restores the start state.
  sv_SetIsWindowsNT(true);
  sv_SetIsWindows32s(false);
  sv_SetVersion(st_Version{});
}

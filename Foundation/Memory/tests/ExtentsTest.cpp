// Pooled objects by the gigabyte: pages come from extents, so the process's
// mapping count stays small, and adding a page never walks the full ones
// (a walk per page added would make this quadratic: hours instead of
// seconds).
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <fstream>
#include <string>

namespace
{
using Extents = MemoryTest;

size_t sn_Mappings()
{
  std::ifstream o_Maps("/proc/self/maps");
  size_t n = 0;
  for (std::string s; std::getline(o_Maps, s);)
    ++n;
  return n;
}
}  // namespace

TEST_F(Extents, TwoGigabytesOf48ByteObjects)
{
  st_MemPool* pso = CT_MemPool::spso_CreateMemPool(48, 0, CT_MemPool::sn_Serialise);
  ASSERT_NE(pso, nullptr);
  size_t n_MappingsBefore = sn_Mappings();
  constexpr uint64_t sn_Objects = (uint64_t{2} << 30) / 48;
  uint64_t n_Failed = 0;
  void* pv_First = nullptr;
  void* pv_Last = nullptr;
  for (uint64_t i = 0; i < sn_Objects; ++i)
  {
    void* pv = CT_MemPool::spv_AllocFromMemPool(pso);
    n_Failed += pv == nullptr;
    pv_First = pv_First ? pv_First : pv;
    pv_Last = pv;
  }
  EXPECT_EQ(n_Failed, 0u);
  EXPECT_TRUE(Codes().empty()) << "no out-of-memory reports";
  EXPECT_GE(CT_MemPool::sn_GetPoolSize(pso), uint32_t{2} << 30);
  EXPECT_LT(sn_Mappings() - n_MappingsBefore, 100u) << "a few extents, not a mapping per page";
  EXPECT_EQ(CT_MemPool::sn_GetBlockSize(pv_First), 48u);
  EXPECT_TRUE(CT_MemPool::sb_FreeToMemPool(pv_Last));
  EXPECT_TRUE(CT_MemPool::sb_DestroyPool(pso));
}

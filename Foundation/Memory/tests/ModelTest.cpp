// A randomised model test: a million mixed operations on small, medium, large
// and fixed-size blocks, against a plain map of what should be live. Every
// block carries a fill pattern at both ends, checked before each free and
// resize; the pools' own check runs every thousand operations.
#include "Foundation/Memory/MemoryPool.h"
#include "Foundation/Memory/PoolWalk.h"

#include "Foundation/Memory/tests/MemoryTestSupport.h"

#include <algorithm>
#include <random>
#include <unordered_map>

namespace
{
using Model = MemoryTest;

constexpr size_t sn_Edge = 48;  // bytes checked at each end

struct st_Live
{
  size_t n_Bytes;
  uint32_t n_Stamp;
  bool b_Fixed;
};

uint8_t sn_Pattern(uint32_t n_Stamp, size_t i)
{
  return static_cast<uint8_t>(n_Stamp * 131 + i * 7 + 1);
}

void sv_Fill(uint8_t* pn, size_t n_Bytes, uint32_t n_Stamp)
{
  size_t n_Head = std::min(n_Bytes, sn_Edge);
  for (size_t i = 0; i < n_Head; ++i)
    pn[i] = sn_Pattern(n_Stamp, i);
  for (size_t i = n_Bytes > sn_Edge ? std::max(n_Head, n_Bytes - sn_Edge) : n_Bytes; i < n_Bytes; ++i)
    pn[i] = sn_Pattern(n_Stamp, i);
}

// Checks the pattern in [0, n_Bytes) of a block filled for n_Filled bytes.
bool sb_Holds(const uint8_t* pn, size_t n_Filled, size_t n_Bytes, uint32_t n_Stamp)
{
  size_t n_Head = std::min(n_Filled, sn_Edge);
  for (size_t i = 0; i < std::min(n_Head, n_Bytes); ++i)
    if (pn[i] != sn_Pattern(n_Stamp, i))
      return false;
  size_t n_TailFrom = n_Filled > sn_Edge ? std::max(n_Head, n_Filled - sn_Edge) : n_Filled;
  for (size_t i = n_TailFrom; i < std::min(n_Filled, n_Bytes); ++i)
    if (pn[i] != sn_Pattern(n_Stamp, i))
      return false;
  return true;
}
}  // namespace

TEST_F(Model, AMillionMixedOperationsKeepEveryPoolSound)
{
  st_MemPool* pso = CT_MemPool::spso_CreatePool(CT_MemPool::sn_Serialise);
  st_MemPool* pso_Fixed = CT_MemPool::spso_CreateMemPool(56, 64, 0);
  CT_MemPool::sn_SetPoolFloor(pso, 0x100000);  // pages come and go above 1 MB
  std::mt19937 o_Random(20240521);
  std::unordered_map<uint8_t*, st_Live> o_Live;
  std::vector<uint8_t*> apn_Order;  // for picking a random live block
  uint32_t n_Stamp = 0;

  auto pv_Pick = [&]() -> uint8_t* {
    size_t n = o_Random() % apn_Order.size();
    uint8_t* pn = apn_Order[n];
    apn_Order[n] = apn_Order.back();
    apn_Order.pop_back();
    return pn;
  };
  auto n_Size = [&]() -> size_t {
    uint32_t n = o_Random() % 100;
    if (n < 55)
      return o_Random() % 257;  // small, 0 included
    if (n < 93)
      return 257 + o_Random() % (4096 - 256);  // medium
    return 4097 + o_Random() % 70000;          // large, some beyond one granule
  };

  for (int i_Op = 1; i_Op <= 1000000; ++i_Op)
  {
    uint32_t n_Choice = o_Random() % 100;
    bool b_Full = o_Live.size() > 3000;
    if (o_Live.empty() || (!b_Full && n_Choice < 45))
    {
      bool b_Fixed = n_Choice % 5 == 0;
      size_t n_Bytes = b_Fixed ? 56 : n_Size();
      uint8_t* pn = static_cast<uint8_t*>(b_Fixed ? CT_MemPool::spv_AllocFromMemPool(pso_Fixed)
                                                  : CT_MemPool::spv_AllocFromPool(pso, n_Bytes, 0));
      ASSERT_NE(pn, nullptr) << "op " << i_Op;
      ASSERT_EQ(o_Live.count(pn), 0u) << "handed out twice, op " << i_Op;
      ASSERT_GE(CT_MemPool::sn_GetBlockSize(pn), n_Bytes);
      sv_Fill(pn, n_Bytes, ++n_Stamp);
      o_Live[pn] = {n_Bytes, n_Stamp, b_Fixed};
      apn_Order.push_back(pn);
    }
    else if (n_Choice < 80 || b_Full)
    {
      uint8_t* pn = pv_Pick();
      st_Live so = o_Live[pn];
      ASSERT_TRUE(sb_Holds(pn, so.n_Bytes, so.n_Bytes, so.n_Stamp)) << "op " << i_Op;
      ASSERT_TRUE(so.b_Fixed ? CT_MemPool::sb_FreeToMemPool(pn) : CT_MemPool::sb_FreeBlock(pn));
      o_Live.erase(pn);
    }
    else
    {
      uint8_t* pn = pv_Pick();
      st_Live so = o_Live[pn];
      size_t n_New = so.b_Fixed ? 1 + o_Random() % 56 : n_Size() + 1;
      unsigned n_Flags = n_Choice % 3 == 0 ? CT_MemPool::sn_InPlace : 0;
      uint8_t* pn_New = static_cast<uint8_t*>(CT_MemPool::spv_ResizeBlock(pn, n_New, n_Flags));
      if (!pn_New)
      {
        ASSERT_TRUE(n_Flags & CT_MemPool::sn_InPlace) << "op " << i_Op;
        ASSERT_EQ(Codes().back(), 5u);
        ClearCodes();
        pn_New = pn;
        n_New = so.n_Bytes;
      }
      ASSERT_TRUE(sb_Holds(pn_New, so.n_Bytes, n_New, so.n_Stamp)) << "op " << i_Op;
      ASSERT_GE(CT_MemPool::sn_GetBlockSize(pn_New), n_New);
      o_Live.erase(pn);
      ASSERT_EQ(o_Live.count(pn_New), 0u);
      sv_Fill(pn_New, n_New, ++n_Stamp);
      // A fixed-size block that had to move now lives in the fixed pool's
      // general pages; it is freed as any block.
      o_Live[pn_New] = {n_New, n_Stamp, so.b_Fixed && pn_New == pn};
      apn_Order.push_back(pn_New);
    }
    if (i_Op % 1000 == 0)
    {
      ASSERT_TRUE(CT_PoolWalk::sb_CheckPool(pso)) << "op " << i_Op;
      ASSERT_TRUE(CT_PoolWalk::sb_CheckPool(pso_Fixed)) << "op " << i_Op;
      ASSERT_EQ(CT_MemPool::sn_GetPoolCount(pso) + CT_MemPool::sn_GetPoolCount(pso_Fixed), o_Live.size());
    }
  }
  EXPECT_TRUE(Codes().empty());
  for (const auto& o_Entry : o_Live)
    ASSERT_TRUE(CT_MemPool::sb_FreeBlock(o_Entry.first));
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso), 0u);
  EXPECT_EQ(CT_MemPool::sn_GetPoolCount(pso_Fixed), 0u);
  CT_MemPool::sb_DestroyPool(pso);
  CT_MemPool::sb_DestroyPool(pso_Fixed);
}

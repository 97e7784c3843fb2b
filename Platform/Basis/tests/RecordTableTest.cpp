// The table of record ids against std::map, as an array and as a list of
// pairs, and across the change from one to the other.
#include "Platform/Basis/Records/RecordTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace
{
using t_Pairs = std::vector<std::pair<uint32_t, uint64_t>>;

void v_ExpectSame(const CT_RecordTable& o_Table, const std::map<uint32_t, uint64_t>& o_Map)
{
  ASSERT_EQ(o_Table.size(), o_Map.size());
  EXPECT_EQ(o_Table.n_GetLast(), o_Map.empty() ? 0u : o_Map.rbegin()->first);
  t_Pairs ao;
  o_Table.v_ForEach([&](uint32_t n_Id, uint64_t n_Offset) { ao.emplace_back(n_Id, n_Offset); });
  EXPECT_EQ(ao, t_Pairs(o_Map.begin(), o_Map.end()));
  uint32_t n_Id = 0;
  for (const auto& [n_Key, n_Offset] : o_Map)
  {
    n_Id = o_Table.n_GetNext(n_Id);
    ASSERT_EQ(n_Id, n_Key);
    EXPECT_EQ(o_Table.n_GetOffset(n_Id), n_Offset);
  }
  EXPECT_EQ(o_Table.n_GetNext(n_Id), 0u);
}
}  // namespace

// Random puts and deletes over ids that start dense and then jump far
// apart, so the table is an array first and a list later; it answers as a
// map does throughout, and a list never takes more than 16 bytes an id
// plus the slack.
TEST(RecordTable, BehavesAsAMapAsArrayAndAsList)
{
  std::mt19937 o_Random(5);
  CT_RecordTable o_Table;
  std::map<uint32_t, uint64_t> o_Map;
  uint32_t n_Next = 1;
  for (int n_Step = 0; n_Step < 40000; ++n_Step)
  {
    const unsigned n_Kind = o_Random() % 10;
    if (n_Kind < 6)
    {
      // A new id: mostly the next, after 20000 steps now and then far on.
      if (n_Step > 20000 && o_Random() % 50 == 0)
        n_Next += 1000000;
      const uint64_t n_Offset = 72 + 8 * uint64_t(o_Random() % 100000);
      o_Table.v_Set(n_Next, n_Offset);
      o_Map[n_Next++] = n_Offset;
    }
    else if (n_Kind < 8 && !o_Map.empty())
    {
      auto it = o_Map.lower_bound(1 + o_Random() % n_Next);
      if (it == o_Map.end())
        it = o_Map.begin();
      EXPECT_TRUE(o_Table.b_Erase(it->first));
      o_Map.erase(it);
    }
    else
    {
      // A replaced offset, or an id no one holds.
      const uint32_t n_Id = 1 + o_Random() % n_Next;
      const bool b_Held = o_Map.count(n_Id) != 0;
      EXPECT_EQ(o_Table.pn_Find(n_Id) != nullptr, b_Held);
      if (b_Held)
        o_Table.v_Set(n_Id, o_Map[n_Id] = 8 * uint64_t(n_Step + 9));
      else
        EXPECT_FALSE(o_Table.b_Erase(n_Id));
    }
    if (n_Step % 5000 == 0)
      v_ExpectSame(o_Table, o_Map);
  }
  v_ExpectSame(o_Table, o_Map);
  EXPECT_GT(n_Next, 10000000u);
  EXPECT_LE(o_Table.n_GetBytes(), 16 * (3 * o_Map.size() + CT_RecordTable::sn_DenseSlack));
}

// Filling from a snapshot: dense ids go into the array's slots, a few ids
// far apart into a list; a put of an id near 2^32 costs one pair.
TEST(RecordTable, FillsAndGrowsByTheIdsHeld)
{
  for (const uint32_t n_Last : {100u, 0xFFFFFFF0u})
  {
    CT_RecordTable o_Table;
    o_Table.v_BeginFill(n_Last, 2);
    for (const auto& [n_Id, n_Offset] : {std::pair<uint32_t, uint64_t>{7, 72}, {n_Last, 96}})
      o_Table.v_Fill(n_Id, n_Offset);
    o_Table.v_EndFill(2);
    v_ExpectSame(o_Table, {{7, 72}, {n_Last, 96}});
    // Filled, the table goes on as one built by puts.
    o_Table.v_Set(n_Last + 1, 104);
    EXPECT_TRUE(o_Table.b_Erase(7));
    v_ExpectSame(o_Table, {{n_Last, 96}, {n_Last + 1, 104}});
    EXPECT_LT(o_Table.n_GetBytes(), 8 * (2 * 2 + CT_RecordTable::sn_DenseSlack) + 8) << n_Last;
  }
  CT_RecordTable o_Table;
  o_Table.v_Set(1, 72);
  o_Table.v_Set(0xFFFFFFFEu, 96);
  EXPECT_LT(o_Table.n_GetBytes(), 64u);
  v_ExpectSame(o_Table, {{1, 72}, {0xFFFFFFFEu, 96}});
  o_Table.clear();
  o_Table.v_Set(3, 72);
  v_ExpectSame(o_Table, {{3, 72}});
}

/*
 * Checks a set of control-word pairs, each a handle and a value, kept in order together with a
 * stack of saved levels. The fixture looks up three handles, fills sets by appending and reads
 * them back as vectors, so a test compares content and order at once. The tests cover comparing,
 * then finding, inserting and removing, then saving and restoring levels. In the last two, each
 * step works on the state left by the steps before it, so their order matters.
 */
#include "Foundation/Text/RTF/Model/Controls.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
using C = CT_RTF_Control;

class ControlSet : public ::testing::Test
{
protected:
  unsigned h_B = C::sh_GetControl("b");
  unsigned h_I = C::sh_GetControl("i");
  unsigned h_Fs = C::sh_GetControl("fs");

  static void v_Fill(CT_RTF_Controls* pco, std::initializer_list<std::pair<unsigned, int>> ao_Pairs)
  {
    for (const auto& [h, i] : ao_Pairs)
      pco->v_AtTakeItem(0, h, i);
  }
  static std::vector<std::pair<unsigned, int>> ao_Pairs(const CT_RTF_Controls& o)
  {
    std::vector<std::pair<unsigned, int>> ao;
    // Positions run from 1, because 0 is the answer for a pair that is not found.
    for (unsigned n = 1; n <= o.n_GetItems(); ++n)
    {
      unsigned h = 0;
      int i = 0;
      o.v_AtGetItem(n, &h, &i);
      ao.emplace_back(h, i);
    }
    return ao;
  }
};
}  // namespace

// Pairs compare as multisets: order does not matter, but how often a pair
// occurs does, in both directions of the comparison.
TEST_F(ControlSet, CompareTreatsPairsAsMultisets)
{
  // In {b1, b1} against {b1, i1}, each pair of the first occurs in the second, so a check that
  // ignored counts and looked one way only would call them equal.
  const struct
  {
    std::initializer_list<std::pair<unsigned, int>> ao_First, ao_Second;
    unsigned n_Expected;
  } ast_Cases[] = {
    {{{h_B, 1}, {h_I, 1}}, {{h_I, 1}, {h_B, 1}}, 0},
    {{{h_B, 1}, {h_I, 1}}, {{h_B, 0}, {h_I, 1}}, 2},
    {{{h_B, 1}, {h_B, 1}}, {{h_B, 1}, {h_I, 1}}, 2},
    {{{h_B, 1}, {h_I, 1}}, {{h_B, 1}, {h_B, 1}}, 2},
    {{{h_B, 1}}, {{h_B, 1}, {h_B, 1}}, 2},
    {{}, {}, 0},
    {{{h_Fs, 20}, {h_B, 1}, {h_Fs, 20}}, {{h_Fs, 20}, {h_Fs, 20}, {h_B, 1}}, 0},
  };
  for (const auto& so : ast_Cases)
  {
    CT_RTF_Controls o_First, o_Second;
    v_Fill(&o_First, so.ao_First);
    v_Fill(&o_Second, so.ao_Second);
    EXPECT_EQ(o_First.n_Compare(&o_Second, 0), so.n_Expected);
    EXPECT_EQ(o_Second.n_Compare(&o_First, 0), so.n_Expected);
  }
}

TEST_F(ControlSet, FindGiveAndInsertKeepOrderAndFindTheLastPair)
{
  CT_RTF_Controls o;
  EXPECT_FALSE(o.b_GetChanged());
  v_Fill(&o, {{h_B, 1}, {h_B, 0}});
  EXPECT_TRUE(o.b_GetChanged());
  int i_Value = -1;
  // Given a pointer, the search takes the last pair with the handle, b0 at 2; given a number, it
  // looks for that value too and finds b1 at 1.
  EXPECT_EQ(o.n_GetItem(h_B, &i_Value), 2u);
  EXPECT_EQ(i_Value, 0);
  EXPECT_EQ(o.n_GetItem(h_B, 1), 1u);
  EXPECT_EQ(o.n_GetItem(h_I, nullptr), 0u);

  o.v_SetChanged(0);
  o.v_AtTakeItem(1, h_Fs, 20);  // before the first
  EXPECT_TRUE(o.b_GetChanged());
  EXPECT_EQ(ao_Pairs(o), (std::vector<std::pair<unsigned, int>>{{h_Fs, 20}, {h_B, 1}, {h_B, 0}}));

  o.v_SetChanged(0);
  // The set is fs20, b1, b0 here, so b1 leaves from place 2. Then fs20 leaves from place 1, and b0
  // remains.
  EXPECT_EQ(o.n_GiveItem(h_B, 1), 2u);
  EXPECT_EQ(o.n_GiveItem(h_I, 1), 0u);
  unsigned h = 0;
  o.v_AtGiveItem(1, &h, &i_Value);
  EXPECT_EQ(h, h_Fs);
  EXPECT_EQ(i_Value, 20);
  EXPECT_FALSE(o.b_GetChanged()) << "giving does not mark a change";
  EXPECT_EQ(ao_Pairs(o), (std::vector<std::pair<unsigned, int>>{{h_B, 0}}));

  CT_RTF_Controls o_Other;
  v_Fill(&o_Other, {{h_I, 1}, {h_Fs, 30}});
  o.v_AtTake(1, &o_Other);
  o.v_AtTake(0, &o);  // the set itself, appended once
  EXPECT_EQ(ao_Pairs(o),
            (std::vector<std::pair<unsigned, int>>{{h_I, 1}, {h_Fs, 30}, {h_B, 0}, {h_I, 1}, {h_Fs, 30}, {h_B, 0}}));
  // Pairs fs30 stand at 2 and 5; the later one is taken.
  EXPECT_EQ(o.n_GiveItem(h_Fs, &i_Value), 5u);
  EXPECT_EQ(i_Value, 30);
}

TEST_F(ControlSet, PushPopAndCompareSavedLevels)
{
  CT_RTF_Controls o;
  v_Fill(&o, {{h_B, 1}});
  o.v_PushItems();
  o.v_AtTakeItem(0, h_I, 1);
  o.v_PushItems();
  o.v_Give();
  EXPECT_EQ(o.n_GetItems(), 0u);
  EXPECT_EQ(o.n_GetStacked(), 2u);

  // A copy of the lowest level only.
  CT_RTF_Controls o_Low(&o, 1);
  EXPECT_EQ(o_Low.n_GetStacked(), 1u);
  EXPECT_EQ(o.n_Compare(&o_Low, 2), 1u) << "the other has one saved level, two are compared";
  EXPECT_EQ(o.n_Compare(&o_Low, 1), 0u);
  CT_RTF_Controls o_All(&o, 5);
  EXPECT_EQ(o_All.n_GetStacked(), 2u);
  EXPECT_EQ(o.n_Compare(&o_All, 2), 0u);

  // Level 2 differs: 3; the current pairs differ: 2 comes first.
  o_All.v_PopItems();
  o_All.v_AtTakeItem(0, h_Fs, 20);
  o_All.v_PushItems();
  o_All.v_Give();
  // Saved level 2 is b1, i1 in one set and b1, i1, fs20 in the other. Comparing a single level
  // does not reach it.
  EXPECT_EQ(o.n_Compare(&o_All, 2), 3u);
  EXPECT_EQ(o.n_Compare(&o_All, 1), 0u);
  o_All.v_AtTakeItem(0, h_B, 1);
  EXPECT_EQ(o.n_Compare(&o_All, 2), 2u);

  o.v_PopItems();
  EXPECT_EQ(ao_Pairs(o), (std::vector<std::pair<unsigned, int>>{{h_B, 1}, {h_I, 1}}));
  o.v_PopItems();
  EXPECT_EQ(ao_Pairs(o), (std::vector<std::pair<unsigned, int>>{{h_B, 1}}));
  EXPECT_EQ(o.n_GetStacked(), 0u);
  o.v_PopItems();  // nothing saved: nothing changes
  EXPECT_EQ(o.n_GetItems(), 1u);

  o.v_PushItems();
  // Unlike v_Give above, which left both levels saved, v_Set drops the saved level too and clears
  // the change mark.
  o.v_Set();
  EXPECT_EQ(o.n_GetItems(), 0u);
  EXPECT_EQ(o.n_GetStacked(), 0u);
  EXPECT_FALSE(o.b_GetChanged());
}

/*
 * Checks sizes, complement, iteration, copying and set operations of the bit set. Contents are
 * mostly read back through san_Walk into a vector, so that one comparison covers the members,
 * their order and the iterator's end. Sizes such as 33 and 70 leave the last 32-bit word partly
 * used, which is where stray bits would show.
 */
#include "Foundation/Lingua/FSA/BitSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<unsigned> san_Walk(const CT_BitSet& o_Set)
{
  std::vector<unsigned> an;
  CT_BitSetIterator o_It(&o_Set);
  for (unsigned n = o_It.n_Next(); n != CT_BitSetIterator::sn_End; n = o_It.n_Next())
    an.push_back(n);
  return an;
}
}  // namespace

TEST(BitSet, SizesAndCounts)
{
  struct
  {
    // Asking for 0 bits gives 256; otherwise the words round up, so 33 bits take 2 words, or 8
    // bytes.
    unsigned n_Asked, n_Bits, n_Words;
  } const aso_Cases[] = {{0, 256, 8}, {1, 1, 1}, {32, 32, 1}, {33, 33, 2}, {64, 64, 2}, {65536, 65536, 2048}};
  for (const auto& so : aso_Cases)
  {
    CT_BitSet o_Set(so.n_Asked);
    EXPECT_EQ(o_Set.n_GetSize(), so.n_Bits) << so.n_Asked;
    EXPECT_EQ(o_Set.n_GetWords(), so.n_Words) << so.n_Asked;
    EXPECT_EQ(o_Set.n_GetBytes(), 4 * so.n_Words) << so.n_Asked;
    EXPECT_EQ(o_Set.n_Count(), 0u);
  }
}

TEST(BitSet, ComplementKeepsBitsAboveTheSizeClear)
{
  CT_BitSet o_64(64);
  o_64.v_Complement();
  EXPECT_EQ(o_64.n_Count(), 64u);

  CT_BitSet o_33(33);
  o_33.v_Complement();
  EXPECT_EQ(o_33.n_Count(), 33u);
  // Of the second word only bit 32 of the set is in use, so its value must be exactly 1.
  EXPECT_EQ(o_33.pcn_GetWords()[1], 1u);

  CT_BitSet o_Other(33);
  o_Other.v_SetBit(32);
  CT_BitSet o_Result;
  o_Result.v_Complement(&o_Other);
  // The result takes over the other set's size of 33: all bits but 32 are set. Had it kept its own
  // 256 bits, the count would be higher.
  EXPECT_EQ(o_Result.n_Count(), 32u);
  EXPECT_FALSE(o_Result.b_TestBit(32));
}

TEST(BitSet, IteratorWalksSetBitsAndSeesLiveChanges)
{
  CT_BitSet o_Set(64);
  EXPECT_TRUE(san_Walk(o_Set).empty());
  o_Set.v_SetBit(5);
  o_Set.v_SetBit(37);
  EXPECT_EQ(san_Walk(o_Set), (std::vector<unsigned>{5, 37}));
  o_Set.v_SetBit(31);
  o_Set.v_SetBit(63);
  EXPECT_EQ(san_Walk(o_Set), (std::vector<unsigned>{5, 31, 37, 63}));

  CT_BitSetIterator o_It(&o_Set);
  EXPECT_EQ(o_It.n_Next(), 5u);
  o_Set.v_SetBit(40);  // ahead of the position: seen
  o_Set.v_SetBit(2);   // behind it: seen only after a restart
  EXPECT_EQ(o_It.n_Next(), 31u);
  EXPECT_EQ(o_It.n_Next(), 37u);
  EXPECT_EQ(o_It.n_Next(), 40u);
  o_It.v_Restart();
  EXPECT_EQ(o_It.n_Next(), 2u);
}

TEST(BitSet, CopiesShareUntilWritten)
{
  CT_BitSet o_A(100);
  o_A.v_SetBit(7);
  CT_BitSet o_B(o_A);
  CT_BitSet o_C;
  o_C.v_Set(&o_A);
  o_B.v_SetBit(8);
  o_C.v_ClearBit(7);
  // All three sets held bit 7 after copying; a write to one copy must reach neither the original
  // nor the other copy.
  EXPECT_EQ(san_Walk(o_A), (std::vector<unsigned>{7}));
  EXPECT_EQ(san_Walk(o_B), (std::vector<unsigned>{7, 8}));
  EXPECT_TRUE(san_Walk(o_C).empty());
  EXPECT_EQ(o_C.n_GetSize(), 100u);
}

TEST(BitSet, SetOperationsAndEquality)
{
  CT_BitSet o_A(70), o_B(70);
  o_A.v_SetBit(1);
  o_A.v_SetBit(69);
  o_B.v_SetBit(1);
  o_B.v_SetBit(40);
  CT_BitSet o_Or(o_A);
  o_Or.v_Or(&o_B);
  EXPECT_EQ(san_Walk(o_Or), (std::vector<unsigned>{1, 40, 69}));
  CT_BitSet o_And(o_A);
  o_And.v_And(&o_B);
  EXPECT_EQ(san_Walk(o_And), (std::vector<unsigned>{1}));

  EXPECT_FALSE(o_A.b_IsEqual(&o_B));
  o_B.v_ClearBit(40);
  o_B.v_SetBit(69);
  EXPECT_TRUE(o_A.b_IsEqual(&o_B));
  CT_BitSet o_Wider(71);
  // Both sets are empty, so the size alone makes them unequal.
  EXPECT_FALSE(CT_BitSet(70).b_IsEqual(&o_Wider));

  // Out-of-range bits are neither written nor read.
  o_A.v_SetBit(70);
  EXPECT_FALSE(o_A.b_TestBit(70));
  o_A.v_SetSize(10);
  // Bit 1 would still fit into 10 bits, so a count of 0 shows that v_SetSize clears the contents.
  EXPECT_EQ(o_A.n_Count(), 0u);
  EXPECT_EQ(o_A.n_GetSize(), 10u);
}

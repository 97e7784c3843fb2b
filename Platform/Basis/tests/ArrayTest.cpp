/*
 * Checks the plain and the sorted array, each as a typed template and as the untyped form that
 * works on raw bytes of a given element size. The plain array goes through short fixed scripts
 * whose contents are compared after a few steps. The sorted one runs thousands of random
 * operations beside a std::multiset, then two hand-made orders. Positions are one-based
 * throughout, so iterator distances get 1 added before they are compared.
 */
#include "Platform/Basis/Containers/Array.h"
#include "Platform/Basis/Containers/SortedArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace
{
// Walks positions 1 to count, so one comparison checks order, count and one-based access together.
std::vector<unsigned> an_Contents(const CT_Array<unsigned>& o_Array)
{
  std::vector<unsigned> an;
  for (unsigned n = 1; n <= o_Array.n_GetCount(); ++n)
    an.push_back(o_Array.o_GetAt(n));
  return an;
}
}  // namespace

TEST(Array, PositionsCountFromOneAndZeroMeansNone)
{
  CT_Array<unsigned> o_Array;
  for (unsigned n : {10u, 20u, 30u})
    o_Array.v_Insert(n);  // appends
  EXPECT_EQ(o_Array.n_GetCount(), 3u);
  EXPECT_EQ(o_Array.o_GetAt(1), 10u);
  EXPECT_EQ(o_Array.o_GetAt(3), 30u);
  // Reading outside 1 to count gives a zero value or a null pointer.
  EXPECT_EQ(o_Array.o_GetAt(0), 0u);
  EXPECT_EQ(o_Array.o_GetAt(4), 0u);
  EXPECT_EQ(o_Array.pco_GetAt(0), nullptr);
  EXPECT_EQ(o_Array.n_Find(10), 1u);
  EXPECT_EQ(o_Array.n_Find(30), 3u);
  EXPECT_EQ(o_Array.n_Find(99), 0u);

  o_Array.v_InsertAt(1, 5);   // at the front
  o_Array.v_InsertAt(5, 40);  // count + 1 appends
  o_Array.v_InsertAt(7, 99);  // past count + 1: nothing
  o_Array.v_InsertAt(0, 99);
  EXPECT_EQ(an_Contents(o_Array), (std::vector<unsigned>{5, 10, 20, 30, 40}));

  // Position 2 turns from 10 to 11 and position 3, the 20, goes; positions 9 and 0 do not exist
  // and change nothing.
  o_Array.v_SetAt(2, 11);
  o_Array.v_SetAt(9, 99);
  o_Array.v_RemoveAt(3);
  o_Array.v_RemoveAt(0);
  EXPECT_EQ(an_Contents(o_Array), (std::vector<unsigned>{5, 11, 30, 40}));
  o_Array.v_RemoveAt(3, 10);  // more than there are: up to the end
  EXPECT_EQ(an_Contents(o_Array), (std::vector<unsigned>{5, 11}));

  o_Array.v_Insert(11);
  EXPECT_EQ(o_Array.n_Find(11), 2u);
  EXPECT_EQ(o_Array.n_Find(11, 3), 3u);  // search from a later position
}

TEST(Array, StackUseAndCopies)
{
  CT_Array<unsigned> o_Stack;
  unsigned n_Top = 7;
  // A failed pop must leave the caller's variable alone, hence the start value 7.
  EXPECT_FALSE(o_Stack.b_Pop(&n_Top));
  EXPECT_EQ(n_Top, 7u);
  for (unsigned n = 1; n <= 100; ++n)
    o_Stack.v_Push(n);
  CT_Array<unsigned> o_Copy = o_Stack;  // shares until written
  for (unsigned n = 100; n >= 1; --n)
  {
    ASSERT_TRUE(o_Stack.b_Pop(&n_Top));
    EXPECT_EQ(n_Top, n);
  }
  EXPECT_TRUE(o_Stack.b_IsEmpty());
  // The pops emptied only the original; the copy made before them still counts 100.
  EXPECT_EQ(o_Copy.n_GetCount(), 100u);
  *o_Copy.po_GetAt(1) = 42;
  EXPECT_EQ(o_Copy.o_GetAt(1), 42u);
}

TEST(Array, VoidArrayHoldsElementsOfAnySize)
{
  struct st_Output
  {
    unsigned n_A, n_B, n_C;
  };
  CT_VoidArray o_Array(sizeof(st_Output), 8);
  for (unsigned n = 0; n < 20; ++n)
  {
    const st_Output o{n, n * 2, n * 3};
    o_Array.v_Insert(&o);
  }
  EXPECT_EQ(o_Array.n_GetCount(), 20u);
  st_Output o_Got{};
  o_Array.v_GetAt(20, &o_Got);
  EXPECT_EQ(o_Got.n_C, 57u);
  // o_Got still holds element 20 with n_A 19, so the 0 proves that a read past the end clears the
  // output.
  o_Array.v_GetAt(21, &o_Got);
  EXPECT_EQ(o_Got.n_A, 0u);
  const st_Output o_Key{4, 8, 12};
  EXPECT_EQ(o_Array.n_Find(&o_Key), 5u);
  // Differs from element 5 in its last member, so a match on the first bytes alone would be
  // caught.
  const st_Output o_Missing{4, 8, 13};
  EXPECT_EQ(o_Array.n_Find(&o_Missing), 0u);
  // An element of the array itself may be inserted.
  o_Array.v_InsertAt(1, o_Array.pcv_GetAt(20));
  // The source pointer aims into the storage that the insert shifts or replaces; 19 shows its
  // bytes were taken intact.
  EXPECT_EQ(static_cast<const st_Output*>(o_Array.pcv_GetAt(1))->n_A, 19u);
}

// Random inserts and removals against std::multiset / std::set.
TEST(SortedArray, MatchesTheReferenceOnRandomData)
{
  for (bool b_KeepDuplicates : {true, false})
  {
    SCOPED_TRACE(b_KeepDuplicates ? "duplicates kept" : "duplicates refused");
    std::mt19937 o_Random(b_KeepDuplicates ? 7 : 8);
    CT_SortedArray<int> o_Array(&CT_SortedArray<int>::si_CompareValues, 8, b_KeepDuplicates);
    std::multiset<int> o_Reference;
    for (int i = 0; i < 3000; ++i)
    {
      // 200 possible values over 3000 steps bring many duplicates; about two steps in three
      // insert, so the array tends to grow.
      const int n_Value = static_cast<int>(o_Random() % 200) - 100;
      if (o_Random() % 3 != 0)
      {
        const unsigned n_Position = o_Array.n_Insert(n_Value);
        if (b_KeepDuplicates || o_Reference.count(n_Value) == 0)
        {
          // Equal elements keep their arrival order: the new one goes last.
          const auto o_At = o_Reference.insert(n_Value);
          // std::multiset also inserts after equal elements: a new 5 in {3, 5, 5} gets distance 3,
          // so position 4.
          EXPECT_EQ(n_Position, static_cast<unsigned>(std::distance(o_Reference.begin(), o_At)) + 1);
        }
        else
        {
          EXPECT_EQ(n_Position, 0u);
        }
      }
      else
      {
        const auto o_At = o_Reference.find(n_Value);
        EXPECT_EQ(o_Array.b_Remove(n_Value), o_At != o_Reference.end());
        if (o_At != o_Reference.end())
          o_Reference.erase(o_At);
      }
      // Reaches from -110 to 109, past the stored values at both ends, so bounds of 1 and count +
      // 1 can occur as well.
      const int n_Probe = static_cast<int>(o_Random() % 220) - 110;
      const auto o_Lower = o_Reference.lower_bound(n_Probe);
      const unsigned n_Lower = static_cast<unsigned>(std::distance(o_Reference.begin(), o_Lower)) + 1;
      EXPECT_EQ(o_Array.n_GetLowerBound(n_Probe), n_Lower);
      EXPECT_EQ(o_Array.n_Find(n_Probe), o_Lower != o_Reference.end() && *o_Lower == n_Probe ? n_Lower : 0u);
    }
    ASSERT_EQ(o_Array.n_GetCount(), o_Reference.size());
    unsigned n = 1;
    for (int n_Value : o_Reference)
      EXPECT_EQ(o_Array.o_GetAt(n++), n_Value);
  }
}

TEST(SortedArray, OrderComesFromTheCompareFunction)
{
  // Falling order through a pointer-to-element compare, as for rule lists.
  struct st_Rule
  {
    int n_Priority;
  };
  // The elements are themselves pointers, so each argument points to a pointer and needs one more
  // dereference. 3 against 9 gives 6, a positive result, which puts the 9 first.
  const auto si_Falling = [](const void* pv_A, const void* pv_B) {
    const st_Rule* pso_A = *static_cast<const st_Rule* const*>(pv_A);
    const st_Rule* pso_B = *static_cast<const st_Rule* const*>(pv_B);
    return pso_B->n_Priority - pso_A->n_Priority;
  };
  st_Rule ao_Rules[] = {{3}, {9}, {1}, {9}};
  CT_VoidSortedArray o_Rules(sizeof(st_Rule*), si_Falling, 8, true);
  for (st_Rule& o_Rule : ao_Rules)
  {
    st_Rule* pso = &o_Rule;
    o_Rules.n_Insert(&pso);
  }
  std::vector<const st_Rule*> apso_Order;
  for (unsigned n = 1; n <= o_Rules.n_GetCount(); ++n)
    apso_Order.push_back(*static_cast<const st_Rule* const*>(o_Rules.pcv_GetAt(n)));
  // The two 9s keep their arrival order.
  EXPECT_EQ(apso_Order, (std::vector<const st_Rule*>{&ao_Rules[1], &ao_Rules[3], &ao_Rules[0], &ao_Rules[2]}));

  // Unsigned bytes, ascending, no duplicates.
  const auto si_Bytes = [](const void* pv_A, const void* pv_B) {
    const unsigned char b_A = *static_cast<const unsigned char*>(pv_A);
    const unsigned char b_B = *static_cast<const unsigned char*>(pv_B);
    // Compared unsigned: as signed char, 200 would be -56 and come before 0.
    return b_A < b_B ? -1 : (b_A > b_B ? 1 : 0);
  };
  CT_VoidSortedArray o_Bytes(1, si_Bytes, 8, false);
  for (unsigned char b : {200, 3, 200, 0, 255})
    o_Bytes.n_Insert(&b);
  const unsigned char* pb = static_cast<const unsigned char*>(o_Bytes.pcv_GetData());
  EXPECT_EQ(std::vector<unsigned char>(pb, pb + o_Bytes.n_GetCount()), (std::vector<unsigned char>{0, 3, 200, 255}));
}

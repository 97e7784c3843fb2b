#include "Platform/Basis/Containers/HashTable.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
unsigned sn_HashAlike(const void*)
{
  return 5;
}  // every key collides

// Key slots hold std::u16string*; hash and compare the texts.
unsigned sn_HashText(const void* pv_Slot)
{
  const std::u16string* pco = *static_cast<const std::u16string* const*>(pv_Slot);
  return static_cast<unsigned>(std::hash<std::u16string>()(*pco));
}

int si_CompareText(const void* pv_A, const void* pv_B)
{
  const std::u16string* pco_A = *static_cast<const std::u16string* const*>(pv_A);
  const std::u16string* pco_B = *static_cast<const std::u16string* const*>(pv_B);
  return pco_A->compare(*pco_B);
}
}  // namespace

// Random inserts, removals and look-ups against std::unordered_map, with the
// built-in hash and with one that puts every key into one chain.
TEST(HashTable, MatchesTheReferenceOnRandomData)
{
  for (CT_VoidHashTable::pf_Hash pf_Hash : {static_cast<CT_VoidHashTable::pf_Hash>(nullptr), &sn_HashAlike})
  {
    SCOPED_TRACE(pf_Hash ? "colliding hash" : "built-in hash");
    std::mt19937 o_Random(11);
    CT_HashTable<unsigned, unsigned> o_Table(pf_Hash, nullptr, 13);
    std::unordered_map<unsigned, unsigned> o_Reference;
    for (int i = 0; i < 4000; ++i)
    {
      const unsigned n_Key = o_Random() % 500;
      const unsigned n_Value = o_Random();
      switch (o_Random() % 3)
      {
      case 0:
      case 1:
        EXPECT_EQ(o_Table.b_Insert(n_Key, n_Value), o_Reference.emplace(n_Key, n_Value).second);
        break;
      default:
        EXPECT_EQ(o_Table.b_Remove(n_Key), o_Reference.erase(n_Key) == 1);
      }
      const unsigned n_Probe = o_Random() % 520;
      const auto o_At = o_Reference.find(n_Probe);
      unsigned n_Found = 0;
      EXPECT_EQ(o_Table.b_Find(n_Probe, &n_Found), o_At != o_Reference.end());
      EXPECT_EQ(o_Table.o_Get(n_Probe), o_At != o_Reference.end() ? o_At->second : 0u);
      if (i % 100 == 0)
      {
        ASSERT_TRUE(o_Table.b_IsValid()) << i;
      }
    }
    EXPECT_TRUE(o_Table.b_IsValid());
    ASSERT_EQ(o_Table.n_GetCount(), o_Reference.size());
    // Iteration visits each pair once.
    std::unordered_map<unsigned, unsigned> o_Seen;
    for (unsigned n = 1; n <= o_Table.n_GetCount(); ++n)
      EXPECT_TRUE(o_Seen.emplace(o_Table.o_GetKeyAt(n), o_Table.o_GetValueAt(n)).second);
    EXPECT_EQ(o_Seen, o_Reference);
    EXPECT_GE(o_Table.n_GetBucketCount(), o_Table.n_GetCount());  // the bucket array grew
  }
}

TEST(HashTable, KeysComparedThroughTheirObjects)
{
  std::u16string o_Digit = u"digit", o_DigitAgain = u"digit", o_Space = u"space";
  int n_A = 1, n_B = 2;
  CT_HashTable<std::u16string*, int*> o_Table(&sn_HashText, &si_CompareText, 13);
  EXPECT_TRUE(o_Table.b_Insert(&o_Digit, &n_A));
  EXPECT_FALSE(o_Table.b_Insert(&o_DigitAgain, &n_B));  // an equal text is the same key
  EXPECT_TRUE(o_Table.b_Insert(&o_Space, &n_B));
  EXPECT_EQ(o_Table.o_Get(&o_DigitAgain), &n_A);
  EXPECT_TRUE(o_Table.b_SetValue(&o_DigitAgain, &n_B));
  EXPECT_EQ(o_Table.o_Get(&o_Digit), &n_B);
  EXPECT_TRUE(o_Table.b_Remove(&o_DigitAgain));
  EXPECT_EQ(o_Table.o_Get(&o_Digit), nullptr);
  EXPECT_EQ(o_Table.n_GetCount(), 1u);
  o_Table.v_RemoveAll();
  EXPECT_TRUE(o_Table.b_IsEmpty());
  EXPECT_EQ(o_Table.o_GetKeyAt(1), nullptr);
}

// The keys' objects must not change while they are in the table: the check
// finds a key whose hash moved and two keys that became equal.
TEST(HashTable, ValidityCheckCatchesKeysChangedInPlace)
{
  std::u16string ao_Texts[3] = {u"red", u"green", u"blue"};
  for (int n_Damage = 0; n_Damage < 2; ++n_Damage)
  {
    std::u16string ao_Keys[3] = {ao_Texts[0], ao_Texts[1], ao_Texts[2]};
    CT_HashTable<std::u16string*, int> o_Table(n_Damage == 0 ? &sn_HashText : &sn_HashAlike, &si_CompareText, 13);
    for (std::u16string& o_Key : ao_Keys)
      ASSERT_TRUE(o_Table.b_Insert(&o_Key, 1));
    EXPECT_TRUE(o_Table.b_IsValid());
    ao_Keys[1] = u"blue";  // a new hash for the built-in hash; a twin of key 3 for the colliding one
    EXPECT_FALSE(o_Table.b_IsValid()) << n_Damage;
  }
}

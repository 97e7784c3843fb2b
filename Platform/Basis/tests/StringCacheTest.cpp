/*
 * Checks a bounded cache from UTF-16 words to texts: the shape it takes from a requested size, its
 * look-ups and replacements, its eviction order, and switching it off and on. Each test builds its
 * own cache, so nothing passes from one test to another. Within a test the order of calls matters,
 * because a look-up counts as a use and so decides which entry the next insertion pushes out.
 */
#include "Platform/Basis/Strings/StringCache.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Distinct words of varied lengths.
std::u16string so_Word(int n)
{
  // The decimal digits come first and the run of x only follows, so different numbers cannot give
  // the same word: 7 gives "w7", 8 gives "w8x" and 13 gives "w13xxxxxx".
  std::u16string o_Word(u"w");
  for (const char c : std::to_string(n))
    o_Word.push_back(static_cast<char16_t>(c));
  // The number must not be negative, as a negative remainder would turn into a huge length here.
  return o_Word + std::u16string(static_cast<size_t>(n % 7), u'x');
}

bool sb_Holds(const CT_StringCache& o_Cache, std::u16string_view o_Word, std::u16string_view o_Text)
{
  const char16_t* qcuz = o_Cache.qcuz_Lookup(o_Word);
  // The null test has to come first, since a view cannot be made from a null pointer. The view
  // ends at the first NUL, so this helper suits only texts without one inside.
  return qcuz && std::u16string_view(qcuz) == o_Text;
}
}  // namespace

TEST(StringCache, ShapeFromSizeAndWays)
{
  struct st_Case
  {
    unsigned n_Size, n_Ways;
    unsigned n_Capacity, n_WaysHeld;
  };
  // Only whole sets are held: 10 entries in 4 ways give two sets and a capacity of 8, while the
  // size still answers 10. Three entries cannot fill four ways, so the ways drop to 3, and zero
  // ways count as one.
  for (const st_Case& o : {st_Case{1000, 4, 1000, 4}, {10, 4, 8, 4}, {3, 4, 3, 3}, {5, 0, 5, 1}, {0, 4, 0, 1}})
  {
    CT_StringCache o_Cache(o.n_Size, o.n_Ways);
    EXPECT_EQ(o_Cache.n_GetSize(), o.n_Size);
    EXPECT_EQ(o_Cache.n_GetCapacity(), o.n_Capacity) << o.n_Size << "/" << o.n_Ways;
    EXPECT_EQ(o_Cache.n_GetWays(), o.n_WaysHeld) << o.n_Size << "/" << o.n_Ways;
  }
  EXPECT_NE(CT_StringCache(1000, 4).n_GetSize(), 0u);
}

TEST(StringCache, LooksUpInsertsAndReplaces)
{
  CT_StringCache o_Cache(1000, 4);
  EXPECT_EQ(o_Cache.qcuz_Lookup(u"walking"), nullptr);
  o_Cache.v_Insert(u"walking", u"walk");
  o_Cache.v_Insert(u"", u"");  // the empty word is cached under the empty text
  EXPECT_TRUE(sb_Holds(o_Cache, u"walking", u"walk"));
  EXPECT_TRUE(sb_Holds(o_Cache, u"", u""));
  EXPECT_EQ(o_Cache.qcuz_Lookup(u"Walking"), nullptr);

  o_Cache.v_Insert(u"walking", u"walking");
  EXPECT_TRUE(sb_Holds(o_Cache, u"walking", u"walking"));
  // Two entries remain, "walking" and the empty word, because the second insertion of "walking"
  // replaced its text.
  EXPECT_EQ(o_Cache.n_GetCount(), 2u);

  // 8-bit words are decoded through their page; null is the empty word.
  const CT_CString o_Word("caf\xE9", CT_String::sn_ToEnd, 1252);
  const CT_UString o_Stem(u"caf");
  o_Cache.v_Insert(&o_Word, &o_Stem);
  EXPECT_TRUE(sb_Holds(o_Cache, u"caf\u00E9", u"caf"));
  EXPECT_NE(o_Cache.qcuz_Lookup(&o_Word), nullptr);
  // This finds the entry inserted under the empty word above, and would fail without that
  // insertion.
  EXPECT_NE(o_Cache.qcuz_Lookup(static_cast<const CT_String*>(nullptr)), nullptr);

  // A found text stays put through further look-ups.
  const char16_t* qcuz_Found = o_Cache.qcuz_Lookup(u"walking");
  o_Cache.qcuz_Lookup(u"");
  o_Cache.qcuz_Lookup(u"missing");
  EXPECT_EQ(std::u16string_view(qcuz_Found), u"walking");

  o_Cache.v_Clear();
  EXPECT_EQ(o_Cache.n_GetCount(), 0u);
  EXPECT_EQ(o_Cache.qcuz_Lookup(u"walking"), nullptr);
  EXPECT_EQ(o_Cache.n_GetCapacity(), 1000u);
}

TEST(StringCache, EvictsTheLeastRecentlyUsed)
{
  // One set of three: plain LRU.
  CT_StringCache o_Cache(3, 3);
  o_Cache.v_Insert(u"a", u"1");
  o_Cache.v_Insert(u"b", u"2");
  o_Cache.v_Insert(u"c", u"3");
  ASSERT_NE(o_Cache.qcuz_Lookup(u"a"), nullptr);  // a is now newer than b
  o_Cache.v_Insert(u"d", u"4");
  EXPECT_EQ(o_Cache.qcuz_Lookup(u"b"), nullptr);
  EXPECT_TRUE(sb_Holds(o_Cache, u"a", u"1"));
  EXPECT_TRUE(sb_Holds(o_Cache, u"c", u"3"));
  EXPECT_TRUE(sb_Holds(o_Cache, u"d", u"4"));
  o_Cache.v_Insert(u"c", u"33");  // replacing refreshes too
  // The checks above looked up a, c and d in that order, and c was then refreshed by its
  // replacement, so a is the oldest entry when e needs a place.
  o_Cache.v_Insert(u"e", u"5");
  EXPECT_EQ(o_Cache.qcuz_Lookup(u"a"), nullptr);
  EXPECT_TRUE(sb_Holds(o_Cache, u"c", u"33"));
  EXPECT_EQ(o_Cache.n_GetCount(), 3u);
}

TEST(StringCache, StaysWithinItsSize)
{
  CT_StringCache o_Cache(1000, 4);
  for (int n = 0; n < 20000; ++n)
  {
    const std::u16string o_Word = so_Word(n);
    o_Cache.v_Insert(o_Word, o_Word + u"-stem");
    // The newest entry of a set is the last to be evicted, so a word must be found directly after
    // its insertion.
    ASSERT_TRUE(sb_Holds(o_Cache, o_Word, o_Word + u"-stem"));
  }
  EXPECT_LE(o_Cache.n_GetCount(), 1000u);
  // Whatever survived maps to its own text.
  unsigned n_Found = 0;
  for (int n = 0; n < 20000; ++n)
  {
    const std::u16string o_Word = so_Word(n);
    if (const char16_t* qcuz = o_Cache.qcuz_Lookup(o_Word))
    {
      ++n_Found;
      EXPECT_EQ(std::u16string_view(qcuz), o_Word + u"-stem");
    }
  }
  // The words are distinct and look-ups add nothing, so the hits over all inserted words must
  // equal the count exactly.
  EXPECT_EQ(n_Found, o_Cache.n_GetCount());
  EXPECT_GT(n_Found, 500u);  // the sets fill up rather evenly
}

TEST(StringCache, SizeZeroTurnsCachingOff)
{
  CT_StringCache o_Cache(1000, 4);
  o_Cache.v_Insert(u"kept", u"k");
  // Changing the shape drops what was held, and a later v_Set with a real size makes the same
  // object usable again.
  o_Cache.v_Set(0, 0);
  EXPECT_EQ(o_Cache.n_GetSize(), 0u);
  EXPECT_EQ(o_Cache.qcuz_Lookup(u"kept"), nullptr);
  o_Cache.v_Insert(u"word", u"w");
  EXPECT_EQ(o_Cache.qcuz_Lookup(u"word"), nullptr);
  EXPECT_EQ(o_Cache.n_GetCount(), 0u);

  o_Cache.v_Set(10, 2);
  o_Cache.v_Insert(u"word", u"w");
  EXPECT_TRUE(sb_Holds(o_Cache, u"word", u"w"));
}

/*
 * Checks three string maps and the position index: numbering and look-up, replacing and removing,
 * and the text and binary forms that maps are written to and read from. The helpers flatten a map
 * into a vector of entries or pairs, so a whole map is compared at once, in order and with its
 * duplicates. Positions start at 1 throughout, which leaves 0 to mean "not found". The map tests
 * share one error manager, so expected errors are cleared before the next step looks for a new
 * one.
 */
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/StringMapIndexInt.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

// Clears the shared error manager on both sides of each test, so an error provoked on purpose in
// one test cannot make the next one fail.
class StringMaps : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override { o_Errors.v_ClearError(); }
};

std::vector<std::u16string> sao_Entries(const CT_StringOrdinalMap& o_Map)
{
  // Ordinals run from 1 up to and including the count, hence the loop bounds. The texts are
  // copied, so the result stays valid when the map changes afterwards.
  std::vector<std::u16string> ao;
  for (unsigned n = 1; n <= o_Map.n_GetCount(); ++n)
    ao.emplace_back(o_Map.pcco_Get(n)->o_GetText());
  return ao;
}

struct st_Pair
{
  std::u16string o_Text;
  uint32_t n_Number;
  // Compares text and number together, which lets two vectors of pairs be compared in one
  // expectation.
  bool operator==(const st_Pair&) const = default;
};

std::vector<st_Pair> sao_Pairs(const CT_StringNumberMap& o_Map)
{
  std::vector<st_Pair> ao;
  for (unsigned n = 1; n <= o_Map.n_GetCount(); ++n)
    ao.push_back({std::u16string(o_Map.pcco_GetTextAt(n)->o_GetText()), o_Map.n_GetNumberAt(n)});
  return ao;
}

CT_Buffer so_Image(const std::vector<unsigned char>& ab)
{
  return CT_Buffer(ab.data(), static_cast<unsigned>(ab.size()));
}

std::vector<unsigned char> sab_Bytes(const CT_Buffer& o)
{
  // The bytes are copied out, so the result does not depend on the buffer's lifetime.
  const unsigned char* pb = static_cast<const unsigned char*>(o.pcv_GetData());
  return std::vector<unsigned char>(pb, pb + o.n_GetSize());
}
}  // namespace

// ---- CT_StringOrdinalMap

TEST_F(StringMaps, OrdinalMapNumbersFromOneAndFindsTheFirstEntry)
{
  CT_StringOrdinalMap o_Map(8);
  EXPECT_EQ(o_Map.n_Get(u"a"), 0u);
  o_Map.v_Insert(u"a");
  o_Map.v_Insert(u"b");
  o_Map.v_Insert(u"a");  // appended again, at its own place
  o_Map.v_Insert(u"");   // the empty text is an entry like any other
  EXPECT_EQ(sao_Entries(o_Map), (std::vector<std::u16string>{u"a", u"b", u"a", u""}));

  struct st_Case
  {
    std::u16string_view o_Text;
    unsigned n_Ordinal;
  };
  // Look-up is by the exact text: "A" differs from "a" in case and "ab" only begins like an entry,
  // so both answer 0. The repeated "a" answers its first place, 1, not 3.
  for (const st_Case& o : {st_Case{u"a", 1}, {u"b", 2}, {u"", 4}, {u"A", 0}, {u"ab", 0}})
    EXPECT_EQ(o_Map.n_Get(o.o_Text), o.n_Ordinal) << std::string(o.o_Text.begin(), o.o_Text.end());

  // 8-bit texts are decoded through their page; null is the empty text.
  const CT_CString o_Narrow("b");
  EXPECT_EQ(o_Map.n_Get(&o_Narrow), 2u);
  // Null finds the empty text inserted as the fourth entry.
  EXPECT_EQ(o_Map.n_Get(static_cast<const CT_String*>(nullptr)), 4u);

  // n_Insert answers the held ordinal, or appends.
  EXPECT_EQ(o_Map.n_Insert(u"b"), 2u);
  EXPECT_EQ(o_Map.n_Insert(u"c"), 5u);
  EXPECT_EQ(o_Map.n_GetCount(), 5u);

  EXPECT_EQ(o_Map.pcco_Get(0), nullptr);
  EXPECT_EQ(o_Map.pcco_Get(6), nullptr);
  EXPECT_EQ(*o_Map.pcco_Get(5), u"c");

  // Replacing a text moves "first" to the remaining duplicate.
  o_Map.v_SetAt(1, u"z");
  EXPECT_EQ(o_Map.n_Get(u"a"), 3u);
  EXPECT_EQ(o_Map.n_Get(u"z"), 1u);
  // An ordinal past the end changes nothing and raises no error; the count stays at 5.
  o_Map.v_SetAt(9, u"ignored");
  EXPECT_EQ(o_Map.n_GetCount(), 5u);
  EXPECT_TRUE(o_Map.b_IsValid());

  // Setting the growth anew also empties the map, so the old entries can no longer be found.
  o_Map.v_Set(4);
  EXPECT_TRUE(o_Map.b_IsEmpty());
  EXPECT_EQ(o_Map.n_GetGrowth(), 4u);
  EXPECT_EQ(o_Map.n_Get(u"b"), 0u);
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(StringMaps, OrdinalMapLargeCopiesAndOwnTexts)
{
  // Growth 1 makes the array move on almost every insert; texts taken from
  // the map itself must survive that.
  CT_StringOrdinalMap o_Map(1);
  o_Map.v_Insert(u"seed");
  for (int i = 0; i < 20000; ++i)
  {
    // Every thousandth step inserts the first entry again by a pointer into the map's own array,
    // the case where the source can move during the insertion. The other texts are all distinct,
    // as the letter gives i % 26 and the run of x gives i / 26: step 27 makes "entryBxx".
    if (i % 1000 == 0)
      o_Map.v_Insert(o_Map.pcco_Get(1));
    else
      o_Map.v_Insert(std::u16string(u"entry") + static_cast<char16_t>(u'A' + i % 26) +
                     std::u16string(i / 26 + 1, u'x'));
  }
  EXPECT_EQ(o_Map.n_Get(u"seed"), 1u);
  // The seed took ordinal 1, so step i fills ordinal i + 2, and step 1000 put a further seed at
  // 1002.
  EXPECT_EQ(*o_Map.pcco_Get(1002), u"seed");
  for (unsigned n = 1; n <= o_Map.n_GetCount(); ++n)
  {
    const CT_UString& o_Entry = *o_Map.pcco_Get(n);
    // Each distinct entry must answer its own ordinal, while every repeated seed answers 1, the
    // first.
    ASSERT_EQ(o_Map.n_Get(o_Entry.o_GetText()), o_Entry == u"seed" ? 1u : n);
  }

  CT_StringOrdinalMap o_Copy(o_Map);
  // Ordinal 2 held the seed inserted by step 0. Replacing it in the copy must not show in the
  // source map, and only the insertion below changes the count.
  o_Copy.v_SetAt(2, u"changed");
  o_Copy.v_Insert(u"new");
  EXPECT_EQ(o_Map.n_Get(u"changed"), 0u);
  EXPECT_EQ(o_Map.n_Get(u"new"), 0u);
  EXPECT_EQ(o_Copy.n_Get(u"changed"), 2u);
  EXPECT_EQ(o_Copy.n_GetCount(), o_Map.n_GetCount() + 1);
}

TEST_F(StringMaps, OrdinalMapTextFormRoundTrips)
{
  struct st_Case
  {
    std::vector<std::u16string> ao_Entries;
    std::u16string o_Text;
  };
  // The separator stands between entries, so n entries need n - 1 of them and a trailing empty
  // entry shows as a trailing separator. Some literals are split after \x0B because a following
  // "a" or "b" would be read as another hex digit. The lengths 6 and 14 are given because the text
  // has a NUL inside.
  const st_Case ao_Cases[] = {
    {{}, u""},
    {{u"a"}, u"a"},
    {{u"GUEST", u"anna"},
     u"GUEST\x0B"
     u"anna"},
    {{u"a", u"", u"b"},
     u"a\x0B\x0B"
     u"b"},
    {{u"a", u""}, u"a\x0B"},
    {{u"", u"a"},
     u"\x0B"
     u"a"},
    {{u"caf\u00E9", u"\u65E5\u672C", std::u16string(u"nul\0in", 6)},
     std::u16string(u"caf\u00E9\x0B\u65E5\u672C\x0Bnul\0in", 14)},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(::testing::PrintToString(o_Case.ao_Entries.size()));
    CT_StringOrdinalMap o_Map;
    for (const std::u16string& o : o_Case.ao_Entries)
      o_Map.v_Insert(o);
    // The target starts with other text, and the map read below with another entry, to show that
    // both directions replace the contents and do not append. The separator 11 is the \x0B of the
    // table.
    CT_UString o_Text(u"old text");
    o_Map.v_Map2String(&o_Text, 11);
    EXPECT_EQ(o_Text.o_GetText(), o_Case.o_Text);

    CT_StringOrdinalMap o_Read;
    o_Read.v_Insert(u"replaced");
    o_Read.v_String2Map(&o_Text, 11);
    EXPECT_EQ(sao_Entries(o_Read), o_Case.ao_Entries);
  }

  // A map of one empty entry writes the empty text, which reads as no entry.
  CT_StringOrdinalMap o_OneEmpty;
  o_OneEmpty.v_Insert(u"");
  CT_UString o_Text(u"x");
  o_OneEmpty.v_Map2String(&o_Text, 11);
  EXPECT_TRUE(o_Text.vb_IsEmpty());
}

TEST_F(StringMaps, OrdinalMapTextFormIn8BitResources)
{
  // 8-bit list resources hold the text in the string's own page.
  CT_StringOrdinalMap o_Map;
  o_Map.v_Insert(u"caf\u00E9");
  o_Map.v_Insert(u"Arial");
  // The empty string is given its page before the map is written, since that page decides how the
  // accented character is stored: as the single byte 0xE9 in 1252.
  CT_CString o_Text("", 0, 1252);
  o_Map.v_Map2String(&o_Text, 11);
  EXPECT_EQ(o_Text, std::string_view("caf\xE9\x0B"
                                     "Arial"));
  EXPECT_EQ(o_Text.n_GetCodePage(), 1252u);

  CT_StringOrdinalMap o_Read;
  o_Read.v_String2Map(&o_Text, 11);
  EXPECT_EQ(sao_Entries(o_Read), (std::vector<std::u16string>{u"caf\u00E9", u"Arial"}));

  // The map's own entry as the source text.
  o_Map.v_Set(8);
  o_Map.v_Insert(u"x;y;z");
  // The source text belongs to an entry that this very call replaces, so it has to remain readable
  // until all three parts are taken from it.
  o_Map.v_String2Map(o_Map.pcco_Get(1), u';');
  EXPECT_EQ(sao_Entries(o_Map), (std::vector<std::u16string>{u"x", u"y", u"z"}));
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(StringMaps, OrdinalMapRefusesAnEntryHoldingTheSeparator)
{
  // Written as it is, it would read back as two entries and renumber the rest.
  CT_StringOrdinalMap o_Map;
  o_Map.v_Insert(u"anna");
  o_Map.v_Insert(u"bad\x0Bname");
  CT_UString o_Text(u"kept");
  o_Map.v_Map2String(&o_Text, 11);
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u);
  // A refused write leaves the target text as it was, so a caller never sees half a list.
  EXPECT_EQ(o_Text, u"kept");
  o_Errors.v_ClearError();

  // The same map can be written with another separator, as only the separator in use must be
  // absent from the entries.
  o_Map.v_Map2String(&o_Text, u';');
  EXPECT_FALSE(o_Errors.b_IsPending());
  EXPECT_EQ(o_Text, u"anna;bad\x0Bname");
}

// ---- CT_StringNumberMap

TEST_F(StringMaps, NumberMapLooksUpBothWays)
{
  CT_StringNumberMap o_Map(8);
  o_Map.v_Insert(u"MT!", 1);
  o_Map.v_Insert(u"ALIGN!", 2);
  o_Map.v_Insert(u"PARVOL!", 2);  // a shared number
  o_Map.v_Insert(u"MT!", 5);      // a repeated text
  o_Map.v_Insert(u"zero", 0);
  EXPECT_EQ(sao_Pairs(o_Map),
            (std::vector<st_Pair>{{u"MT!", 1}, {u"ALIGN!", 2}, {u"PARVOL!", 2}, {u"MT!", 5}, {u"zero", 0}}));

  struct st_TextCase
  {
    std::u16string_view o_Text;
    uint32_t n_Number;
    unsigned n_Position;
  };
  // The number alone cannot tell an absent text from one stored with 0: "zero" and "mt!" both
  // answer 0. Only the position, 5 against 0, separates them.
  for (const st_TextCase& o : {st_TextCase{u"MT!", 1, 1}, {u"PARVOL!", 2, 3}, {u"zero", 0, 5}, {u"mt!", 0, 0}})
  {
    EXPECT_EQ(o_Map.n_Get(o.o_Text), o.n_Number);
    EXPECT_EQ(o_Map.n_FindText(o.o_Text), o.n_Position);
  }
  struct st_NumberCase
  {
    uint32_t n_Number;
    const char16_t* qcuz_Text;  // null: absent
  };
  // Number 2 is shared by two texts and answers the one inserted first.
  for (const st_NumberCase& o : {st_NumberCase{2, u"ALIGN!"}, {5, u"MT!"}, {0, u"zero"}, {3, nullptr}})
  {
    const CT_UString* pcco = o_Map.pcco_Get(o.n_Number);
    // A null result becomes "(none)", so that found and absent entries go through the same
    // comparison without reading a null pointer.
    const std::u16string o_Got = pcco ? std::u16string(pcco->o_GetText()) : u"(none)";
    EXPECT_EQ(o_Got, o.qcuz_Text ? o.qcuz_Text : u"(none)") << o.n_Number;
  }
  const CT_CString o_Narrow("ALIGN!");
  EXPECT_EQ(o_Map.n_Get(&o_Narrow), 2u);

  // Removing and replacing keep both look-ups right.
  o_Map.v_RemoveAt(2);
  // With "ALIGN!" gone, "PARVOL!" is the first text left for number 2, and the entry with number 5
  // moves from position 4 to 3. The index must follow both changes.
  EXPECT_EQ(*o_Map.pcco_Get(2), u"PARVOL!");
  EXPECT_EQ(o_Map.n_FindNumber(5), 3u);
  // Only the text at position 1 changes and its number 1 stays. "MT!" is then found at its later
  // entry, which has number 5.
  o_Map.v_SetTextAt(1, u"first");
  EXPECT_EQ(o_Map.n_Get(u"MT!"), 5u);
  EXPECT_EQ(*o_Map.pcco_Get(1), u"first");
  // Positions 0 and 9 lie outside the map and are ignored, so only the one earlier removal counts
  // and four entries are left.
  o_Map.v_RemoveAt(0);
  o_Map.v_RemoveAt(9);
  EXPECT_EQ(o_Map.n_GetCount(), 4u);
  EXPECT_TRUE(o_Map.b_IsValid());
  EXPECT_EQ(o_Map.pcco_GetTextAt(5), nullptr);
  EXPECT_EQ(o_Map.n_GetNumberAt(5), 0u);

  o_Map.v_Set(8);
  EXPECT_TRUE(o_Map.b_IsEmpty());
  EXPECT_EQ(o_Map.pcco_Get(2), nullptr);
}

TEST_F(StringMaps, NumberMapImageBytes)
{
  // The worked example of the format description.
  CT_StringNumberMap o_Map;
  o_Map.v_Insert(u"ab", 0x00010002);
  o_Map.v_Insert(u"", 7);
  CT_Buffer o_Image;
  o_Map.v_Map2Buffer(&o_Image);
  // Numbers are stored low byte first. The 16-byte header has the magic, a 2-byte version, 2 bytes
  // of flags, the entry count and the data size. Each entry has its number, its length in units,
  // the units and a 2-byte terminator. So "ab" takes 4 + 4 + 4 + 2 = 14 bytes and the empty text
  // 10, which gives the data size 24.
  const std::vector<unsigned char> ab_Expected = {
    'Q', 'X', 'N', 'M', 1, 0, 0, 0, 2,   0, 0,   0, 24, 0, 0, 0,  // header
    2,   0,   1,   0,   2, 0, 0, 0, 'a', 0, 'b', 0, 0,  0,        // "ab" -> 0x10002
    7,   0,   0,   0,   0, 0, 0, 0, 0,   0,                       // "" -> 7
  };
  EXPECT_EQ(sab_Bytes(o_Image), ab_Expected);
}

TEST_F(StringMaps, NumberMapImageRoundTrips)
{
  // The third case holds what a careless format would lose: a NUL inside a text, a surrogate
  // without its partner, the largest number, and two equal pairs that must both come back.
  std::vector<std::vector<st_Pair>> aao_Cases = {
    {},
    {{u"pass1\npass2\n", 0x00030002}},
    {{std::u16string(u"nul\0in", 6), 0}, {u"\xD800 lone", 0xFFFFFFFF}, {u"", 1}, {u"", 1}},
  };
  std::vector<st_Pair> ao_Many;
  // Texts repeat here while the numbers are all different: steps 1 and 521 both give "b", and
  // every multiple of 40 gives the empty text. This tests first-match look-up on a larger map.
  for (uint32_t n = 0; n < 3000; ++n)
    ao_Many.push_back({std::u16string(n % 40, static_cast<char16_t>(u'a' + n % 26)), n * 7919});
  aao_Cases.push_back(ao_Many);

  for (const std::vector<st_Pair>& ao_Pairs : aao_Cases)
  {
    SCOPED_TRACE(ao_Pairs.size());
    CT_StringNumberMap o_Map;
    for (const st_Pair& o : ao_Pairs)
      o_Map.v_Insert(o.o_Text, o.n_Number);
    CT_Buffer o_Image;
    o_Map.v_Map2Buffer(&o_Image);

    CT_StringNumberMap o_Read;
    // This entry must vanish, because reading with flags 0 replaces the contents.
    o_Read.v_Insert(u"replaced", 3);
    o_Read.v_Buffer2Map(&o_Image, 0);
    ASSERT_FALSE(o_Errors.b_IsPending());
    EXPECT_EQ(sao_Pairs(o_Read), ao_Pairs);
    for (const st_Pair& o : ao_Pairs)
    {
      // Equal pairs alone would not show a wrong index, so the first position of every text and
      // number is compared with the source map as well.
      EXPECT_EQ(o_Read.n_FindText(o.o_Text), o_Map.n_FindText(o.o_Text));
      EXPECT_EQ(o_Read.n_FindNumber(o.n_Number), o_Map.n_FindNumber(o.n_Number));
    }
  }
}

TEST_F(StringMaps, NumberMapAppendsAndTakesAnEmptyBuffer)
{
  CT_StringNumberMap o_Source;
  o_Source.v_Insert(u"b", 2);
  CT_Buffer o_Image;
  o_Source.v_Map2Buffer(&o_Image);

  CT_StringNumberMap o_Map;
  o_Map.v_Insert(u"a", 1);
  o_Map.v_Buffer2Map(&o_Image, CT_StringNumberMap::sn_Append);
  EXPECT_EQ(sao_Pairs(o_Map), (std::vector<st_Pair>{{u"a", 1}, {u"b", 2}}));

  const CT_Buffer o_Empty;
  // An empty buffer stands for no entries and is not an error: appending it changes nothing, while
  // reading null without the append flag empties the map.
  o_Map.v_Buffer2Map(&o_Empty, CT_StringNumberMap::sn_Append);
  EXPECT_EQ(o_Map.n_GetCount(), 2u);
  o_Map.v_Buffer2Map(nullptr, 0);
  EXPECT_TRUE(o_Map.b_IsEmpty());
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(StringMaps, NumberMapRefusesDamagedImages)
{
  CT_StringNumberMap o_Good;
  o_Good.v_Insert(u"ab", 1);
  o_Good.v_Insert(u"c", 2);
  CT_Buffer o_GoodImage;
  o_Good.v_Map2Buffer(&o_GoodImage);
  const std::vector<unsigned char> ab_Good = sab_Bytes(o_GoodImage);
  // The offsets patched below rest on this layout: a 16-byte header, 14 bytes for "ab" and 12 for
  // "c". The first entry's number is at 16, its length at 20, its text at 24 and its terminator at
  // 28.
  ASSERT_EQ(ab_Good.size(), 16u + 14 + 12);

  struct st_Case
  {
    const char* qccz_Name;
    std::vector<unsigned char> ab_Image;
  };
  // Overwrites bytes in a fresh copy of the good image, so each case has exactly one kind of
  // damage. The bytes put in must fit inside the image, since the copy does not grow it.
  auto ab_With = [&](size_t n_Offset, std::vector<unsigned char> ab_Put) {
    std::vector<unsigned char> ab = ab_Good;
    std::copy(ab_Put.begin(), ab_Put.end(), ab.begin() + static_cast<ptrdiff_t>(n_Offset));
    return ab;
  };
  std::vector<unsigned char> ab_Trailing = ab_Good;
  ab_Trailing.push_back(0);
  ab_Trailing[12] = 27;  // data size matches, the byte is still extra
  // A length of 9 needs 20 bytes from offset 24 and ends at 44, past the 42 present. A length of 1
  // puts the terminator where "b" is. The huge length, 0x7FFFFFFF, plus the terminator makes 2^32
  // bytes, which is 0 in 32-bit arithmetic, so a size check that wraps would let it through.
  const st_Case ao_Cases[] = {
    {"shorter than a header", {'Q', 'X', 'N', 'M', 1, 0}},
    {"wrong magic", ab_With(0, {'Q', 'X', 'C', 'L'})},
    {"newer version", ab_With(4, {2, 0})},
    {"unknown flags", ab_With(6, {1, 0})},
    {"data size too small", ab_With(12, {25})},
    {"one entry more", ab_With(8, {3})},
    {"one entry fewer", ab_With(8, {1})},
    {"huge count", ab_With(8, {0xFF, 0xFF, 0xFF, 0xFF})},
    {"length past the end", ab_With(20, {9})},
    {"length shorter", ab_With(20, {1})},
    {"huge length", ab_With(20, {0xFF, 0xFF, 0xFF, 0x7F})},
    {"missing terminator", ab_With(28, {'x'})},
    {"trailing byte", ab_Trailing},
  };

  CT_StringNumberMap o_Map;
  o_Map.v_Insert(u"kept", 42);
  for (const st_Case& o_Case : ao_Cases)
  {
    SCOPED_TRACE(o_Case.qccz_Name);
    const CT_Buffer o_Image = so_Image(o_Case.ab_Image);
    o_Map.v_Buffer2Map(&o_Image, 0);
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u);
    o_Errors.v_ClearError();
    // A refused image must leave the map whole, even when its first entry was readable and the
    // damage came later.
    EXPECT_EQ(sao_Pairs(o_Map), (std::vector<st_Pair>{{u"kept", 42}}));
  }

  // Every cut of a good image is refused too.
  for (size_t n = 1; n < ab_Good.size(); ++n)
  {
    // The cuts start at one byte because an empty buffer is valid input. They are read in append
    // mode, where entries taken before the damage was noticed would show up in the count below.
    const CT_Buffer o_Cut(ab_Good.data(), static_cast<unsigned>(n));
    o_Map.v_Buffer2Map(&o_Cut, CT_StringNumberMap::sn_Append);
    ASSERT_EQ(o_Errors.n_GetErrorCode(), 13u) << n;
    o_Errors.v_ClearError();
  }
  EXPECT_EQ(o_Map.n_GetCount(), 1u);

  // Unknown flags are refused before the image is read.
  o_Map.v_Buffer2Map(&o_GoodImage, 2);
  // The image itself is the good one, so the error can only come from the flags argument.
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 13u);
  EXPECT_EQ(o_Map.n_GetCount(), 1u);
}

// ---- CT_StringStringMap

TEST_F(StringMaps, StringStringMapKeysAreUnique)
{
  CT_StringStringMap o_Map(4);
  EXPECT_EQ(o_Map.pcco_Get(u"Helv"), nullptr);
  o_Map.v_Insert(u"Helv", u"Arial");
  o_Map.v_Insert(u"Tms Rmn", u"Times New Roman");
  o_Map.v_Insert(u"Helv", u"Helvetica");  // a new value, same place
  EXPECT_EQ(o_Map.n_GetCount(), 2u);
  EXPECT_EQ(*o_Map.pcco_Get(u"Helv"), u"Helvetica");
  EXPECT_EQ(*o_Map.pcco_GetKeyAt(1), u"Helv");
  EXPECT_EQ(*o_Map.pcco_GetValueAt(2), u"Times New Roman");
  EXPECT_EQ(o_Map.pcco_GetKeyAt(3), nullptr);
  EXPECT_EQ(o_Map.pcco_Get(u"helv"), nullptr);

  // An 8-bit key must meet the UTF-16 key already held, so this insertion replaces the value and
  // adds no second entry.
  const CT_CString o_Key("Tms Rmn");
  const CT_CString o_Value("Times");
  o_Map.v_Insert(&o_Key, &o_Value);
  EXPECT_EQ(*o_Map.pcco_Get(&o_Key), u"Times");

  EXPECT_TRUE(o_Map.b_Remove(u"Helv"));
  EXPECT_FALSE(o_Map.b_Remove(u"Helv"));
  EXPECT_EQ(o_Map.pcco_Get(u"Helv"), nullptr);
  EXPECT_EQ(*o_Map.pcco_Get(u"Tms Rmn"), u"Times");
  // Removing the first key moves the second one to position 1, and it must still be found by its
  // text.
  EXPECT_EQ(*o_Map.pcco_GetKeyAt(1), u"Tms Rmn");
  EXPECT_TRUE(o_Map.b_IsValid());

  o_Map.v_Set(4);
  EXPECT_TRUE(o_Map.b_IsEmpty());
}

// ---- CT_PositionIndex

// The index's own check over a small key array: a sound index passes; an
// entry added under a wrong hash, an entry never added, and a later
// duplicate recorded in place of the first are each caught.
TEST(PositionIndex, ValidityCheckCatchesAWrongIndex)
{
  const std::vector<uint32_t> an_Keys = {7, 3, 7, 12};  // positions 1..4
  // Positions start at 1 and the array at 0, hence n - 1. The unsigned product may wrap, which is
  // well defined and gives the same hash for the same key.
  const auto n_HashAt = [&](uint32_t n) { return an_Keys[n - 1] * 2654435761u; };
  const auto b_Same = [&](uint32_t a, uint32_t b) { return an_Keys[a - 1] == an_Keys[b - 1]; };
  // Builds an index with at most one chosen fault and returns the verdict of its own check.
  // Positions start at 1, so 0 for n_Skip or n_BadHash matches none and leaves that fault out.
  // b_LaterFirst adds position 3 before position 1; both have key 7, so the later one is recorded.
  const auto o_Build = [&](uint32_t n_Skip, uint32_t n_BadHash, bool b_LaterFirst) {
    CT_PositionIndex o_Index;
    for (uint32_t n = 1; n <= an_Keys.size(); ++n)
    {
      const uint32_t n_Position = b_LaterFirst && n <= 3 ? 4 - n : n;  // 3, 2, 1, 4
      if (n_Position != n_Skip)
        o_Index.n_Add(n_HashAt(n_Position) + (n_Position == n_BadHash), n_Position,
                      [&](uint32_t m) { return b_Same(m, n_Position); });
    }
    // The check gets the true hashes and key comparison again, so it can notice where the stored
    // entries differ from them.
    return o_Index.b_IsValid(static_cast<uint32_t>(an_Keys.size()), n_HashAt, b_Same);
  };
  EXPECT_TRUE(o_Build(0, 0, false));
  EXPECT_FALSE(o_Build(0, 2, false)) << "wrong hash";
  // Position 4 has the only key 12, so no duplicate can stand in for the missing entry.
  EXPECT_FALSE(o_Build(4, 0, false)) << "entry missing";
  EXPECT_FALSE(o_Build(0, 0, true)) << "a later duplicate stands for the first";
}

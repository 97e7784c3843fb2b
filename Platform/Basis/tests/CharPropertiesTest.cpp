// The frozen character tables against ICU over the whole BMP, plus hand-picked
// cases that pin the documented decisions.
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
using CP = CT_CharProperties;
using CM = CT_CharMappings;

// Pads to at least four hex digits, so 0x41 gives "U+0041". The largest uint32_t needs eight
// digits, which with "U+" and the terminator makes 11 of the 16 bytes. Mismatches also prints
// category and block numbers through this, so a category 5 shows as "U+0005".
std::string Hex(uint32_t n)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", n);
  return buffer;
}

// Collects the mismatches of one table: all are counted, the first few shown.
class Mismatches
{
public:
  explicit Mismatches(std::string what) : m_what(std::move(what)) {}
  // Takes enum values as well as units, since both convert to uint32_t. Nothing fails here: a
  // difference is only recorded, and the test fails when Expect runs.
  void Check(char16_t u, uint32_t ours, uint32_t expected) { Note(u, ours == expected, Hex(ours), Hex(expected)); }
  void CheckBool(char16_t u, bool ours, bool expected)
  {
    Note(u, ours == expected, ours ? "true" : "false", expected ? "true" : "false");
  }
  // Must be called once the loop is over, because it is the only place where the recorded
  // differences become a test failure. Reporting once per table keeps a broken table from printing
  // up to 65536 failures.
  void Expect() const { EXPECT_EQ(m_count, 0) << m_what << " differs from ICU 72:" << m_shown; }

private:
  void Note(char16_t u, bool equal, const std::string& ours, const std::string& expected)
  {
    // The count has to stay behind the equality test, so that only differences advance it, and it
    // goes on after the fifth. With 300 differences the message shows five of them and the failed
    // comparison shows 300.
    if (!equal && ++m_count <= 5)
      m_shown += "\n  " + Hex(u) + ": ours " + ours + ", ICU " + expected;
  }

  std::string m_what, m_shown;
  int m_count = 0;
};

// Runs the whole-BMP comparisons only with the ICU the tables were made from.
class CharTablesVsIcu : public testing::Test
{
protected:
  // A skip in SetUp keeps the test body from running. Only the TEST_F cases on this fixture depend
  // on the ICU version; the hand-picked cases are plain TESTs and run with any ICU.
  void SetUp() override
  {
    UVersionInfo version;
    u_getVersion(version);
    if (version[0] != 72)
      GTEST_SKIP() << "the frozen tables come from ICU 72";
  }
};

// Translates by name instead of casting, so neither enum's numbering matters and the two may
// differ in order.
CP::et_UnicodeProperty IcuCategory(char16_t u)
{
  switch (u_charType(u))
  {
  case U_NON_SPACING_MARK:
    return CP::es_Mn;
  case U_COMBINING_SPACING_MARK:
    return CP::es_Mc;
  case U_ENCLOSING_MARK:
    return CP::es_Me;
  case U_DECIMAL_DIGIT_NUMBER:
    return CP::es_Nd;
  case U_LETTER_NUMBER:
    return CP::es_Nl;
  case U_OTHER_NUMBER:
    return CP::es_No;
  case U_SPACE_SEPARATOR:
    return CP::es_Zs;
  case U_LINE_SEPARATOR:
    return CP::es_Zl;
  case U_PARAGRAPH_SEPARATOR:
    return CP::es_Zp;
  case U_CONTROL_CHAR:
    return CP::es_Cc;
  case U_FORMAT_CHAR:
    return CP::es_Cf;
  case U_SURROGATE:
    return CP::es_Cs;
  case U_PRIVATE_USE_CHAR:
    return CP::es_Co;
  case U_UNASSIGNED:
    return CP::es_Cn;
  case U_UPPERCASE_LETTER:
    return CP::es_Lu;
  case U_LOWERCASE_LETTER:
    return CP::es_Ll;
  case U_TITLECASE_LETTER:
    return CP::es_Lt;
  case U_MODIFIER_LETTER:
    return CP::es_Lm;
  case U_OTHER_LETTER:
    return CP::es_Lo;
  case U_CONNECTOR_PUNCTUATION:
    return CP::es_Pc;
  case U_DASH_PUNCTUATION:
    return CP::es_Pd;
  // There is no separate value for initial and final quotes: they join the opening and closing
  // punctuation, so « is expected as es_Ps and » as es_Pe.
  case U_START_PUNCTUATION:
  case U_INITIAL_PUNCTUATION:
    return CP::es_Ps;
  case U_END_PUNCTUATION:
  case U_FINAL_PUNCTUATION:
    return CP::es_Pe;
  case U_OTHER_PUNCTUATION:
    return CP::es_Po;
  case U_MATH_SYMBOL:
    return CP::es_Sm;
  case U_CURRENCY_SYMBOL:
    return CP::es_Sc;
  case U_MODIFIER_SYMBOL:
    return CP::es_Sk;
  case U_OTHER_SYMBOL:
    return CP::es_So;
  // Reached only if ICU reports a category that the cases above don't know. The failure is
  // recorded without stopping the loop, and es_Cn merely gives the caller a value to go on with.
  default:
    ADD_FAILURE() << "unknown ICU category for " << Hex(u);
    return CP::es_Cn;
  }
}

TEST_F(CharTablesVsIcu, GeneralCategory)
{
  Mismatches o_Errors("general category");
  // The counter is wider than char16_t on purpose: a 16-bit counter would wrap from 0xFFFF to 0
  // and the loop would never end.
  for (uint32_t n = 0; n <= 0xFFFF; ++n)
  {
    char16_t u = static_cast<char16_t>(n);
    o_Errors.Check(u, CP::seo_GetUnicodeProperty(u), IcuCategory(u));
  }
  o_Errors.Expect();
}

// U_GET_GC_MASK turns the unit's category into a single bit, so one AND can ask for several
// categories together. U_GC_N_MASK, for example, covers decimal digits, letter numbers and other
// numbers.
bool IcuInCategories(char16_t u, uint32_t n_GcMask)
{
  return (U_GET_GC_MASK(u) & n_GcMask) != 0;
}

// Each test with its definition in ICU's terms (see CharProperties.h).
struct st_PropertyTest
{
  const char* qccz_Name;
  bool (*pf_Ours)(char16_t);
  std::function<bool(char16_t)> o_Icu;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<st_PropertyTest>& PropertyTests()
{
  // Close pairs differ in small ways that a change must keep. AlNum takes every number category,
  // AlDig only decimal digits, so ² passes the first and fails the second. Blank is 9 to 13 plus
  // the space separators, while Space is ICU's white space, so U+0085 is a Space but no Blank.
  // sb_IsVowel has no row here; CharProperties.HandPickedCases tests it.
  static const std::vector<st_PropertyTest> ao_Tests = {
    {"Alpha", &CP::sb_IsAlpha, [](char16_t u) { return u_isUAlphabetic(u) != 0; }},
    {"Digit", &CP::sb_IsDigit, [](char16_t u) { return u_charType(u) == U_DECIMAL_DIGIT_NUMBER; }},
    {"XDigit", &CP::sb_IsXDigit, [](char16_t u) { return u_hasBinaryProperty(u, UCHAR_HEX_DIGIT) != 0; }},
    {"AlNum", &CP::sb_IsAlNum, [](char16_t u) { return u_isUAlphabetic(u) || IcuInCategories(u, U_GC_N_MASK); }},
    {"AlDig", &CP::sb_IsAlDig, [](char16_t u) { return u_isUAlphabetic(u) || IcuInCategories(u, U_GC_ND_MASK); }},
    {"Upper", &CP::sb_IsUpper, [](char16_t u) { return u_isUUppercase(u) != 0; }},
    {"Lower", &CP::sb_IsLower, [](char16_t u) { return u_isULowercase(u) != 0; }},
    {"Blank", &CP::sb_IsBlank, [](char16_t u) { return (u >= 9 && u <= 13) || IcuInCategories(u, U_GC_ZS_MASK); }},
    {"Space", &CP::sb_IsSpace, [](char16_t u) { return u_isUWhiteSpace(u) != 0; }},
    {"Punct", &CP::sb_IsPunct, [](char16_t u) { return u_ispunct(u) != 0; }},
    {"Cntrl", &CP::sb_IsCntrl, [](char16_t u) { return u_charType(u) == U_CONTROL_CHAR; }},
    {"Graph", &CP::sb_IsGraph, [](char16_t u) { return u_hasBinaryProperty(u, UCHAR_POSIX_GRAPH) != 0; }},
    {"Print", &CP::sb_IsPrint, [](char16_t u) { return u_hasBinaryProperty(u, UCHAR_POSIX_PRINT) != 0; }},
  };
  return ao_Tests;
}

TEST_F(CharTablesVsIcu, PropertyTests)
{
  for (const st_PropertyTest& o_Test : PropertyTests())
  {
    // A fresh collector for each property gives each its own count and its own five examples.
    Mismatches o_Errors(std::string("sb_Is") + o_Test.qccz_Name);
    for (uint32_t n = 0; n <= 0xFFFF; ++n)
    {
      char16_t u = static_cast<char16_t>(n);
      o_Errors.CheckBool(u, o_Test.pf_Ours(u), o_Test.o_Icu(u));
    }
    o_Errors.Expect();
  }
}

// Relies on our block enum being numbered from 1 in code point order, with 0 for units outside
// every block. Basic Latin is met first and gets 1, Latin-1 Supplement begins at U+0080 and gets
// 2, and so on upwards.
TEST_F(CharTablesVsIcu, BlocksInCodePointOrder)
{
  // ICU's block codes are not in code point order; number them by first appearance.
  std::vector<int> an_Ordinal(UBLOCK_COUNT, 0);
  int n_Next = 0;
  Mismatches o_Errors("block");
  for (uint32_t n = 0; n <= 0xFFFF; ++n)
  {
    char16_t u = static_cast<char16_t>(n);
    int n_Code = ublock_getCode(u);
    // A 0 in the list means "not numbered yet", so later units of a block reuse its number.
    // UBLOCK_NO_BLOCK is kept out so that its slot stays 0; otherwise the first gap would take a
    // number and shift each block after it.
    if (n_Code != UBLOCK_NO_BLOCK && an_Ordinal[static_cast<size_t>(n_Code)] == 0)
      an_Ordinal[static_cast<size_t>(n_Code)] = ++n_Next;
    o_Errors.Check(u, CP::seo_GetUnicodeBlock(u), static_cast<uint32_t>(an_Ordinal[static_cast<size_t>(n_Code)]));
  }
  o_Errors.Expect();
  // Specials is the last block of the BMP, so its number must equal the number of blocks met. This
  // catches an enum that goes on counting differently from ICU.
  EXPECT_EQ(n_Next, CP::es_BlockSpecials);
}

TEST_F(CharTablesVsIcu, CaseMappings)
{
  Mismatches o_Lower("su_ToLower"), o_Upper("su_ToUpper");
  for (uint32_t n = 0; n <= 0xFFFF; ++n)
  {
    char16_t u = static_cast<char16_t>(n);
    UChar32 c_Lower = u_tolower(u), c_Upper = u_toupper(u);
    // The mapping functions return one char16_t, so a result beyond U+FFFF could not be expressed;
    // the unit is then expected to map to itself. u_tolower and u_toupper are ICU's one-to-one
    // mappings, which is why ß has no upper case here.
    o_Lower.Check(u, CM::su_ToLower(u), c_Lower <= 0xFFFF ? static_cast<uint32_t>(c_Lower) : n);
    o_Upper.Check(u, CM::su_ToUpper(u), c_Upper <= 0xFFFF ? static_cast<uint32_t>(c_Upper) : n);
  }
  o_Lower.Expect();
  o_Upper.Expect();
}

// The unit's normalisation by `pco_Normalizer`.
std::u16string Normalized(const UNormalizer2* pco_Normalizer, char16_t u)
{
  // Enough for one BMP unit: the longest compatibility decomposition, that of U+FDFA, has 18
  // units. A longer result would set an error status and fail the check below.
  UChar au_Result[32];
  UErrorCode n_Status = U_ZERO_ERROR;
  int32_t n_Length = unorm2_normalize(pco_Normalizer, &u, 1, au_Result, 32, &n_Status);
  EXPECT_TRUE(U_SUCCESS(n_Status)) << Hex(u);
  // On an overflow ICU returns the length it would have needed, which may exceed the array, so a
  // failed call yields an empty string instead. Both callers cope with that: one tests for empty,
  // the other accepts only a length of 1.
  return std::u16string(au_Result, static_cast<size_t>(U_SUCCESS(n_Status) ? n_Length : 0));
}

bool IsSurrogate(char16_t u)
{
  return u >= 0xD800 && u <= 0xDFFF;
}

// Builds the expected base from the full NFD form: its first unit if that is a letter, else the
// unit itself. U+01FB decomposes to a, ring and acute, so its base is plain a, with both marks
// gone in one step.
TEST_F(CharTablesVsIcu, BaseIsFirstLetterOfCanonicalDecomposition)
{
  UErrorCode n_Status = U_ZERO_ERROR;
  // The normalizer is a shared instance that ICU owns, so it must not be closed here.
  const UNormalizer2* pco_Nfd = unorm2_getNFDInstance(&n_Status);
  ASSERT_TRUE(U_SUCCESS(n_Status));
  Mismatches o_Errors("su_ToBase");
  for (uint32_t n = 0; n <= 0xFFFF; ++n)
  {
    char16_t u = static_cast<char16_t>(n);
    uint32_t n_Expected = n;
    // NFD splits syllables too: U+AC00 becomes U+1100 and U+1161. Without this exception the
    // leading jamo, itself a letter, would be expected as the base.
    bool b_HangulSyllable = n >= 0xAC00 && n <= 0xD7A3;
    if (!IsSurrogate(u) && !b_HangulSyllable)
    {
      std::u16string o_Decomposed = Normalized(pco_Nfd, u);
      // A first unit that is a surrogate means the decomposition starts beyond the BMP. Half a
      // pair is no usable base, so the unit is then expected unchanged.
      if (!o_Decomposed.empty() && !IsSurrogate(o_Decomposed[0]) && u_isalpha(o_Decomposed[0]))
        n_Expected = o_Decomposed[0];
    }
    o_Errors.Check(u, CM::su_ToBase(u), n_Expected);
  }
  o_Errors.Expect();
}

// Below U+F900 only the ideographic space changes. From there up the expected value is the NFKC
// form if it is one unit, else the one-step decomposition if that is one unit, else the unit
// itself.
TEST_F(CharTablesVsIcu, FoldCZoneIsSingleUnitCompatibilityForm)
{
  UErrorCode n_Status = U_ZERO_ERROR;
  const UNormalizer2* pco_Nfkc = unorm2_getNFKCInstance(&n_Status);
  const UNormalizer2* pco_Nfkd = unorm2_getNFKDInstance(&n_Status);
  // One check covers both normalizers, because an ICU call that is handed a failed status returns
  // at once and leaves the failure in place.
  ASSERT_TRUE(U_SUCCESS(n_Status));
  Mismatches o_Errors("su_FoldCZone");
  for (uint32_t n = 0; n <= 0xFFFF; ++n)
  {
    char16_t u = static_cast<char16_t>(n);
    uint32_t n_Expected = n == 0x3000 ? 0x20 : n;
    if (n >= 0xF900)
    {
      std::u16string o_Composed = Normalized(pco_Nfkc, u);
      UChar au_Raw[32];
      // Must be reset for each unit: a failure left from an earlier round would make the next ICU
      // call do nothing.
      n_Status = U_ZERO_ERROR;
      // The raw form stops after a single step, where NFKC goes on to the end. U+FFE3 gives U+00AF
      // here, but space plus U+0304 in NFKC. For a unit without a decomposition the length is
      // negative, so the test for 1 below also rejects that case.
      int32_t n_RawLength = unorm2_getRawDecomposition(pco_Nfkd, u, au_Raw, 32, &n_Status);
      if (o_Composed.size() == 1 && !IsSurrogate(o_Composed[0]))
        n_Expected = o_Composed[0];
      else if (U_SUCCESS(n_Status) && n_RawLength == 1 && !IsSurrogate(au_Raw[0]))
        n_Expected = au_Raw[0];
    }
    o_Errors.Check(u, CM::su_FoldCZone(u), n_Expected);
  }
  o_Errors.Expect();
}

TEST(CharMappings, HandPickedCases)
{
  struct st_Case
  {
    char16_t u, u_Lower, u_Upper, u_Base, u_Fold;
  };
  // Each column is a separate mapping of u, not a chain. U+212B shows why that matters: it lowers
  // to å but is its own upper case, so lowering and then raising it would not lead back to it.
  const st_Case ao_Cases[] = {
    {u'A', u'a', u'A', u'A', u'A'},
    {u'é', u'é', u'É', u'e', u'é'},
    {u'É', u'é', u'É', u'E', u'É'},
    {u'ǻ', u'ǻ', u'Ǻ', u'a', u'ǻ'},
    {u'\u212B', u'å', u'\u212B', u'A', u'\u212B'},  // ANGSTROM SIGN
    {u'ß', u'ß', u'ß', u'ß', u'ß'},                 // upper case "SS" is two units
    {u'ẞ', u'ß', u'ẞ', u'ẞ', u'ẞ'},
    {u'Σ', u'σ', u'Σ', u'Σ', u'Σ'},
    {u'σ', u'σ', u'Σ', u'σ', u'σ'},
    {u'ς', u'ς', u'Σ', u'ς', u'ς'},
    {u'İ', u'i', u'İ', u'I', u'İ'},
    {u'ı', u'ı', u'I', u'ı', u'ı'},
    {u'ø', u'ø', u'Ø', u'ø', u'ø'},       // no decomposition: keeps its stroke
    {u'ﬁ', u'ﬁ', u'ﬁ', u'ﬁ', u'ﬁ'},       // a ligature is not folded to two units
    {u'가', u'가', u'가', u'가', u'가'},  // Hangul syllables are not reduced to jamo
    {u'が', u'が', u'が', u'か', u'が'},
    {u'≠', u'≠', u'≠', u'≠', u'≠'},  // decomposes to '=' + mark: not a letter
    {u'\u00A0', u'\u00A0', u'\u00A0', u'\u00A0', u'\u00A0'},
    {u'\u3000', u'\u3000', u'\u3000', u'\u3000', u' '},
    {u'Ａ', u'ａ', u'Ａ', u'Ａ', u'A'},
    {u'～', u'～', u'～', u'～', u'~'},  // U+FF5E, last of full-width ASCII
    {u'ｶ', u'ｶ', u'ｶ', u'ｶ', u'カ'},
    {u'ﾞ', u'ﾞ', u'ﾞ', u'ﾞ', u'\u3099'},
    {u'￣', u'￣', u'￣', u'￣', u'¯'},  // U+FFE3: NFKC has two units, the width form one
    {u'\uF900', u'\uF900', u'\uF900', u'\u8C48', u'\u8C48'},
    {char16_t{0xD800}, char16_t{0xD800}, char16_t{0xD800}, char16_t{0xD800}, char16_t{0xD800}},
    {u'\uFFFF', u'\uFFFF', u'\uFFFF', u'\uFFFF', u'\uFFFF'},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    // Names the unit in each failure below. The comparisons go through Hex so that a failure shows
    // code points, which tell apart characters that look alike.
    SCOPED_TRACE(Hex(o_Case.u));
    EXPECT_EQ(Hex(CM::su_ToLower(o_Case.u)), Hex(o_Case.u_Lower));
    EXPECT_EQ(Hex(CM::su_ToUpper(o_Case.u)), Hex(o_Case.u_Upper));
    EXPECT_EQ(Hex(CM::su_ToBase(o_Case.u)), Hex(o_Case.u_Base));
    EXPECT_EQ(Hex(CM::su_FoldCZone(o_Case.u)), Hex(o_Case.u_Fold));
  }
}

// The steps build on each other: each call works on the text the one before left behind, so
// reordering them changes the expected strings.
TEST(CharMappings, TextFormsMapInPlace)
{
  std::u16string o_Text = u"Ærøskøbing ÉTÉ ΣΟΦΊΑ";
  // SIZE_MAX means "up to the terminator", which std::u16string keeps after its last unit.
  CM::sv_ToLower(o_Text.data(), SIZE_MAX);
  EXPECT_EQ(o_Text, u"ærøskøbing été σοφία");
  CM::sv_ToBase(o_Text.data(), o_Text.size());
  EXPECT_EQ(o_Text, u"ærøskøbing ete σοφια");
  CM::sv_ToUpper(o_Text.data(), 4);  // a length stops early, even before a terminator
  EXPECT_EQ(o_Text, u"ÆRØSkøbing ete σοφια");

  char16_t au_Embedded[] = {u'a', 0, u'b', 0};
  CM::sv_ToUpper(au_Embedded, 3);  // an explicit length passes a 0 unit
  EXPECT_EQ(std::u16string(au_Embedded, 3), std::u16string(u"A\0B", 3));
  // Null text must be ignored with either kind of length. There is nothing to compare: the test
  // passes if both calls return.
  CM::sv_ToLower(nullptr, SIZE_MAX);
  CM::sv_ToBase(nullptr, 5);
}

// One row per hand-picked character: its category and the tests it passes.
enum : uint32_t
{
  // Each bit needs its row in ao_Tests of CharProperties.HandPickedCases; a bit without one would
  // be set in the cases but never checked.
  kAlpha = 1 << 0,
  kDigit = 1 << 1,
  kXDigit = 1 << 2,
  kAlNum = 1 << 3,
  kAlDig = 1 << 4,
  kUpper = 1 << 5,
  kLower = 1 << 6,
  kBlank = 1 << 7,
  kSpace = 1 << 8,
  kPunct = 1 << 9,
  kCntrl = 1 << 10,
  kGraph = 1 << 11,
  kPrint = 1 << 12,
  kVowel = 1 << 13,
  // The tests that every alphabetic character here passes, including the Roman numeral and the
  // Devanagari vowel sign, which are not letters by category.
  kLetter = kAlpha | kAlNum | kAlDig | kGraph | kPrint,
};

TEST(CharProperties, HandPickedCases)
{
  struct st_Case
  {
    char16_t u;
    CP::et_UnicodeProperty eo_Category;
    // The list is complete: a test whose bit is missing must return false, so a new bit means
    // going through all rows.
    uint32_t n_Tests;
  };
  const st_Case ao_Cases[] = {
    {u'A', CP::es_Lu, kLetter | kUpper | kXDigit | kVowel},
    {u'b', CP::es_Ll, kLetter | kLower | kXDigit},
    {u'y', CP::es_Ll, kLetter | kLower | kVowel},
    {u'é', CP::es_Ll, kLetter | kLower | kVowel},
    {u'ß', CP::es_Ll, kLetter | kLower},
    {u'Œ', CP::es_Lu, kLetter | kUpper | kVowel},
    {u'ά', CP::es_Ll, kLetter | kLower | kVowel},
    {u'Ω', CP::es_Lu, kLetter | kUpper | kVowel},
    {u'ё', CP::es_Ll, kLetter | kLower | kVowel},
    {u'Й', CP::es_Lu, kLetter | kUpper},  // a semivowel, though its base is И
    {u'ǅ', CP::es_Lt, kLetter},           // title case: neither upper nor lower
    {u'ª', CP::es_Lo, kLetter | kLower},
    {u'Ⅻ', CP::es_Nl, kLetter | kUpper},  // Roman numeral: alphabetic, has a lower case
    {u'\u093F', CP::es_Mc, kLetter},      // Devanagari vowel sign I lives inside words
    {u'7', CP::es_Nd, kDigit | kXDigit | kAlNum | kAlDig | kGraph | kPrint},
    {u'٣', CP::es_Nd, kDigit | kAlNum | kAlDig | kGraph | kPrint},  // Arabic-Indic three: not hexadecimal
    {u'५', CP::es_Nd, kDigit | kAlNum | kAlDig | kGraph | kPrint},
    {u'７', CP::es_Nd, kDigit | kXDigit | kAlNum | kAlDig | kGraph | kPrint},
    {u'Ａ', CP::es_Lu, kLetter | kUpper | kXDigit},  // full-width: no vowel, not Latin
    {u'²', CP::es_No, kAlNum | kGraph | kPrint},
    {u'½', CP::es_No, kAlNum | kGraph | kPrint},
    {u' ', CP::es_Zs, kBlank | kSpace | kPrint},
    {u'\t', CP::es_Cc, kBlank | kSpace | kCntrl},
    {u'\n', CP::es_Cc, kBlank | kSpace | kCntrl},
    {u'\u00A0', CP::es_Zs, kBlank | kSpace | kPrint},
    {u'\u3000', CP::es_Zs, kBlank | kSpace | kPrint},
    {u'\u0085', CP::es_Cc, kSpace | kCntrl},
    {u'\u2028', CP::es_Zl, kSpace},
    {u'\u2029', CP::es_Zp, kSpace},
    {u'\u200B', CP::es_Cf, kGraph | kPrint},  // zero width space is not white space
    {u'\u0000', CP::es_Cc, kCntrl},
    {u'_', CP::es_Pc, kPunct | kGraph | kPrint},
    {u'-', CP::es_Pd, kPunct | kGraph | kPrint},
    {u'(', CP::es_Ps, kPunct | kGraph | kPrint},
    {u'«', CP::es_Ps, kPunct | kGraph | kPrint},  // initial quote counts as opening
    {u'»', CP::es_Pe, kPunct | kGraph | kPrint},  // final quote counts as closing
    {u'’', CP::es_Pe, kPunct | kGraph | kPrint},
    {u'.', CP::es_Po, kPunct | kGraph | kPrint},
    {u'+', CP::es_Sm, kGraph | kPrint},
    {u'€', CP::es_Sc, kGraph | kPrint},
    {u'^', CP::es_Sk, kGraph | kPrint},
    {u'©', CP::es_So, kGraph | kPrint},
    {u'\u0301', CP::es_Mn, kGraph | kPrint},
    {u'\u20DD', CP::es_Me, kGraph | kPrint},
    {char16_t{0xD800}, CP::es_Cs, 0},
    {char16_t{0xDFFF}, CP::es_Cs, 0},
    {u'\uE000', CP::es_Co, kGraph | kPrint},
    {u'\uFFFF', CP::es_Cn, 0},
  };
  struct st_Test
  {
    uint32_t n_Bit;
    const char* qccz_Name;
    bool (*pf_Test)(char16_t);
  };
  const st_Test ao_Tests[] = {
    {kAlpha, "Alpha", &CP::sb_IsAlpha}, {kDigit, "Digit", &CP::sb_IsDigit}, {kXDigit, "XDigit", &CP::sb_IsXDigit},
    {kAlNum, "AlNum", &CP::sb_IsAlNum}, {kAlDig, "AlDig", &CP::sb_IsAlDig}, {kUpper, "Upper", &CP::sb_IsUpper},
    {kLower, "Lower", &CP::sb_IsLower}, {kBlank, "Blank", &CP::sb_IsBlank}, {kSpace, "Space", &CP::sb_IsSpace},
    {kPunct, "Punct", &CP::sb_IsPunct}, {kCntrl, "Cntrl", &CP::sb_IsCntrl}, {kGraph, "Graph", &CP::sb_IsGraph},
    {kPrint, "Print", &CP::sb_IsPrint}, {kVowel, "Vowel", &CP::sb_IsVowel},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    EXPECT_EQ(CP::seo_GetUnicodeProperty(o_Case.u), o_Case.eo_Category) << Hex(o_Case.u);
    // Every row is run against every test. For 'b' the bits are the five of kLetter plus kLower
    // and kXDigit, so seven tests must return true and the other seven false.
    for (const st_Test& o_Test : ao_Tests)
      EXPECT_EQ(o_Test.pf_Test(o_Case.u), (o_Case.n_Tests & o_Test.n_Bit) != 0)
        << "sb_Is" << o_Test.qccz_Name << "(" << Hex(o_Case.u) << ")";
  }
}

// The script is looked up from the block and not from the character itself. That is why the digit
// 1 counts as Latin and the ideographic full stop as Han.
TEST(CharProperties, BlocksAndScripts)
{
  struct st_Case
  {
    char16_t u;
    CP::et_UnicodeBlock eo_Block;
    CP::et_Script eo_Script;
  };
  const st_Case ao_Cases[] = {
    {u'a', CP::es_BlockBasicLatin, CP::es_Latin},
    {u'1', CP::es_BlockBasicLatin, CP::es_Latin},
    {u'é', CP::es_BlockLatin1Supplement, CP::es_Latin},
    {u'\u0301', CP::es_BlockCombiningDiacriticalMarks, CP::es_Latin},  // a decomposed accent stays in the word
    {u'α', CP::es_BlockGreekAndCoptic, CP::es_Greek},
    {u'я', CP::es_BlockCyrillic, CP::es_Cyrillic},
    {u'א', CP::es_BlockHebrew, CP::es_Hebrew},
    {u'ع', CP::es_BlockArabic, CP::es_Arabic},
    {u'ก', CP::es_BlockThai, CP::es_Thai},
    {u'—', CP::es_BlockGeneralPunctuation, CP::es_Symbol},
    {u'€', CP::es_BlockCurrencySymbols, CP::es_Symbol},
    {u'→', CP::es_BlockArrows, CP::es_Symbol},
    {u'。', CP::es_BlockCJKSymbolsAndPunctuation, CP::es_Han},
    {u'あ', CP::es_BlockHiragana, CP::es_Hiragana},
    {u'ア', CP::es_BlockKatakana, CP::es_Katakana},
    {u'中', CP::es_BlockCJKUnifiedIdeographs, CP::es_Han},
    {u'가', CP::es_BlockHangulSyllables, CP::es_Hangul},
    {u'ᄀ', CP::es_BlockHangulJamo, CP::es_Hangul},
    {char16_t{0xD800}, CP::es_BlockHighSurrogates, CP::es_Surrogate},
    {char16_t{0xDC00}, CP::es_BlockLowSurrogates, CP::es_Surrogate},
    {u'\uE000', CP::es_BlockPrivateUseArea, CP::es_Symbol},
    {u'ﬁ', CP::es_BlockAlphabeticPresentationForms, CP::es_Latin},
    {u'ｱ', CP::es_BlockHalfwidthAndFullwidthForms, CP::es_Katakana},
    {u'\uFFFF', CP::es_BlockSpecials, CP::es_Symbol},
    {u'\u2FE0', CP::es_NoBlock, CP::es_NoScript},  // a gap between two blocks
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    EXPECT_EQ(CP::seo_GetUnicodeBlock(o_Case.u), o_Case.eo_Block) << Hex(o_Case.u);
    EXPECT_EQ(CP::seo_GetScript(CP::seo_GetUnicodeBlock(o_Case.u)), o_Case.eo_Script) << Hex(o_Case.u);
  }
  // These pin enum values as numbers, so inserting a block or script ahead of them fails here even
  // if every lookup still agrees.
  EXPECT_EQ(CP::es_BlockBasicLatin, 1);
  EXPECT_EQ(CP::es_Symbol, 6);
  // A block number one past the last must give es_NoScript.
  EXPECT_EQ(CP::seo_GetScript(static_cast<CP::et_UnicodeBlock>(CP::es_BlockSpecials + 1)), CP::es_NoScript);
}

TEST(CharProperties, SequenceOf)
{
  struct st_Case
  {
    const char16_t* qcu_Text;
    size_t n_Length;
    bool (*pf_Test)(char16_t);
    bool b_Expected;
  };
  // The row with the embedded 0 expects false because the 0 and the c both fail the test; stopping
  // at the 0 would leave "AB" and give true. A null text or a null test also gives false.
  const st_Case ao_Cases[] = {
    {u"ÉTÉ", SIZE_MAX, &CP::sb_IsUpper, true}, {u"ÉtÉ", SIZE_MAX, &CP::sb_IsUpper, false},
    {u"ÉtÉ", 1, &CP::sb_IsUpper, true},       // only the given length counts
    {u"AB\0c", 4, &CP::sb_IsUpper, false},    // an explicit length runs past a 0 unit
    {u"", SIZE_MAX, &CP::sb_IsUpper, false},  // empty texts are no sequence
    {u"ABC", 0, &CP::sb_IsUpper, false},       {nullptr, SIZE_MAX, &CP::sb_IsUpper, false},
    {u"ABC", SIZE_MAX, nullptr, false},        {u"٠١٢", SIZE_MAX, &CP::sb_IsDigit, true},
  };
  // The message may not build a string from a null text, hence its check. The size it prints stops
  // at the first 0 unit, so the row with the embedded 0 reports 2.
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(CP::sb_IsSequenceOf(o_Case.qcu_Text, o_Case.n_Length, o_Case.pf_Test), o_Case.b_Expected)
      << (o_Case.qcu_Text ? std::u16string(o_Case.qcu_Text).size() : 0) << " units, length " << o_Case.n_Length;
}
}  // namespace

/*
 * Checks the conversions of CT_CodePage between code page bytes and UTF-16, partly against literal
 * values and partly against ICU converters opened by name. Successful conversions usually pass
 * through s_Decode and s_Encode, which also check the return value, while CT_Icu supplies the
 * reference results. The system pages and the pending error outlive a single call, so the fixture
 * puts both back after each test. Tests that expect a refusal call CT_CodePage directly and clear
 * the error before the next call. The last two tests run conversions on several threads at once
 * and during a thread's exit.
 */
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/CodePage.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// Bound once at program start by dereferencing the static pointer, so that pointer must be set
// before this file's statics are initialized.
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

class CodePage : public ::testing::Test
{
protected:
  void SetUp() override { o_Errors.v_ClearError(); }
  void TearDown() override
  {
    // Two tests change the system pages, which stay changed until set again. 1252 and 437 are the
    // values SystemPagesResolveAndCanBeSet expects to find at its start, whatever ran before it.
    CT_CodePage::sv_SetSystemAnsi(1252);
    CT_CodePage::sv_SetSystemOem(437);
    o_Errors.v_ClearError();
  }
};

std::u16string s_Decode(uint32_t n_CodePage, const std::string& o_Bytes)
{
  std::u16string o_Out;
  // The size is passed explicitly, so zero bytes inside o_Bytes are converted too. EXPECT is used
  // because the fatal ASSERT macros need a function that returns void.
  EXPECT_TRUE(CT_CodePage::sb_ToUnicode(n_CodePage, o_Bytes.data(), o_Bytes.size(), o_Out)) << n_CodePage;
  return o_Out;
}

std::string s_Encode(uint32_t n_CodePage, const std::u16string& o_Text, bool* pb_UsedDefault = nullptr)
{
  std::string o_Out;
  // The conversion appends, so o_Out must start empty for the result to be this text's bytes
  // alone. A caller that has no interest in the flag leaves pb_UsedDefault null.
  EXPECT_TRUE(CT_CodePage::sb_FromUnicode(n_CodePage, o_Text.data(), o_Text.size(), o_Out, pb_UsedDefault))
    << n_CodePage;
  return o_Out;
}

// ICU's own converter, unchanged but for stopping at undefined input.
class CT_Icu
{
public:
  explicit CT_Icu(const char* qccz_Name)
  {
    // ICU functions return at once when the status already holds a failure, so the single check at
    // the end covers the open and both callback settings.
    UErrorCode i_Status = U_ZERO_ERROR;
    m_h = ucnv_open(qccz_Name, &i_Status);
    // With ICU's default callbacks undefined input would be replaced and the call would still
    // succeed. Stopping turns it into a failure status, which is how b_Decode and b_Encode can
    // tell undefined from defined.
    ucnv_setToUCallBack(m_h, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &i_Status);
    ucnv_setFromUCallBack(m_h, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &i_Status);
    EXPECT_TRUE(U_SUCCESS(i_Status)) << qccz_Name;
  }
  // The object owns the converter; a copy would close the same handle a second time.
  CT_Icu(const CT_Icu&) = delete;
  CT_Icu& operator=(const CT_Icu&) = delete;
  ~CT_Icu() { ucnv_close(m_h); }

  // The text of the bytes; false when ICU finds them invalid or unassigned.
  bool b_Decode(const std::string& o_Bytes, std::u16string& o_Text)
  {
    UErrorCode i_Status = U_ZERO_ERROR;
    ucnv_reset(m_h);
    // The pages used here give at most one UTF-16 unit per byte. The extra 4 leave room for the
    // terminator and keep the buffer from being empty: a two-byte pair gets 6 units.
    o_Text.resize(o_Bytes.size() + 4);
    const int32_t i_Length = ucnv_toUChars(m_h, o_Text.data(), static_cast<int32_t>(o_Text.size()), o_Bytes.data(),
                                           static_cast<int32_t>(o_Bytes.size()), &i_Status);
    // A failure leaves the text empty, so it can never equal a decoded character. The table
    // comparison relies on this for bytes ICU leaves undefined.
    o_Text.resize(U_SUCCESS(i_Status) ? static_cast<size_t>(i_Length) : 0);
    return U_SUCCESS(i_Status);
  }
  bool b_Encode(const std::u16string& o_Text, std::string& o_Bytes)
  {
    UErrorCode i_Status = U_ZERO_ERROR;
    ucnv_reset(m_h);
    // Four bytes per unit is more than the one or two that a character takes in the pages compared
    // here.
    o_Bytes.resize(4 * o_Text.size() + 4);
    const int32_t i_Length = ucnv_fromUChars(m_h, o_Bytes.data(), static_cast<int32_t>(o_Bytes.size()), o_Text.data(),
                                             static_cast<int32_t>(o_Text.size()), &i_Status);
    o_Bytes.resize(U_SUCCESS(i_Status) ? static_cast<size_t>(i_Length) : 0);
    return U_SUCCESS(i_Status);
  }
  UConverter* h_Get() const { return m_h; }

private:
  UConverter* m_h = nullptr;
};
}  // namespace

TEST_F(CodePage, WindowsSingleBytePagesRoundTripEveryByte)
{
  for (uint32_t n_CodePage : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u})
  {
    std::string o_All;
    for (unsigned n_Byte = 0; n_Byte < 256; ++n_Byte)
      o_All += static_cast<char>(n_Byte);
    const std::u16string o_Text = s_Decode(n_CodePage, o_All);
    ASSERT_EQ(o_Text.size(), 256u) << n_CodePage;
    // No replacement character and 256 different characters together mean that the mapping is one
    // to one, which is what lets the encoded text below equal o_All.
    EXPECT_EQ(o_Text.find(u'\xFFFD'), std::u16string::npos) << n_CodePage;
    EXPECT_EQ(std::set<char16_t>(o_Text.begin(), o_Text.end()).size(), 256u) << n_CodePage;
    // Starts as true, so the check below passes only if the call itself writes false.
    bool b_UsedDefault = true;
    EXPECT_EQ(s_Encode(n_CodePage, o_Text, &b_UsedDefault), o_All) << n_CodePage;
    EXPECT_FALSE(b_UsedDefault) << n_CodePage;
  }
}

TEST_F(CodePage, SingleByteMappingsWhereWindowsDiffersFromIcu)
{
  struct st_Case
  {
    uint32_t n_CodePage;
    uint8_t n_Byte;
    char16_t u_Char;
  };
  const st_Case ao_Cases[] = {
    {1252, 0x80, 0x20AC}, {1252, 0x81, 0x0081},  {1252, 0x9D, 0x009D},  // undefined C1 bytes keep their value
    {874, 0xDB, 0xF8C1},  {1253, 0xAA, 0xF8F9},  {1253, 0xD2, 0xF8FA},  {1253, 0xFF, 0xF8FB},  {1255, 0xCA, 0x05BA},
    {1255, 0xD9, 0xF88D}, {1255, 0xFF, 0xF896},  {1257, 0xA1, 0xF8FC},  {1257, 0xA5, 0xF8FD},  {437, 0x1A, 0x001A},
    {437, 0x1C, 0x001C},  {850, 0x7F, 0x007F},   {852, 0xAA, 0x00AC},   {866, 0x80, 0x0410},   {869, 0x80, 0xFFFD},
    {857, 0xD5, 0xFFFD},  {20127, 0x80, 0xFFFD}, {28591, 0x80, 0x0080}, {28591, 0xE9, 0x00E9},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    const std::string o_Byte(1, static_cast<char>(o_Case.n_Byte));
    EXPECT_EQ(s_Decode(o_Case.n_CodePage, o_Byte), std::u16string(1, o_Case.u_Char))
      << o_Case.n_CodePage << " byte " << unsigned{o_Case.n_Byte};
    // U+FFFD marks a byte without a character. Encoding it would give '?' and not the byte it came
    // from, so these cases are tested in one direction only.
    if (o_Case.u_Char != 0xFFFD)
    {
      EXPECT_EQ(s_Encode(o_Case.n_CodePage, std::u16string(1, o_Case.u_Char)), o_Byte) << o_Case.n_CodePage;
    }
  }
}

// The fixed tables must be ICU's except where ICU leaves a byte undefined or
// the listed Windows corrections apply, both to and from Unicode.
TEST_F(CodePage, SingleByteTablesFollowIcuElsewhere)
{
  const std::pair<uint32_t, const char*> ao_Pages[] = {
    {437, "ibm-437"},       {850, "ibm-850"},       {852, "ibm-852"},       {855, "ibm-855"},
    {857, "ibm-857"},       {860, "ibm-860"},       {861, "ibm-861"},       {862, "ibm-862"},
    {863, "ibm-863"},       {864, "ibm-864"},       {865, "ibm-865"},       {866, "ibm-866"},
    {869, "ibm-869"},       {874, "windows-874"},   {1250, "windows-1250"}, {1251, "windows-1251"},
    {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"}, {20127, "US-ASCII"},
    {28591, "ISO-8859-1"},
  };
  // Bytes that ICU does define but for which another character is required: U+00AC for 852 and
  // U+F8F9 for 1253, as listed in the test above.
  const std::set<std::pair<uint32_t, unsigned>> o_Corrected = {{852, 0xAA}, {1253, 0xAA}};
  for (const auto& [n_CodePage, qccz_Icu] : ao_Pages)
  {
    CT_Icu o_Icu(qccz_Icu);
    // Selects 437 to 869 from the list, where 0x1A, 0x1C and 0x7F may also differ from ICU; 874
    // and above get no such allowance.
    const bool b_Oem = n_CodePage < 874;
    std::set<char16_t> o_Changed;  // characters of bytes we map otherwise than ICU
    for (unsigned n_Byte = 0; n_Byte < 256; ++n_Byte)
    {
      const std::string o_Byte(1, static_cast<char>(n_Byte));
      const std::u16string o_Ours = s_Decode(n_CodePage, o_Byte);
      std::u16string o_Theirs;
      const bool b_Defined = o_Icu.b_Decode(o_Byte, o_Theirs);
      if (o_Ours == o_Theirs)
        continue;
      const bool b_Allowed = !b_Defined || o_Corrected.count({n_CodePage, n_Byte}) != 0 ||
                             (b_Oem && (n_Byte == 0x1A || n_Byte == 0x1C || n_Byte == 0x7F));
      EXPECT_TRUE(b_Allowed) << n_CodePage << " byte " << n_Byte;
      // Both sides of a difference are left out of the encoding comparison below. Our character
      // may encode to this byte where ICU has no mapping for it, and ICU's character may encode to
      // it where ours must not.
      o_Changed.insert(o_Ours[0]);
      if (b_Defined)
        o_Changed.insert(o_Theirs[0]);
    }
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (char32_t n_Char = 0; n_Char < 0x10000; ++n_Char)
    {
      // The mask keeps the top five bits, so the whole surrogate range D800 to DFFF matches:
      // 0xDC00 gives 0xD800, while 0xE000 stays 0xE000. A lone surrogate is no character and has
      // its own cases in UnmappableCharacterGivesDefaultAndFlag.
      if ((n_Char & 0xF800) == 0xD800 || o_Changed.count(static_cast<char16_t>(n_Char)) != 0)
        continue;
      const std::u16string o_Text(1, static_cast<char16_t>(n_Char));
      std::string o_Theirs;
      // ICU drops an unmappable default-ignorable character (U+00AD); we write the default.
      if (!o_Icu.b_Encode(o_Text, o_Theirs) || o_Theirs.empty())
        o_Theirs = '?';
      // Fatal, so a wrong table stops at its first bad character instead of reporting up to tens
      // of thousands of them.
      ASSERT_EQ(s_Encode(n_CodePage, o_Text), o_Theirs) << n_CodePage << " U+" << std::hex << unsigned{n_Char};
    }
  }
}

// Every double-byte character ICU defines decodes and encodes as ICU does it;
// real text in each language as well.
TEST_F(CodePage, DoubleBytePagesConvertAsIcu)
{
  struct st_Case
  {
    uint32_t n_CodePage;
    const char* qccz_Icu;
    std::u16string o_Sample;
  };
  const st_Case ao_Cases[] = {
    {932, "windows-932", u"翻訳メモリの検索：ｶﾀｶﾅ、①～⑳, \\100 ~ ￢ ∥ －"},
    {936, "windows-936-2000", u"翻译记忆库的搜索结果，€ 〇 · ～"},
    {949, "windows-949-2000", u"번역 메모리 검색 결과입니다. ㈜ ￦ ～"},
    {950, "windows-950-2000", u"翻譯記憶庫的搜尋結果，€ ＼ ～ 碁"},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    CT_Icu o_Icu(o_Case.qccz_Icu);
    std::string o_Bytes;
    // The sample must lie wholly within the page, since the converter stops at the first character
    // it cannot map and there would be no reference bytes.
    ASSERT_TRUE(o_Icu.b_Encode(o_Case.o_Sample, o_Bytes)) << o_Case.n_CodePage;
    bool b_UsedDefault = true;
    EXPECT_EQ(s_Encode(o_Case.n_CodePage, o_Case.o_Sample, &b_UsedDefault), o_Bytes) << o_Case.n_CodePage;
    EXPECT_FALSE(b_UsedDefault);
    EXPECT_EQ(s_Decode(o_Case.n_CodePage, o_Bytes), o_Case.o_Sample) << o_Case.n_CodePage;

    std::string o_AllPairs;
    std::u16string o_AllChars;
    // Tries all 126 * 191 = 24066 combinations of lead 0x81 to 0xFE and trail 0x40 to 0xFE, and
    // lets ICU decide which of them are characters.
    for (unsigned n_Lead = 0x81; n_Lead < 0xFF; ++n_Lead)
      for (unsigned n_Trail = 0x40; n_Trail < 0xFF; ++n_Trail)
      {
        const std::string o_Pair{static_cast<char>(n_Lead), static_cast<char>(n_Trail)};
        std::u16string o_Char;
        // The size check drops pairs that are really two single-byte characters. In 932, 0xB1 0x41
        // decodes to a half-width katakana letter followed by 'A', which is two units.
        if (o_Icu.b_Decode(o_Pair, o_Char) && o_Char.size() == 1)
        {
          o_AllPairs += o_Pair;
          o_AllChars += o_Char;
        }
      }
    // Guards the comparisons below, which would also pass if next to nothing had been collected.
    EXPECT_GT(o_AllChars.size(), 7000u) << o_Case.n_CodePage;
    EXPECT_EQ(s_Decode(o_Case.n_CodePage, o_AllPairs), o_AllChars) << o_Case.n_CodePage;
    std::string o_Theirs;
    // The expected bytes come from ICU and not from o_AllPairs, because several pairs can decode
    // to the same character. Page 932 has such duplicates, and only one of the pairs comes back.
    ASSERT_TRUE(o_Icu.b_Encode(o_AllChars, o_Theirs));
    EXPECT_EQ(s_Encode(o_Case.n_CodePage, o_AllChars), o_Theirs) << o_Case.n_CodePage;
  }
}

TEST_F(CodePage, LeadBytesAreIcusStarters)
{
  const std::pair<uint32_t, const char*> ao_Pages[] = {
    {932, "windows-932"}, {936, "windows-936-2000"}, {949, "windows-949-2000"}, {950, "windows-950-2000"}};
  for (const auto& [n_CodePage, qccz_Icu] : ao_Pages)
  {
    CT_Icu o_Icu(qccz_Icu);
    UBool ab_Starters[256];
    UErrorCode i_Status = U_ZERO_ERROR;
    ucnv_getStarters(o_Icu.h_Get(), ab_Starters, &i_Status);
    ASSERT_TRUE(U_SUCCESS(i_Status));
    for (unsigned n_Byte = 0; n_Byte < 256; ++n_Byte)
      EXPECT_EQ(CT_CodePage::sb_IsLeadByte(n_CodePage, static_cast<uint8_t>(n_Byte)), ab_Starters[n_Byte] != 0)
        << n_CodePage << " byte " << n_Byte;
  }
  EXPECT_FALSE(CT_CodePage::sb_IsLeadByte(1252, 0x81));
  // 0xE3 starts a three-byte UTF-8 sequence, yet it does not count as a lead byte: the term covers
  // double-byte pages only.
  EXPECT_FALSE(CT_CodePage::sb_IsLeadByte(65001, 0xE3));
  // Page 0 stands for the system ANSI page. 0x81 is no lead byte while that is 1252 and becomes
  // one as soon as it is 932; TearDown restores 1252.
  EXPECT_FALSE(CT_CodePage::sb_IsLeadByte(0, 0x81));
  CT_CodePage::sv_SetSystemAnsi(932);
  EXPECT_TRUE(CT_CodePage::sb_IsLeadByte(0, 0x81));
  EXPECT_FALSE(CT_CodePage::sb_IsSingleByte(0));
}

TEST_F(CodePage, InvalidInputBecomesReplacementCharacter)
{
  struct st_Case
  {
    uint32_t n_CodePage;
    std::string o_Bytes;
    std::u16string o_Text;
  };
  // Literals are split after a hex escape because \x takes in all hex digits that follow, so
  // "\x80A" would be a single escape. The cases also fix how many replacements appear. In UTF-8 a
  // valid but cut-off start such as F0 9F 98 gives one, whereas in ED A0 80 the second byte cannot
  // follow ED, so each of the three bytes gives its own.
  const st_Case ao_Cases[] = {
    {932,
     "\x80"
     "A",
     u"\uFFFD"
     "A"},  // undefined single byte (ICU itself gives U+001A)
    {932, "\xA0\xFD\xFF", u"\uFFFD\uFFFD\uFFFD"},
    {932,
     "\x85\x40"
     "A",
     u"\uFFFD"
     "A"},                          // unassigned pair
    {932, "A\x81", u"A\uFFFD"},     // lead byte at the end
    {936, "\x81\x20", u"\uFFFD "},  // bad trail byte stays a character of its own
    {949, "\xA1", u"\uFFFD"},
    {950, "\xA4\x40\xA4", u"一\uFFFD"},
    {65001,
     "\xC3"
     "A",
     u"\uFFFD"
     "A"},
    {65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
    {65001,
     "\xF0\x9F\x98"
     "x",
     u"\uFFFDx"},                                    // truncated four-byte form
    {65001, "\xC0\xAF\xFF", u"\uFFFD\uFFFD\uFFFD"},  // overlong form, byte never used
    {20127, "a\xE9", u"a\uFFFD"},
  };
  for (const st_Case& o_Case : ao_Cases)
    EXPECT_EQ(s_Decode(o_Case.n_CodePage, o_Case.o_Bytes), o_Case.o_Text) << o_Case.n_CodePage;
  // Malformed bytes are not an error: the conversions return true and leave nothing pending.
  EXPECT_FALSE(o_Errors.b_IsPending());
}

TEST_F(CodePage, UnmappableCharacterGivesDefaultAndFlag)
{
  struct st_Case
  {
    uint32_t n_CodePage;
    std::u16string o_Text;
    std::string o_Bytes;
    bool b_UsedDefault;
  };
  // The default is written once per character, not per UTF-16 unit: U+1F600 takes two units but
  // gives one '?', while two lone surrogates give two. UTF-8 can encode every real character, so
  // only a lone surrogate needs the default there, and it is U+FFFD as EF BF BD instead of '?'.
  const st_Case ao_Cases[] = {
    {1252, u"a\u20ACb",
     "a\x80"
     "b",
     false},
    {1252, u"a\u0100b", "a?b", true},       // no best fit to 'A'
    {1252, u"\U0001F600!", "?!", true},     // one default byte for a surrogate pair
    {1252, u"\xD800x\xDC00", "?x?", true},  // lone surrogates
    {1252, u"\uFFFD", "?", true},
    {437, u"\u00E9\u2591", "\x82\xB0", false},
    {869, u"\u0080", "?", true},  // the byte ICU leaves undefined maps from nothing
    {932, u"日\u00E9本", "\x93\xFA?\x96\x7B", true},
    {936, u"\U0001F600", "?", true},
    {949, u"\xDC00", "?", true},
    {65001, u"a\xDC00", "a\xEF\xBF\xBD", true},
    {20127, u"\u00E9", "?", true},
    {28591, u"\u00E9\u0100", "\xE9?", true},
  };
  for (const st_Case& o_Case : ao_Cases)
  {
    // Starts as the opposite of the expected value, so a call that leaves the flag unwritten fails
    // in either case.
    bool b_UsedDefault = !o_Case.b_UsedDefault;
    EXPECT_EQ(s_Encode(o_Case.n_CodePage, o_Case.o_Text, &b_UsedDefault), o_Case.o_Bytes) << o_Case.n_CodePage;
    EXPECT_EQ(b_UsedDefault, o_Case.b_UsedDefault) << o_Case.n_CodePage;
  }
  // A later convertible call on the same thread's converter reports no default.
  bool b_UsedDefault = true;
  EXPECT_EQ(s_Encode(932, u"日本", &b_UsedDefault), "\x93\xFA\x96\x7B");
  EXPECT_FALSE(b_UsedDefault);
}

TEST_F(CodePage, Utf8RoundTripsSurrogatePairs)
{
  // The last characters sit on the limits of the encoding forms: U+10000 is the first to need a
  // surrogate pair, U+10FFFF the last there is, and U+FFFF the highest that fits one unit and
  // three bytes.
  const std::u16string o_Text = u"Grüße € 日本 \U0001F600\U00010000\U0010FFFF\uFFFF";
  // The literal breaks before the 'e' because 'e' is a hex digit and would otherwise be read as
  // part of the escape \x9F.
  const std::string o_Bytes = "Gr\xC3\xBC\xC3\x9F"
                              "e \xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC "
                              "\xF0\x9F\x98\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xEF\xBF\xBF";
  bool b_UsedDefault = true;
  EXPECT_EQ(s_Encode(65001, o_Text, &b_UsedDefault), o_Bytes);
  EXPECT_FALSE(b_UsedDefault);
  EXPECT_EQ(s_Decode(65001, o_Bytes), o_Text);
}

TEST_F(CodePage, SystemPagesResolveAndCanBeSet)
{
  // 0 and 1 stand for the system ANSI and OEM pages and resolve to their current settings; a real
  // page number resolves to itself.
  EXPECT_EQ(CT_CodePage::sn_Resolve(0), 1252u);
  EXPECT_EQ(CT_CodePage::sn_Resolve(1), 437u);
  EXPECT_EQ(CT_CodePage::sn_Resolve(932), 932u);
  EXPECT_EQ(s_Decode(0, "\xC0"), u"\u00C0");
  EXPECT_EQ(s_Decode(1, "\x80"), u"\u00C7");

  CT_CodePage::sv_SetSystemAnsi(1251);
  CT_CodePage::sv_SetSystemOem(866);
  EXPECT_EQ(CT_CodePage::sn_GetSystemAnsi(), 1251u);
  EXPECT_EQ(s_Decode(0, "\xC0"), u"\u0410");
  EXPECT_EQ(s_Decode(1, "\x80"), u"\u0410");
  // The same letter is 0xC0 in 1251 and 0x80 in 866, so the byte shows which of the two system
  // pages was used.
  EXPECT_EQ(s_Encode(CT_CodePage::sn_AnsiCodePage, u"\u0410"), "\xC0");
  EXPECT_FALSE(o_Errors.b_IsPending());

  // 0 and 1 are themselves placeholders and would leave nothing definite to resolve to; 1200 is
  // not a supported page. The error is cleared between the two setters so that each 87 belongs to
  // the call just before it.
  for (uint32_t n_Bad : {0u, 1u, 1200u})
  {
    CT_CodePage::sv_SetSystemAnsi(n_Bad);
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u) << n_Bad;
    o_Errors.v_ClearError();
    CT_CodePage::sv_SetSystemOem(n_Bad);
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u) << n_Bad;
    o_Errors.v_ClearError();
  }
  // A refused setting leaves the last accepted one in force.
  EXPECT_EQ(CT_CodePage::sn_GetSystemAnsi(), 1251u);
  EXPECT_EQ(CT_CodePage::sn_GetSystemOem(), 866u);
}

TEST_F(CodePage, UnsupportedPageOrNullTextIsError87)
{
  for (uint32_t n_CodePage : {2u, 1200u, 12000u, 50220u, 65000u, 0xFFFFFFFFu})
  {
    EXPECT_FALSE(CT_CodePage::sb_IsSupported(n_CodePage));
    // A refused conversion must leave the caller's output as it was, which an empty string could
    // not show.
    std::u16string o_Text = u"kept";
    EXPECT_FALSE(CT_CodePage::sb_ToUnicode(n_CodePage, "abc", 3, o_Text));
    EXPECT_EQ(o_Text, u"kept");
    // Fatal, because the next check dereferences the error object and needs one to be pending.
    ASSERT_EQ(o_Errors.n_GetErrorCode(), 87u) << n_CodePage;
    EXPECT_EQ(o_Errors.pso_GetError()->o_Text, u"The parameter is incorrect.");
    o_Errors.v_ClearError();

    std::string o_Bytes = "kept";
    EXPECT_FALSE(CT_CodePage::sb_FromUnicode(n_CodePage, u"abc", 3, o_Bytes));
    EXPECT_EQ(o_Bytes, "kept");
    EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u) << n_CodePage;
    o_Errors.v_ClearError();
  }
  std::u16string o_Text;
  // Null text is refused only when a length claims there is something to read; with length 0 it is
  // a valid empty input, as the call on 932 below shows.
  EXPECT_FALSE(CT_CodePage::sb_ToUnicode(1252, nullptr, 1, o_Text));
  EXPECT_EQ(o_Errors.n_GetErrorCode(), 87u);
  o_Errors.v_ClearError();
  EXPECT_TRUE(CT_CodePage::sb_ToUnicode(932, nullptr, 0, o_Text));
  EXPECT_TRUE(o_Text.empty());
  for (uint32_t n_CodePage : {0u, 1u, 437u, 874u, 932u, 950u, 1258u, 20127u, 28591u, 65001u})
    EXPECT_TRUE(CT_CodePage::sb_IsSupported(n_CodePage)) << n_CodePage;
}

TEST_F(CodePage, AppendsAndStopsAtTheFirstZeroForSizeMax)
{
  for (uint32_t n_CodePage : {1252u, 932u, 65001u})
  {
    std::u16string o_Text = u">";
    // SIZE_MAX means zero-terminated, so two characters are read here. With the explicit length 5
    // the zero is converted like any other character.
    ASSERT_TRUE(CT_CodePage::sb_ToUnicode(n_CodePage, "ab\0cd", SIZE_MAX, o_Text));
    EXPECT_EQ(o_Text, u">ab") << n_CodePage;
    ASSERT_TRUE(CT_CodePage::sb_ToUnicode(n_CodePage, "ab\0cd", 5, o_Text));
    // The expected string needs its length spelled out because it contains a zero: 1 for ">", 2
    // from the first call and 5 from the second make 8.
    EXPECT_EQ(o_Text, std::u16string(u">abab\0cd", 8)) << n_CodePage;

    std::string o_Bytes = ">";
    ASSERT_TRUE(CT_CodePage::sb_FromUnicode(n_CodePage, u"ab\0cd", SIZE_MAX, o_Bytes));
    EXPECT_EQ(o_Bytes, ">ab") << n_CodePage;
    ASSERT_TRUE(CT_CodePage::sb_FromUnicode(n_CodePage, u"ab\0cd", 5, o_Bytes));
    EXPECT_EQ(o_Bytes, std::string(">abab\0cd", 8)) << n_CodePage;
  }
}

// Converters are per thread: threads converting at once get their own results.
TEST_F(CodePage, ThreadsConvertAtOnce)
{
  const std::u16string o_Text = u"翻訳メモリ — Übersetzung ½ ";
  std::u16string o_Long;
  for (int i = 0; i < 200; ++i)
    o_Long += o_Text;
  // The reference results are made on this thread before the others start, which afterwards only
  // read them.
  const std::string o_Sjis = s_Encode(932, o_Long);
  const std::string o_Ansi = s_Encode(1252, o_Long);
  const std::u16string o_SjisText = s_Decode(932, o_Sjis);  // the characters 932 holds, '?' for the rest
  std::vector<std::thread> ao_Threads;
  // One counter per thread: each thread writes its own element and the totals are read after the
  // joins, so no lock is needed.
  std::vector<int> an_Failures(6, 0);
  // n_Thread is captured by value because it changes while the threads run. What is captured by
  // reference lives until the joins below.
  for (size_t n_Thread = 0; n_Thread < an_Failures.size(); ++n_Thread)
    ao_Threads.emplace_back([&, n_Thread] {
      for (int i = 0; i < 50; ++i)
      {
        std::u16string o_Back;
        std::string o_Bytes;
        // Neighbouring threads use different pages in the same round, and each thread switches
        // page every round: thread 0 starts with 932, thread 1 with 1252.
        const uint32_t n_CodePage = (n_Thread + static_cast<size_t>(i)) % 2 == 0 ? 932 : 1252;
        CT_CodePage::sb_FromUnicode(n_CodePage, o_Long.data(), o_Long.size(), o_Bytes);
        CT_CodePage::sb_ToUnicode(932, o_Sjis.data(), o_Sjis.size(), o_Back);
        if (o_Bytes != (n_CodePage == 932 ? o_Sjis : o_Ansi) || o_Back != o_SjisText)
          ++an_Failures[n_Thread];
      }
    });
  // The join has to come before the counters are read, and destroying a thread that is still
  // joinable would end the program.
  for (std::thread& o_Thread : ao_Threads)
    o_Thread.join();
  EXPECT_EQ(an_Failures, std::vector<int>(an_Failures.size(), 0));
}

namespace
{
// Converts in its destructor, which runs at thread exit after the thread's
// converters are gone when the object was made before their first use.
struct st_LateConverter
{
  std::string* po_Bytes = nullptr;
  bool* pb_UsedDefault = nullptr;
  ~st_LateConverter()
  {
    // Does nothing in a thread that never set the pointer. The middle character is not in 932, so
    // the call must also produce the default byte and the flag this late.
    if (po_Bytes)
      CT_CodePage::sb_FromUnicode(932, u"日\u00E9本", 3, *po_Bytes, pb_UsedDefault);
  }
};
thread_local st_LateConverter to_Late;
}  // namespace

TEST_F(CodePage, ConversionsFromLateThreadDestructorsStillWork)
{
  // These live outside the thread because they are written while it exits. Its thread-local
  // destructors have finished when join returns, so they can be read after that.
  std::string o_Late;
  bool b_UsedDefault = false;
  std::string o_Early;
  std::thread([&] {
    to_Late.po_Bytes = &o_Late;  // made before the thread's first double-byte conversion
    to_Late.pb_UsedDefault = &b_UsedDefault;
    CT_CodePage::sb_FromUnicode(932, u"日本", 2, o_Early, nullptr);
  }).join();
  EXPECT_EQ(o_Early, "\x93\xFA\x96\x7B");
  EXPECT_EQ(o_Late, "\x93\xFA?\x96\x7B");
  EXPECT_TRUE(b_UsedDefault);
}

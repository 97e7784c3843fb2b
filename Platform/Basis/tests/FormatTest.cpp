/*
 * Checks the printf-like formatter in its 8-bit and UTF-16 forms. Arguments are first turned into
 * st_FormatArg values that carry their own kind, so v_FormatArgs can test each directive against
 * what was really passed and give defined output for a mismatch. Most tests are tables run through
 * s_Format8 and s_Format16; the last ones cover the variadic s_Format and the CT_ArgList readers.
 */
#include "Platform/Basis/Text/Format.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace
{
// Converts each argument by its static type, in the order given, into the list that v_FormatArgs
// takes.
template <class... T>
std::vector<st_FormatArg> ao_Args(const T&... args)
{
  return {so_ToFormatArg(args)...};
}

std::u16string s_Widen(const char* qccz_Ascii)
{
  std::u16string o;
  // The step through unsigned char keeps bytes from 0x80 up from being sign-extended into wrong
  // units.
  for (; *qccz_Ascii != 0; ++qccz_Ascii)
    o.push_back(static_cast<char16_t>(static_cast<unsigned char>(*qccz_Ascii)));
  return o;
}

// Serves the failure messages only, so a '?' for anything beyond ASCII does no harm.
std::string s_Narrow(const std::u16string& o_Text)
{
  std::string o;
  for (char16_t u : o_Text)
    o.push_back(u < 0x80 ? static_cast<char>(u) : '?');
  return o;
}

std::u16string s_Format16(const char16_t* qcuz_Format, const std::vector<st_FormatArg>& ao, uint32_t n_CodePage = 1252)
{
  std::u16string o;
  v_FormatArgs(o, qcuz_Format, ao, n_CodePage);
  return o;
}

std::string s_Format8(const char* qccz_Format, const std::vector<st_FormatArg>& ao, uint32_t n_CodePage = 1252)
{
  std::string o;
  v_FormatArgs(o, qccz_Format, ao, n_CodePage);
  return o;
}

const void* pv_At(uintptr_t n)
{
  return reinterpret_cast<const void*>(n);
}

// The expected text is held once, in ASCII, and widened for the UTF-16 run.
struct st_AsciiCase
{
  const char* qccz_Format;
  std::vector<st_FormatArg> ao;
  std::string o_Expected;
};

// Conversions whose output is ASCII whatever the width: each case runs as an
// 8-bit format and, widened, as a UTF-16 format.
const std::vector<st_AsciiCase>& ao_AsciiCases()
{
  // The values show how sizes act: %hd keeps 16 bits, so 70000 prints as 70000 - 65536 = 4464,
  // while a long of 5000000000 isn't cut under %ld. A negative '*' width means left-aligned, and a
  // negative '*' precision counts as none.
  static const std::vector<st_AsciiCase> sao = {
    {"%d|%i|%d", ao_Args(42, -7, 0), "42|-7|0"},
    {"%u", ao_Args(3000000000u), "3000000000"},
    {"%u|%x|%X|%o", ao_Args(-1, -1, 255, 8), "4294967295|ffffffff|FF|10"},
    {"%lu %ld %lX", ao_Args(7ul, -5l, 0xDEADBEEFul), "7 -5 DEADBEEF"},
    {"%ld", ao_Args(5000000000l), "5000000000"},  // a long wider than 32 bits prints whole
    {"%I64d %I64x %lld %llu", ao_Args(int64_t{1} << 40, -1ll, LLONG_MIN, ULLONG_MAX),
     "1099511627776 ffffffffffffffff -9223372036854775808 18446744073709551615"},
    {"%x", ao_Args(LLONG_MIN), "8000000000000000"},  // negative beyond 32 bits: 64-bit complement
    {"%d", ao_Args(4294967295u), "4294967295"},      // unsigned under %d keeps its value
    {"%hd %hu %hhx %hx", ao_Args(70000, -1, 0x1FF, 0x12345), "4464 65535 ff 2345"},
    {"%02x %02x %.4x %.6x", ao_Args(5, 0xAB, 0x1F, 0xABC), "05 ab 001f 000abc"},
    {"[%4d] [%-4d] [%-05d]", ao_Args(7, 7, 3), "[   7] [7   ] [3    ]"},
    {"%+d % d %+d %05d %08.3d", ao_Args(5, 5, -5, -42, 5), "+5  5 -5 -0042      005"},
    {"%#x %#X %#o %#x %#.0o", ao_Args(255, 255, 8, 0, 0), "0xff 0XFF 010 0 0"},
    {"[%.0d] [%5.0d]", ao_Args(0, 0), "[] [     ]"},
    {"%+u % x", ao_Args(5u, 5), "5 5"},  // sign flags belong to signed conversions
    {"[%*d] [%*d] [%-*d]", ao_Args(5, 42, -4, 1, 3, 2), "[   42] [1   ] [2  ]"},
    {"%.*d %.*d", ao_Args(3, 7, -1, 7), "007 7"},
    {"%c%c%3c%-3c|", ao_Args('O', u'K', 'x', 'y'), "OK  xy  |"},
    {"%f %e %E", ao_Args(3.14159, 12345.678, 0.5), "3.141590 1.234568e+04 5.000000E-01"},
    {"%g %g %G", ao_Args(0.0001, 1e20, 1e-10), "0.0001 1e+20 1E-10"},
    {"[%8.2f] [%-8.2f] [%+.1f] [%08.2f] [% .1f]", ao_Args(3.14159, 3.14159, 2.0, -3.14159, 1.0),
     "[    3.14] [3.14    ] [+2.0] [-0003.14] [ 1.0]"},
    {"%#.0f %.*f %F", ao_Args(3.0, 2, 2.5, 1.5), "3. 2.50 1.500000"},
    {"%p", ao_Args(pv_At(0x1234ABCD)), "000000001234ABCD"},
    {"[%20p] [%-17p]", ao_Args(pv_At(0xFF), pv_At(1)), "[    00000000000000FF] [0000000000000001 ]"},
    {"100%% %d%%", ao_Args(5), "100% 5%"},
    {"Import finished successfully. %ld TUs read: %ld updated, %ld added, %ld invalid.", ao_Args(120l, 3l, 100l, 17l),
     "Import finished successfully. 120 TUs read: 3 updated, 100 added, 17 invalid."},
  };
  return sao;
}

// Running each case in both widths holds the two forms to the same rules.
TEST(Format, NumbersFlagsAndPercentInBothWidths)
{
  for (const st_AsciiCase& so : ao_AsciiCases())
  {
    EXPECT_EQ(s_Format8(so.qccz_Format, so.ao), so.o_Expected) << so.qccz_Format;
    EXPECT_EQ(s_Format16(s_Widen(so.qccz_Format).c_str(), so.ao), s_Widen(so.o_Expected.c_str())) << so.qccz_Format;
  }
}

struct st_Case16
{
  const char16_t* qcuz_Format;
  std::vector<st_FormatArg> ao;
  std::u16string o_Expected;
};

TEST(Format, Utf16OutputTextAndCharacters)
{
  // Width and precision count UTF-16 units. The emoji takes two, so a precision of 1 yields
  // nothing, 2 the emoji and 3 also the x.
  const st_Case16 ao_Cases[] = {
    {u"%s and %S", ao_Args(u"wide", "narrow"), u"wide and narrow"},
    {u"%S", ao_Args("caf\xe9"), u"caf\u00e9"},  // through the formatter's page, 1252
    {u"%s", ao_Args("8-bit"), u"8-bit"},        // the argument's kind decides its width
    {u"[%5s] [%-5s] [%.2s] [%.*s]", ao_Args(u"ab", u"ab", u"abcdef", 3, u"abcdef"), u"[   ab] [ab   ] [ab] [abc]"},
    {u"[%.3S] [%6.4S]", ao_Args("abcdef", "caf\xe9s"), u"[abc] [  caf\u00e9]"},
    {u"%s\t%d", ao_Args(u"word", 3), u"word\t3"},
    {u"%c%c %C%C", ao_Args(u'\u20ac', 'Z', 'A', 0xE9), u"\u20acZ A\u00e9"},
    {u"%hc %lc %wc", ao_Args(0xE9, 0x20AC, 0x3A9), u"\u00e9 \u20ac \u03a9"},
    {u"[%.1s] [%.2s] [%.3s]", ao_Args(u"\U0001F600x", u"\U0001F600x", u"\U0001F600x"),
     u"[] [\U0001F600] [\U0001F600x]"},  // a surrogate pair is never split
  };
  for (const st_Case16& so : ao_Cases)
    EXPECT_EQ(s_Format16(so.qcuz_Format, so.ao), so.o_Expected) << s_Narrow(so.qcuz_Format);
}

struct st_Case8
{
  const char* qccz_Format;
  std::vector<st_FormatArg> ao;
  std::string o_Expected;
  // The page used to convert between 8-bit and UTF-16 text; cases that leave it out get 1252.
  uint32_t n_CodePage = 1252;
};

// Here %s and %S are written for narrow and wide text, but as in the UTF-16 form the kind of the
// argument decides: u"16-bit" under %s is converted and not misread.
TEST(Format, EightBitOutputTextAndCharacters)
{
  const st_Case8 ao_Cases[] = {
    {"%s and %S", ao_Args("narrow", u"wide"), "narrow and wide"},
    {"%S", ao_Args(u"caf\u00e9"), "caf\xe9"},
    {"%S", ao_Args(u"caf\u00e9"), "caf\xe9", 28591},
    {"%s", ao_Args(u"16-bit"), "16-bit"},
    {"[%5s] [%-5s] [%.2s] [%.*s]", ao_Args("ab", "ab", "abcdef", 3, "abcdef"), "[   ab] [ab   ] [ab] [abc]"},
    {"[%.3S] [%6.4S]", ao_Args(u"abcdef", u"caf\u00e9s"), "[abc] [  caf\xe9]"},
    {"%s\t%d", ao_Args("word", 3), "word\t3"},
    {"%c%C%C", ao_Args('Z', u'A', u'\u00e9'), "ZA\xe9"},
    {"%lc %hc", ao_Args(u'\u00e9', 'q'), "\xe9 q"},
    // Precision counts bytes and never cuts a UTF-8 character in two.
    {"[%.1s] [%.2s] [%.3s]", ao_Args("\xc3\xa9x", "\xc3\xa9x", "\xc3\xa9x"), "[] [\xc3\xa9] [\xc3\xa9x]", 65001},
  };
  for (const st_Case8& so : ao_Cases)
    EXPECT_EQ(s_Format8(so.qccz_Format, so.ao, so.n_CodePage), so.o_Expected) << so.qccz_Format;
}

// Bad formats and arguments: each gives a defined text, and ASan would flag
// any read past the arguments.
TEST(Format, BadInputGivesDefinedOutput)
{
  // Typed null pointers, so that the arguments count as text without contents. A bare nullptr
  // would not say which width is meant.
  const char16_t* qcuz_NoText = nullptr;
  const char* qccz_NoText = nullptr;
  // A directive that is understood uses up its argument even when the kind is wrong, so in "[%*d]"
  // with 1.0 and 5 the star takes 1.0, sets no width, and %d prints 5. An unknown directive takes
  // none: "%y%d" with 7 gives "%y7".
  const st_Case16 ao_Cases[] = {
    {u"a%db", {}, u"ab"},  // missing argument: nothing
    {u"%d,%d,%s!", ao_Args(1), u"1,,!"},
    {u"[%*d]", {}, u"[]"},
    {u"[%5s]", ao_Args(1.5), u"[(?)]"},  // wrong kind: the marker, unpadded
    {u"%d %f %c %p", ao_Args(1.5, 3, u"x", 2.0), u"(?) (?) (?) (?)"},
    {u"%s|%S|%.3s|%5s", ao_Args(qcuz_NoText, qccz_NoText, qcuz_NoText, 0), u"(null)|(null)|(nu|(null)"},
    {u"%y%d", ao_Args(7), u"%y7"},  // unknown: as written, argument kept for the next
    {u"%-5.2y|%n|%*k%d", ao_Args(9), u"%-5.2y|%n|%*k9"},
    {u"50%", {}, u"50%"},  // format ends inside a directive
    {u"%-0", ao_Args(1), u"%-0"},
    {u"%I64", ao_Args(1), u"%I64"},
    {u"[%*d]", ao_Args(1.0, 5), u"[5]"},  // a '*' that is not an integer is no width
    {u"[%.*s]", ao_Args(u"x", u"abc"), u"[abc]"},
  };
  for (const st_Case16& so : ao_Cases)
    EXPECT_EQ(s_Format16(so.qcuz_Format, so.ao), so.o_Expected) << s_Narrow(so.qcuz_Format);

  // Widths and precisions are capped at 4096 however they are given.
  EXPECT_EQ(s_Format16(u"%99999999999999999999d", ao_Args(1)), std::u16string(4095, u' ') + u"1");
  // The cap counts the digits: 4095 zeros and the 1 make 4096.
  EXPECT_EQ(s_Format8("%.99999999d", ao_Args(1)), std::string(4095, '0') + "1");
  // A negative width asks for left alignment, and INT_MIN can't be negated as an int. The result
  // is still the 1 followed by blanks up to 4096.
  EXPECT_EQ(s_Format8("%*d", ao_Args(INT_MIN, 1)), "1" + std::string(4095, ' '));
  EXPECT_EQ(s_Format8("%*s", ao_Args(ULLONG_MAX, "x")).size(), 4096u);
  // A precision counts only the decimals, so the text is longer than the cap: "1." and 4096 zeros.
  EXPECT_EQ(s_Format8("%.*f", ao_Args(INT_MAX, 1.0)), "1." + std::string(4096, '0'));
  EXPECT_EQ(s_Format8("%5000.1f", ao_Args(1.0)).size(), 4096u);

  std::u16string o16;
  // A null format produces empty text in both forms.
  v_FormatArgs(o16, nullptr, ao_Args(1));
  std::string o8;
  v_FormatArgs(o8, nullptr, ao_Args(1));
  EXPECT_TRUE(o16.empty() && o8.empty());
}

// With a precision, text is read no further than the output needs: an
// unterminated buffer is safe, in either width (ASan checks the reads).
TEST(Format, PrecisionBoundsReadsOfUnterminatedText)
{
  // The vectors hold exactly the characters and no final zero, so a read beyond the precision
  // would leave the allocation.
  std::vector<char> ac_Bytes = {'a', 'b', 'c'};
  std::vector<char16_t> au_Units = {u'a', u'b', u'c'};
  std::vector<char16_t> au_Pair = {u'a', 0xD83D};  // a high surrogate whose partner is not there
  EXPECT_EQ(s_Format8("<%.*s>", ao_Args(3, ac_Bytes.data())), "<abc>");
  EXPECT_EQ(s_Format8("<%.*S>", ao_Args(3, au_Units.data())), "<abc>");
  EXPECT_EQ(s_Format16(u"<%.*s>", ao_Args(3, au_Units.data())), u"<abc>");
  EXPECT_EQ(s_Format16(u"<%.*S>", ao_Args(3, ac_Bytes.data())), u"<abc>");
  // Precision 2 covers the lone high surrogate. It is dropped, and its partner isn't looked for
  // beyond the buffer.
  EXPECT_EQ(s_Format16(u"<%.*s>", ao_Args(2, au_Pair.data())), u"<a>");
  EXPECT_EQ(s_Format8("<%.*s>", ao_Args(3, ac_Bytes.data()), 65001), "<abc>");
}

// Page 12345 can't be used; the accented letter still converts as under 1252 in both directions,
// and no error is left pending.
TEST(Format, UnsupportedCodePageFallsBackWithoutError)
{
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_EQ(s_Format16(u"%S", ao_Args("caf\xe9"), 12345), u"caf\u00e9");
  EXPECT_EQ(s_Format8("%S", ao_Args(u"caf\u00e9"), 12345), "caf\xe9");
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

// s_Format chooses its output width by the format string and takes std::string arguments directly.
// A format without any arguments works too.
TEST(Format, VariadicFrontEnds)
{
  std::string o_Name = "tm";
  EXPECT_EQ(s_Format(u"%d-%s-%S", 5, u"x", o_Name), u"5-x-tm");
  EXPECT_EQ(s_Format("%s:%u", std::string("a"), 9u), "a:9");
  EXPECT_EQ(s_Format("none"), "none");
}

// The readers check the index first and the kind next, and answer 0 or null when either doesn't
// fit, so no caller can read an argument as something it isn't. Integers alone convert between
// signed and unsigned.
TEST(ArgList, ReadersCheckIndexAndKind)
{
  int n_Object = 0;
  CT_ArgPack o_Pack(-3, 4000000000u, 2.5, static_cast<const void*>(&n_Object), "eight", u"sixteen", ULLONG_MAX);
  CT_ArgList o(o_Pack);
  ASSERT_EQ(o.n_GetCount(), 7u);

  EXPECT_EQ(o.i_GetInteger(0), -3);
  // The unsigned 4000000000 doesn't fit 32 bits signed and must not turn negative.
  EXPECT_EQ(o.i_GetInteger(1), 4000000000);
  EXPECT_EQ(o.i_GetInteger(6), -1);  // converted as C converts
  EXPECT_EQ(o.n_GetUnsigned(0), static_cast<uint64_t>(-3));
  EXPECT_EQ(o.r_GetDouble(2), 2.5);
  EXPECT_EQ(o.pv_GetPointer(3), &n_Object);
  EXPECT_STREQ(o.qccz_GetText8(4), "eight");
  EXPECT_EQ(std::u16string(o.qcuz_GetText16(5)), u"sixteen");

  // Other kinds and indexes past the end read as 0 or null.
  for (size_t n : {size_t{2}, size_t{3}, size_t{4}, size_t{7}, SIZE_MAX})
    EXPECT_EQ(o.i_GetInteger(n), 0) << n;
  // Index 0 is an integer, 5 is UTF-16 text and 7 is one past the last argument, so each of the
  // three readers meets both a wrong kind and a wrong index.
  for (size_t n : {size_t{0}, size_t{5}, size_t{7}})
  {
    EXPECT_EQ(o.r_GetDouble(n), 0.0) << n;
    EXPECT_EQ(o.pv_GetPointer(n), nullptr) << n;
    EXPECT_EQ(o.qccz_GetText8(n), nullptr) << n;
  }
  // Text isn't converted here: 8-bit text asked for as UTF-16 gives null.
  EXPECT_EQ(o.qcuz_GetText16(4), nullptr);
  // A list made without a pack is empty and can still be asked.
  EXPECT_EQ(CT_ArgList().i_GetInteger(0), 0);
  EXPECT_EQ(CT_ArgList(CT_ArgPack<>()).n_GetCount(), 0u);
}
}  // namespace

// Round trips through the recognisers: for every locale of the tables,
// random dates, times, numbers, amounts and measures are written the way
// the locale writes them, recognised by the locale's automata, and read
// back by the tokens to the same values. A few random values per picture
// and kind keep the run short; the seed is fixed, so a failure repeats.
#include "Foundation/Lingua/Locale/Currency.h"
#include "Foundation/Lingua/Locale/PhysicalUnit.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/tests/RecogniserTestSupport.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Text/FormatNumber.h"
#include "Platform/Basis/Time/Time.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// Random values are written in a locale's own form, matched by the recogniser of that kind, and
// passed with its output to a token, whose value must equal the one drawn. sv_ForEveryLocale
// supplies the locale and random source, and sb_Recognise reports a refusal so that the test skips
// only that sample. For dates and times the recogniser writes a picture of the text, which the
// token needs beside the text itself; for the other kinds it writes the canonical value. This
// constant counts samples per picture; numbers, amounts and measures take four times as many,
// twelve per locale.
constexpr unsigned sn_SamplesPerPicture = 3;

// Converts to UTF-8 (code page 65001) for failure messages. The std::string copies the bytes
// before the temporary CT_CString is destroyed.
std::string s_Show(std::u16string_view o_Text)
{
  return CT_CString(CT_UString(o_Text), 65001).qccz_GetString();
}

std::string s_Where(unsigned n_Locale, std::u16string_view o_Text)
{
  // Room for the widest 32-bit id: "0x", eight hex digits, the blank and the terminator make 12
  // characters.
  char ac_Locale[16];
  std::snprintf(ac_Locale, sizeof ac_Locale, "0x%04X ", n_Locale);
  return ac_Locale + s_Show(o_Text);
}

// The success flag is dropped, so a value the call leaves untouched comes back as an empty string;
// callers that need a certain length must check it.
std::u16string so_Read(unsigned n_Locale, CT_LocaleInfo::et_Type eo_Type)
{
  std::u16string o_Value;
  CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, eo_Type, o_Value);
  return o_Value;
}

// A canonical number: an optional "-", digits without leading zeros, and
// n_Fraction digits after ".".
std::u16string so_RandomNumber(std::mt19937& o_Random, unsigned n_Fraction)
{
  std::u16string o_Text;
  // About one number in four is negative.
  if (o_Random() % 4 == 0)
    o_Text += u'-';
  const unsigned n_IntegerDigits = 1 + o_Random() % 8;
  // The first of several digits is drawn from 1 to 9, so no leading zero arises; a lone digit may
  // be 0.
  for (unsigned n = 0; n < n_IntegerDigits; ++n)
    o_Text += static_cast<char16_t>(u'0' + (n == 0 && n_IntegerDigits > 1 ? 1 + o_Random() % 9 : o_Random() % 10));
  if (n_Fraction > 0)
    o_Text += u'.';
  for (unsigned n = 0; n < n_Fraction; ++n)
    o_Text += static_cast<char16_t>(u'0' + o_Random() % 10);
  // A negative zero without fraction has no canonical form of its own and becomes "0". With a
  // fraction, as in "-0.00", the sign stays.
  if (o_Text == u"-0")
    o_Text = u"0";
  return o_Text;
}

// A canonical number written with the given separators, grouped by three
// when u16 group text is not empty.
std::u16string so_Write(std::u16string_view o_Canonical, std::u16string_view o_Group, std::u16string_view o_Decimal)
{
  std::u16string o_Out;
  if (o_Canonical.starts_with(u'-'))
  {
    // The sign is taken off before grouping, as the positions below count digits only; counted
    // along, it would turn "-123" into "-,123".
    o_Out += u'-';
    o_Canonical.remove_prefix(1);
  }
  // Index of the point, or the length when there is none, so the integer part ends at n_Point
  // either way.
  const size_t n_Point = std::min(o_Canonical.find(u'.'), o_Canonical.size());
  for (size_t n = 0; n < n_Point; ++n)
  {
    // A separator goes before a digit when a multiple of three digits is left, but not before the
    // first. "1234567" has seven digits, so separators fall at n = 1 and n = 4: "1,234,567".
    if (n > 0 && (n_Point - n) % 3 == 0)
      o_Out += o_Group;
    o_Out += o_Canonical[n];
  }
  if (n_Point < o_Canonical.size())
    o_Out += std::u16string(o_Decimal) + std::u16string(o_Canonical.substr(n_Point + 1));
  return o_Out;
}

// Replaces ASCII digits by the locale's own and leaves signs and separators alone. o_Native must
// hold ten UTF-16 units, ordered from zero to nine, since the digit's value is the index.
std::u16string so_NativeDigits(std::u16string o_Text, const std::u16string& o_Native)
{
  for (char16_t& u : o_Text)
    if (u >= u'0' && u <= u'9')
      u = o_Native[u - u'0'];
  return o_Text;
}

// Every locale of the tables, each with a random source seeded by its id.
template <class F>
void sv_ForEveryLocale(F&& f_Test)
{
  for (unsigned n_Locale : CT_LocaleInfo::sao_GetLocales())
  {
    // A fresh source per locale keeps its samples independent of which locales ran before. The
    // sequence of std::mt19937 is fixed by the C++ standard, and the tests reduce it with % rather
    // than a library distribution, whose results may differ between implementations.
    std::mt19937 o_Random(n_Locale);
    // A failed ASSERT inside the callback returns from the callback only, so the remaining locales
    // are still tested.
    f_Test(n_Locale, o_Random);
  }
}

// A surface and the value text recognised for it; false (with a failure
// recorded) when the recogniser refuses it.
bool sb_Recognise(CT_Recogniser& o_Recogniser, unsigned n_Locale, const std::u16string& o_Surface,
                  CT_UString* pco_Output)
{
  const bool b_Recognised = o_Recogniser.b_Recognise(o_Surface, pco_Output);
  // EXPECT rather than ASSERT: the failure is recorded and the caller goes on with its next
  // sample.
  EXPECT_TRUE(b_Recognised) << s_Where(n_Locale, o_Surface);
  return b_Recognised;
}
}  // namespace

TEST(RecogniserRoundTrip, Dates)
{
  sv_ForEveryLocale([](unsigned n_Locale, std::mt19937& o_Random) {
    CT_Recogniser o_Recogniser(es_KindDate, n_Locale);
    ASSERT_TRUE(o_Recogniser.b_IsValid()) << std::hex << n_Locale;
    std::vector<std::u16string> ao_Pictures, ao_Long;
    CT_LocaleInfo::sb_EnumDateFormats(n_Locale, CT_LocaleInfo::sn_DATE_SHORTDATE, ao_Pictures);
    CT_LocaleInfo::sb_EnumDateFormats(n_Locale, CT_LocaleInfo::sn_DATE_LONGDATE, ao_Long);
    // Short and long pictures go through the same recogniser, so one automaton must read both
    // sets.
    ao_Pictures.insert(ao_Pictures.end(), ao_Long.begin(), ao_Long.end());
    // The 29220 days drawn from are 80 years of 365 days plus 20 leap days. The largest product,
    // 29219 * 86400 = 2524521600, exceeds a signed 32-bit integer but fits an unsigned one.
    for (const std::u16string& o_Picture : ao_Pictures)
      for (unsigned n = 0; n < sn_SamplesPerPicture; ++n)
      {
        // Days from 1970 to 2049, where two-digit years read back alike.
        const CT_Time o_Date((o_Random() % 29220) * 86400u);
        CT_UString o_Surface;
        const CT_UString o_PictureText(o_Picture);
        o_Date.v_GetDate(&o_Surface, &o_PictureText, n_Locale, 0);
        CT_UString o_Value;
        if (!sb_Recognise(o_Recogniser, n_Locale, std::u16string(o_Surface.o_GetText()), &o_Value))
          continue;
        CT_DateToken o_Token(&o_Surface, nullptr, nullptr);
        // The value given here is not a date but the picture the recogniser wrote, such as
        // "M/dd/yyyy" for "3/14/2024". The token was built on the surface, which holds the digits
        // and names the picture describes.
        o_Token.vv_SetValue(&o_Value, n_Locale);
        EXPECT_TRUE(o_Token.b_IsValid()) << s_Where(n_Locale, o_Surface.o_GetText()) << " as "
                                         << s_Show(o_Token.pcco_GetFormat()->o_GetText());
        // The drawn time is a whole number of days, so the comparison also demands that the
        // token's date lies at midnight.
        EXPECT_EQ(o_Token.pcco_GetDate()->n_GetTime(), o_Date.n_GetTime()) << s_Where(n_Locale, o_Surface.o_GetText());
      }
  });
}

TEST(RecogniserRoundTrip, Times)
{
  sv_ForEveryLocale([](unsigned n_Locale, std::mt19937& o_Random) {
    CT_Recogniser o_Recogniser(es_KindTime, n_Locale);
    ASSERT_TRUE(o_Recogniser.b_IsValid()) << std::hex << n_Locale;
    std::vector<std::u16string> ao_Pictures;
    CT_LocaleInfo::sb_EnumTimeFormats(n_Locale, ao_Pictures);
    // Each picture is written unchanged, without seconds, and forced to 24 hours, because the
    // recogniser has to accept the shortened and 24-hour variants too.
    for (const std::u16string& o_Picture : ao_Pictures)
      for (unsigned n_Flags : {0u, CT_Time::sn_TIME_NOSECONDS, CT_Time::sn_TIME_FORCE24HOURFORMAT})
        for (unsigned n = 0; n < sn_SamplesPerPicture; ++n)
        {
          // A second of the day, 0 to 86399, used directly as a time on the first day of 1970.
          const unsigned n_Seconds = o_Random() % 86400;
          CT_UString o_Surface;
          const CT_UString o_PictureText(o_Picture);
          CT_Time(n_Seconds).v_GetTime(&o_Surface, &o_PictureText, n_Locale, n_Flags);
          CT_UString o_Value;
          if (!sb_Recognise(o_Recogniser, n_Locale, std::u16string(o_Surface.o_GetText()), &o_Value))
            continue;
          CT_TimeToken o_Token(&o_Surface, nullptr, nullptr);
          o_Token.vv_SetValue(&o_Value, n_Locale);
          // Seconds can be read back only if the picture has them and the flag did not remove
          // them.
          const bool b_Seconds =
            o_Picture.find(u's') != std::u16string::npos && !(n_Flags & CT_Time::sn_TIME_NOSECONDS);
          EXPECT_TRUE(o_Token.b_IsValid()) << s_Where(n_Locale, o_Surface.o_GetText());
          // Seconds that were not written read back as zero, so the expected value is cut to the
          // minute: 51330 (14:15:30) becomes 51300 (14:15:00).
          EXPECT_EQ(o_Token.pcco_GetTime()->n_GetTime(), b_Seconds ? n_Seconds : n_Seconds - n_Seconds % 60)
            << s_Where(n_Locale, o_Surface.o_GetText()) << " as " << s_Show(o_Token.pcco_GetFormat()->o_GetText());
        }
  });
}

TEST(RecogniserRoundTrip, Numbers)
{
  sv_ForEveryLocale([](unsigned n_Locale, std::mt19937& o_Random) {
    CT_Recogniser o_Recogniser(es_KindNumber, n_Locale);
    ASSERT_TRUE(o_Recogniser.b_IsValid()) << std::hex << n_Locale;
    const std::u16string o_Native = so_Read(n_Locale, CT_LocaleInfo::eo_SNATIVEDIGITS);
    for (unsigned n = 0; n < 4 * sn_SamplesPerPicture; ++n)
    {
      // Between no and three fraction digits.
      const std::u16string o_Canonical = so_RandomNumber(o_Random, o_Random() % 4);
      std::u16string o_Surface;
      // The digit count passed is the length behind the point. "12.50" gives 5 - 2 = 3, less 1 is
      // 2; without a point the difference is 0, which max lifts to 1 so that the unsigned
      // subtraction ends at 0 and does not wrap. Odd samples are grouped by three, even ones not
      // at all.
      ASSERT_TRUE(CT_FormatString::sb_FormatNumber(
        o_Surface, o_Canonical,
        static_cast<unsigned>(
          std::max<size_t>(o_Canonical.size() - std::min(o_Canonical.find(u'.'), o_Canonical.size()), 1) - 1),
        n_Locale, n % 2 ? 3 : 0));
      // Samples 2, 5, 8 and 11 use native digits, two of them ungrouped and two grouped. The size
      // check keeps the lookup inside the string for locales whose digits are not ten single
      // units.
      if (n % 3 == 2 && o_Native.size() == 10)
        o_Surface = so_NativeDigits(o_Surface, o_Native);
      CT_UString o_Value;
      if (!sb_Recognise(o_Recogniser, n_Locale, o_Surface, &o_Value))
        continue;
      // The output must be canonical whatever was written: ASCII digits, "." as the point and no
      // separators.
      EXPECT_EQ(o_Value, o_Canonical) << s_Where(n_Locale, o_Surface);
      const CT_UString o_SurfaceText(o_Surface);
      CT_NumericToken o_Token(&o_SurfaceText, nullptr, nullptr);
      o_Token.vv_SetValue(&o_Value, n_Locale);
      EXPECT_EQ(*o_Token.pcco_GetCanonicalValue(), o_Canonical) << s_Where(n_Locale, o_Surface);
    }
  });
}

TEST(RecogniserRoundTrip, Amounts)
{
  sv_ForEveryLocale([](unsigned n_Locale, std::mt19937& o_Random) {
    CT_Recogniser o_Recogniser(es_KindMoney, n_Locale);
    ASSERT_TRUE(o_Recogniser.b_IsValid()) << std::hex << n_Locale;
    const char16_t* qcuz_Local = CT_Currency::sqcuz_GetLocalSymbol(n_Locale);
    // The euro sign stands in where the table has no local symbol.
    const std::u16string o_Symbol = qcuz_Local ? qcuz_Local : u"\u20AC";
    // Starting values for locales where a read below leaves its variable untouched.
    unsigned n_Digits = 2, n_Position = 0;
    CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_ICURRDIGITS, &n_Digits);
    CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_ICURRENCY, &n_Position);
    const std::u16string o_Decimal = so_Read(n_Locale, CT_LocaleInfo::eo_SMONDECIMALSEP);
    const std::u16string o_Group = so_Read(n_Locale, CT_LocaleInfo::eo_SMONTHOUSANDSEP);
    for (unsigned n = 0; n < 4 * sn_SamplesPerPicture; ++n)
    {
      const std::u16string o_Canonical = so_RandomNumber(o_Random, n_Digits);
      const std::u16string o_Amount = so_Write(o_Canonical, n % 2 ? o_Group : u"", o_Decimal);
      // Mostly the locale's own form; a single-letter symbol only in it
      // (elsewhere "C99" or "R2" would be money).
      const bool b_Letter = o_Symbol.size() == 1 && CT_CharProperties::sb_IsAlpha(o_Symbol[0]);
      // Samples 3, 7 and 11 take the next position, wrapping from 3 to 0, which moves the symbol
      // to the other side of the amount.
      const unsigned n_Form = n % 4 == 3 && !b_Letter ? (n_Position + 1) % 4 : n_Position;
      // Positions 2 and 3 put a blank between symbol and amount; even positions put the symbol
      // first. With position 3, "," as decimal and "." as group separator, a grouped 1234.50 is
      // written "1.234,50 €".
      const std::u16string o_Blank = n_Form >= 2 ? u" " : u"";
      const bool b_SymbolFirst = n_Form % 2 == 0;
      const std::u16string o_Surface = b_SymbolFirst ? o_Symbol + o_Blank + o_Amount : o_Amount + o_Blank + o_Symbol;
      CT_UString o_Value;
      if (!sb_Recognise(o_Recogniser, n_Locale, o_Surface, &o_Value))
        continue;
      // The recogniser keeps the symbol on the side where it was written but drops blank and
      // grouping, so "1.234,50 €" gives "1234.50€". The token then has to split this into amount
      // and currency.
      EXPECT_EQ(o_Value, b_SymbolFirst ? o_Symbol + o_Canonical : o_Canonical + o_Symbol)
        << s_Where(n_Locale, o_Surface);
      const CT_UString o_SurfaceText(o_Surface);
      CT_MoneyToken o_Token(&o_SurfaceText, nullptr, nullptr);
      o_Token.vv_SetValue(&o_Value, n_Locale);
      EXPECT_EQ(*o_Token.pcco_GetCanonicalValue(), o_Canonical) << s_Where(n_Locale, o_Surface);
      EXPECT_EQ(*o_Token.pcco_GetCurrency(), o_Symbol) << s_Where(n_Locale, o_Surface);
    }
  });
}

TEST(RecogniserRoundTrip, Measures)
{
  sv_ForEveryLocale([](unsigned n_Locale, std::mt19937& o_Random) {
    CT_Recogniser o_Recogniser(es_KindMeasure, n_Locale);
    ASSERT_TRUE(o_Recogniser.b_IsValid()) << std::hex << n_Locale;
    // Measures use the general separators, not the monetary ones read for amounts.
    const std::u16string o_Decimal = so_Read(n_Locale, CT_LocaleInfo::eo_SDECIMAL);
    const std::u16string o_Group = so_Read(n_Locale, CT_LocaleInfo::eo_STHOUSAND);
    std::vector<std::u16string> ao_Abbreviations;
    // Flattens the unit table into single abbreviations. An entry with a null name ends the table,
    // and a unit without abbreviations counts as an empty list.
    for (const CT_PhysicalUnit::st_Unit* pcso = CT_PhysicalUnit::saso_Units; pcso->qcuz_Name; ++pcso)
      for (std::u16string_view o_List = pcso->qcuz_Abbreviations ? pcso->qcuz_Abbreviations : u""; !o_List.empty();)
      {
        const size_t n_Bar = std::min(o_List.find(u'|'), o_List.size());
        // "a" (are) and "in" (inch) are words of running text, no units.
        if (o_List.substr(0, n_Bar) != u"a" && o_List.substr(0, n_Bar) != u"in")
          ao_Abbreviations.emplace_back(o_List.substr(0, n_Bar));
        // Drops the abbreviation and its bar. The last one has no bar, so the step is capped at
        // the length left, as remove_prefix must not go past the end; the emptied view ends the
        // loop.
        o_List.remove_prefix(std::min(n_Bar + 1, o_List.size()));
      }
    for (unsigned n = 0; n < 4 * sn_SamplesPerPicture; ++n)
    {
      const std::u16string o_Canonical = so_RandomNumber(o_Random, o_Random() % 3);
      const std::u16string& o_Unit = ao_Abbreviations[o_Random() % ao_Abbreviations.size()];
      // Every third sample, from 0 on, joins unit and number directly; the others have a blank.
      // Both spellings occur with and without grouping.
      const std::u16string o_Surface =
        so_Write(o_Canonical, n % 2 ? o_Group : u"", o_Decimal) + (n % 3 ? u" " : u"") + o_Unit;
      CT_UString o_Value;
      if (!sb_Recognise(o_Recogniser, n_Locale, o_Surface, &o_Value))
        continue;
      EXPECT_EQ(o_Value, o_Canonical + o_Unit) << s_Where(n_Locale, o_Surface);
      const CT_UString o_SurfaceText(o_Surface);
      CT_MeasureToken o_Token(&o_SurfaceText, nullptr, nullptr);
      o_Token.vv_SetValue(&o_Value, n_Locale);
      EXPECT_TRUE(o_Token.b_IsValid()) << s_Where(n_Locale, o_Surface);
      EXPECT_EQ(*o_Token.pcco_GetCanonicalValue(), o_Canonical) << s_Where(n_Locale, o_Surface);
      // The expected unit comes from looking up the same abbreviation for the same locale, so the
      // test holds no unit values of its own.
      EXPECT_EQ(o_Token.eo_GetUnit(), CT_PhysicalUnit::seo_Find(o_Unit, n_Locale)) << s_Where(n_Locale, o_Surface);
    }
  });
}

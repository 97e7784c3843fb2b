/*
 * Checks how measure and money tokens read a text, write it back for a locale and compare with
 * each other. Each case builds a token through spo_Make, which hands the text over with
 * vv_SetValue; the getters, format methods and vb_IsSimilar then work on what was read. The cases
 * sit in tables, and a trace or message names the failing input.
 */
#include "Foundation/Lingua/Tokens/MeasureToken.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using PU = CT_PhysicalUnit;

namespace
{
constexpr unsigned sn_US = 0x0409, sn_Germany = 0x0407;

// Builds a token of either class from a text. The type follows from T, and n_Locale is the locale
// the text is read in, not the one it is later formatted for. With the US default, "1,500.5m" has
// a grouping comma and a decimal point.
template <class T>
std::unique_ptr<T> spo_Make(std::u16string_view o_Value, unsigned n_Locale = sn_US)
{
  const CT_UString o_Text(o_Value);
  std::unique_ptr<T> po_Token(new T(&o_Text, nullptr, nullptr));
  po_Token->v_SetType(std::is_same_v<T, CT_MoneyToken> ? CT_Token::es_Money : CT_Token::es_Measure);
  po_Token->vv_SetValue(&o_Text, n_Locale);
  return po_Token;
}

auto spo_Measure(std::u16string_view o_Value)
{
  return spo_Make<CT_MeasureToken>(o_Value);
}

auto spo_Money(std::u16string_view o_Value)
{
  return spo_Make<CT_MoneyToken>(o_Value);
}

// Gives UTF-8 (code page 65001) for test messages. The returned std::string copies the bytes
// before the temporary CT_CString goes away.
std::string s_Show(const CT_UString& o_Text)
{
  return CT_CString(o_Text, 65001).qccz_GetString();
}
}  // namespace

TEST(MeasureToken, ReadsNumberAndUnit)
{
  struct st_Case
  {
    const char16_t* qcuz_Value;
    bool b_Valid;
    PU::et_Unit eo_Unit;
    // Null where no unit text is expected: the unit has its own enum value, or the token is not
    // valid.
    const char16_t* qcuz_UnitText;
    double r_Value;
  };
  // "230V" is valid although its unit is es_NoUnit, because the text "V" carries the unit. An
  // unknown unit, leading zeros or a missing number make the token invalid, with value 0.
  const st_Case ao_Cases[] = {
    {u"10kg", true, PU::es_Kilogram, nullptr, 10.0}, {u"2.5mi", true, PU::es_Mile, nullptr, 2.5},
    {u"5inches", true, PU::es_Inch, nullptr, 5.0},   {u"10 kg", true, PU::es_Kilogram, nullptr, 10.0},
    {u"230V", true, PU::es_NoUnit, u"V", 230.0},     {u"12kHz", true, PU::es_NoUnit, u"kHz", 12.0},
    {u"10 xyz", false, PU::es_NoUnit, nullptr, 0.0}, {u"007kg", false, PU::es_NoUnit, nullptr, 0.0},
    {u"kg", false, PU::es_NoUnit, nullptr, 0.0},
  };
  for (const st_Case& o : ao_Cases)
  {
    auto po_Token = spo_Measure(o.qcuz_Value);
    SCOPED_TRACE(s_Show(CT_UString(o.qcuz_Value)));
    EXPECT_EQ(po_Token->b_IsValid(), o.b_Valid);
    EXPECT_EQ(po_Token->eo_GetUnit(), o.eo_Unit);
    EXPECT_EQ(std::u16string(po_Token->qcuz_GetUnitString() ? po_Token->qcuz_GetUnitString() : u"<null>"),
              std::u16string(o.qcuz_UnitText ? o.qcuz_UnitText : u"<null>"));
    EXPECT_DOUBLE_EQ(po_Token->r_GetValue(), o.r_Value);
    // The format holds the input as written, even for a token that is not valid.
    EXPECT_EQ(*po_Token->pcco_GetFormat(), o.qcuz_Value);
  }
  // A new value replaces the unit text.
  auto po_Token = spo_Measure(u"230V");
  const CT_UString o_Value(u"3kg");
  po_Token->vv_SetValue(&o_Value, sn_US);
  EXPECT_EQ(po_Token->qcuz_GetUnitString(), nullptr);
  EXPECT_EQ(po_Token->eo_GetUnit(), PU::es_Kilogram);
}

TEST(MeasureToken, FormatsConvertedForALocale)
{
  // Selects the method to call: es_Default leaves the choice of units to the locale, es_Metric and
  // es_British name the target system, and es_Keep converts nothing.
  enum et_How
  {
    es_Default,
    es_Metric,
    es_British,
    es_Keep
  };
  struct st_Case
  {
    const char16_t* qcuz_Value;
    et_How eo_How;
    unsigned n_Locale;
    const char16_t* qcuz_Expected;
  };
  // Converted values get two decimals: 10 kg / 0.45359237 = 22.046, written "22.05lb", and 100°F
  // gives (100 - 32) * 5 / 9 = 37.78°C. The target unit can vary with the size, as 5 inches become
  // centimetres but 1 inch millimetres. Invalid input such as "007kg" comes back unchanged, and
  // locale 0x7777 leaves kilograms alone.
  const st_Case ao_Cases[] = {
    {u"10kg", es_British, sn_US, u"22.05lb"},
    {u"10kg", es_Default, sn_US, u"22.05lb"},
    {u"10kg", es_Default, sn_Germany, u"10kg"},
    {u"10kg", es_Keep, sn_US, u"10kg"},
    // A number that keeps its unit keeps every digit.
    {u"1.12345678km", es_Keep, sn_Germany, u"1,12345678km"},
    {u"12345678901234567890m", es_Default, sn_Germany, u"12.345.678.901.234.567.890m"},
    {u"230.123456789V", es_Default, sn_US, u"230.123456789V"},
    {u"5inches", es_Metric, sn_US, u"12.70cm"},
    {u"1in", es_Metric, sn_US, u"25.40mm"},
    {u"3mi", es_Default, sn_Germany, u"4,83km"},
    {u"1,500.5m", es_British, sn_US, u"1,640.97yd"},
    {u"100\u00B0F", es_Default, sn_Germany, u"37,78\u00B0C"},
    {u"20\u00B0C", es_Default, sn_US, u"68.00\u00B0F"},
    {u"50%", es_Default, sn_US, u"50%"},
    {u"10 l", es_British, 0x0809, u"2.20 gal"},
    {u"+5kg", es_Keep, sn_US, u"+5kg"},
    {u"1stone", es_Keep, sn_US, u"1 stone"},
    {u"2stone", es_Metric, sn_US, u"12.70kg"},
    {u"230V", es_Default, sn_Germany, u"230V"},
    {u"230V", es_British, sn_US, u"230V"},
    {u"007kg", es_Default, sn_US, u"007kg"},
    {u"10kg", es_Default, 0x7777, u"10kg"},
  };
  for (const st_Case& o : ao_Cases)
  {
    auto po_Token = spo_Measure(o.qcuz_Value);
    // The caller supplies the separators; the format methods get them beside the locale. Only the
    // German rows swap point and comma.
    const bool b_Comma = o.n_Locale == sn_Germany;
    const char16_t u_Group = b_Comma ? u'.' : u',', u_Decimal = b_Comma ? u',' : u'.';
    CT_UString o_Out;
    switch (o.eo_How)
    {
    case es_Default:
      po_Token->vv_Format(o.n_Locale, u_Group, u_Decimal, &o_Out);
      break;
    case es_Metric:
      po_Token->v_FormatToSystem(o.n_Locale, u_Group, u_Decimal, PU::es_Metric, &o_Out);
      break;
    case es_British:
      po_Token->v_FormatToSystem(o.n_Locale, u_Group, u_Decimal, PU::es_British, &o_Out);
      break;
    case es_Keep:
      po_Token->v_FormatKeepUnit(o.n_Locale, u_Group, u_Decimal, &o_Out);
      break;
    }
    if (std::u16string_view(o.qcuz_Expected) == u"surface")
    {
      EXPECT_FALSE(po_Token->b_IsValid());
      continue;
    }
    EXPECT_EQ(o_Out, o.qcuz_Expected) << s_Show(CT_UString(o.qcuz_Value)) << " gave " << s_Show(o_Out);
  }
}

TEST(MeasureToken, SimilarOnlyInOneKindOfUnit)
{
  struct st_Case
  {
    const char16_t* qcuz_A;
    const char16_t* qcuz_B;
    bool b_Similar;
  };
  // Values are compared after conversion and with some tolerance: 995 m is 0.5% off 1 km and
  // passes, 980 m is 2% off and fails. 2.2 lb is about 0.998 kg, so it matches 1 kg. Units known
  // only by their text must have the same text, so "V" never matches "Hz".
  const st_Case ao_Cases[] = {
    {u"1km", u"1000m", true},     {u"1km", u"995m", true},    {u"1km", u"980m", false},
    {u"2.2lb", u"1kg", true},     {u"5kg", u"5km", false},    {u"0\u00B0C", u"32\u00B0F", true},
    {u"50%", u"50\u00B0", false}, {u"50%", u"50%", true},     {u"230V", u"231V", true},
    {u"230V", u"230Hz", false},   {u"230V", u"230km", false}, {u"230km", u"230V", false},
  };
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(spo_Measure(o.qcuz_A)->vb_IsSimilar(spo_Measure(o.qcuz_B).get()), o.b_Similar)
      << s_Show(CT_UString(o.qcuz_A)) << " ~ " << s_Show(CT_UString(o.qcuz_B));
  // A measure and an amount of money are different things.
  EXPECT_FALSE(spo_Measure(u"10kg")->vb_IsSimilar(spo_Money(u"10DM").get()));
  // Asked in both directions, since the call goes to a different token class each time.
  EXPECT_FALSE(spo_Money(u"10DM")->vb_IsSimilar(spo_Measure(u"10kg").get()));
}

TEST(MoneyToken, ReadsFormatsAndCompares)
{
  struct st_Case
  {
    const char16_t* qcuz_Value;
    const char16_t* qcuz_Currency;  // empty: not valid
    // Compared only for valid rows; in the last two rows the value has no effect.
    bool b_NumberFirst;
    // The amount without currency or grouping, with "." as decimal sign and any minus kept: "$
    // 1,234.5" gives "1234.5".
    const char16_t* qcuz_Canonical;
    const char16_t* qcuz_German;  // written with "." and ","
  };
  const st_Case ao_Cases[] = {
    {u"DM12.50", u"DM", false, u"12.50", u"DM12,50"},
    {u"12.50DM", u"DM", true, u"12.50", u"12,50DM"},
    {u"12.50 DM", u"DM", true, u"12.50", u"12,50 DM"},
    {u"$ 1,234.5", u"$", false, u"1234.5", u"$ 1.234,5"},
    {u"-12.50DM", u"DM", true, u"-12.50", u"-12,50DM"},
    // A symbol that ends in a full stop keeps it; the amount keeps its own.
    {u"SFr.12", u"SFr.", false, u"12", u"SFr.12"},
    {u"SFr.12.50", u"SFr.", false, u"12.50", u"SFr.12,50"},
    {u"\u0631.\u0633.\u200F5", u"\u0631.\u0633.\u200F", false, u"5", u"\u0631.\u0633.\u200F5"},
    {u"1234", u"", true, u"", u"1234"},
    {u"DM", u"", false, u"", u"DM"},
  };
  for (const st_Case& o : ao_Cases)
  {
    auto po_Token = spo_Money(o.qcuz_Value);
    SCOPED_TRACE(s_Show(CT_UString(o.qcuz_Value)));
    EXPECT_EQ(*po_Token->pcco_GetCurrency(), o.qcuz_Currency);
    EXPECT_EQ(po_Token->b_IsValid(), *o.qcuz_Currency != 0);
    EXPECT_EQ(*po_Token->pcco_GetCanonicalValue(), o.qcuz_Canonical);
    // Without a currency there is no order of number and symbol to check.
    if (po_Token->b_IsValid())
    {
      EXPECT_EQ(po_Token->b_NumberFirst(), o.b_NumberFirst);
    }
    CT_UString o_Out;
    // Formatting swaps the separators but keeps the digits, the blank and the symbol's place, so
    // "1,234.5" becomes "1.234,5" with no added zero. Text without a currency is left alone:
    // "1234" gets no grouping.
    po_Token->vv_Format(sn_Germany, u'.', u',', &o_Out);
    EXPECT_EQ(o_Out, o.qcuz_German) << s_Show(o_Out);
  }
  // Equal amounts count as similar even when the currency and its position differ; the next check
  // shows that 10 and 11 of one currency do not.
  EXPECT_TRUE(spo_Money(u"10DM")->vb_IsSimilar(spo_Money(u"USD10").get()));
  EXPECT_FALSE(spo_Money(u"10DM")->vb_IsSimilar(spo_Money(u"11DM").get()));
}

/*
 * Checks how number tokens read, validate, compare and write numeric text. Most tests build a
 * token through spo_Make, which gives it a surface, a value text and the locale to read that value
 * by; others call the static parsing functions directly. The value text settles validity,
 * canonical value and separators, and formatting and similarity build on these. The surface stays
 * apart from the value and is what a token writes when it has no usable figure.
 */
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
constexpr unsigned sn_US = 0x0409, sn_Germany = 0x0407, sn_France = 0x040C, sn_Japan = 0x0411;

template <class T = CT_NumericToken>
std::unique_ptr<T> spo_Make(std::u16string_view o_Value, unsigned n_Locale = sn_US,
                            std::u16string_view o_Surface = u"surface")
{
  const CT_UString o_Text(o_Surface);
  std::unique_ptr<T> po_Token(new T(&o_Text, nullptr, nullptr));
  po_Token->v_SetType(CT_Token::es_Num);
  const CT_UString o_ValueText(o_Value);
  po_Token->vv_SetValue(&o_ValueText, n_Locale);
  return po_Token;
}

// The std::string is built before the temporary CT_CString ends, so the characters are copied out
// while the pointer still holds.
std::string s_Show(std::u16string_view o_Text)
{
  return CT_CString(CT_UString(o_Text), 65001).qccz_GetString();
}
}  // namespace

TEST(NumericToken, WorksOutTheValue)
{
  struct st_Case
  {
    const char16_t* qcuz_Value;
    unsigned n_Locale;
    const char16_t* qcuz_Canonical;  // null: not valid
    // 0 stands for a separator that the value does not have. Rows with a null canonical value do
    // not get their separators compared.
    char16_t u_Group, u_Decimal, u_Sign;
  };
  // A lone comma before three digits is ambiguous: "1,234" is 1234 for sn_US and 1.234 for
  // sn_Germany. The digits can overrule the locale: "1,000" is 1000 even for sn_Germany, "0,123"
  // is 0.123 even for sn_US, and the four digits of "1,2345" cannot be a group.
  const st_Case ao_Cases[] = {
    {u"1234.56", sn_US, u"1234.56", 0, u'.', 0},
    {u"1234", sn_Germany, u"1234", 0, 0, 0},
    // The recognisers write "." as the decimal point after reading the
    // locale's separators, so a lone full stop is one whatever the locale.
    {u"3.141", sn_Germany, u"3.141", 0, u'.', 0},
    {u"1.234", sn_Germany, u"1.234", 0, u'.', 0},
    {u"1.000", sn_US, u"1.000", 0, u'.', 0},
    {u"0.123", sn_Germany, u"0.123", 0, u'.', 0},
    // Another lone separator is read by the locale.
    {u"1,234", sn_US, u"1234", u',', 0, 0},
    {u"1,234", sn_Germany, u"1.234", 0, u',', 0},
    {u"1,000", sn_Germany, u"1000", u',', 0, 0},
    {u"0,123", sn_US, u"0.123", 0, u',', 0},
    {u"1,234", sn_France, u"1.234", 0, u',', 0},
    // Two separators tell themselves apart.
    {u"1.234,56", sn_US, u"1234.56", u'.', u',', 0},
    {u"1,234.56", sn_Germany, u"1234.56", u',', u'.', 0},
    {u"1.234.567,8", sn_US, u"1234567.8", u'.', u',', 0},
    {u"12 345,6", sn_France, u"12345.6", u' ', u',', 0},
    {u"1.234.567,8,9", sn_US, nullptr, 0, 0, 0},
    {u"1,2345", sn_US, u"1.2345", 0, u',', 0},
    {u"1x2y3z", sn_US, nullptr, 0, 0, 0},
    // Leading zeros.
    {u"007", sn_US, nullptr, 0, 0, 0},
    {u"07", sn_US, nullptr, 0, 0, 0},
    {u"0", sn_US, u"0", 0, 0, 0},
    {u"0,5", sn_Germany, u"0.5", 0, u',', 0},
    {u".5", sn_US, u"0.5", 0, u'.', 0},
    {u"-,5", sn_Germany, u"-0.5", 0, u',', u'-'},
    // Signs.
    {u"- 5", sn_US, u"-5", 0, 0, u'-'},
    {u"+5", sn_US, u"5", 0, 0, u'+'},
    {u"\u22127.5", sn_US, u"-7.5", 0, u'.', u'\u2212'},
    {u"\u20131,000.5", sn_US, u"-1000.5", u',', u'.', u'\u2013'},
    {u"", sn_US, nullptr, 0, 0, 0},
    {u"-", sn_US, nullptr, 0, 0, u'-'},
    {u"\u2013\u221200", sn_Japan, nullptr, 0, 0, u'\u2013'},
    {u"abc", sn_US, nullptr, 0, 0, 0},
  };
  for (const st_Case& o : ao_Cases)
  {
    auto po_Token = spo_Make(o.qcuz_Value, o.n_Locale);
    SCOPED_TRACE(s_Show(o.qcuz_Value));
    // The format is the value text exactly as given, for an invalid value too.
    EXPECT_EQ(*po_Token->pcco_GetFormat(), o.qcuz_Value);
    EXPECT_EQ(po_Token->b_IsValid(), o.qcuz_Canonical != nullptr);
    EXPECT_EQ(*po_Token->pcco_GetCanonicalValue(), o.qcuz_Canonical ? o.qcuz_Canonical : u"");
    if (!o.qcuz_Canonical)
    {
      // An invalid token reads as 0.0, just as the valid "0" does, so only b_IsValid tells the two
      // apart.
      EXPECT_EQ(po_Token->r_GetValue(), 0.0);
      continue;
    }
    EXPECT_EQ(po_Token->u_GetGroupSeparator(), o.u_Group);
    EXPECT_EQ(po_Token->u_GetDecimalSeparator(), o.u_Decimal);
  }

  auto po_Negative = spo_Make(u"-12.345");
  EXPECT_DOUBLE_EQ(po_Negative->r_GetValue(), -12.345);
  EXPECT_TRUE(po_Negative->b_Negative());
  // The digits are counted on each side of the decimal separator, without the sign: "-12.345" has
  // 3 after it and 2 before it.
  EXPECT_EQ(po_Negative->n_FractionalDigits(), 3u);
  EXPECT_EQ(po_Negative->n_DecimalDigits(), 2u);
  auto po_Whole = spo_Make(u"1234");
  EXPECT_EQ(po_Whole->n_FractionalDigits(), 0u);
  EXPECT_EQ(po_Whole->n_DecimalDigits(), 4u);

  // A null value text is accepted and leaves the token invalid, as an empty one does.
  CT_NumericToken o_Null(nullptr, nullptr, nullptr);
  o_Null.vv_SetValue(static_cast<const CT_UString*>(nullptr), sn_US);
  EXPECT_FALSE(o_Null.b_IsValid());
}

TEST(NumericToken, ValueBeyondTheRangeOfADouble)
{
  // A long run of digits once read as 0.0 and so was similar to zero.
  const std::u16string o_Huge(400, u'9');
  // 400 nines exceed the largest double, about 1.8e308, so the value becomes infinite and keeps
  // its sign.
  EXPECT_EQ(spo_Make(o_Huge)->r_GetValue(), HUGE_VAL);
  EXPECT_EQ(spo_Make(u"-" + o_Huge)->r_GetValue(), -HUGE_VAL);
  EXPECT_EQ(spo_Make(u"1" + std::u16string(400, u'0') + u".5")->r_GetValue(), HUGE_VAL);
  // At the other end, 1e-401 is too small for a double and reads as 0.0.
  EXPECT_EQ(spo_Make(u"0." + std::u16string(400, u'0') + u"1")->r_GetValue(), 0.0);
  EXPECT_FALSE(spo_Make(o_Huge)->vb_IsSimilar(spo_Make(u"0").get()));
  // One percent of infinity is infinite too, so a plain check of difference against tolerance
  // could let opposite infinities pass as similar.
  EXPECT_FALSE(spo_Make(o_Huge)->vb_IsSimilar(spo_Make(u"-" + o_Huge).get()));
  // Its text is still written digit for digit.
  CT_UString o_Out;
  // With 0 as group separator the digits are written unbroken and can be compared with the input
  // itself.
  spo_Make(o_Huge)->vv_Format(sn_US, 0, u'.', &o_Out);
  EXPECT_EQ(o_Out, o_Huge);
  // A measure of it has no figure to convert: the surface stands.
  auto po_Measure = spo_Make<CT_MeasureToken>(o_Huge + u"km", sn_US, u"huge");
  // An invalid number token writes its surface as well, so validity is asserted first to rule that
  // cause out.
  ASSERT_TRUE(po_Measure->b_IsValid());
  po_Measure->vv_Format(sn_US, u',', u'.', &o_Out);
  EXPECT_EQ(o_Out, u"huge");
}

TEST(NumericToken, ParsesWithGivenSeparators)
{
  struct st_Case
  {
    const char16_t* qcuz_Text;
    char16_t u_Group, u_Decimal;
    const char16_t* qcuz_Out;  // null: fails
    // True when a fraction is present and consists of zeros: "1.000" sets it, while "1234.5" and
    // "1234567" do not.
    bool b_ZeroFraction;
  };
  // Here the caller fixes the separators and nothing is guessed: "1,2345" fails, although a token
  // reads it as 1.2345. Four digits before a group separator fail too. ".5" stays as it is,
  // without the leading zero that a canonical value gets.
  const st_Case ao_Cases[] = {
    {u"1,234.5", u',', u'.', u"1234.5", false}, {u"1,234,567", u',', u'.', u"1234567", false},
    {u" -12", u',', u'.', u"-12", false},       {u".5", 0, u'.', u".5", false},
    {u"1.000", 0, u'.', u"1.000", true},        {u"1,2345", u',', u'.', nullptr, false},
    {u"1234,567", u',', u'.', nullptr, false},  {u"12.", 0, u'.', nullptr, false},
    {u"--5", 0, u'.', nullptr, false},          {u"1.2.3", 0, u'.', nullptr, false},
    {u"", u',', u'.', nullptr, false},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_UString o_Out;
    bool b_Zero = false;
    SCOPED_TRACE(s_Show(o.qcuz_Text));
    EXPECT_EQ(CT_NumericToken::sb_ParseNumber(o.qcuz_Text, o.u_Group, o.u_Decimal, &o_Out, &b_Zero),
              o.qcuz_Out != nullptr);
    // The outputs are compared only after success; a failed parse promises nothing about them
    // here.
    if (o.qcuz_Out)
    {
      EXPECT_EQ(o_Out, o.qcuz_Out);
      EXPECT_EQ(b_Zero, o.b_ZeroFraction);
    }
  }
}

TEST(NumericToken, SplitsNumberAndExtra)
{
  struct st_Case
  {
    const char16_t* qcuz_Text;
    // Begin and end of the number, then begin and end of the extra, each end exclusive. In "DM
    // 12,50" the number is 3 to 8 and the extra 0 to 2, so the blank belongs to neither. Without
    // an extra its range is empty, as 4 to 4 for "1234".
    unsigned an_Expected[4];
  };
  const st_Case ao_Cases[] = {
    {u"DM 12,50", {3, 8, 0, 2}},
    {u"12,50 DM", {0, 5, 6, 8}},
    {u"10kg", {0, 2, 2, 4}},
    {u"-12DM", {0, 3, 3, 5}},
    // A full stop that ends a symbol stays with it.
    {u"SFr.12", {4, 6, 0, 4}},
    {u"SFr. 12", {5, 7, 0, 4}},
    {u"kr.1,50", {3, 7, 0, 3}},
    {u"$.50", {1, 4, 0, 1}},
    {u"1234", {0, 4, 4, 4}},
  };
  for (const st_Case& o : ao_Cases)
  {
    unsigned an[4] = {};
    CT_NumericToken::sv_FindExtra(o.qcuz_Text, &an[0], &an[1], &an[2], &an[3]);
    // Vectors compare by content and print all four offsets on failure, where plain arrays would
    // compare by address.
    EXPECT_EQ(std::vector<unsigned>(an, an + 4), std::vector<unsigned>(o.an_Expected, o.an_Expected + 4))
      << s_Show(o.qcuz_Text);
  }
}

TEST(NumericToken, FormatsForALocale)
{
  struct st_Case
  {
    const char16_t* qcuz_Value;
    unsigned n_Locale;
    char16_t u_Group, u_Decimal;
    const char16_t* qcuz_Expected;
  };
  // Group separators are written only if the value had them: "1234,5" gives "1234.5" although a
  // comma is on offer. A plus sign and trailing zeros of the fraction are kept as well.
  const st_Case ao_Cases[] = {
    {u"1.234,5", sn_US, u',', u'.', u"1,234.5"},
    {u"1234,5", sn_US, u',', u'.', u"1234.5"},
    {u"1,234,567.25", sn_Germany, u'.', u',', u"1.234.567,25"},
    // Separators beyond 8 bits.
    {u"1,234,567.25", sn_Germany, u'\u2019', u'.', u"1\u2019234\u2019567.25"},
    {u"1,234,567.25", sn_France, u'\u00A0', u',', u"1\u00A0234\u00A0567,25"},
    {u"+5", sn_US, u',', u'.', u"+5"},
    {u"-1,234.5", sn_US, u',', u'.', u"-1,234.5"},
    {u"0.50", sn_US, u',', u'.', u"0.50"},
    // Without a decimal separator given, the locale's.
    {u"2.5", sn_Germany, 0, 0, u"2,5"},
    {u"007", sn_US, u',', u'.', u"surface"},
  };
  for (const st_Case& o : ao_Cases)
  {
    // The value is read with the default sn_US in each row; the row's locale goes to vv_Format
    // alone.
    auto po_Token = spo_Make(o.qcuz_Value);
    CT_UString o_Out;
    po_Token->vv_Format(o.n_Locale, o.u_Group, o.u_Decimal, &o_Out);
    EXPECT_EQ(o_Out, o.qcuz_Expected) << s_Show(o.qcuz_Value) << " gave " << s_Show(o_Out);
  }
  CT_UString o_Out;
  spo_Make(u"1,234.5")->v_Format(7, 23, u'.', u',', &o_Out);
  EXPECT_EQ(o_Out, u"1.234,5");
}

TEST(NumericToken, SimilarWithinOnePercentInOneClass)
{
  // The difference of 0.5 passes, while in the next line a difference of exactly 1 against 100 is
  // already too much. The temporary tokens live until the end of the whole expression, so the
  // pointer from get() holds during the call.
  EXPECT_TRUE(spo_Make(u"100")->vb_IsSimilar(spo_Make(u"99.5").get()));
  EXPECT_FALSE(spo_Make(u"100")->vb_IsSimilar(spo_Make(u"99").get()));
  EXPECT_TRUE(spo_Make(u"-100")->vb_IsSimilar(spo_Make(u"-99.5").get()));
  EXPECT_TRUE(spo_Make(u"1.234,5")->vb_IsSimilar(spo_Make(u"1234.5").get()));
  // An invalid token is similar only to an equal one.
  EXPECT_FALSE(spo_Make(u"007", sn_US, u"a")->vb_IsSimilar(spo_Make(u"7", sn_US, u"b").get()));
  // These are two separate objects, so equality goes by content and not by address.
  EXPECT_TRUE(spo_Make(u"007", sn_US, u"a")->vb_IsSimilar(spo_Make(u"007", sn_US, u"a").get()));
  // A number is not a measure or an amount of the same figure.
  EXPECT_FALSE(spo_Make(u"50")->vb_IsSimilar(spo_Make<CT_MeasureToken>(u"50%").get()));
  // The left token does the comparing, so the refusal has to hold from both sides.
  EXPECT_FALSE(spo_Make<CT_MeasureToken>(u"50%")->vb_IsSimilar(spo_Make(u"50").get()));
  EXPECT_FALSE(spo_Make<CT_MoneyToken>(u"50DM")->vb_IsSimilar(spo_Make(u"50").get()));
}

/*
 * Turns a number text into one canonical text and writes that back in a locale's form. vv_SetValue
 * stores the text as the format and passes it through v_ComputeValue to v_ComputeCanonicalFormat,
 * which collects the separators and has sb_ParseNumber try them in both roles. The winning reading
 * fills the canonical text, group and decimal separators, which the value, digit count and
 * similarity methods then work from. Output runs from vv_Format through sv_FormatInternal, which
 * gathers the locale settings, to sb_FormatNumberText, which rounds and groups on characters
 * alone, so long numbers lose no digits. sv_FindExtra stands apart and touches no token state.
 */
#include "Foundation/Lingua/Tokens/NumericToken.h"

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

QLX_DEFINE_TYPE(CT_NumericToken, CT_FormattedToken)
QLX_DEFINE_CLASS_POOL(CT_NumericToken, 64)

namespace
{
bool sb_IsAsciiDigit(char16_t u)
{
  return u >= u'0' && u <= u'9';
}

// The number form of Windows' NUMBERFMT.
struct st_NumberForm
{
  unsigned n_Digits;
  // Zero writes ".5", non-zero "0.5"; a number without fraction digits keeps its "0" either way.
  unsigned n_LeadingZero;
  bool b_Grouping;
  std::u16string o_Decimal;
  std::u16string o_Thousand;
  unsigned n_NegativeOrder;
  std::u16string o_Minus;
};

// Writes a canonical number text ("-", digits, "." digits) in the form:
// rounded half away from zero to n_Digits fraction digits, grouped by
// three, a zero before the separator only with n_LeadingZero, the minus
// placed by the negative order (0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-",
// 4 "1.1 -"). False for a text that is not canonical.
bool sb_FormatNumberText(std::u16string_view o_Text, const st_NumberForm& o_Form, std::u16string* po_Out)
{
  // The sign is taken off here and put back at the end, because rounding may turn the number into
  // zero and the negative order may place the minus behind it.
  bool b_Negative = !o_Text.empty() && o_Text[0] == u'-';
  if (b_Negative)
    o_Text.remove_prefix(1);
  const size_t n_Point = o_Text.find(u'.');
  std::u16string o_Integer(o_Text.substr(0, n_Point));
  std::u16string o_Fraction(n_Point == std::u16string_view::npos ? u"" : o_Text.substr(n_Point + 1));
  if (o_Integer.empty() && o_Fraction.empty())
    return false;
  // A second "." lands in the fraction and fails this digit test, so "1.2.3" is refused.
  for (char16_t u : o_Integer + o_Fraction)
    if (!sb_IsAsciiDigit(u))
      return false;
  if (n_Point != std::u16string_view::npos && o_Fraction.empty())
    return false;

  // Round at the wanted digit, carrying into the integer part.
  const bool b_RoundUp = o_Fraction.size() > o_Form.n_Digits && o_Fraction[o_Form.n_Digits] >= u'5';
  // Cuts or pads with zeros to the wanted length. The round-up decision above has to come first,
  // since it looks at a digit this line drops. "1.995" at two digits gives "199", and the carry
  // makes it "200", written as 2.00.
  o_Fraction.resize(o_Form.n_Digits, u'0');
  std::u16string o_Digits = (o_Integer.empty() ? u"0" : o_Integer) + o_Fraction;
  if (b_RoundUp)
  {
    // The carry runs from the right over the nines, turning them into zeros, and adds one to the
    // digit before them. If all digits were nines, a new 1 goes in front: "9.99" at one digit is
    // "99", then "00", then "100", which splits into 10.0.
    size_t n = o_Digits.size();
    while (n > 0 && o_Digits[n - 1] == u'9')
      o_Digits[--n] = u'0';
    if (n == 0)
      o_Digits.insert(o_Digits.begin(), u'1');
    else
      ++o_Digits[n - 1];
  }
  // The split counts from the right because the carry may have made the integer part one digit
  // longer.
  o_Integer = o_Digits.substr(0, o_Digits.size() - o_Form.n_Digits);
  o_Fraction = o_Digits.substr(o_Digits.size() - o_Form.n_Digits);
  const size_t n_FirstNonZero = o_Integer.find_first_not_of(u'0');
  o_Integer = n_FirstNonZero == std::u16string::npos ? u"0" : o_Integer.substr(n_FirstNonZero);
  // A negative number that rounds to nothing loses its minus: -0.004 at two digits is written
  // 0.00. The test needs the rounded digits, so it cannot move further up.
  if (o_Digits.find_first_not_of(u'0') == std::u16string::npos)
    b_Negative = false;

  std::u16string o_Number;
  if (!(o_Integer == u"0" && !o_Fraction.empty() && o_Form.n_LeadingZero == 0))
  {
    for (size_t n = 0; n < o_Integer.size(); ++n)
    {
      // Separators go where a multiple of three digits remains. In 1234567 that is before the 2
      // (six left) and before the 5 (three left).
      if (o_Form.b_Grouping && n > 0 && (o_Integer.size() - n) % 3 == 0)
        o_Number += o_Form.o_Thousand;
      o_Number += o_Integer[n];
    }
  }
  if (!o_Fraction.empty())
    o_Number += o_Form.o_Decimal + o_Fraction;
  // The last branch serves order 1 and also any value outside 0 to 4.
  if (!b_Negative)
    *po_Out = o_Number;
  else if (o_Form.n_NegativeOrder == 0)
    *po_Out = u"(" + o_Number + u")";
  else if (o_Form.n_NegativeOrder == 2)
    *po_Out = o_Form.o_Minus + u" " + o_Number;
  else if (o_Form.n_NegativeOrder == 3)
    *po_Out = o_Number + o_Form.o_Minus;
  else if (o_Form.n_NegativeOrder == 4)
    *po_Out = o_Number + u" " + o_Form.o_Minus;
  else
    *po_Out = o_Form.o_Minus + o_Number;
  return true;
}

size_t sn_SkipBlanks(std::u16string_view o_Text, size_t n)
{
  while (n < o_Text.size() && o_Text[n] == u' ')
    ++n;
  return n;
}

// Appends the run of ASCII digits at n; returns its end.
size_t sn_TakeDigits(std::u16string_view o_Text, size_t n, CT_UString* pco_Out)
{
  const size_t n_Start = n;
  while (n < o_Text.size() && sb_IsAsciiDigit(o_Text[n]))
    ++n;
  // With a null pco_Out the digits are just skipped.
  if (pco_Out)
    pco_Out->v_Append(o_Text.substr(n_Start, n - n_Start));
  return n;
}
}  // namespace

CT_NumericToken::CT_NumericToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                                 CT_TokenStreamPosition* pco_Into)
  : CT_FormattedToken(pcco_String, pco_From, pco_Into)
{
}

CT_NumericToken::CT_NumericToken(CT_Type* pco_Type) : CT_FormattedToken(pco_Type) {}

CT_NumericToken::~CT_NumericToken() = default;

void CT_NumericToken::sv_Init()
{
  static CT_NumericToken so_Prototype(&sco_Type);
}

void CT_NumericToken::vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale)
{
  // The text is kept as the format even when no value can be read from it.
  v_SetFormat(pcco_Value);
  if (pcco_Value)
    v_ComputeValue(pcco_Value, n_Locale);
  else
    v_Invalidate();
}

void CT_NumericToken::v_Invalidate()
{
  m_o_Canonical.vv_Clear();
  m_u_Sign = m_u_Group = m_u_Decimal = 0;
  v_SetValid(false);
}

void CT_NumericToken::v_ComputeValue(const CT_UString* pcco_Text, unsigned n_Locale)
{
  // Clearing first lets the reading below give up with a plain return: the token is then invalid
  // and its canonical text empty. It also matters for success, because the path without separators
  // appends to the canonical text.
  v_Invalidate();
  if (pcco_Text && !pcco_Text->vb_IsEmpty())
    v_ComputeCanonicalFormat(pcco_Text->o_GetText(), n_Locale);
}

// Works in two passes. The first counts digits and notes up to two different separators; the
// second parses the text with the separators in either role and picks a reading. v_Invalidate must
// have run before.
void CT_NumericToken::v_ComputeCanonicalFormat(std::u16string_view o_Text, unsigned n_Locale)
{
  size_t n = sn_SkipBlanks(o_Text, 0);
  if (n < o_Text.size() && sb_IsSign(o_Text[n]))
    m_u_Sign = o_Text[n++];
  n = sn_SkipBlanks(o_Text, n);
  const std::u16string_view o_Number = o_Text.substr(n);
  if (o_Number.empty())
    return;

  // Leading zeros count until the first other character. "00" and "07" are refused as numbers,
  // while "0", "0.5" and "0,123" pass.
  unsigned n_Digits = 0;
  unsigned n_LeadingZeros = 0;
  bool b_OtherSeen = false;
  char16_t au_Separator[2] = {0, 0};
  unsigned an_SeparatorCount[2] = {0, 0};
  for (char16_t u : o_Number)
  {
    if (u == u'0')
    {
      ++n_Digits;
      if (!b_OtherSeen && ++n_LeadingZeros == 2)
        return;
    }
    else if (u >= u'1' && u <= u'9')
    {
      ++n_Digits;
      if (!b_OtherSeen && n_LeadingZeros == 1)
        return;
      b_OtherSeen = true;
    }
    else
    {
      b_OtherSeen = true;
      // Finds the slot that already holds this character or the first free one. A third different
      // separator ends the reading, since a number has at most one for groups and one for
      // decimals.
      unsigned n_Slot = 0;
      while (n_Slot < 2 && au_Separator[n_Slot] != 0 && au_Separator[n_Slot] != u)
        ++n_Slot;
      if (n_Slot == 2)
        return;
      au_Separator[n_Slot] = u;
      ++an_SeparatorCount[n_Slot];
    }
  }
  if (n_Digits == 0)
    return;
  // Digits alone are already canonical. An en dash or a minus sign becomes a plain "-" here.
  if (au_Separator[0] == 0)
  {
    if (sb_IsMinus(m_u_Sign))
      m_o_Canonical.v_Append(u'-');
    m_o_Canonical.v_Append(o_Number);
    v_SetValid(true);
    return;
  }
  // A decimal separator occurs once, so two separators that both repeat cannot make a number.
  if (an_SeparatorCount[0] > 1 && an_SeparatorCount[1] > 1)
    return;

  CT_UString o_A, o_B;
  bool b_ZeroFractionA = false, b_ZeroFractionB = false;
  // Reading A takes the first separator for groups, reading B takes it for the decimal. For
  // "1,234.5" A gives 1234.5 and B fails at the ".". With one separator the other is 0, meaning
  // none: "1,234" is 1234 by A and 1.234 by B, while "1,23" fits B alone.
  const bool b_A = sb_ParseNumber(o_Text, au_Separator[0], au_Separator[1], &o_A, &b_ZeroFractionA);
  const bool b_B = sb_ParseNumber(o_Text, au_Separator[1], au_Separator[0], &o_B, &b_ZeroFractionB);
  bool b_TakeA = b_A;
  if (b_A && b_B)
  {
    // One separator, once, that may group or be decimal ("1.234"). A full
    // stop is the decimal point: that is how the recognisers write every
    // number, after they have read the locale's own separators, so reading
    // it again by the locale would turn 3,141 into 3141.
    std::u16string o_Thousand, o_Decimal;
    CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_STHOUSAND, o_Thousand);
    CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_SDECIMAL, o_Decimal);
    // A separator that groups in the locale is read as grouping, so "1,234" is 1234, except after
    // a single zero: "0,123" is 0.123. A separator that is decimal in the locale is read as
    // decimal, so "1,234" is 1.234, unless the fraction is all zeros: "1,000" is taken for 1000. A
    // separator the locale does not use is read as grouping.
    if (au_Separator[0] == u'.')
      b_TakeA = false;
    else if (!o_Thousand.empty() && au_Separator[0] == o_Thousand[0])
      b_TakeA = !(n_LeadingZeros == 1 && n_Digits == 4);
    else if (!o_Decimal.empty() && au_Separator[0] == o_Decimal[0])
      b_TakeA = b_ZeroFractionB;
    else
      b_TakeA = true;
  }
  else if (!b_A && !b_B)
    return;
  m_o_Canonical = b_TakeA ? o_A : o_B;
  // A number written without its leading zero (".5") keeps one in the
  // canonical value, so that every canonical value starts with a digit.
  const size_t n_Point = m_o_Canonical[0] == u'-' ? 1 : 0;
  if (m_o_Canonical[n_Point] == u'.')
    m_o_Canonical.v_Insert(n_Point, u'0');
  // The separators follow the chosen reading, and a role without one gets 0. vv_Format relies on
  // this: a zero group separator keeps its output ungrouped.
  m_u_Group = b_TakeA ? au_Separator[0] : au_Separator[1];
  m_u_Decimal = b_TakeA ? au_Separator[1] : au_Separator[0];
  v_SetValid(true);
}

// Reads from left to right and appends to *pco_Out as it goes, so after a false result the output
// may hold the start of a number. Use it only when the method returns true.
bool CT_NumericToken::sb_ParseNumber(std::u16string_view o_Text, char16_t u_Group, char16_t u_Decimal,
                                     CT_UString* pco_Out, bool* pb_ZeroFraction)
{
  if (pco_Out)
    pco_Out->vv_Clear();
  if (pb_ZeroFraction)
    *pb_ZeroFraction = false;
  // Blanks and one sign; a number with two signs is no number.
  size_t n = 0;
  bool b_Signed = false;
  for (; n < o_Text.size() && (o_Text[n] == u' ' || sb_IsSign(o_Text[n])); ++n)
  {
    if (o_Text[n] == u' ')
      continue;
    if (b_Signed)
      return false;
    b_Signed = true;
    if (sb_IsMinus(o_Text[n]) && pco_Out)
      pco_Out->v_Append(u'-');
  }
  // A text that opens with the decimal separator (".5") has no integer part and goes straight to
  // the fraction.
  bool b_Fraction = u_Decimal != 0 && n < o_Text.size() && o_Text[n] == u_Decimal;
  if (!b_Fraction)
  {
    const size_t n_Start = n;
    n = sn_TakeDigits(o_Text, n, pco_Out);
    if (n == n_Start)
      return false;
    if (n == o_Text.size())
      return true;
    // The first run may have any length before a decimal separator, but at most three digits
    // before a group separator. "1234,5" is therefore fine with a decimal comma and "1234,567"
    // fails with a grouping one.
    if (u_Decimal != 0 && o_Text[n] == u_Decimal)
      b_Fraction = true;
    else if (u_Group == 0 || o_Text[n] != u_Group || n - n_Start > 3)
      return false;
    while (!b_Fraction)
    {
      // Something other than the group separator ends the groups; the check behind the loop then
      // decides whether it is the decimal separator.
      if (o_Text[n] != u_Group)
      {
        b_Fraction = true;
        break;
      }
      const size_t n_Group = n + 1;
      n = sn_TakeDigits(o_Text, n_Group, pco_Out);
      // A group has exactly three digits, which is what tells "1,234" from "1,23".
      if (n - n_Group != 3)
        return false;
      if (n == o_Text.size())
        return true;
    }
  }
  // The position is inside the text here, because the paths that reach the end have returned. A
  // separator with nothing behind it ("12,") is refused.
  if (u_Decimal == 0 || o_Text[n] != u_Decimal || n + 1 == o_Text.size())
    return false;
  if (pco_Out)
    pco_Out->v_Append(u'.');
  ++n;
  const size_t n_Start = n;
  n = sn_TakeDigits(o_Text, n, pco_Out);
  if (pb_ZeroFraction)
    *pb_ZeroFraction = o_Text.substr(n_Start, n - n_Start).find_first_not_of(u'0') == std::u16string_view::npos;
  // The fraction must hold a digit and run to the end, so a group separator behind the decimal one
  // fails.
  return n > n_Start && n == o_Text.size();
}

double CT_NumericToken::r_GetValue() const
{
  if (!b_IsValid())
    return 0.0;
  // The canonical text holds nothing but ASCII digits, "-" and ".", so narrowing loses nothing.
  // from_chars reads "." as the decimal point whatever the C locale is.
  std::string o_Ascii;
  for (char16_t u : m_o_Canonical.o_GetText())
    o_Ascii += static_cast<char>(u);
  double r_Value = 0.0;
  const std::from_chars_result o_Result = std::from_chars(o_Ascii.data(), o_Ascii.data() + o_Ascii.size(), r_Value);
  // A value beyond the range of a double leaves r_Value untouched: a long
  // run of digits would read as 0.0 and be similar to zero. It is infinite
  // instead when it has a non-zero integer digit, and 0.0 (too small) when not.
  if (o_Result.ec == std::errc::result_out_of_range &&
      o_Ascii.find_first_of("123456789") < std::min(o_Ascii.find('.'), o_Ascii.size()))
    r_Value = b_Negative() ? -HUGE_VAL : HUGE_VAL;
  return r_Value;
}

bool CT_NumericToken::b_Negative() const
{
  // Goes by the text: "-0" counts as negative although its value equals zero.
  return m_o_Canonical[0] == u'-';
}

unsigned CT_NumericToken::n_FractionalDigits() const
{
  const std::u16string_view o_Value = m_o_Canonical.o_GetText();
  const size_t n_Point = o_Value.find(u'.');
  // Zeros at the end count too: "12.50" has two digits.
  return n_Point == std::u16string_view::npos ? 0 : static_cast<unsigned>(o_Value.size() - n_Point - 1);
}

unsigned CT_NumericToken::n_DecimalDigits() const
{
  const std::u16string_view o_Value = m_o_Canonical.o_GetText();
  // Without a "." find returns npos, and the minimum turns that into the full length. The minus is
  // no digit: "-12.5" gives 3 - 1 = 2.
  const size_t n_Point = std::min(o_Value.find(u'.'), o_Value.size());
  return static_cast<unsigned>(n_Point) - (b_Negative() ? 1 : 0);
}

bool CT_NumericToken::sb_ValueIsSimilar(double r_A, double r_B)
{
  // Equal values need their own test. Two zeros would fail the strict comparison below, and two
  // infinities would give a difference that is not a number.
  if (r_A == r_B)
    return true;
  const double r_Hi = std::max(r_A, r_B);
  const double r_Lo = std::min(r_A, r_B);
  // The margin is one per cent of the greater value and excludes its edge: 100 and 99.5 are
  // similar, 100 and 99 are not. fabs keeps the margin pointing downwards for negative values, so
  // -99.5 and -100 match as well. Zero is similar to zero alone.
  return r_Hi - std::fabs(r_Hi * 0.01) < r_Lo;
}

bool CT_NumericToken::vb_IsSimilar(const CT_Token* pcco_Other) const
{
  // Values are compared only within one class: a number, a measure and an
  // amount of money with the same figure are different things.
  if (pcco_Other && pcco_Other->vpv_IsA(vpcco_GetType()))
  {
    const CT_NumericToken* pcco =
      static_cast<const CT_NumericToken*>(pcco_Other->vpv_IsKindOf(CT_NumericToken::spcco_GetType()));
    // When either side has no usable number, the comparison falls through to equality.
    if (pcco && b_IsValid() && pcco->b_IsValid())
      return sb_ValueIsSimilar(r_GetValue(), pcco->r_GetValue());
  }
  return vb_IsEqual(pcco_Other);
}

void CT_NumericToken::vv_Format(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const
{
  if (!b_IsValid())
  {
    *pco_Out = *vpcco_GetString();
    return;
  }
  // Asking for as many fraction digits as the value has means nothing is rounded, and "1234.50"
  // keeps its last zero.
  sv_FormatInternal(m_o_Canonical.o_GetText(), n_Locale, m_u_Group ? u_Group : 0, u_Decimal, n_FractionalDigits(),
                    pco_Out);
  // The canonical text carries no plus, so one that was written is put back here.
  if (m_u_Sign == u'+' && !b_Negative())
    pco_Out->v_Insert(0, u'+');
}

void CT_NumericToken::v_Format(unsigned n_Primary, unsigned n_Sub, char16_t u_Group, char16_t u_Decimal,
                               CT_UString* pco_Out) const
{
  // Goes through the virtual method, so a subclass writes its own form.
  vv_Format(CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0), u_Group, u_Decimal,
            pco_Out);
}

void CT_NumericToken::sv_FormatInternal(std::u16string_view o_Text, unsigned n_Locale, char16_t u_Group,
                                        char16_t u_Decimal, unsigned n_Digits, CT_UString* pco_Out)
{
  // The locale is settled before any setting is read, so all of them come from the same one.
  if (n_Locale == 0)
    n_Locale = CT_LocaleInfo::sn_GetUserDefaultLCID();
  if (!CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale))
    n_Locale = CT_LocaleInfo::sn_LOCALE_SYSTEM_DEFAULT;
  // Starts with a leading zero, negative order 1 and "-". A setting the locale cannot supply falls
  // back to these values.
  st_NumberForm o_Form{n_Digits, 1, u_Group != 0, u"", u"", 1, u"-"};
  if (!CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_ILZERO, &o_Form.n_LeadingZero))
    o_Form.n_LeadingZero = 1;
  if (!CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_INEGNUMBER, &o_Form.n_NegativeOrder))
    o_Form.n_NegativeOrder = 1;
  std::u16string o_Minus;
  if (CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_SNEGATIVESIGN, o_Minus) && !o_Minus.empty())
    o_Form.o_Minus = o_Minus;
  // A fraction needs a separator: without one given, the locale's.
  if (u_Decimal)
    o_Form.o_Decimal = std::u16string(1, u_Decimal);
  else if (!CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_SDECIMAL, o_Form.o_Decimal) ||
           o_Form.o_Decimal.empty())
    o_Form.o_Decimal.assign(1, u'.');
  if (u_Group)
    o_Form.o_Thousand = std::u16string(1, u_Group);
  std::u16string o_Result;
  // A refused text leaves o_Result empty, so the input is written as it came.
  if (sb_FormatNumberText(o_Text, o_Form, &o_Result))
    *pco_Out = o_Result;
  else
    *pco_Out = o_Text;
}

void CT_NumericToken::sv_FormatInternal(double r_Value, unsigned n_Locale, char16_t u_Group, char16_t u_Decimal,
                                        unsigned n_Digits, CT_UString* pco_Out)
{
  // The largest double has 309 integer digits; with sign, point and six decimals that is 317
  // characters, so 400 are enough.
  char ac_Buffer[400];
  // The value is first rounded to six decimals, and the text overload rounds again to n_Digits;
  // digits asked for beyond the sixth are zeros. An infinite value becomes "inf", which is not
  // canonical and is written unchanged.
  const std::to_chars_result o_Result =
    std::to_chars(ac_Buffer, ac_Buffer + sizeof(ac_Buffer), r_Value, std::chars_format::fixed, 6);
  std::u16string o_Text;
  for (const char* pc = ac_Buffer; pc < o_Result.ptr; ++pc)
    o_Text += static_cast<char16_t>(*pc);
  sv_FormatInternal(o_Text, n_Locale, u_Group, u_Decimal, n_Digits, pco_Out);
}

// Starts at the first digit and widens the number to both sides; the extra part is then what
// stands before it or, if nothing does, what follows. "DM12.50" gives "12.50" and "DM", "10kg"
// gives "10" and "kg". Without a digit the number comes out empty, as for "abc", where the extra
// part is the whole text.
void CT_NumericToken::sv_FindExtra(std::u16string_view o_Text, unsigned* pn_NumberStart, unsigned* pn_NumberEnd,
                                   unsigned* pn_ExtraStart, unsigned* pn_ExtraEnd)
{
  const size_t n_Length = o_Text.size();
  size_t n_First = 0;
  while (n_First < n_Length && !CT_CharProperties::sb_IsDigit(o_Text[n_First]))
    ++n_First;

  auto IsLead = [](char16_t u) { return u == u' ' || u == u',' || u == u'.' || sb_IsSign(u); };
  size_t n_Start = n_First;
  while (n_Start > 0 && IsLead(o_Text[n_Start - 1]))
  {
    // A full stop or comma that ends a word ("SFr.", "kr.") is the word's.
    if ((o_Text[n_Start - 1] == u'.' || o_Text[n_Start - 1] == u',') && n_Start >= 2 &&
        CT_CharProperties::sb_IsAlpha(o_Text[n_Start - 2]))
      break;
    --n_Start;
  }
  // The walk to the left may have taken one character too many: the blank in "DM 12", or the first
  // of two equal marks, so that "..5" yields ".5".
  if (n_Start < n_Length &&
      (o_Text[n_Start] == u' ' || ((o_Text[n_Start] == u'.' || o_Text[n_Start] == u',') && n_Start + 1 < n_Length &&
                                   o_Text[n_Start + 1] == o_Text[n_Start])))
    ++n_Start;

  // Blanks and apostrophes count as possible group separators. The blank before a unit is
  // therefore swallowed as well, and one is given back below: in "12 kg" the end moves from 3 to
  // 2.
  size_t n_End = n_First;
  while (n_End < n_Length && std::u16string_view(u"0123456789,.' ").find(o_Text[n_End]) != std::u16string_view::npos)
    ++n_End;
  if (n_End > n_First && o_Text[n_End - 1] == u' ')
    --n_End;

  size_t n_ExtraStart = 0;
  size_t n_ExtraEnd = n_Length;
  // Text before the number wins; anything behind the number is then left out of the extra part.
  if (n_Start > 0)
  {
    n_ExtraEnd = n_Start;
    while (n_ExtraEnd > 0 && o_Text[n_ExtraEnd - 1] == u' ')
      --n_ExtraEnd;
  }
  else
  {
    n_ExtraStart = n_End;
    while (n_ExtraStart < n_Length && o_Text[n_ExtraStart] == u' ')
      ++n_ExtraStart;
  }
  *pn_NumberStart = static_cast<unsigned>(n_Start);
  *pn_NumberEnd = static_cast<unsigned>(n_End);
  *pn_ExtraStart = static_cast<unsigned>(n_ExtraStart);
  *pn_ExtraEnd = static_cast<unsigned>(n_ExtraEnd);
}

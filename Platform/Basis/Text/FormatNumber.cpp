/*
 * Writes an integer or a plain decimal text with rounded decimals, grouped integer digits and a
 * locale's separators. The integer overload only turns its value into digits and hands them to the
 * text overload, which does the checking, rounding and grouping. The work is done on digit
 * strings, not in floating point, so long numbers lose no precision. Failures pass through one
 * helper that empties the output and sets the pending error.
 */
#include "Platform/Basis/Text/FormatNumber.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/LocaleInfo.h"

namespace
{
bool b_Fail(std::u16string& o_Out)
{
  o_Out.clear();
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(87, u"The parameter is incorrect.");
  return false;
}

bool b_IsDigit(char16_t u)
{
  return u >= u'0' && u <= u'9';
}
}  // namespace

bool CT_FormatString::sb_FormatNumber(std::u16string& o_Out, int64_t i_Value, unsigned n_Decimals, unsigned n_Locale,
                                      unsigned n_GroupSize)
{
  // Digits of the magnitude without overflow at INT64_MIN.
  uint64_t n_Magnitude = i_Value < 0 ? 0 - static_cast<uint64_t>(i_Value) : static_cast<uint64_t>(i_Value);
  std::u16string o_Text;
  do
  {
    // Digits come out lowest first, so each goes in at the front. Testing after the body lets 0
    // give one digit.
    o_Text.insert(o_Text.begin(), static_cast<char16_t>(u'0' + n_Magnitude % 10));
    n_Magnitude /= 10;
  } while (n_Magnitude);
  if (i_Value < 0)
    o_Text.insert(o_Text.begin(), u'-');
  return sb_FormatNumber(o_Out, std::u16string_view(o_Text), n_Decimals, n_Locale, n_GroupSize);
}

bool CT_FormatString::sb_FormatNumber(std::u16string& o_Out, std::u16string_view qcu_Number, unsigned n_Decimals,
                                      unsigned n_Locale, unsigned n_GroupSize)
{
  std::u16string o_Thousand, o_Decimal;
  if (!CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_STHOUSAND, o_Thousand) ||
      !CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_SDECIMAL, o_Decimal))
    return b_Fail(o_Out);

  const bool b_Negative = !qcu_Number.empty() && qcu_Number[0] == u'-';
  if (b_Negative)
    qcu_Number.remove_prefix(1);
  const size_t n_Point = qcu_Number.find(u'.');
  std::u16string o_Int(qcu_Number.substr(0, n_Point));
  std::u16string o_Frac(n_Point == std::u16string_view::npos ? std::u16string_view() : qcu_Number.substr(n_Point + 1));
  if (o_Int.empty() && o_Frac.empty())
    return b_Fail(o_Out);
  for (char16_t u : o_Int + o_Frac)
    if (!b_IsDigit(u))
      return b_Fail(o_Out);
  if (o_Int.empty())
    o_Int.push_back(u'0');

  // Round half away from zero at n_Decimals, carrying into the integer part.
  if (o_Frac.size() > n_Decimals)
  {
    // Must be read before the resize, which drops this digit.
    const bool b_Up = o_Frac[n_Decimals] >= u'5';
    o_Frac.resize(n_Decimals);
    if (b_Up)
    {
      // One joined string lets a carry cross the point: 9.996 at two decimals is cut to "999",
      // becomes "000", then "1000", and splits into "10" and "00".
      std::u16string o_All = o_Int + o_Frac;
      size_t i = o_All.size();
      while (i > 0 && o_All[i - 1] == u'9')
        o_All[--i] = u'0';
      if (i == 0)
        o_All.insert(o_All.begin(), u'1');
      else
        ++o_All[i - 1];
      o_Int = o_All.substr(0, o_All.size() - n_Decimals);
      o_Frac = o_All.substr(o_All.size() - n_Decimals);
    }
  }
  o_Frac.resize(n_Decimals, u'0');
  const size_t n_Lead = o_Int.find_first_not_of(u'0');
  o_Int = n_Lead == std::u16string::npos ? u"0" : o_Int.substr(n_Lead);

  o_Out.clear();
  // Tested after rounding, so -0.004 at two decimals gives zero without a sign.
  if (b_Negative && (o_Int != u"0" || o_Frac.find_first_not_of(u'0') != std::u16string::npos))
    o_Out += u'-';
  for (size_t i = 0; i < o_Int.size(); ++i)
  {
    // Counts the digits still to come: 1234567 in groups of 3 gets separators before i = 1 and i =
    // 4.
    if (i > 0 && n_GroupSize > 0 && (o_Int.size() - i) % n_GroupSize == 0)
      o_Out += o_Thousand;
    o_Out += o_Int[i];
  }
  if (n_Decimals > 0)
    o_Out += o_Decimal + o_Frac;
  return true;
}

/*
 * Searches a text for characters in or outside a set, and formats scaled integers as decimal text.
 * Both searches share i_Find, which brings the set to the text's own width so that units compare
 * directly and the result indexes the original text. The formatter works on digit characters
 * throughout, with no floating point.
 */
#include "Platform/Basis/Strings/StringTools.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Strings/StringConvert.h"

#include <string>

namespace
{
template <class T>
int i_FindInSet(std::basic_string_view<T> o_Text, std::basic_string_view<T> o_Set, size_t n_Start, bool b_In)
{
  // A start at or past the end skips the loop and gives -1. With an empty set no unit is a member,
  // so the b_In == false search returns the start position itself.
  for (size_t i = n_Start; i < o_Text.size(); ++i)
    if ((o_Set.find(o_Text[i]) != o_Set.npos) == b_In)
      return static_cast<int>(i);
  return -1;
}

int i_Find(const CT_String& o_Text, const CT_String& o_Set, int i_Start, bool b_In)
{
  const st_TextView o_Own = o_Text.vo_GetView();
  std::string o_Bytes;
  std::u16string o_Wide;
  // A failed conversion returns the same -1 as finding nothing.
  if (!CT_StringConvert::sb_GetSet(o_Own, o_Set.vo_GetView(), o_Bytes, o_Wide))
    return -1;
  const size_t n_Start = i_Start < 0 ? 0 : static_cast<size_t>(i_Start);
  return o_Own.b_Wide ? i_FindInSet(o_Own.o_Wide(), std::u16string_view(o_Wide), n_Start, b_In)
                      : i_FindInSet(o_Own.o_Bytes(), std::string_view(o_Bytes), n_Start, b_In);
}
}  // namespace

int CT_StringTools::sn_FindAny(const CT_String& o_Text, const CT_String& o_Set, int i_Start)
{
  return i_Find(o_Text, o_Set, i_Start, true);
}

int CT_StringTools::sn_FindNotAny(const CT_String& o_Text, const CT_String& o_Set, int i_Start)
{
  return i_Find(o_Text, o_Set, i_Start, false);
}

void CT_StringTools::sv_FormatNumber(CT_String* pco_Out, int64_t i_Value, unsigned n_Width, unsigned n_Format,
                                     char16_t u_Grouping, char16_t u_Decimal)
{
  if (!pco_Out)
    return;
  if (n_Format > en_TwoDecimalsPlain)
  {
    pco_Out->vv_Clear();
    CT_ErrorManager::spco_ErrorManager->v_SetError(87, u"Unknown number format %u.", n_Format);
    return;
  }
  // Apart from the plain format, the format number is itself the count of decimals.
  const unsigned n_Decimals = n_Format == en_TwoDecimalsPlain ? 2 : n_Format;
  if (n_Format == en_TwoDecimalsPlain)
    u_Grouping = 0;
  if (u_Decimal == 0)
    u_Decimal = u'.';

  // Digits of the magnitude, at least one before the decimals.
  uint64_t n_Magnitude = i_Value < 0 ? 0 - static_cast<uint64_t>(i_Value) : static_cast<uint64_t>(i_Value);
  // The magnitude is unsigned, so the lowest int64_t, which has no positive counterpart in that
  // type, still yields its digits.
  std::u16string o_Digits;
  do
  {
    o_Digits.insert(o_Digits.begin(), static_cast<char16_t>(u'0' + n_Magnitude % 10));
    n_Magnitude /= 10;
  } while (n_Magnitude != 0);
  // Zeros on the left guarantee an integer digit: 5 with two decimals becomes "005" and prints as
  // 0.05.
  if (o_Digits.size() < n_Decimals + 1)
    o_Digits.insert(0, n_Decimals + 1 - o_Digits.size(), u'0');

  const size_t n_Integer = o_Digits.size() - n_Decimals;
  std::u16string o_Text;
  if (i_Value < 0)
    o_Text += u'-';
  for (size_t i = 0; i < n_Integer; ++i)
  {
    // Counts the integer digits still to come, so groups align from the right: 1234567 gets a
    // separator before the 2 and the 5.
    if (u_Grouping != 0 && i != 0 && (n_Integer - i) % 3 == 0)
      o_Text += u_Grouping;
    o_Text += o_Digits[i];
  }
  if (n_Decimals != 0)
  {
    o_Text += u_Decimal;
    o_Text.append(o_Digits, n_Integer, n_Decimals);
  }
  // The width counts sign, separators and decimals; a longer result is kept whole.
  if (o_Text.size() < n_Width)
    o_Text.insert(0, n_Width - o_Text.size(), u' ');
  pco_Out->v_Set(o_Text.data(), o_Text.size());
}

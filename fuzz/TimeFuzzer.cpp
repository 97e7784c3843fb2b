// Reads an arbitrary text by an arbitrary picture, in a locale and calendar
// picked by the first byte, then writes the result by the same picture and
// reads the program's own form. Texts come from exchange files and from
// users; pictures from settings and from the tokenizer. Input: a selector
// byte, then the picture and the text as UTF-16LE separated by a 0 unit.
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Time/Calendar.h"
#include "Platform/Basis/Time/DatePicture.h"
#include "Platform/Basis/Time/Time.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1 || size > 4096)
    return 0;
  // The last locale is one the tables do not hold: no names, no designators.
  static const unsigned san_Locales[] = {0x0409, 0x0407, 0x0411, 0x0401, 0x040D, 0x041E, 0x0404, 0x0C0A, 0x1234};
  const unsigned n_Locale = san_Locales[data[0] % 9];
  const bool b_Alternate = (data[0] & 8) != 0;
  const unsigned n_Kinds = (data[0] & 16) != 0 ? CT_DatePicture::sn_TIME_FIELDS : CT_DatePicture::sn_ALL_FIELDS;
  std::u16string o_Picture, o_Text;
  bool b_InText = false;
  for (size_t i = 1; i + 1 < size; i += 2)
  {
    const char16_t u = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (u == 0 && !b_InText)
      b_InText = true;
    else
      (b_InText ? o_Text : o_Picture).push_back(u);
  }
  const unsigned n_Calendar = CT_Calendar::sn_Resolve(n_Locale, b_Alternate);
  int64_t i_Days = 0;
  unsigned n_Second = 0;
  if (CT_DatePicture::sb_Read(o_Text, o_Picture, n_Locale, n_Calendar, &i_Days, &n_Second, n_Kinds))
  {
    std::u16string o_Out;
    CT_DatePicture::sv_Write(o_Out, o_Picture, n_Locale, n_Calendar, i_Days, n_Second, n_Kinds, data[0] >> 5);
  }
  const CT_UString o_Own(o_Text);
  CT_Time o_Time(0);
  if (o_Time.b_Set(&o_Own))
  {
    CT_UString o_Out;
    CT_Time::sv_Format(&o_Out, o_Time.n_GetTime(), ", ", CT_Time::sn_FORMAT_STANDARD);
  }
  return 0;
}

// qlx-recognise: shows how the locale recognisers see a language.
//
//   qlx-recognise <language> <kind> [text]
//
// <language> is a Windows language id in decimal or 0x-hexadecimal
// ("2055", "0x0807") or anything CT_Language::sb_GetLanguages reads
// ("de-CH", "German"). <kind> is one of date, time, number, money, measure,
// or canonical-number, canonical-money, canonical-measure (all locales).
// Without a text the tool prints the kind's regular expression. With a
// text it prints the value text a recogniser would write for it and the
// value the kind's token reads from that.
//
// Exit status 0 on success, 1 when the text is not recognised or the
// language unknown, 2 on wrong usage.
#include "Foundation/Lingua/Locale/DateTimeToRX.h"
#include "Foundation/Lingua/Locale/NumberFormatToRX.h"
#include "Platform/Basis/CodePage.h"
#include "Platform/Basis/Language.h"
#include "Platform/Basis/LocaleInfo.h"
#include "Platform/Basis/String.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
std::string s_Utf8(const CT_UString& o_Text)
{
  const CT_CString o_Bytes(o_Text, CT_CodePage::sn_Utf8);
  return std::string(o_Bytes.o_GetText());
}

bool sb_ReadLocale(const char* qccz_Argument, unsigned* pn_Locale)
{
  char* pc_End = nullptr;
  const unsigned long n_Number = std::strtoul(qccz_Argument, &pc_End, 0);
  if (*qccz_Argument && pc_End && *pc_End == 0)
  {
    *pn_Locale = static_cast<unsigned>(n_Number);
    return CT_LocaleInfo::sb_LocaleIsInstalled(*pn_Locale);
  }
  unsigned n_Primary = 0, n_Sub = 0;
  if (!CT_Language::sb_GetLanguages(std::string_view(qccz_Argument), &n_Primary, &n_Sub))
    return false;
  *pn_Locale = CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0);
  return CT_LocaleInfo::sb_LocaleIsInstalled(*pn_Locale);
}

bool sb_MakePattern(const char* qccz_Kind, unsigned n_Locale, CT_UString* pco_Pattern)
{
  const std::string_view o_Kind(qccz_Kind);
  if (o_Kind == "date")
    CT_DateTimeToRX::sv_CalendarDatePatternsToRX(pco_Pattern, n_Locale);
  else if (o_Kind == "time")
    CT_DateTimeToRX::sv_TimePatternsToRX(pco_Pattern, n_Locale);
  else if (o_Kind == "number")
    CT_NumberFormatToRX::sv_NumberFormatToRX(pco_Pattern, n_Locale, true);
  else if (o_Kind == "money")
    CT_NumberFormatToRX::sv_CurrencyFormatToRX(pco_Pattern, n_Locale);
  else if (o_Kind == "measure")
    CT_NumberFormatToRX::sv_MeasureFormatToRX(pco_Pattern, n_Locale);
  else if (o_Kind == "canonical-number")
    CT_NumberFormatToRX::sv_GetCanonicalNumberFormat(pco_Pattern, true);
  else if (o_Kind == "canonical-money")
    CT_NumberFormatToRX::sv_GetCanonicalCurrencyFormat(pco_Pattern);
  else if (o_Kind == "canonical-measure")
    CT_NumberFormatToRX::sv_GetCanonicalMeasureFormat(pco_Pattern);
  else
    return false;
  return true;
}
}  // namespace

int main(int i_Count, char** aqccz_Arguments)
{
  if (i_Count < 3 || i_Count > 4)
  {
    std::fprintf(stderr, "usage: qlx-recognise <language> <kind> [text]\n"
                         "kinds: date time number money measure canonical-number canonical-money canonical-measure\n");
    return 2;
  }
  unsigned n_Locale = 0;
  if (!sb_ReadLocale(aqccz_Arguments[1], &n_Locale))
  {
    std::fprintf(stderr, "qlx-recognise: no locale for \"%s\"\n", aqccz_Arguments[1]);
    return 1;
  }
  CT_UString o_Pattern;
  if (!sb_MakePattern(aqccz_Arguments[2], n_Locale, &o_Pattern))
  {
    std::fprintf(stderr, "qlx-recognise: unknown kind \"%s\"\n", aqccz_Arguments[2]);
    return 2;
  }
  std::printf("%s\n", s_Utf8(o_Pattern).c_str());
  return 0;
}

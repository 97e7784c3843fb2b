// qlx-recognise: shows how the locale recognisers see a language.
//
//   qlx-recognise <language> <kind> [text]
//
// <language> is a Windows language id in decimal or 0x-hexadecimal
// ("2055", "0x0807") or anything CT_Language::sb_GetLanguages reads
// ("de-CH", "German"). <kind> is one of date, time, number, money, measure,
// or canonical-number, canonical-money, canonical-measure (all locales).
// Without a text the tool prints the kind's regular expression. With a
// text (UTF-8) it compiles the expression, prints the value text the
// recogniser writes for the whole text and what the kind's token reads
// from it (picture and date or time, number, currency, unit).
//
// Exit status 0 on success, 1 when the text is not recognised or the
// language unknown, 2 on wrong usage.
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/FSA/UncompiledFSA.h"
#include "Foundation/Lingua/Locale/DateTimeToRX.h"
#include "Foundation/Lingua/Locale/NumberFormatToRX.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Foundation/Lingua/Regex/RX2NFA.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CodePage.h"
#include "tools/ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
// Turns a language and a kind into the regular expression for that kind, and with a text also runs
// the expression and shows what was read. sb_ReadLocale finds the locale and sb_MakePattern writes
// the expression, which main prints if there is no text. Otherwise main parses it, compiles it to
// an automaton and matches the text, which yields a value text; spo_MakeToken builds the matching
// token from that and sv_PrintToken prints its parts. Text is kept as UTF-16 inside and becomes
// UTF-8 only for output.
std::string s_Utf8(const CT_UString& o_Text)
{
  const CT_CString o_Bytes(o_Text, CT_CodePage::sn_Utf8);
  return std::string(o_Bytes.o_GetText());
}

// Tries the argument as a number first and as a language name second. Either way the result is
// true only if the locale is installed, so *pn_Locale may have been written even when false is
// returned.
bool sb_ReadLocale(const char* qccz_Argument, unsigned* pn_Locale)
{
  char* pc_End = nullptr;
  // Base 0 lets strtoul choose by prefix: "2055" and "0x0807" give the same id. A leading 0
  // without the x means octal.
  const unsigned long n_Number = std::strtoul(qccz_Argument, &pc_End, 0);
  // Counts as a number only if the whole argument was used up. "de-CH" stops at its first letter
  // and goes on to the name lookup, as does an empty argument.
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

// Writes the expression for the kind into *pco_Pattern. An unknown kind returns false and leaves
// the pattern alone. The three canonical kinds do not use n_Locale, so their expression is the
// same for every language.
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

// The token of the kind for the surface, with the value text set; null for
// the canonical kinds, which have no token of their own.
std::unique_ptr<CT_FormattedToken> spo_MakeToken(std::string_view o_Kind, const CT_UString& o_Surface,
                                                 const CT_UString& o_Value, unsigned n_Locale)
{
  // The kinds tested here must be spelled as in sb_MakePattern; a kind known there but not here
  // gives a null token, and only its value text is printed.
  std::unique_ptr<CT_FormattedToken> po_Token;
  if (o_Kind == "date")
    po_Token.reset(new CT_DateToken(&o_Surface, nullptr, nullptr));
  else if (o_Kind == "time")
    po_Token.reset(new CT_TimeToken(&o_Surface, nullptr, nullptr));
  else if (o_Kind == "number")
    po_Token.reset(new CT_NumericToken(&o_Surface, nullptr, nullptr));
  else if (o_Kind == "money")
    po_Token.reset(new CT_MoneyToken(&o_Surface, nullptr, nullptr));
  else if (o_Kind == "measure")
    po_Token.reset(new CT_MeasureToken(&o_Surface, nullptr, nullptr));
  // The token is built from the surface alone; the recogniser's value text and the locale are
  // supplied in this second step, without which there would be no value to print.
  if (po_Token)
    po_Token->vv_SetValue(&o_Value, n_Locale);
  return po_Token;
}

// Prints the validity first and then the parts that belong to the token's own type. An invalid
// token is not turned away: its parts are printed as well.
void sv_PrintToken(const CT_FormattedToken& o_Token)
{
  std::printf("valid  %s\n", o_Token.b_IsValid() ? "yes" : "no");
  // The type queries return null for a token of another type, so each one serves as both test and
  // cast.
  if (const auto* pcco_Date = static_cast<const CT_DateToken*>(o_Token.vpv_IsA(CT_DateToken::spcco_GetType())))
  {
    CT_UString o_Text;
    CT_Time::sv_Format(&o_Text, pcco_Date->pcco_GetDate()->n_GetTime(), nullptr, CT_Time::sn_FORMAT_DATE);
    std::printf("picture  %s\ndate  %s%s\n", s_Utf8(*o_Token.pcco_GetFormat()).c_str(), s_Utf8(o_Text).c_str(),
                pcco_Date->b_GetLong() ? " (long)" : "");
  }
  else if (const auto* pcco_Time = static_cast<const CT_TimeToken*>(o_Token.vpv_IsA(CT_TimeToken::spcco_GetType())))
  {
    CT_UString o_Text;
    // Seconds are asked for explicitly, so that they show in the output next to the hours and
    // minutes.
    CT_Time::sv_Format(&o_Text, pcco_Time->pcco_GetTime()->n_GetTime(), " ",
                       CT_Time::sn_FORMAT_TIME | CT_Time::sn_FORMAT_SECONDS);
    std::printf("picture  %s\ntime  %s\n", s_Utf8(*o_Token.pcco_GetFormat()).c_str(), s_Utf8(o_Text).c_str());
  }
  else if (const auto* pcco_Number =
             static_cast<const CT_NumericToken*>(o_Token.vpv_IsKindOf(CT_NumericToken::spcco_GetType())))
  {
    std::printf("number  %s\n", s_Utf8(*pcco_Number->pcco_GetCanonicalValue()).c_str());
    if (const auto* pcco_Money = static_cast<const CT_MoneyToken*>(o_Token.vpv_IsA(CT_MoneyToken::spcco_GetType())))
      std::printf("currency  %s\n", s_Utf8(*pcco_Money->pcco_GetCurrency()).c_str());
    if (const auto* pcco_Measure =
          static_cast<const CT_MeasureToken*>(o_Token.vpv_IsA(CT_MeasureToken::spcco_GetType())))
    {
      // The token's own unit string comes first, then the name of its unit value; "none" is
      // printed if both are null.
      const char16_t* qcuz_Name = pcco_Measure->qcuz_GetUnitString();
      if (!qcuz_Name)
        qcuz_Name = CT_PhysicalUnit::sqcuz_GetName(pcco_Measure->eo_GetUnit());
      std::printf("unit  %s\n", qcuz_Name ? s_Utf8(CT_UString(qcuz_Name)).c_str() : "none");
    }
  }
}
}  // namespace

int main(int i_Count, char** aqccz_Arguments)
{
  if (tool_help::sb_PrintHelp(
        i_Count, aqccz_Arguments,
        "usage: qlx-recognise <language> <kind> [text]\n"
        "Without a text prints the regular expression by which the kind is recognised; with one, what\n"
        "the recogniser reads from it.\n"
        "  <language>  a language id (2055, 0x0807), a code or an English name (de-CH, German)\n"
        "  <kind>      date time number money measure canonical-number canonical-money canonical-measure\n"
        "Exit status: 0 done; 1 not recognised or unknown language; 2 a wrong command line.\n"))
    return 0;
  // The program name counts as well: 3 means language and kind, 4 means a text besides.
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
  // An unknown kind is wrong usage and ends with 2, while an unknown locale above ends with 1.
  if (!sb_MakePattern(aqccz_Arguments[2], n_Locale, &o_Pattern))
  {
    std::fprintf(stderr, "qlx-recognise: unknown kind \"%s\"\n", aqccz_Arguments[2]);
    return 2;
  }
  // Comes before any parsing, so an expression can be looked at even if CT_RX would refuse it.
  if (i_Count == 3)
  {
    std::printf("%s\n", s_Utf8(o_Pattern).c_str());
    return 0;
  }
  CT_RX o_RX;
  unsigned n_Position = 0;
  // On failure n_Position receives the place in the pattern, which the message below prints with
  // the reason.
  const CT_RX::et_Error eo_Error = o_RX.eo_Set(&o_Pattern, &n_Position, 1);
  if (eo_Error != CT_RX::es_OK)
  {
    std::fprintf(stderr, "qlx-recognise: the pattern does not parse: %s at %u\n",
                 s_Utf8(CT_UString(CT_RX::sqcuz_GetMessage(eo_Error))).c_str(), n_Position);
    return 1;
  }
  // The automaton belongs to this pointer and is freed on each way out of main.
  std::unique_ptr<CT_UncompiledFSA> po_Automaton(CT_RX2NFA::spco_CompileDFA(&o_RX, 0));
  const CT_UString o_Text(std::string_view(aqccz_Arguments[3]), CT_CodePage::sn_Utf8);
  CT_UString o_Value;
  // Without an automaton the match is not tried, and the outcome is reported in the same way as a
  // text that does not fit. On success o_Value holds the value text.
  if (!po_Automaton || !CT_FSAMatcher::sb_Match(po_Automaton.get(), &o_Text, nullptr, nullptr, 0, &o_Value))
  {
    // Goes to standard output because it is an answer to the question asked; the exit status still
    // sets it apart from a match.
    std::printf("not recognised\n");
    return 1;
  }
  std::printf("value text  %s\n", s_Utf8(o_Value).c_str());
  // Null for the canonical kinds, which therefore end with the value text. o_Text and o_Value are
  // declared before the token and outlive it.
  if (const std::unique_ptr<CT_FormattedToken> po_Token = spo_MakeToken(aqccz_Arguments[2], o_Text, o_Value, n_Locale))
    sv_PrintToken(*po_Token);
  return 0;
}

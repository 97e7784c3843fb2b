/*
 * Builds regular expressions that recognise dates and times as a locale writes them. The pictures
 * come from CT_LocaleInfo; sn_ParseDateTimePattern turns each into a list of codes, and
 * sv_DatePatternToRX or sv_TimePatternToRX writes one piece of expression per code. Field pieces
 * are pairs such as "<1:h>", which read a character and write the letter of its field. The methods
 * for a whole locale collect its pictures, convert them one by one and join the results as
 * alternatives ending in "#>". A picture that cannot be used gives an empty expression and is left
 * out, without an error.
 */
#include "Foundation/Lingua/Locale/DateTimeToRX.h"

#include "Foundation/Lingua/Locale/PatternTextInt.h"
#include "Foundation/Lingua/Regex/RX.h"
#include "Platform/Basis/Containers/StringMaps.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <string>
#include <vector>

namespace
{
using F = CT_DateTimeToRX;

// A picture of 127 codes or more is refused: no locale has one, and it
// keeps a damaged picture from making a huge expression.
constexpr unsigned sn_MaxCodes = 128;

// Decides which characters may disappear together with a dropped time field. Others, such as a
// comma, stay in the expression.
bool sb_IsTimeSeparator(char16_t u)
{
  return u == u' ' || u == u'.' || u == u':' || u == u'/';
}

// A failed query and a stored 0 look the same to the caller; both are treated as "no calendar".
unsigned sn_ReadNumber(unsigned n_Locale, unsigned n_Type)
{
  unsigned n_Value = 0;
  if (!CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, static_cast<CT_LocaleInfo::et_Type>(n_Type), &n_Value))
    return 0;
  return n_Value;
}

// Appends the text as pairs that read each character and write the symbol.
void sv_AppendAsSymbol(CT_UString* pco_Pattern, std::u16string_view o_Text, char16_t u_Symbol)
{
  // The output is as long as the text and names its field: "Mar" written with "n" comes out as
  // "nnn".
  CT_PatternText::sv_AppendPairs(pco_Pattern, o_Text, u_Symbol);
}

// "(" the locale's texts of the types, as alternatives writing u_Symbol, ")".
// Empty and unreadable texts are skipped; with b_CaseVariants a text of
// upper-case letters only also stands in lower case, and the other way
// round; with b_OptionalBlank a blank that ends the expression so far
// becomes optional.
void sv_AppendLocaleValueDisjunction(CT_UString* pco_Pattern, unsigned n_Locale, const unsigned* pan_Types,
                                     unsigned n_Count, bool b_OptionalBlank, bool b_CaseVariants, char16_t u_Symbol)
{
  bool b_Taken = false;
  // A type of 0 ends the list early, before n_Count is reached.
  for (unsigned n = 0; n < n_Count && pan_Types[n] != 0; ++n)
  {
    std::u16string o_Text;
    if (!CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, static_cast<CT_LocaleInfo::et_Type>(pan_Types[n]), o_Text) ||
        o_Text.empty())
      continue;
    // The bracket is opened only with the first usable text. If the locale has none of them,
    // nothing is appended and no empty group arises.
    if (!b_Taken)
    {
      const size_t n_Length = pco_Pattern->vn_GetLength();
      // Must happen before "(" is written, because "?" applies to what stands directly before it.
      // It lets "3:15 PM" and "3:15PM" both match.
      if (b_OptionalBlank && n_Length > 0 && CT_CharProperties::sb_IsBlank((*pco_Pattern)[n_Length - 1]))
        pco_Pattern->v_Append(u'?');
      pco_Pattern->v_Append(u'(');
    }
    else
      pco_Pattern->v_Append(u'|');
    b_Taken = true;
    sv_AppendAsSymbol(pco_Pattern, o_Text, u_Symbol);
    if (!b_CaseVariants)
      continue;
    std::u16string o_Variant = o_Text;
    // "AM" also gets "am", while a mixed text such as "Mon" gets no variant. The conversion works
    // in place on the copy, so the length stays the same.
    if (CT_CharProperties::sb_IsSequenceOf(o_Text.c_str(), o_Text.size(), &CT_CharProperties::sb_IsUpper))
      CT_CharMappings::sv_ToLower(o_Variant.data(), o_Variant.size());
    else if (CT_CharProperties::sb_IsSequenceOf(o_Text.c_str(), o_Text.size(), &CT_CharProperties::sb_IsLower))
      CT_CharMappings::sv_ToUpper(o_Variant.data(), o_Variant.size());
    else
      continue;
    pco_Pattern->v_Append(u'|');
    sv_AppendAsSymbol(pco_Pattern, o_Variant, u_Symbol);
  }
  if (b_Taken)
    pco_Pattern->v_Append(u')');
}

// The era strings of a calendar as alternatives writing u_Symbol; false
// (and *pco_Out empty) when the calendar has none.
bool sb_CalendarValueDisjunction(unsigned n_Locale, unsigned n_Calendar, unsigned n_CalType, CT_UString* pco_Out,
                                 char16_t u_Symbol)
{
  pco_Out->vv_Clear();
  std::vector<std::u16string> ao_Values;
  if (!CT_LocaleInfo::sb_EnumCalendarInfo(n_Locale, n_Calendar, n_CalType, ao_Values))
    return false;
  // The map serves as an ordered set here and below: n_Get gives 0 for a text it does not hold,
  // and entries are numbered from 1 in the order of insertion.
  CT_StringOrdinalMap o_Map;
  for (const std::u16string& o_Value : ao_Values)
    if (!o_Value.empty() && o_Map.n_Get(o_Value) == 0)
      o_Map.v_Insert(o_Value);
  // Checked before anything is written, so an empty list of eras does not produce "()".
  if (o_Map.b_IsEmpty())
    return false;
  pco_Out->v_Append(u'(');
  for (unsigned n = 1; n <= o_Map.n_GetCount(); ++n)
  {
    if (n > 1)
      pco_Out->v_Append(u'|');
    sv_AppendAsSymbol(pco_Out, o_Map.pcco_Get(n)->o_GetText(), u_Symbol);
  }
  pco_Out->v_Append(u')');
  return true;
}

// Inserts each non-empty text that the map does not hold yet, in order.
void sv_Collect(CT_StringOrdinalMap* pco_Map, const std::vector<std::u16string>& ao_Texts)
{
  for (const std::u16string& o_Text : ao_Texts)
    if (!o_Text.empty() && pco_Map->n_Get(o_Text) == 0)
      pco_Map->v_Insert(o_Text);
}

// Appends a quoted literal (the codes between its start and end) as pairs
// writing "L"; a blank that ends a literal closing the picture is dropped.
unsigned sn_AppendQuotedLiteral(CT_UString* pco_Pattern, const uint32_t* pan_Codes, unsigned n_Count, unsigned n_Start)
{
  unsigned n_End = n_Start + 1;
  // If the codes stop before the end mark, n_End becomes n_Count and the caller's loop simply
  // ends.
  while (n_End < n_Count && pan_Codes[n_End] != F::es_LiteralEnd)
    ++n_End;
  // The literal closes the picture when its end mark is the last code or is followed by es_End.
  const bool b_ClosesPicture = n_End + 1 >= n_Count || pan_Codes[n_End + 1] == F::es_End;
  for (unsigned n = n_Start + 1; n < n_End; ++n)
  {
    const char16_t u = static_cast<char16_t>(pan_Codes[n]);
    if (n + 1 == n_End && b_ClosesPicture && CT_CharProperties::sb_IsBlank(u))
      continue;
    CT_PatternText::sv_AppendPair(pco_Pattern, u, u'L');
  }
  // Gives the index of the end mark, not the one after it: the caller stores it in its loop
  // variable, and the loop's own increment steps over the mark.
  return n_End;
}

// The entries are finished expressions and go in unescaped. An empty map adds nothing, not even
// the closing "#>", so the pattern stays empty.
void sv_AppendDisjunction(CT_UString* pco_Pattern, const CT_StringOrdinalMap& o_Results)
{
  if (o_Results.b_IsEmpty())
    return;
  pco_Pattern->v_Append(u'(');
  for (unsigned n = 1; n <= o_Results.n_GetCount(); ++n)
  {
    if (n > 1)
      pco_Pattern->v_Append(u'|');
    pco_Pattern->v_Append(*o_Results.pcco_Get(n));
  }
  pco_Pattern->v_Append(u')');
  pco_Pattern->v_Append(u"#>");
}

// Different pictures often end up as the same expression: "d/M/yy" and "dd/MM/yyyy" both become a
// day and a month with optional zero and a year of two or four digits. Only the first is kept.
void sv_InsertResult(CT_StringOrdinalMap* pco_Results, const CT_UString& o_Result)
{
  if (!o_Result.vb_IsEmpty() && pco_Results->n_Get(o_Result.o_GetText()) == 0)
    pco_Results->v_Insert(o_Result.o_GetText());
}

unsigned sn_LocaleOf(unsigned n_Primary, unsigned n_Sub)
{
  return CT_LocaleInfo::sn_MakeLocaleID(CT_Language::sn_MakeLanguageID(n_Primary, n_Sub), 0);
}
}  // namespace

unsigned CT_DateTimeToRX::sn_ParseDateTimePattern(std::u16string_view o_Picture, uint32_t* pn_Codes,
                                                  unsigned n_Capacity, bool b_TimeMode)
{
  // The picture is coded completely into a growing list first; trimming and the limit of the
  // caller's buffer come afterwards.
  std::vector<uint32_t> ao_Codes;
  for (size_t n = 0; n < o_Picture.size();)
  {
    const char16_t u = o_Picture[n];
    if (u == u'\'')
    {
      ao_Codes.push_back(es_LiteralStart);
      ++n;
      while (n < o_Picture.size())
      {
        if (o_Picture[n] == u'\'')
        {
          // Inside quotes a doubled quote stands for one quote character, so 'o''clock' yields the
          // text o'clock. A single one ends the literal.
          if (n + 1 < o_Picture.size() && o_Picture[n + 1] == u'\'')
          {
            ao_Codes.push_back(u'\'');
            n += 2;
            continue;
          }
          ++n;
          break;
        }
        ao_Codes.push_back(o_Picture[n++]);
      }
      // Also written when the closing quote is absent and the literal ran to the end of the
      // picture, so that each start mark has its end mark.
      ao_Codes.push_back(es_LiteralEnd);
      continue;
    }
    // The length of a run of equal letters selects the form of the field, as with "d" and "dddd".
    size_t n_Run = 1;
    while (n + n_Run < o_Picture.size() && o_Picture[n + n_Run] == u)
      ++n_Run;
    uint32_t n_Code = 0;
    // The mode decides which letters are fields: "M" in a time picture and "h" in a date picture
    // are plain text.
    if (b_TimeMode)
    {
      switch (u)
      {
      case u's':
        n_Code = es_Second;
        break;
      case u'm':
        n_Code = es_Minute;
        break;
      // The length of the run is ignored for "h": the expression for es_Hour12 accepts the hour
      // with and without a leading zero.
      case u'h':
        n_Code = es_Hour12;
        break;
      case u'H':
        n_Code = es_Hour24;
        break;
      case u't':
        n_Code = n_Run == 1 ? es_DesignatorShort : es_Designator;
        break;
      default:
        break;
      }
    }
    else
    {
      static const uint32_t san_Day[] = {es_Day, es_DayTwoDigits, es_DayNameShort, es_DayName};
      static const uint32_t san_Month[] = {es_Month, es_MonthTwoDigits, es_MonthNameShort, es_MonthName};
      static const uint32_t san_Year[] = {es_YearOneDigit, es_YearTwoDigits, es_YearFourDigits};
      switch (u)
      {
      case u'd':
        // Run lengths 1 to 3 map to the indexes 0 to 2, and 4 or more to the last entry: "ddd" is
        // the short day name, "ddddd" still the full one.
        n_Code = san_Day[n_Run < 4 ? n_Run - 1 : 3];
        break;
      case u'M':
        n_Code = san_Month[n_Run < 4 ? n_Run - 1 : 3];
        break;
      case u'y':
        // One "y" gives index 0, two give 1, three or more give the four-digit year.
        n_Code = san_Year[n_Run < 3 ? n_Run - 1 : 2];
        break;
      case u'g':
        n_Code = es_Era;
        break;
      default:
        break;
      }
    }
    if (n_Code)
    {
      ao_Codes.push_back(n_Code);
      n += n_Run;
    }
    else
    {
      // Just one character is consumed, even from a longer run; the next round takes the following
      // one.
      ao_Codes.push_back(u);
      ++n;
    }
  }

  // Removes blanks that stand as plain codes at the end. A blank inside quotes is protected by the
  // end mark after it and is dealt with in sn_AppendQuotedLiteral.
  auto TrimBlanks = [&ao_Codes]() {
    while (!ao_Codes.empty() && ao_Codes.back() < 0x10000u &&
           CT_CharProperties::sb_IsBlank(static_cast<char16_t>(ao_Codes.back())))
      ao_Codes.pop_back();
  };
  // Without a buffer this only measures: the result is the number of codes after trimming, without
  // an end mark.
  if (!pn_Codes)
  {
    TrimBlanks();
    return static_cast<unsigned>(ao_Codes.size());
  }
  // The buffer is filled to the brim and gets no es_End. A result equal to the capacity therefore
  // means that the codes must not be used.
  if (ao_Codes.size() >= n_Capacity)
  {
    std::copy(ao_Codes.begin(), ao_Codes.begin() + n_Capacity, pn_Codes);
    return n_Capacity;
  }
  std::copy(ao_Codes.begin(), ao_Codes.end(), pn_Codes);
  pn_Codes[ao_Codes.size()] = es_End;
  // The codes and the end mark just fit, but this also counts as full. With a capacity of 128, 126
  // codes are returned as 126, while 127 give 128.
  if (ao_Codes.size() + 1 == n_Capacity)
    return n_Capacity;
  const size_t n_Before = ao_Codes.size();
  TrimBlanks();
  // Trimmed blanks were already copied, so they are overwritten with end marks; a reader that
  // stops at es_End then sees the same length as the returned count.
  for (size_t n = ao_Codes.size(); n < n_Before; ++n)
    pn_Codes[n] = es_End;
  return static_cast<unsigned>(ao_Codes.size());
}

const char16_t* CT_DateTimeToRX::sqcuz_GetPattern(uint32_t n_Field)
{
  // Three kinds of answer: an expression for number fields, an empty text for fields whose words
  // depend on the locale, and null for a code that is not a field.
  switch (n_Field)
  {
  case es_End:
    return u"";
  case es_Hour0To19:
    return u"(<1:h><[0-9]:h>|<[0-9]:h>)";
  case es_Hour12:
    // Accepts 0 to 12, with an optional zero before a single digit.
    return u"(<0:h>?<[0-9]:h>|<1:h><[0-2]:h>)";
  case es_Hour24NoZero:
    return u"(<1:H><[0-9]:H>|<[0-9]:H>|<2:H><[0-4]:H>)";
  case es_Hour24:
    // Accepts 0 to 24, one-digit hours with or without a zero; 24 itself is included through "2"
    // followed by 0 to 4.
    return u"(<[01]:H>?<[0-9]:H>|<2:H><[0-4]:H>)";
  case es_MinuteNoZero:
    // Differs from es_Minute in the first digit: "5" and "45" match, "05" does not.
    return u"(<[1-5]:m>?<[0-9]:m>)";
  case es_Minute:
    return u"(<[0-5]:m>?<[0-9]:m>)";
  case es_SecondNoZero:
    return u"(<[1-5]:s>?<[0-9]:s>)";
  case es_Second:
    return u"(<[0-5]:s>?<[0-9]:s>)";
  case es_Designator:
  case es_DesignatorShort:
    return u"";
  case es_Day:
    // The three alternatives cover 1 to 9, 10 to 29, and 30 and 31, so 0 and 32 do not match as a
    // whole.
    return u"(<[1-9]:d>|<[12]:d><[0-9]:d>|<3:d><[01]:d>)";
  case es_DayTwoDigits:
    return u"(<0:d><[1-9]:d>|<[12]:d><[0-9]:d>|<3:d><[01]:d>)";
  case es_DayOptionalZero:
    return u"(<0:d>?<[1-9]:d>|<[12]:d><[0-9]:d>|<3:d><[01]:d>)";
  case es_DayNameShort:
  case es_DayName:
    return u"";
  case es_Month:
    return u"(<[1-9]:M>|<1:M><[012]:M>)";
  case es_MonthTwoDigits:
    return u"(<0:M><[1-9]:M>|<1:M><[012]:M>)";
  case es_MonthOptionalZero:
    return u"(<0:M>?<[1-9]:M>|<1:M><[012]:M>)";
  case es_MonthNameShort:
  case es_MonthName:
    return u"";
  case es_YearOneDigit:
    return u"(<[0-9]:y>)";
  case es_YearTwoDigits:
    return u"(<[0-9]:y><[0-9]:y>)";
  case es_YearFourDigits:
    return u"(<[0-9]:y><[0-9]:y><[0-9]:y><[0-9]:y>)";
  case es_YearTwoOrFour:
    // The first pair of digits is optional only as a unit: "99" and "1999" match, "199" does not.
    return u"((<[0-9]:y><[0-9]:y>)?<[0-9]:y><[0-9]:y>)";
  case es_Era:
    return u"";
  default:
    return nullptr;
  }
}

void CT_DateTimeToRX::sv_DatePatternToRX(CT_UString* pco_Pattern, unsigned n_Locale, std::u16string_view o_Picture,
                                         unsigned n_Calendar)
{
  // Cleared first, so that every early return below leaves an empty pattern, which the callers
  // take as "no expression".
  pco_Pattern->vv_Clear();
  const unsigned n_Main = sn_ReadNumber(n_Locale, CT_LocaleInfo::eo_ICALENDARTYPE);
  unsigned n_Use = n_Calendar;
  // Calendar 0 means the locale's main one. Any other value must be the main or the optional
  // calendar of the locale. n_Use is needed only for the era strings.
  if (n_Calendar == 0)
  {
    if (n_Main == 0)
      return;
    n_Use = n_Main;
  }
  else if (n_Calendar != n_Main && n_Calendar != sn_ReadNumber(n_Locale, CT_LocaleInfo::eo_IOPTIONALCALENDAR))
    return;

  uint32_t an_Codes[sn_MaxCodes];
  const unsigned n_Count = sn_ParseDateTimePattern(o_Picture, an_Codes, sn_MaxCodes, false);
  // The parser returns at most 126 for a picture that fits and 128 for one that does not, so this
  // test separates the two.
  if (n_Count == 0 || n_Count >= sn_MaxCodes - 1)
    return;

  static const unsigned san_DayNamesShort[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37};
  static const unsigned san_DayNames[] = {0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30};
  // The month lists have a thirteenth entry for calendars with 13 months. Where the locale has no
  // text for it, sv_AppendLocaleValueDisjunction skips it.
  static const unsigned san_MonthNamesShort[] = {0x44, 0x45, 0x46, 0x47, 0x48, 0x49,  0x4A,
                                                 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x100F};
  static const unsigned san_MonthNames[] = {0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,  0x3E,
                                            0x3F, 0x40, 0x41, 0x42, 0x43, 0x100E};
  for (unsigned n = 0; n < n_Count; ++n)
  {
    const uint32_t n_Code = an_Codes[n];
    switch (n_Code)
    {
    // One-digit and two-digit forms are widened to the same expression, so "5" and "05" both match
    // whichever form the picture asks for.
    case es_Day:
    case es_DayTwoDigits:
      pco_Pattern->v_Append(sqcuz_GetPattern(es_DayOptionalZero));
      break;
    case es_Month:
    case es_MonthTwoDigits:
      pco_Pattern->v_Append(sqcuz_GetPattern(es_MonthOptionalZero));
      break;
    case es_YearOneDigit:
    case es_YearTwoDigits:
    case es_YearFourDigits:
      pco_Pattern->v_Append(sqcuz_GetPattern(es_YearTwoOrFour));
      break;
    case es_DayNameShort:
      // The letter written tells short from full names: "e" and "E" for days, "n" and "N" for
      // months.
      sv_AppendLocaleValueDisjunction(pco_Pattern, n_Locale, san_DayNamesShort, 7, false, false, u'e');
      break;
    case es_DayName:
      sv_AppendLocaleValueDisjunction(pco_Pattern, n_Locale, san_DayNames, 7, false, false, u'E');
      break;
    case es_MonthNameShort:
      sv_AppendLocaleValueDisjunction(pco_Pattern, n_Locale, san_MonthNamesShort, 13, false, false, u'n');
      break;
    case es_MonthName:
      sv_AppendLocaleValueDisjunction(pco_Pattern, n_Locale, san_MonthNames, 13, false, false, u'N');
      break;
    case es_Era:
    {
      CT_UString o_Eras;
      if (sb_CalendarValueDisjunction(n_Locale, n_Use, CT_LocaleInfo::sn_CAL_SERASTRING, &o_Eras, u'g'))
        pco_Pattern->v_Append(o_Eras);
      break;
    }
    case es_LiteralStart:
      // Moves the loop to the end mark of the literal, so its characters are not read again as
      // codes.
      n = sn_AppendQuotedLiteral(pco_Pattern, an_Codes, n_Count, n);
      break;
    case es_LiteralEnd:
      break;
    default:
      // Codes from 0x10000 up are not characters and are passed over.
      if (n_Code < 0x10000u)
        CT_PatternText::sv_AppendEscaped(pco_Pattern, static_cast<char16_t>(n_Code));
      break;
    }
  }
}

void CT_DateTimeToRX::sv_TimePatternToRX(CT_UString* pco_Pattern, unsigned n_Locale, std::u16string_view o_Picture,
                                         unsigned n_Flags)
{
  pco_Pattern->vv_Clear();
  uint32_t an_Codes[sn_MaxCodes];
  const unsigned n_Count = sn_ParseDateTimePattern(o_Picture, an_Codes, sn_MaxCodes, true);
  if (n_Count == 0 || n_Count >= sn_MaxCodes - 1)
    return;

  // Needs its own pass: the hour may come before the designator in the picture, but how it is
  // written depends on whether the designator stays.
  bool b_HasDesignator = false;
  for (unsigned n = 0; n < n_Count; ++n)
    b_HasDesignator |= an_Codes[n] == es_Designator || an_Codes[n] == es_DesignatorShort;
  bool b_KeepMinutes = true;
  bool b_KeepSeconds = (n_Flags & sn_NoSeconds) == 0;
  bool b_KeepDesignator = false;
  // A 12-hour time without its designator would be ambiguous, so dropping the designator also
  // switches the hours to the 24-hour form.
  if (b_HasDesignator && (n_Flags & (sn_NoDesignator | sn_Force24Hour)))
    n_Flags |= sn_Force24Hour;
  else if (b_HasDesignator)
  {
    // Minutes can be dropped only here, where the designator stays: with sn_NoMinutes "h:mm tt"
    // matches "3 PM". Seconds always go along with the minutes. In a picture without a designator
    // sn_NoMinutes has no effect.
    b_KeepDesignator = true;
    b_KeepMinutes = (n_Flags & sn_NoMinutes) == 0;
    b_KeepSeconds = (n_Flags & (sn_NoMinutes | sn_NoSeconds)) == 0;
  }

  static const unsigned san_Designators[] = {0x28, 0x29};
  // After a field dropped at the very start, the separators that followed it
  // would begin the expression; they go with the field.
  bool b_SkipSeparators = false;
  for (unsigned n = 0; n < n_Count; ++n)
  {
    uint32_t n_Code = an_Codes[n];
    bool b_Drop = false;
    switch (n_Code)
    {
    case es_Hour0To19:
    case es_Hour12:
    case es_Hour24NoZero:
    case es_Hour24:
      // Changes the range and keeps the rule for leading zeros: es_Hour12 becomes es_Hour24,
      // es_Hour0To19 becomes es_Hour24NoZero.
      if (n_Flags & sn_Force24Hour)
        n_Code = n_Code == es_Hour0To19 ? es_Hour24NoZero : n_Code == es_Hour12 ? es_Hour24 : n_Code;
      pco_Pattern->v_Append(sqcuz_GetPattern(n_Code));
      break;
    case es_MinuteNoZero:
    case es_Minute:
      if (b_KeepMinutes)
        pco_Pattern->v_Append(sqcuz_GetPattern(n_Code));
      b_Drop = !b_KeepMinutes;
      break;
    case es_SecondNoZero:
    case es_Second:
      if (b_KeepSeconds)
        pco_Pattern->v_Append(sqcuz_GetPattern(n_Code));
      b_Drop = !b_KeepSeconds;
      break;
    case es_Designator:
    case es_DesignatorShort:
      if (b_KeepDesignator)
        sv_AppendLocaleValueDisjunction(pco_Pattern, n_Locale, san_Designators, 2, true, true, u't');
      b_Drop = !b_KeepDesignator;
      break;
    case es_LiteralStart:
      n = sn_AppendQuotedLiteral(pco_Pattern, an_Codes, n_Count, n);
      break;
    case es_LiteralEnd:
      break;
    default:
      if (n_Code < 0x10000u)
      {
        // This continue passes over the assignment of the flag below, so a whole run of separators
        // is skipped: in "tt h:mm" without designator, the blank goes as well.
        if (b_SkipSeparators && sb_IsTimeSeparator(static_cast<char16_t>(n_Code)))
          continue;
        CT_PatternText::sv_AppendEscaped(pco_Pattern, static_cast<char16_t>(n_Code));
      }
      break;
    }
    // Set only while nothing has been written yet. Once the pattern has content, separators are
    // handled at its end instead.
    b_SkipSeparators = b_Drop && pco_Pattern->vb_IsEmpty();
    if (!b_Drop)
      continue;
    // A quoted label that follows the dropped field ("ss 's'") is its
    // unit and goes with it.
    unsigned n_Next = n + 1;
    // Only looks ahead. If no quoted label follows the blanks, n is unchanged and they are
    // processed normally.
    while (n_Next < n_Count && an_Codes[n_Next] < 0x10000u &&
           CT_CharProperties::sb_IsBlank(static_cast<char16_t>(an_Codes[n_Next])))
      ++n_Next;
    if (n_Next < n_Count && an_Codes[n_Next] == es_LiteralStart)
    {
      while (n_Next < n_Count && an_Codes[n_Next] != es_LiteralEnd)
        ++n_Next;
      n = n_Next;
    }
    // A picture that starts with the dropped field has nothing in front of it to remove.
    if (n == 0)
      continue;
    const size_t n_Length = pco_Pattern->vn_GetLength();
    // Takes away the one separator before the dropped field: "H:mm:ss" without seconds ends after
    // the minutes and not with ":".
    if (n_Length == 0 || !sb_IsTimeSeparator((*pco_Pattern)[n_Length - 1]))
      continue;
    // An escaped separator takes two characters. Removing only the second would leave a backslash
    // that escapes whatever is appended next. The test with sb_IsSpecial keeps a backslash that is
    // itself text from being taken as the escape.
    const bool b_Escaped =
      n_Length >= 2 && (*pco_Pattern)[n_Length - 2] == u'\\' && CT_RX::sb_IsSpecial((*pco_Pattern)[n_Length - 1]);
    pco_Pattern->vv_Truncate(n_Length - (b_Escaped ? 2 : 1));
  }
}

void CT_DateTimeToRX::sv_DatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Locale)
{
  pco_Pattern->vv_Clear();
  std::vector<std::u16string> ao_Formats;
  CT_StringOrdinalMap o_Pictures;
  if (CT_LocaleInfo::sb_EnumDateFormats(n_Locale, CT_LocaleInfo::sn_DATE_SHORTDATE, ao_Formats))
    sv_Collect(&o_Pictures, ao_Formats);
  // A picture that is both a short and a long format is collected once, because sv_Collect skips
  // texts the map already holds.
  if (CT_LocaleInfo::sb_EnumDateFormats(n_Locale, CT_LocaleInfo::sn_DATE_LONGDATE, ao_Formats))
    sv_Collect(&o_Pictures, ao_Formats);
  CT_StringOrdinalMap o_Results;
  CT_UString o_One;
  // Runs from the last picture to the first, so the alternatives stand in reverse order. With no
  // pictures the count is 0 and the loop does not start.
  for (unsigned n = o_Pictures.n_GetCount(); n >= 1; --n)
  {
    sv_DatePatternToRX(&o_One, n_Locale, o_Pictures.pcco_Get(n)->o_GetText(), 0);
    sv_InsertResult(&o_Results, o_One);
  }
  sv_AppendDisjunction(pco_Pattern, o_Results);
}

void CT_DateTimeToRX::sv_TimePatternsToRX(CT_UString* pco_Pattern, unsigned n_Locale)
{
  pco_Pattern->vv_Clear();
  std::vector<std::u16string> ao_Formats;
  CT_StringOrdinalMap o_Pictures;
  if (CT_LocaleInfo::sb_EnumTimeFormats(n_Locale, ao_Formats))
    sv_Collect(&o_Pictures, ao_Formats);
  // Five variants per picture, of which equal results are kept once. "h:mm:ss tt" can give five
  // different expressions, "HH:mm:ss" gives two (with and without seconds), and "H:mm" gives one.
  static const unsigned san_Variants[] = {0, sn_NoDesignator, sn_NoSeconds, sn_NoSeconds | sn_Force24Hour,
                                          sn_NoMinutes};
  CT_StringOrdinalMap o_Results;
  CT_UString o_One;
  for (unsigned n = o_Pictures.n_GetCount(); n >= 1; --n)
    for (unsigned n_Flags : san_Variants)
    {
      sv_TimePatternToRX(&o_One, n_Locale, o_Pictures.pcco_Get(n)->o_GetText(), n_Flags);
      sv_InsertResult(&o_Results, o_One);
    }
  sv_AppendDisjunction(pco_Pattern, o_Results);
}

void CT_DateTimeToRX::sv_CalendarDatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Locale)
{
  pco_Pattern->vv_Clear();
  const unsigned n_Main = sn_ReadNumber(n_Locale, CT_LocaleInfo::eo_ICALENDARTYPE);
  if (n_Main == 0)
    return;
  const unsigned n_Optional = sn_ReadNumber(n_Locale, CT_LocaleInfo::eo_IOPTIONALCALENDAR);
  pco_Pattern->v_Append(u'(');
  CT_UString o_One;
  // An optional calendar equal to the main one is replaced by 0 and skipped, so its pictures do
  // not appear twice.
  for (unsigned n_Calendar : {n_Main, n_Optional == n_Main ? 0u : n_Optional})
  {
    if (n_Calendar == 0)
      continue;
    CT_StringOrdinalMap o_Pictures;
    std::vector<std::u16string> ao_Formats;
    if (CT_LocaleInfo::sb_EnumCalendarInfo(n_Locale, n_Calendar, CT_LocaleInfo::sn_CAL_SSHORTDATE, ao_Formats))
      sv_Collect(&o_Pictures, ao_Formats);
    if (CT_LocaleInfo::sb_EnumCalendarInfo(n_Locale, n_Calendar, CT_LocaleInfo::sn_CAL_SLONGDATE, ao_Formats))
      sv_Collect(&o_Pictures, ao_Formats);
    for (unsigned n = 1; n <= o_Pictures.n_GetCount(); ++n)
    {
      // The calendar is passed on so that era strings come from it and not from the main calendar
      // by default.
      sv_DatePatternToRX(&o_One, n_Locale, o_Pictures.pcco_Get(n)->o_GetText(), n_Calendar);
      if (o_One.vb_IsEmpty())
        continue;
      // A length above 1 means that an alternative already follows the opening bracket, so a
      // separator is needed.
      if (pco_Pattern->vn_GetLength() > 1)
        pco_Pattern->v_Append(u'|');
      pco_Pattern->v_Append(o_One);
    }
  }
  // Only the bracket was written: no picture gave an expression, and the pattern is emptied again
  // to say so.
  if (pco_Pattern->vn_GetLength() == 1)
  {
    pco_Pattern->vv_Clear();
    return;
  }
  pco_Pattern->v_Append(u")#>");
}

// This and the two methods below take a language as primary and sub number, form the locale from
// it and run the version for a locale.
void CT_DateTimeToRX::sv_CalendarDatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Primary, unsigned n_Sub)
{
  sv_CalendarDatePatternsToRX(pco_Pattern, sn_LocaleOf(n_Primary, n_Sub));
}

void CT_DateTimeToRX::sv_DatePatternsToRX(CT_UString* pco_Pattern, unsigned n_Primary, unsigned n_Sub)
{
  sv_DatePatternsToRX(pco_Pattern, sn_LocaleOf(n_Primary, n_Sub));
}

void CT_DateTimeToRX::sv_TimePatternsToRX(CT_UString* pco_Pattern, unsigned n_Primary, unsigned n_Sub)
{
  sv_TimePatternsToRX(pco_Pattern, sn_LocaleOf(n_Primary, n_Sub));
}

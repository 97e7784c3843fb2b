/*
 * Checks how date and time pictures become expressions: first the parser that splits a picture
 * into field codes and literal characters, then the expressions for single pictures, and last the
 * combined ones for a whole locale. Expected expressions are put together from sqcuz_GetPattern,
 * so the tests fix which field is chosen and how the parts are joined, not how a numeric field is
 * written. Names, eras, designators and quoted literals are spelled out instead, as pairs of a
 * character and the symbol it writes.
 */
#include "Foundation/Lingua/Locale/DateTimeToRX.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using DT = CT_DateTimeToRX;

namespace
{
constexpr unsigned sn_US = 0x0409, sn_Germany = 0x0407, sn_France = 0x040C, sn_Korea = 0x0412;

std::vector<uint32_t> sao_Parse(std::u16string_view o_Picture, bool b_Time)
{
  // The array has to be larger than the codes and the closing es_End together. In a full array the
  // count takes in es_End, and the vector would end with it.
  uint32_t an_Codes[128];
  const unsigned n_Count = DT::sn_ParseDateTimePattern(o_Picture, an_Codes, 128, b_Time);
  return std::vector<uint32_t>(an_Codes, an_Codes + n_Count);
}

std::u16string so_Date(unsigned n_Locale, std::u16string_view o_Picture, unsigned n_Calendar = 0)
{
  CT_UString o_Pattern;
  DT::sv_DatePatternToRX(&o_Pattern, n_Locale, o_Picture, n_Calendar);
  return std::u16string(o_Pattern.o_GetText());
}

std::u16string so_Time(unsigned n_Locale, std::u16string_view o_Picture, unsigned n_Flags)
{
  CT_UString o_Pattern;
  DT::sv_TimePatternToRX(&o_Pattern, n_Locale, o_Picture, n_Flags);
  return std::u16string(o_Pattern.o_GetText());
}

std::u16string so_Field(uint32_t n_Field)
{
  // Only for fields that have a pattern: the string is built straight from the pointer, which must
  // not be null.
  return DT::sqcuz_GetPattern(n_Field);
}
}  // namespace

TEST(DateTimeToRX, ParsesPictures)
{
  struct st_Case
  {
    const char16_t* qcuz_Picture;
    bool b_Time;
    std::vector<uint32_t> ao_Codes;
  };
  // A run longer than the longest field still counts as that field, so ddddd is a day name. Within
  // quotes a doubled quote stands for one quote character, and a quote left open is closed at the
  // end of the picture.
  const st_Case ao_Cases[] = {
    {u"d/M/yy", false, {DT::es_Day, u'/', DT::es_Month, u'/', DT::es_YearTwoDigits}},
    {u"dddd, MMMM dd yyyy gg",
     false,
     {DT::es_DayName, u',', u' ', DT::es_MonthName, u' ', DT::es_DayTwoDigits, u' ', DT::es_YearFourDigits, u' ',
      DT::es_Era}},
    {u"ddddd MMM y", false, {DT::es_DayName, u' ', DT::es_MonthNameShort, u' ', DT::es_YearOneDigit}},
    {u"h:mm:ss tt", true, {DT::es_Hour12, u':', DT::es_Minute, u':', DT::es_Second, u' ', DT::es_Designator}},
    {u"HH 'h' mm", true, {DT::es_Hour24, u' ', DT::es_LiteralStart, u'h', DT::es_LiteralEnd, u' ', DT::es_Minute}},
    {u"t H", true, {DT::es_DesignatorShort, u' ', DT::es_Hour24}},
    // Letters of the other mode are literal characters.
    {u"d h", false, {DT::es_Day, u' ', u'h'}},
    {u"d h", true, {u'd', u' ', DT::es_Hour12}},
    // A trailing blank goes; a quoted one stays a literal.
    {u"d ", false, {DT::es_Day}},
    {u"d ' '", false, {DT::es_Day, u' ', DT::es_LiteralStart, u' ', DT::es_LiteralEnd}},
    {u"'it''s' d", false, {DT::es_LiteralStart, u'i', u't', u'\'', u's', DT::es_LiteralEnd, u' ', DT::es_Day}},
    {u"d 'open", false, {DT::es_Day, u' ', DT::es_LiteralStart, u'o', u'p', u'e', u'n', DT::es_LiteralEnd}},
    {u"", false, {}},
  };
  for (const st_Case& o : ao_Cases)
  {
    EXPECT_EQ(sao_Parse(o.qcuz_Picture, o.b_Time), o.ao_Codes)
      << CT_CString(CT_UString(o.qcuz_Picture)).qccz_GetString();
    // With no array and a capacity of 0 the parser only counts, and the count leaves out es_End.
    EXPECT_EQ(DT::sn_ParseDateTimePattern(o.qcuz_Picture, nullptr, 0, o.b_Time), o.ao_Codes.size());
  }
  // A full array: the count is the capacity.
  uint32_t an_Codes[3] = {};
  EXPECT_EQ(DT::sn_ParseDateTimePattern(u"d/M/yy", an_Codes, 3, false), 3u);
  EXPECT_EQ(an_Codes[2], uint32_t{DT::es_Month});
  uint32_t an_Exact[6] = {};
  // The picture has five codes, and es_End takes the sixth slot. The array is then full, so the
  // result is 6, where a larger array gives 5.
  EXPECT_EQ(DT::sn_ParseDateTimePattern(u"d/M/yy", an_Exact, 6, false), 6u);
  EXPECT_EQ(an_Exact[5], uint32_t{DT::es_End});

  EXPECT_EQ(so_Field(DT::es_End), u"");
  // Month names depend on the locale, so the field has an empty pattern of its own. Codes that are
  // no field, such as the literal marks, give null and are compared without so_Field.
  EXPECT_EQ(so_Field(DT::es_MonthName), u"");
  EXPECT_EQ(DT::sqcuz_GetPattern(DT::es_LiteralStart), nullptr);
  EXPECT_EQ(DT::sqcuz_GetPattern(0x20000), nullptr);
}

TEST(DateTimeToRX, DatePictureExpressions)
{
  // The expression is wider than the picture: dd and MM make the leading zero optional, and yyyy
  // also takes a two-digit year. The dots are escaped to stand for themselves.
  EXPECT_EQ(so_Date(sn_Germany, u"dd.MM.yyyy"), so_Field(DT::es_DayOptionalZero) + u"\\." +
                                                  so_Field(DT::es_MonthOptionalZero) + u"\\." +
                                                  so_Field(DT::es_YearTwoOrFour));
  // Names: every character one pair writing the field symbol; special
  // characters read literally.
  const std::u16string o_French = so_Date(sn_France, u"d MMM");
  // Searched for anywhere, since the day and a blank come before the names. The dot of an
  // abbreviated name is escaped inside its pair.
  EXPECT_NE(o_French.find(u"(<j:n><a:n><n:n><v:n><\\.:n>|<f:n><\u00E9:n><v:n><r:n><\\.:n>|<m:n><a:n><r:n><s:n>|"),
            std::u16string::npos)
    << CT_CString(CT_UString(o_French)).qccz_GetString();
  const std::u16string o_German = so_Date(sn_Germany, u"dddd");
  EXPECT_EQ(o_German.find(u"(<M:E><o:E><n:E><t:E><a:E><g:E>|<D:E><i:E>"), 0u);
  EXPECT_EQ(o_German.back(), u')');
  // Quoted literals write "L"; a blank closing the picture goes.
  EXPECT_EQ(so_Date(sn_US, u"d 'de' "), so_Field(DT::es_DayOptionalZero) + u" <d:L><e:L>");
  // Only a bare blank at the end is dropped. The quoted one stays, and the blank before the quotes
  // is no longer last; the expected text shows what is left of the two.
  EXPECT_EQ(so_Date(sn_US, u"d ' '"), so_Field(DT::es_DayOptionalZero) + u" ");
  // Within a pair the colon divides the character from its symbol, so a literal colon has to be
  // escaped there. Between time fields it stands as it is.
  EXPECT_EQ(so_Date(sn_US, u"'a:b' d"), u"<a:L><\\::L><b:L> " + so_Field(DT::es_DayOptionalZero));
  // Eras of the calendar; none in a calendar without.
  EXPECT_EQ(so_Date(0x0411, u"gg", 3).find(u"(<\u660E:g><\u6CBB:g>|"), 0u);
  EXPECT_EQ(so_Date(sn_US, u"gg"), u"(<A:g><D:g>)");
  // A calendar the locale does not have, an unknown locale, an empty picture.
  EXPECT_EQ(so_Date(sn_US, u"d/M/yy", 3), u"");
  // Cases that cannot be converted come back as an empty expression, so a caller has to test for
  // that before using it.
  EXPECT_EQ(so_Date(0x7777, u"d/M/yy"), u"");
  EXPECT_EQ(so_Date(sn_US, u""), u"");
}

TEST(DateTimeToRX, TimePictureVariants)
{
  const std::u16string o_H12 = so_Field(DT::es_Hour12), o_H24 = so_Field(DT::es_Hour24), o_M = so_Field(DT::es_Minute),
                       o_S = so_Field(DT::es_Second);
  // Each designator stands in upper and in lower case. The Korean ones below have no case and
  // stand once each.
  const std::u16string o_AmPm = u"(<A:t><M:t>|<a:t><m:t>|<P:t><M:t>|<p:t><m:t>)";
  struct st_Case
  {
    unsigned n_Locale;
    const char16_t* qcuz_Picture;
    unsigned n_Flags;
    std::u16string o_Expected;
  };
  // Dropping a field takes its separator along, so h:mm:ss tt without seconds is hour, colon,
  // minute, designator. Without the designator a 12-hour field turns into the 24-hour one, and
  // sn_Force24Hour likewise drops the designator. sn_NoMinutes removes minutes and seconds where a
  // designator remains, but leaves HH:mm:ss whole. The blank before a closing designator is
  // optional, while the one after a leading designator is required.
  const st_Case ao_Cases[] = {
    {sn_US, u"h:mm:ss tt", 0, o_H12 + u":" + o_M + u":" + o_S + u" ?" + o_AmPm},
    {sn_US, u"h:mm:ss tt", DT::sn_NoSeconds, o_H12 + u":" + o_M + u" ?" + o_AmPm},
    {sn_US, u"h:mm:ss tt", DT::sn_NoDesignator, o_H24 + u":" + o_M + u":" + o_S},
    {sn_US, u"h:mm:ss tt", DT::sn_NoMinutes, o_H12 + u" ?" + o_AmPm},
    {sn_US, u"h:mm:ss tt", DT::sn_NoSeconds | DT::sn_Force24Hour, o_H24 + u":" + o_M},
    {sn_Germany, u"HH:mm:ss", DT::sn_NoMinutes, o_H24 + u":" + o_M + u":" + o_S},
    {sn_Germany, u"HH.mm.ss", DT::sn_NoSeconds, o_H24 + u"\\." + o_M},
    {sn_Germany, u"HH 'h' mm", 0, o_H24 + u" <h:L> " + o_M},
    // A quoted label after a dropped field is its unit and goes too.
    {0x0C0C, u"HH 'h' mm 'min' ss 's'", DT::sn_NoSeconds, o_H24 + u" <h:L> " + o_M + u" <m:L><i:L><n:L>"},
    // A designator in front: dropped, it takes its blank along.
    {sn_Korea, u"tt h:mm", DT::sn_NoDesignator, o_H24 + u":" + o_M},
    {sn_Korea, u"tt h:mm", 0, u"(<\uC624:t><\uC804:t>|<\uC624:t><\uD6C4:t>) " + o_H12 + u":" + o_M},
    {sn_US, u"", 0, u""},
  };
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(so_Time(o.n_Locale, o.qcuz_Picture, o.n_Flags), o.o_Expected)
      << CT_CString(CT_UString(o.qcuz_Picture)).qccz_GetString() << " flags " << o.n_Flags;
}

TEST(DateTimeToRX, LocalePatterns)
{
  // Starts with old text, so that an unknown locale is seen to empty the pattern and not just to
  // leave it alone.
  CT_UString o_Pattern(u"old");
  DT::sv_CalendarDatePatternsToRX(&o_Pattern, 0x7777);
  EXPECT_EQ(o_Pattern, u"");
  DT::sv_TimePatternsToRX(&o_Pattern, 0x7777);
  EXPECT_EQ(o_Pattern, u"");

  // Japanese: the Gregorian pictures, then the era pictures of the optional calendar.
  DT::sv_CalendarDatePatternsToRX(&o_Pattern, CT_Language::eo_Japanese, CT_Language::eo_SubDefault);
  // A view into o_Pattern, good only until the time patterns are written to the same string below.
  const std::u16string_view o_Japanese = o_Pattern.o_GetText();
  EXPECT_EQ(o_Japanese.substr(0, 2), u"((");
  EXPECT_EQ(o_Japanese.substr(o_Japanese.size() - 3), u")#>");
  EXPECT_NE(o_Japanese.find(u"\u5E74"), std::u16string_view::npos);
  // The era name is looked for as pairs writing g. It can only come from the era pictures, so
  // finding it shows that the optional calendar was taken in.
  EXPECT_NE(o_Japanese.find(u"<\u5E73:g><\u6210:g>"), std::u16string_view::npos);

  // Times: each variant once.
  DT::sv_TimePatternsToRX(&o_Pattern, CT_Language::eo_German, CT_Language::eo_GermanGermany);
  const std::u16string o_H24 = so_Field(DT::es_Hour24), o_M = so_Field(DT::es_Minute), o_S = so_Field(DT::es_Second);
  // The picture HH:mm:ss has no designator to drop and keeps its minutes, so the flags yield just
  // two different texts, with and without seconds. The shorter one comes first.
  EXPECT_EQ(o_Pattern, u"(" + o_H24 + u":" + o_M + u"|" + o_H24 + u":" + o_M + u":" + o_S + u")#>");

  DT::sv_DatePatternsToRX(&o_Pattern, CT_Language::eo_English, CT_Language::eo_EnglishUS);
  // Only the closing characters are compared, which shows that the date alternatives are wrapped
  // in the same way as the times.
  EXPECT_EQ(o_Pattern.o_GetText().substr(o_Pattern.vn_GetLength() - 3), u")#>");
}

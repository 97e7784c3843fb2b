/*
 * Checks how times are written, read back and converted between zones and calendars. A time here
 * is a 32-bit count of seconds since 1970 as the wall clock shows it; only the conversions to and
 * from universal time apply zone rules. The round-trip tests write sample times with pictures,
 * read the text back and compare, while the table tests pin exact texts and values. Tests that
 * depend on a zone change the process-wide TZ variable, so they run under a fixture that puts it
 * back. Readers start from a marker value such as 7 or 1, which shows whether a failed read left
 * its target alone.
 */
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Time/Calendar.h"
#include "Platform/Basis/Time/Clock.h"
#include "Platform/Basis/Time/DatePicture.h"
#include "Platform/Basis/Time/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{
using L = CT_LocaleInfo;
using C = CT_Calendar;

// Wall-clock seconds with no zone applied: midnight of that day is 1709596800, and 14:30 adds
// 52200.
constexpr unsigned sn_Tuesday = 1709649000;  // 2024-03-05 14:30:00
constexpr unsigned sn_Evening = 1709677815;  // 2024-03-05 22:30:15

// Turns 16-bit text into UTF-8 (code page 65001), so that failure messages and comparisons of
// names in other scripts print readably.
std::string o_Utf8(std::u16string_view o)
{
  CT_CString o_Out(o, 65001);
  return std::string(o_Out.o_GetText());
}

// Runs a test body under a time zone and restores the previous one.
class CT_ZoneTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const char* qccz = std::getenv("TZ");
    m_b_HadZone = qccz != nullptr;
    // A copy is kept, because the pointer from getenv may become invalid once setenv changes the
    // variable.
    m_o_Zone = qccz != nullptr ? qccz : "";
  }
  // Runs after a failed ASSERT too, so a test that stops halfway under New York time does not
  // leave that zone to the tests after it.
  void TearDown() override
  {
    if (m_b_HadZone)
      setenv("TZ", m_o_Zone.c_str(), 1);
    else
      unsetenv("TZ");
    // The C library keeps the zone rules it has read; tzset makes it take up the restored
    // variable.
    tzset();
  }
  // Changes the zone of the whole process, so tests using it must not run beside other threads
  // that read local time.
  static void sv_UseZone(const char* qccz_Zone)
  {
    setenv("TZ", qccz_Zone, 1);
    tzset();
  }

private:
  // Tells an unset TZ from an empty one. They differ: unset means the system's zone, while an
  // empty value is a setting of its own, so restoring "" in place of unset could change the zone.
  bool m_b_HadZone = false;
  std::string m_o_Zone;
};

// ---- Round trips over every locale of the tables

bool b_HasField(std::u16string_view o_Picture, char16_t u_Letter, size_t n_MaxRun = 99)
{
  bool b_Quoted = false;
  for (size_t i = 0; i < o_Picture.size(); ++i)
  {
    if (o_Picture[i] == u'\'')
      b_Quoted = !b_Quoted;
    else if (!b_Quoted && o_Picture[i] == u_Letter)
    {
      size_t n = 1;
      while (i + n < o_Picture.size() && o_Picture[i + n] == u_Letter)
        ++n;
      if (n <= n_MaxRun)
        return true;
      // Together with the loop's own step this lands just after the run. Without it, "dddd" would
      // be looked at again as runs of three and two, and would wrongly count as a day number.
      i += n - 1;
    }
  }
  return false;
}

// True when the picture has a year and no year run of one or two letters: "yyyy" passes, "yy" and
// "y" do not. A picture without a year gives false.
bool b_HasWholeYear(std::u16string_view o_Picture)
{
  return b_HasField(o_Picture, u'y') && !b_HasField(o_Picture, u'y', 2);
}

// Times around the daylight-saving changes of both zones, the edges of the
// range and one plain day.
const unsigned san_Samples[] = {
  0,  // 1970-01-01 00:00:00
  sn_Tuesday, sn_Evening,
  1711852200,  // 2024-03-31 02:30, the hour Berlin skips
  1729996200,  // 2024-10-27 02:30, the hour Berlin repeats
  1710037800,  // 2024-03-10 02:30, the hour New York skips
  1730597400,  // 2024-11-03 01:30, the hour New York repeats
  951782400,   // 2000-02-29 00:00
  4102444799,  // 2099-12-31 23:59:59
};

class TimeRoundTripTest : public CT_ZoneTest
{
};

TEST_F(TimeRoundTripTest, EveryLocaleDatePictureReadsBackWhatItWrites)
{
  // Two zones with different change dates are used so that the samples fall into skipped and
  // repeated hours. The results must not depend on the zone, since pictures work on the wall-clock
  // value.
  for (const char* qccz_Zone : {"Europe/Berlin", "America/New_York"})
  {
    sv_UseZone(qccz_Zone);
    for (const unsigned n_Locale : L::sao_GetLocales())
      for (const bool b_Alternate : {false, true})
      {
        const unsigned n_Calendar = C::sn_Resolve(n_Locale, b_Alternate);
        // When the alternate resolves to the locale's own calendar, there is no second calendar to
        // test and the pass would repeat the first one.
        if (b_Alternate && n_Calendar == C::sn_GetCalendar(n_Locale))
          continue;
        const unsigned n_Alt = b_Alternate ? CT_Time::sn_DATE_USE_ALT_CALENDAR : 0;
        std::vector<std::u16string> ao_Pictures, ao_Long;
        ASSERT_TRUE(L::sb_EnumDateFormats(n_Locale, L::sn_DATE_SHORTDATE | n_Alt, ao_Pictures));
        ASSERT_TRUE(L::sb_EnumDateFormats(n_Locale, L::sn_DATE_LONGDATE | n_Alt, ao_Long));
        ao_Pictures.insert(ao_Pictures.end(), ao_Long.begin(), ao_Long.end());
        // Added for each locale so that two-digit years are tested even where the locale's own
        // pictures write four digits.
        ao_Pictures.push_back(u"dd.MM.yy");
        // Era years have no fixed width, so digits run together only elsewhere.
        if (!C::sb_HasEraYears(n_Calendar))
          ao_Pictures.push_back(u"'DATE='yyyyMMdd");
        for (const std::u16string& o_Picture : ao_Pictures)
          for (const unsigned n_Seconds : san_Samples)
          {
            // Without the era an era year is read in the latest era.
            if (C::sb_HasEraYears(n_Calendar) && !b_HasField(o_Picture, u'g'))
              continue;
            const CT_UString o_Picture16(o_Picture);
            CT_UString o_Text, o_Again;
            CT_Time o_Time(n_Seconds);
            // Writing picks the calendar by flag, reading by its number. n_Alt and n_Calendar come
            // from the same b_Alternate, so both sides mean the same calendar.
            o_Time.v_GetDate(&o_Text, &o_Picture16, n_Locale, n_Alt);
            CT_Time o_Read(1);
            const bool b_Read = o_Read.b_Set(&o_Text, &o_Picture16, n_Locale, n_Calendar, 0);
            ASSERT_TRUE(b_Read) << qccz_Zone << " " << std::hex << n_Locale << " " << o_Utf8(o_Picture) << " '"
                                << o_Utf8(o_Text.o_GetText()) << "'";
            o_Read.v_GetDate(&o_Again, &o_Picture16, n_Locale, n_Alt);
            // Comparing texts works even for pictures that lack a day or a year, where the time
            // itself cannot be recovered.
            EXPECT_EQ(o_Again.o_GetText(), o_Text.o_GetText()) << std::hex << n_Locale << " " << o_Utf8(o_Picture);
            // Two-digit years read back within 100 years ending with 2049.
            const bool b_ShortYear = !C::sb_HasEraYears(n_Calendar) && !b_HasWholeYear(o_Picture);
            // The time is compared only if the picture holds a day number, a month and a year.
            // 2524607999 is the last second of 2049; the 2099 sample is written as 99, reads back
            // as 1999 and is therefore left out for short years.
            if (b_HasField(o_Picture, u'd', 2) && b_HasField(o_Picture, u'M') && b_HasField(o_Picture, u'y') &&
                !(b_ShortYear && n_Seconds > 2524607999u))
            {
              // A date picture loses the time of day, so midnight is expected: 1709649000 becomes
              // 1709596800.
              EXPECT_EQ(o_Read.n_GetTime(), n_Seconds - n_Seconds % 86400)
                << std::hex << n_Locale << " " << o_Utf8(o_Picture) << " '" << o_Utf8(o_Text.o_GetText()) << "'";
            }
          }
      }
  }
}

TEST_F(TimeRoundTripTest, EveryLocaleTimePictureReadsBackWhatItWrites)
{
  for (const char* qccz_Zone : {"Europe/Berlin", "America/New_York"})
  {
    sv_UseZone(qccz_Zone);
    for (const unsigned n_Locale : L::sao_GetLocales())
    {
      std::vector<std::u16string> ao_Pictures;
      ASSERT_TRUE(L::sb_EnumTimeFormats(n_Locale, ao_Pictures));
      ao_Pictures.push_back(u"HH:mm:ss");
      // A picture may begin with a literal separator, as when the time is written to follow a
      // date.
      ao_Pictures.push_back(u", HH:mm:ss");
      for (const std::u16string& o_Picture : ao_Pictures)
        for (const unsigned n_Seconds : san_Samples)
        {
          const CT_UString o_Picture16(o_Picture);
          CT_UString o_Text;
          CT_Time(n_Seconds).v_GetTime(&o_Text, &o_Picture16, n_Locale);
          CT_Time o_Read(1);
          // Time mode 1 yields the seconds of the day, without a date. The read must succeed for
          // every picture, also for those whose value is not compared below.
          ASSERT_TRUE(o_Read.b_Set(&o_Text, &o_Picture16, n_Locale, 0, 1))
            << std::hex << n_Locale << " " << o_Utf8(o_Picture) << " '" << o_Utf8(o_Text.o_GetText()) << "'";
          // A 12-hour hour without designator cannot tell morning from evening.
          if (b_HasField(o_Picture, u'h') && !b_HasField(o_Picture, u't'))
            continue;
          const unsigned n_Day = n_Seconds % 86400;
          // Pictures without seconds round down to the minute: 22:30:15 is 81015 seconds into the
          // day and reads back as 81000.
          const unsigned n_Expected = b_HasField(o_Picture, u's') ? n_Day : n_Day - n_Day % 60;
          EXPECT_EQ(o_Read.n_GetTime(), n_Expected) << std::hex << n_Locale << " " << o_Utf8(o_Picture);
        }
    }
  }
}

TEST_F(TimeRoundTripTest, DateAndTimePicturesReadBackWhatTheyWrite)
{
  // Each picture carries the full date and the time to the second, so the value must return
  // exactly. The quoted Z is plain text and causes no shift to universal time.
  const char16_t* const aqcuz_Pictures[] = {u"ddMMyyyy, HH:mm:ss", u"yyyyMMdd'T'HHmmss'Z'", u"dd.MM.yyyy hh:mm:ss tt"};
  for (const char* qccz_Zone : {"Europe/Berlin", "America/New_York"})
  {
    sv_UseZone(qccz_Zone);
    for (const unsigned n_Locale : L::sao_GetLocales())
      for (const char16_t* qcuz_Picture : aqcuz_Pictures)
        for (const unsigned n_Seconds : san_Samples)
        {
          const CT_UString o_Picture(qcuz_Picture);
          CT_UString o_Text;
          CT_Time(n_Seconds).v_Format(&o_Text, &o_Picture, n_Locale);
          CT_Time o_Read(1);
          ASSERT_TRUE(o_Read.b_Set(&o_Text, &o_Picture, n_Locale, 0, 0))
            << std::hex << n_Locale << " " << o_Utf8(qcuz_Picture) << " '" << o_Utf8(o_Text.o_GetText()) << "'";
          // This also holds for 02:30 on 2024-03-31 under Berlin time, an hour the clock skips
          // there. A reader or writer that went through the zone's rules would return 03:30 or
          // another hour.
          EXPECT_EQ(o_Read.n_GetTime(), n_Seconds) << std::hex << n_Locale << " " << o_Utf8(o_Text.o_GetText());
        }
  }
}

// ---- Reading by pictures

TEST(TimeTest, ReadsTheTextsTheCallersHand)
{
  struct st_Case
  {
    const char16_t* qcuz_Text;
    const char16_t* qcuz_Picture;
    unsigned n_Locale, n_Calendar;
    // Mode 0 gives the date plus any time read; mode 1 gives only the seconds of the day, so
    // "10:30 PM" is 22 * 3600 + 1800 = 81000.
    int i_TimeMode;
    unsigned n_Expected;  // 0: must fail
  };
  // With a date and time picture the text may stop once the date is complete: "24122003, 13" gives
  // midnight plus 46800, but "2412" fails. Two-digit years fall into 1950 to 2049, so 99 means
  // 1999 and 49 means 2049. Without an era the latest one counts, so year 6 in calendar 3 is 2024.
  const st_Case ao_Cases[] = {
    // Date tokens: names, literals, case.
    {u"Samstag, 3. Juni 2000", u"dddd, d. MMMM yyyy", 0x0407, 0, 0, 959990400},
    {u"samstag, 3. JUNI 2000", u"dddd, d. MMMM yyyy", 0x0407, 0, 0, 959990400},
    {u"12 de marzo de 1999", u"dd' de 'MMMM' de 'yyyy", 0x0C0A, 0, 0, 921196800},
    {u"24.12.2003", u"dd.MM.yyyy", 0x0407, 0, 0, 1072224000},
    {u"3.4.99", u"d.M.yy", 0x0407, 0, 0, 923097600},
    {u"3.4.49", u"d.M.yy", 0x0407, 0, 0, 2501020800},
    {u"Sat, 03 Jun 2000", u"ddd, dd MMM yyyy", 0x0409, 0, 0, 959990400},
    // The Japanese era of the optional calendar, and the latest era without one.
    {u"\u4EE4\u548C6/3/5", u"ggy/M/d", 0x0411, 3, 0, 1709596800},
    {u"\u5E73\u621012/3/5", u"ggy/M/d", 0x0411, 3, 0, 952214400},
    {u"6/3/5", u"y/M/d", 0x0411, 3, 0, 1709596800},
    // Exchange files: literal prefix, fixed widths, the 1.x form without time.
    {u"DATE=20030412", u"'DATE='yyyyMMdd", 0x0409, 0, 0, 1050105600},
    {u"24122003, 13:45:10", u"ddMMyyyy, HH:mm:ss", 0x0409, 0, 0, 1072273510},
    {u"24122003", u"ddMMyyyy, HH:mm:ss", 0x0409, 0, 0, 1072224000},
    {u"24122003, 13", u"ddMMyyyy, HH:mm:ss", 0x0409, 0, 0, 1072270800},
    {u"20240305T143000Z", u"yyyyMMdd'T'HHmmss'Z'", 0x0409, 0, 0, sn_Tuesday},
    // Time tokens: the seconds of the day.
    {u"10:30 PM", u"hh:mm tt", 0x0409, 0, 1, 81000},
    {u"10:30pm", u"hh:mmtt", 0x0409, 0, 1, 81000},
    {u"12:05 AM", u"h:mm tt", 0x0409, 0, 1, 300},
    {u"9.05", u"H.mm", 0x0407, 0, 1, 32700},
    {u"14 h 30", u"HH 'h' mm", 0x0C0C, 0, 1, 52200},
    // Failures.
    {u"31.02.2000", u"dd.MM.yyyy", 0x0407, 0, 0, 0},    // no such day
    {u"24.12.2003 x", u"dd.MM.yyyy", 0x0407, 0, 0, 0},  // text left over
    {u"", u"dd.MM.yyyy", 0x0407, 0, 0, 0},              // empty
    {u"2412", u"ddMMyyyy, HH:mm:ss", 0x0409, 0, 0, 0},  // the date is cut short
    {u"31.12.1969", u"dd.MM.yyyy", 0x0407, 0, 0, 0},    // before the range
    {u"08.02.2106", u"dd.MM.yyyy", 0x0407, 0, 0, 0},    // after the range
    {u"Sonntag, 3. Juno 2000", u"dddd, d. MMMM yyyy", 0x0407, 0, 0, 0},
    {u"24.12.2003", u"dd.MM.yyyy", 0x0407, 3, 0, 0},  // a calendar German lacks
    {u"25:00", u"HH:mm", 0x0407, 0, 1, 0},
    {u"13:00 PM", u"hh:mm tt", 0x0409, 0, 1, 0},
  };
  for (const st_Case& o : ao_Cases)
  {
    const CT_UString o_Text(o.qcuz_Text), o_Picture(o.qcuz_Picture);
    CT_Time o_Time(7);
    const bool b = o_Time.b_Set(&o_Text, &o_Picture, o.n_Locale, o.n_Calendar, o.i_TimeMode);
    EXPECT_EQ(b, o.n_Expected != 0) << o_Utf8(o.qcuz_Text);
    // A failed read must leave the old value, here 7, untouched.
    EXPECT_EQ(o_Time.n_GetTime(), o.n_Expected != 0 ? o.n_Expected : 7u) << o_Utf8(o.qcuz_Text);
  }
}

// A locale the tables do not hold has no designators: a designator field
// reads nothing. Long pictures of such fields read in one pass; whether the
// text may end early depends on the date fields left after it.
TEST(DatePictureTest, LongPicturesInALocaleWithoutDesignators)
{
  constexpr unsigned sn_Unknown = 0x1234;
  std::u16string o_Designators;
  // Builds 20000 designator fields, 40000 characters. A reader that scanned the rest of the
  // picture again at each field would take some 400 million steps, and one that recursed per field
  // could use up the stack.
  for (int i = 0; i < 20000; ++i)
    o_Designators += u" t";
  const struct
  {
    std::u16string o_Picture;
    const char16_t* qcuz_Text;
    // Days since 1970-01-01: 31 for January, 28 for February and 4 more make 5 March day 63. With
    // no year in the picture, 1970 is assumed.
    int64_t i_Days;  // -1: must fail
  } ao_Cases[] = {
    {u"d" + o_Designators + u" M", u"5 3", 63},  // 5 March 1970
    {u"d" + o_Designators + u" M", u"5", -1},    // a date field is left: the text may not end
    {u"d M" + o_Designators, u"5 3", 63},          {u"d M" + o_Designators, u" 5 3  ", 63},
    {u"d M" + o_Designators + u"x", u"5 3", 63},  // only literals and time fields are left
    {u"d M" + o_Designators + u"x", u"5 3 y", -1},
  };
  for (const auto& o : ao_Cases)
  {
    // A negative marker cannot be mistaken for a day that was read, so the check below proves that
    // a failure leaves the output as it was.
    int64_t i_Days = -7;
    unsigned n_Second = 7;
    const bool b = CT_DatePicture::sb_Read(o.qcuz_Text, o.o_Picture, sn_Unknown, C::eo_Gregorian, &i_Days, &n_Second);
    EXPECT_EQ(b, o.i_Days >= 0) << o_Utf8(o.qcuz_Text);
    EXPECT_EQ(i_Days, o.i_Days >= 0 ? o.i_Days : -7) << o_Utf8(o.qcuz_Text);
  }
}

TEST(TimeTest, EightBitStringsInAndOut)
{
  // The exchange formats keep their pictures and lines as 8-bit strings.
  const CT_CString o_Picture("'DATE='yyyyMMdd");
  CT_CString o_Line;
  CT_Time(sn_Tuesday).v_GetDate(&o_Line, &o_Picture, 0x0409, 0);
  EXPECT_EQ(o_Line, "DATE=20240305");
  CT_Time o_Read(0);
  EXPECT_TRUE(o_Read.b_Set(&o_Line, &o_Picture, 0x0409, 0, 0));
  // The line holds only the date, so reading it back gives midnight of the same day.
  EXPECT_EQ(o_Read.n_GetTime(), sn_Tuesday - sn_Tuesday % 86400);
}

// ---- Writing by pictures

TEST(TimeTest, WritesDatesInTheLocaleAndItsCalendars)
{
  struct st_Case
  {
    unsigned n_Seconds;
    const char16_t* qcuz_Picture;  // null: the calendar's short date
    unsigned n_Locale, n_Flags;
    const char16_t* qcuz_Expected;
  };
  // Flag 4 selects the locale's optional calendar: 0x0411 shows 2024/03/05 without it and era year
  // 6 with it. For 0x0401 the locale's own calendar is Hijri, so there the flag leads to the
  // Gregorian one. The Thai year 2567 is 2024 + 543.
  const st_Case ao_Cases[] = {
    {sn_Tuesday, u"dddd, d. MMMM yyyy", 0x0407, 0, u"Dienstag, 5. M\u00E4rz 2024"},
    {sn_Tuesday, u"ddd dd MMM yy", 0x0409, 0, u"Tue 05 Mar 24"},
    {sn_Tuesday, u"d/M/y 'at' HH", 0x0409, 0, u"5/3/24 at HH"},  // time letters are literal here
    {sn_Tuesday, nullptr, 0x0407, 0, u"05.03.2024"},
    {sn_Tuesday, nullptr, 0x0411, 4, u"\u4EE4\u548C6/3/5"},
    {952214400, nullptr, 0x0411, 4, u"\u5E73\u621012/3/5"},
    {sn_Tuesday, nullptr, 0x0411, 0, u"2024/03/05"},
    {sn_Tuesday, nullptr, 0x0404, 4, u"\u6C11\u570B113/3/5"},
    {sn_Tuesday, nullptr, 0x041E, 0, u"5/3/2567"},
    {sn_Tuesday, u"dd.MM.yy", 0x0407, 4, u"05.03.24"},  // no optional calendar: the locale's own
    // Hijri: 2024-03-11 is 1 Ramadan 1445 in the tabular calendar.
    {1710115200, u"d/M/yyyy", 0x0401, 0, u"1/9/1445"},
    {1710115200, u"d MMMM yyyy", 0x0401, 0, u"1 \u0631\u0645\u0636\u0627\u0646 1445"},
    {1710115200, u"d MMMM yyyy", 0x0C01, 4, u"1 \u0631\u0645\u0636\u0627\u0646 1445"},
    // Gregorian months for Saudi Arabia come from the first Arabic locale that
    // uses them (Iraq).
    {1710115200, u"d MMMM yyyy", 0x0401, 4, u"11 \u0622\u0630\u0627\u0631 2024"},
    // Hebrew: 2024-03-05 is 25 Adar I 5784, a leap year; 2023-03-05 is 12 Adar 5783.
    {sn_Tuesday, u"d/M/yyyy", 0x040D, 4, u"25/6/5784"},
    {sn_Tuesday, u"d MMMM yyyy", 0x040D, 4, u"25 \u05D0\u05D3\u05E8 \u05D0 5784"},
    {1677974400, u"d MMMM yyyy", 0x040D, 4, u"12 \u05D0\u05D3\u05E8 5783"},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_UString o_Out;
    const CT_UString o_Picture(o.qcuz_Picture != nullptr ? o.qcuz_Picture : u"");
    // The method gets a null pointer where the case has no picture, not an empty string, because
    // null is what asks for the calendar's short date.
    CT_Time(o.n_Seconds).v_GetDate(&o_Out, o.qcuz_Picture != nullptr ? &o_Picture : nullptr, o.n_Locale, o.n_Flags);
    EXPECT_EQ(o_Utf8(o_Out.o_GetText()), o_Utf8(o.qcuz_Expected)) << std::hex << o.n_Locale;
  }
}

TEST(TimeTest, WritesTimesWithTheWindowsFlags)
{
  struct st_Case
  {
    const char16_t* qcuz_Picture;
    unsigned n_Flags;
    const char16_t* qcuz_Expected;
  };
  // Flag 2 drops the seconds, flag 1 the minutes as well. Flag 4 drops the AM/PM designator and
  // flag 8 asks for 24 hours; in both cases an h field is written as 22, since a bare 10 could
  // mean the morning. Quoted letters stay text: in "hh 't' H t" only the last t becomes P.
  const st_Case ao_Cases[] = {
    {u"h:mm:ss tt", 0, u"10:30:15 PM"},
    {u"h:mm:ss tt", 2, u"10:30 PM"},
    {u"h:mm:ss tt", 1, u"10 PM"},
    {u"h:mm:ss tt", 4, u"22:30:15"},
    {u"h:mm:ss tt", 8, u"22:30:15"},
    {u"HH:mm:ss", 2, u"22:30"},
    {u"hh 't' H t", 0, u"10 t 22 P"},
    {u", HH:mm:ss", 0, u", 22:30:15"},
    {u"dd HH", 0, u"dd 22"},  // date letters are literal here
    // A dropped field takes a unit label after it along, and a dropped
    // field at the start takes the separator after it.
    {u"HH 'h' mm 'min' ss 's'", 2, u"22 h 30 min"},
    {u"HH 'h' mm 'min' ss 's'", 1, u"22 h"},
    {u"H:mm:ss '\u0447'.", 2, u"22:30 \u0447."},
    {u"tt h:mm:ss", 8, u"22:30:15"},
    {u"tt h:mm:ss", 4, u"22:30:15"},
    {nullptr, 0, u"10:30:15 PM"},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_UString o_Out;
    const CT_UString o_Picture(o.qcuz_Picture != nullptr ? o.qcuz_Picture : u"");
    CT_Time(sn_Evening).v_GetTime(&o_Out, o.qcuz_Picture != nullptr ? &o_Picture : nullptr, 0x0409, o.n_Flags);
    EXPECT_EQ(o_Utf8(o_Out.o_GetText()), o_Utf8(o.qcuz_Expected)) << o_Utf8(o_Picture.o_GetText()) << " " << o.n_Flags;
  }
}

// ---- The program's own form

TEST(TimeTest, OwnFormWritesReadsAndShowsItsMask)
{
  struct st_Case
  {
    unsigned n_Seconds;
    const char* qccz_Separator;
    // The style adds up bits: 2 shows the date, 4 the time, 8 its seconds, so 14 shows all. Date
    // and time appear together only with a non-empty separator; with a null or empty one style 14
    // shows just the date, while style 12, having no date, still shows the time.
    unsigned n_Style;
    const char* qccz_Expected;
  };
  const st_Case ao_Cases[] = {
    {sn_Evening, ", ", 14, "2024-03-05, 22:30:15"},
    {sn_Evening, nullptr, 14, "2024-03-05"},
    {sn_Evening, "", 14, "2024-03-05"},
    {sn_Evening, ", ", 6, "2024-03-05, 22:30"},
    {sn_Evening, " ", 2, "2024-03-05"},
    {sn_Evening, nullptr, 12, "22:30:15"},
    {0, ", ", 14, "1970-01-01, 00:00:00"},
    {CT_Time::sn_Max, ", ", 14, "2106-02-07, 06:28:15"},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_CString o_Out;
    CT_Time::sv_Format(&o_Out, o.n_Seconds, o.qccz_Separator, o.n_Style);
    EXPECT_EQ(o_Out, o.qccz_Expected);
    // Whatever the display shows with a date, the picture-less reader reads.
    if ((o.n_Style & CT_Time::sn_FORMAT_DATE) != 0)
    {
      CT_Time o_Read(1);
      EXPECT_TRUE(o_Read.b_Set(&o_Out)) << o.qccz_Expected;
      CT_UString o_Again;
      // The texts are compared, not the times, because shorter styles lose detail: 22:30:15
      // written with style 6 reads back as 22:30:00.
      CT_Time::sv_Format(&o_Again, o_Read.n_GetTime(), o.qccz_Separator, o.n_Style);
      EXPECT_EQ(o_Utf8(o_Again.o_GetText()), o.qccz_Expected);
    }
  }
  // A stamp never set shows empty; any other as sv_Format shows it.
  for (const auto& [n_Seconds, qccz_Expected] :
       {std::pair<unsigned, const char*>{0, ""}, {sn_Evening, "2024-03-05, 22:30:15"}})
  {
    // Starts with old text to prove that a stamp of 0 empties the receiver. sv_Format, in
    // contrast, shows 0 as 1970-01-01, 00:00:00.
    CT_CString o_Stamp("old");
    CT_Time::sv_FormatStamp(&o_Stamp, n_Seconds, ", ", 14);
    EXPECT_EQ(o_Stamp, qccz_Expected) << n_Seconds;
  }
  CT_UString o_Mask;
  CT_Time::sv_GetInputMask(&o_Mask);
  // Square brackets mark optional parts: the time may be left out, and so may the seconds within
  // it.
  EXPECT_EQ(o_Mask, u"YYYY-MM-DD[, HH:MM[:SS]]");
}

TEST(TimeTest, OwnFormReaderAcceptsTheMaskAndNothingElse)
{
  struct st_Case
  {
    const char* qccz_Text;
    unsigned n_Expected;  // 0: refused
  };
  // Date and time may be parted by a comma and blank, a blank or a T, and leading zeros may be
  // missing: 9:05:07 adds 32707 seconds to midnight. Another field order, an impossible day, hour
  // 24, trailing text or a date before 1970 is refused.
  const st_Case ao_Cases[] = {
    {"2024-03-05", 1709596800},
    {"2024-3-5", 1709596800},
    {"  2024-03-05  ", 1709596800},
    {"2024-03-05, 14:30", sn_Tuesday},
    {"2024-03-05 14:30:00", sn_Tuesday},
    {"2024-03-05T14:30:00", sn_Tuesday},
    {"2024-03-05, 9:05:07", 1709629507},
    {"05.03.2024", 0},
    {"2024-13-01", 0},
    {"2024-02-30", 0},
    {"2024-03-05, 24:00", 0},
    {"2024-03-05, 14:30 PM", 0},
    {"1969-12-31", 0},
    {"", 0},
  };
  for (const st_Case& o : ao_Cases)
  {
    const CT_CString o_Text(o.qccz_Text);
    CT_Time o_Time(7);
    EXPECT_EQ(o_Time.b_Set(&o_Text), o.n_Expected != 0) << o.qccz_Text;
    EXPECT_EQ(o_Time.n_GetTime(), o.n_Expected != 0 ? o.n_Expected : 7u) << o.qccz_Text;
  }
}

TEST(TimeTest, CTimeLayoutIsEnglishAndFixedWidth)
{
  CT_CString o;
  CT_Time::sv_FormatCTime(&o, sn_Tuesday);
  EXPECT_EQ(o, "Tue Mar  5 14:30:00 2024");
  CT_Time::sv_FormatCTime(&o, 1734537600);
  EXPECT_EQ(o, "Wed Dec 18 16:00:00 2024");
  // The day is padded with a blank, not a zero, which keeps the length at 24. The newline that the
  // C function ctime appends is not there.
  EXPECT_EQ(o.vn_GetLength(), 24u);
}

TEST(TimeTest, FieldsRoundTripAndRefuseImpossibleDates)
{
  const CT_Time::st_Fields o = CT_Time(sn_Evening).o_GetFields();
  EXPECT_EQ(o.i_Year, 2024);
  EXPECT_EQ(o.i_Month, 3);
  EXPECT_EQ(o.i_Day, 5);
  EXPECT_EQ(o.i_Hour, 22);
  EXPECT_EQ(o.i_Minute, 30);
  EXPECT_EQ(o.i_Second, 15);
  // Weekdays count from Monday as 0, unlike tm_wday in the C library, where Tuesday is 2.
  EXPECT_EQ(o.i_Weekday, 1);  // Tuesday
  CT_Time o_Time(0);
  EXPECT_TRUE(o_Time.b_SetFields(o));
  EXPECT_EQ(o_Time.n_GetTime(), sn_Evening);
  // Besides a missing leap day and hour 24, both edges of the range are tried: one second before
  // 1970, and 06:28:16 on 2106-02-07, which is 2^32 seconds and would wrap to 0 in 32 bits.
  for (const CT_Time::st_Fields& o_Bad :
       {CT_Time::st_Fields{2023, 2, 29, 0, 0, 0, 0}, CT_Time::st_Fields{2024, 3, 5, 24, 0, 0, 0},
        CT_Time::st_Fields{1969, 12, 31, 23, 59, 59, 0}, CT_Time::st_Fields{2106, 2, 7, 6, 28, 16, 0}})
  {
    EXPECT_FALSE(o_Time.b_SetFields(o_Bad)) << o_Bad.i_Year;
    EXPECT_EQ(o_Time.n_GetTime(), sn_Evening);
  }
}

// ---- Time zones and daylight saving

class TimeZoneTest : public CT_ZoneTest
{
};

TEST_F(TimeZoneTest, SkippedHourMovesForwardRepeatedHourTakesItsFirstMoment)
{
  struct st_Case
  {
    const char* qccz_Zone;
    unsigned n_Local;
    int64_t i_Universal;
    unsigned n_Back;  // the local reading of that moment
  };
  // A skipped time is converted with the offset valid before the change: 02:30 in Berlin minus
  // 3600 is 01:30 UTC, by then summer time, and so reads 03:30. A repeated time takes the summer
  // offset, minus 7200, which gives the earlier of its two moments. Hence n_Back differs from
  // n_Local only for skipped hours.
  const st_Case ao_Cases[] = {
    {"Europe/Berlin", sn_Tuesday, 1709645400, sn_Tuesday},     // winter: UTC+1
    {"Europe/Berlin", 1720015200, 1720008000, 1720015200},     // summer: UTC+2
    {"Europe/Berlin", 1711852200, 1711848600, 1711855800},     // 02:30 skipped: 03:30
    {"Europe/Berlin", 1729996200, 1729989000, 1729996200},     // 02:30 twice: the first
    {"America/New_York", sn_Tuesday, 1709667000, sn_Tuesday},  // UTC-5
    {"America/New_York", 1710037800, 1710055800, 1710041400},  // 02:30 skipped: 03:30
    {"America/New_York", 1730597400, 1730611800, 1730597400},  // 01:30 twice: the first
  };
  for (const st_Case& o : ao_Cases)
  {
    sv_UseZone(o.qccz_Zone);
    EXPECT_EQ(CT_Time::si_ToUniversal(o.n_Local), o.i_Universal) << o.qccz_Zone << " " << o.n_Local;
    EXPECT_EQ(CT_Time::sn_FromUniversal(o.i_Universal), o.n_Back) << o.qccz_Zone << " " << o.n_Local;
  }
  // Both moments of the repeated hour read the same on the wall clock.
  sv_UseZone("Europe/Berlin");
  // The two moments lie 3600 seconds apart, one on each side of the change, so a trip from
  // universal to local time and back can lose an hour.
  EXPECT_EQ(CT_Time::sn_FromUniversal(1729989000), CT_Time::sn_FromUniversal(1729992600));
}

TEST_F(TimeZoneTest, StandardOffsetIgnoresDaylightSaving)
{
  struct st_Case
  {
    const char* qccz_Zone;
    // Seconds to add to local standard time to get universal time, so zones east of Greenwich are
    // negative: Berlin, at UTC+1, has -3600.
    int i_Offset;
  };
  // Sydney has its summer time in January, so code that takes the January offset for the standard
  // one would pass in Berlin and fail here.
  for (const st_Case& o : {st_Case{"Europe/Berlin", -3600}, st_Case{"America/New_York", 18000}, st_Case{"UTC", 0},
                           st_Case{"Australia/Sydney", -36000}})
  {
    sv_UseZone(o.qccz_Zone);
    for (const int64_t i_Now : {int64_t{1704283200}, int64_t{1720008000}})  // January and July
    {
      // The fake clock counts in milliseconds. It is declared before the scope object, so it is
      // destroyed after it and outlives its use there.
      CT_FakeClock o_Fake(i_Now * 1000);
      CT_ScopedClock o_Scope(&o_Fake);
      EXPECT_EQ(CT_Time::si_GetStandardOffset(), o.i_Offset) << o.qccz_Zone << " " << i_Now;
    }
  }
}

// ---- Calendars

TEST(CalendarTest, NamesOfTheLocaleCalendars)
{
  struct st_Case
  {
    unsigned n_Locale;
    const char* qccz_Calendar;
    const char* qccz_Alternate;  // null: none
  };
  const st_Case ao_Cases[] = {
    {0x0407, "Gregorian Calendar", nullptr},           {0x0411, "Gregorian Calendar", "Japanese Emperor Era Calendar"},
    {0x0401, "Hijri Calendar", "Gregorian Calendar"},  {0x041E, "Thai Buddhist Calendar", "Gregorian Calendar"},
    {0x040D, "Gregorian Calendar", "Hebrew Calendar"},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_CString o_Name("x");
    EXPECT_TRUE(C::sb_GetCalendarName(o.n_Locale, &o_Name));
    EXPECT_EQ(o_Name, o.qccz_Calendar);
    EXPECT_EQ(C::sb_GetAlternateCalendarName(o.n_Locale, &o_Name), o.qccz_Alternate != nullptr);
    // A locale without an alternate calendar returns false and also empties the name, which still
    // holds the first calendar's name from the call above.
    EXPECT_EQ(o_Name, o.qccz_Alternate != nullptr ? o.qccz_Alternate : "");
  }
  CT_CString o_Name;
  EXPECT_FALSE(C::sb_GetCalendarName(0x7777, &o_Name));
}

TEST(CalendarTest, EveryCalendarConvertsDaysBothWays)
{
  for (unsigned n_Calendar = 1; n_Calendar <= 8; ++n_Calendar)
  {
    int i_LastMonth = 0;
    // Day 49710 is 2106-02-07, where the 32-bit range ends. A step of 13 days is shorter than any
    // month and shares no factor with 7, so the walk touches every month and all weekdays while
    // staying quick.
    for (int64_t i_Days = 0; i_Days < 49710; i_Days += 13)  // 1970 .. 2106
    {
      C::st_Date o;
      ASSERT_TRUE(C::sb_FromDays(n_Calendar, i_Days, &o)) << n_Calendar << " " << i_Days;
      // No day in the loop is negative, so -1 would reveal a conversion that reports success
      // without storing a result.
      int64_t i_Back = -1;
      ASSERT_TRUE(C::sb_ToDays(n_Calendar, o, &i_Back)) << n_Calendar << " " << i_Days;
      EXPECT_EQ(i_Back, i_Days) << n_Calendar;
      EXPECT_LE(o.i_Month, C::si_GetMonthCount(n_Calendar, o.i_Year));
      i_LastMonth = o.i_Month;
    }
    EXPECT_GT(i_LastMonth, 0);
    // Day 31 of month 2 must be refused under each calendar number, not carried over into the next
    // month.
    C::st_Date o_Bad{2024, 2, 31, 0};
    int64_t i_Days = 0;
    EXPECT_FALSE(C::sb_ToDays(n_Calendar, o_Bad, &i_Days)) << n_Calendar;
  }
}
}  // namespace

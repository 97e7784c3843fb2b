/*
 * Turns a 32-bit count of local wall-clock seconds into fields and text and back, and converts it
 * to and from UTC moments. Zone conversions first run sv_TakeZone and then ask si_OffsetAt, which
 * relies on the zone taken there. The rest needs no zone: a value splits into a day number and a
 * second of the day for the calendar and picture code. Setters store a value only after its range
 * check, so a failed one keeps the old value.
 */
#include "Platform/Basis/Time/Time.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Time/Calendar.h"
#include "Platform/Basis/Time/Clock.h"
#include "Platform/Basis/Time/DatePicture.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace
{
using T = CT_LocaleInfo;
using P = CT_DatePicture;
// Being 64 bits wide, it lifts the day products out of 32-bit arithmetic: the last day, 49710,
// starts at 4294944000, just under sn_Max.
constexpr int64_t si_Day = 86400;

std::u16string so_Text(const CT_String* pcco)
{
  if (pcco == nullptr)
    return {};
  CT_UString o;
  o.v_Set(pcco);
  return std::u16string(o.o_GetText());
}

void sv_Put(CT_String* pco_Out, const std::u16string& o_Text)
{
  if (pco_Out != nullptr)
    pco_Out->v_Set(o_Text.data(), o_Text.size());
}

// The locale itself when the tables answer for it, else the user's.
unsigned sn_Locale(unsigned n_Locale)
{
  unsigned n = 0;
  return T::sb_GetLocaleInfo(n_Locale, T::eo_ICALENDARTYPE, &n) ? n_Locale : T::sn_GetUserDefaultLCID();
}

// tzset() for a conversion. glibc's looks the zone file up again at every
// call (a stat, and a read when the file changed), which an import paid per
// unit; the zone is taken again here only when the TZ variable changes. A
// zone file replaced under a running process is seen once TZ changes.
void sv_TakeZone()
{
  static std::mutex so_Mutex;
  static std::optional<std::string> so_Taken;  // the TZ value last taken (nullopt: unset)
  static bool sb_Taken = false;
  const char* qccz = std::getenv("TZ");
  const std::lock_guard o_Lock(so_Mutex);
  // An unset TZ and an empty one count as different values. sb_Taken is needed because so_Taken
  // starts as nullopt, which would pass for an unset TZ already taken and skip the first tzset().
  if (sb_Taken && (qccz == nullptr ? !so_Taken : so_Taken && *so_Taken == qccz))
    return;
  tzset();
  so_Taken = qccz == nullptr ? std::nullopt : std::optional<std::string>(qccz);
  sb_Taken = true;
}

// The offset of local time from UTC at a real moment, in seconds.
int64_t si_OffsetAt(int64_t i_Universal, bool* pb_Dst = nullptr)
{
  const time_t n_Time = static_cast<time_t>(i_Universal);
  tm o_Tm{};
  // Fails when the year does not fit a tm; the offset then counts as 0 and *pb_Dst keeps what the
  // caller put there.
  if (localtime_r(&n_Time, &o_Tm) == nullptr)
    return 0;
  if (pb_Dst != nullptr)
    *pb_Dst = o_Tm.tm_isdst > 0;
  return o_Tm.tm_gmtoff;
}

unsigned sn_Clamp(int64_t i)
{
  return i < 0 ? 0u : i > int64_t{CT_Time::sn_Max} ? CT_Time::sn_Max : static_cast<unsigned>(i);
}
}  // namespace

unsigned CT_Time::sn_GetTime()
{
  return sn_FromUniversal(CT_Clock::si_GetUniversalSeconds());
}

unsigned CT_Time::sn_FromUniversal(int64_t i_UniversalSeconds)
{
  sv_TakeZone();
  // In Berlin 1709645400 (13:30 UTC) plus 3600 gives 1709649000, the reading 14:30. The sum stays
  // in 64 bits until sn_Clamp, so a reading before 1970 becomes 0 instead of wrapping.
  return sn_Clamp(i_UniversalSeconds + si_OffsetAt(i_UniversalSeconds));
}

int64_t CT_Time::si_ToUniversal(unsigned n_Seconds)
{
  sv_TakeZone();
  // The offsets a day before and a day after cover one change of the
  // zone's rules; a moment is right when its own offset gives the reading.
  const int64_t i_Local = n_Seconds;
  // The reading is used here as if it were UTC. Zone offsets are shorter than a day, so the real
  // moment lies between the two probes.
  const int64_t i_Before = si_OffsetAt(i_Local - si_Day), i_After = si_OffsetAt(i_Local + si_Day);
  int64_t i_Best = 0;
  bool b_Found = false;
  for (const int64_t i_Offset : {i_Before, i_After})
  {
    const int64_t i_Candidate = i_Local - i_Offset;
    // In Berlin on 2024-10-27, 02:30 has the offsets 7200 and 3600 around it; 00:30 and 01:30 UTC
    // both pass, and the smaller wins. On 2024-03-31 neither 01:30 nor 00:30 UTC passes, so the
    // fallback gives 01:30 UTC, which reads 03:30.
    if (si_OffsetAt(i_Candidate) == i_Offset && (!b_Found || i_Candidate < i_Best))
    {
      i_Best = i_Candidate;
      b_Found = true;
    }
  }
  // In the gap no moment shows the reading: keep the offset from before it.
  return b_Found ? i_Best : i_Local - i_Before;
}

int CT_Time::si_GetStandardOffset()
{
  sv_TakeZone();
  const int64_t i_Now = CT_Clock::si_GetUniversalSeconds();
  // Look for a moment without daylight saving within the coming year.
  for (int i = 0; i <= 12; ++i)
  {
    bool b_Dst = false;
    // Thirteen probes 31 days apart span 372 days. In a Berlin July the early ones report daylight
    // saving; the first winter one gives 3600, returned as -3600 because the result is UTC minus
    // local.
    const int64_t i_Offset = si_OffsetAt(i_Now + i * 31 * si_Day, &b_Dst);
    if (!b_Dst)
      return static_cast<int>(-i_Offset);
  }
  return static_cast<int>(-si_OffsetAt(i_Now));
}

CT_Time::st_Fields CT_Time::o_GetFields() const
{
  st_Fields o{};
  const int64_t i_Days = m_n_Seconds / si_Day;
  const unsigned n_Second = static_cast<unsigned>(m_n_Seconds % si_Day);
  CT_Calendar::sv_CivilFromDays(i_Days, &o.i_Year, &o.i_Month, &o.i_Day);
  o.i_Hour = static_cast<int>(n_Second / 3600);
  o.i_Minute = static_cast<int>(n_Second / 60 % 60);
  o.i_Second = static_cast<int>(n_Second % 60);
  // Day 0, 1970-01-01, was a Thursday, which is 3 when Monday is 0. Day 19787 (2024-03-05) gives
  // 19790 % 7 = 1, Tuesday.
  o.i_Weekday = static_cast<int>((i_Days + 3) % 7);
  return o;
}

bool CT_Time::b_SetFields(const st_Fields& o)
{
  CT_Calendar::st_Date o_Date;
  o_Date.i_Year = o.i_Year;
  o_Date.i_Month = o.i_Month;
  o_Date.i_Day = o.i_Day;
  int64_t i_Days = 0;
  // The calendar refuses dates that do not exist, the comparisons a bad time of day; second 60 is
  // refused too, as the count has no leap seconds.
  if (!CT_Calendar::sb_ToDays(CT_Calendar::eo_Gregorian, o_Date, &i_Days) || o.i_Hour < 0 || o.i_Hour > 23 ||
      o.i_Minute < 0 || o.i_Minute > 59 || o.i_Second < 0 || o.i_Second > 59)
    return false;
  const int64_t i_Seconds = i_Days * si_Day + o.i_Hour * 3600 + o.i_Minute * 60 + o.i_Second;
  if (i_Seconds < 0 || i_Seconds > int64_t{sn_Max})
    return false;
  m_n_Seconds = static_cast<uint32_t>(i_Seconds);
  return true;
}

bool CT_Time::b_Set(const CT_String* pcco_Text, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Calendar,
                    int i_TimeMode)
{
  // Must come before the calendar checks, so that those are made against the locale the text is
  // then read in.
  n_Locale = sn_Locale(n_Locale);
  if (n_Calendar == 0)
    n_Calendar = CT_Calendar::sn_GetCalendar(n_Locale);
  else if (n_Calendar != CT_Calendar::sn_GetCalendar(n_Locale) &&
           n_Calendar != CT_Calendar::sn_GetAlternateCalendar(n_Locale))
    return false;
  int64_t i_Days = 0;
  unsigned n_Second = 0;
  if (!P::sb_Read(so_Text(pcco_Text), so_Text(pcco_Picture), n_Locale, n_Calendar, &i_Days, &n_Second,
                  i_TimeMode != 0 ? P::sn_TIME_FIELDS : P::sn_ALL_FIELDS))
    return false;
  const int64_t i_Seconds = i_Days * si_Day + n_Second;
  if (i_Seconds < 0 || i_Seconds > int64_t{sn_Max})
    return false;
  m_n_Seconds = static_cast<uint32_t>(i_Seconds);
  return true;
}

bool CT_Time::b_Set(const CT_String* pcco_Text)
{
  const std::u16string o_Text = so_Text(pcco_Text);
  for (const char16_t* qcuz_Picture : {u"yyyy-M-d, H:m:s", u"yyyy-M-d H:m:s", u"yyyy-M-d'T'H:m:s"})
  {
    int64_t i_Days = 0;
    unsigned n_Second = 0;
    if (!P::sb_Read(o_Text, qcuz_Picture, 0x0409, CT_Calendar::eo_Gregorian, &i_Days, &n_Second))
      continue;
    const int64_t i_Seconds = i_Days * si_Day + n_Second;
    // A text that fits a picture but lies out of range ends the search; the other pictures are not
    // tried.
    if (i_Seconds < 0 || i_Seconds > int64_t{sn_Max})
      return false;
    m_n_Seconds = static_cast<uint32_t>(i_Seconds);
    return true;
  }
  return false;
}

void CT_Time::v_GetDate(CT_String* pco_Out, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Flags) const
{
  n_Locale = sn_Locale(n_Locale);
  const unsigned n_Calendar = CT_Calendar::sn_Resolve(n_Locale, (n_Flags & sn_DATE_USE_ALT_CALENDAR) != 0);
  std::u16string o_Picture = so_Text(pcco_Picture);
  // sn_DATE_SHORTDATE is not tested: without the long-date bit the short form is taken, and with
  // both bits the long one. The first picture listed is used; with none listed the picture stays
  // empty.
  if (o_Picture.empty())
  {
    std::vector<std::u16string> ao_Pictures;
    T::sb_EnumCalendarInfo(n_Locale, n_Calendar,
                           (n_Flags & sn_DATE_LONGDATE) != 0 ? T::sn_CAL_SLONGDATE : T::sn_CAL_SSHORTDATE, ao_Pictures);
    if (!ao_Pictures.empty())
      o_Picture = ao_Pictures.front();
  }
  std::u16string o_Out;
  P::sv_Write(o_Out, o_Picture, n_Locale, n_Calendar, m_n_Seconds / si_Day, m_n_Seconds % si_Day, P::sn_DATE_FIELDS);
  sv_Put(pco_Out, o_Out);
}

void CT_Time::v_GetTime(CT_String* pco_Out, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Flags) const
{
  n_Locale = sn_Locale(n_Locale);
  std::u16string o_Picture = so_Text(pcco_Picture);
  if (o_Picture.empty())
    T::sb_GetLocaleInfo(n_Locale, T::eo_STIMEFORMAT, o_Picture);
  std::u16string o_Out;
  P::sv_Write(o_Out, o_Picture, n_Locale, CT_Calendar::sn_GetCalendar(n_Locale), m_n_Seconds / si_Day,
              m_n_Seconds % si_Day, P::sn_TIME_FIELDS, n_Flags);
  sv_Put(pco_Out, o_Out);
}

void CT_Time::v_Format(CT_String* pco_Out, const CT_String* pcco_Picture, unsigned n_Locale, unsigned n_Calendar) const
{
  n_Locale = sn_Locale(n_Locale);
  if (n_Calendar == 0)
    n_Calendar = CT_Calendar::sn_GetCalendar(n_Locale);
  std::u16string o_Out;
  P::sv_Write(o_Out, so_Text(pcco_Picture), n_Locale, n_Calendar, m_n_Seconds / si_Day, m_n_Seconds % si_Day,
              P::sn_ALL_FIELDS);
  sv_Put(pco_Out, o_Out);
}

void CT_Time::sv_Format(CT_String* pco_Out, unsigned n_Seconds, const char* qccz_Separator, unsigned n_Style)
{
  const st_Fields o = CT_Time(n_Seconds).o_GetFields();
  std::string o_Out;
  char ac[32];
  if ((n_Style & sn_FORMAT_DATE) != 0)
  {
    std::snprintf(ac, sizeof ac, "%04d-%02d-%02d", o.i_Year, o.i_Month, o.i_Day);
    o_Out += ac;
  }
  const bool b_Separated = qccz_Separator != nullptr && *qccz_Separator != '\0';
  // After a date the time needs a separator; alone it needs none and ignores one given. Style 12
  // gives "14:30:00", while style 10, seconds without the time bit, gives just the date.
  if ((n_Style & sn_FORMAT_TIME) != 0 && (b_Separated || (n_Style & sn_FORMAT_DATE) == 0))
  {
    if ((n_Style & sn_FORMAT_DATE) != 0)
      o_Out += qccz_Separator;
    std::snprintf(ac, sizeof ac, "%02d:%02d", o.i_Hour, o.i_Minute);
    o_Out += ac;
    if ((n_Style & sn_FORMAT_SECONDS) != 0)
    {
      std::snprintf(ac, sizeof ac, ":%02d", o.i_Second);
      o_Out += ac;
    }
  }
  if (pco_Out != nullptr)
    pco_Out->v_Set(o_Out.data(), o_Out.size(), 1252);
}

void CT_Time::sv_GetInputMask(CT_String* pco_Out)
{
  if (pco_Out != nullptr)
    pco_Out->v_Set("YYYY-MM-DD[, HH:MM[:SS]]", CT_String::sn_ToEnd, 1252);
}

void CT_Time::sv_FormatStamp(CT_String* pco_Out, unsigned n_Seconds, const char* qccz_Separator, unsigned n_Style)
{
  // Passed to sv_Format, 0 would come out as the date 1970-01-01.
  if (n_Seconds != 0)
    sv_Format(pco_Out, n_Seconds, qccz_Separator, n_Style);
  else if (pco_Out != nullptr)
    pco_Out->v_Set("", 0, 1252);
}

void CT_Time::sv_FormatCTime(CT_String* pco_Out, unsigned n_Seconds)
{
  // The order must match i_Weekday, which counts from Monday; the months are indexed from 0, hence
  // the - 1 below.
  static constexpr const char* saqccz_Days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr const char* saqccz_Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const st_Fields o = CT_Time(n_Seconds).o_GetFields();
  char ac[40];
  // The blank-padded %2d and the four-digit years 1970 to 2106 keep the length at 24, well within
  // ac, so n can serve as the size.
  const int n = std::snprintf(ac, sizeof ac, "%s %s %2d %02d:%02d:%02d %d", saqccz_Days[o.i_Weekday],
                              saqccz_Months[o.i_Month - 1], o.i_Day, o.i_Hour, o.i_Minute, o.i_Second, o.i_Year);
  if (pco_Out != nullptr)
    pco_Out->v_Set(ac, static_cast<size_t>(n), 1252);
}

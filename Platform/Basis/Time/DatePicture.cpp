/*
 * Turns a day and a second of the day into text by a format picture, and such text back into those
 * numbers. Both directions first cut the picture into field runs and literals with the same
 * splitter, so they agree on what counts as a field. Writing appends the pieces in order and trims
 * text it has just written when a time flag drops a field. Reading moves one cursor through the
 * text, collects raw values, and settles the date only after the last piece, because the number of
 * a month name can depend on a year that follows it.
 */
#include "Platform/Basis/Time/DatePicture.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"
#include "Platform/Basis/Time/Calendar.h"

#include <algorithm>
#include <vector>

namespace
{
using T = CT_LocaleInfo;
using C = CT_Calendar;

// One piece of a picture: a field (letter and run length) or literal text
// (letter 0, its length, and where it starts in the picture's literals).
// Small, since a long picture has as many pieces as it has characters.
struct st_Piece
{
  char16_t u_Letter;
  uint32_t n_Count;
  uint32_t n_Offset;
};

// Literals are found by offset, not by pointer, because o_Literals may move in memory while it
// grows. A view from o_Literal holds only while this object lives unchanged.
struct st_Pieces
{
  std::vector<st_Piece> ao;
  std::u16string o_Literals;  // the text of every literal, one after the other

  std::u16string_view o_Literal(const st_Piece& o) const { return {o_Literals.data() + o.n_Offset, o.n_Count}; }
};

bool sb_IsDateLetter(char16_t u)
{
  return u == u'd' || u == u'M' || u == u'y' || u == u'g';
}
bool sb_IsTimeLetter(char16_t u)
{
  return u == u'h' || u == u'H' || u == u'm' || u == u's' || u == u't';
}

// Cuts the picture into pieces in one pass. "HH 'h' mm" becomes H with count 2, the literal " h "
// and m with count 2; the quotes themselves are gone.
st_Pieces so_Split(std::u16string_view o_Picture, unsigned n_Kinds)
{
  st_Pieces o_Pieces;
  std::vector<st_Piece>& ao = o_Pieces.ao;
  // Extends the last piece if it is a literal, so quoted and unquoted neighbours form one piece.
  // The writer relies on this when it treats the text between two fields as a single separator or
  // label.
  auto v_Literal = [&o_Pieces, &ao](char16_t u) {
    if (ao.empty() || ao.back().u_Letter != 0)
      ao.push_back({0, 0, static_cast<uint32_t>(o_Pieces.o_Literals.size())});
    o_Pieces.o_Literals.push_back(u);
    ++ao.back().n_Count;
  };
  for (size_t i = 0; i < o_Picture.size();)
  {
    const char16_t u = o_Picture[i];
    if (u == u'\'')
    {
      for (++i; i < o_Picture.size(); ++i)
      {
        // Inside quotes a doubled quote adds one quote and the literal goes on; a single one ends
        // it.
        if (o_Picture[i] != u'\'')
          v_Literal(o_Picture[i]);
        else if (i + 1 < o_Picture.size() && o_Picture[i + 1] == u'\'')
          v_Literal(o_Picture[++i]);
        else
          break;
      }
      // Steps over the closing quote. After an unclosed literal this leaves i one past the size,
      // which still ends the outer loop.
      ++i;
      continue;
    }
    // A letter whose kind was not asked for falls through to the literal branch, so a date-only
    // split keeps "h" as text.
    const bool b_Field = ((n_Kinds & CT_DatePicture::sn_DATE_FIELDS) != 0 && sb_IsDateLetter(u)) ||
                         ((n_Kinds & CT_DatePicture::sn_TIME_FIELDS) != 0 && sb_IsTimeLetter(u));
    if (!b_Field)
    {
      v_Literal(u);
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < o_Picture.size() && o_Picture[i + n] == u)
      ++n;
    ao.push_back({u, static_cast<uint32_t>(std::min<size_t>(n, UINT32_MAX)), 0});
    i += n;
  }
  return o_Pieces;
}

std::u16string so_Read(unsigned n_Locale, unsigned n_Type)
{
  std::u16string o;
  T::sb_GetLocaleInfo(n_Locale, static_cast<T::et_Type>(n_Type), o);
  return o;
}

// n_Width is a minimum and does not count the sign: with width 2, 7 gives "07", 123 stays "123"
// and -5 gives "-05".
void sv_Number(std::u16string& o_Out, int64_t i_Value, size_t n_Width)
{
  std::u16string o_Digits;
  const bool b_Negative = i_Value < 0;
  uint64_t n = b_Negative ? static_cast<uint64_t>(-i_Value) : static_cast<uint64_t>(i_Value);
  do
  {
    o_Digits.insert(o_Digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n != 0);
  while (o_Digits.size() < n_Width)
    o_Digits.insert(o_Digits.begin(), u'0');
  if (b_Negative)
    o_Out.push_back(u'-');
  o_Out += o_Digits;
}

// The weekday of a day, 0 = Monday (1970-01-01 was a Thursday).
int si_Weekday(int64_t i_Days)
{
  // The added 7 keeps days before 1970 in range: day 0 gives 3, Thursday, and day -4 gives (-1 +
  // 7) % 7 = 6, Sunday.
  return static_cast<int>(((i_Days + 3) % 7 + 7) % 7);
}

// Blanks of pictures and texts: the blank class plus the no-break spaces.
bool sb_Blank(char16_t u)
{
  return CT_CharProperties::sb_IsBlank(u) || u == 0x00A0 || u == 0x202F || u == 0x2009;
}
bool sb_DirectionMark(char16_t u)
{
  return u == 0x200E || u == 0x200F;
}

// The 100-year window of two-digit years: ends with the calendar's year of
// 31 December 2049.
int si_TwoDigitMax(unsigned n_Calendar)
{
  C::st_Date o;
  if (C::sb_FromDays(n_Calendar, C::si_DaysFromCivil(2049, 12, 31), &o))
    return o.i_Year;
  return 2049;
}
}  // namespace

// Converts the day once, works out from the flags which time fields to drop, then appends piece by
// piece. Text already in o_Out stays as it is, since trimming reaches back only to the last
// literal written here.
void CT_DatePicture::sv_Write(std::u16string& o_Out, std::u16string_view o_Picture, unsigned n_Locale,
                              unsigned n_Calendar, int64_t i_Days, unsigned n_SecondOfDay, unsigned n_Kinds,
                              unsigned n_TimeFlags)
{
  const st_Pieces o_Pieces = so_Split(o_Picture, n_Kinds);
  const std::vector<st_Piece>& ao_Pieces = o_Pieces.ao;
  C::st_Date o_Date;
  if (!C::sb_FromDays(n_Calendar, i_Days, &o_Date))
  {
    // The calendar itself is switched, not just the date, so that month names, eras and year forms
    // below fit the Gregorian date.
    n_Calendar = C::eo_Gregorian;
    C::sb_FromDays(n_Calendar, i_Days, &o_Date);
  }
  const bool b_EraYears = C::sb_HasEraYears(n_Calendar);
  const unsigned n_Hour = n_SecondOfDay / 3600, n_Minute = n_SecondOfDay / 60 % 60, n_Second = n_SecondOfDay % 60;
  // Without a designator in the picture there is nothing to drop, so sn_TIME_NOTIMEMARKER alone
  // leaves "h:mm" in 12-hour form.
  const bool b_HasMarker = [&ao_Pieces] {
    for (const st_Piece& o : ao_Pieces)
      if (o.u_Letter == u't')
        return true;
    return false;
  }();
  // A designator goes with 12-hour hours: dropping it forces 24 hours.
  const bool b_DropMarker = b_HasMarker && (n_TimeFlags & (sn_TIME_NOTIMEMARKER | sn_TIME_FORCE24HOURFORMAT)) != 0;
  const bool b_Force24 = b_DropMarker || (n_TimeFlags & sn_TIME_FORCE24HOURFORMAT) != 0;
  const bool b_DropMinutes = (n_TimeFlags & sn_TIME_NOMINUTESORSECONDS) != 0;
  const bool b_DropSeconds = b_DropMinutes || (n_TimeFlags & sn_TIME_NOSECONDS) != 0;

  // A dropped field takes the separator before it along ("HH:mm:ss"
  // without seconds is "HH:mm"). When nothing stands before it, it takes the
  // literal after it instead ("tt h:mm" without the designator is "h:mm").
  // Where every field has its own unit label, the label after a dropped
  // field goes with it ("mm 'min' ss 's'" without seconds is "mm 'min'"); a
  // label of the whole time stays ("H:mm:ss 'ч'." is "H:mm 'ч'.").
  const size_t n_Start = o_Out.size();
  size_t n_LiteralStart = std::u16string::npos;  // where the last literal began in o_Out
  bool b_AfterDrop = false, b_DroppedAtStart = false, b_LabelledFields = false;
  for (const st_Piece& o : ao_Pieces)
  {
    if (o.u_Letter == 0)
    {
      const std::u16string_view o_Literal = o_Pieces.o_Literal(o);
      const bool b_Label = std::any_of(o_Literal.begin(), o_Literal.end(), &CT_CharProperties::sb_IsAlpha);
      // Decides on the literal right after a dropped field: it goes if nothing has been written
      // yet, or if it holds letters and the field before the dropped one had a label too.
      const bool b_Skip = b_AfterDrop && (b_DroppedAtStart || (b_Label && b_LabelledFields));
      b_AfterDrop = false;
      if (b_Skip)
        continue;
      n_LiteralStart = o_Out.size();
      o_Out += o_Literal;
      continue;
    }
    const bool b_Drop = (o.u_Letter == u'm' && b_DropMinutes) || (o.u_Letter == u's' && b_DropSeconds) ||
                        (o.u_Letter == u't' && b_DropMarker);
    if (b_Drop)
    {
      // The literal before it loses its separator, but keeps the unit
      // label of the field before ("h" in "HH 'h' mm").
      if (n_LiteralStart != std::u16string::npos)
      {
        b_LabelledFields = false;
        size_t n_Cut = n_LiteralStart;
        // Searches back for the last letter of the literal and cuts behind it. For "mm 'min' ss
        // 's'" without seconds, "05 min " becomes "05 min" and b_LabelledFields turns true, so the
        // later " s" is skipped. A ":" has no letter and is erased whole.
        for (size_t n = o_Out.size(); n > n_LiteralStart; --n)
          if (CT_CharProperties::sb_IsAlpha(o_Out[n - 1]))
          {
            n_Cut = n;
            b_LabelledFields = true;
            break;
          }
        o_Out.erase(n_Cut);
      }
      // The literal is used up; a second dropped field in a row must not cut it again.
      n_LiteralStart = std::u16string::npos;
      b_AfterDrop = true;
      // Compares with n_Start, not with 0, because the caller may have passed an o_Out that
      // already held text.
      b_DroppedAtStart = o_Out.size() == n_Start;
      continue;
    }
    b_AfterDrop = false;
    n_LiteralStart = std::u16string::npos;
    const size_t n = o.n_Count;
    switch (o.u_Letter)
    {
    case u'd':
      if (n <= 2)
        sv_Number(o_Out, o_Date.i_Day, n);
      else
        o_Out += so_Read(n_Locale, (n == 3 ? T::eo_SABBREVDAYNAME1 : T::eo_SDAYNAME1) +
                                     static_cast<unsigned>(si_Weekday(i_Days)));
      break;
    case u'M':
      if (n <= 2)
        sv_Number(o_Out, o_Date.i_Month, n);
      else
      {
        // A year of 13 months numbers its months differently, so the name is looked up by the
        // number it has in this kind of year. If no entry has the number, nothing is written.
        const bool b_Leap = C::si_GetMonthCount(n_Calendar, o_Date.i_Year) == 13;
        for (const C::st_MonthName& o_Name : C::sao_GetMonthNames(n_Locale, n_Calendar, n == 3))
          if ((b_Leap ? o_Name.i_LeapMonth : o_Name.i_CommonMonth) == o_Date.i_Month)
          {
            o_Out += o_Name.o_Name;
            break;
          }
      }
      break;
    case u'y':
      // Era years are padded only for "yy": year 6 is "06" there, but "6" for "y" and "yyyy".
      // Otherwise 2005 is "5", "05" or "2005".
      if (b_EraYears)
        sv_Number(o_Out, o_Date.i_Year, n == 2 ? 2 : 1);
      else if (n <= 2)
        sv_Number(o_Out, o_Date.i_Year % 100, n);
      else
        sv_Number(o_Out, o_Date.i_Year, 4);
      break;
    case u'g':
    {
      const std::vector<std::u16string> ao_Eras = C::sao_GetEras(n_Locale, n_Calendar);
      // An era index without a matching name writes nothing instead of reading past the list.
      if (o_Date.i_Era >= 0 && static_cast<size_t>(o_Date.i_Era) < ao_Eras.size())
        o_Out += ao_Eras[static_cast<size_t>(o_Date.i_Era)];
      break;
    }
    case u'h':
    case u'H':
      // On the 12-hour clock 0 and 12 are both written as 12, and 13 as 1. With b_Force24 the
      // letter h is written like H, since no designator would tell the halves of the day apart.
      if (o.u_Letter == u'h' && !b_Force24)
        sv_Number(o_Out, n_Hour % 12 == 0 ? 12 : n_Hour % 12, n >= 2 ? 2 : 1);
      else
        sv_Number(o_Out, n_Hour, n >= 2 ? 2 : 1);
      break;
    case u'm':
      sv_Number(o_Out, n_Minute, n >= 2 ? 2 : 1);
      break;
    case u's':
      sv_Number(o_Out, n_Second, n >= 2 ? 2 : 1);
      break;
    case u't':
    {
      const std::u16string o_Marker = so_Read(n_Locale, n_Hour < 12 ? T::eo_S1159 : T::eo_S2359);
      o_Out += n == 1 ? o_Marker.substr(0, 1) : o_Marker;
      break;
    }
    default:
      break;
    }
  }
}

namespace
{
// A cursor over the text to be read. The methods try to match at the current position and move
// past what they accept. A failed b_Literal may already have moved, so the caller must give up on
// false and not try something else from there. The text is only viewed and must outlive the
// reader.
class CT_Reader
{
public:
  explicit CT_Reader(std::u16string_view o_Text) : m_o_Text(o_Text) {}

  bool b_AtEnd() const { return m_n_Pos >= m_o_Text.size(); }
  void v_SkipBlanks()
  {
    while (!b_AtEnd() && sb_Blank(m_o_Text[m_n_Pos]))
      ++m_n_Pos;
  }
  // One to n_Max ASCII digits.
  bool b_Number(size_t n_Max, int* pi_Value, size_t* pn_Digits = nullptr)
  {
    // Stops at n_Max digits even if more follow, which lets "24122003" split into 24, 12 and 2003.
    // Without a digit the value is still set to 0, so the result has to be checked. Callers ask
    // for at most 4 digits, so the int cannot overflow.
    size_t n = 0;
    int i_Value = 0;
    while (n < n_Max && !b_AtEnd() && m_o_Text[m_n_Pos] >= u'0' && m_o_Text[m_n_Pos] <= u'9')
    {
      i_Value = i_Value * 10 + (m_o_Text[m_n_Pos] - u'0');
      ++m_n_Pos;
      ++n;
    }
    *pi_Value = i_Value;
    if (pn_Digits != nullptr)
      *pn_Digits = n;
    return n > 0;
  }
  // The index of the longest candidate that the text continues with
  // (case-blind); -1 when none does. Empty candidates never match.
  int i_Name(const std::vector<std::u16string>& ao_Names)
  {
    int i_Best = -1;
    size_t n_BestLength = 0;
    for (size_t i = 0; i < ao_Names.size(); ++i)
    {
      const std::u16string& o = ao_Names[i];
      // Skips candidates no longer than the best so far, so the first of equal length wins. The
      // test against the remaining text keeps the comparison below inside the view.
      if (o.empty() || o.size() <= n_BestLength || m_o_Text.size() - m_n_Pos < o.size())
        continue;
      bool b_Same = true;
      for (size_t k = 0; k < o.size() && b_Same; ++k)
        b_Same = CT_CharMappings::su_ToLower(o[k]) == CT_CharMappings::su_ToLower(m_o_Text[m_n_Pos + k]);
      if (b_Same)
      {
        i_Best = static_cast<int>(i);
        n_BestLength = o.size();
      }
    }
    // Without a match n_BestLength is 0 and the cursor stays put.
    m_n_Pos += n_BestLength;
    return i_Best;
  }
  bool b_Literal(std::u16string_view o_Literal)
  {
    for (const char16_t u : o_Literal)
    {
      // One blank in the picture consumes a whole run in the text, so a second blank after it
      // finds nothing left and still passes.
      if (sb_Blank(u))
        v_SkipBlanks();
      else if (!b_AtEnd() && CT_CharMappings::su_ToLower(m_o_Text[m_n_Pos]) == CT_CharMappings::su_ToLower(u))
        ++m_n_Pos;
      else if (!sb_DirectionMark(u))
        return false;
    }
    return true;
  }

private:
  std::u16string_view m_o_Text;
  size_t m_n_Pos = 0;
};

// One past the last piece that is a field other than a time field (0 for
// none): from there on only time fields and literals are left.
size_t sn_TimeOnlyFrom(const std::vector<st_Piece>& ao_Pieces)
{
  // Searches from the end for the last date field. In "ddMMyyyy, HH:mm:ss" the year is piece 2, so
  // the result is 3; a picture of time fields alone gives 0.
  for (size_t i = ao_Pieces.size(); i > 0; --i)
    if (ao_Pieces[i - 1].u_Letter != 0 && !sb_IsTimeLetter(ao_Pieces[i - 1].u_Letter))
      return i;
  return 0;
}
}  // namespace

// Matches the text piece by piece, then checks the time, fills in missing date parts and converts
// the date to a day number. Each failure returns before the outputs are written.
bool CT_DatePicture::sb_Read(std::u16string_view o_Text, std::u16string_view o_Picture, unsigned n_Locale,
                             unsigned n_Calendar, int64_t* pi_Days, unsigned* pn_SecondOfDay, unsigned n_Kinds)
{
  const st_Pieces o_Pieces = so_Split(o_Picture, n_Kinds);
  const std::vector<st_Piece>& ao_Pieces = o_Pieces.ao;
  const bool b_EraYears = C::sb_HasEraYears(n_Calendar);
  C::st_Date o_Epoch;
  C::sb_FromDays(n_Calendar, 0, &o_Epoch);

  // -1: not in the text, taken from 1970-01-01 in the calendar.
  int i_Year = -1, i_Day = -1, i_Era = -1, i_Hour = 0, i_Minute = 0, i_Second = 0;
  bool b_TwoDigitYear = false;
  // A month number, or a name that stands for a month in leap and common years.
  int i_LeapMonth = -1, i_CommonMonth = -1;
  int i_Marker = -1;  // 0 AM, 1 PM
  bool b_Hour12 = false, b_AnyField = false;

  const size_t n_TimeOnlyFrom = sn_TimeOnlyFrom(ao_Pieces);
  // The designators, read once for all 't' pieces.
  std::vector<std::u16string> ao_Markers;
  CT_Reader o_Reader(o_Text);
  o_Reader.v_SkipBlanks();
  for (size_t i = 0; i < ao_Pieces.size(); ++i)
  {
    const st_Piece& o = ao_Pieces[i];
    // Allows a text to stop early: "12" read by "HH:mm" is 12:00. b_AnyField demands at least one
    // field first, otherwise an empty text would pass as midnight for a time picture.
    if (o_Reader.b_AtEnd() && b_AnyField && i >= n_TimeOnlyFrom)
      break;
    if (o.u_Letter == 0)
    {
      if (!o_Reader.b_Literal(o_Pieces.o_Literal(o)))
        return false;
      continue;
    }
    b_AnyField = true;
    const size_t n = o.n_Count;
    int i_Value = 0;
    switch (o.u_Letter)
    {
    case u'd':
      if (n <= 2)
      {
        if (!o_Reader.b_Number(2, &i_Day))
          return false;
      }
      else
      {
        std::vector<std::u16string> ao_Names;
        for (unsigned k = 0; k < 7; ++k)
          ao_Names.push_back(so_Read(n_Locale, (n == 3 ? T::eo_SABBREVDAYNAME1 : T::eo_SDAYNAME1) + k));
        if (o_Reader.i_Name(ao_Names) < 0)
          return false;
      }
      break;
    case u'M':
      if (n <= 2)
      {
        if (!o_Reader.b_Number(2, &i_Value))
          return false;
        // A number means the same month in either kind of year, so both variables get it and the
        // choice made later has no effect.
        i_LeapMonth = i_CommonMonth = i_Value;
      }
      else
      {
        const std::vector<C::st_MonthName> ao_Months = C::sao_GetMonthNames(n_Locale, n_Calendar, n == 3);
        std::vector<std::u16string> ao_Names;
        for (const C::st_MonthName& o_Month : ao_Months)
          ao_Names.push_back(o_Month.o_Name);
        const int i_Found = o_Reader.i_Name(ao_Names);
        if (i_Found < 0)
          return false;
        // Keeps both numbers, because the year may come after the month in the picture and is not
        // known yet.
        i_LeapMonth = ao_Months[static_cast<size_t>(i_Found)].i_LeapMonth;
        i_CommonMonth = ao_Months[static_cast<size_t>(i_Found)].i_CommonMonth;
      }
      break;
    case u'y':
    {
      size_t n_Digits = 0;
      if (!o_Reader.b_Number(b_EraYears || n >= 3 ? 4 : 2, &i_Year, &n_Digits))
        return false;
      b_TwoDigitYear = !b_EraYears && n <= 2;
      break;
    }
    case u'g':
    {
      const std::vector<std::u16string> ao_Eras = C::sao_GetEras(n_Locale, n_Calendar);
      const int i_Found = o_Reader.i_Name(ao_Eras);
      // In a calendar without era names the piece matches nothing and is passed over; where names
      // exist, one of them must be there.
      if (i_Found < 0 && !ao_Eras.empty())
        return false;
      if (i_Found >= 0)
        i_Era = i_Found;
      break;
    }
    case u'h':
    case u'H':
      if (!o_Reader.b_Number(2, &i_Hour))
        return false;
      b_Hour12 = o.u_Letter == u'h';
      break;
    case u'm':
      if (!o_Reader.b_Number(2, &i_Minute))
        return false;
      break;
    case u's':
      if (!o_Reader.b_Number(2, &i_Second))
        return false;
      break;
    case u't':
    {
      if (ao_Markers.empty())
        ao_Markers = {so_Read(n_Locale, T::eo_S1159), so_Read(n_Locale, T::eo_S2359)};
      // If the locale has no designators, the piece asks for nothing and i_Marker stays -1, so the
      // hour is later taken as written.
      if (ao_Markers[0].empty() && ao_Markers[1].empty())
        break;
      if (n == 1)
        i_Marker = o_Reader.i_Name({ao_Markers[0].substr(0, 1), ao_Markers[1].substr(0, 1)});
      else
        i_Marker = o_Reader.i_Name(ao_Markers);
      if (i_Marker < 0)
        return false;
      break;
    }
    default:
      break;
    }
  }
  o_Reader.v_SkipBlanks();
  if (!o_Reader.b_AtEnd() || !b_AnyField)
    return false;

  // Time of day.
  if (b_Hour12 && i_Marker >= 0)
  {
    // Converts to 24 hours: 12 AM gives 12 % 12 + 0 = 0, 12 PM gives 12 and 3 PM gives 15. Hour 0
    // or 13 beside a designator is refused.
    if (i_Hour < 1 || i_Hour > 12)
      return false;
    i_Hour = i_Hour % 12 + (i_Marker == 1 ? 12 : 0);
  }
  // Only upper limits need a test, as the digits read can never give a negative number.
  if (i_Hour > 23 || i_Minute > 59 || i_Second > 59)
    return false;

  // Date.
  C::st_Date o_Date;
  o_Date.i_Era = i_Era;
  if (i_Year < 0)
  {
    // Year and era are taken from 1970 together, so an era read without a year is not used.
    o_Date.i_Year = o_Epoch.i_Year;
    o_Date.i_Era = o_Epoch.i_Era;
  }
  else
  {
    o_Date.i_Year = i_Year;
    if (b_TwoDigitYear)
    {
      const int i_Max = si_TwoDigitMax(n_Calendar);
      // Finds the year in the window that ends with i_Max. With 2049, 03 gives 2049 - 46 = 2003,
      // and 50 gives a difference of -1, which wraps to 99, so 1950.
      o_Date.i_Year = i_Max - ((i_Max % 100 - i_Year) % 100 + 100) % 100;
    }
    // The last entry of the era list is taken as the latest era.
    if (b_EraYears && i_Era < 0)
      o_Date.i_Era = static_cast<int>(C::sao_GetEras(n_Locale, n_Calendar).size()) - 1;
    if (!b_EraYears)
      o_Date.i_Era = 0;
  }
  const bool b_Leap = C::si_GetMonthCount(n_Calendar, o_Date.i_Year) == 13;
  // A missing month is January's number 1 if a year was read, else the epoch's month. Only here,
  // with the year settled, is the leap or common number chosen.
  o_Date.i_Month = i_CommonMonth < 0 ? (i_Year < 0 ? o_Epoch.i_Month : 1) : b_Leap ? i_LeapMonth : i_CommonMonth;
  // The epoch's day is used only if year and month are both missing; "MM.yyyy" therefore gives the
  // first of the month.
  o_Date.i_Day = i_Day < 0 ? (i_Year < 0 && i_CommonMonth < 0 ? o_Epoch.i_Day : 1) : i_Day;
  int64_t i_Days = 0;
  // Month 0 is refused here before the conversion. It comes from a text such as "00", or from a
  // month name whose number is 0 in this kind of year.
  if (o_Date.i_Month == 0 || !C::sb_ToDays(n_Calendar, o_Date, &i_Days))
    return false;
  *pi_Days = i_Days;
  *pn_SecondOfDay = static_cast<unsigned>(i_Hour * 3600 + i_Minute * 60 + i_Second);
  return true;
}

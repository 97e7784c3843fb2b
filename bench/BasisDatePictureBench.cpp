// Reading a date by a long picture: a day field, many time designators and
// blanks, and a month at the end, in a locale without designators (one the
// tables do not hold). The designators read nothing, and the text ends after
// the day, so every piece asks whether only time fields are left.
#include "Platform/Basis/Time/Calendar.h"
#include "Platform/Basis/Time/DatePicture.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
void BM_DatePictureLongPicture(benchmark::State& o_State)
{
  constexpr unsigned sn_Unknown = 0x1234;
  std::u16string o_Picture = u"d";
  while (o_Picture.size() < static_cast<size_t>(o_State.range(0)))
    o_Picture += u" t";
  o_Picture += u" M";
  for (auto _ : o_State)
  {
    int64_t i_Days = 0;
    unsigned n_Second = 0;
    benchmark::DoNotOptimize(
      CT_DatePicture::sb_Read(u"5", o_Picture, sn_Unknown, CT_Calendar::eo_Gregorian, &i_Days, &n_Second));
  }
}
BENCHMARK(BM_DatePictureLongPicture)
  ->Arg(1 << 12)
  ->Arg(1 << 16)
  ->Arg(sn_BenchSize(1 << 20, 1 << 14))
  ->Unit(benchmark::kMillisecond);
}  // namespace

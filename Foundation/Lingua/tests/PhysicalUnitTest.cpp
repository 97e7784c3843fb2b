/*
 * Checks the queries on the table of physical units, the conversions and the recognition of units
 * by text. Conversion comes in three forms: to a given unit, to a system of measures, and to
 * whatever the locale uses. The last two choose the target unit themselves and report it through a
 * pointer. The last test holds the factors against the external units program and skips itself
 * where that is not installed. Everything is called on the class without an object, and no test
 * depends on another having run.
 */
#include "Foundation/Lingua/Locale/PhysicalUnit.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using PU = CT_PhysicalUnit;

namespace
{
constexpr unsigned sn_US = 0x0409, sn_UK = 0x0809, sn_Germany = 0x0407;

// Makes a null visible as a text, so that a missing name can be compared and printed; building a
// std::u16string from a null pointer is undefined.
std::u16string so_Text(const char16_t* qcuz)
{
  return qcuz ? std::u16string(qcuz) : std::u16string(u"<null>");
}
}  // namespace

TEST(PhysicalUnit, TableQueries)
{
  EXPECT_EQ(PU::seo_GetType(PU::es_Acre), PU::es_Area);
  // 60 stands for a value that is no unit: the queries answer with es_NoType, es_NoSystem or null.
  EXPECT_EQ(PU::seo_GetType(static_cast<PU::et_Unit>(60)), PU::es_NoType);
  EXPECT_EQ(PU::seo_GetSystem(static_cast<PU::et_Unit>(60)), PU::es_NoSystem);
  EXPECT_TRUE(PU::sb_IsMetric(PU::es_Hectare));
  // es_Centigrade does not count as metric, yet converting es_Fahrenheit to es_Metric yields it.
  EXPECT_FALSE(PU::sb_IsMetric(PU::es_Centigrade));
  EXPECT_EQ(so_Text(PU::sqcuz_GetSystemName(PU::es_BritishUSDry)), u"British Imperial System, US Dry Measures");
  EXPECT_EQ(PU::sqcuz_GetSystemName(static_cast<PU::et_System>(6)), nullptr);
  EXPECT_EQ(so_Text(PU::sqcuz_GetName(PU::es_Stone)), u"stone");
  // Having no abbreviations does not keep a unit from being found: seo_Find still knows "stone" by
  // its name.
  EXPECT_EQ(PU::sqcuz_GetAbbreviations(PU::es_Stone), nullptr);
  // The texts are joined by "|", and the preferred one need not come first: for es_Inch it is
  // "in", the last.
  EXPECT_EQ(so_Text(PU::sqcuz_GetAbbreviations(PU::es_Inch)), u"inch|inches|in");
  EXPECT_EQ(PU::sn_GetMagnitude(PU::es_NoUnit), 0u);
  EXPECT_EQ(PU::sn_GetMagnitude(PU::es_Mile), 5u);

  struct st_Case
  {
    PU::et_Unit eo_Unit;
    const char16_t* qcuz_Preferred;
  };
  for (const st_Case& o : {st_Case{PU::es_Inch, u"in"}, st_Case{PU::es_Acre, u"acres"}, st_Case{PU::es_Pound, u"lb"},
                           st_Case{PU::es_Kilogram, u"kg"}, st_Case{PU::es_Stone, nullptr},
                           st_Case{static_cast<PU::et_Unit>(60), nullptr}})
  {
    // Starts as true, so the check below proves that the call writes false, also when it returns
    // null.
    bool b_Blank = true;
    EXPECT_EQ(so_Text(PU::sqcuz_GetPreferredAbbreviation(o.eo_Unit, &b_Blank)), so_Text(o.qcuz_Preferred));
    EXPECT_FALSE(b_Blank);
  }

  // Indexed by et_Type, with the entry for es_NoType last; the loop includes it.
  const PU::et_Unit aeo_Canonical[] = {PU::es_Meter,  PU::es_SquareMeter, PU::es_Gram,  PU::es_Liter,
                                       PU::es_Kelvin, PU::es_Percent,     PU::es_NoUnit};
  for (unsigned n = 0; n <= PU::es_NoType; ++n)
    EXPECT_EQ(PU::seo_CanonicalUnit(static_cast<PU::et_Type>(n)), aeo_Canonical[n]);
}

TEST(PhysicalUnit, ConvertsWithinAType)
{
  struct st_Case
  {
    double r_Value;
    PU::et_Unit eo_From, eo_To;
    double r_Expected;
  };
  // Lengths, areas, weights and volumes need only a factor: 3 in times 2.54 is 7.62 cm.
  // Temperatures need an offset too: 100 times 1.8 plus 32 is 212. The rows starting from 0
  // degrees show the offset alone, since a factor would leave 0 as it is. Across types the value
  // comes back unchanged, so the number alone does not tell that nothing was converted.
  const st_Case ao_Cases[] = {
    {1.0, PU::es_Mile, PU::es_Meter, 1609.344},
    {1609.344, PU::es_Meter, PU::es_Mile, 1.0},
    {3.0, PU::es_Inch, PU::es_Centimeter, 7.62},
    {1.0, PU::es_Acre, PU::es_Hectare, 0.40468564224},
    {10.0, PU::es_Kilogram, PU::es_Pound, 22.046226218487757},
    {1.0, PU::es_UKGallon, PU::es_Liter, 4.54609},
    {1.0, PU::es_USFluidGallon, PU::es_Liter, 3.785411784},
    {100.0, PU::es_Centigrade, PU::es_Fahrenheit, 212.0},
    {212.0, PU::es_Fahrenheit, PU::es_Centigrade, 100.0},
    // Water freezes at 273.15 K; the kelvin offset is not the triple point.
    {0.0, PU::es_Centigrade, PU::es_Kelvin, 273.15},
    {273.15, PU::es_Kelvin, PU::es_Centigrade, 0.0},
    {32.0, PU::es_Fahrenheit, PU::es_Kelvin, 273.15},
    {50.0, PU::es_Percent, PU::es_Degrees, 50.0},
    {0.0, PU::es_Mile, PU::es_Meter, 0.0},
    // Across types there is nothing to convert.
    {5.0, PU::es_Kilogram, PU::es_Meter, 5.0},
    {5.0, PU::es_Kilogram, PU::es_NoUnit, 5.0},
  };
  // The tolerance grows with large results, and the lower bound of 1.0 keeps it from shrinking to
  // nothing where 0 is expected.
  for (const st_Case& o : ao_Cases)
    EXPECT_NEAR(PU::sr_Convert(o.r_Value, o.eo_From, o.eo_To), o.r_Expected, 1e-9 * std::max(1.0, o.r_Expected))
      << o.eo_From << " -> " << o.eo_To;
}

TEST(PhysicalUnit, ConvertsBetweenSystems)
{
  struct st_Case
  {
    double r_Value;
    PU::et_Unit eo_Unit;
    PU::et_System eo_System;
    unsigned n_Locale;
    PU::et_Unit eo_Result;
    double r_Expected;
  };
  // The target unit depends on the amount: 5 in become 12.7 cm, but 1 in, only 2.54 cm, becomes
  // 25.4 mm. The locale can matter as well: 10 l are about 2.2 UK gallons for sn_UK and 2.64 US
  // gallons for sn_US. A unit already in the wanted system stays, as the 3 kg do.
  const st_Case ao_Cases[] = {
    {5.0, PU::es_Inch, PU::es_Metric, sn_US, PU::es_Centimeter, 12.7},
    {1.0, PU::es_Inch, PU::es_Metric, sn_US, PU::es_Millimeter, 25.4},
    {2.0, PU::es_Kilometer, PU::es_British, sn_US, PU::es_Mile, 1.242742384474668},
    {1.0, PU::es_Meter, PU::es_British, sn_US, PU::es_Yard, 1.0936132983377078},
    {1.0, PU::es_Centimeter, PU::es_British, sn_US, PU::es_Inch, 1.0 / 2.54},
    {1.0, PU::es_MetricTon, PU::es_British, sn_US, PU::es_LongTon, 0.9842065276110606},
    {10.0, PU::es_Liter, PU::es_British, sn_UK, PU::es_UKGallon, 2.1996924829908778},
    {10.0, PU::es_Liter, PU::es_British, sn_US, PU::es_USFluidGallon, 2.641720523581484},
    {1.0, PU::es_Acre, PU::es_Metric, sn_US, PU::es_Hectare, 0.40468564224},
    {10.0, PU::es_Centigrade, PU::es_British, sn_US, PU::es_Fahrenheit, 50.0},
    {50.0, PU::es_Fahrenheit, PU::es_Metric, sn_US, PU::es_Centigrade, 10.0},
    {3.0, PU::es_Kilogram, PU::es_Metric, sn_US, PU::es_Kilogram, 3.0},
  };
  for (const st_Case& o : ao_Cases)
  {
    // Set anew for each row, so that the answer of the row before cannot pass for this one's.
    PU::et_Unit eo_Result = PU::es_NoUnit;
    EXPECT_NEAR(PU::sr_Convert(o.r_Value, o.eo_Unit, o.eo_System, o.n_Locale, &eo_Result), o.r_Expected, 1e-9)
      << o.eo_Unit;
    EXPECT_EQ(eo_Result, o.eo_Result) << o.eo_Unit;
  }
}

TEST(PhysicalUnit, LocaleDefaults)
{
  EXPECT_EQ(PU::seo_DefaultSystem(PU::es_Length, sn_US), PU::es_British);
  // The default depends on the type as well as the locale: volumes have a system of their own for
  // sn_US.
  EXPECT_EQ(PU::seo_DefaultSystem(PU::es_Volume, sn_US), PU::es_BritishUSFluid);
  EXPECT_EQ(PU::seo_DefaultSystem(PU::es_Length, sn_UK), PU::es_Metric);
  EXPECT_EQ(PU::seo_DefaultSystem(PU::es_Length, sn_Germany), PU::es_Metric);
  EXPECT_EQ(PU::seo_DefaultSystem(PU::es_Length, 0x0439), PU::es_Metric);

  EXPECT_EQ(PU::seo_FindCorrespondingUnit(PU::es_Kilogram, sn_US), PU::es_Pound);
  EXPECT_EQ(PU::seo_FindCorrespondingUnit(PU::es_Liter, sn_US), PU::es_USFluidGallon);
  EXPECT_EQ(PU::seo_FindCorrespondingUnit(PU::es_Pound, sn_Germany), PU::es_Kilogram);
  // With this locale the unit itself comes back, whereas sr_Convert below answers 0.0 for it.
  EXPECT_EQ(PU::seo_FindCorrespondingUnit(PU::es_Kilogram, 0x7777), PU::es_Kilogram);

  PU::et_Unit eo_Result = PU::es_NoUnit;
  EXPECT_NEAR(PU::sr_Convert(20.0, PU::es_Centigrade, sn_US, &eo_Result), 68.0, 1e-9);
  EXPECT_EQ(eo_Result, PU::es_Fahrenheit);
  EXPECT_NEAR(PU::sr_Convert(68.0, PU::es_Fahrenheit, sn_Germany, &eo_Result), 20.0, 1e-9);
  EXPECT_EQ(eo_Result, PU::es_Centigrade);
  EXPECT_NEAR(PU::sr_Convert(3.0, PU::es_Mile, sn_Germany, &eo_Result), 4.828032, 1e-9);
  EXPECT_EQ(eo_Result, PU::es_Kilometer);
  // es_Percent has no counterpart in another system, so value and unit come back unchanged.
  EXPECT_EQ(PU::sr_Convert(50.0, PU::es_Percent, sn_US, &eo_Result), 50.0);
  EXPECT_EQ(eo_Result, PU::es_Percent);
  // Preset to a unit that a length cannot become, to show that this call leaves the output alone.
  // A caller should look at the unit too, since 0.0 can also be a true result.
  eo_Result = PU::es_Acre;
  EXPECT_EQ(PU::sr_Convert(3.0, PU::es_Mile, 0x7777, &eo_Result), 0.0);
  EXPECT_EQ(eo_Result, PU::es_Acre);
}

TEST(PhysicalUnit, FindsUnitsByText)
{
  struct st_Case
  {
    const char16_t* qcuz_Text;
    unsigned n_Locale;
    PU::et_Unit eo_Expected;
  };
  // The text is looked up as a whole: the degree sign alone is es_Degrees, and with a "C" after it
  // es_Centigrade. The locale does not shut out units of other systems, so "inches" is found for
  // sn_Germany.
  const st_Case ao_Cases[] = {
    {u"#", sn_US, PU::es_Pound},
    {u"\u00B0", sn_US, PU::es_Degrees},
    {u"\u00B0C", sn_Germany, PU::es_Centigrade},
    {u"inches", sn_Germany, PU::es_Inch},
    {u"sq ft", sn_US, PU::es_SquareFoot},
    {u"stone", sn_US, PU::es_Stone},
    {u"long ton", sn_US, PU::es_LongTon},
    // A volume abbreviation of several systems: the locale's, else the last.
    {u"pt", sn_US, PU::es_USFluidPint},
    {u"pt", sn_Germany, PU::es_USDryPint},
    {u"gal", sn_US, PU::es_USFluidGallon},
    // Only the listed texts count, case and all.
    {u"KM", sn_US, PU::es_NoUnit},
    {u"meter", sn_US, PU::es_NoUnit},
    {u"", sn_US, PU::es_NoUnit},
  };
  for (const st_Case& o : ao_Cases)
    EXPECT_EQ(PU::seo_Find(o.qcuz_Text, o.n_Locale), o.eo_Expected)
      << CT_CString(CT_UString(o.qcuz_Text)).qccz_GetString();
  // A system in place of the locale settles the shared "pt" directly.
  EXPECT_EQ(PU::seo_Find(u"pt", PU::es_BritishUKFluid), PU::es_UKPint);

  CT_UString o_Pattern;
  PU::sv_GetUnitsRX(&o_Pattern);
  // A view into o_Pattern, which has to stay alive and unchanged while the checks below use it.
  const std::u16string_view o_Units = o_Pattern.o_GetText();
  EXPECT_EQ(o_Units.find(u"(mm|cm|dm|m|km|mm\u00B2|"), 0u);
  EXPECT_NE(o_Units.find(u"|inch|inches|in|feet|"), std::u16string_view::npos);
  // In the pattern "#" carries a backslash, while seo_Find takes it bare.
  EXPECT_NE(o_Units.find(u"|lb avdp|\\#|lb|"), std::u16string_view::npos);
  EXPECT_EQ(o_Units.substr(o_Units.size() - 7), u"|pt|bu)");
}

// The abbreviations that are words of a language's running text stay out
// of that language's units only.
TEST(PhysicalUnit, LeavesOutTheWordsOfTheLanguage)
{
  struct st_Case
  {
    unsigned n_Primary;
    bool b_Are;   // "a" stays a unit
    bool b_Inch;  // "in" stays a unit
  };
  // Row 0 names no language and keeps both texts. The two are dropped independently: French loses
  // "a" but keeps "in".
  static const st_Case ao_Cases[] = {
    {0, true, true},
    {CT_Language::eo_English, false, false},
    {CT_Language::eo_German, false, false},
    {CT_Language::eo_French, false, true},
    {CT_Language::eo_Spanish, false, true},
    {CT_Language::eo_Portuguese, false, true},
    {CT_Language::eo_Japanese, false, false},
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_UString o_Pattern;
    PU::sv_GetUnitsRX(&o_Pattern, o.n_Primary);
    const std::u16string_view o_Units = o_Pattern.o_GetText();
    // The bars on both sides make sure that a whole entry is meant and not the "a" of a longer
    // one. This works for entries inside the list only, as the first follows "(" and the last
    // precedes ")".
    EXPECT_EQ(o_Units.find(u"|a|") != std::u16string_view::npos, o.b_Are) << o.n_Primary;
    EXPECT_EQ(o_Units.find(u"|in|") != std::u16string_view::npos, o.b_Inch) << o.n_Primary;
    // Dropping "in" must not take the longer "inch" with it.
    EXPECT_NE(o_Units.find(u"|inch|"), std::u16string_view::npos) << o.n_Primary;
  }
}

// The factors against GNU units, where it is installed: every row's value
// in the canonical unit of its type, and the temperature scales.
TEST(PhysicalUnit, FactorsAgreeWithGnuUnits)
{
  if (std::system("units --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "GNU units is not installed";
  // Gives the first line of the program's answer as a number. The quotes keep the shell from
  // reading the parentheses in texts such as "tempC(0)". A failed read gives NaN, and an error
  // message without a leading number parses as 0; either way the comparison below fails and does
  // not pass unnoticed.
  auto Units = [](const std::string& o_From, const std::string& o_To) {
    const std::string o_Command = "units -d 15 -t '" + o_From + "' '" + o_To + "' 2>&1";
    FILE* pso_Pipe = popen(o_Command.c_str(), "r");
    char ac_Line[256] = {};
    const bool b_Read = pso_Pipe && std::fgets(ac_Line, sizeof ac_Line, pso_Pipe);
    if (pso_Pipe)
      pclose(pso_Pipe);
    return b_Read ? std::strtod(ac_Line, nullptr) : std::nan("");
  };
  // The position in this list is the et_Unit value, so a new unit needs its entry at the same
  // place, or later names are held against the wrong factors. Null skips a unit, and the list must
  // reach up to es_NoUnit.
  const char* const aqccz_Names[] = {
    "mm",
    "cm",
    "dm",
    "m",
    "km",
    "mm^2",
    "cm^2",
    "m^2",
    "are",
    "hectare",
    "km^2",
    "mg",
    "g",
    "kg",
    "tonne",
    "ml",
    "cm^3",
    "cl",
    "dl",
    "l",
    "m^3",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "inch",
    "ft",
    "yd",
    "furlong",
    "mile",
    "in^2",
    "ft^2",
    "yd^2",
    "acre",
    "mi^2",
    "oz",
    "lb",
    "stone",
    "shorthundredweight",
    "longhundredweight",
    "shortton",
    "longton",
    "brfloz",
    "brpint",
    "brquart",
    "brgallon",
    "brbushel",
    "floz",
    "uspint",
    "usgallon",
    "drypint",
    "bushel",
  };
  // Indexed by et_Type, for the first four types only; units of the other types therefore need a
  // null name above. The entries must match seo_CanonicalUnit.
  const char* const aqccz_Canonical[] = {"m", "m^2", "g", "l"};
  for (unsigned n = 0; n < PU::es_NoUnit; ++n)
  {
    if (!aqccz_Names[n])
      continue;
    const PU::et_Unit eo_Unit = static_cast<PU::et_Unit>(n);
    const PU::et_Type eo_Type = PU::seo_GetType(eo_Unit);
    // Converting 1.0 to the canonical unit yields the factor itself.
    const double r_Ours = PU::sr_Convert(1.0, eo_Unit, PU::seo_CanonicalUnit(eo_Type));
    const double r_Theirs = Units(aqccz_Names[n], aqccz_Canonical[eo_Type]);
    // The ratio makes the tolerance relative, so a square millimetre, 1e-6 of a square metre, is
    // held as strictly as a square mile.
    EXPECT_NEAR(r_Ours / r_Theirs, 1.0, 1e-6) << aqccz_Names[n] << ": " << r_Ours << " against " << r_Theirs;
  }
  // Temperatures are compared at single points, because an offset cannot be checked as a ratio;
  // -40 is the same on both scales.
  EXPECT_NEAR(PU::sr_Convert(0.0, PU::es_Centigrade, PU::es_Kelvin), Units("tempC(0)", "K"), 1e-6);
  EXPECT_NEAR(PU::sr_Convert(100.0, PU::es_Fahrenheit, PU::es_Centigrade), Units("tempF(100)", "tempC"), 1e-6);
  EXPECT_NEAR(PU::sr_Convert(-40.0, PU::es_Centigrade, PU::es_Fahrenheit), Units("tempC(-40)", "tempF"), 1e-6);
}

/*
 * Works from one constant table of units, whose rows give type, system, size class and a factor
 * into a next unit. The lookups and the conversions both go through a row search, and a conversion
 * multiplies factors along the chain to the canonical unit of the type. Conversions for a locale
 * first settle the target system from its country and measurement values, then pick the row of
 * that system nearest in size, then convert. The same table serves the other way round, to find a
 * unit from its text and to write the abbreviations as one regular expression. Nothing is written
 * to shared state, but the code relies on the table being grouped by system and type, with sizes
 * rising inside a group and es_NoUnit closing it.
 */
#include "Foundation/Lingua/Locale/PhysicalUnit.h"

#include "Foundation/Lingua/Locale/PatternTextInt.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Strings/String.h"

#include <algorithm>
#include <string_view>

using U = CT_PhysicalUnit;

// The order of the rows matters: the corresponding-unit search walks runs of
// one system and type, and the text search prefers later volume rows.
const CT_PhysicalUnit::st_Unit CT_PhysicalUnit::saso_Units[] = {
  {U::es_Millimeter, U::es_Length, U::es_Metric, 0, 1, 0.001, U::es_Meter, u"millimeter", u"mm", 0},
  {U::es_Centimeter, U::es_Length, U::es_Metric, 0, 2, 0.01, U::es_Meter, u"centimeter", u"cm", 0},
  {U::es_Decimeter, U::es_Length, U::es_Metric, 0, 4, 0.1, U::es_Meter, u"decimeter", u"dm", 0},
  {U::es_Meter, U::es_Length, U::es_Metric, 1, 4, 1, U::es_Meter, u"meter", u"m", 0},
  {U::es_Kilometer, U::es_Length, U::es_Metric, 0, 5, 1000, U::es_Meter, u"kilometer", u"km", 0},
  {U::es_SquareMillimeter, U::es_Area, U::es_Metric, 0, 1, 0.000001, U::es_SquareMeter, u"square millimeter",
   u"mm\u00B2", 0},
  {U::es_SquareCentimeter, U::es_Area, U::es_Metric, 0, 1, 0.0001, U::es_SquareMeter, u"square centimeter", u"cm\u00B2",
   0},
  {U::es_SquareMeter, U::es_Area, U::es_Metric, 1, 3, 1, U::es_SquareMeter, u"square meter", u"m\u00B2", 0},
  {U::es_Are, U::es_Area, U::es_Metric, 0, 4, 100, U::es_SquareMeter, u"are", u"a", 0},
  {U::es_Hectare, U::es_Area, U::es_Metric, 0, 4, 10000, U::es_SquareMeter, u"hectare", u"ha", 0},
  {U::es_SquareKilometer, U::es_Area, U::es_Metric, 0, 5, 1000000, U::es_SquareMeter, u"square kilometer", u"km\u00B2",
   0},
  {U::es_Milligram, U::es_Weight, U::es_Metric, 0, 1, 0.001, U::es_Gram, u"milligram", u"mg", 0},
  {U::es_Gram, U::es_Weight, U::es_Metric, 1, 1, 1, U::es_Gram, u"gram", u"g", 0},
  {U::es_Kilogram, U::es_Weight, U::es_Metric, 0, 2, 1000, U::es_Gram, u"kilogram", u"kg", 0},
  {U::es_MetricTon, U::es_Weight, U::es_Metric, 0, 4, 1000000, U::es_Gram, u"metric ton", u"t", 0},
  {U::es_Milliliter, U::es_Volume, U::es_Metric, 0, 1, 0.001, U::es_Liter, u"milliliter", u"ml", 0},
  {U::es_CubicCentimeter, U::es_Volume, U::es_Metric, 0, 1, 0.001, U::es_Liter, u"cubic centimeter", u"cm\u00B3", 0},
  {U::es_Centiliter, U::es_Volume, U::es_Metric, 0, 2, 0.01, U::es_Liter, u"centiliter", u"cl", 0},
  {U::es_Deciliter, U::es_Volume, U::es_Metric, 0, 3, 0.1, U::es_Liter, u"deciliter", u"dl", 0},
  {U::es_Liter, U::es_Volume, U::es_Metric, 1, 4, 1, U::es_Liter, u"liter", u"l", 0},
  {U::es_CubicMeter, U::es_Volume, U::es_Metric, 0, 5, 1000, U::es_Liter, u"cubic meter", u"m\u00B3", 0},
  {U::es_Centigrade, U::es_Temperature, U::es_NoSystem, 0, 0, 0, U::es_Centigrade, u"degrees centigrade", u"\u00B0C",
   0},
  {U::es_Fahrenheit, U::es_Temperature, U::es_NoSystem, 0, 0, 0, U::es_Centigrade, u"degrees fahrenheit", u"\u00B0F",
   0},
  {U::es_Kelvin, U::es_Temperature, U::es_NoSystem, 1, 0, 0, U::es_Centigrade, u"degrees kelvin", u"\u00B0K", 0},
  {U::es_Percent, U::es_Ratio, U::es_NoSystem, 1, 0, 0, U::es_Percent, u"percent", u"%", 0},
  {U::es_Degrees, U::es_Ratio, U::es_NoSystem, 1, 0, 0, U::es_Degrees, u"degrees", u"\u00B0", 0},
  {U::es_Inch, U::es_Length, U::es_British, 0, 1, 25.4, U::es_Millimeter, u"inch", u"inch|inches|in", 0},
  {U::es_Foot, U::es_Length, U::es_British, 0, 3, 12, U::es_Inch, u"foot", u"feet|foot|ft", 0},
  {U::es_Yard, U::es_Length, U::es_British, 0, 4, 3, U::es_Foot, u"yard", u"yard|yards|yd", 0},
  {U::es_Furlong, U::es_Length, U::es_British, 0, 5, 220, U::es_Yard, u"furlong", u"furlong", 0},
  {U::es_Mile, U::es_Length, U::es_British, 0, 5, 1760, U::es_Yard, u"mile", u"mile|miles|mi", 0},
  {U::es_SquareInch, U::es_Area, U::es_British, 0, 1, 645.16, U::es_SquareMillimeter, u"square inch", u"sq in|in\u00B2",
   0},
  {U::es_SquareFoot, U::es_Area, U::es_British, 0, 2, 144, U::es_SquareInch, u"square foot", u"sq ft|ft\u00B2", 0},
  {U::es_SquareYard, U::es_Area, U::es_British, 0, 3, 9, U::es_SquareFoot, u"square yard", u"sq yd|yd\u00B2", 0},
  {U::es_Acre, U::es_Area, U::es_British, 0, 4, 4840, U::es_SquareYard, u"acre", u"acre|acres", 0},
  {U::es_SquareMile, U::es_Area, U::es_British, 0, 5, 640, U::es_Acre, u"square mile", u"sq mi|mi\u00B2", 0},
  {U::es_Ounce, U::es_Weight, U::es_British, 0, 1, 28.349523125, U::es_Gram, u"avoirdupois ounce", u"oz avdp|oz", 0},
  {U::es_Pound, U::es_Weight, U::es_British, 0, 2, 16, U::es_Ounce, u"avoirdupois pound", u"lb avdp|#|lb", 0},
  {U::es_Stone, U::es_Weight, U::es_British, 0, 3, 14, U::es_Pound, u"stone", nullptr, 0},
  {U::es_ShortHundredweight, U::es_Weight, U::es_British, 0, 3, 100, U::es_Pound, u"short hundredweight", u"short cwt",
   0},
  {U::es_LongHundredweight, U::es_Weight, U::es_British, 0, 3, 112, U::es_Pound, u"long hundredweight", u"long cwt", 0},
  {U::es_ShortTon, U::es_Weight, U::es_British, 0, 4, 2000, U::es_Pound, u"short ton", nullptr, 0},
  {U::es_LongTon, U::es_Weight, U::es_British, 0, 4, 2240, U::es_Pound, u"long ton", nullptr, 0},
  {U::es_UKFluidOunce, U::es_Volume, U::es_BritishUKFluid, 0, 1, 28.4130625, U::es_CubicCentimeter, u"UK fluid ounce",
   u"fl oz", 0},
  {U::es_UKPint, U::es_Volume, U::es_BritishUKFluid, 0, 3, 20, U::es_UKFluidOunce, u"UK pint", u"pt", 0},
  {U::es_UKQuart, U::es_Volume, U::es_BritishUKFluid, 0, 4, 2, U::es_UKPint, u"UK quart", u"qt", 0},
  {U::es_UKBushel, U::es_Volume, U::es_BritishUKFluid, 0, 4, 64, U::es_UKPint, u"UK bushel", u"bu", 0},
  {U::es_UKGallon, U::es_Volume, U::es_BritishUKFluid, 0, 4, 8, U::es_UKPint, u"UK gallon", u"gal", 0},
  {U::es_USFluidOunce, U::es_Volume, U::es_BritishUSFluid, 0, 1, 29.5735295625, U::es_CubicCentimeter,
   u"US fluid ounce", u"fl oz", 0},
  {U::es_USFluidPint, U::es_Volume, U::es_BritishUSFluid, 0, 3, 16, U::es_USFluidOunce, u"US fluid pint", u"pt", 0},
  {U::es_USFluidGallon, U::es_Volume, U::es_BritishUSFluid, 0, 4, 128, U::es_USFluidOunce, u"US fluid gallon", u"gal",
   0},
  {U::es_USDryPint, U::es_Volume, U::es_BritishUSDry, 0, 1, 0.5506104713575, U::es_Liter, u"US dry pint", u"pt", 0},
  {U::es_USDryBushel, U::es_Volume, U::es_BritishUSDry, 0, 4, 35.23907016688, U::es_Liter, u"US dry bushel", u"bu", 0},
  {U::es_NoUnit, U::es_NoType, U::es_NoSystem, 0, 0, 0, U::es_NoUnit, nullptr, nullptr, 0},
};

namespace
{
// Compared with the eo_ICOUNTRY value of a locale: 1 selects fahrenheit for temperatures, 44
// selects the UK fluid measures for volumes.
constexpr unsigned sn_UnitedStates = 1;
constexpr unsigned sn_UnitedKingdom = 44;
// Longer than any chain of the table: a chain that never reaches its target
// stops here instead of looping.
constexpr unsigned sn_MaxChain = 16;
}  // namespace

// Scans instead of indexing by the enum value, because the two orders differ: the enum has
// es_UKGallon before es_UKBushel, the table has them the other way round.
const CT_PhysicalUnit::st_Unit* CT_PhysicalUnit::spcso_Find(et_Unit eo_Unit)
{
  // The loop has no bound of its own; the end row stops it, so that row must stay last. Asked for
  // es_NoUnit itself, the same test returns the end row and not null.
  for (const st_Unit* pcso = saso_Units;; ++pcso)
    if (pcso->eo_Unit == eo_Unit || pcso->eo_Unit == es_NoUnit)
      return pcso->eo_Unit == eo_Unit ? pcso : nullptr;
}

// Unknown values and the end row both answer es_NoType, so callers can compare types without a
// null check.
CT_PhysicalUnit::et_Type CT_PhysicalUnit::seo_GetType(et_Unit eo_Unit)
{
  const st_Unit* pcso = spcso_Find(eo_Unit);
  return pcso ? pcso->eo_Type : es_NoType;
}

CT_PhysicalUnit::et_System CT_PhysicalUnit::seo_GetSystem(et_Unit eo_Unit)
{
  const st_Unit* pcso = spcso_Find(eo_Unit);
  return pcso ? pcso->eo_System : es_NoSystem;
}

// False for temperatures, percent and degrees too, since their rows belong to es_NoSystem.
bool CT_PhysicalUnit::sb_IsMetric(et_Unit eo_Unit)
{
  return seo_GetSystem(eo_Unit) == es_Metric;
}

const char16_t* CT_PhysicalUnit::sqcuz_GetSystemName(et_System eo_System)
{
  // Indexed by et_System, so the texts must keep the order of that enum, with es_NoSystem last as
  // the bound below assumes.
  static const char16_t* const saqcuz_Names[] = {
    u"Metric",
    u"British Imperial System",
    u"British Imperial System, UK Fluid Measures",
    u"British Imperial System, US Fluid Measures",
    u"British Imperial System, US Dry Measures",
    u"No system (general)",
  };
  return eo_System <= es_NoSystem ? saqcuz_Names[eo_System] : nullptr;
}

const char16_t* CT_PhysicalUnit::sqcuz_GetName(et_Unit eo_Unit)
{
  const st_Unit* pcso = spcso_Find(eo_Unit);
  return pcso ? pcso->qcuz_Name : nullptr;
}

const char16_t* CT_PhysicalUnit::sqcuz_GetAbbreviations(et_Unit eo_Unit)
{
  const st_Unit* pcso = spcso_Find(eo_Unit);
  return pcso ? pcso->qcuz_Abbreviations : nullptr;
}

// Reads the row's flag; every row of the table holds 0 there, so the answer is false until a row
// is changed.
bool CT_PhysicalUnit::sb_GetAppendBlank(et_Unit eo_Unit)
{
  const st_Unit* pcso = spcso_Find(eo_Unit);
  return pcso && pcso->b_AppendBlank;
}

const char16_t* CT_PhysicalUnit::sqcuz_GetPreferredAbbreviation(et_Unit eo_Unit, bool* pb_AppendBlank)
{
  // Set before the early return, so the caller's flag is defined even when null comes back.
  if (pb_AppendBlank)
    *pb_AppendBlank = false;
  const st_Unit* pcso = spcso_Find(eo_Unit);
  if (!pcso || !pcso->qcuz_Abbreviations)
    return nullptr;
  if (pb_AppendBlank)
    *pb_AppendBlank = pcso->b_AppendBlank != 0;
  const std::u16string_view o_List(pcso->qcuz_Abbreviations);
  const size_t n_Bar = o_List.rfind(u'|');
  // Points into the table text instead of copying. This works only for the last alternative, which
  // ends at the terminator of the whole string: in "inch|inches|in" the last bar is at index 11,
  // so the result starts at index 12, "in".
  return n_Bar == std::u16string_view::npos ? pcso->qcuz_Abbreviations : pcso->qcuz_Abbreviations + n_Bar + 1;
}

CT_PhysicalUnit::et_Unit CT_PhysicalUnit::seo_CanonicalUnit(et_Type eo_Type)
{
  // The first marked row of the type wins. Percent and degrees are both marked under es_Ratio, so
  // that type answers percent.
  for (const st_Unit* pcso = saso_Units; pcso->eo_Unit != es_NoUnit; ++pcso)
    if (pcso->eo_Type == eo_Type && pcso->b_Canonical)
      return pcso->eo_Unit;
  return es_NoUnit;
}

unsigned CT_PhysicalUnit::sn_GetMagnitude(et_Unit eo_Unit)
{
  const st_Unit* pcso = spcso_Find(eo_Unit);
  return pcso ? pcso->n_Magnitude : 0;
}

// Gives the value of one eo_From in eo_To by multiplying the factors on the way. A mile in meters
// runs over yard, foot, inch and millimeter: 1760 * 3 * 12 * 25.4 * 0.001 = 1609.344. The target
// must lie on the chain; sr_Convert passes the canonical unit of the same type, where the chains
// of lengths, areas, weights and volumes end.
double CT_PhysicalUnit::sr_ConversionFactor(et_Unit eo_From, et_Unit eo_To)
{
  double r_Factor = 1.0;
  const st_Unit* pcso = spcso_Find(eo_From);
  for (unsigned n_Step = 0; pcso && pcso->eo_Unit != eo_To && n_Step < sn_MaxChain; ++n_Step)
  {
    // A row that names itself as next is the end of its chain; going on would multiply by its
    // factor again.
    if (pcso->eo_Next == pcso->eo_Unit)
      break;
    r_Factor *= pcso->r_Factor;
    pcso = spcso_Find(pcso->eo_Next);
  }
  return r_Factor;
}

double CT_PhysicalUnit::sr_ConvertTemperature(double r_Value, et_Unit eo_From, et_Unit eo_To)
{
  // The offset of the kelvin scale is 273.15: 273.16 K is the triple point
  // of water, not its freezing point.
  if (eo_From == eo_To)
    return r_Value;
  // Centigrade is the middle step for every pair, and a source that is neither fahrenheit nor
  // kelvin is taken as centigrade already. 212 °F gives (212 - 32) * 5/9 = 100, and then 373.15
  // for kelvin.
  double r_Centigrade = r_Value;
  if (eo_From == es_Fahrenheit)
    r_Centigrade = (r_Value - 32.0) * 0.5555555555555556;
  else if (eo_From == es_Kelvin)
    r_Centigrade = r_Value - 273.15;
  if (eo_To == es_Fahrenheit)
    return r_Centigrade * 1.8 + 32.0;
  if (eo_To == es_Kelvin)
    return r_Centigrade + 273.15;
  return r_Centigrade;
}

double CT_PhysicalUnit::sr_Convert(double r_Value, et_Unit eo_From, et_Unit eo_To)
{
  if (eo_From == eo_To)
    return r_Value;
  const et_Type eo_Type = seo_GetType(eo_From);
  if (eo_Type == es_Temperature)
    return sr_ConvertTemperature(r_Value, eo_From, eo_To);
  // These types have no usable factors: ratio rows hold 0, which would end in a division by zero
  // below.
  if (eo_Type == es_Ratio || eo_Type == es_NoType || seo_GetType(eo_To) != eo_Type)
    return r_Value;
  if (r_Value == 0.0)
    return 0.0;
  const et_Unit eo_Canonical = seo_CanonicalUnit(eo_Type);
  // Both units are expressed in the canonical one, so no direct factor between them is needed.
  // Three inches in centimeters: 0.0254 * 3 / 0.01 = 7.62.
  return sr_ConversionFactor(eo_From, eo_Canonical) * r_Value / sr_ConversionFactor(eo_To, eo_Canonical);
}

// Checks for the installed locale first, so nothing is asked of a locale that is not there, and
// *pn_Country then keeps the caller's value.
bool CT_PhysicalUnit::sb_ReadCountry(unsigned n_Locale, unsigned* pn_Country)
{
  return CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale) &&
         CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_ICOUNTRY, pn_Country);
}

CT_PhysicalUnit::et_System CT_PhysicalUnit::seo_DefaultSystem(et_Type eo_Type, unsigned n_Locale)
{
  unsigned n_Country = 0;
  unsigned n_Measure = 0;
  // Missing values count as metric, so this answer alone does not tell a metric locale from an
  // unreadable one; callers that care read the country themselves.
  if (!sb_ReadCountry(n_Locale, &n_Country) ||
      !CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_IMEASURE, &n_Measure) || n_Measure == 0)
    return es_Metric;
  if (eo_Type != es_Volume)
    return es_British;
  // Reached only when the locale does not measure in metric, so a United Kingdom locale set to
  // metric gets es_Metric for its volumes too.
  return n_Country == sn_UnitedKingdom ? es_BritishUKFluid : es_BritishUSFluid;
}

// Picks the unit of about the same size in another system, by magnitude and not by value.
// Temperatures, ratios and units already in the system come back as they are; es_NoUnit means the
// system has no unit of that type, as es_British has none for volumes.
CT_PhysicalUnit::et_Unit CT_PhysicalUnit::seo_FindCorresponding(et_Unit eo_Unit, et_System eo_System)
{
  const st_Unit* pcso_Unit = spcso_Find(eo_Unit);
  if (!pcso_Unit || pcso_Unit->eo_Type == es_Temperature || pcso_Unit->eo_Type == es_Ratio ||
      pcso_Unit->eo_System == eo_System)
    return eo_Unit;
  // Goes to the first row of the system, then to the type inside that run. Both loops depend on
  // the rows of a system standing together; a row placed elsewhere would not be found.
  const st_Unit* pcso = saso_Units;
  while (pcso->eo_Unit != es_NoUnit && pcso->eo_System != eo_System)
    ++pcso;
  while (pcso->eo_Unit != es_NoUnit && pcso->eo_System == eo_System && pcso->eo_Type != pcso_Unit->eo_Type)
    ++pcso;
  if (pcso->eo_Unit == es_NoUnit || pcso->eo_System != eo_System)
    return es_NoUnit;
  const unsigned n_Magnitude = pcso_Unit->n_Magnitude ? pcso_Unit->n_Magnitude : 1;
  const st_Unit* pcso_Best = pcso;
  // The last row not larger than the wanted magnitude wins, so row order decides between equals. A
  // meter (4) becomes a yard, passing inch 1 and foot 3 and stopping short of furlong 5; a
  // kilometer (5) becomes a mile, which stands after the furlong; a liter (4) becomes a UK gallon,
  // the last of three rows with 4.
  for (; pcso->eo_Unit != es_NoUnit && pcso->eo_System == eo_System && pcso->eo_Type == pcso_Unit->eo_Type; ++pcso)
    if (pcso->n_Magnitude <= n_Magnitude)
      pcso_Best = pcso;
  return pcso_Best->eo_Unit;
}

CT_PhysicalUnit::et_Unit CT_PhysicalUnit::seo_FindCorrespondingUnit(et_Unit eo_Unit, unsigned n_Locale)
{
  unsigned n_Country = 0;
  unsigned n_Measure = 0;
  // The values read here are not used further; the reads only make sure they exist. Without them
  // seo_DefaultSystem would answer metric for an unknown locale and an inch would turn into a
  // millimeter.
  if (!sb_ReadCountry(n_Locale, &n_Country) ||
      !CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_IMEASURE, &n_Measure))
    return eo_Unit;
  return seo_FindCorresponding(eo_Unit, seo_DefaultSystem(seo_GetType(eo_Unit), n_Locale));
}

double CT_PhysicalUnit::sr_Convert(double r_Value, et_Unit eo_Unit, et_System eo_System, unsigned n_Locale,
                                   et_Unit* peo_Result)
{
  et_System eo_Target = eo_System;
  // es_British has no volume rows of its own, so a volume needs one of the fluid systems before
  // the search. A country that cannot be read leads to the US one.
  if (seo_GetType(eo_Unit) == es_Volume && eo_System == es_British)
  {
    unsigned n_Country = 0;
    eo_Target =
      sb_ReadCountry(n_Locale, &n_Country) && n_Country == sn_UnitedKingdom ? es_BritishUKFluid : es_BritishUSFluid;
  }
  if (seo_GetSystem(eo_Unit) == eo_Target)
  {
    *peo_Result = eo_Unit;
    return r_Value;
  }
  // Temperatures carry es_NoSystem and are left alone by seo_FindCorresponding, so the two changes
  // of scale are made here. Kelvin falls through and stays kelvin.
  if (eo_Unit == es_Fahrenheit && eo_Target == es_Metric)
    *peo_Result = es_Centigrade;
  else if (eo_Unit == es_Centigrade && eo_Target == es_British)
    *peo_Result = es_Fahrenheit;
  else
    *peo_Result = seo_FindCorresponding(eo_Unit, eo_Target);
  // When no corresponding unit exists, *peo_Result is es_NoUnit, the types differ, and the value
  // comes back unchanged; callers should look at the unit before using the number.
  double r_Result = sr_Convert(r_Value, eo_Unit, *peo_Result);
  if (eo_Unit == es_Inch && *peo_Result == es_Millimeter && r_Value > 1.0)
  {
    // The size classes pair the inch with the millimeter, which gives large numbers. Above one
    // inch the result moves to centimeters: 3 inches are 76.2 mm, written as 7.62 cm, while
    // exactly 1 inch stays 25.4 mm.
    r_Result *= 0.1;
    *peo_Result = es_Centimeter;
  }
  return r_Result;
}

double CT_PhysicalUnit::sr_Convert(double r_Value, et_Unit eo_Unit, unsigned n_Locale, et_Unit* peo_Result)
{
  unsigned n_Country = 0;
  if (!sb_ReadCountry(n_Locale, &n_Country))
    return 0.0;
  const et_Type eo_Type = seo_GetType(eo_Unit);
  // Handled before the default system is asked, because the scale depends on the country and not
  // on the locale's measurement setting.
  if (eo_Type == es_Temperature)
  {
    *peo_Result = n_Country == sn_UnitedStates ? es_Fahrenheit : es_Centigrade;
    return sr_ConvertTemperature(r_Value, eo_Unit, *peo_Result);
  }
  if (eo_Type == es_Ratio)
  {
    *peo_Result = eo_Unit;
    return r_Value;
  }
  return sr_Convert(r_Value, eo_Unit, seo_DefaultSystem(eo_Type, n_Locale), n_Locale, peo_Result);
}

CT_PhysicalUnit::et_Unit CT_PhysicalUnit::seo_Find(std::u16string_view o_Text, et_System eo_System)
{
  et_System eo_Wanted = eo_System;
  // Neither value names a system with volume rows, so the user's locale decides. If that locale is
  // metric, no "pt" row matches the wanted system and the fallback decides.
  if (eo_System == es_British || eo_System == es_NoSystem)
    eo_Wanted = seo_DefaultSystem(es_Volume, CT_LocaleInfo::sn_GetUserDefaultLCID());
  et_Unit eo_Fallback = es_NoUnit;
  for (const st_Unit* pcso = saso_Units; pcso->eo_Unit != es_NoUnit; ++pcso)
  {
    // Rows without abbreviations, such as the stone, are found by their full name; the other rows
    // are not found by name unless it is also in their list.
    std::u16string_view o_Candidates = pcso->qcuz_Abbreviations ? pcso->qcuz_Abbreviations : pcso->qcuz_Name;
    bool b_Match = false;
    while (!b_Match)
    {
      const size_t n_Bar = o_Candidates.find(u'|');
      const std::u16string_view o_One = o_Candidates.substr(0, n_Bar);
      // The comparison is exact, including case. The test for an empty piece keeps an empty text
      // from matching.
      b_Match = !o_One.empty() && o_One == o_Text;
      if (n_Bar == std::u16string_view::npos)
        break;
      o_Candidates.remove_prefix(n_Bar + 1);
    }
    if (!b_Match)
      continue;
    if (pcso->eo_Type != es_Volume || pcso->eo_System == eo_Wanted)
      return pcso->eo_Unit;
    // Overwritten by each later match, so the last one stays. "pt" passes the UK pint, the US
    // fluid pint and the US dry pint: es_BritishUSFluid returns at the second, es_Metric ends with
    // the third. Metric abbreviations such as "ml" come out this way when another system is
    // wanted.
    eo_Fallback = pcso->eo_Unit;
  }
  return eo_Fallback;
}

CT_PhysicalUnit::et_Unit CT_PhysicalUnit::seo_Find(std::u16string_view o_Text, unsigned n_Locale)
{
  // The default system for volumes is metric, UK fluid or US fluid, so the other overload uses it
  // as given and does not ask the user's locale again.
  return seo_Find(o_Text, seo_DefaultSystem(es_Volume, n_Locale ? n_Locale : CT_LocaleInfo::sn_GetUserDefaultLCID()));
}

bool CT_PhysicalUnit::sb_IsWordOf(std::u16string_view o_Abbreviation, unsigned n_Primary)
{
  using CL = CT_Language;
  constexpr unsigned sn_Catalan = 3;
  // "a" is an article or a preposition in most languages written in Latin
  // letters, an item letter ("§ 3 a") in the others, and Latin words stand
  // inside Chinese and Japanese text; "in" is a word of English, German,
  // Italian and Dutch and of the Latin text inside other languages.
  if (o_Abbreviation == u"a")
    return true;
  if (o_Abbreviation == u"in")
    return n_Primary != CL::eo_French && n_Primary != CL::eo_Spanish && n_Primary != CL::eo_Portuguese &&
           n_Primary != sn_Catalan;
  return false;
}

// Writes one group of alternatives from the abbreviations only; a row without them, such as the
// long ton, adds nothing, and its name is not recognised.
void CT_PhysicalUnit::sv_GetUnitsRX(CT_UString* pco_Pattern, unsigned n_Primary)
{
  pco_Pattern->vv_Clear();
  pco_Pattern->v_Append(u'(');
  bool b_First = true;
  for (const st_Unit* pcso = saso_Units; pcso->eo_Unit != es_NoUnit; ++pcso)
  {
    if (!pcso->qcuz_Abbreviations)
      continue;
    // The bars of the list are alternatives of the expression, not text.
    std::u16string_view o_List(pcso->qcuz_Abbreviations);
    while (!o_List.empty())
    {
      // Without a further bar, find gives npos, which is cut to the length of the list; the cut
      // below then empties the list and ends the loop. "inch|inches|in" gives pieces of 4, 6 and 2
      // characters.
      const size_t n_Bar = std::min(o_List.find(u'|'), o_List.size());
      const std::u16string_view o_One = o_List.substr(0, n_Bar);
      o_List.remove_prefix(std::min(n_Bar + 1, o_List.size()));
      // The test for 0 must stay in front, since sb_IsWordOf calls "a" a word for any language
      // value, 0 included.
      if (o_One.empty() || (n_Primary != 0 && sb_IsWordOf(o_One, n_Primary)))
        continue;
      // The bar goes before every kept piece but the first, so words left out make no empty
      // alternative, which would match without any unit.
      if (!b_First)
        pco_Pattern->v_Append(u'|');
      b_First = false;
      for (const char16_t u : o_One)
        CT_PatternText::sv_AppendEscaped(pco_Pattern, u);
    }
  }
  pco_Pattern->v_Append(u')');
}

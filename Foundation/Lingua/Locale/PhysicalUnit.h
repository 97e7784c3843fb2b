// CT_PhysicalUnit: the units of measurement the measure recogniser knows,
// their conversion, and the unit of another unit system that corresponds to
// a unit, so that a measure can be written for a target locale (three
// inches as 7.62 centimeters).
//
// The table is constant. Each row names its unit, its type (length, area,
// weight, volume, temperature, ratio and angle), its system, a rough size
// class (magnitude 1 smallest to 5 largest), and its factor: the value of
// one unit in its next unit, on a chain that ends at the canonical unit of
// its type. Factors are the exact legal definitions (the ounce is
// 28.349523125 g, the UK fluid ounce 28.4130625 ml, the US dry pint
// 0.5506104713575 l). Row order matters to the searches; the UK bushel
// stands before the UK gallon.
//
// Locale values (country code, measurement system) come from CT_LocaleInfo;
// "the thread locale" is the user's default locale.
//
// Cost: lookups scan the ~54 rows; a conversion walks a chain of at most a
// few rows. Thread-safe (constant data only). Nothing fails with an error:
// an unknown unit answers type es_NoType, system es_NoSystem, null texts.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <string_view>

class CT_UString;

class QLX_LINGUA_API CT_PhysicalUnit
{
public:
  enum et_Unit : uint32_t
  {
    es_Millimeter = 0,
    es_Centimeter,
    es_Decimeter,
    es_Meter,
    es_Kilometer,
    es_SquareMillimeter,
    es_SquareCentimeter,
    es_SquareMeter,
    es_Are,
    es_Hectare,
    es_SquareKilometer,
    es_Milligram,
    es_Gram,
    es_Kilogram,
    es_MetricTon,
    es_Milliliter,
    es_CubicCentimeter,
    es_Centiliter,
    es_Deciliter,
    es_Liter,
    es_CubicMeter,
    es_Centigrade,
    es_Fahrenheit,
    es_Kelvin,
    es_Percent,
    es_Degrees,
    es_Inch,
    es_Foot,
    es_Yard,
    es_Furlong,
    es_Mile,
    es_SquareInch,
    es_SquareFoot,
    es_SquareYard,
    es_Acre,
    es_SquareMile,
    es_Ounce,
    es_Pound,
    es_Stone,
    es_ShortHundredweight,
    es_LongHundredweight,
    es_ShortTon,
    es_LongTon,
    es_UKFluidOunce,
    es_UKPint,
    es_UKQuart,
    es_UKGallon,
    es_UKBushel,
    es_USFluidOunce,
    es_USFluidPint,
    es_USFluidGallon,
    es_USDryPint,
    es_USDryBushel,
    es_NoUnit = 53,
  };
  enum et_Type : uint32_t
  {
    es_Length = 0,
    es_Area,
    es_Weight,
    es_Volume,
    es_Temperature,
    es_Ratio,
    es_NoType,
  };
  enum et_System : uint32_t
  {
    es_Metric = 0,
    es_British,
    es_BritishUKFluid,
    es_BritishUSFluid,
    es_BritishUSDry,
    es_NoSystem,
  };

  struct st_Unit
  {
    et_Unit eo_Unit;
    et_Type eo_Type;
    et_System eo_System;
    int b_Canonical;       // the reference unit of its type
    unsigned n_Magnitude;  // 1 smallest .. 5 largest; 0 for temperatures and ratios
    double r_Factor;       // one unit in eo_Next (unused for temperatures and ratios)
    et_Unit eo_Next;       // the next unit towards the canonical one; itself when canonical
    const char16_t* qcuz_Name;
    const char16_t* qcuz_Abbreviations;  // alternatives joined by "|"; null when none
    int b_AppendBlank;                   // write a blank between number and abbreviation
  };

  // The row of a unit (es_NoUnit finds the end row); null for other values.
  static const st_Unit* spcso_Find(et_Unit eo_Unit);

  static et_Type seo_GetType(et_Unit eo_Unit);
  static et_System seo_GetSystem(et_Unit eo_Unit);
  static bool sb_IsMetric(et_Unit eo_Unit);
  // "Metric", "British Imperial System", ... ; null for other values.
  static const char16_t* sqcuz_GetSystemName(et_System eo_System);
  static const char16_t* sqcuz_GetName(et_Unit eo_Unit);
  static const char16_t* sqcuz_GetAbbreviations(et_Unit eo_Unit);
  static bool sb_GetAppendBlank(et_Unit eo_Unit);
  // The last alternative of the abbreviations ("in" for the inch), null
  // when there is none; *pb_AppendBlank gets the row's flag (false when null).
  static const char16_t* sqcuz_GetPreferredAbbreviation(et_Unit eo_Unit, bool* pb_AppendBlank);
  // The canonical unit of a type (meter, square meter, gram, liter, kelvin,
  // percent); es_NoUnit for es_NoType.
  static et_Unit seo_CanonicalUnit(et_Type eo_Type);
  // The row's magnitude; 0 for es_NoUnit and values outside the table.
  static unsigned sn_GetMagnitude(et_Unit eo_Unit);

  // Temperatures between centigrade, fahrenheit and kelvin (0 °C is
  // 273.15 K); any other pair gives the value unchanged.
  static double sr_ConvertTemperature(double r_Value, et_Unit eo_From, et_Unit eo_To);
  // Between two units of one type. Ratios and angles are not converted; a
  // pair of different types (or es_NoUnit) gives the value unchanged.
  static double sr_Convert(double r_Value, et_Unit eo_From, et_Unit eo_To);
  // Into the corresponding unit of a system (*peo_Result); volumes asked
  // for es_British go to UK fluid measures for a locale in the United
  // Kingdom (country code 44), else to US ones. Whole inches written in
  // millimeters become centimeters.
  static double sr_Convert(double r_Value, et_Unit eo_Unit, et_System eo_System, unsigned n_Locale,
                           et_Unit* peo_Result);
  // Into the locale's default system (temperatures: fahrenheit in the
  // United States, centigrade elsewhere). A locale that is not installed or
  // has no country code gives 0.0 and leaves *peo_Result alone.
  static double sr_Convert(double r_Value, et_Unit eo_Unit, unsigned n_Locale, et_Unit* peo_Result);

  // The system a locale uses for a type: metric unless the locale measures
  // in the U.S. system; then British, and for volumes UK or US fluid
  // measures by the country.
  static et_System seo_DefaultSystem(et_Type eo_Type, unsigned n_Locale);
  // The unit of the locale's default system that corresponds to a unit;
  // the unit itself when the locale is not installed or lacks the values.
  static et_Unit seo_FindCorrespondingUnit(et_Unit eo_Unit, unsigned n_Locale);

  // The unit a text names exactly (an abbreviation, or the name of a row
  // without abbreviations). Non-volume rows win at once; a volume
  // abbreviation shared by several systems ("pt") takes the row of the
  // system (es_British and es_NoSystem mean the thread locale's volume
  // system), else the last such row. es_NoUnit when nothing fits.
  static et_Unit seo_Find(std::u16string_view o_Text, et_System eo_System);
  // The same in the locale's volume system (0: the thread locale).
  static et_Unit seo_Find(std::u16string_view o_Text, unsigned n_Locale);

  // Replaces *pco_Pattern by "(" every abbreviation list in table order,
  // joined by "|", ")"; special characters escaped, repeats kept. With
  // n_Primary (a primary language id) the abbreviations that are common
  // words of that language's running text are left out ("a" the are in
  // every language, "in" the inch in all but French, Spanish, Portuguese
  // and Catalan), so that its recogniser does not read "4 in order" or "de
  // 1 a 3" as measures; 0 keeps every one.
  static void sv_GetUnitsRX(CT_UString* pco_Pattern, unsigned n_Primary = 0);
  // Is the abbreviation a common word of the language's running text?
  static bool sb_IsWordOf(std::u16string_view o_Abbreviation, unsigned n_Primary);

  // The table, for tools and tests; the end row (es_NoUnit) closes it.
  static const st_Unit saso_Units[];

private:
  static et_Unit seo_FindCorresponding(et_Unit eo_Unit, et_System eo_System);
  static double sr_ConversionFactor(et_Unit eo_From, et_Unit eo_To);
  static bool sb_ReadCountry(unsigned n_Locale, unsigned* pn_Country);
};

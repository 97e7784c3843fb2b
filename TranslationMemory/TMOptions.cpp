// The user's options and their defaults (TMOptions.h).
#include "TranslationMemory/TMOptions.h"

#include "TranslationMemory/TranslationMemory.h"

// Fills in the default options and hands the penalties to the matching code as one record. The
// constructor relies on this method to give the plain number and character fields a value, so a
// new field needs a line here.
void CT_TMOptions::v_SetDefaults()
{
  i_LocalizeDates = 1;
  i_LocalizeTimes = 1;
  i_LocalizeNumbers = 1;
  i_LocalizeMeasurements = 1;
  i_MeasurementSystem = 0;
  i_Calendar = 0;
  c_GroupingSymbol = '.';
  c_DecimalSymbol = ',';
  o_ShortDate.v_Set(u"dd.MM.yy");
  o_LongDate.v_Set(u"dd.MM.yy");
  o_TimeStyle.v_Set(u"HH:mm:ss");
  n_ParvolMalus = 3;
  n_MTMalus = 15;
  n_AttrMalus = 2;
  n_FormatMalus = 1;
  n_TagMalus = 2;
  n_TagDifferPenalty = 0;
  n_AutoSubstitutionPenalty = 0;
}

// The caller supplies the record, which must not be null. With the defaults it receives 3, 15, 2,
// 1, 2, 0 and 0, in the order written.
st_MatchPenalties* CT_TMOptions::pso_GetPenalties(st_MatchPenalties* pso_Out) const
{
  pso_Out->n_Alignment = n_ParvolMalus;
  pso_Out->n_MachineTranslation = n_MTMalus;
  pso_Out->n_Attribute = n_AttrMalus;
  pso_Out->n_Formatting = n_FormatMalus;
  pso_Out->n_Placeable = n_TagMalus;
  pso_Out->n_PlaceableDifference = n_TagDifferPenalty;
  pso_Out->n_AutoSubstitution = n_AutoSubstitutionPenalty;
  return pso_Out;
}

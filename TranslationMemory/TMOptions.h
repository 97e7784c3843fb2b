// CT_TMOptions: the user's "Options" that the translation-memory engine
// reads: how recognised numbers, dates, times and measures are written for
// the target language, and the match penalties.
//
// The engine owns this type, because it decides what it reads; the values
// reach it through CT_TMShellServices (ShellServices.h): the application
// shell's user settings (CT_LV_Settings) derive from this class, keep the
// values between sessions and hand them over; a program without a shell (a
// command-line tool, a test) reads the defaults below.
//
//   option                  default     what
//   LocalizeDates           1           dates take the formats below
//   LocalizeTimes           1           times take TimeStyle
//   LocalizeNumbers         1           numbers and money take the symbols
//   LocalizeMeasurements    1           measures too
//   MeasurementSysten       0           converts measures when nonzero
//   Calendar                0           date flags 4 when nonzero
//   GroupingSymbol          '.'         thousands separator written
//   DecimalSymbol           ','         decimal separator written
//   ShortDate, LongDate     "dd.MM.yy"  date pictures
//   TimeStyle               "HH:mm:ss"  time picture
//   ParvolMalus 3, MTMalus 15, AttrMalus 2, FormatMalus 1, TagMalus 2,
//   TagDifferPenalty 0, AutoSubstitutionPenalty 0  (the match penalties)
//
// No errors; one thread at a time.
#pragma once

#include "Platform/Basis/Strings/String.h"

#include <cstdint>

struct st_MatchPenalties;

class CT_TMOptions
{
public:
  CT_TMOptions() { v_SetDefaults(); }
  // Every option back to its default.
  void v_SetDefaults();

  // Copies the penalty options into the record, slot by slot (the seventh
  // slot, which no option feeds, is left as it is); returns the record.
  st_MatchPenalties* pso_GetPenalties(st_MatchPenalties* pso_Out) const;

  // ---- localisation of recognised tokens
  int i_LocalizeDates;
  int i_LocalizeTimes;
  int i_LocalizeNumbers;
  int i_LocalizeMeasurements;
  int i_MeasurementSystem;
  int i_Calendar;
  char c_GroupingSymbol;
  char c_DecimalSymbol;
  CT_UString o_ShortDate;
  CT_UString o_LongDate;
  CT_UString o_TimeStyle;

  // ---- match penalties, in points
  uint32_t n_ParvolMalus;
  uint32_t n_MTMalus;
  uint32_t n_AttrMalus;
  uint32_t n_FormatMalus;
  uint32_t n_TagMalus;
  uint32_t n_TagDifferPenalty;
  uint32_t n_AutoSubstitutionPenalty;
};

// The errors the stemming rules raise; their texts come from the library's
// error table (LinguaError.h). Internal to the library.
#pragma once

#include <cstdint>

enum et_StemmingError : uint32_t
{
  es_AffixTooLong = 34100,
  es_ReplacementTooLong = 34101,
  es_BadSettingLine = 34102,
  es_BadRuleLine = 34103,
};

// Sets the sticky error with the code's text (unless one is pending) and
// adds the caller's location.
void v_SetStemmingError(et_StemmingError eo_Code, const char* qccz_File, unsigned n_Line);

// Sets error 13 for damaged stored data, with the caller's location.
void v_SetDataError(const char* qccz_File, unsigned n_Line);

#define QLX_STEMMING_ERROR(code) v_SetStemmingError(code, __FILE__, __LINE__)
#define QLX_DATA_ERROR() v_SetDataError(__FILE__, __LINE__)

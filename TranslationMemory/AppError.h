// The program's own error codes (50000 to 50451) with their texts, and the
// program's version string.
//
// Errors travel as the sticky error of CT_ErrorManager: a raiser passes the
// code and the table's text (a Format.h format) to v_SetError, which sets
// it only when no error is pending (sv_RaiseAppError does both). Some rows
// also name a string of the program's string table, which the error display
// shows in place of the table text (n_GetErrorStringID).
//
// The table is static and constant; every function here is thread-safe
// except sqccz_GetVersionString, whose buffer is filled on the first call
// (the program calls it from its one user-interface thread).
#pragma once

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Text/Format.h"

#include <cstdint>

struct st_AppError
{
  uint32_t n_Code;
  const char16_t* qcuz_Text;  // a format: some texts take %s or %x
  uint32_t n_StringID;        // 0 = none
};

// The codes the engine raises itself.
enum et_AppError : uint32_t
{
  es_AppInvalidPassword = 50000,
  es_AppNoWritePermission = 50001,
  es_AppEmptySegment = 50050,
  es_AppEmptyRecord = 50051,
  es_AppInconsistentData = 50052,
  es_AppSegmentTooLong = 50053,  // stored segment text beyond CT_TURecord::sn_MaxSegmentBytes
  es_AppUnitRefused = 50401,     // a TMX unit beyond the parser's limits
};

// The text formatted for a code outside the table.
inline constexpr const char16_t* sqcuz_DefaultErrorText = u"Unspecified Lumivar Error";

// The row of the code; null when the table has none (0 included).
const st_AppError* pso_FindErrorEntry(uint32_t n_Code);
// The row's text; null when the code has no row. The second argument is
// not used.
const char16_t* qcuz_GetErrorText(uint32_t n_Code, int i_Unused = 0);
bool b_IsErrorCode(uint32_t n_Code);
// The row's string id; 0 when it names none or the code has no row.
uint32_t n_GetErrorStringID(uint32_t n_Code);

// Formats the row's text (or the default text) with the arguments into a
// buffer of n_Size characters. Returns the number of characters written
// without the terminator, or -1 when the text did not fit; the buffer is
// always terminated (cut at a character boundary) unless n_Size is 0.
int n_FormatErrorTextVA(char16_t* pu_Buffer, unsigned n_Size, uint32_t n_Code, CT_ArgList o_Args);
template <class... A>
int n_FormatErrorText(char16_t* pu_Buffer, unsigned n_Size, uint32_t n_Code, const A&... args)
{
  return n_FormatErrorTextVA(pu_Buffer, n_Size, n_Code, CT_ArgPack<A...>(args...));
}

// Sets the sticky error with the code and its table text, unless an error
// is pending.
template <class... A>
void sv_RaiseAppError(uint32_t n_Code, const A&... args)
{
  const char16_t* qcuz_Text = qcuz_GetErrorText(n_Code);
  CT_ErrorManager::spco_ErrorManager->v_SetError(n_Code, qcuz_Text ? qcuz_Text : sqcuz_DefaultErrorText, args...);
}

// "2.2.4.78": built in a static buffer on the first call; every call
// returns that same buffer.
const char* sqccz_GetVersionString();

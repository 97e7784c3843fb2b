// CT_LinguaError: the message texts of the linguistic library's error codes
// (the 34000 block) and their formatting.
//
// Code that fails sets the sticky error with a code and the text of this
// table, unless an error is pending:
//   CT_ErrorManager::spco_ErrorManager->v_SetError(n, CT_LinguaError::sqcuz_GetErrorMessage(n, 0));
// The table is constant data: every member is thread-safe, costs one walk of
// at most 36 rows, and never fails. An unknown code is not an error: it has
// no text (null) or, when formatted, the fall-back text
// "Unspecified Lingua Error".
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Text/Format.h"

class QLX_LINGUA_API CT_LinguaError
{
public:
  // Codes raised by the readers of compiled automata and character sets.
  static constexpr unsigned sn_CorruptAutomaton = 34220;

  struct st_ErrorMessage
  {
    unsigned n_Code;  // 0 ends the table
    const char16_t* qcuz_Text;
  };
  static const st_ErrorMessage saso_ErrorMessage[];

  // The text of a code, or null for a code without one (and for 0). The
  // second argument does not change the result; callers pass 0.
  static const char16_t* sqcuz_GetErrorMessage(unsigned n_Code, unsigned n_Unused);

  // Formats the code's text (or the fall-back text) with the arguments into
  // pu_Buffer of n_Capacity units: the output is cut at the capacity, and a
  // result that fills the buffer completely carries no terminator.
  template <class... A>
  static void sv_FormatError(char16_t* pu_Buffer, unsigned n_Capacity, unsigned n_Code, const A&... args)
  {
    sv_FormatErrorArgs(pu_Buffer, n_Capacity, n_Code, CT_ArgPack<A...>(args...));
  }
  static void sv_FormatErrorArgs(char16_t* pu_Buffer, unsigned n_Capacity, unsigned n_Code, CT_ArgList o_Args);
};

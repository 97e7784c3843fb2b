// Text actors: operations on RTF text as a whole.
//
// Double-byte quoting (8-bit RTF that keeps its characters in their code
// page, as stored segment text and machine-translation text do):
//   - sv_QuoteConflictingDBCSChars writes every double-byte character whose
//     trail byte is '\', '{' or '}' as the two escapes "\'ll\'tt" (lower-case
//     hex), so a reader does not take the trail byte for RTF syntax. Lead
//     bytes are those of the string's own code page (n_GetCodePage, 0 for
//     the system ANSI page), not the system's: a Japanese segment on a
//     Western system is quoted all the same. Other double-byte characters
//     are stepped over as pairs; a lead byte at the end of the string ends
//     the walk.
//   - sv_UnQuoteChars turns each "\'hh" (two hex digits, either case) back
//     into its byte and goes on after it; an escape without two hex digits
//     stays as it is. "\'00" stays as it is too: a 0 byte would cut the
//     8-bit string for every reader that takes it up to its terminator.
//
// No state; nothing is reported. Threads: any, one string at a time.
#pragma once

#include "Foundation/Text/TextDLLMain.h"

class CT_CString;

class QLX_TEXT_API CT_TextActors
{
public:
  CT_TextActors() = delete;

  static void sv_QuoteConflictingDBCSChars(CT_CString* pco_String);
  static void sv_UnQuoteChars(CT_CString* pco_String);
};

// Writing RTF: control words, control lists and text.
//
// Control words (sv_EmitControlWord) are written by their type:
//   - destination: "\name" when the value is the word's default, else
//     "\name<value>";
//   - flag and symbol: "\name";
//   - toggle: "\name0" when the value is 0, else "\name";
//   - value and every other type: "\name<value>".
// Values are decimal with a minus sign when negative; no blank follows. An
// unknown handle writes nothing.
// A control list (sv_EmitControls) is every pair in its order as a control
// word, then one blank; an empty list writes nothing, not even the blank.
// sv_EmitCharacterCode writes "\'hh" (low 8 bits, lower-case hex);
// sv_EmitControlSymbol writes "\c" (low 8 bits).
//
// Text comes in two forms:
//   - document text (sv_EmitText) is 7-bit: printable ASCII other than
//     '\', '{' and '}' stands as it is, in runs; every other character is
//     converted to the code page and written as one "\'hh" per byte. A
//     character the page cannot hold is written "\uN?" (N the signed
//     16-bit unit, '?' the one fallback byte a reader under \uc1 skips), so
//     it is not lost to a bare '?'.
//   - stored text (sv_EmitStoredText), the compact 8-bit form kept in a
//     translation memory: runs are converted to the code page and written
//     as bytes, '\', '{' and '}' get a backslash before them, a double-byte
//     character whose trail byte is one of those three is written as two
//     escapes (CT_TextActors::sv_QuoteConflictingDBCSChars), control
//     characters below 0x20 (U+0000 included) are written "\'hh" so that
//     neither a terminator nor a line break of the reader takes them, and a
//     character the page cannot hold is written "\uN?".
//
// Errors: a sticky error of the output is the output's; these writers add
// none and write to the end in every case. Threads: any; nothing shared.
#pragma once

#include "Foundation/Text/TextDLLMain.h"

#include <cstddef>
#include <cstdint>

class CT_Output;
class CT_RTF_Controls;

class QLX_TEXT_API CT_RTF_Emit
{
public:
  CT_RTF_Emit() = delete;

  static void sv_EmitControls(CT_Output* pco_Output, const CT_RTF_Controls* pcco_Controls);
  static void sv_EmitControlWord(CT_Output* pco_Output, unsigned h_Control, int i_Value);
  static void sv_EmitCharacterCode(CT_Output* pco_Output, int i_Code);
  static void sv_EmitControlSymbol(CT_Output* pco_Output, int i_Character);

  static void sv_EmitText(CT_Output* pco_Output, const char16_t* qcu_Text, size_t n_Length, uint32_t n_CodePage);
  static void sv_EmitStoredText(CT_Output* pco_Output, const char16_t* qcu_Text, size_t n_Length,
                                uint32_t n_CodePage);
};

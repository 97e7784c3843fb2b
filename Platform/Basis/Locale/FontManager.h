// Fonts: what the system needs to know of a font without drawing it.
//
// CT_FontManager answers the Windows code page that belongs to a font's
// character set (the N of an RTF \fcharsetN), so that the bytes written in
// that font can be decoded. The answer comes from the locale tables
// (CT_LocaleInfo::sn_GetCodePageOfCharset): 0 -> 1252, 238 -> 1250,
// 204 -> 1251, 128 -> 932, ...; a set without an ANSI page of its own
// (DEFAULT_CHARSET 1, SYMBOL_CHARSET 2, the Mac and OEM sets) and every
// unknown or negative number answer 0, the system ANSI page.
//
// Charset specifiers: the suffix that names a font's character set in the
// names of the regional variants of one face ("Arial CE", "Arial CYR",
// "Times New Roman Greek"): 238 "CE", 204 "CYR", 161 "Greek", 162 "TUR",
// 186 "Baltic", 177 "(Hebrew)", 178 "(Arabic)", 163 "(Vietnamese)". The
// western set and the sets whose faces are named otherwise have none.
//
// Costs: one scan of a table of fifteen rows. Threads: every member may be
// called from any thread. Nothing fails.
#pragma once

#include "Platform/Basis/Core/Export.h"

class CT_String;

class QLX_BASIS_API CT_FontManager
{
public:
  static int sn_GetCodePage(int i_CharacterSet);
  // The specifier of the character set into the string; false (the string
  // untouched) for a set without one.
  static bool sb_GetCharsetSpecifier(int i_CharacterSet, CT_String* pco_Specifier);
  // Removes a trailing blank and charset specifier from a font name
  // ("Arial CE" becomes "Arial"); other names stay as they are.
  static void sv_StripCharsetSpecifier(CT_String* pco_Name);
};

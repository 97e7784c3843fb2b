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
// sb_GetCharset answers the character set a face name stands for, where the
// name alone tells it: the script suffix of the fonts that carry one script
// of a larger font under a name of their own ("Times New Roman CE" 238,
// " Cyr" 204, " Greek" 161, " Tur" 162, " Baltic" 186; the suffix is matched
// exactly, after a blank). Any other name is not known: there is no font
// enumeration to ask, so the caller decides (the text library takes the
// default character set of the document's language).
//
// sv_GetSystemDefaultFont answers the system's default face and point size
// for a language: the pinned "DejaVu Sans" at 8 points, except for Chinese
// (simplified or traditional by region), Japanese and Korean, which get the
// matching Noto Sans CJK face, since the pinned faces hold no ideographs.
//
// Costs: one scan of a table of fifteen rows. Threads: every member may be
// called from any thread. Nothing fails.
#pragma once

#include "Platform/Basis/Core/Export.h"

#include <string_view>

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
  // True with the set in *pi_CharacterSet when the face name has a script
  // suffix; false (the output untouched) for any other name.
  static bool sb_GetCharset(std::u16string_view o_FaceName, int* pi_CharacterSet);
  // The default face into *pco_Face and its size into *pi_Size (either may
  // be null) for a Windows language id; 0 asks for the user's language.
  static void sv_GetSystemDefaultFont(CT_String* pco_Face, int* pi_Size, unsigned n_LanguageID = 0);
};

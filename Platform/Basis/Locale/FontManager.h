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
// Costs: one scan of a table of fifteen rows. Threads: every member may be
// called from any thread. Nothing fails.
#pragma once

#include "Platform/Basis/Core/Export.h"

class QLX_BASIS_API CT_FontManager
{
public:
  static int sn_GetCodePage(int i_CharacterSet);
};

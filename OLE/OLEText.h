// Text between automation clients (UTF-16) and the 8-bit RTF the command
// server, the segmentation and the TM read, in the code page of a TM
// language.
//
// so_ToRtfBytes converts a client's text. A character the code page cannot
// hold is written as the RTF Unicode control "\uN?" (N the UTF-16 unit as a
// signed 16-bit number, '?' the one-byte fallback), so it reaches the TM
// whole instead of as '?'. With b_Escape the text is plain text, not RTF:
// "\", "{" and "}" are escaped ("\\", "\{", "\}") so that "a {b} c" stays
// text and "C:\temp" no control word; without it the text is RTF (a
// document or a fragment) and passed on as it is.
//
// so_FromStored converts a stored segment (8-bit, the stored notation) to
// UTF-16 with the page and gives back the characters the page could not
// hold: each "\uN" with its one fallback ("?" or "\'hh") becomes the unit
// N. Every other escape of the notation ("\\", "\{", "\}", control words)
// stays as stored.
// sn_CodePageOf gives the ANSI page of a language (primary, sub).
//
// Pure functions; any thread; nothing fails (an unsupported page leaves the
// conversion's error pending, as CT_CodePage does).
#pragma once

#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <string>
#include <string_view>

struct st_TMLanguage;

uint32_t sn_CodePageOf(const st_TMLanguage& rcso_Language);
unsigned sn_LanguageIdOf(const st_TMLanguage& rcso_Language);

CT_CString so_ToRtfBytes(std::u16string_view o_Text, uint32_t n_CodePage, bool b_Escape);
std::u16string so_FromStored(const char* qccz_Bytes, uint32_t n_CodePage);

// Windows code pages: 8-bit text to UTF-16 and back.
//
// Supported: the single-byte pages 437, 850, 852, 855, 857, 860-866, 869,
// 874, 1250-1258 and the double-byte pages 932, 936, 949, 950, plus 20127
// (US-ASCII), 28591 (ISO 8859-1), 65001 (UTF-8). Conversion follows what
// Windows does for each page: where ICU's tables differ, fixed tables of our
// own hold the Windows mapping; every byte of a single-byte page round-trips
// (bytes a page leaves undefined map to the C1 control of the same value).
// Code page 0 stands for the system ANSI page (1252 unless set otherwise),
// 1 (CP_OEMCP) for the system OEM page (437 unless set otherwise).
//
// Errors: an unsupported code page makes the conversion fail with error 87
// ("The parameter is incorrect.") pending; malformed input never fails: an
// invalid byte sequence becomes U+FFFD, an unmappable character the page's
// default character ('?' unless the page has its own). Thread-safe.
#pragma once

#include "Platform/Basis/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>

class QLX_BASIS_API CT_CodePage
{
public:
  static constexpr uint32_t sn_AnsiCodePage = 0;  // CP_ACP
  static constexpr uint32_t sn_OemCodePage = 1;   // CP_OEMCP
  static constexpr uint32_t sn_Utf8 = 65001;

  // The page that 0 and 1 stand for; other numbers come back unchanged.
  static uint32_t sn_Resolve(uint32_t n_CodePage);
  static uint32_t sn_GetSystemAnsi();
  static uint32_t sn_GetSystemOem();
  // For tests and for the user's locale set-up; the pages must be supported.
  static void sv_SetSystemAnsi(uint32_t n_CodePage);
  static void sv_SetSystemOem(uint32_t n_CodePage);

  static bool sb_IsSupported(uint32_t n_CodePage);
  // True for pages where one byte is always one character.
  static bool sb_IsSingleByte(uint32_t n_CodePage);
  // True when `c` starts a two-byte character in the page (false for single-byte pages).
  static bool sb_IsLeadByte(uint32_t n_CodePage, uint8_t c);

  // Appends the UTF-16 form of `n_Length` bytes (SIZE_MAX: up to the first 0
  // byte) to `o_Out`. False with error 87 pending for an unsupported page.
  static bool sb_ToUnicode(uint32_t n_CodePage, const char* qcc_Bytes, size_t n_Length, std::u16string& o_Out);
  // Appends the page's bytes for `n_Length` UTF-16 units (SIZE_MAX: up to the
  // first 0) to `o_Out`. *pb_UsedDefault (when given) tells whether some
  // character had no mapping. False with error 87 pending for an unsupported page.
  static bool sb_FromUnicode(uint32_t n_CodePage, const char16_t* qcu_Text, size_t n_Length, std::string& o_Out,
                             bool* pb_UsedDefault = nullptr);
};

// Windows code pages: 8-bit text to UTF-16 and back.
//
// Supported: the single-byte pages 437, 850, 852, 855, 857, 860-866, 869,
// 874, 1250-1258 and the double-byte pages 932, 936, 949, 950, plus 20127
// (US-ASCII), 28591 (ISO 8859-1), 65001 (UTF-8). Code page 0 stands for the
// system ANSI page (1252 unless set otherwise), 1 (CP_OEMCP) for the system
// OEM page (437 unless set otherwise).
//
// Mapping: conversion follows what Windows does for each page.
//   - Single-byte pages go through fixed tables generated from ICU and
//     patched where Windows differs (tools/gen-codepage-tables says where).
//     Every byte of 874 and 1250-1258 round-trips: a byte the page leaves
//     undefined maps to the C1 control of the same value in 0x80-0x9F, and
//     elsewhere to the Private Use character Windows gives it (e.g. 0xD2 in
//     1253 is U+F8FA). The OEM pages are ASCII below 0x80; a byte one leaves
//     undefined decodes to U+FFFD. Only exact inverses encode: no best-fit
//     (U+0100 is '?' in 1252, not 'A').
//   - Double-byte pages go through ICU's Windows-flavoured converters
//     (ibm-943_P15A-2003, windows-936-2000, windows-949-2000,
//     windows-950-2000). Lead bytes are 0x81-0x9F and 0xE0-0xFC in 932,
//     0x81-0xFE in the others.
//   - 65001 is standard UTF-8.
// Cost: single-byte pages and UTF-8 are one table look-up or a few tests per
// character; a double-byte conversion costs an ICU call plus one converter
// reset. A call sizes the output once for the worst case and trims it.
//
// Errors: an unsupported code page (or a null text with a non-zero length)
// makes the conversion fail with error 87 ("The parameter is incorrect.")
// pending; malformed input never fails: each invalid byte sequence becomes
// U+FFFD, and a character the page cannot hold (a lone surrogate included)
// becomes '?' with *pb_UsedDefault set. In UTF-8 a lone surrogate becomes
// U+FFFD's bytes and sets *pb_UsedDefault too.
//
// Thread-safety: every member may be called from any thread. ICU converters
// are kept per thread (opened on a thread's first double-byte conversion of a
// page, closed when the thread ends). Setting the system pages is atomic;
// conversions running at the time see the old page or the new one.
#pragma once

#include "Platform/Basis/Core/Export.h"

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
  // For tests and for the user's locale set-up. The page must be a supported
  // page other than 0 and 1; otherwise nothing changes and error 87 is pending.
  static void sv_SetSystemAnsi(uint32_t n_CodePage);
  static void sv_SetSystemOem(uint32_t n_CodePage);

  static bool sb_IsSupported(uint32_t n_CodePage);
  // True for pages where one byte is always one character.
  static bool sb_IsSingleByte(uint32_t n_CodePage);
  // True when `c` starts a two-byte character in the page (false for single-byte pages).
  static bool sb_IsLeadByte(uint32_t n_CodePage, uint8_t c);

  // Appends the UTF-16 form of `n_Length` bytes (SIZE_MAX, or any length
  // from 2^31 up: up to the first 0 byte; TextLengthInt.h) to `o_Out`. False with error 87 pending for an unsupported page.
  static bool sb_ToUnicode(uint32_t n_CodePage, const char* qcc_Bytes, size_t n_Length, std::u16string& o_Out);
  // Appends the page's bytes for `n_Length` UTF-16 units (SIZE_MAX, or any
  // length from 2^31 up: up to the first 0) to `o_Out`. *pb_UsedDefault (when given) tells whether some
  // character had no mapping. False with error 87 pending for an unsupported page.
  static bool sb_FromUnicode(uint32_t n_CodePage, const char16_t* qcu_Text, size_t n_Length, std::string& o_Out,
                             bool* pb_UsedDefault = nullptr);
};

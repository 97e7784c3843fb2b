// Internal layout of the checked-in locale tables (LocaleTables.cpp, written
// by tools/gen-locale-tables). Not part of the library's interface: use
// CT_LocaleInfo. The records are constant data; reading them is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qlx_locale
{
// Index of each value in a record's value array, in the order of LocaleFields.inc.
enum et_Field : uint16_t
{
#define QLX_LOCALE_TEXT(name, type) k_##name,
#define QLX_LOCALE_NUMBER(name, type) k_##name,
#define QLX_LOCALE_LIST(name) k_##name,
#include "Platform/Basis/Locale/LocaleFields.inc"
#undef QLX_LOCALE_TEXT
#undef QLX_LOCALE_NUMBER
#undef QLX_LOCALE_LIST
  k_FieldCount
};

struct st_LocaleRecord
{
  uint32_t n_LCID;        // language id, sort 0
  const char* qccz_Name;  // the RFC-style tag the values were taken from, e.g. "de-DE"
  uint16_t n_AnsiCodePage;
  uint16_t n_OemCodePage;
  uint8_t n_Charset;
  const char16_t* const* aqcuz_Values;  // k_FieldCount texts, never null
};

// Ascending by n_LCID.
extern const st_LocaleRecord sao_LocaleRecords[];
extern const size_t sn_LocaleRecordCount;
}  // namespace qlx_locale

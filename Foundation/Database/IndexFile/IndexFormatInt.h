// The bytes of a key index file (docs/formats/key-index-file.md): offsets of
// the header fields, the fixed values every file carries, and the sizes of
// pages and entries. Shared by the index's source files and its tests.
#pragma once

#include <cstdint>

namespace qlx_index
{
constexpr unsigned sn_HeaderSize = 256;
constexpr unsigned sn_PageSize = 0x4000;
constexpr unsigned sn_TableCapacity = 4000;
constexpr unsigned sn_MaxKey = 1024;
constexpr unsigned sn_FirstPage = sn_HeaderSize + 4 * sn_TableCapacity;  // 16256
constexpr unsigned sn_PageRoom = sn_PageSize - 4;                        // 16380 bytes of entries
constexpr uint32_t sn_Magic = 0xC3D4A1B2;
constexpr uint32_t sn_Version = 1;
// "MORVEX IndexFile", Ctrl-Z, NUL.
constexpr char sac_MagicText[] = "MORVEX IndexFile\x1A";
constexpr unsigned sn_MagicTextSize = sizeof sac_MagicText;  // 18, NUL included

// Header fields (32-bit little-endian).
constexpr unsigned sn_AtMagic = 32;
constexpr unsigned sn_AtVersion = 36;
constexpr unsigned sn_AtPageSize = 40;
constexpr unsigned sn_AtCapacity = 44;
constexpr unsigned sn_AtMaxKey = 48;
constexpr unsigned sn_AtKeySize = 52;
constexpr unsigned sn_AtKeyType = 56;
constexpr unsigned sn_AtDuplicates = 60;
constexpr unsigned sn_AtLocale = 64;
constexpr unsigned sn_AtCodePage = 68;
constexpr unsigned sn_AtPages = 72;
constexpr unsigned sn_AtChanges = 76;
constexpr unsigned sn_AtKeys = 80;
constexpr unsigned sn_AtFreeHead = 84;
constexpr unsigned sn_AtEnd = 88;
// The change mark: 0 while the file is whole, 1 while a key operation runs.
constexpr unsigned sn_AtMark = 92;
constexpr unsigned sn_AtZero = 96;  // zero up to the page table

// Entry units: the steps of the boundary scan of string pages.
constexpr unsigned sn_NarrowUnit = 4;
constexpr unsigned sn_WideUnit = 6;
// The longest entry of each kind (a key of 1024 bytes with its terminator).
constexpr unsigned sn_MaxNarrowEntry = 1028;  // 1023 bytes + 4, rounded up
constexpr unsigned sn_MaxWideEntry = 1032;    // 511 units: (1021 / 6) * 6 + 12
constexpr unsigned sn_MaxBinaryEntry = 1028;

// Entry length of a narrow key of n bytes and of a wide key of n units.
constexpr unsigned sn_NarrowEntry(unsigned n)
{
  return (n + 4 + 3) / 4 * 4;
}
constexpr unsigned sn_WideEntry(unsigned n)
{
  return n == 0 ? 6 : (2 * n - 1) / 6 * 6 + 12;
}
static_assert(sn_NarrowEntry(3) == 8 && sn_NarrowEntry(4) == 8 && sn_NarrowEntry(1023) == sn_MaxNarrowEntry);
static_assert(sn_WideEntry(1) == 12 && sn_WideEntry(3) == 12 && sn_WideEntry(4) == 18 &&
              sn_WideEntry(511) == sn_MaxWideEntry);
static_assert(sn_FirstPage == 16256);
}  // namespace qlx_index

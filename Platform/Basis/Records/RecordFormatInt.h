// The byte layout of a record file (docs/formats/record-file.md), shared by
// the record manager, its tests and its fuzz target. Not part of the
// library's interface: only code that reads or writes the bytes itself
// includes it.
//
// All integers are little-endian; the helpers below read and write them
// from byte arrays whatever the machine's order and alignment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace RecordFormat
{
// ---- File header, at offset 0
inline constexpr unsigned char sab_Magic[8] = {'Q', 'L', 'X', 'R', 'E', 'C', 0x1A, 0};
inline constexpr uint16_t sn_Version = 1;
inline constexpr unsigned sn_HeaderSize = 72;  // also the offset of the first entry

inline constexpr unsigned sn_OffMagic = 0;             // 8 bytes
inline constexpr unsigned sn_OffVersion = 8;           // u16
inline constexpr unsigned sn_OffReserved1 = 10;        // u16, 0
inline constexpr unsigned sn_OffRecordHeaderSize = 12; // u32
inline constexpr unsigned sn_OffBlockSize = 16;        // u32
inline constexpr unsigned sn_OffResourceMax = 20;      // u32
inline constexpr unsigned sn_OffNextId = 24;           // u32
inline constexpr unsigned sn_OffReserved2 = 28;        // u32, 0
inline constexpr unsigned sn_OffFileId = 32;           // u64
inline constexpr unsigned sn_OffChangeCounter = 40;    // u64
inline constexpr unsigned sn_OffLogEnd = 48;           // u64
inline constexpr unsigned sn_OffSnapshot = 56;         // u64, 0 = none
inline constexpr unsigned sn_OffHeaderCrc = 64;        // u32 over bytes 0..63
inline constexpr unsigned sn_OffReserved3 = 68;        // u32, 0
static_assert(sn_OffReserved3 + 4 == sn_HeaderSize);

// ---- Entries, from offset 72 to the log end, each starting on 8 bytes
inline constexpr unsigned sn_EntryHeaderSize = 16;
inline constexpr unsigned char sab_EntryMark[2] = {'Q', 'e'};
inline constexpr unsigned sn_OffEntryMark = 0;    // 2 bytes
inline constexpr unsigned sn_OffEntryKind = 2;    // u8
inline constexpr unsigned sn_OffEntryZero = 3;    // u8, 0
inline constexpr unsigned sn_OffEntryKey = 4;     // u32
inline constexpr unsigned sn_OffEntryLength = 8;  // u32, payload bytes
inline constexpr unsigned sn_OffEntryCrc = 12;    // u32 over bytes 0..11 and the payload
inline constexpr unsigned sn_Alignment = 8;       // padding after the payload is zero

enum et_Kind : uint8_t
{
  et_RecordPut = 1,
  et_RecordDelete = 2,
  et_ResourcePut = 3,
  et_ResourceDelete = 4,
  et_Snapshot = 5,
};

// Snapshot payload: u32 record count, u32 resource count, then per record and
// then per resource a u32 key and the u64 offset of its put entry.
inline constexpr unsigned sn_SnapshotHead = 8;
inline constexpr unsigned sn_SnapshotItem = 12;

inline constexpr uint64_t sn_Align(uint64_t n)
{
  return (n + sn_Alignment - 1) & ~uint64_t(sn_Alignment - 1);
}
inline constexpr uint64_t sn_EntrySize(uint32_t n_Payload)
{
  return sn_Align(uint64_t(sn_EntryHeaderSize) + n_Payload);
}

// ---- Little-endian access
inline uint16_t sn_Get16(const unsigned char* pb)
{
  return static_cast<uint16_t>(pb[0] | pb[1] << 8);
}
inline uint32_t sn_Get32(const unsigned char* pb)
{
  return uint32_t(pb[0]) | uint32_t(pb[1]) << 8 | uint32_t(pb[2]) << 16 | uint32_t(pb[3]) << 24;
}
inline uint64_t sn_Get64(const unsigned char* pb)
{
  return uint64_t(sn_Get32(pb)) | uint64_t(sn_Get32(pb + 4)) << 32;
}
inline void sv_Put16(unsigned char* pb, uint16_t n)
{
  pb[0] = static_cast<unsigned char>(n);
  pb[1] = static_cast<unsigned char>(n >> 8);
}
inline void sv_Put32(unsigned char* pb, uint32_t n)
{
  for (int i = 0; i < 4; ++i)
    pb[i] = static_cast<unsigned char>(n >> (8 * i));
}
inline void sv_Put64(unsigned char* pb, uint64_t n)
{
  sv_Put32(pb, static_cast<uint32_t>(n));
  sv_Put32(pb + 4, static_cast<uint32_t>(n >> 32));
}

}  // namespace RecordFormat

// The byte layout of a record file (docs/formats/record-file.md), shared by
// the record manager, its tests and its fuzz target. Not part of the
// library's interface: only code that reads or writes the bytes itself
// includes it.
//
// All integers are little-endian, read and written with the helpers of
// Core/LittleEndian.h.
#pragma once

#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace RecordFormat
{
// ---- File header, at offset 0
inline constexpr unsigned char sab_Magic[8] = {'Q', 'L', 'X', 'R', 'E', 'C', 0x1A, 0};
inline constexpr uint16_t sn_Version = 1;
inline constexpr unsigned sn_HeaderSize = 72;  // also the offset of the first entry

inline constexpr unsigned sn_OffMagic = 0;              // 8 bytes
inline constexpr unsigned sn_OffVersion = 8;            // u16
inline constexpr unsigned sn_OffReserved1 = 10;         // u16, 0
inline constexpr unsigned sn_OffRecordHeaderSize = 12;  // u32
inline constexpr unsigned sn_OffBlockSize = 16;         // u32
inline constexpr unsigned sn_OffResourceMax = 20;       // u32
inline constexpr unsigned sn_OffNextId = 24;            // u32
inline constexpr unsigned sn_OffReserved2 = 28;         // u32, 0
inline constexpr unsigned sn_OffFileId = 32;            // u64
inline constexpr unsigned sn_OffChangeCounter = 40;     // u64
inline constexpr unsigned sn_OffLogEnd = 48;            // u64
inline constexpr unsigned sn_OffSnapshot = 56;          // u64, 0 = none
inline constexpr unsigned sn_OffHeaderCrc = 64;         // u32 over bytes 0..63
inline constexpr unsigned sn_OffReserved3 = 68;         // u32, 0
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
// The longest payload: its entry, padding included, stays below 2^32 bytes.
inline constexpr uint32_t sn_MaxPayload = 0xFFFFFFFFu - sn_EntryHeaderSize - sn_Alignment;
// A payload longer than this is checked chunk by chunk before the memory
// for it is taken (a damaged length must not make the reader allocate it).
inline constexpr unsigned sn_CheckChunk = 64 * 1024;
// An entry rewritten in place lies inside one such block of the file: the
// unit a device writes whole.
inline constexpr unsigned sn_Sector = 512;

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

// The file id once an entry is committed after the id n_Id: a mix of n_Id
// with the entry's kind, key and length and, for every kind but a
// resource's, its checksum (a resource may be rewritten in place, which
// keeps the header). So the id changes with every commit, and a reader that
// replays the entries after the log end it last saw ends on the header's id
// exactly when the file grew from the one it saw; a file put back from a
// copy, or made anew, does not. Never 0.
inline uint64_t sn_ChainFileId(uint64_t n_Id, uint8_t n_Kind, uint32_t n_Key, uint32_t n_Length, uint32_t n_Crc)
{
  const auto n_Mix = [](uint64_t n) {  // splitmix64's finaliser
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9u;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBu;
    return n ^ (n >> 31);
  };
  const bool b_Resource = n_Kind == et_ResourcePut || n_Kind == et_ResourceDelete;
  uint64_t n = n_Mix(n_Id ^ (uint64_t(n_Key) << 32 | n_Length));
  n = n_Mix(n ^ (uint64_t(n_Kind) << 32 | (b_Resource ? 0u : n_Crc)));
  return n != 0 ? n : 1;
}

// ---- Checks of an entry, one set for every reader of entries

// Whether an entry may start at n_Offset of a log that ends at n_Limit.
inline bool sb_EntryPlaceSound(uint64_t n_Offset, uint64_t n_Limit)
{
  return n_Offset % sn_Alignment == 0 && n_Offset >= sn_HeaderSize && n_Limit >= n_Offset &&
         n_Limit - n_Offset >= sn_EntryHeaderSize;
}

struct st_EntryHead
{
  uint8_t n_Kind = 0;
  uint32_t n_Key = 0;
  uint32_t n_Length = 0;  // payload bytes
  uint32_t n_Padded = 0;  // payload and padding: the bytes after the head
  uint32_t n_Crc = 0;     // the checksum of the head's bytes 0..11, to go on over the payload
  uint32_t n_StoredCrc = 0;
};

// Reads the head (sn_EntryHeaderSize bytes at pb) of an entry placed
// soundly at n_Offset; false when its mark, kind or zero byte is wrong, or
// its payload would pass n_Limit or the longest payload.
inline bool sb_ReadEntryHead(const unsigned char* pb, uint64_t n_Offset, uint64_t n_Limit, st_EntryHead* pso)
{
  pso->n_Kind = pb[sn_OffEntryKind];
  pso->n_Length = n_ReadU32(pb + sn_OffEntryLength);
  if (pb[sn_OffEntryMark] != sab_EntryMark[0] || pb[sn_OffEntryMark + 1] != sab_EntryMark[1] ||
      pso->n_Kind < et_RecordPut || pso->n_Kind > et_Snapshot || pb[sn_OffEntryZero] != 0 ||
      pso->n_Length > sn_MaxPayload || sn_EntrySize(pso->n_Length) > n_Limit - n_Offset)
    return false;
  pso->n_Key = n_ReadU32(pb + sn_OffEntryKey);
  pso->n_Padded = static_cast<uint32_t>(sn_EntrySize(pso->n_Length) - sn_EntryHeaderSize);
  pso->n_Crc = sn_Crc32(0, pb, sn_OffEntryCrc);
  pso->n_StoredCrc = n_ReadU32(pb + sn_OffEntryCrc);
  return true;
}

// Bytes n_From .. n_From + n_Count of an entry's padded payload (at pb):
// the payload's go on into *pn_Crc; false when the padding among them is
// not zero.
inline bool sb_PaddedPayloadSound(const unsigned char* pb, unsigned n_From, unsigned n_Count, const st_EntryHead& so,
                                  uint32_t* pn_Crc)
{
  const unsigned n_Payload = n_From < so.n_Length ? std::min(n_Count, so.n_Length - n_From) : 0;
  *pn_Crc = sn_Crc32(*pn_Crc, pb, n_Payload);
  return std::all_of(pb + n_Payload, pb + n_Count, [](unsigned char b) { return b == 0; });
}

}  // namespace RecordFormat

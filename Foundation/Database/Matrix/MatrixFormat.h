// Byte layout of the fuzzy index's file pair: the data file (mdf) with its
// header, user block, column directory and block space of posting lists,
// and the table file (mtf) of row records. docs/formats/matrix-files.md
// describes the format whole, with worked examples; this header pins the
// numbers the code uses. Every integer is little-endian and every offset is
// a byte offset from the start of its file.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the matrix files are read in place as little-endian");

namespace MatrixFormat
{
constexpr uint32_t sn_Magic = 0xFAB1ECAB;
constexpr char sac_Letters[4] = {'S', 'I', 'G', 'N'};
// Version 2: every row record of the table file ends in a check of its
// own (sn_RowCheck). Versions 0 and 1 have no row checks and are still
// read; their rows stay unchecked until a rebuild writes version 2.
constexpr uint32_t sn_Version = 2;
constexpr uint32_t sn_FirstCheckedVersion = 2;
// The fixed line in the header's signature field (readers ignore it).
constexpr char sac_Signature[] = "Quelix fuzzy index matrix file";

constexpr uint32_t sn_PageSize = 2048;
constexpr uint32_t sn_HeaderSize = 196;
// A change of the pair in progress: a u32 in the header page's zero area, 0
// when the pair is whole. Set on the disk before the first changed byte of
// either file can reach it, cleared after the last one did.
constexpr uint32_t sn_ChangeMarkOffset = 196;
constexpr uint32_t sn_UserBlockOffset = 2048;
constexpr uint32_t sn_UserBlockSize = 2048;
constexpr uint32_t sn_DirectoryOffset = 4096;
constexpr unsigned sn_SlotCount = 30;
constexpr unsigned sn_EndSlot = 11;    // slot 11: end of the block space
constexpr unsigned sn_FreeSlots = 11;  // slots 0 to 10: one free block of 2^k bytes each
// Every offset of the pair lies below 2^31.
constexpr uint64_t sn_OffsetLimit = uint64_t(1) << 31;

struct st_Header
{
  uint32_t n_Magic;
  char ac_Letters[4];
  uint32_t n_Version;
  char ac_Signature[40];  // blank-filled, no terminator
  uint32_t n_Columns;
  uint32_t n_RowRecordSize;   // R: the smallest power of two >= U + 8 (>= U + 4 before version 2)
  uint32_t n_UserRecordSize;  // U
  uint32_t n_Rows;            // highest row handed out; rows count from 1
  uint32_t n_StampLow;
  uint32_t n_StampHigh;
  uint32_t an_Slots[sn_SlotCount];
};
static_assert(sizeof(st_Header) == sn_HeaderSize);
static_assert(offsetof(st_Header, n_Columns) == 52);
static_assert(offsetof(st_Header, n_StampLow) == 68);
static_assert(offsetof(st_Header, an_Slots) == 76);

// Start of the block space: the first multiple of 2048 at or after the end
// of the column directory (4096 for no columns, 6144 for 1 to 512).
constexpr uint64_t sn_BlockSpaceStart(uint64_t n_Columns)
{
  return (sn_DirectoryOffset + 4 * n_Columns + sn_PageSize - 1) / sn_PageSize * sn_PageSize;
}
static_assert(sn_BlockSpaceStart(0) == 4096 && sn_BlockSpaceStart(512) == 6144 && sn_BlockSpaceStart(513) == 8192);

// The end of what a data file of n_DataSize bytes holds of a block space
// that ends at n_SpaceEnd (slot 11): past it every byte reads as zero, so a
// column there has no list and a block there ends its chain. A reader's
// walks stop there, bounded by the file's size whatever the header says.
constexpr uint64_t sn_DataEnd(uint64_t n_SpaceEnd, uint64_t n_DataSize)
{
  const uint64_t n_Data = (n_DataSize + sn_PageSize - 1) / sn_PageSize * sn_PageSize;
  return n_SpaceEnd < n_Data ? n_SpaceEnd : n_Data;
}

// The most links a chain of n_BlockBytes blocks may follow: one per block
// up to the data's end, and one to a block past it (whose zero link ends
// the chain). A longer chain has a cycle.
constexpr uint64_t sn_MaxLinks(uint64_t n_SpaceStart, uint64_t n_DataEnd, uint32_t n_BlockBytes)
{
  return (n_DataEnd > n_SpaceStart ? (n_DataEnd - n_SpaceStart) / n_BlockBytes : 0) + 1;
}

// R for a user-record size U: room for the weight sum, the user record
// and, from version 2 on, the row check.
constexpr uint64_t sn_RowRecordSize(uint64_t n_UserRecordSize, uint32_t n_Version)
{
  return std::bit_ceil(n_UserRecordSize + (n_Version >= sn_FirstCheckedVersion ? 8 : 4));
}
static_assert(sn_RowRecordSize(8, 2) == 16 && sn_RowRecordSize(8, 1) == 16 && sn_RowRecordSize(4, 2) == 16 &&
              sn_RowRecordSize(4, 1) == 8 && sn_RowRecordSize(0, 2) == 8);

// The row check, in the last 4 bytes of a version-2 row record: the CRC-32
// (Crc32.h) of the row number (u32) followed by the record's first R - 4
// bytes. The row number in it makes a record that landed in the wrong place
// fail as well as a changed one; a zeroed record fails too.
constexpr uint32_t sn_RowCheckSize = 4;

// The header of a posting list, in its first block.
constexpr uint32_t sn_ListLink = 0;        // u32, in every block: next block, 0 in the last
constexpr uint32_t sn_ListAppendBase = 4;  // u32
constexpr uint32_t sn_ListAppendAt = 8;    // u32: block offset OR byte index in the block
constexpr uint32_t sn_ListCount = 12;      // u32: live postings
constexpr uint32_t sn_ListBlockCode = 16;  // u8: log2 of the block size in bits, 8 to 14
constexpr uint32_t sn_ListBitIndex = 17;   // u8: bit of the append position in its byte, 0 to 7
constexpr uint32_t sn_ListWidth = 18;      // u8: code width, 2 to 16
constexpr uint32_t sn_ListHeaderSize = 19;
constexpr unsigned sn_FirstCodeBit = 152;  // the code stream of a first block
constexpr unsigned sn_NextCodeBit = 32;    // the code stream of any other block
constexpr unsigned sn_MinBlockCode = 8, sn_MaxBlockCode = 14;
constexpr unsigned sn_MinWidth = 2, sn_MaxWidth = 16;
// A new list: 256-byte blocks, width 8.
constexpr unsigned sn_NewListBlockCode = 11;
constexpr unsigned sn_NewListWidth = 8;
}  // namespace MatrixFormat

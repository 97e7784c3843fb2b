#include "Platform/Basis/Records/RecordManager.h"

#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Records/RecordFormatInt.h"

#include "Platform/Basis/tests/FileTestFolder.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocation hook (declared here: not every
// compiler ships the header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace
{
using RecordManager = FileTestFolder;

// Bytes for a call that takes a const CT_Buffer*.
struct st_Bytes
{
  explicit st_Bytes(const std::string& o_Bytes) : o(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size())) {}
  operator const CT_Buffer*() const { return &o; }
  CT_Buffer o;
};
st_Bytes o_Buf(const std::string& o_Bytes)
{
  return st_Bytes(o_Bytes);
}
std::string o_Str(const CT_Buffer& o)
{
  return std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
}
std::string o_Record(CT_RecordManager& o_File, unsigned n_Id)
{
  CT_Buffer o;
  o_File.v_GetRecord(n_Id, &o);
  return o_Str(o);
}

// The file of docs/formats/record-file.md's example: header size 4, block
// size 64, at most 8 resources; records 1 "ABCDEFGHIJ" and 2 "xy", resource
// 0x40001 "R"; file id 0x0123456789ABCDEF.
const unsigned char sab_Golden[] = {
  // header
  'Q',
  'L',
  'X',
  'R',
  'E',
  'C',
  0x1A,
  0x00,
  0x01,
  0x00,
  0x00,
  0x00,
  0x04,
  0x00,
  0x00,
  0x00,  //
  0x40,
  0x00,
  0x00,
  0x00,
  0x08,
  0x00,
  0x00,
  0x00,
  0x03,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,  //
  0xEF,
  0xCD,
  0xAB,
  0x89,
  0x67,
  0x45,
  0x23,
  0x01,
  0x03,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,  //
  0x98,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,
  0x00,  //
  0x61,
  0x07,
  0x88,
  0xA6,
  0x00,
  0x00,
  0x00,
  0x00,
  // record 1 at 72
  'Q',
  'e',
  0x01,
  0x00,
  0x01,
  0x00,
  0x00,
  0x00,
  0x0A,
  0x00,
  0x00,
  0x00,
  0xE5,
  0x01,
  0x24,
  0xBB,  //
  'A',
  'B',
  'C',
  'D',
  'E',
  'F',
  'G',
  'H',
  'I',
  'J',
  0,
  0,
  0,
  0,
  0,
  0,
  // record 2 at 104
  'Q',
  'e',
  0x01,
  0x00,
  0x02,
  0x00,
  0x00,
  0x00,
  0x02,
  0x00,
  0x00,
  0x00,
  0x5E,
  0x3D,
  0xC4,
  0x64,  //
  'x',
  'y',
  0,
  0,
  0,
  0,
  0,
  0,
  // resource 0x40001 at 128; the log ends at 152
  'Q',
  'e',
  0x03,
  0x00,
  0x01,
  0x00,
  0x04,
  0x00,
  0x01,
  0x00,
  0x00,
  0x00,
  0x57,
  0xFC,
  0x4A,
  0xA9,  //
  'R',
  0,
  0,
  0,
  0,
  0,
  0,
  0,
};

TEST_F(RecordManager, WritesAndReadsTheDocumentedBytes)
{
  const std::string o_Golden(reinterpret_cast<const char*>(sab_Golden), sizeof sab_Golden);
  {
    CT_RecordManager o_File(o_Path("new.tmq").c_str());
    o_File.v_Create(4, 64, 8);
    EXPECT_EQ(o_File.n_AddRecord(o_Buf("ABCDEFGHIJ")), 1u);
    EXPECT_EQ(o_File.n_AddRecord(o_Buf("xy")), 2u);
    o_File.v_AddResource(0x40001, o_Buf("R"));
    o_File.v_Close();
    ASSERT_FALSE(sb_Pending());
  }
  // The file id is random and the header's checksum covers it.
  std::string o_Written = so_ReadFile(o_Path("new.tmq"));
  ASSERT_EQ(o_Written.size(), o_Golden.size());
  for (unsigned n = 0; n < o_Golden.size(); ++n)
  {
    if ((n < 32 || n >= 40) && (n < 64 || n >= 68))
    {
      EXPECT_EQ(static_cast<unsigned char>(o_Written[n]), sab_Golden[n]) << "byte " << n;
    }
  }

  sv_WriteFile(o_Path("golden.tmq"), o_Golden);
  CT_RecordManager o_File(o_Path("golden.tmq").c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  ASSERT_FALSE(sb_Pending());
  EXPECT_FALSE(o_File.b_IsDamaged());
  EXPECT_EQ(o_File.n_GetRecordHeaderSize(), 4u);
  EXPECT_EQ(o_File.n_GetBlockSize(), 64u);
  EXPECT_EQ(o_File.n_GetResourceMaxCount(), 8u);
  EXPECT_EQ(o_File.n_GetRecordCount(), 2u);
  EXPECT_EQ(o_File.n_GetResourceCount(), 1u);
  EXPECT_EQ(o_Record(o_File, 1), "ABCDEFGHIJ");
  EXPECT_EQ(o_Record(o_File, 2), "xy");
  CT_Buffer o;
  o_File.v_GetResource(0x40001, &o);
  EXPECT_EQ(o_Str(o), "R");
  EXPECT_FALSE(sb_Pending());
}

// Every byte of the golden file matters: changing any one of them is either
// refused (31050 for the magic) or found as damage, and never gives other
// contents. A bent header (its version among them) leaves every record to
// the robust walk a salvage makes.
TEST_F(RecordManager, EveryChangedByteIsRefused)
{
  for (unsigned n = 0; n < sizeof sab_Golden; ++n)
  {
    std::string o_Bytes(reinterpret_cast<const char*>(sab_Golden), sizeof sab_Golden);
    o_Bytes[n] = static_cast<char>(o_Bytes[n] ^ 0x10);
    sv_WriteFile(o_Path("bent.tmq"), o_Bytes);
    CT_RecordManager o_File(o_Path("bent.tmq").c_str());
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    if (sb_Pending())
    {
      EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorNotRecordFile) << "byte " << n;
      EXPECT_FALSE(o_File.b_IsOpen());
      EXPECT_LT(n, 8u);
      sv_Clear();
      continue;
    }
    if (n < RecordFormat::sn_HeaderSize)
    {
      CT_Buffer o;
      EXPECT_EQ(o_File.n_GetNextRecordRobust(0, &o), 1u) << "byte " << n;
      EXPECT_EQ(o_Str(o), "ABCDEFGHIJ") << "byte " << n;
      EXPECT_EQ(o_File.n_GetNextRecordRobust(1, &o), 2u) << "byte " << n;
      sv_Clear();
    }
    CT_Buffer o1, o2, oR;
    o_File.v_GetRecord(1, &o1);
    const uint32_t n_Code1 = sn_Code();
    sv_Clear();
    o_File.v_GetRecord(2, &o2);
    const uint32_t n_Code2 = sn_Code();
    sv_Clear();
    o_File.v_GetResource(0x40001, &oR);
    const uint32_t n_CodeR = sn_Code();
    sv_Clear();
    const bool b_AllSound = n_Code1 == 0 && n_Code2 == 0 && n_CodeR == 0;
    EXPECT_FALSE(b_AllSound) << "byte " << n;
    for (uint32_t n_Code : {n_Code1, n_Code2, n_CodeR})
      EXPECT_TRUE(n_Code == 0 || n_Code == CT_RecordManager::sn_ErrorDamaged ||
                  n_Code == CT_RecordManager::sn_ErrorNoRecord)
        << "byte " << n << " code " << n_Code;
    EXPECT_EQ(o_Str(o1), n_Code1 == 0 ? "ABCDEFGHIJ" : "") << "byte " << n;
    EXPECT_EQ(o_Str(o2), n_Code2 == 0 ? "xy" : "") << "byte " << n;
    EXPECT_EQ(o_Str(oR), n_CodeR == 0 ? "R" : "") << "byte " << n;
  }
}

TEST_F(RecordManager, RefusesWhatItCannotServe)
{
  sv_WriteFile(o_Path("text.tmq"), "just some text that is long enough to be a header of a record file....");
  CT_RecordManager o_Text(o_Path("text.tmq").c_str());
  o_Text.v_Open(CT_RecordManager::et_ModeRead, 1);
  EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorNotRecordFile);
  EXPECT_NE(std::u16string(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage()).find(o_Path16("text.tmq")),
            std::u16string::npos);
  EXPECT_FALSE(o_Text.b_IsOpen());
  sv_Clear();

  // A newer version, told by a sound header.
  {
    using namespace RecordFormat;
    std::string o_Bytes(reinterpret_cast<const char*>(sab_Golden), sizeof sab_Golden);
    auto* pb = reinterpret_cast<unsigned char*>(o_Bytes.data());
    pb[sn_OffVersion] = sn_Version + 1;
    const uint32_t n_Crc = sn_Crc32(0, pb, sn_OffHeaderCrc);
    std::memcpy(pb + sn_OffHeaderCrc, &n_Crc, 4);
    sv_WriteFile(o_Path("newer.tmq"), o_Bytes);
    CT_RecordManager o_Newer(o_Path("newer.tmq").c_str());
    o_Newer.v_Open(CT_RecordManager::et_ModeRead, 1);
    EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorNotRecordFile);
    EXPECT_FALSE(o_Newer.b_IsOpen());
    sv_Clear();
  }

  CT_RecordManager o_File(o_Path("tm.tmq").c_str());
  o_File.v_Create(4, 64, 2);
  const unsigned n_Id = o_File.n_AddRecord(o_Buf("0123456789"));
  struct st_Case
  {
    const char* qccz_What;
    std::function<void()> pf_Do;
    uint32_t n_Code;
  };
  const st_Case aso_Cases[] = {
    {"no such record", [&] { o_Record(o_File, n_Id + 1); }, CT_RecordManager::sn_ErrorNoRecord},
    {"record 0", [&] { o_Record(o_File, 0); }, CT_RecordManager::sn_ErrorNoRecord},
    {"update of a missing record", [&] { o_File.v_UpdateRecord(7, o_Buf("x")); }, CT_RecordManager::sn_ErrorNoRecord},
    {"missing resource",
     [&] {
       CT_Buffer o;
       o_File.v_GetResource(5, &o);
     },
     CT_RecordManager::sn_ErrorNoRecord},
    {"header update shorter than the header", [&] { o_File.v_UpdateRecordHeader(n_Id, o_Buf("ab")); }, 87},
    {"a third resource",
     [&] {
       o_File.v_AddResource(1, o_Buf("a"));
       o_File.v_AddResource(0xFFFFFFFF, o_Buf("b"));
       o_File.v_AddResource(1, o_Buf("c"));  // replacing needs no room
       o_File.v_AddResource(3, o_Buf("d"));
     },
     87},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    sv_Clear();
    so_Case.pf_Do();
    EXPECT_EQ(sn_Code(), so_Case.n_Code) << so_Case.qccz_What;
  }
  sv_Clear();
  o_File.v_UpdateRecordHeader(n_Id, o_Buf("ABCDEFG"));
  EXPECT_EQ(o_Record(o_File, n_Id), "ABCD456789");
  o_File.v_Close();

  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  o_File.v_DeleteRecord(n_Id);
  EXPECT_EQ(sn_Code(), 5u);  // read-only open
  sv_Clear();
  EXPECT_EQ(o_Record(o_File, n_Id), "ABCD456789");
  CT_Buffer o;
  o_File.v_GetResource(1, &o);
  EXPECT_EQ(o_Str(o), "c");
  EXPECT_FALSE(sb_Pending());
}

// A header whose next id claims more records than its log has entries is
// damaged, so that a sound-looking entry with an id near 2^32 cannot make
// the table of ids that large; the robust walk still finds the records.
TEST_F(RecordManager, IdsBeyondTheLogAreDamage)
{
  using namespace RecordFormat;
  std::string o_Bytes(reinterpret_cast<const char*>(sab_Golden), sizeof sab_Golden);
  unsigned char* pb = reinterpret_cast<unsigned char*>(o_Bytes.data());
  v_WriteU32(pb + sn_OffNextId, 0xFFFFFFF0u);
  v_WriteU32(pb + sn_OffHeaderCrc, sn_Crc32(0, pb, sn_OffHeaderCrc));
  unsigned char* pb_Record2 = pb + 104;
  v_WriteU32(pb_Record2 + sn_OffEntryKey, 0xFFFFFF00u);
  v_WriteU32(pb_Record2 + sn_OffEntryCrc,
             sn_Crc32(sn_Crc32(0, pb_Record2, sn_OffEntryCrc), pb_Record2 + sn_EntryHeaderSize, 2));
  sv_WriteFile(o_Path("far.tmq"), o_Bytes);
  CT_RecordManager o_File(o_Path("far.tmq").c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  EXPECT_FALSE(sb_Pending());
  EXPECT_TRUE(o_File.b_IsDamaged());
  EXPECT_EQ(o_Record(o_File, 1), "");
  EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
  sv_Clear();
  CT_Buffer o;
  EXPECT_EQ(o_File.n_GetNextRecordRobust(0, &o), 1u);
  EXPECT_EQ(o_File.n_GetNextRecordRobust(1, &o), 0xFFFFFF00u);
  EXPECT_EQ(o_Str(o), "xy");
}

// A header may name a next id near 2^28 when the log is long enough to
// hold that many entries, which a sparse file makes cheap: the table of
// ids is sized from the entries the file really holds, so a snapshot that
// names one record with such an id costs a few bytes, not 2 GiB.
TEST_F(RecordManager, ASparseFileWithAHugeNextIdCostsWhatItHolds)
{
  using namespace RecordFormat;
  const uint32_t n_Id = 0x0FFFFFFFu;
  std::string o_Bytes(reinterpret_cast<const char*>(sab_Golden), 128);  // header, record 1, record 2
  unsigned char* pb = reinterpret_cast<unsigned char*>(o_Bytes.data());
  // Record 2 becomes the record with the huge id.
  v_WriteU32(pb + 104 + sn_OffEntryKey, n_Id);
  v_WriteU32(pb + 104 + sn_OffEntryCrc,
             sn_Crc32(sn_Crc32(0, pb + 104, sn_OffEntryCrc), pb + 104 + sn_EntryHeaderSize, 2));
  // Far behind, past a hole as long as the ids need, a snapshot of it.
  const uint64_t n_Snapshot = sn_HeaderSize + uint64_t(sn_EntryHeaderSize) * n_Id;
  std::string o_Entry(sn_EntryHeaderSize + sn_SnapshotHead + sn_SnapshotItem, '\0');
  unsigned char* pb_Entry = reinterpret_cast<unsigned char*>(o_Entry.data());
  pb_Entry[0] = 'Q';
  pb_Entry[1] = 'e';
  pb_Entry[sn_OffEntryKind] = et_Snapshot;
  v_WriteU32(pb_Entry + sn_OffEntryLength, sn_SnapshotHead + sn_SnapshotItem);
  v_WriteU32(pb_Entry + sn_EntryHeaderSize, 1);  // one record, no resource
  v_WriteU32(pb_Entry + sn_EntryHeaderSize + sn_SnapshotHead, n_Id);
  v_WriteU64(pb_Entry + sn_EntryHeaderSize + sn_SnapshotHead + 4, 104);
  v_WriteU32(pb_Entry + sn_OffEntryCrc, sn_Crc32(sn_Crc32(0, pb_Entry, sn_OffEntryCrc), pb_Entry + sn_EntryHeaderSize,
                                                 sn_SnapshotHead + sn_SnapshotItem));
  o_Entry.resize(sn_EntrySize(sn_SnapshotHead + sn_SnapshotItem), '\0');
  const uint64_t n_LogEnd = n_Snapshot + o_Entry.size();
  v_WriteU32(pb + sn_OffNextId, n_Id + 1);
  v_WriteU64(pb + sn_OffLogEnd, n_LogEnd);
  v_WriteU64(pb + sn_OffSnapshot, n_Snapshot);
  v_WriteU32(pb + sn_OffHeaderCrc, sn_Crc32(0, pb, sn_OffHeaderCrc));
  const std::string o_Name = o_Path("sparse.tmq");
  sv_WriteFile(o_Name, o_Bytes);
  ASSERT_EQ(::truncate(o_Name.c_str(), static_cast<off_t>(n_Snapshot)), 0);
  {
    std::FILE* pso = std::fopen(o_Name.c_str(), "ab");
    ASSERT_NE(pso, nullptr);
    ASSERT_EQ(std::fwrite(o_Entry.data(), 1, o_Entry.size(), pso), o_Entry.size());
    std::fclose(pso);
  }

  CT_RecordManager o_File(o_Name.c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  ASSERT_FALSE(sb_Pending());
  EXPECT_FALSE(o_File.b_IsDamaged());
  EXPECT_EQ(o_Record(o_File, n_Id), "xy");
  CT_Buffer o;
  EXPECT_EQ(o_File.n_GetNextRecord(0, &o), n_Id);
  EXPECT_LT(o_File.n_GetTableBytes(), 4096u);
  o_File.v_Close();
  std::remove(o_Name.c_str());
}

// An entry whose payload length no writer makes (its padded size past
// 2^32) is damage, read in a log long enough to hold it: a sparse file of
// a little over 4 GiB, so that the bounds by the file do not refuse it first.
TEST_F(RecordManager, EntryLengthNearTwoToThe32IsDamage)
{
  using namespace RecordFormat;
  for (const uint32_t n_Length : {0xFFFFFFFFu, 0xFFFFFFF9u})
  {
    std::string o_Bytes(reinterpret_cast<const char*>(sab_Golden), sizeof sab_Golden);
    unsigned char* pb = reinterpret_cast<unsigned char*>(o_Bytes.data());
    const uint64_t n_LogEnd = sn_HeaderSize + sn_EntrySize(n_Length);
    v_WriteU64(pb + sn_OffLogEnd, n_LogEnd);
    v_WriteU32(pb + sn_OffHeaderCrc, sn_Crc32(0, pb, sn_OffHeaderCrc));
    v_WriteU32(pb + sn_HeaderSize + sn_OffEntryLength, n_Length);
    const std::string o_Name = o_Path("long.tmq");
    sv_WriteFile(o_Name, o_Bytes);
    ASSERT_EQ(::truncate(o_Name.c_str(), static_cast<off_t>(n_LogEnd)), 0);
    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    EXPECT_FALSE(sb_Pending()) << n_Length;
    EXPECT_TRUE(o_File.b_IsDamaged()) << n_Length;
    o_File.v_Close();
    std::remove(o_Name.c_str());
  }
}

// Payloads around the size that is checked in pieces before it is read
// whole: sound ones come back byte for byte; one changed byte anywhere in
// a long one (first piece, a later piece, the last byte, the padding)
// makes its read fail as damage.
TEST_F(RecordManager, LongPayloadsAreCheckedInPieces)
{
  using namespace RecordFormat;
  std::mt19937 o_Random(56);
  for (const unsigned n_Size : {sn_CheckChunk, sn_CheckChunk + 1, sn_CheckChunk * 3 + 5})
  {
    std::string o_Payload(n_Size, '\0');
    for (char& c : o_Payload)
      c = static_cast<char>(o_Random());
    const std::string o_Name = o_Path("long" + std::to_string(n_Size) + ".tmq");
    {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Create(4, 64, 8);
      ASSERT_EQ(o_File.n_AddRecord(o_Buf(o_Payload)), 1u);
      o_File.v_Close();
    }
    {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
      EXPECT_EQ(o_Record(o_File, 1), o_Payload) << n_Size;
      ASSERT_FALSE(sb_Pending()) << n_Size;
    }
    const std::string o_Sound = so_ReadFile(o_Name);
    const size_t n_Payload = sn_HeaderSize + sn_EntryHeaderSize;
    for (const size_t n_At :
         {n_Payload, n_Payload + n_Size / 2, n_Payload + n_Size - 1, n_Payload + sn_Align(n_Size) - 1})
    {
      std::string o_Bytes = o_Sound;
      o_Bytes[n_At] = static_cast<char>(o_Bytes[n_At] ^ 0x10);
      sv_WriteFile(o_Name, o_Bytes);
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
      EXPECT_EQ(o_Record(o_File, 1), "") << n_Size << " at " << n_At;
      EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged) << n_Size << " at " << n_At;
      sv_Clear();
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
// The largest block asked of the allocator while the hook is armed.
std::atomic<bool> sb_Watching{false};
std::atomic<size_t> sn_LargestBlock{0};
void sv_OnMalloc(const volatile void*, size_t n_Size)
{
  if (sb_Watching.load(std::memory_order_relaxed))
  {
    size_t n_Seen = sn_LargestBlock.load(std::memory_order_relaxed);
    while (n_Size > n_Seen && !sn_LargestBlock.compare_exchange_weak(n_Seen, n_Size))
    {
    }
  }
}
void sv_OnFree(const volatile void*) {}
#endif

// A damaged length field that names 64 MiB, in a log long enough to hold
// them (a sparse file): the open finds the damage without asking for the
// 64 MiB, as the checksum is checked before the payload's memory is taken.
TEST_F(RecordManager, DamagedLengthCostsNoAllocationOfIt)
{
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocation is watched through the sanitizer's malloc hook";
#else
  using namespace RecordFormat;
  static const bool sb_Hooked = __sanitizer_install_malloc_and_free_hooks(sv_OnMalloc, sv_OnFree) != 0;
  ASSERT_TRUE(sb_Hooked);
  const uint32_t n_Length = 64u << 20;
  std::string o_Bytes(reinterpret_cast<const char*>(sab_Golden), sizeof sab_Golden);
  unsigned char* pb = reinterpret_cast<unsigned char*>(o_Bytes.data());
  const uint64_t n_LogEnd = 104 + sn_EntrySize(n_Length);
  v_WriteU64(pb + sn_OffLogEnd, n_LogEnd);
  v_WriteU32(pb + sn_OffHeaderCrc, sn_Crc32(0, pb, sn_OffHeaderCrc));
  v_WriteU32(pb + 104 + sn_OffEntryLength, n_Length);  // record 2 at 104
  const std::string o_Name = o_Path("wide.tmq");
  sv_WriteFile(o_Name, o_Bytes);
  ASSERT_EQ(::truncate(o_Name.c_str(), static_cast<off_t>(n_LogEnd)), 0);
  CT_RecordManager o_File(o_Name.c_str());
  sn_LargestBlock = 0;
  sb_Watching = true;
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  sb_Watching = false;
  EXPECT_FALSE(sb_Pending());
  EXPECT_TRUE(o_File.b_IsDamaged());
  EXPECT_LT(sn_LargestBlock.load(), size_t{1} << 20);
  o_File.v_Close();
  std::remove(o_Name.c_str());
#endif
}

// A writer that wrote much and closes the file leaves a snapshot when the
// entries after the last one make a quarter of it, so that a fresh reader
// replays little; a reader's session writes nothing, nor does a small write
// add a snapshot.
TEST_F(RecordManager, ClosingWriterLeavesLittleToReplay)
{
  using namespace RecordFormat;
  for (unsigned n_Records : {3000u, 4000u, 5000u, 6000u, 7000u})
  {
    const std::string o_File = o_Path("close" + std::to_string(n_Records) + ".tmq");
    CT_RecordManager o_Writer(o_File.c_str());
    o_Writer.v_Create(4, 64, 8);
    for (unsigned n = 0; n < n_Records; ++n)
      o_Writer.n_AddRecord(o_Buf(std::string(200, static_cast<char>('a' + n % 26))));
    o_Writer.v_Close(1);
    ASSERT_FALSE(sb_Pending());

    const std::string o_Bytes = so_ReadFile(o_File);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(o_Bytes.data());
    const uint64_t n_LogEnd = n_ReadU64(pb + sn_OffLogEnd), n_Snapshot = n_ReadU64(pb + sn_OffSnapshot);
    ASSERT_NE(n_Snapshot, 0u) << n_Records;
    const uint64_t n_SnapshotBytes = sn_EntrySize(n_ReadU32(pb + n_Snapshot + sn_OffEntryLength));
    EXPECT_LT(n_LogEnd - n_Snapshot - n_SnapshotBytes, std::max<uint64_t>(0x10000, n_SnapshotBytes / 4 + 16))
      << n_Records;

    // A session that reads writes nothing; one that writes a little leaves
    // the snapshot where it is.
    CT_RecordManager o_Reader(o_File.c_str());
    o_Reader.v_Open(CT_RecordManager::et_ModeWrite, 1);
    EXPECT_EQ(o_Record(o_Reader, n_Records), std::string(200, static_cast<char>('a' + (n_Records - 1) % 26)));
    o_Reader.v_Close(1);
    EXPECT_EQ(so_ReadFile(o_File), o_Bytes) << n_Records;
    o_Reader.v_Open(CT_RecordManager::et_ModeWrite, 1);
    o_Reader.n_AddRecord(o_Buf("one more"));
    o_Reader.v_Close(1);
    const std::string o_After = so_ReadFile(o_File);
    EXPECT_EQ(n_ReadU64(reinterpret_cast<const unsigned char*>(o_After.data()) + sn_OffSnapshot), n_Snapshot)
      << n_Records;
  }
}

// Damage in the middle of the log: normal reads refuse the file with 31005;
// the robust walk returns every record around it.
TEST_F(RecordManager, RobustWalkStepsOverDamage)
{
  {
    CT_RecordManager o_File(o_Path("tm.tmq").c_str());
    o_File.v_Create(0, 64, 4);
    for (int n = 1; n <= 5; ++n)
      o_File.n_AddRecord(o_Buf(std::string(n * 5, static_cast<char>('a' + n))));
    o_File.v_DeleteRecord(4);
    o_File.v_Close();
  }
  std::string o_Bytes = so_ReadFile(o_Path("tm.tmq"));
  // Record 2's entry: after the header and record 1's 16 + 5 (+3) bytes.
  o_Bytes[RecordFormat::sn_HeaderSize + 24 + 20] ^= 1;
  sv_WriteFile(o_Path("tm.tmq"), o_Bytes);

  CT_RecordManager o_File(o_Path("tm.tmq").c_str());
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  EXPECT_FALSE(sb_Pending());
  EXPECT_TRUE(o_File.b_IsDamaged());
  o_Record(o_File, 1);
  EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
  sv_Clear();
  std::vector<unsigned> an_Ids;
  CT_Buffer o;
  for (unsigned n_Id = o_File.n_GetNextRecordRobust(0, &o); n_Id != 0; n_Id = o_File.n_GetNextRecordRobust(n_Id, &o))
  {
    an_Ids.push_back(n_Id);
    EXPECT_EQ(o_Str(o), std::string(n_Id * 5, static_cast<char>('a' + n_Id)));
  }
  EXPECT_EQ(an_Ids, (std::vector<unsigned>{1, 3, 5}));
  EXPECT_FALSE(sb_Pending());

  // A damaged header leaves the entries to walk.
  o_Bytes[RecordFormat::sn_OffLogEnd] ^= 1;
  sv_WriteFile(o_Path("tm.tmq"), o_Bytes);
  o_File.v_Open(CT_RecordManager::et_ModeWrite, 0);
  EXPECT_TRUE(o_File.b_IsDamaged());
  o_File.n_AddRecord(o_Buf("lost"));
  EXPECT_EQ(sn_Code(), CT_RecordManager::sn_ErrorDamaged);
  sv_Clear();
  an_Ids.clear();
  for (unsigned n_Id = o_File.n_GetNextRecordRobust(0, &o); n_Id != 0; n_Id = o_File.n_GetNextRecordRobust(n_Id, &o))
    an_Ids.push_back(n_Id);
  EXPECT_EQ(an_Ids, (std::vector<unsigned>{1, 3, 5}));
}

// The first robust read walks the whole file: it calls the pump of the
// thread that reads, every sn_PumpEntries entries, and never one that
// another thread set.
unsigned sn_ThisThreadPumps = 0;
std::atomic<unsigned> sn_OtherThreadPumps{0};

TEST_F(RecordManager, RobustWalkCallsTheReadingThreadsPump)
{
  constexpr unsigned sn_Records = 3 * CT_RecordManager::sn_PumpEntries + 10;
  {
    CT_RecordManager o_File(o_Path("tm.tmq").c_str());
    o_File.v_Create(0, 64, 4);
    for (unsigned n = 0; n < sn_Records; ++n)
      o_File.n_AddRecord(o_Buf("record " + std::to_string(n)));
    o_File.v_Close();
  }
  std::thread([] { CT_RecordManager::sv_SetThreadPump([] { ++sn_OtherThreadPumps; }); }).join();
  for (const bool b_Pump : {false, true})
  {
    SCOPED_TRACE(b_Pump);
    sn_ThisThreadPumps = 0;
    CT_RecordManager::sv_SetThreadPump(b_Pump ? +[] { ++sn_ThisThreadPumps; } : nullptr);
    CT_RecordManager o_File(o_Path("tm.tmq").c_str());
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    CT_Buffer o;
    EXPECT_EQ(o_File.n_GetNextRecordRobust(0, &o), 1u);
    if (b_Pump)
      EXPECT_GE(sn_ThisThreadPumps, sn_Records / CT_RecordManager::sn_PumpEntries);
    else
      EXPECT_EQ(sn_ThisThreadPumps, 0u);
    o_File.v_Close();
  }
  CT_RecordManager::sv_SetThreadPump(nullptr);
  EXPECT_EQ(sn_OtherThreadPumps, 0u);
  EXPECT_FALSE(sb_Pending());
}

// Random adds, gets, updates, header updates and deletes of records and of
// sparse resources against std::map, with the file closed and reopened
// between rounds, by this object (its table is kept and caught up) and by a
// fresh one (the table comes from the file's snapshot and log).
TEST_F(RecordManager, BehavesAsAMapAcrossReopening)
{
  constexpr unsigned sn_HeaderBytes = 6, sn_Rounds = 40, sn_Steps = 2600;
  std::mt19937 o_Random(19);
  std::map<unsigned, std::string> ao_Records;
  std::map<unsigned, std::string> ao_Resources;
  unsigned n_LastId = 0;
  const auto o_Bytes = [&](unsigned n_Max) {
    std::string o(o_Random() % (n_Max + 1), '\0');
    for (char& c : o)
      c = static_cast<char>(o_Random());
    return o;
  };
  const auto n_Resource = [&] {
    static const unsigned san_Bases[] = {0x40000, 0x60000, 0xD0000, 0xFFFFFF00};
    return static_cast<unsigned>(san_Bases[o_Random() % 4] + o_Random() % 40);
  };
  // A key of the map, or now and then (always for an empty map) one that is
  // mostly missing. Resources keep to 160 sparse numbers, below the file's 512.
  const auto n_Pick = [&](const std::map<unsigned, std::string>& ao_Map) {
    if (ao_Map.empty() || o_Random() % 8 == 0)
      return &ao_Map == &ao_Resources ? n_Resource() : static_cast<unsigned>(o_Random() % (n_LastId + 3));
    auto it = ao_Map.begin();
    std::advance(it, o_Random() % ao_Map.size());
    return it->first;
  };

  CT_RecordManager o_File(o_Path("model.tmq").c_str());
  o_File.v_Create(sn_HeaderBytes, 256, 512);
  for (unsigned n_Round = 0; n_Round < sn_Rounds; ++n_Round)
  {
    for (unsigned n_Step = 0; n_Step < sn_Steps; ++n_Step)
    {
      CT_Buffer o;
      const unsigned n_Op = o_Random() % 10;
      if (n_Op < 3)
      {
        const std::string o_New = o_Bytes(n_Op == 0 ? 3000 : 40);
        const unsigned n_Id = o_File.n_AddRecord(o_Buf(o_New));
        ASSERT_GT(n_Id, n_LastId);
        n_LastId = n_Id;
        ao_Records[n_Id] = o_New;
        continue;
      }
      const bool b_Resource = n_Op >= 8;
      auto& ao_Map = b_Resource ? ao_Resources : ao_Records;
      const unsigned n_Key = n_Pick(ao_Map);
      const auto it = ao_Map.find(n_Key);
      const bool b_There = it != ao_Map.end();
      const unsigned n_Kind = o_Random() % 4;
      std::string o_New = o_Bytes(60);
      if (b_Resource)
      {
        if (n_Kind == 0)
        {
          o_File.v_AddResource(n_Key, o_Buf(o_New));
          ao_Resources[n_Key] = o_New;
        }
        else if (n_Kind == 1)
        {
          o_File.v_GetResource(n_Key, &o);
          EXPECT_EQ(o_Str(o), b_There ? it->second : "");
        }
        else if (n_Kind == 2)
        {
          o_File.v_UpdateResource(n_Key, o_Buf(o_New));
          if (b_There)
            it->second = o_New;
        }
        else
        {
          o_File.v_DeleteResource(n_Key);
          if (b_There)
            ao_Resources.erase(it);
        }
        ASSERT_EQ(sn_Code(), (b_There || n_Kind == 0) ? 0u : CT_RecordManager::sn_ErrorNoRecord);
        sv_Clear();
        continue;
      }
      bool b_Refused = !b_There;
      if (n_Kind == 0)
      {
        o_File.v_GetRecord(n_Key, &o);
        EXPECT_EQ(o_Str(o), b_There ? it->second : "");
      }
      else if (n_Kind == 1)
      {
        o_File.v_UpdateRecord(n_Key, o_Buf(o_New));
        if (b_There)
          it->second = o_New;
      }
      else if (n_Kind == 2)
      {
        o_New.resize(sn_HeaderBytes + o_Random() % 3, 'h');
        o_File.v_UpdateRecordHeader(n_Key, o_Buf(o_New));
        if (b_There && it->second.size() >= sn_HeaderBytes)
          it->second.replace(0, sn_HeaderBytes, o_New, 0, sn_HeaderBytes);
        else if (b_There)
          b_Refused = true;  // the record is shorter than its header
      }
      else
      {
        o_File.v_DeleteRecord(n_Key);
        if (b_There)
          ao_Records.erase(it);
      }
      if (b_Refused)
      {
        ASSERT_TRUE(sb_Pending());
        ASSERT_EQ(sn_Code(), b_There ? 87u : CT_RecordManager::sn_ErrorNoRecord);
      }
      else
      {
        ASSERT_FALSE(sb_Pending()) << sn_Code();
      }
      sv_Clear();
    }
    o_File.v_Close();
    ASSERT_FALSE(sb_Pending());

    // A fresh reader sees the same records in id order and the resources.
    CT_RecordManager o_Reader(o_Path("model.tmq").c_str());
    o_Reader.v_Open(CT_RecordManager::et_ModeRead, 1);
    ASSERT_FALSE(sb_Pending());
    ASSERT_EQ(o_Reader.n_GetRecordCount(), ao_Records.size());
    ASSERT_EQ(o_Reader.n_GetResourceCount(), ao_Resources.size());
    ASSERT_EQ(o_Reader.n_GetLastRecordId(), ao_Records.empty() ? 0u : ao_Records.rbegin()->first);
    ASSERT_EQ(o_File.n_GetLastRecordId(), o_Reader.n_GetLastRecordId());
    CT_Buffer o;
    auto it = ao_Records.begin();
    for (unsigned n_Id = o_Reader.n_GetNextRecord(0, &o); n_Id != 0; n_Id = o_Reader.n_GetNextRecord(n_Id, &o), ++it)
    {
      ASSERT_NE(it, ao_Records.end());
      ASSERT_EQ(n_Id, it->first);
      ASSERT_EQ(o_Str(o), it->second);
    }
    ASSERT_EQ(it, ao_Records.end());
    for (const auto& [n_Number, o_Text] : ao_Resources)
    {
      o_Reader.v_GetResource(n_Number, &o);
      ASSERT_EQ(o_Str(o), o_Text);
    }
    ASSERT_FALSE(sb_Pending());
    // Every third round the reader writes, so that the writer's kept table
    // must catch up with another object's entries.
    if (n_Round % 3 == 2)
    {
      o_Reader.v_Open(CT_RecordManager::et_ModeWrite, 1);
      const std::string o_New = o_Bytes(100);
      n_LastId = o_Reader.n_AddRecord(o_Buf(o_New));
      ao_Records[n_LastId] = o_New;
      if (!ao_Records.empty() && ao_Records.begin()->first != n_LastId)
      {
        o_Reader.v_DeleteRecord(ao_Records.begin()->first);
        ao_Records.erase(ao_Records.begin());
      }
    }
    o_Reader.v_Close();
    o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
  }
  // The snapshots kept the file's table small to load: the whole history
  // is far longer than what a fresh open replays.
  o_File.v_Close();
}

// A child writes records and resources and reports each write that
// returned; it is killed at a random moment. The file must open without
// repair, hold every reported write byte for byte, hold the write in flight
// whole or not at all, and give every record to the robust walk too.
TEST_F(RecordManager, KillAtAnyMomentLosesNoReturnedWrite)
{
  constexpr unsigned sn_Kills = 24;
  std::mt19937 o_Random(1919);
  const auto o_Content = [](unsigned n_Seq) {
    std::string o((n_Seq * 37) % 700 + 1, '\0');
    for (size_t n = 0; n < o.size(); ++n)
      o[n] = static_cast<char>(n_Seq * 131 + n);
    return o;
  };
  // Write n (from 1): odd n add a record, even n update record n/2 (which
  // an earlier odd write added) and every fourth also puts a resource.
  for (unsigned n_Kill = 0; n_Kill < sn_Kills; ++n_Kill)
  {
    const std::string o_Name = o_Path("kill" + std::to_string(n_Kill) + ".tmq");
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Create(8, 64, 1000);
      o_File.v_Close();
      o_File.v_Open(CT_RecordManager::et_ModeWrite, n_Kill % 2);
      for (unsigned n_Seq = 1;; ++n_Seq)
      {
        const CT_Buffer o = o_Buf(o_Content(n_Seq)).o;
        if (n_Seq % 2 == 1)
          o_File.n_AddRecord(&o);
        else if (n_Seq % 8 == 0)
          o_File.v_AddResource(0x60000 + n_Seq % 800, &o);
        else
          o_File.v_UpdateRecord(n_Seq / 2, &o);
        if (CT_ErrorManager::spco_ErrorManager->b_IsPending() || !o_Reports.b_Send(n_Seq))
          return 3;
      }
    });
    // Let the child run for a random time, then kill it mid-write.
    unsigned n_Acked = 0, n_Seq = 0;
    // Odd rounds do not sync each write, so they get further.
    const unsigned n_Wait = n_Kill % 2 ? 50 + o_Random() % 1500 : 5 + o_Random() % 100;
    while (n_Acked < n_Wait && o_Child.b_Receive(&n_Seq))
      n_Acked = n_Seq;
    o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % 300));
    while (o_Child.b_Receive(&n_Seq))
      n_Acked = n_Seq;
    ASSERT_TRUE(o_Child.so_Wait().b_Killed) << "the child stopped on its own";

    // What the reported writes left, and what the one in flight may add.
    std::map<unsigned, std::string> ao_Records, ao_Resources;
    for (unsigned n = 1; n <= n_Acked; ++n)
      if (n % 2 == 1)
        ao_Records[(n + 1) / 2] = o_Content(n);
      else if (n % 8 == 0)
        ao_Resources[0x60000 + n % 800] = o_Content(n);
      else
        ao_Records[n / 2] = o_Content(n);
    const unsigned n_Flight = n_Acked + 1;

    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    ASSERT_FALSE(sb_Pending()) << "kill " << n_Kill;
    ASSERT_FALSE(o_File.b_IsDamaged());
    for (bool b_Robust : {false, true})
    {
      CT_Buffer o;
      auto it = ao_Records.begin();
      const auto n_Next = [&](unsigned n_Id) {
        return b_Robust ? o_File.n_GetNextRecordRobust(n_Id, &o) : o_File.n_GetNextRecord(n_Id, &o);
      };
      for (unsigned n_Id = n_Next(0); n_Id != 0; n_Id = n_Next(n_Id))
      {
        if (n_Flight % 2 == 1 && n_Id == (n_Flight + 1) / 2 && it == ao_Records.end())
        {
          EXPECT_EQ(o_Str(o), o_Content(n_Flight));  // the add in flight, done
          continue;
        }
        ASSERT_NE(it, ao_Records.end()) << "kill " << n_Kill << " id " << n_Id;
        ASSERT_EQ(n_Id, it->first);
        if (n_Flight % 2 == 0 && n_Flight % 8 != 0 && n_Id == n_Flight / 2 && o_Str(o) == o_Content(n_Flight))
          ++it;  // the update in flight, done
        else
          EXPECT_EQ(o_Str(o), (it++)->second) << "kill " << n_Kill << " id " << n_Id;
      }
      EXPECT_EQ(it, ao_Records.end()) << "kill " << n_Kill;
    }
    for (const auto& [n_Number, o_Text] : ao_Resources)
    {
      CT_Buffer o;
      o_File.v_GetResource(n_Number, &o);
      if (n_Flight % 8 == 0 && n_Number == 0x60000 + n_Flight % 800 && o_Str(o) == o_Content(n_Flight))
        continue;
      EXPECT_EQ(o_Str(o), o_Text) << "kill " << n_Kill;
    }
    EXPECT_FALSE(sb_Pending());
  }
}

// A writer of short sessions over a file with a large table, killed in or
// between its closes: about one close in three adds a snapshot, so the kill
// falls into those too. The file must open without repair and hold every
// reported record, and the one in flight whole or not at all.
TEST_F(RecordManager, KillInAClosingSnapshotLosesNothing)
{
  using namespace RecordFormat;
  constexpr unsigned sn_Kills = 16, sn_Base = 3000, sn_PerSession = 10;
  std::mt19937 o_Random(2718);
  unsigned n_Snapshotted = 0;  // rounds whose closing writers took a snapshot
  const auto o_Content = [](unsigned n_Id) {
    return std::string(900 + n_Id % 200, static_cast<char>('a' + n_Id % 26));
  };
  for (unsigned n_Kill = 0; n_Kill < sn_Kills; ++n_Kill)
  {
    const std::string o_Name = o_Path("killclose" + std::to_string(n_Kill) + ".tmq");
    {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Create(8, 64, 8);
      o_File.v_BeginGroup();
      for (unsigned n = 1; n <= sn_Base; ++n)
        o_File.n_AddRecord(o_Buf("x"));
      o_File.v_EndGroup();
    }
    const uint64_t n_SnapshotBefore =
      n_ReadU64(reinterpret_cast<const unsigned char*>(so_ReadFile(o_Name).data()) + sn_OffSnapshot);
    ASSERT_FALSE(sb_Pending());
    kill_test::CT_KillChild o_Child([&](kill_test::CT_Reporter& o_Reports) {
      CT_RecordManager o_File(o_Name.c_str());
      for (;;)
      {
        o_File.v_Open(CT_RecordManager::et_ModeWrite, n_Kill % 2);
        for (unsigned n = 0; n < sn_PerSession; ++n)
        {
          const unsigned n_Id = o_File.n_AddRecord(o_Buf(o_Content(o_File.n_GetLastRecordId() + 1)));
          if (CT_ErrorManager::spco_ErrorManager->b_IsPending() || !o_Reports.b_Send(n_Id))
            return 3;
        }
        if (!o_Reports.b_Send(0u))  // closing
          return 3;
        o_File.v_Close();
        if (CT_ErrorManager::spco_ErrorManager->b_IsPending())
          return 3;
      }
    });
    // The kill goes into one of the closes after a random number of writes
    // (one close in about three takes a snapshot), or between them.
    unsigned n_Acked = 0, n_Id = 0;
    const unsigned n_Wait = sn_Base + 3 * sn_PerSession + o_Random() % 400;
    while (o_Child.b_Receive(&n_Id) && !(n_Id == 0 && n_Acked >= n_Wait))
      if (n_Id != 0)
        n_Acked = n_Id;
    o_Child.v_KillAfter(std::chrono::microseconds(o_Random() % 1500));
    while (o_Child.b_Receive(&n_Id))
      n_Acked = std::max(n_Acked, n_Id);
    ASSERT_TRUE(o_Child.so_Wait().b_Killed) << "the child stopped on its own";

    const std::string o_Bytes = so_ReadFile(o_Name);
    n_Snapshotted +=
      n_ReadU64(reinterpret_cast<const unsigned char*>(o_Bytes.data()) + sn_OffSnapshot) != n_SnapshotBefore;
    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    ASSERT_FALSE(sb_Pending()) << "kill " << n_Kill;
    ASSERT_FALSE(o_File.b_IsDamaged());
    const unsigned n_Last = o_File.n_GetLastRecordId();
    ASSERT_GE(n_Last, n_Acked) << "kill " << n_Kill;
    ASSERT_LE(n_Last, n_Acked + 1) << "kill " << n_Kill;
    EXPECT_EQ(o_File.n_GetRecordCount(), n_Last);
    for (unsigned n = sn_Base + 1; n <= n_Last; ++n)
      ASSERT_EQ(o_Record(o_File, n), o_Content(n)) << "kill " << n_Kill << " id " << n;
    EXPECT_EQ(o_Record(o_File, 1), "x");
    EXPECT_FALSE(sb_Pending());
  }
  EXPECT_GE(n_Snapshotted, sn_Kills / 2);
}
}  // namespace

// A group of writes reaches the file whole or not at all. A child changes a
// record, adds a record and adds resources inside a group (large enough in
// one case for a snapshot to fall inside it), reads its own writes back, and
// dies before or after the group's end; an inner end alone commits nothing.
// A group that ends with an error pending is dropped and the file closed.
TEST_F(RecordManager, GroupReachesTheFileWholeOrNotAtAll)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_Flag;
    unsigned n_Resources;  // added in the group, 1 KiB each
    unsigned n_Ends;       // group ends called before the process dies (of 2 begun)
    bool b_Committed;
  };
  const st_Case aso_Cases[] = {
    {"killed inside", 0, 3, 0, false},
    {"killed inside, no sync", 1, 3, 0, false},
    {"killed after the inner end", 0, 3, 1, false},
    {"killed after the end", 0, 3, 2, true},
    {"killed after the end, no sync", 1, 3, 2, true},
    {"a snapshot inside, killed", 1, 300, 0, false},
    {"a snapshot inside, ended", 1, 300, 2, true},
  };
  const std::string o_Big(1024, 'r');
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    const std::string o_Name = o_Path("group.tmq");
    {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Create(4, 64, 1000);
      o_File.n_AddRecord(o_Buf("before"));
      o_File.v_Close();
    }
    kill_test::CT_KillChild o_Child([&] {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Open(CT_RecordManager::et_ModeWrite, so.i_Flag);
      o_File.v_BeginGroup();
      o_File.v_BeginGroup();
      o_File.v_UpdateRecord(1, o_Buf("after"));
      const unsigned n_Id = o_File.n_AddRecord(o_Buf("new"));
      for (unsigned n = 0; n < so.n_Resources; ++n)
        o_File.v_AddResource(0x60000 + n, o_Buf(o_Big));
      CT_Buffer o;
      o_File.v_GetResource(0x60000 + so.n_Resources - 1, &o);
      const bool b_ReadsOwn = o_Str(o) == o_Big && o_Record(o_File, 1) == "after" && o_Record(o_File, n_Id) == "new";
      for (unsigned n = 0; n < so.n_Ends; ++n)
        o_File.v_EndGroup();
      // Dies here: the file is left as the group left it, unclosed.
      ::_exit(b_ReadsOwn && !sb_Pending() ? 0 : 3);
    });
    ASSERT_TRUE(o_Child.so_Wait().b_ExitedWith(0));

    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
    ASSERT_FALSE(sb_Pending());
    ASSERT_FALSE(o_File.b_IsDamaged());
    EXPECT_EQ(o_Record(o_File, 1), so.b_Committed ? "after" : "before");
    EXPECT_EQ(o_File.n_GetRecordCount(), so.b_Committed ? 2u : 1u);
    EXPECT_EQ(o_File.n_GetResourceCount(), so.b_Committed ? so.n_Resources : 0u);
    ASSERT_FALSE(sb_Pending());
    // The next write takes the place of an uncommitted group and commits.
    const unsigned n_Id = o_File.n_AddRecord(o_Buf("later"));
    o_File.v_Close(1);
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    EXPECT_EQ(o_Record(o_File, n_Id), "later");
    EXPECT_EQ(o_Record(o_File, 1), so.b_Committed ? "after" : "before");
    o_File.v_Close(1);
  }

  // An error pending at the end drops the group and closes the file.
  CT_RecordManager o_File(o_Path("dropped.tmq").c_str());
  o_File.v_Create(4, 64, 8);
  o_File.v_AddResource(1, o_Buf("kept"));
  o_File.v_BeginGroup();
  o_File.v_AddResource(1, o_Buf("dropped"));
  o_File.v_AddResource(2, o_Buf("dropped"));
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(5, u"a step of the caller failed");
  o_File.v_EndGroup();
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), 5u);
  EXPECT_FALSE(o_File.b_IsOpen());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  CT_Buffer o;
  o_File.v_GetResource(1, &o);
  EXPECT_EQ(o_Str(o), "kept");
  EXPECT_FALSE(o_File.b_HasResource(2));
  o_File.v_Close();
}

// A scratch file commits its writes at a flush, a group's end or a close
// only: a process killed before leaves a sound file without them, and a
// group dropped at its end takes none of the writes before it along.
TEST_F(RecordManager, ScratchCommitsAtFlushGroupEndAndClose)
{
  struct st_Case
  {
    const char* qccz_Name;
    int i_Flag;
    bool b_Flush;  // v_Flush before the kill
    bool b_Group;  // an empty group begun and ended before the kill
    bool b_Close;  // closed before the kill
    bool b_Committed;
  };
  const st_Case aso_Cases[] = {
    {"killed", 0, false, false, false, false}, {"killed, no sync", 1, false, false, false, false},
    {"flushed", 0, true, false, false, true},  {"a group ended", 1, false, true, false, true},
    {"closed", 0, false, false, true, true},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    const std::string o_Name = o_Path("scratch.tmq");
    {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Create(4, 64, 1000);
      o_File.n_AddRecord(o_Buf("before"));
      o_File.v_Close();
    }
    kill_test::CT_KillChild o_Child([&] {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_SetScratch(true);
      o_File.v_Open(CT_RecordManager::et_ModeWrite, so.i_Flag);
      o_File.v_UpdateRecord(1, o_Buf("after"));
      unsigned n_Id = 0;
      for (unsigned n = 0; n < 300; ++n)  // past a snapshot
        n_Id = o_File.n_AddRecord(o_Buf("new " + std::to_string(n)));
      const bool b_ReadsOwn = o_Record(o_File, 1) == "after" && o_Record(o_File, n_Id) == "new 299";
      if (so.b_Flush)
        o_File.v_Flush();
      if (so.b_Group)
      {
        o_File.v_BeginGroup();
        o_File.v_EndGroup();
      }
      if (so.b_Close)
        o_File.v_Close();
      ::_exit(b_ReadsOwn && !sb_Pending() ? 0 : 3);
    });
    ASSERT_TRUE(o_Child.so_Wait().b_ExitedWith(0));

    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    ASSERT_FALSE(sb_Pending());
    ASSERT_FALSE(o_File.b_IsDamaged());
    EXPECT_EQ(o_Record(o_File, 1), so.b_Committed ? "after" : "before");
    EXPECT_EQ(o_File.n_GetRecordCount(), so.b_Committed ? 301u : 1u);
    o_File.v_Close(1);
  }

  // A group that is dropped keeps the scratch writes made before it; the
  // table, ahead of the file after a close that could not commit, is read
  // anew by the next open.
  CT_RecordManager o_File(o_Path("dropped.tmq").c_str());
  o_File.v_Create(4, 64, 8);
  o_File.v_SetScratch(true);
  o_File.v_AddResource(1, o_Buf("kept"));
  o_File.v_BeginGroup();
  o_File.v_AddResource(2, o_Buf("dropped"));
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(5, u"a step of the caller failed");
  o_File.v_EndGroup();
  EXPECT_FALSE(o_File.b_IsOpen());
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_File.v_Open(CT_RecordManager::et_ModeWrite, 1);
  o_File.v_AddResource(3, o_Buf("lost"));
  CT_ErrorManager::spco_ErrorManager->v_SetErrorText(5, u"a step of the caller failed");
  o_File.v_Close();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  ASSERT_FALSE(sb_Pending());
  CT_Buffer o;
  o_File.v_GetResource(1, &o);
  EXPECT_EQ(o_Str(o), "kept");
  EXPECT_FALSE(o_File.b_HasResource(2));
  EXPECT_FALSE(o_File.b_HasResource(3));
  o_File.v_Close();
}

// A resource rewritten with bytes as long as the stored ones is overwritten
// where it lies while its entry is inside one 512-byte sector: the file
// keeps its size, and an object whose table was built before reads the new
// bytes. Equal bytes write nothing; other lengths, a group, and an entry
// across a sector boundary append as an update does (after which the next
// rewrite is in place again).
TEST_F(RecordManager, RewriteInPlaceKeepsTheFileSize)
{
  struct st_Case
  {
    const char* qccz_Name;
    unsigned n_Filler;  // payload of a resource before the rewritten one: places its entry
    std::string o_New;
    bool b_Group;
    bool b_Appends;
  };
  // The rewritten entry (16 bytes of payload) starts at 88 + the filler's
  // padded payload: at 88 inside sector 0, at 504 across its end.
  const st_Case aso_Cases[] = {
    {"same length", 0, "stamp 2222222222", false, false},
    {"same bytes", 0, "stamp 1111111111", false, false},
    {"longer", 0, "stamp 33333333333", false, true},
    {"in a group", 0, "stamp 4444444444", true, true},
    {"across a sector boundary", 416, "stamp 5555555555", false, true},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    const std::string o_Name = o_Path("rewrite.tmq");
    {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Create(4, 64, 8);
      o_File.v_AddResource(2, o_Buf(std::string(so.n_Filler, 'f')));
      o_File.v_AddResource(1, o_Buf("stamp 1111111111"));
      o_File.v_Close();
    }
    CT_RecordManager o_Reader(o_Name.c_str());
    o_Reader.v_Open(CT_RecordManager::et_ModeRead, 1);
    o_Reader.v_Close();
    const uintmax_t n_Before = std::filesystem::file_size(o_Name);

    CT_RecordManager o_File(o_Name.c_str());
    o_File.v_Open(CT_RecordManager::et_ModeWrite, 0);
    if (so.b_Group)
      o_File.v_BeginGroup();
    o_File.v_RewriteResource(1, o_Buf(so.o_New));
    if (so.b_Group)
      o_File.v_EndGroup();
    o_File.v_Close();
    ASSERT_FALSE(sb_Pending());
    const uintmax_t n_After = std::filesystem::file_size(o_Name);
    EXPECT_EQ(n_After > n_Before, so.b_Appends);

    o_Reader.v_Open(CT_RecordManager::et_ModeRead, 1);
    ASSERT_FALSE(o_Reader.b_IsDamaged());
    CT_Buffer o;
    o_Reader.v_GetResource(1, &o);
    EXPECT_EQ(o_Str(o), so.o_New);
    o_Reader.v_Close();

    // Once appended inside a sector, the next rewrite of that length stays.
    o_File.v_Open(CT_RecordManager::et_ModeWrite, 0);
    o_File.v_RewriteResource(1, o_Buf(std::string(so.o_New.size(), 'z')));
    o_File.v_Close(1);
    EXPECT_EQ(std::filesystem::file_size(o_Name), n_After);
    o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
    ASSERT_FALSE(o_File.b_IsDamaged());
    o_File.v_GetResource(1, &o);
    EXPECT_EQ(o_Str(o), std::string(so.o_New.size(), 'z'));
    o_File.v_Close();
  }

  // A number the file does not hold is refused as an update refuses it.
  CT_RecordManager o_File(o_Path("missing.tmq").c_str());
  o_File.v_Create(4, 64, 8);
  o_File.v_RewriteResource(7, o_Buf("x"));
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_RecordManager::sn_ErrorNoRecord);
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  o_File.v_Close();
}

// What forces the file to the device: a write of flag 0 at once (a rewrite
// in place only when durable), a writer of flag 1 at its close, and only
// when it wrote since its open.
TEST_F(RecordManager, ForcesToTheDeviceOnlyWhatItWrote)
{
  struct CT_Counting : CT_RecordManager
  {
    using CT_RecordManager::CT_RecordManager;
    void vv_Flush() override
    {
      ++n_Flushes;
      CT_RecordManager::vv_Flush();
    }
    unsigned n_Flushes = 0;
  };
  struct st_Case
  {
    const char* qccz_Name;
    int i_Flag;
    std::function<void(CT_RecordManager&)> f_Write;
    bool b_Flushes;
  };
  const st_Case aso_Cases[] = {
    {"flag 1, nothing written", 1, [](CT_RecordManager&) {}, false},
    {"flag 1, a resource read", 1,
     [](CT_RecordManager& o) {
       CT_Buffer b;
       o.v_GetResource(1, &b);
     },
     false},
    {"flag 1, a resource added", 1, [](CT_RecordManager& o) { o.v_AddResource(2, o_Buf("new")); }, true},
    {"flag 0, nothing written", 0, [](CT_RecordManager&) {}, false},
    {"flag 0, a durable rewrite in place", 0,
     [](CT_RecordManager& o) { o.v_RewriteResource(1, o_Buf("stamp 2222222222")); }, true},
    {"flag 0, a rewrite in place, not durable", 0,
     [](CT_RecordManager& o) { o.v_RewriteResource(1, o_Buf("stamp 2222222222"), false); }, false},
    {"flag 0, a longer rewrite, not durable (appends)", 0,
     [](CT_RecordManager& o) { o.v_RewriteResource(1, o_Buf("stamp 33333333333"), false); }, true},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    const std::string o_Name = o_Path("flushes.tmq");
    {
      CT_RecordManager o_File(o_Name.c_str());
      o_File.v_Create(4, 64, 8);
      o_File.v_AddResource(1, o_Buf("stamp 1111111111"));
      o_File.v_Close();
    }
    CT_Counting o_File(o_Name.c_str());
    o_File.v_Open(CT_RecordManager::et_ModeWrite, so.i_Flag);
    so.f_Write(o_File);
    o_File.v_Close();
    ASSERT_FALSE(sb_Pending());
    EXPECT_EQ(o_File.n_Flushes != 0, so.b_Flushes);
  }
}

// The file id after each commit: the documented mix of the id before it
// with the entry (the example's entries from the example's id), and the
// id a writer leaves in the header.
TEST_F(RecordManager, FileIdFollowsEachCommit)
{
  using namespace RecordFormat;
  uint64_t n_Id = 0x0123456789ABCDEFu;
  n_Id = sn_ChainFileId(n_Id, et_RecordPut, 1, 10, 0xBB2401E5u);
  EXPECT_EQ(n_Id, 0x2F2058E24479E943u);
  n_Id = sn_ChainFileId(n_Id, et_RecordPut, 2, 2, 0x64C43D5Eu);
  EXPECT_EQ(n_Id, 0x9DEBF15527DCD4BEu);
  // A resource's checksum does not count: it may be rewritten in place.
  EXPECT_EQ(sn_ChainFileId(n_Id, et_ResourcePut, 0x40001, 1, 0xA94AFC57u), 0x40766461AC25CE46u);
  EXPECT_EQ(sn_ChainFileId(n_Id, et_ResourcePut, 0x40001, 1, 0), 0x40766461AC25CE46u);

  const auto n_HeaderId = [&] {
    return n_ReadU64(reinterpret_cast<const unsigned char*>(so_ReadFile(o_Path("id.tmq")).data() + sn_OffFileId));
  };
  CT_RecordManager o_File(o_Path("id.tmq").c_str());
  o_File.v_Create(4, 64, 8);
  const uint64_t n_Created = n_HeaderId();
  EXPECT_EQ(o_File.n_AddRecord(o_Buf("ABCDEFGHIJ")), 1u);
  const std::string o_Bytes = so_ReadFile(o_Path("id.tmq"));
  const uint32_t n_Crc = n_ReadU32(reinterpret_cast<const unsigned char*>(o_Bytes.data()) + 72 + sn_OffEntryCrc);
  EXPECT_EQ(n_HeaderId(), sn_ChainFileId(n_Created, et_RecordPut, 1, 10, n_Crc));
  EXPECT_FALSE(sb_Pending());
}

// A reader keeps its table over its opens while the file only grows; a
// copy of the file put back, then changed to the same change counter and
// log end as the reader last saw, or past them, is read whole again (the
// read cache too), and counted as a renewal.
TEST_F(RecordManager, ReaderRenewsAFilePutBack)
{
  const struct
  {
    const char* qccz_Case;
    std::vector<std::string> ao_After;  // record 1 after the copy is back
  } aso[] = {
    {"changed alike", {"third"}},
    {"changed past", {"third", "forth"}},
  };
  for (const auto& so : aso)
  {
    const std::string o_Name = o_Path("back.tmq"), o_Copy = o_Path("back.copy");
    {
      CT_RecordManager o_Writer(o_Name.c_str());
      o_Writer.v_Create(4, 64, 8);
      o_Writer.n_AddRecord(o_Buf("first"));
      o_Writer.v_Close();
    }
    CT_RecordManager o_Reader(o_Name.c_str());
    o_Reader.v_SetReadCache(1 << 20);
    const auto o_Read = [&] {
      o_Reader.v_Open(CT_RecordManager::et_ModeRead, 1);
      const std::string o = o_Record(o_Reader, 1);
      o_Reader.v_Close();
      return o;
    };
    const auto v_Write = [&](const std::string& o) {
      CT_RecordManager o_Writer(o_Name.c_str());
      o_Writer.v_Open(CT_RecordManager::et_ModeWrite, 1);
      o_Writer.v_UpdateRecord(1, o_Buf(o.c_str()));
      o_Writer.v_Close();
    };
    EXPECT_EQ(o_Read(), "first") << so.qccz_Case;
    std::filesystem::copy_file(o_Name, o_Copy, std::filesystem::copy_options::overwrite_existing);
    v_Write("other");
    EXPECT_EQ(o_Read(), "other") << so.qccz_Case;
    EXPECT_EQ(o_Reader.n_GetRenewals(), 0u) << so.qccz_Case;
    std::filesystem::copy_file(o_Copy, o_Name, std::filesystem::copy_options::overwrite_existing);
    for (const std::string& o : so.ao_After)
      v_Write(o);
    EXPECT_EQ(o_Read(), so.ao_After.back()) << so.qccz_Case;
    EXPECT_EQ(o_Reader.n_GetRenewals(), 1u) << so.qccz_Case;
    EXPECT_FALSE(sb_Pending()) << so.qccz_Case;
  }
}

// CT_RecordManager::v_GetRecords against v_GetRecord one record after
// another: the same bytes and the same error (code and text) for every id
// of the list, through the ring and through preads, over records of every
// size class, missing ids and records damaged in each way a lone read
// checks.
#include "Platform/Basis/Records/RecordManager.h"

#include "Platform/Basis/Core/Crc32.h"
#include "Platform/Basis/Files/BatchRead.h"
#include "Platform/Basis/Records/RecordFormatInt.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace RecordFormat;

class RecordManagerBatch : public FileTestFolder
{
protected:
  void TearDown() override
  {
    CT_BatchRead::sv_TESTING_ONLY_AllowRing(true);
    FileTestFolder::TearDown();
  }

  struct st_Outcome
  {
    std::string o_Bytes;
    uint32_t n_Code = 0;
    std::u16string o_Text;
    bool operator==(const st_Outcome&) const = default;
  };

  static st_Outcome so_Alone(CT_RecordManager& o_File, unsigned n_Id)
  {
    CT_Buffer o;
    o_File.v_GetRecord(n_Id, &o);
    st_Outcome so{std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize()), 0, u""};
    if (const st_Error* pso = CT_ErrorManager::spco_ErrorManager->pso_GetError())
      so = {"", pso->n_Code, pso->o_Text};
    sv_Clear();
    return so;
  }

  // Reads the ids in one batch, each into a buffer that held other bytes
  // before, and expects of each what a lone read gives, with no error left
  // pending, through the ring and through preads.
  static void sv_ExpectAsAlone(CT_RecordManager& o_File, const std::vector<unsigned>& an_Ids)
  {
    std::vector<st_Outcome> aso_Alone;
    for (unsigned n_Id : an_Ids)
      aso_Alone.push_back(so_Alone(o_File, n_Id));
    for (bool b_Ring : {true, false})
    {
      CT_BatchRead::sv_TESTING_ONLY_AllowRing(b_Ring);
      std::vector<CT_Buffer> ao(an_Ids.size(), CT_Buffer("stale", 5));
      std::vector<CT_Buffer*> apco;
      for (CT_Buffer& o : ao)
        apco.push_back(&o);
      std::vector<std::unique_ptr<st_Error>> apo_Errors(an_Ids.size());
      o_File.v_GetRecords(an_Ids.data(), static_cast<unsigned>(an_Ids.size()), apco.data(), apo_Errors.data());
      EXPECT_FALSE(sb_Pending());
      for (size_t i = 0; i < an_Ids.size(); ++i)
      {
        st_Outcome so{std::string(static_cast<const char*>(ao[i].pcv_GetData()), ao[i].n_GetSize()), 0, u""};
        if (apo_Errors[i])
          so = {so.o_Bytes, apo_Errors[i]->n_Code, apo_Errors[i]->o_Text};
        EXPECT_EQ(so, aso_Alone[i]) << "id " << an_Ids[i] << (b_Ring ? " ring" : " pread") << " code " << so.n_Code
                                    << " alone " << aso_Alone[i].n_Code;
      }
    }
  }
};

// Payload sizes around what one piece holds (496 bytes after the head: the
// entry fills 512 exactly) and past a checked chunk.
constexpr unsigned san_Sizes[] = {0, 1, 7, 8, 200, 495, 496, 497, 1000, 70000};

TEST_F(RecordManagerBatch, GivesWhatLoneReadsGive)
{
  CT_RecordManager o_File(o_Path("tm.tmq").c_str());
  o_File.v_Create(4, 64, 4);
  for (unsigned n = 0; n < 120; ++n)
  {
    const unsigned n_Size = san_Sizes[n % std::size(san_Sizes)];
    const CT_Buffer o(std::string(n_Size, static_cast<char>('a' + n % 26)).data(), n_Size);
    o_File.n_AddRecord(&o);
  }
  o_File.v_DeleteRecord(5);
  ASSERT_FALSE(sb_Pending());
  // The object keeps its table over the close and finds the file only
  // grown, so the damage below is met by the reads, not by the open.
  o_File.v_Close();

  std::string o_Bytes = so_ReadFile(o_Path("tm.tmq"));
  auto* pb = reinterpret_cast<unsigned char*>(o_Bytes.data());
  std::map<unsigned, uint64_t> an_Offsets;  // record id -> its put entry
  for (uint64_t n_At = sn_HeaderSize; n_At < n_ReadU64(pb + sn_OffLogEnd);
       n_At += sn_EntrySize(n_ReadU32(pb + n_At + sn_OffEntryLength)))
    if (pb[n_At + sn_OffEntryKind] == et_RecordPut)
      an_Offsets[n_ReadU32(pb + n_At + sn_OffEntryKey)] = n_At;
  const auto v_Reseal = [&](unsigned n_Id) {
    unsigned char* pb_Entry = pb + an_Offsets[n_Id];
    const uint32_t n_Length = n_ReadU32(pb_Entry + sn_OffEntryLength);
    v_WriteU32(pb_Entry + sn_OffEntryCrc,
               sn_Crc32(sn_Crc32(0, pb_Entry, sn_OffEntryCrc), pb_Entry + sn_EntryHeaderSize, n_Length));
  };
  struct st_Damage
  {
    unsigned n_Id;
    unsigned n_At;  // byte of the entry changed
    unsigned n_Xor;
    bool b_Reseal;  // checksum made right again: another check must catch it
  };
  // Record n holds san_Sizes[(n - 1) % 10] bytes: 12 one, 13 7, 14 8,
  // 15 200, 16 495, 17 496, 19 1000, 20 70000.
  const st_Damage aso_Damages[] = {
    {15, sn_EntryHeaderSize + 3, 0x20, false},    // a payload byte
    {16, sn_EntryHeaderSize + 495, 0x01, false},  // padding
    {17, sn_OffEntryKey, 0x01, true},             // another record's key
    {13, sn_OffEntryKind, 0x02, true},            // a resource's kind
    {14, sn_OffEntryMark, 0xFF, true},
    {12, sn_OffEntryZero, 0x01, true},
    {24, sn_OffEntryLength + 2, 0x10, false},       // a length past the log end
    {19, sn_EntryHeaderSize + 600, 0x04, false},    // a payload byte past the first piece
    {20, sn_EntryHeaderSize + 69000, 0x04, false},  // one in the second checked chunk
  };
  for (const st_Damage& so : aso_Damages)
  {
    pb[an_Offsets[so.n_Id] + so.n_At] ^= static_cast<unsigned char>(so.n_Xor);
    if (so.b_Reseal)
      v_Reseal(so.n_Id);
  }
  sv_WriteFile(o_Path("tm.tmq"), o_Bytes);
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  ASSERT_FALSE(sb_Pending());
  ASSERT_FALSE(o_File.b_IsDamaged());

  std::vector<unsigned> an_Ids;
  for (unsigned n_Id = 0; n_Id <= 125; ++n_Id)
    an_Ids.push_back(n_Id);
  an_Ids.insert(an_Ids.end(), {15, 3, 3, 0xFFFFFFFFu});
  std::shuffle(an_Ids.begin(), an_Ids.end(), std::mt19937(7));
  sv_ExpectAsAlone(o_File, an_Ids);
  for (const st_Damage& so : aso_Damages)
    EXPECT_EQ(so_Alone(o_File, so.n_Id).n_Code, CT_RecordManager::sn_ErrorDamaged) << so.n_Id;
  EXPECT_EQ(so_Alone(o_File, 5).n_Code, CT_RecordManager::sn_ErrorNoRecord);
  // More pieces than the ring takes at once.
  std::vector<unsigned> an_Many;
  for (unsigned n = 0; n < 700; ++n)
    an_Many.push_back(1 + n % 126);
  sv_ExpectAsAlone(o_File, an_Many);
}

// A file that cannot serve a batch as it stands fails or serves each record
// as a lone read does: closed, damaged, damaged with salvage reading.
TEST_F(RecordManagerBatch, FilesThatCannotServeFailEachRecordAlike)
{
  CT_RecordManager o_File(o_Path("tm.tmq").c_str());
  o_File.v_Create(0, 64, 4);
  for (unsigned n = 1; n <= 4; ++n)
  {
    const CT_Buffer o(std::string(n * 3, 'x').data(), n * 3);
    o_File.n_AddRecord(&o);
  }
  o_File.v_Close(1);
  const std::vector<unsigned> an_Ids = {1, 2, 9, 4};
  sv_ExpectAsAlone(o_File, an_Ids);  // closed

  std::string o_Bytes = so_ReadFile(o_Path("tm.tmq"));
  o_Bytes[sn_HeaderSize + 24 + sn_EntryHeaderSize] ^= 1;  // record 2's payload: the open replays it
  sv_WriteFile(o_Path("tm.tmq"), o_Bytes);
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  ASSERT_TRUE(o_File.b_IsDamaged());
  sv_ExpectAsAlone(o_File, an_Ids);
  o_File.v_SetReadPastDamage(true);
  o_File.v_Open(CT_RecordManager::et_ModeRead, 1);
  sv_ExpectAsAlone(o_File, an_Ids);
}
}  // namespace

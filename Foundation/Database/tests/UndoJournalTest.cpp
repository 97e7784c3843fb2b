// The undo journal: its bytes, and which journals are read back and which
// are refused.
#include "Foundation/Database/Database/UndoJournal.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
// Fixture for the journal at store.jnl in the test folder. The journal object takes the path
// without the extension, while Bytes and Write go to the file itself, so a test can compare or
// damage exact bytes.
class UndoJournal : public FileTestFolder
{
protected:
  std::string Bytes() const
  {
    std::ifstream o_In(o_Path("store.jnl"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(o_In), std::istreambuf_iterator<char>());
  }
  void Write(const std::string& o_Bytes) const
  {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a journal reads it.
    std::ofstream(o_Path("store.jnl"), std::ios::binary | std::ios::trunc) << o_Bytes;
  }
  // A journal of stamp 7 with two entries, "abc" at 16 of the table file
  // and "xy" at 4 of the data file.
  std::string TwoEntries() const
  {
    CT_UndoJournal o(o_Path16("store"));
    o.v_Start(7);
    o.v_Save(CT_UndoJournal::et_Table, 16, "abc", 3);
    o.v_Save(CT_UndoJournal::et_Data, 4, "xy", 2);
    // Read while the journal object still exists, so each save must already have reached the file.
    return Bytes();
  }
};

// Four bytes, lowest first: 0x10 gives 10 00 00 00.
std::string so_Le32(uint32_t n)
{
  return std::string({char(n), char(n >> 8), char(n >> 16), char(n >> 24)});
}
}  // namespace

TEST_F(UndoJournal, GoldenBytes)
{
  ASSERT_FALSE(CT_UndoJournal::so_BootId().empty()) << "the system gives no boot id";
  CT_UndoJournal o(o_Path16("store"));
  o.v_Start(0x0102030405060708u);
  o.v_Save(CT_UndoJournal::et_Table, 0x10, "abc", 3);
  // The header is the tag, a 1, the stamp as 64 bits with its low half first, the boot id and 12
  // zero bytes. An entry is file, offset and length, 4 bytes each, then the saved bytes.
  const std::string o_Expected = std::string("QMJL") + so_Le32(1) + so_Le32(0x05060708) + so_Le32(0x01020304) +
                                 CT_UndoJournal::so_BootId() + std::string(12, '\0') + so_Le32(1) + so_Le32(0x10) +
                                 so_Le32(3) + "abc";
  EXPECT_EQ(Bytes(), o_Expected);
  // Emptied: the header stays; removed: no file.
  o.v_Clear();
  EXPECT_EQ(Bytes(), o_Expected.substr(0, CT_UndoJournal::sn_HeaderSize));
  o.v_Remove();
  EXPECT_FALSE(std::filesystem::exists(o_Path("store.jnl")));
}

TEST_F(UndoJournal, ReadsOnlyAJournalThatSpeaksForTheStore)
{
  const std::string o_Whole = TwoEntries();
  std::string o_OtherBoot = o_Whole;
  // Byte 16 is the first of the boot id, after tag (4), number (4) and stamp (8).
  o_OtherBoot[16] ^= 1;
  std::string o_BadFile = o_Whole;
  o_BadFile[64] = 2;
  std::string o_ZeroLength = o_Whole;
  // The first entry starts at 64, so its length field is at 64 + 8 = 72.
  std::memset(&o_ZeroLength[72], 0, 4);
  std::string o_SecondBad = o_Whole;  // the first entry is sound, the second names file 2
  // The first entry takes 12 + 3 bytes, which puts the second entry's file field at 79.
  o_SecondBad[64 + 12 + 3] = 2;
  // A cut tail ends the reading but keeps the whole entries before it; a bad field in any entry
  // refuses the journal, and entries already read are not handed out.
  const struct
  {
    const char* qccz_Case;
    std::string o_Bytes;
    uint64_t n_Stamp;
    bool b_Read;
    size_t n_Entries;
  } aso_Cases[] = {
    {"whole", o_Whole, 7, true, 2},
    {"another stamp", o_Whole, 8, false, 0},
    {"another boot", o_OtherBoot, 7, false, 0},
    {"header cut short", o_Whole.substr(0, 63), 7, false, 0},
    {"second entry cut short", o_Whole.substr(0, o_Whole.size() - 1), 7, true, 1},
    {"second entry's head cut short", o_Whole.substr(0, 64 + 15 + 5), 7, true, 1},
    {"header only", o_Whole.substr(0, 64), 7, true, 0},
    {"file 2", o_BadFile, 7, false, 0},
    {"length 0", o_ZeroLength, 7, false, 0},
    {"second entry damaged: nothing kept", o_SecondBad, 7, false, 0},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Case);
    Write(so.o_Bytes);
    std::vector<CT_UndoJournal::st_Entry> aso;
    EXPECT_EQ(CT_UndoJournal(o_Path16("store")).b_Read(so.n_Stamp, &aso), so.b_Read);
    // Stops the test on a wrong count, since the checks below index into the entries.
    ASSERT_EQ(aso.size(), so.n_Entries);
    if (so.n_Entries >= 1)
    {
      EXPECT_EQ(aso[0].n_File, CT_UndoJournal::et_Table);
      EXPECT_EQ(aso[0].n_Offset, 16u);
      EXPECT_EQ(std::string(aso[0].ab_Bytes.begin(), aso[0].ab_Bytes.end()), "abc");
    }
    if (so.n_Entries == 2)
    {
      EXPECT_EQ(std::string(aso[1].ab_Bytes.begin(), aso[1].ab_Bytes.end()), "xy");
    }
  }
  // A missing file is refused like an unusable one.
  std::filesystem::remove(o_Path("store.jnl"));
  std::vector<CT_UndoJournal::st_Entry> aso;
  EXPECT_FALSE(CT_UndoJournal(o_Path16("store")).b_Read(7, &aso));
}

// A new start empties the journal before its header goes in: entries of an
// earlier change never stand behind the new stamp.
TEST_F(UndoJournal, StartForgetsEarlierEntries)
{
  // Called for the file it writes under stamp 7; the returned bytes are not needed.
  TwoEntries();
  CT_UndoJournal o(o_Path16("store"));
  o.v_Start(9);
  std::vector<CT_UndoJournal::st_Entry> aso;
  EXPECT_TRUE(o.b_Read(9, &aso));
  EXPECT_TRUE(aso.empty());
}

// The bytes of the fuzzy index's file pair, written by hand from the format,
// and the header reader's answers to changed fields.
#include "Foundation/Database/tests/MatrixTestSupport.h"

#include <cstring>

namespace
{
// Stores the value low byte first, whatever the host's byte order: 6144 (0x1800) becomes 00 18 00
// 00. It overwrites in place and does not grow the string, so o_Bytes must already reach n_Offset
// + 4.
void sv_Put32(std::string& o_Bytes, size_t n_Offset, uint32_t n_Value)
{
  for (int i = 0; i < 4; ++i)
    o_Bytes[n_Offset + i] = static_cast<char>(n_Value >> (8 * i));
}

// The header of a fresh pair, byte by byte.
std::string so_FreshHeader(uint32_t n_Columns, uint32_t n_RowSize, uint32_t n_UserSize, uint32_t n_End,
                           char c_Version = 2)
{
  // The explicit lengths matter: the version is a byte and three zeros, which a plain C string
  // would cut off. Four bytes of magic, four letters and four of version put the signature at
  // offset 12.
  std::string o_Bytes = std::string("\xAB\xEC\xB1\xFA", 4) + "SIGN" + std::string({c_Version, 0, 0, 0});
  std::string o_Signature = "Quelix fuzzy index matrix file";
  // Blanks, not zeros, fill the signature to 40 bytes, so it ends at 52, where the column count
  // starts.
  o_Signature.resize(40, ' ');
  o_Bytes += o_Signature;
  // Thirty allocator slots of 4 bytes from offset 76 end at 196. The string has to reach this size
  // before the fields below can be put into it.
  o_Bytes.resize(196, '\0');
  sv_Put32(o_Bytes, 52, n_Columns);
  sv_Put32(o_Bytes, 56, n_RowSize);
  sv_Put32(o_Bytes, 60, n_UserSize);
  // Slot 11 holds the end of the block space. In a fresh pair it is the one slot that is not zero,
  // since no block has been split yet.
  sv_Put32(o_Bytes, 76 + 4 * 11, n_End);
  return o_Bytes;
}
}  // namespace

// One pair to create: the column count and user size go into Create, the other two fields are the
// sizes expected from them.
struct st_FreshCase
{
  uint32_t n_Columns;
  uint32_t n_UserSize;
  // The 4-byte weight, the user bytes and the 4-byte row check, rounded up to a power of two: 13
  // user bytes give 21, so 32; no user bytes give 8.
  uint32_t n_RowSize;
  // Where the blocks start: 4096 plus 4 directory bytes per column, rounded up to 2048-byte pages.
  // 512 columns fill one page (6144), 513 need a second (8192), and 0 columns need none (4096).
  uint32_t n_BlockSpace;
};

TEST_F(MatrixPairTest, FreshPairBytes)
{
  const st_FreshCase aso_Cases[] = {
    {512, 8, 16, 6144}, {513, 8, 16, 8192}, {0, 0, 8, 4096}, {1, 13, 32, 6144}, {1, 4, 16, 6144}};
  for (et_Source eo_Source : sae_Sources)
    for (const st_FreshCase& so_Case : aso_Cases)
    {
      SCOPED_TRACE(std::string(sqccz_SourceName(eo_Source)) + " columns " + std::to_string(so_Case.n_Columns));
      auto pco_Imp = Create(eo_Source, so_Case.n_Columns, so_Case.n_UserSize);
      EXPECT_TRUE(pco_Imp->b_Verify());
      pco_Imp->v_Close();
      std::string o_Expected =
        so_FreshHeader(so_Case.n_Columns, so_Case.n_RowSize, so_Case.n_UserSize, so_Case.n_BlockSpace);
      o_Expected.resize(so_Case.n_BlockSpace, '\0');  // zero area, user block, directory
      EXPECT_EQ(DataBytes(), o_Expected);
      // No row has been taken, so the table file does not yet have a page.
      EXPECT_EQ(TableBytes(), "");
    }
}

TEST_F(MatrixPairTest, ThreeRowsAtWidthTwo)
{
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    auto pco_Imp = Create(eo_Source, 512, 4);
    st_ColumnCursor so_Cursor;
    // Column 3, width 2, block code 11. A code stands for blocks of 2^(code - 3) bytes, here 256.
    pco_Imp->v_StartList(so_Cursor, 3, 2, 11);
    for (uint32_t n_Row : {1u, 2u, 7u})
    {
      pco_Imp->v_AppendRow(so_Cursor, n_Row);
      // v_AppendRow leaves the count to its caller. Without this line the stored count would not
      // be 3.
      ++so_Cursor.n_Count;
    }
    pco_Imp->v_StoreCursor(so_Cursor, 3);
    // A row is a 1 bit and two value bits: row 1 is 1 0 1, row 2 is 1 1 1. A 0 bit raises the base
    // by 2^2 - 1 = 3, so two of them lead to 6, and row 7 is written as 1 0 1 again, one past the
    // base.
    EXPECT_EQ(so_Cursor.n_Base, 6u);
    EXPECT_TRUE(pco_Imp->b_Verify());
    pco_Imp->v_Close();

    const std::string o_Data = DataBytes();
    // One 2048-byte page was added behind the directory at 6144. This must be an ASSERT, as substr
    // below throws when its start lies past the end.
    ASSERT_EQ(o_Data.size(), 8192u);
    // Directory entry of column 3, then the list in the first 256 bytes of the block space.
    EXPECT_EQ(o_Data.substr(4096 + 12, 4), std::string("\x00\x18\x00\x00", 4));
    // The list header takes 19 bytes, so the bits start at 19 x 8 = 152. Three rows of 3 bits and
    // two base steps make 11 bits, which end in byte 20 at bit 3, the append position stored
    // above.
    const std::string o_List = std::string("\0\0\0\0"      // link
                                           "\x06\0\0\0"    // append base
                                           "\x14\x18\0\0"  // append position: 6144 | byte 20
                                           "\x03\0\0\0"    // count
                                           "\x0B\x03\x02"  // block code 11, bit index 3, width 2
                                           "\x3D\x05",     // bits 1 0 1 1 1 1 0 0 | 1 0 1 from bit 152
                                           21);
    EXPECT_EQ(o_Data.substr(6144, 21), o_List);
    EXPECT_EQ(o_Data.substr(6144 + 21, 235), std::string(235, '\0'));
    // The allocator slots 8 to 11 after one 256-byte block.
    std::string o_Slots(16, '\0');
    // The page is halved until 256 bytes are left for the list. The other halves, of 256, 512 and
    // 1024 bytes, go to slots 8 to 10, and slot 11 moves to the new end, 8192.
    sv_Put32(o_Slots, 0, 6144 + 256);
    sv_Put32(o_Slots, 4, 6144 + 512);
    sv_Put32(o_Slots, 8, 6144 + 1024);
    sv_Put32(o_Slots, 12, 6144 + 2048);
    EXPECT_EQ(o_Data.substr(76 + 32, 16), o_Slots);
    EXPECT_EQ(o_Data.substr(64, 4), std::string(4, '\0'));  // no rows handed out

    auto pco_Again = Open(eo_Source, true);
    EXPECT_EQ(sao_ReadList(*pco_Again, 3), (std::vector<uint32_t>{1, 2, 7}));
  }
}

TEST_F(MatrixPairTest, WeightSumAndRowRecord)
{
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    auto pco_Imp = Create(eo_Source, 16, 5);  // R = 16
    // The weight of a row is the sum of the widths of its columns' lists: 8 + 5 + 3 = 16.
    const uint32_t an_Widths[] = {8, 5, 3};
    for (uint32_t n_Column = 0; n_Column < 3; ++n_Column)
    {
      st_ColumnCursor so_Cursor;
      pco_Imp->v_StartList(so_Cursor, n_Column, an_Widths[n_Column], 11);
      pco_Imp->v_StoreCursor(so_Cursor, n_Column);
    }
    // Deliberately out of order: n_IndexRow takes the columns unsorted, and the sum stays the
    // same.
    const uint32_t an_Columns[] = {2, 0, 1};
    const uint32_t n_Row = pco_Imp->n_TakeRow();
    EXPECT_EQ(n_Row, 1u);
    const uint32_t n_Weight = pco_Imp->n_IndexRow(an_Columns, 3, n_Row);
    EXPECT_EQ(n_Weight, 16u);
    pco_Imp->v_WriteRowRecord(n_Row, n_Weight, "abcde");
    pco_Imp->v_WriteHeader();
    pco_Imp->v_Close();

    // Weight 16, "abcde", three zero bytes, the row check.
    std::string o_Table(32, '\0');
    // Rows count from 1, so record 0 remains zero and row 1 starts at 1 x 16. The zero bytes pad
    // the record so that the check fills its last four bytes.
    o_Table.replace(16, 16, std::string("\x10\0\0\0abcde\0\0\0\x99\x61\x89\xA0", 16));
    o_Table.resize(2048, '\0');  // whole pages reach the file
    EXPECT_EQ(TableBytes(), o_Table);
    EXPECT_EQ(DataBytes().substr(64, 4), std::string("\x01\0\0\0", 4));
  }
}

// Slot n holds the start of a free block of 2^n bytes, or 0 for none, while slot 11 holds the end
// of the block space. The expected addresses follow from the order of the calls, so a new
// allocation belongs at the end.
TEST_F(MatrixPairTest, AllocatorSplitsAndReusesHalves)
{
  auto pco_Imp = Create(et_Source::RAM, 512, 4);
  const uint32_t n_S = pco_Imp->n_GetBlockSpaceStart();
  EXPECT_EQ(pco_Imp->n_AllocateBlock(256), n_S);
  EXPECT_EQ(pco_Imp->n_GetSlot(8), n_S + 256);
  EXPECT_EQ(pco_Imp->n_GetSlot(9), n_S + 512);
  EXPECT_EQ(pco_Imp->n_GetSlot(10), n_S + 1024);
  EXPECT_EQ(pco_Imp->n_GetSlot(11), n_S + 2048);
  // The free half left by the first split is handed out before anything larger is touched, which
  // empties slot 8.
  EXPECT_EQ(pco_Imp->n_AllocateBlock(256), n_S + 256);
  EXPECT_EQ(pco_Imp->n_GetSlot(8), 0u);
  // 200 bytes round to 256 and split slot 9; 2048 and more come from the end.
  EXPECT_EQ(pco_Imp->n_AllocateBlock(200), n_S + 512);
  // The 512 bytes at n_S + 512 are cut in two: the lower half is returned and the upper half, at
  // n_S + 768, becomes the free block of slot 8.
  EXPECT_EQ(pco_Imp->n_GetSlot(8), n_S + 768);
  EXPECT_EQ(pco_Imp->n_AllocateBlock(4096), n_S + 2048);
  EXPECT_EQ(pco_Imp->n_GetSlot(11), n_S + 6144);

  // n_RoundUpPow2 rounds its argument in place and returns the exponent: 33 becomes 64 and gives
  // 6. A result of 0 stands for both 1 and 0, and 0 itself is left as 0.
  uint32_t n_Size = 1;
  EXPECT_EQ(CT_MatrixImp::n_RoundUpPow2(n_Size), 0u);
  n_Size = 0;
  EXPECT_EQ(CT_MatrixImp::n_RoundUpPow2(n_Size), 0u);
  EXPECT_EQ(n_Size, 0u);
  n_Size = 33;
  EXPECT_EQ(CT_MatrixImp::n_RoundUpPow2(n_Size), 6u);
  EXPECT_EQ(n_Size, 64u);
}

// Every block size and width a list can have: lists started with each,
// filled over several blocks, checked after every allocation.
TEST_F(MatrixPairTest, EveryBlockSizeAndWidthStaysVerified)
{
  auto pco_Imp = Create(et_Source::RAM, 200, 4);
  std::vector<std::vector<uint32_t>> aan_Expected(200);
  uint32_t n_Column = 0;
  // Codes 8 to 14 are blocks of 32 to 2048 bytes, and the widths are 2, 9 and 16. That makes 21
  // lists, well within the 200 columns.
  for (unsigned n_Code = 8; n_Code <= 14; ++n_Code)
    for (unsigned n_Width = 2; n_Width <= 16; n_Width += 7)
    {
      st_ColumnCursor so_Cursor;
      pco_Imp->v_StartList(so_Cursor, n_Column, n_Width, n_Code);
      pco_Imp->v_StoreCursor(so_Cursor, n_Column);
      ASSERT_TRUE(pco_Imp->b_Verify());
      // The strides vary from 1 to 12 (rows 1, 3, 7, 15, 18, 24 ...), about 460 rows a list. At
      // width 2 the base moves often, at width 16 it stays 0.
      for (uint32_t n_Row = 1; n_Row < 3000; n_Row += 1 + n_Row % 13)
      {
        const uint32_t n_End = pco_Imp->n_GetSlot(11);
        pco_Imp->v_AppendRow(so_Cursor, n_Row);
        ++so_Cursor.n_Count;
        pco_Imp->v_StoreCursor(so_Cursor, n_Column);
        aan_Expected[n_Column].push_back(n_Row);
        // The whole pair is verified when the end of the block space has moved. A block taken from
        // a free slot does not move it and is covered by a later check or the one after the loops.
        if (n_End != pco_Imp->n_GetSlot(11))
        {
          ASSERT_TRUE(pco_Imp->b_Verify()) << "code " << n_Code << " width " << n_Width << " row " << n_Row;
        }
      }
      ++n_Column;
    }
  EXPECT_TRUE(pco_Imp->b_Verify());
  for (uint32_t n = 0; n < n_Column; ++n)
    EXPECT_EQ(sao_ReadList(*pco_Imp, n), aan_Expected[n]) << "column " << n;
}

// Header fields as stored, and what the reader answers.
TEST_F(MatrixPairTest, HeaderReaderRefusesChangedFields)
{
  struct st_Case
  {
    const char* qccz_Name;
    size_t n_Offset;
    uint32_t n_Value;
    // The error code expected from opening the pair, 0 if it must open.
    uint32_t n_Code;
  };
  // The sound pair has its end at 8192 and one 256-byte list at 6144. Each case overwrites one
  // 32-bit field: 6144 + 128 is no multiple of 256, 8192 + 1024 is no whole page, and 0x20000000
  // columns of 4 bytes reach 2^31.
  const st_Case aso_Cases[] = {
    // Versions 0 and 1 have 8-byte records for U = 4, not this pair's 16.
    {"version 0", 8, 0, 32002},
    {"version 1", 8, 1, 32002},
    {"version 3", 8, 3, 32001},
    {"magic", 0, 0xFAB1ECAC, 32000},
    {"letters", 4, 0x4E474953 + 1, 32000},
    {"signature ignored", 12, 0x41414141, 0},
    {"slot 3 = 12", 76 + 12, 12, 32002},
    {"slot 0 past the end", 76, 8192, 32002},
    {"slot 8 misaligned", 76 + 32, 6144 + 128, 32002},
    {"slot 8 past the end", 76 + 32, 8192, 32002},
    {"slot 8 in the directory", 76 + 32, 4096, 32002},
    {"slot 11 not a page", 76 + 44, 8192 + 1024, 32002},
    {"slot 11 below the space", 76 + 44, 4096, 32002},
    {"slot 11 at 2^31", 76 + 44, 0x80000000u, 32002},
    {"slot 12", 76 + 48, 4096, 32002},
    {"slot 29", 76 + 116, 1, 32002},
    {"row size", 56, 32, 32002},
    {"user size", 60, 12, 32002},
    {"columns past 2^31", 52, 0x20000000u, 32002},
    {"columns beyond the space", 52, 1024, 32002},
    {"rows past 2^31", 64, 0x10000000u, 32002},
    {"change mark", 196, 1, 32002},
  };
  auto pco_Imp = Create(et_Source::RAM, 512, 4);
  st_ColumnCursor so_Cursor;
  pco_Imp->v_OpenAppendCursor(so_Cursor, 0);  // slots 8 to 11 in use
  pco_Imp->v_AppendRow(so_Cursor, 1);
  ++so_Cursor.n_Count;
  pco_Imp->v_StoreCursor(so_Cursor, 0);
  pco_Imp->v_WriteHeader();
  pco_Imp->v_Close();
  const std::string o_Sound = DataBytes();
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    // Starting from the sound bytes again keeps the changes of earlier cases out of this one.
    std::string o_Bytes = o_Sound;
    sv_Put32(o_Bytes, so_Case.n_Offset, so_Case.n_Value);
    sv_WriteFile(o_Path("pair.mdf"), o_Bytes);
    for (et_Source eo_Source : sae_Sources)
    {
      SCOPED_TRACE(sqccz_SourceName(eo_Source));
      EXPECT_EQ(sn_CodeOf([&] { Open(eo_Source, true); }), so_Case.n_Code);
    }
  }
}

// The pair of the worked example in docs/formats/matrix-files.md: four
// columns, user records of 4 bytes, row 1 with columns 0 and 2, row 2 with
// column 2, added through the engine's handle.
TEST_F(MatrixPairTest, WorkedExampleBytes)
{
  std::string o_Data = so_FreshHeader(4, 16, 4, 8192);
  sv_Put32(o_Data, 64, 2);                     // rows handed out
  sv_Put32(o_Data, 68, 1);                     // update stamp
  // The two 256-byte lists fill the first 512 bytes, so slot 8 is empty again and the free blocks
  // of slots 9 and 10 remain.
  sv_Put32(o_Data, 76 + 4 * 9, 6144 + 512);    // free 512 bytes
  sv_Put32(o_Data, 76 + 4 * 10, 6144 + 1024);  // free 1024 bytes
  o_Data.resize(8192, '\0');
  sv_Put32(o_Data, 4096, 6144);      // column 0
  sv_Put32(o_Data, 4096 + 8, 6400);  // column 2
  // One row at width 8 takes 9 bits, from byte 19 to byte 20, bit 1. The list of column 2 has 18
  // bits and ends in byte 21, bit 2; that last byte is zero and comes from the resize.
  o_Data.replace(6144, 20, std::string("\0\0\0\0\0\0\0\0\x14\x18\0\0\x01\0\0\0\x0B\x01\x08\x05", 20));
  o_Data.replace(6400, 21, std::string("\0\0\0\0\0\0\0\0\x15\x19\0\0\x02\0\0\0\x0B\x02\x08\x05\x0E", 21));
  std::string o_Table(16, '\0');
  // Row 1 is in two lists of width 8 and weighs 16, row 2 is in one and weighs 8.
  o_Table += std::string("\x10\0\0\0row1\0\0\0\0\x96\x31\x26\x57", 16);
  o_Table += std::string("\x08\0\0\0row2\0\0\0\0\xB6\x64\x5A\x33", 16);
  o_Table.resize(2048, '\0');

  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    CT_KVTMatrix o = so_NewMatrix(eo_Source, DataName(), TableName(), 4, 4);
    // Both adds run under one exclusive lock, and the update stamp expected above is 1, not 2.
    o.v_Lock(CT_KVTMatrix::et_LockExclusive, 1);
    const uint32_t an_One[] = {0, 2};
    const uint32_t an_Two[] = {2};
    EXPECT_EQ(o.n4_Add(an_One, 2, "row1"), 1u);
    EXPECT_EQ(o.n4_Add(an_Two, 1, "row2"), 2u);
    o.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    o.v_Close();
    EXPECT_EQ(DataBytes(), o_Data);
    EXPECT_EQ(TableBytes(), o_Table);
  }
}

// A pair of version 1 (records without row checks, R = 8 for U = 4), as
// the example above was before the checks: read as it is, rows added to it
// stay in its format, and a rebuild gives it checks.
TEST_F(MatrixPairTest, OlderPairWithoutRowChecks)
{
  std::string o_Data = so_FreshHeader(4, 8, 4, 8192, 1);
  sv_Put32(o_Data, 64, 2);
  sv_Put32(o_Data, 68, 1);
  sv_Put32(o_Data, 76 + 4 * 9, 6144 + 512);
  sv_Put32(o_Data, 76 + 4 * 10, 6144 + 1024);
  o_Data.resize(8192, '\0');
  sv_Put32(o_Data, 4096, 6144);
  sv_Put32(o_Data, 4096 + 8, 6400);
  o_Data.replace(6144, 20, std::string("\0\0\0\0\0\0\0\0\x14\x18\0\0\x01\0\0\0\x0B\x01\x08\x05", 20));
  o_Data.replace(6400, 21, std::string("\0\0\0\0\0\0\0\0\x15\x19\0\0\x02\0\0\0\x0B\x02\x08\x05\x0E", 21));
  std::string o_Table(8, '\0');
  // Without checks a record is 4 bytes of weight and 4 user bytes, so row 1 is at 8 and row 2 at
  // 16.
  o_Table += std::string("\x10\0\0\0row1\x08\0\0\0row2", 16);
  o_Table.resize(2048, '\0');

  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    // Written anew for each source, because the adds and the rebuild below change the files.
    sv_WriteFile(o_Path("pair.mdf"), o_Data);
    sv_WriteFile(o_Path("pair.mtf"), o_Table);
    CT_KVTMatrix o = so_OpenMatrix(eo_Source, DataName(), TableName(), false);
    o.v_Lock(CT_KVTMatrix::et_LockExclusive, 1);
    EXPECT_FALSE(o.b_HasRowChecks());
    // 0 means no bad record, which is also the answer for a pair without checks; rows count from
    // 1, so it cannot be mistaken for one.
    EXPECT_EQ(o.n_FindBadRowRecord(), 0u);
    EXPECT_TRUE(o.b_Verify());
    char ac[4];
    o.v_Read(2, ac, 4);
    EXPECT_EQ(std::string(ac, 4), "row2");
    const uint32_t an_Three[] = {0};
    EXPECT_EQ(o.n4_Add(an_Three, 1, "row3"), 3u);
    o.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    o.v_Close();
    EXPECT_EQ(DataBytes().substr(8, 4), std::string("\x01\0\0\0", 4));
    // Row 3 lies at 3 x 8 = 24, still in the short format.
    EXPECT_EQ(TableBytes().substr(24, 8), std::string("\x08\0\0\0row3", 8));

    // The rebuild writes every row anew, with checks.
    CT_KVTMatrix o_Again = so_OpenMatrix(eo_Source, DataName(), TableName(), false);
    o_Again.v_Lock(CT_KVTMatrix::et_LockExclusive, 1);
    // A rebuild needs this order: count all rows, start learning, then add the same rows again.
    // Learning refuses a feature that the statistics did not count.
    o_Again.v_StartStatistics();
    // The second number of the last two rows is filler; an_Counts says how many columns are valid.
    const uint32_t an_Rows[][2] = {{0, 2}, {2, 0}, {0, 0}};
    const unsigned an_Counts[] = {2, 1, 1};
    for (unsigned n = 0; n < 3; ++n)
      o_Again.v_AddStatistic(an_Rows[n], an_Counts[n]);
    o_Again.v_StartLearn();
    for (unsigned n = 0; n < 3; ++n)
      o_Again.n4_AddLearn(an_Rows[n], an_Counts[n], n == 0 ? "row1" : n == 1 ? "row2" : "row3");
    o_Again.dt_EndLearn();
    EXPECT_TRUE(o_Again.b_HasRowChecks());
    EXPECT_TRUE(o_Again.b_Verify());
    o_Again.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    o_Again.v_Close();
    EXPECT_EQ(DataBytes().substr(8, 4), std::string("\x02\0\0\0", 4));
    // The row size has grown from 8 to 16 to make room for the checks.
    EXPECT_EQ(DataBytes().substr(56, 4), std::string("\x10\0\0\0", 4));
  }
}

// Posting lists at block ends, deleted postings, and long random runs
// against a plain model, through every way of holding the files.
#include "Foundation/Database/tests/MatrixTestSupport.h"

#include <algorithm>
#include <random>

namespace
{
bool sb_Bit(const std::string& o_Bytes, size_t n_Bit)
{
  return (static_cast<uint8_t>(o_Bytes[n_Bit / 8]) >> (n_Bit % 8) & 1) != 0;
}
}  // namespace

// A list of 32-byte blocks (256 bits) and width 2, its cursor put at the
// given bit of its first block; then one row appended.
struct st_EdgeCase
{
  const char* qccz_Name;
  uint16_t n_StartBit;
  uint32_t n_Row;
  // Expected bits: in the first block from n_StartBit, and in the second
  // block from bit 32 (empty when no second block is needed).
  const char* qccz_FirstBits;
  const char* qccz_SecondBits;
};

TEST_F(MatrixPairTest, AppendAtBlockEnds)
{
  const st_EdgeCase aso_Cases[] = {
    {"room enough", 152, 2, "111", ""},
    {"full block goes on at bit 32", 256, 2, "", "111"},
    {"value split after its first bit", 254, 2, "11", "1"},
    {"value starts the next block", 255, 2, "1", "11"},
    {"advances fill the block", 254, 7, "00", "101"},
  };
  for (et_Source eo_Source : sae_Sources)
    for (const st_EdgeCase& so_Case : aso_Cases)
    {
      SCOPED_TRACE(std::string(sqccz_SourceName(eo_Source)) + ": " + so_Case.qccz_Name);
      auto pco_Imp = Create(eo_Source, 4, 4);
      st_ColumnCursor so_Cursor;
      pco_Imp->v_StartList(so_Cursor, 1, 2, 8);
      const uint32_t n_First = so_Cursor.n_Block;
      so_Cursor.n_BitPosition = so_Case.n_StartBit;
      pco_Imp->v_AppendRow(so_Cursor, so_Case.n_Row);
      so_Cursor.n_Count = 1;
      pco_Imp->v_StoreCursor(so_Cursor, 1);
      EXPECT_TRUE(pco_Imp->b_Verify());
      const bool b_Second = *so_Case.qccz_SecondBits != '\0';
      const uint32_t n_Second = so_Cursor.n_Block;
      EXPECT_EQ(b_Second, n_Second != n_First);

      // Read back from where the append began.
      st_ColumnCursor so_Reader = so_Cursor;
      so_Reader.n_Block = n_First;
      so_Reader.n_BitPosition = so_Case.n_StartBit;
      so_Reader.n_Base = 0;
      EXPECT_EQ(pco_Imp->n_NextRow(so_Reader), so_Case.n_Row);
      // A second cursor from the stored append position continues alike.
      st_ColumnCursor so_Append;
      pco_Imp->n_OpenCursor(so_Append, n_First, 2, 0);
      EXPECT_EQ(so_Append.n_Block, so_Cursor.n_Block);
      EXPECT_EQ(so_Append.n_BitPosition, so_Cursor.n_BitPosition);
      pco_Imp->v_Close();

      const std::string o_Data = DataBytes();
      const std::string o_FirstBits = so_Case.qccz_FirstBits;
      for (size_t n = 0; n < o_FirstBits.size(); ++n)
        EXPECT_EQ(sb_Bit(o_Data, size_t(n_First) * 8 + so_Case.n_StartBit + n), o_FirstBits[n] == '1') << n;
      const std::string o_SecondBits = so_Case.qccz_SecondBits;
      for (size_t n = 0; n < o_SecondBits.size(); ++n)
        EXPECT_EQ(sb_Bit(o_Data, size_t(n_Second) * 8 + 32 + n), o_SecondBits[n] == '1') << n;
      if (b_Second)
      {
        EXPECT_EQ(static_cast<uint8_t>(o_Data[n_First]) | static_cast<uint8_t>(o_Data[n_First + 1]) << 8, n_Second);
      }
    }
}

TEST_F(MatrixPairTest, DeletedPostingKeepsItsFlag)
{
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    auto pco_Imp = Create(eo_Source, 4, 4);
    st_ColumnCursor so_Cursor;
    pco_Imp->v_StartList(so_Cursor, 0, 2, 11);
    for (uint32_t n_Row : {1u, 2u, 7u})
    {
      pco_Imp->v_AppendRow(so_Cursor, n_Row);
      ++so_Cursor.n_Count;
    }
    pco_Imp->v_StoreCursor(so_Cursor, 0);
    const uint32_t n_First = so_Cursor.n_Block;
    EXPECT_EQ(sn_CodeOf([&] { pco_Imp->v_RemovePosting(0, 3); }), 32004u);
    EXPECT_EQ(sn_CodeOf([&] { pco_Imp->v_RemovePosting(1, 2); }), 22u);
    pco_Imp->v_RemovePosting(0, 2);
    EXPECT_EQ(sao_ReadList(*pco_Imp, 0), (std::vector<uint32_t>{1, 7}));
    EXPECT_EQ(sn_CodeOf([&] { pco_Imp->v_RemovePosting(0, 2); }), 32004u);
    // Appending after a deletion goes on from the stored append position.
    pco_Imp->v_OpenAppendCursor(so_Cursor, 0);
    pco_Imp->v_AppendRow(so_Cursor, 8);
    ++so_Cursor.n_Count;
    pco_Imp->v_StoreCursor(so_Cursor, 0);
    EXPECT_EQ(sao_ReadList(*pco_Imp, 0), (std::vector<uint32_t>{1, 7, 8}));
    pco_Imp->v_Close();
    const std::string o_Data = DataBytes();
    // 1 01 | 1 00 (deleted) | 0 0 1 01 | 1 11
    const char* qccz_Bits = "10110000101111";
    for (size_t n = 0; qccz_Bits[n]; ++n)
      EXPECT_EQ(sb_Bit(o_Data, size_t(n_First) * 8 + 152 + n), qccz_Bits[n] == '1') << n;
    EXPECT_EQ(o_Data[n_First + 12], '\x03');
  }
}

TEST_F(MatrixPairTest, ReadingPastTheChain)
{
  auto pco_Imp = Create(et_Source::RAM, 4, 4);
  st_ColumnCursor so_Cursor;
  pco_Imp->v_StartList(so_Cursor, 0, 16, 8);
  pco_Imp->v_AppendRow(so_Cursor, 5);
  so_Cursor.n_Count = 1;
  pco_Imp->v_StoreCursor(so_Cursor, 0);
  st_ColumnCursor so_Reader;
  pco_Imp->n_OpenCursor(so_Reader, so_Cursor.n_Block, 0, 0);
  EXPECT_EQ(pco_Imp->n_NextRow(so_Reader), 5u);
  // Beyond the count only zero bits follow, up to the end of the chain.
  EXPECT_EQ(sn_CodeOf([&] { pco_Imp->n_NextRow(so_Reader); }), 32003u);
  so_Reader.n_Block = 0;
  EXPECT_EQ(sn_CodeOf([&] { pco_Imp->n_NextRow(so_Reader); }), 32003u);
  // Positioned on a row: the return value is row / (2^w - 1), the base a multiple of it.
  EXPECT_EQ(pco_Imp->n_OpenCursor(so_Reader, so_Cursor.n_Block, 0, 5), 0u);
  EXPECT_EQ(so_Reader.n_BitPosition, 152u);
}

// Random appends, deletions and reads, the pair closed and reopened
// between rounds; every list must equal the model, the block space must
// check after every allocation, and all sources must leave the same bytes.
TEST_F(MatrixPairTest, RandomRunsMatchModelInEverySource)
{
  constexpr uint32_t sn_Columns = 48;
  constexpr unsigned sn_Rounds = 10, sn_StepsPerRound = 1000;
  std::string o_DataBytes, o_TableBytes;
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    std::mt19937 o_Random(21);
    std::vector<std::vector<uint32_t>> aan_Model(sn_Columns);
    std::unique_ptr<CT_MatrixImp> pco_Imp = Create(eo_Source, sn_Columns, 6);
    for (unsigned n_Round = 0; n_Round < sn_Rounds; ++n_Round)
    {
      for (unsigned n_Step = 0; n_Step < sn_StepsPerRound; ++n_Step)
      {
        const unsigned n_Kind = o_Random() % 10;
        const uint32_t n_End = pco_Imp->n_GetSlot(11);
        if (n_Kind < 6)
        {
          // Rows sometimes jump, so that lists advance over long gaps.
          const uint32_t n_Row = pco_Imp->n_TakeRow();
          std::vector<uint32_t> an_Columns;
          for (unsigned n = 1 + o_Random() % 4; n > 0; --n)
          {
            const uint32_t n_Column = o_Random() % sn_Columns;
            if (std::find(an_Columns.begin(), an_Columns.end(), n_Column) == an_Columns.end())
              an_Columns.push_back(n_Column);
          }
          for (uint32_t n_Column : an_Columns)
            if (aan_Model[n_Column].empty() && pco_Imp->n_GetListStart(n_Column) == 0 && o_Random() % 2)
            {
              st_ColumnCursor so_Cursor;
              pco_Imp->v_StartList(so_Cursor, n_Column, 2 + o_Random() % 15, 8 + o_Random() % 7);
              pco_Imp->v_StoreCursor(so_Cursor, n_Column);
            }
          const uint32_t n_Weight =
            pco_Imp->n_IndexRow(an_Columns.data(), static_cast<unsigned>(an_Columns.size()), n_Row);
          const uint8_t ab_User[6] = {uint8_t(n_Row), uint8_t(n_Row >> 8), 1, 2, 3, uint8_t(n_Weight)};
          pco_Imp->v_WriteRowRecord(n_Row, n_Weight, ab_User);
          for (uint32_t n_Column : an_Columns)
            aan_Model[n_Column].push_back(n_Row);
        }
        else if (n_Kind < 8)
        {
          const uint32_t n_Column = o_Random() % sn_Columns;
          if (aan_Model[n_Column].empty())
            continue;
          auto it = aan_Model[n_Column].begin() + o_Random() % aan_Model[n_Column].size();
          pco_Imp->v_RemovePosting(n_Column, *it);
          aan_Model[n_Column].erase(it);
        }
        else
        {
          const uint32_t n_Column = o_Random() % sn_Columns;
          ASSERT_EQ(sao_ReadList(*pco_Imp, n_Column), aan_Model[n_Column]) << "column " << n_Column;
        }
        if (n_End != pco_Imp->n_GetSlot(11))
        {
          ASSERT_TRUE(pco_Imp->b_Verify()) << "round " << n_Round << " step " << n_Step;
        }
      }
      if (n_Round % 3 == 2)
        for (uint32_t n = 0; n < 50; ++n)
          pco_Imp->n_TakeRow();  // rows handed out and never indexed
      pco_Imp->v_WriteHeader();
      pco_Imp->v_Close();
      pco_Imp = Open(eo_Source);
      ASSERT_TRUE(pco_Imp->b_Verify());
      for (uint32_t n_Column = 0; n_Column < sn_Columns; ++n_Column)
        ASSERT_EQ(sao_ReadList(*pco_Imp, n_Column), aan_Model[n_Column]) << "column " << n_Column;
    }
    pco_Imp->v_Close();
    pco_Imp.reset();
    if (o_DataBytes.empty())
    {
      o_DataBytes = DataBytes();
      o_TableBytes = TableBytes();
    }
    else
    {
      EXPECT_TRUE(DataBytes() == o_DataBytes);
      EXPECT_TRUE(TableBytes() == o_TableBytes);
    }
  }
}

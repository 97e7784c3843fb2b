// Damaged pairs, interrupted write-backs and killed writers: the engine
// refuses what it cannot trust and never reads outside its pages.
#include "Foundation/Database/tests/MatrixTestSupport.h"
#include "Platform/Basis/tests/KillHarness.h"

#include <fstream>
#include <random>

namespace
{
void sv_Put(std::string& o_Bytes, size_t n_Offset, uint32_t n_Value, unsigned n_Width)
{
  for (unsigned i = 0; i < n_Width; ++i)
    o_Bytes[n_Offset + i] = static_cast<char>(n_Value >> (8 * i));
}

uint32_t sn_Get32(const std::string& o_Bytes, size_t n_Offset)
{
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i)
    n = n << 8 | static_cast<uint8_t>(o_Bytes[n_Offset + i]);
  return n;
}

// Walks every list of the pair, opens its append position and checks the
// block space: the code of the first refusal (32002 for a block space that
// does not check), 0 when everything reads.
uint32_t sn_WalkAll(CT_MatrixImp& o_Imp)
{
  return sn_CodeOf([&] {
    for (uint32_t n_Column = 0; n_Column < o_Imp.n_GetColumns(); ++n_Column)
    {
      sao_ReadList(o_Imp, n_Column);
      if (const uint32_t n_First = o_Imp.n_GetListStart(n_Column))
      {
        st_ColumnCursor so_Cursor;
        o_Imp.n_OpenCursor(so_Cursor, n_First, 2, 0);
      }
    }
    if (!o_Imp.b_Verify())
      throw CT_ExcBase(CT_ExcBase::sn_Corrupt);
  });
}

// A deterministic stream of appends and deletions over a few columns; the
// model holds every list as it should read.
struct st_Workload
{
  explicit st_Workload(uint32_t n_Seed) : o_Random(n_Seed) {}

  void v_Step(CT_MatrixImp* pco_Imp)
  {
    const uint32_t n_Column = o_Random() % 8;
    if (o_Random() % 4 != 0 || aan_Model[n_Column].empty())
    {
      const uint32_t n_Row = ++n_Rows;
      if (pco_Imp)
      {
        pco_Imp->n_TakeRow();
        const uint32_t n_Weight = pco_Imp->n_IndexRow(&n_Column, 1, n_Row);
        pco_Imp->v_WriteRowRecord(n_Row, n_Weight, &n_Row);
      }
      aan_Model[n_Column].push_back(n_Row);
      return;
    }
    auto it = aan_Model[n_Column].begin() + o_Random() % aan_Model[n_Column].size();
    if (pco_Imp)
      pco_Imp->v_RemovePosting(n_Column, *it);
    aan_Model[n_Column].erase(it);
  }

  std::mt19937 o_Random;
  uint32_t n_Rows = 0;
  std::vector<std::vector<uint32_t>> aan_Model = std::vector<std::vector<uint32_t>>(8);
};
}  // namespace

class MatrixDamageTest : public MatrixPairTest
{
protected:
  // A sound pair: lists of several block sizes and widths, some over many
  // blocks. Column 0 has 32-byte blocks and a chain of several.
  void SetUp() override
  {
    MatrixPairTest::SetUp();
    auto pco_Imp = Create(et_Source::RAM, 8, 4);
    const unsigned an_Codes[] = {8, 11, 14, 9};
    const unsigned an_Widths[] = {2, 8, 16, 5};
    for (uint32_t n_Column = 0; n_Column < 4; ++n_Column)
    {
      st_ColumnCursor so_Cursor;
      pco_Imp->v_StartList(so_Cursor, n_Column, an_Widths[n_Column], an_Codes[n_Column]);
      pco_Imp->v_StoreCursor(so_Cursor, n_Column);
    }
    for (uint32_t n_Row = 1; n_Row <= 200; ++n_Row)
    {
      pco_Imp->n_TakeRow();
      const uint32_t an_Columns[] = {0, 1 + n_Row % 3};
      pco_Imp->v_WriteRowRecord(n_Row, pco_Imp->n_IndexRow(an_Columns, 2, n_Row), &n_Row);
    }
    m_n_FirstBlock = pco_Imp->n_GetListStart(0);
    pco_Imp->v_WriteHeader();
    pco_Imp->v_Close();
    m_o_Sound = DataBytes();
    m_o_SoundTable = TableBytes();
  }

  uint32_t m_n_FirstBlock = 0;
  std::string m_o_Sound, m_o_SoundTable;
};

TEST_F(MatrixDamageTest, DamagedListsAreRefused)
{
  const uint32_t n_First = m_n_FirstBlock;
  const uint32_t n_Second = sn_Get32(m_o_Sound, n_First);
  ASSERT_NE(n_Second, 0u);
  const uint32_t n_End = sn_Get32(m_o_Sound, 76 + 44);
  struct st_Case
  {
    const char* qccz_Name;
    size_t n_Offset;
    uint32_t n_Value;
    unsigned n_Width;
    uint32_t n_Code;
  };
  const st_Case aso_Cases[] = {
    {"sound", 0, 0xFAB1ECAB, 4, 0},
    {"directory entry misaligned", 4096, n_First + 4, 4, 32002},
    {"directory entry past the end", 4096, n_End, 4, 32002},
    {"directory entry in the directory", 4096, 4096, 4, 32002},
    {"block code 7", n_First + 16, 7, 1, 32002},
    {"block code 15", n_First + 16, 15, 1, 32002},
    {"block code larger than the block's alignment", n_First + 16, 14, 1, 32002},
    {"width 1", n_First + 18, 1, 1, 32002},
    {"width 17", n_First + 18, 17, 1, 32002},
    {"bit index 8", n_First + 17, 8, 1, 32002},
    {"append position in the header", n_First + 8, n_First | 4, 4, 32002},
    {"append position past the end", n_First + 8, n_End, 4, 32002},
    {"link misaligned", n_First, n_Second + 8, 4, 32002},
    {"link past the end", n_First, n_End, 4, 32002},
    {"link into the directory", n_First, 4096, 4, 32002},
    {"cycle", n_Second, n_First, 4, 32002},
    {"count beyond the chain", n_First + 12, 100000, 4, 32003},
    {"chain cut short", n_Second, 0, 4, 32003},
  };
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    std::string o_Bytes = m_o_Sound;
    sv_Put(o_Bytes, so_Case.n_Offset, so_Case.n_Value, so_Case.n_Width);
    sv_WriteFile(o_Path("pair.mdf"), o_Bytes);
    for (et_Source eo_Source : sae_Sources)
    {
      SCOPED_TRACE(sqccz_SourceName(eo_Source));
      auto pco_Imp = Open(eo_Source, true);
      EXPECT_EQ(sn_WalkAll(*pco_Imp), so_Case.n_Code);
    }
  }
}

TEST_F(MatrixDamageTest, CutFilesReadAsZeros)
{
  for (size_t n_Length : {size_t(0), size_t(100), size_t(4096), size_t(m_n_FirstBlock), m_o_Sound.size() - 2048})
  {
    SCOPED_TRACE(n_Length);
    sv_WriteFile(o_Path("pair.mdf"), m_o_Sound.substr(0, n_Length));
    sv_WriteFile(o_Path("pair.mtf"), m_o_SoundTable.substr(0, 40));
    for (et_Source eo_Source : sae_Sources)
    {
      SCOPED_TRACE(sqccz_SourceName(eo_Source));
      const uint32_t n_Code = sn_CodeOf([&] {
        auto pco_Imp = Open(eo_Source, true);
        const uint32_t n_Walk = sn_WalkAll(*pco_Imp);
        if (n_Walk != 0)
          throw CT_ExcBase(n_Walk);
        uint32_t n_Weight = 1, n_User = 1;
        pco_Imp->v_ReadRowRecord(100, &n_Weight, &n_User);  // past the cut: zeros
        EXPECT_EQ(n_Weight, 0u);
        EXPECT_EQ(n_User, 0u);
      });
      EXPECT_EQ(n_Code, n_Length == 0 ? 32000u : 32002u);
      // A cut before the block space loses directory entries, which read as
      // "no list": the open itself refuses it, before any list is walked.
      if (n_Length > 0 && n_Length <= m_n_FirstBlock)
      {
        EXPECT_EQ(sn_CodeOf([&] { Open(eo_Source, true); }), 32002u);
      }
      EXPECT_EQ(std::filesystem::file_size(o_Path("pair.mdf")), n_Length);
    }
  }
}

// Any byte of a row record changed, a record zeroed or a page of them
// zeroed: the row fails its check wherever it is read (a read, the weight
// of a find, the whole scan of info and check), and only that row.
TEST_F(MatrixDamageTest, DamagedRowRecordsFailTheirCheck)
{
  const uint32_t n_R = 16;  // U = 4 with the check
  struct st_Case
  {
    std::string o_Name;
    uint32_t n_Offset;
    uint32_t n_Length;
    uint8_t b_Xor;   // 0: the bytes become zero
    uint32_t n_Row;  // the first row that fails
  };
  std::vector<st_Case> aso_Cases;
  for (uint32_t n_Byte = 0; n_Byte < n_R; ++n_Byte)
    for (uint32_t n_Row : {1u, 127u, 200u})
      aso_Cases.push_back({"row " + std::to_string(n_Row) + " byte " + std::to_string(n_Byte), n_Row * n_R + n_Byte, 1,
                           uint8_t(1u << (n_Byte % 8)), n_Row});
  aso_Cases.push_back({"record zeroed", 5 * n_R, n_R, 0, 5});
  aso_Cases.push_back({"second page zeroed", 2048, 2048, 0, 128});
  aso_Cases.push_back({"records swapped", 0, 0, 0, 3});
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.o_Name);
    std::string o_Table = m_o_SoundTable;
    if (so_Case.n_Length == 0)
      std::swap_ranges(o_Table.begin() + 3 * n_R, o_Table.begin() + 4 * n_R, o_Table.begin() + 6 * n_R);
    for (uint32_t n = 0; n < so_Case.n_Length; ++n)
      o_Table[so_Case.n_Offset + n] = so_Case.b_Xor == 0 ? '\0' : char(o_Table[so_Case.n_Offset + n] ^ so_Case.b_Xor);
    sv_WriteFile(o_Path("pair.mtf"), o_Table);
    for (et_Source eo_Source : sae_Sources)
    {
      SCOPED_TRACE(sqccz_SourceName(eo_Source));
      auto pco_Imp = Open(eo_Source, true);
      EXPECT_EQ(pco_Imp->n_FindBadRowRecord(), so_Case.n_Row);
      EXPECT_EQ(sn_CodeOf([&] { pco_Imp->n_ReadWeightSum(so_Case.n_Row); }), 32002u);
      uint32_t n_User = 0;
      EXPECT_EQ(sn_CodeOf([&] { pco_Imp->v_ReadUserRecord(so_Case.n_Row, &n_User, 4); }), 32002u);
      EXPECT_FALSE(pco_Imp->b_VerifyRows());
      const uint32_t n_Sound = so_Case.n_Row == 1 ? 2 : 1;
      pco_Imp->v_ReadUserRecord(n_Sound, &n_User, 4);
      EXPECT_EQ(n_User, n_Sound);
    }
  }
}

// A long run of weight reads under one load (a batch of finds) tests, once
// an eighth of the rows passed one by one, the rest of a table held whole
// in one pass: a row that fails it is still refused at its own read, and
// every sound row reads as stored, before and after a write of the pair.
TEST_F(MatrixDamageTest, ABadRowIsRefusedAfterTheOthersWereTestedAtOnce)
{
  const uint32_t n_R = 16;
  for (const uint32_t n_Bad : {40u, 199u})
  {
    std::string o_Table = m_o_SoundTable;
    o_Table[n_Bad * n_R + 2] = static_cast<char>(o_Table[n_Bad * n_R + 2] ^ 4);
    for (et_Source eo_Source : sae_Sources)
    {
      SCOPED_TRACE(sqccz_SourceName(eo_Source) + std::string(" row ") + std::to_string(n_Bad));
      sv_WriteFile(o_Path("pair.mtf"), o_Table);
      auto pco_Imp = Open(eo_Source);
      std::vector<uint32_t> an_Weights(201);
      for (uint32_t n_Row = 1; n_Row <= 30; ++n_Row)
        an_Weights[n_Row] = pco_Imp->n_ReadWeightSum(n_Row);
      for (int i_Round = 0; i_Round < 2; ++i_Round)
      {
        EXPECT_EQ(sn_CodeOf([&] { pco_Imp->n_ReadWeightSum(n_Bad); }), 32002u);
        for (uint32_t n_Row = 1; n_Row <= 200; ++n_Row)
        {
          if (n_Row == n_Bad)
            continue;
          uint32_t n_Weight = 0;
          ASSERT_EQ(sn_CodeOf([&] { n_Weight = pco_Imp->n_ReadWeightSum(n_Row); }), 0u) << n_Row;
          if (an_Weights[n_Row] == 0)
            an_Weights[n_Row] = n_Weight;
          EXPECT_EQ(n_Weight, an_Weights[n_Row]) << n_Row;
        }
        // A row written anew is read as written; the bad one stays bad.
        const uint32_t n_User = 9;
        an_Weights[7] += 1;
        pco_Imp->v_WriteRowRecord(7, an_Weights[7], &n_User);
      }
      pco_Imp->v_Close();
    }
  }
}

// A find's weight read tests a row once, then trusts it while the table
// cache shows the bytes it tested. A row changed on the disk after it was
// tested is refused as soon as the cache may show it: a file cache's page
// read again (after the lock that finds the pair changed), a mapping's
// next lock. A heap image keeps its own sound copy. A row this pair
// writes reads as written.
TEST_F(MatrixDamageTest, AWeightReadTestsARowAgainWhenItsBytesMayBeNew)
{
  const uint32_t n_R = 16, n_Row = 127;
  struct st_Case
  {
    et_Source eo_Source;
    uint32_t n_Code;  // of the read after the lock
  };
  const st_Case aso_Cases[] = {
    {et_Source::FileOnePage, 32002}, {et_Source::FilePages, 32002}, {et_Source::Mapped, 32002}, {et_Source::RAM, 0}};
  for (const st_Case& so_Case : aso_Cases)
  {
    SCOPED_TRACE(sqccz_SourceName(so_Case.eo_Source));
    sv_WriteFile(o_Path("pair.mtf"), m_o_SoundTable);
    auto pco_Imp = Open(so_Case.eo_Source, true);
    const uint32_t n_Weight = pco_Imp->n_ReadWeightSum(n_Row);
    EXPECT_EQ(pco_Imp->n_ReadWeightSum(n_Row), n_Weight);
    {
      std::fstream o_File(o_Path("pair.mtf"), std::ios::in | std::ios::out | std::ios::binary);
      o_File.seekp(n_Row * n_R + 4);
      o_File.put(static_cast<char>(m_o_SoundTable[n_Row * n_R + 4] ^ 1));
    }
    pco_Imp->v_LockFilesRead(1);
    pco_Imp->o_GetTableCache().v_Invalidate();
    uint32_t n_Read = 0;
    EXPECT_EQ(sn_CodeOf([&] { n_Read = pco_Imp->n_ReadWeightSum(n_Row); }), so_Case.n_Code);
    if (so_Case.n_Code == 0)
    {
      EXPECT_EQ(n_Read, n_Weight);
    }
  }
  // The pair's own write: the new record is what the next read tests.
  sv_WriteFile(o_Path("pair.mtf"), m_o_SoundTable);
  auto pco_Imp = Open(et_Source::RAM);
  const uint32_t n_Weight = pco_Imp->n_ReadWeightSum(n_Row);
  const uint32_t n_User = 7;
  pco_Imp->v_WriteRowRecord(n_Row, n_Weight + 1, &n_User);
  EXPECT_EQ(pco_Imp->n_ReadWeightSum(n_Row), n_Weight + 1);
}

// A write-back that stops after any page leaves the mark set, and the pair
// is refused; a complete one clears it.
TEST_F(MatrixDamageTest, InterruptedWriteBackLeavesTheMark)
{
  for (int i_Pages = 0;; ++i_Pages)
  {
    SCOPED_TRACE(i_Pages);
    sv_WriteFile(o_Path("pair.mdf"), m_o_Sound);
    sv_WriteFile(o_Path("pair.mtf"), m_o_SoundTable);
    auto pco_Imp = Open(et_Source::FilePages);
    for (uint32_t n_Row = 201; n_Row <= 400; ++n_Row)
    {
      pco_Imp->n_TakeRow();
      const uint32_t an_Columns[] = {n_Row % 8, 4 + n_Row % 4};
      pco_Imp->v_WriteRowRecord(n_Row, pco_Imp->n_IndexRow(an_Columns, 2, n_Row), &n_Row);
    }
    pco_Imp->v_RemovePosting(0, 7);
    pco_Imp->v_WriteHeader();
    CT_FileIO::TESTING_ONLY_sv_FailPageWritesAfter(i_Pages);
    const uint32_t n_Code = sn_CodeOf([&] { pco_Imp->v_FlushFiles(); });
    CT_FileIO::TESTING_ONLY_sv_FailPageWritesAfter(-1);
    pco_Imp.reset();
    if (n_Code == 0)
    {
      EXPECT_GT(i_Pages, 3);
      EXPECT_EQ(sn_Get32(DataBytes(), 196), 0u);
      auto pco_Again = Open(et_Source::RAM, true);
      EXPECT_EQ(sn_WalkAll(*pco_Again), 0u);
      EXPECT_TRUE(pco_Again->b_Verify());
      EXPECT_EQ(pco_Again->n_GetRows(), 400u);
      break;
    }
    EXPECT_EQ(n_Code, 112u);
    EXPECT_EQ(sn_Get32(DataBytes(), 196), 1u);
    EXPECT_EQ(sn_CodeOf([&] { Open(et_Source::RAM, true); }), 32002u);
  }
}

// A writer killed at any point leaves a pair that is refused (a change was
// in progress) or reads exactly as at its last flush.
TEST_F(MatrixDamageTest, KilledWriterNeverLeavesAWrongPair)
{
  std::mt19937 o_Points(5);
  for (et_Source eo_Source : sae_Sources)
    for (int i_Try = 0; i_Try < 6; ++i_Try)
    {
      const unsigned n_KillAt = o_Points() % 400;
      SCOPED_TRACE(std::string(sqccz_SourceName(eo_Source)) + " kill at " + std::to_string(n_KillAt));
      Create(eo_Source, 8, 4)->v_Close();
      kill_test::CT_KillChild o_Child([&] {
        auto pco_Imp = Open(eo_Source);
        st_Workload o_Work(n_KillAt);
        for (unsigned n_Step = 0;; ++n_Step)
        {
          if (n_Step == n_KillAt)
            kill_test::sv_DieHere();
          o_Work.v_Step(pco_Imp.get());
          if (n_Step % 50 == 49)
          {
            pco_Imp->v_WriteHeader();
            pco_Imp->v_FlushFiles();
          }
        }
      });
      ASSERT_TRUE(o_Child.so_Wait().b_Killed);

      // The model as it was at the last flush before the kill.
      st_Workload o_Model(n_KillAt);
      for (unsigned n_Step = 0; n_Step < n_KillAt / 50 * 50; ++n_Step)
        o_Model.v_Step(nullptr);
      std::unique_ptr<CT_MatrixImp> pco_Imp;
      const uint32_t n_Code = sn_CodeOf([&] { pco_Imp = Open(eo_Source, true); });
      if (n_Code != 0)
      {
        EXPECT_EQ(n_Code, 32002u);
        EXPECT_NE(n_KillAt % 50, 0u);  // a change had begun
        continue;
      }
      EXPECT_EQ(n_KillAt % 50, 0u);
      EXPECT_TRUE(pco_Imp->b_Verify());
      EXPECT_EQ(pco_Imp->n_GetRows(), o_Model.n_Rows);
      for (uint32_t n_Column = 0; n_Column < 8; ++n_Column)
        EXPECT_EQ(sao_ReadList(*pco_Imp, n_Column), o_Model.aan_Model[n_Column]);
    }
}

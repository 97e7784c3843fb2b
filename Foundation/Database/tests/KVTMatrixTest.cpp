// The engine's handle: what each call requires, locks and the update stamp,
// rows, refusals that change nothing, and failures in the middle of an add
// or a delete.
#include "Foundation/Database/Matrix/KVTMatrix.h"
#include "Foundation/Database/tests/MatrixTestSupport.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Time/Clock.h"

#include <array>
#include <functional>

namespace
{
class KVTMatrixTest : public MatrixPairTest
{
protected:
  CT_KVTMatrix New(et_Source eo_Source, unsigned n_Columns = 16, unsigned n_UserRecordSize = 4)
  {
    return so_NewMatrix(eo_Source, DataName(), TableName(), n_Columns, n_UserRecordSize);
  }
  CT_KVTMatrix Reopen(et_Source eo_Source, bool b_ReadOnly)
  {
    return so_OpenMatrix(eo_Source, DataName(), TableName(), b_ReadOnly);
  }
  static void Close(CT_KVTMatrix& o_Matrix)
  {
    o_Matrix.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    o_Matrix.v_Close();
  }
  // Both files as they are on the disk.
  std::string PairBytes() const { return DataBytes() + "|" + TableBytes(); }
};

std::vector<uint32_t> sao_Rows(const CT_KVTMatrix& o_Matrix, uint32_t n_Column)
{
  return sao_ReadList(*o_Matrix.pcco_GetMatrixImp(), n_Column);
}
}  // namespace

// A writer's open of a file pair reads it under the shared open: beside a
// reader that holds the pair it opens at once (it used to wait its ten
// tries for an unshared open, and fail); its write locks still wait for
// the reader and then write.
TEST_F(KVTMatrixTest, AWritersOpenBesideAReaderDoesNotWait)
{
  for (const et_Source eo_Source : {et_Source::FileOnePage, et_Source::FilePages})
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    CT_KVTMatrix o_New = New(eo_Source);
    Close(o_New);
    CT_KVTMatrix o_Reader = Reopen(eo_Source, true);
    o_Reader.v_Lock(CT_KVTMatrix::et_LockRead, 1);
    CT_FakeClock o_Clock;
    CT_ScopedClock o_Scope(&o_Clock);
    CT_KVTMatrix o_Writer;
    EXPECT_EQ(sn_CodeOf([&] { o_Writer = Reopen(eo_Source, false); }), 0u);
    EXPECT_EQ(o_Clock.n_GetSleptMilliseconds(), 0u);
    EXPECT_EQ(sn_CodeOf([&] { o_Writer.v_Lock(CT_KVTMatrix::et_LockWrite, 2); }), 32u);
    o_Reader.v_Lock(CT_KVTMatrix::et_LockNone, 1);
    uint32_t an_Features[] = {1, 2};
    uint32_t n_User = 7;
    EXPECT_EQ(sn_CodeOf([&] {
                o_Writer.v_Lock(CT_KVTMatrix::et_LockWrite, 2);
                o_Writer.n4_Add(an_Features, 2, &n_User);
              }),
              0u);
    Close(o_Writer);
    o_Reader.v_Close();
  }
}

// Every call against the state, the read-only flag and the lock level.
TEST_F(KVTMatrixTest, RequirementsOfEveryCall)
{
  using f_Call = std::function<void(CT_KVTMatrix&)>;
  uint32_t an_Features[] = {1, 2};
  uint32_t n_User = 7;
  CT_Buffer o_Block;
  o_Block.v_Set("x", 1, 32);
  struct st_Call
  {
    const char* qccz_Name;
    f_Call f;
    // Writable at lock 0, 1, 2, 3; read-only at lock 0, 1.
    std::array<uint32_t, 6> an_Codes;
  };
  const st_Call aso_Calls[] = {
    {"n4_Add", [&](CT_KVTMatrix& o) { o.n4_Add(an_Features, 2, &n_User); }, {32009, 32009, 0, 0, 32006, 32006}},
    {"v_Change", [&](CT_KVTMatrix& o) { o.v_Change(1, &n_User); }, {32009, 32009, 0, 0, 32006, 32006}},
    {"v_Delete", [&](CT_KVTMatrix& o) { o.v_Delete(an_Features, 2, 1); }, {32009, 32009, 0, 0, 32006, 32006}},
    {"v_WriteUserBlock", [&](CT_KVTMatrix& o) { o.v_WriteUserBlock(&o_Block); }, {32009, 32009, 0, 0, 32006, 32006}},
    {"v_Read", [&](CT_KVTMatrix& o) { o.v_Read(1, &n_User, 4); }, {32009, 0, 0, 0, 32009, 0}},
    {"b_RowExists", [&](CT_KVTMatrix& o) { o.b_RowExists(1); }, {32009, 0, 0, 0, 32009, 0}},
    {"n_GetUsedColumns", [&](CT_KVTMatrix& o) { o.n_GetUsedColumns(); }, {32009, 0, 0, 0, 32009, 0}},
    {"v_ReadUserBlock", [&](CT_KVTMatrix& o) { o.v_ReadUserBlock(&o_Block); }, {32009, 0, 0, 0, 32009, 0}},
    {"n_GetWeight", [&](CT_KVTMatrix& o) { o.n_GetWeight(1); }, {32009, 0, 0, 0, 0, 0}},
    {"b_Verify", [&](CT_KVTMatrix& o) { o.b_Verify(); }, {32009, 32009, 32009, 0, 32009, 32009}},
  };
  for (const st_Call& so_Call : aso_Calls)
  {
    SCOPED_TRACE(so_Call.qccz_Name);
    CT_KVTMatrix o_Empty;
    EXPECT_EQ(sn_CodeOf([&] { so_Call.f(o_Empty); }), 32005u);
    for (unsigned n_Case = 0; n_Case < 6; ++n_Case)
    {
      const bool b_ReadOnly = n_Case >= 4;
      const unsigned n_Level = n_Case % 4;
      SCOPED_TRACE((b_ReadOnly ? "read-only, lock " : "writable, lock ") + std::to_string(n_Level));
      CT_KVTMatrix o_Matrix = New(et_Source::RAM);
      o_Matrix.v_Lock(2, 1);
      o_Matrix.n4_Add(an_Features, 2, &n_User);
      Close(o_Matrix);
      o_Matrix = Reopen(et_Source::RAM, b_ReadOnly);
      o_Matrix.v_Lock(n_Level, 1);
      EXPECT_EQ(sn_CodeOf([&] { so_Call.f(o_Matrix); }), so_Call.an_Codes[n_Case]);
      Close(o_Matrix);
    }
  }
}

TEST_F(KVTMatrixTest, EdgeCases)
{
  for (et_Source eo_Source : sae_Sources)
  {
    SCOPED_TRACE(sqccz_SourceName(eo_Source));
    CT_KVTMatrix o_Matrix = New(eo_Source, 16, 4);
    EXPECT_EQ(o_Matrix.eo_GetLock(), CT_KVTMatrix::et_LockNone);
    uint32_t n_Low = 9, n_High = 9;
    o_Matrix.v_Lock(2, 1);
    o_Matrix.v_QueryStamp(n_Low, n_High);
    EXPECT_EQ(n_Low, 1u);
    // The same level again changes nothing; levels 4 and up are ignored.
    o_Matrix.v_Lock(2, 1);
    o_Matrix.v_Lock(4, 1);
    o_Matrix.v_Lock(77, 1);
    o_Matrix.v_QueryStamp(n_Low, n_High);
    EXPECT_EQ(n_Low, 1u);
    EXPECT_EQ(o_Matrix.eo_GetLock(), CT_KVTMatrix::et_LockWrite);
    // Unlock and write-lock again: one more.
    o_Matrix.v_Lock(0, 1);
    o_Matrix.v_Lock(3, 1);
    o_Matrix.v_QueryStamp(n_Low, n_High);
    EXPECT_EQ(n_Low, 2u);
    // The low word carries into the high one.
    o_Matrix.pcco_GetMatrixImp()->v_SetStamp(0xFFFFFFFFu);
    o_Matrix.pcco_GetMatrixImp()->v_WriteStamp();
    o_Matrix.v_Lock(0, 1);
    o_Matrix.v_Lock(3, 1);
    o_Matrix.v_QueryStamp(n_Low, n_High);
    EXPECT_EQ(n_Low, 0u);
    EXPECT_EQ(n_High, 1u);

    uint32_t an_Features[] = {3, 5, 7};
    const uint32_t n_User = 0x01020304;
    EXPECT_EQ(sn_CodeOf([&] { o_Matrix.n4_Add(an_Features, 0, &n_User); }), 22u);
    EXPECT_EQ(o_Matrix.n4_QueryRows(), 0u);
    for (uint32_t n_Row = 1; n_Row <= 4; ++n_Row)
      EXPECT_EQ(o_Matrix.n4_Add(an_Features, 3, &n_User), n_Row);
    uint32_t n_Read = 0;
    EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_Read(5, &n_Read, 4); }), 32003u);
    for (const char* qccz_Call : {"read", "change", "delete"})
    {
      SCOPED_TRACE(qccz_Call);
      const std::string o_Call = qccz_Call;
      EXPECT_EQ(sn_CodeOf([&] {
                  if (o_Call == "read")
                    o_Matrix.v_Read(0, &n_Read, 4);
                  else if (o_Call == "change")
                    o_Matrix.v_Change(0, &n_User);
                  else
                    o_Matrix.v_Delete(an_Features, 3, 0);
                }),
                32003u);
    }
    EXPECT_FALSE(o_Matrix.b_RowExists(0));
    EXPECT_FALSE(o_Matrix.b_RowExists(5));
    o_Matrix.v_Read(2, &n_Read, CT_KVTMatrix::sn_WholeRecord);
    EXPECT_EQ(n_Read, n_User);
    const uint32_t n_Changed = 0xA0B0C0D0;
    o_Matrix.v_Change(2, &n_Changed);
    o_Matrix.v_Read(2, &n_Read, 100);
    EXPECT_EQ(n_Read, n_Changed);
    EXPECT_EQ(o_Matrix.n_GetUsedColumns(), 3u);
    EXPECT_EQ(o_Matrix.n_GetWeight(3), 8u);
    EXPECT_EQ(o_Matrix.n_GetWeight(4), 0xFFFFFFFFu);

    // After a delete with all of its features the row is gone from every
    // list; the row count stays.
    o_Matrix.v_Delete(an_Features, 3, 2);
    EXPECT_FALSE(o_Matrix.b_RowExists(2));
    EXPECT_TRUE(o_Matrix.b_RowExists(3));
    EXPECT_EQ(o_Matrix.n4_QueryRows(), 4u);
    EXPECT_EQ(sao_Rows(o_Matrix, 5), (std::vector<uint32_t>{1, 3, 4}));

    // The user block: 2049 bytes are refused, none write nothing.
    CT_Buffer o_Block;
    std::string o_Bytes(2049, 'u');
    o_Block.v_Set(o_Bytes.data(), 2049, 32);
    EXPECT_EQ(sn_CodeOf([&] { o_Matrix.v_WriteUserBlock(&o_Block); }), 32010u);
    o_Block.v_Set(o_Bytes.data(), 2048, 32);
    o_Matrix.v_WriteUserBlock(&o_Block);
    CT_Buffer o_Empty;
    o_Matrix.v_WriteUserBlock(&o_Empty);
    CT_Buffer o_Back;
    o_Matrix.v_ReadUserBlock(&o_Back);
    ASSERT_EQ(o_Back.n_GetSize(), 2048u);
    EXPECT_EQ(std::string(static_cast<const char*>(o_Back.pcv_GetData()), 2048), o_Bytes.substr(0, 2048));
    EXPECT_TRUE(o_Matrix.b_Verify());
    Close(o_Matrix);

    // Read-only: level 2 and 3 are refused with 22, level 1 works.
    CT_KVTMatrix o_ReadOnly = Reopen(eo_Source, true);
    EXPECT_EQ(sn_CodeOf([&] { o_ReadOnly.v_Lock(2, 1); }), 22u);
    EXPECT_EQ(sn_CodeOf([&] { o_ReadOnly.v_Lock(3, 1); }), 22u);
    o_ReadOnly.v_Lock(1, 1);
    EXPECT_EQ(o_ReadOnly.n4_QueryRows(), 4u);
    EXPECT_EQ(sao_Rows(o_ReadOnly, 7), (std::vector<uint32_t>{1, 3, 4}));
    o_ReadOnly.v_Read(3, &n_Read, 4);
    EXPECT_EQ(n_Read, n_User);
    Close(o_ReadOnly);
  }
}

// A refused add or delete leaves both files as they were.
TEST_F(KVTMatrixTest, RefusalChangesNothing)
{
  struct st_Refusal
  {
    const char* qccz_Name;
    bool b_Delete;
    std::vector<uint32_t> an_Features;
    uint32_t n_Row;
    uint32_t n_Code;
  };
  const st_Refusal aso_Cases[] = {
    {"delete: a feature without a list", true, {1, 2, 9}, 1, 22},
    {"delete: row missing from the third list", true, {1, 2, 4}, 1, 32004},
    {"delete: repeated feature", true, {1, 2, 1}, 1, 22},
    {"delete: feature equal to the column count", true, {1, 2, 16}, 1, 22},
    {"delete: row 0", true, {1, 2, 3}, 0, 32003},
    {"add: repeated feature", false, {5, 6, 5}, 0, 22},
    {"add: feature equal to the column count", false, {5, 16}, 0, 22},
  };
  for (const st_Refusal& so_Case : aso_Cases)
  {
    SCOPED_TRACE(so_Case.qccz_Name);
    CT_KVTMatrix o_Matrix = New(et_Source::RAM);
    o_Matrix.v_Lock(2, 1);
    uint32_t an_First[] = {1, 2, 3}, an_Second[] = {4, 5};
    const uint32_t n_User = 1;
    o_Matrix.n4_Add(an_First, 3, &n_User);
    o_Matrix.n4_Add(an_Second, 2, &n_User);
    o_Matrix.v_Flush();
    const std::string o_Before = PairBytes();
    std::vector<uint32_t> an_Features = so_Case.an_Features;
    EXPECT_EQ(sn_CodeOf([&] {
                if (so_Case.b_Delete)
                  o_Matrix.v_Delete(an_Features.data(), static_cast<unsigned>(an_Features.size()), so_Case.n_Row);
                else
                  o_Matrix.n4_Add(an_Features.data(), static_cast<unsigned>(an_Features.size()), &n_User);
              }),
              so_Case.n_Code);
    o_Matrix.v_Flush();
    EXPECT_EQ(PairBytes(), o_Before);
    EXPECT_TRUE(o_Matrix.b_RowExists(1));
    Close(o_Matrix);
  }
}

namespace
{
// A cache that passes everything on and fails the n-th write (a pv_Write, a
// v_Reserve or a v_WriteThrough) of all caches made with the same counter,
// once, as a full disk would.
class CT_FailingCache : public CT_Cache
{
public:
  CT_FailingCache(std::unique_ptr<CT_Cache> pco_Inner, int& i_Countdown)
    : CT_Cache(pco_Inner->o_GetName(), pco_Inner->n_GetMode()), m_pco_Inner(std::move(pco_Inner)),
      m_i_Countdown(i_Countdown)
  {
  }
  void v_Invalidate() override { m_pco_Inner->v_Invalidate(); }
  void v_Reset() override { m_pco_Inner->v_Reset(); }
  void v_Flush() override { m_pco_Inner->v_Flush(); }
  bool vb_WriteBack() override { return m_pco_Inner->vb_WriteBack(); }
  void v_FlushAndReopen() override { m_pco_Inner->v_FlushAndReopen(); }
  const uint8_t* pv_Read(uint32_t n_Offset) override { return m_pco_Inner->pv_Read(n_Offset); }
  uint8_t* pv_Write(uint32_t n_Offset) override
  {
    v_Count();
    return m_pco_Inner->pv_Write(n_Offset);
  }
  void v_LockRead(unsigned n_Tries) override { m_pco_Inner->v_LockRead(n_Tries); }
  void v_LockWrite(unsigned n_Tries) override { m_pco_Inner->v_LockWrite(n_Tries); }
  void v_Unlock() override { m_pco_Inner->v_Unlock(); }
  void v_Reserve(uint32_t n_Offset, uint32_t n_Length) override
  {
    v_Count();
    m_pco_Inner->v_Reserve(n_Offset, n_Length);
  }
  uint64_t vn_GetSize() override { return m_pco_Inner->vn_GetSize(); }
  void v_WriteThrough(uint32_t n_Offset, const void* pv_Bytes, uint32_t n_Length) override
  {
    v_Count();
    m_pco_Inner->v_WriteThrough(n_Offset, pv_Bytes, n_Length);
  }
  void v_Close() override { m_pco_Inner->v_Close(); }

private:
  void v_Count()
  {
    if (m_i_Countdown > 0 && --m_i_Countdown == 0)
      throw CT_ExcCache(112, o_GetName());
  }
  std::unique_ptr<CT_Cache> m_pco_Inner;
  int& m_i_Countdown;
};

class CT_TestMatrix : public CT_KVTMatrix
{
public:
  static CT_KVTMatrix sco_Open(std::unique_ptr<CT_Cache> pco_Data, std::unique_ptr<CT_Cache> pco_Table)
  {
    return sco_Build(std::move(pco_Data), std::move(pco_Table), false, nullptr, nullptr, true);
  }
};
}  // namespace

// A failure at any write of an add or a delete leaves no live row and none
// of its postings, and a block space that still checks out.
TEST_F(KVTMatrixTest, FailureInTheMiddleLeavesNoLiveRow)
{
  for (et_Source eo_Source : {et_Source::FileOnePage, et_Source::RAM})
    for (bool b_Delete : {false, true})
    {
      bool b_Failed = true;
      for (int i_Write = 1; b_Failed; ++i_Write)
      {
        SCOPED_TRACE(std::string(sqccz_SourceName(eo_Source)) + (b_Delete ? " delete" : " add") + ", write " +
                     std::to_string(i_Write));
        // Rows 1 to 30 fill 32 of the lists' blocks; the row under test
        // (31) opens a new list and needs new blocks in the others.
        CT_KVTMatrix o_Setup = New(eo_Source, 16, 4);
        o_Setup.v_Lock(2, 1);
        const uint32_t n_User = 0x11223344;
        for (uint32_t n_Row = 1; n_Row <= 30; ++n_Row)
        {
          uint32_t an_Features[] = {0, 1 + n_Row % 2, 3};
          o_Setup.n4_Add(an_Features, 3, &n_User);
        }
        uint32_t an_Test[] = {0, 1, 2, 3, 9};
        if (b_Delete)
        {
          EXPECT_EQ(o_Setup.n4_Add(an_Test, 5, &n_User), 31u);
        }
        Close(o_Setup);

        int i_Countdown = 0;
        const unsigned n_Mode = CT_Cache::et_ReadWrite;
        CT_KVTMatrix o_Matrix = CT_TestMatrix::sco_Open(
          std::make_unique<CT_FailingCache>(spco_MakeCache(eo_Source, DataName(), n_Mode), i_Countdown),
          std::make_unique<CT_FailingCache>(spco_MakeCache(eo_Source, TableName(), n_Mode), i_Countdown));
        o_Matrix.v_Lock(3, 1);
        i_Countdown = i_Write;
        const uint32_t n_Code = sn_CodeOf([&] {
          if (b_Delete)
            o_Matrix.v_Delete(an_Test, 5, 31);
          else
          {
            EXPECT_EQ(o_Matrix.n4_Add(an_Test, 5, &n_User), 31u);
          }
        });
        b_Failed = i_Countdown == 0;
        i_Countdown = 0;
        EXPECT_EQ(n_Code, b_Failed ? 112u : 0u);
        EXPECT_TRUE(o_Matrix.b_Verify());
        const bool b_Live = !b_Delete && !b_Failed;
        EXPECT_EQ(o_Matrix.b_RowExists(31), b_Live);
        for (uint32_t n_Feature : an_Test)
        {
          const std::vector<uint32_t> an_Rows = sao_Rows(o_Matrix, n_Feature);
          EXPECT_EQ(std::count(an_Rows.begin(), an_Rows.end(), 31u), b_Live ? 1 : 0) << n_Feature;
        }
        EXPECT_EQ(sao_Rows(o_Matrix, 3).size(), b_Live ? 31u : 30u);
        for (uint32_t n_Row = 1; n_Row <= 30; ++n_Row)
          EXPECT_TRUE(o_Matrix.b_RowExists(n_Row));
        Close(o_Matrix);
        // What went to the disk reads the same.
        CT_KVTMatrix o_Again = Reopen(eo_Source, true);
        o_Again.v_Lock(1, 1);
        EXPECT_EQ(o_Again.b_RowExists(31), b_Live);
        EXPECT_EQ(sao_Rows(o_Again, 0).size(), b_Live ? 31u : 30u);
        Close(o_Again);
        ASSERT_LT(i_Write, 200);
      }
    }
}

// The row check against each way a row can disagree with its lists and its
// record: rows 1 {1, 2, 3} and 2 {3, 4} are walked to, the last row 3 {5}
// is checked at the lists' append points.
TEST_F(KVTMatrixTest, RowCheckRefusesABrokenRow)
{
  CT_KVTMatrix o_Matrix = New(et_Source::RAM);
  o_Matrix.v_Lock(2, 1);
  uint32_t an_First[] = {1, 2, 3}, an_Second[] = {3, 4}, an_Third[] = {5};
  const uint32_t n_User = 1, n_Deleted = 0xFFFFFFFF;
  o_Matrix.n4_Add(an_First, 3, &n_User);
  o_Matrix.n4_Add(an_Second, 2, &n_User);
  o_Matrix.n4_Add(an_Third, 1, &n_User);
  CT_MatrixImp& o_Imp = *o_Matrix.pcco_GetMatrixImp();
  struct st_Case
  {
    const char* qccz_Name;
    uint32_t n_Row;
    std::vector<uint32_t> an_Features;
    bool b_Live, b_Valid;
  };
  const st_Case aso_Cases[] = {
    {"row 1", 1, {1, 2, 3}, true, true},
    {"row 2", 2, {3, 4}, true, true},
    {"last row", 3, {5}, true, true},
    {"row 1 said deleted", 1, {1, 2, 3}, false, false},
    {"a feature short", 1, {1, 2}, true, false},
    {"a list without the row", 1, {1, 2, 4}, true, false},
    {"a feature without a list", 1, {1, 2, 9}, true, false},
    {"last row: another row's list", 3, {4}, true, false},
    {"last row: a feature without a list", 3, {5, 6}, true, false},
    {"row 0", 0, {1}, true, false},
    {"past the rows", 4, {1}, true, false},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    EXPECT_EQ(
      o_Imp.b_IsValidRow(so.n_Row, so.an_Features.data(), static_cast<unsigned>(so.an_Features.size()), so.b_Live),
      so.b_Valid);
  }
  // A weight sum that is not the lists' widths.
  o_Imp.v_WriteRowRecord(2, 999, &n_User);
  EXPECT_FALSE(o_Imp.b_IsValidRow(2, an_Second, 2, true));
  // A record written deleted while the lists still hold the row.
  o_Matrix.v_Change(1, &n_Deleted);
  EXPECT_FALSE(o_Imp.b_IsValidRow(1, an_First, 3, false));
  EXPECT_FALSE(o_Imp.b_IsValidRow(1, an_First, 3, true));
  // A delete done properly.
  o_Matrix.v_Delete(an_Third, 1, 3);
  EXPECT_TRUE(o_Imp.b_IsValidRow(3, an_Third, 1, false));
  EXPECT_FALSE(o_Imp.b_IsValidRow(3, an_Third, 1, true));
  Close(o_Matrix);
}

/*
 * Checks the list of search hits and the record that remembers its matrix row. A table of
 * operations runs on small lists built by one helper, and afterwards all slots, the count and the
 * current position are compared, so stray writes past the count show up too. Further tests cover
 * reads beyond the count and the copy of the search text. The last one adds, reads and deletes a
 * record in a real data file; errors there stay pending until cleared, so it clears each expected
 * one before going on.
 */
#include "Foundation/Database/Matrix/MatrixHits.h"
#include "Foundation/Database/MatrixDatabase/MatrixRecord.h"

#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/Core/LittleEndian.h"

#include "Platform/Basis/tests/FileTestFolder.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
using t_Hit = std::vector<unsigned>;  // score, row, reference

// A list of capacity 5 with hits of the given scores (references 1, 2, ...,
// rows 10 times the reference), counted.
std::unique_ptr<CT_MatrixHits> po_List(const std::vector<unsigned>& an_Scores)
{
  auto po = std::make_unique<CT_MatrixHits>(5);
  for (unsigned n = 1; n <= an_Scores.size(); ++n)
  {
    // The setters take the value first and the position second, and positions start at 1.
    po->v_SetScoreAt(an_Scores[n - 1], n);
    po->v_SetRowAt(10 * n, n);
    po->v_SetReferenceAt(n, n);
  }
  // Writing slots does not change the count, so it is set here once they are filled.
  po->v_SetHits(static_cast<unsigned>(an_Scores.size()));
  return po;
}

std::vector<t_Hit> ao_Slots(const CT_MatrixHits& o)
{
  std::vector<t_Hit> ao;
  // The loop runs to the capacity, not the count, and the raw array starts at 0: position 1 is
  // index 0.
  for (unsigned n = 0; n < o.n_GetMaxHits(); ++n)
    ao.push_back({o.paso_GetHits()[n].n_Score, o.paso_GetHits()[n].n_Row, o.paso_GetHits()[n].n_Reference});
  return ao;
}

TEST(MatrixHitsList, Operations)
{
  struct st_Case
  {
    const char* qcc_Name;
    std::vector<unsigned> an_Scores;
    std::function<void(CT_MatrixHits&)> f;
    std::vector<t_Hit> ao_Slots;  // every slot afterwards
    // The count and the current position expected afterwards; position 0 means none.
    unsigned n_Count, n_Current;
  };
  // Fills the expected slots up to the capacity of 5 with zero hits, because the comparison covers
  // all of them.
  const auto ao_With = [&](std::vector<t_Hit> ao) {
    while (ao.size() < 5)
      ao.push_back({0, 0, 0});
    return ao;
  };
  const st_Case aso[] = {
    {"sort puts the best first and zeros last, then count",
     {70, 0, 95},
     [](CT_MatrixHits& o) {
       // The position is set first to show that it is back at 0 at the end. n_ComputeHits counts
       // 2, as the slot with score 0 is not a hit.
       o.v_SetCurrent(2);
       o.v_Sort();
       EXPECT_EQ(o.n_ComputeHits(), 2u);
     },
     ao_With({{95, 30, 3}, {70, 10, 1}, {0, 20, 2}}),
     2,
     0},
    {"equal scores keep their order",
     {80, 90, 80, 90, 80},
     [](CT_MatrixHits& o) { o.v_Sort(); },
     {{90, 20, 2}, {90, 40, 4}, {80, 10, 1}, {80, 30, 3}, {80, 50, 5}},
     5,
     0},
    {"delete the first of three with the position on the third",
     {90, 80, 70},
     [](CT_MatrixHits& o) {
       // The later hits move up one slot and the last one is zeroed. The position follows its hit,
       // reference 3, from 3 to 2.
       o.v_SetCurrent(3);
       o.v_DeleteHit(1);
     },
     ao_With({{80, 20, 2}, {70, 30, 3}}),
     2,
     2},
    {"delete outside the count changes nothing",
     {90, 80},
     [](CT_MatrixHits& o) {
       // With two hits, 0 lies before the first position and 3 just behind the last.
       o.v_DeleteHit(0);
       o.v_DeleteHit(3);
     },
     ao_With({{90, 10, 1}, {80, 20, 2}}),
     2,
     0},
    {"setters outside the capacity change nothing",
     {90},
     [](CT_MatrixHits& o) {
       // Positions 0 and 6 lie outside 1 to 5. A count or current position of 6 is refused as
       // well, not cut to 5, so they stay 1 and 0.
       o.v_SetScoreAt(5, 0);
       o.v_SetScoreAt(5, 6);
       o.v_SetReferenceAt(5, 6);
       o.v_SetHits(6);
       o.v_SetCurrent(6);
       o.v_SetRowAt(7, 5);  // the last slot may be written
     },
     ao_With({{90, 10, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 7, 0}}),
     1,
     0},
    {"clear zeroes every slot",
     {90, 80},
     [](CT_MatrixHits& o) {
       o.v_SetCurrent(1);
       o.v_Set();
     },
     ao_With({}),
     0,
     0},
  };
  for (const st_Case& so : aso)
  {
    SCOPED_TRACE(so.qcc_Name);
    auto po = po_List(so.an_Scores);
    so.f(*po);
    EXPECT_EQ(ao_Slots(*po), so.ao_Slots);
    EXPECT_EQ(po->n_GetHits(), so.n_Count);
    EXPECT_EQ(po->n_GetCurrent(), so.n_Current);
  }
}

TEST(MatrixHitsList, ReadsOnlyWithinTheCount)
{
  auto po = po_List({90, 80});
  // The slot is within the capacity, so the write succeeds, but n_GetHit searches the two counted
  // hits and does not find reference 7.
  po->v_SetReferenceAt(7, 4);  // a slot past the count
  EXPECT_EQ(po->n_GetHit(2), 2u);
  EXPECT_EQ(po->n_GetHit(7), 0u);
  EXPECT_EQ(po->n_GetHit(0), 0u);  // zero slots are not hits
  // Starting from 1 shows that v_GetAt writes zeros for a position without a hit instead of
  // leaving the variables alone.
  unsigned n_Ref = 1, n_Row = 1, n_Score = 1;
  for (unsigned n : {0u, 3u, 4u})
  {
    po->v_GetAt(n, &n_Ref, &n_Row, &n_Score);
    EXPECT_EQ(n_Ref + n_Row + n_Score, 0u) << n;
    EXPECT_EQ(po->n_GetScoreAt(n), 0u) << n;
    EXPECT_EQ(po->n_GetReferenceAt(n), 0u) << n;
  }
  po->v_GetAt(2, &n_Ref, &n_Row, &n_Score);
  // The order here is reference, row, score, not that of the slots above.
  EXPECT_EQ(t_Hit({n_Ref, n_Row, n_Score}), t_Hit({2, 20, 80}));
}

TEST(MatrixHitsList, KeepsACopyOfTheSearchText)
{
  CT_CString o_Narrow("abc");
  CT_MatrixHits o(3, &o_Narrow);
  // Changing the original afterwards shows that the list holds its own copy.
  o_Narrow = "xyz";
  ASSERT_NE(dynamic_cast<const CT_CString*>(o.pcco_GetSearch()), nullptr);
  EXPECT_EQ(*dynamic_cast<const CT_CString*>(o.pcco_GetSearch()), "abc");
  // A wide text replaces the narrow one and keeps its type, which the cast below checks.
  const CT_UString o_Wide(u"d\u00E9f");
  o.v_SetSearch(&o_Wide);
  ASSERT_NE(dynamic_cast<const CT_UString*>(o.pcco_GetSearch()), nullptr);
  o.v_SetSearch(nullptr);
  EXPECT_EQ(o.pcco_GetSearch(), nullptr);
}

// A record that keeps its row in bytes 20 to 23, as the TU record does.
class RowRecord : public CT_MatrixRecord
{
public:
  using CT_MatrixRecord::CT_MatrixRecord;
  const CT_String* vpcco_GetMatrixString() const override { return nullptr; }
  const CT_TokenArray* vpcco_GetMatrixTokens() const override { return nullptr; }
  const CT_String* vpcco_GetIdentityKey() const override { return nullptr; }
  unsigned vn_GetMatrixRow() const override
  {
    // The record must have at least 24 bytes; the test uses 56. Nothing here checks the length.
    return n_ReadU32(static_cast<const unsigned char*>(pcco_GetRecord()->pcv_GetData()) + 20);
  }
  void vv_SetMatrixRow(unsigned n_Row) override
  {
    v_WriteU32(static_cast<unsigned char*>(pco_GetRecordBytes()->pv_GetData()) + 20, n_Row);
  }
};

using MatrixRecordFile = FileTestFolder;

TEST_F(MatrixRecordFile, AddStoresTheRowBeforeWriting)
{
  const CT_WinFile o_Name(o_Path("memory.tmq").c_str());
  CT_MorvexDatabase o_Database(&o_Name, 2, 1);
  const CT_UString o_Extension(u"tmq");
  CT_MorvexDataFile o_File(&o_Database, &o_Extension);
  o_File.vv_Create(56, 512, 16);
  ASSERT_FALSE(sb_Pending());

  RowRecord o_Record(&o_File, &o_File);
  const CT_Buffer o_Bytes(std::string(56, 'h').data(), 56);
  o_Record.vv_SetRecord(&o_Bytes);
  const unsigned n_Id = o_Record.vn_Add(7);
  ASSERT_NE(n_Id, 0u);
  EXPECT_EQ(o_Record.n_GetReference(), n_Id);
  CT_Buffer o_Stored;
  // Read from the file directly, past the record object: a row set only after the write would
  // leave the filling 'h' bytes here.
  o_File.vv_GetRecord(n_Id, &o_Stored);
  EXPECT_EQ(n_ReadU32(static_cast<const unsigned char*>(o_Stored.pcv_GetData()) + 20), 7u);

  RowRecord o_Read(&o_File, &o_File);
  o_Read.vv_Get(n_Id);
  EXPECT_EQ(o_Read.n_GetReference(), n_Id);
  EXPECT_EQ(o_Read.vn_GetMatrixRow(), 7u);
  EXPECT_EQ(o_Read.n_GetLength(), 56u);

  // A failing read keeps the old bytes and reference.
  o_Read.vv_Get(n_Id + 5);
  EXPECT_EQ(sn_Code(), 31051u);
  // Cleared so that the check after vv_Delete sees errors of the deletion alone.
  sv_Clear();
  EXPECT_EQ(o_Read.n_GetReference(), n_Id);
  EXPECT_EQ(o_Read.n_GetLength(), 56u);

  o_Read.vv_Delete();
  EXPECT_EQ(o_Read.n_GetReference(), 0u);
  EXPECT_FALSE(sb_Pending());
  o_Read.vv_Delete();  // reference 0: the file's error, and still 0
  EXPECT_TRUE(sb_Pending());
  sv_Clear();
  EXPECT_EQ(o_Read.n_GetReference(), 0u);
  o_File.vv_Close(0);
}
}  // namespace

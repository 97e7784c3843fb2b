// An add that a writer killed part-way left behind (its record, maybe its
// row, never its identity entry) is taken back by the next add: the unit
// added again is there once, and no two records carry one row.
#include "Foundation/Database/tests/MatrixDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

namespace
{
// A set that reads its records as sentences, so it can look at the record
// added last.
class CT_SentenceSet : public CT_MatrixDatabase
{
public:
  using CT_MatrixDatabase::CT_MatrixDatabase;

protected:
  std::unique_ptr<CT_MatrixRecord> vpo_NewRecord() override
  {
    return std::make_unique<CT_SentenceRecord>(pcco_GetDataFile());
  }
};

const std::u16string sao_Texts[] = {
  u"The printer driver could not load the paper tray settings",
  u"Open the cover and remove the jammed sheet of paper",
  u"The scanner driver could not load the paper tray settings",
  u"Close the cover before you start a new copy job",
};

// Where the writer was killed.
enum class et_Stop
{
  AfterRecord,     // the record, carrying the next row
  AfterRow,        // the record and its row
  AfterRowUndone,  // a take-back killed between the row and the record
};

std::string so_StopName(const ::testing::TestParamInfo<et_Stop>& o)
{
  static const char* const sapcz_Names[] = {"AfterRecord", "AfterRow", "AfterRowUndone"};
  return sapcz_Names[static_cast<int>(o.param)];
}
}  // namespace

class MatrixUnfinishedAddBase : public MatrixDatabaseTestBase
{
protected:
  void SetUp() override
  {
    MatrixDatabaseTestBase::SetUp();
    const CT_WinFile o_Name(o_Path("tm.tmq").c_str());
    m_po = std::make_unique<CT_SentenceSet>(&o_Name, 1, CT_Database::et_RecordDatabase,
                                            CT_DatabaseMatrix::et_SentenceMatrix);
    sv_Create(m_po.get());
    ASSERT_FALSE(sb_Pending());
    m_po->vv_Close();
    sv_Open(m_po.get(), CT_DatabaseFile::et_LockNone);
    ASSERT_FALSE(sb_Pending());
  }

  // What a writer killed at the stop leaves of an add of the text: the
  // record's reference.
  unsigned n_LeaveUnfinished(const std::u16string& o_Text, et_Stop eo_Stop)
  {
    m_po->vv_Lock(CT_DatabaseFile::et_LockWrite, 1, 0);
    CT_DatabaseMatrix* pco_Matrix = m_po->pcco_GetMatrix();
    CT_SentenceRecord o(m_po->pcco_GetDataFile());
    o.v_SetText(o_Text);
    const unsigned n_Row = pco_Matrix->n_GetRows() + 1;
    const unsigned n_Reference = o.vn_Add(n_Row);
    if (eo_Stop != et_Stop::AfterRecord)
    {
      EXPECT_EQ(pco_Matrix->vn_Add(o.vpcco_GetMatrixString(), n_Reference), n_Row);
    }
    if (eo_Stop == et_Stop::AfterRowUndone)
      pco_Matrix->vv_Delete(o.vpcco_GetMatrixString(), n_Row);
    m_po->vv_Unlock(1, 0);
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    return n_Reference;
  }
  void v_Add(std::initializer_list<std::u16string> ao_Texts)
  {
    for (const auto& o : ao_Texts)
      EXPECT_NE(sn_Add(m_po.get(), o), 0u) << sn_Code();
  }
};

class MatrixUnfinishedAdd : public MatrixUnfinishedAddBase, public ::testing::WithParamInterface<et_Stop>
{
};

TEST_P(MatrixUnfinishedAdd, NextAddTakesItBack)
{
  v_Add({sao_Texts[0], sao_Texts[1]});
  auto o_Expected = so_Records(m_po.get());
  const unsigned n_Left = n_LeaveUnfinished(sao_Texts[2], GetParam());

  // The same unit added again (the run after the kill), then another.
  const unsigned n_Again = sn_Add(m_po.get(), sao_Texts[2]);
  ASSERT_NE(n_Again, 0u) << sn_Code();
  const unsigned n_Next = sn_Add(m_po.get(), sao_Texts[3]);
  ASSERT_NE(n_Next, 0u) << sn_Code();
  o_Expected[n_Again] = sao_Texts[2];
  o_Expected[n_Next] = sao_Texts[3];
  EXPECT_EQ(so_Records(m_po.get()).count(n_Left), 0u);
  EXPECT_EQ(so_Check(m_po.get(), &o_Expected), "");
  EXPECT_EQ(san_Exact(m_po.get(), sao_Texts[2]), std::vector<unsigned>{n_Again});
  const auto an_Fuzzy = san_Fuzzy(m_po.get(), sao_Texts[2]);
  EXPECT_EQ(std::count(an_Fuzzy.begin(), an_Fuzzy.end(), n_Again), 1);
  EXPECT_EQ(std::count(an_Fuzzy.begin(), an_Fuzzy.end(), n_Left), 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, MatrixUnfinishedAdd,
                         ::testing::Values(et_Stop::AfterRecord, et_Stop::AfterRow, et_Stop::AfterRowUndone),
                         so_StopName);

// A whole add, and a record deleted last, are no unfinished add: the adds
// after them keep every record.
TEST_F(MatrixUnfinishedAddBase, WholeAddsStay)
{
  v_Add({sao_Texts[0], sao_Texts[1], sao_Texts[2]});
  sv_Delete(m_po.get(), so_Records(m_po.get()).rbegin()->first);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  auto o_Expected = so_Records(m_po.get());
  const unsigned n = sn_Add(m_po.get(), sao_Texts[3]);
  ASSERT_NE(n, 0u) << sn_Code();
  o_Expected[n] = sao_Texts[3];
  EXPECT_EQ(so_Check(m_po.get(), &o_Expected), "");
}

// A large import killed before its rebuild leaves partial adds: records
// past the fuzzy index's rows, filed under their keys, maybe the last one
// unfiled (the parameter). The next ordinary add gives each its row (the
// unfiled one is taken back, one without features goes) and takes a row of
// its own.
class MatrixPartialAddsLeft : public MatrixUnfinishedAddBase, public ::testing::WithParamInterface<bool>
{
};

TEST_P(MatrixPartialAddsLeft, GetTheirRowsBeforeTheNextAdd)
{
  v_Add({sao_Texts[0]});
  auto o_Expected = so_Records(m_po.get());
  m_po->vv_Lock(CT_DatabaseFile::et_LockWrite, 1, 0);
  const unsigned n_Rows = m_po->pcco_GetMatrix()->n_GetRows();
  unsigned n_Row = n_Rows;
  for (const std::u16string& o_Text : {sao_Texts[1], std::u16string(u"..."), sao_Texts[2]})
  {
    CT_SentenceRecord o(m_po->pcco_GetDataFile());
    o.v_SetText(o_Text);
    m_po->vv_PartialAddRecord(&o, ++n_Row);
    if (o_Text.size() > 3)
      o_Expected[o.n_GetReference()] = o_Text;
  }
  if (GetParam())
  {
    CT_SentenceRecord o(m_po->pcco_GetDataFile());
    o.v_SetText(sao_Texts[3]);
    o.vn_Add(++n_Row);
  }
  m_po->vv_Unlock(1, 0);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  ASSERT_EQ(m_po->pcco_GetMatrix()->n_GetRows(), n_Rows);

  const unsigned n_New = sn_Add(m_po.get(), sao_Texts[3]);
  ASSERT_NE(n_New, 0u) << sn_Code();
  o_Expected[n_New] = sao_Texts[3];
  EXPECT_EQ(so_Check(m_po.get(), &o_Expected), "");
  for (const auto& [n_Reference, o_Text] : o_Expected)
  {
    const auto an_Fuzzy = san_Fuzzy(m_po.get(), o_Text);
    EXPECT_EQ(std::count(an_Fuzzy.begin(), an_Fuzzy.end(), n_Reference), 1) << n_Reference;
  }
}

INSTANTIATE_TEST_SUITE_P(LastOne, MatrixPartialAddsLeft, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& o) { return o.param ? "Unfiled" : "Filed"; });

#include "Foundation/Database/MatrixDatabase/IdentityMap.h"

#include "Foundation/Database/IndexFile/MorvexIndexFile.h"

#include "Foundation/Database/tests/IndexTestSupport.h"

#include <memory>

namespace
{
class IdentityMapTest : public IndexTestFolder
{
public:
  void SetUp() override
  {
    IndexTestFolder::SetUp();
    m_o_Name = CT_WinFile(o_Path("memory.tmq").c_str());
    m_po_Database = std::make_unique<CT_MorvexDatabase>(&m_o_Name, 2, 1);
    const CT_UString o_Extension(u"iix");
    m_po_Map = std::make_unique<CT_IdentityMap>(
      new CT_MorvexIndexFile(m_po_Database.get(), &o_Extension, &CT_IdentityMap::si_Compare));
    m_po_Map->v_Create();
    m_po_Map->v_Close();
    ASSERT_FALSE(sb_Pending());
  }
  void TearDown() override
  {
    m_po_Map.reset();
    IndexTestFolder::TearDown();
  }

  CT_WinFile m_o_Name;
  std::unique_ptr<CT_MorvexDatabase> m_po_Database;
  std::unique_ptr<CT_IdentityMap> m_po_Map;
};

// Two texts with one hash both come back, in the order they were added,
// from a search that holds no lock of its own around it.
TEST_F(IdentityMapTest, SameHashGivesEveryRecordInOrder)
{
  const CT_UString o_A(u"TU 14881"), o_B(u"TU 808400"), o_Other(u"TU 1");
  ASSERT_EQ(CT_IdentityMap::sn_Hash(&o_A), 0xC023F4E8u);
  ASSERT_EQ(CT_IdentityMap::sn_Hash(&o_B), 0xC023F4E8u);
  m_po_Map->v_AddReference(&o_B, 9);
  m_po_Map->v_AddReference(&o_Other, 3);
  m_po_Map->v_AddReference(&o_A, 4);
  m_po_Map->v_AddReference(&o_A, 2);
  ASSERT_FALSE(sb_Pending());
  EXPECT_FALSE(m_po_Map->b_IsOpen());

  CT_MatrixHits o_Hits(10);
  o_Hits.v_SetHits(5);
  EXPECT_EQ(m_po_Map->n_Search(&o_Hits, &o_A), 3u);
  EXPECT_EQ(o_Hits.n_GetHits(), 3u);
  const unsigned an_Expected[] = {9, 4, 2};
  for (unsigned n = 1; n <= 3; ++n)
  {
    EXPECT_EQ(o_Hits.n_GetReferenceAt(n), an_Expected[n - 1]);
    EXPECT_EQ(o_Hits.n_GetScoreAt(n), 100u);
    EXPECT_EQ(o_Hits.n_GetRowAt(n), 0u);
  }
  EXPECT_FALSE(m_po_Map->b_IsOpen());

  // The capacity cuts the list.
  CT_MatrixHits o_Two(2);
  EXPECT_EQ(m_po_Map->n_Search(&o_Two, &o_B), 2u);
  EXPECT_EQ(o_Two.n_GetReferenceAt(2), 4u);

  // A hash not there leaves the list empty.
  const CT_UString o_None(u"nothing like it");
  EXPECT_EQ(m_po_Map->n_Search(&o_Hits, &o_None), 0u);
  EXPECT_EQ(o_Hits.n_GetHits(), 0u);
  EXPECT_EQ(o_Hits.paso_GetHits()[0].n_Reference, 0u);

  // A narrow text hashes its bytes, so it is another key.
  const CT_CString o_Narrow("TU 14881");
  EXPECT_EQ(m_po_Map->n_Search(&o_Hits, &o_Narrow), 0u);
  EXPECT_FALSE(sb_Pending());
}

TEST_F(IdentityMapTest, DeletingAReferenceNotStoredFails)
{
  const CT_UString o_A(u"TU 14881"), o_B(u"TU 808400");
  m_po_Map->v_AddReference(&o_A, 4);
  m_po_Map->v_DeleteReference(&o_A, 5);
  EXPECT_EQ(sn_Code(), 31105u);
  sv_Clear();
  // Same hash and reference, another text: the map cannot tell them apart.
  m_po_Map->v_DeleteReference(&o_B, 4);
  EXPECT_FALSE(sb_Pending());
  CT_MatrixHits o_Hits(4);
  EXPECT_EQ(m_po_Map->n_Search(&o_Hits, &o_A), 0u);
  m_po_Map->v_DeleteReference(&o_A, 4);
  EXPECT_EQ(sn_Code(), 31105u);
}

// A search that cannot lock the index returns 0 with the lock error.
TEST_F(IdentityMapTest, SearchReportsALockThatFails)
{
  const CT_UString o_A(u"TU 14881");
  m_po_Map->v_AddReference(&o_A, 4);
  const CT_UString o_Extension(u"iix");
  CT_MorvexIndexFile o_Writer(m_po_Database.get(), &o_Extension, &CT_IdentityMap::si_Compare);
  o_Writer.vv_Open(CT_DatabaseFile::et_LockWrite);
  ASSERT_FALSE(sb_Pending());
  CT_MatrixHits o_Hits(4);
  EXPECT_EQ(m_po_Map->n_Search(&o_Hits, &o_A), 0u);
  EXPECT_EQ(sn_Code(), 31001u);
  sv_Clear();
  o_Writer.vv_Close(0);
  EXPECT_EQ(m_po_Map->n_Search(&o_Hits, &o_A), 1u);
}
}  // namespace

// The TU filter: AND within an alternative, OR between alternatives, every
// field kind, negation, and the display characters of the operators.
#include "TURecordTestSupport.h"

#include "TranslationMemory/TUFilter.h"

namespace
{
struct st_Cond
{
  int i_Operator, i_Field, i_Number, i_Value;
  const char16_t* qcuz_Pattern;
};

constexpr int EN = 0x0409, DE = 0x0407, FR = 0x040C;

bool sb_Matches(const CT_TURecord* pcco_Record, std::initializer_list<st_Cond> ao)
{
  CT_TUFilter o_Filter;
  for (const st_Cond& so : ao)
  {
    auto* pso = new st_FilterCondition;
    pso->i_Operator = so.i_Operator;
    pso->i_Field = so.i_Field;
    pso->i_Number = so.i_Number;
    pso->i_Value = so.i_Value;
    pso->o_Pattern = CT_UString(so.qcuz_Pattern);
    o_Filter.v_Take(pso);
  }
  // A copy evaluates the same.
  CT_TUFilter o_Copy(&o_Filter);
  const bool b = o_Filter.b_Matches(pcco_Record);
  EXPECT_EQ(o_Copy.b_Matches(pcco_Record), b);
  return b;
}
}  // namespace

class TUFilterTest : public TURecordErrors
{
protected:
  void SetUp() override
  {
    TURecordErrors::SetUp();
    m_po_TM = spo_MakeTM();
    m_po_TM->pso_GetSetup()->n_SystemFields = 0xFFFF;
    const CT_UString o_A1(u"Client"), o_A2(u"Subject"), o_V(u"v"), o_F(u"Note");
    m_po_TM->n_AddAttribute(&o_A1);
    m_po_TM->n_AddAttribute(&o_A2);
    for (int n = 0; n < 3; ++n)
      m_po_TM->n_AddAttributeValue(2, &o_V);
    m_po_TM->n_AddTextField(&o_F);
    m_po_TM->v_LoadSourceTools();
    m_po_TM->v_LoadTargetTools();
    m_po = std::make_unique<CT_TURecord>(m_po_TM.get());
    m_po->n_SetSystemField(CT_TURecord::es_UsageCount, 5);
    m_po->n_SetSystemField(CT_TURecord::es_Field1024, 7);
    m_po->n_SetSystemField(CT_TURecord::es_Field2048, 3);
    const CT_UString o_User(u"anna");
    m_po->n_SetSystemField(CT_TURecord::es_CreationUser, &o_User);
    m_po->v_SetAttributeValue(2, 3, true);
    const CT_UString o_Text(u"Project X");
    m_po->b_SetTextField(&o_Text, 1);
    m_po->v_SetSourceSegment("Hello world");
    m_po->v_SetTargetSegment("Hallo Welt");
    ASSERT_EQ(sn_Error(), 0u);
  }
  std::unique_ptr<CT_TranslationMemory> m_po_TM;
  std::unique_ptr<CT_TURecord> m_po;
};

TEST_F(TUFilterTest, TruthTable)
{
  const CT_TURecord* r = m_po.get();
  // Empty filters and a leading OR match everything.
  EXPECT_TRUE(sb_Matches(r, {}));
  EXPECT_TRUE(sb_Matches(r, {{1, 0, 0, 0, u""}, {2, 8, 0, 99, u""}}));
  // Numeric fields, fields 1024 and 2048 among them, compared unsigned.
  EXPECT_TRUE(sb_Matches(r, {{4, 8, 0, 4, u""}}));
  EXPECT_FALSE(sb_Matches(r, {{4, 8, 0, 5, u""}}));
  EXPECT_TRUE(sb_Matches(r, {{2, 1024, 0, 7, u""}}));
  EXPECT_TRUE(sb_Matches(r, {{3, 2048, 0, 4, u""}}));
  EXPECT_FALSE(sb_Matches(r, {{3, 2048, 0, 3, u""}}));
  EXPECT_TRUE(sb_Matches(r, {{3, 8, 0, -1, u""}}));  // 5 < 0xFFFFFFFF
  EXPECT_TRUE(sb_Matches(r, {{5, 8, 0, 0, u""}}));   // operator 5 changes nothing
  EXPECT_FALSE(sb_Matches(r, {{2, 8, 0, 1, u""}, {5, 8, 0, 0, u""}}));
  // A, OR, B: A decides when it holds, else B.
  EXPECT_TRUE(sb_Matches(r, {{2, 8, 0, 5, u""}, {1, 0, 0, 0, u""}, {2, 8, 0, 1, u""}}));
  EXPECT_TRUE(sb_Matches(r, {{2, 8, 0, 1, u""}, {1, 0, 0, 0, u""}, {2, 1024, 0, 7, u""}}));
  EXPECT_FALSE(sb_Matches(r, {{2, 8, 0, 1, u""}, {1, 0, 0, 0, u""}, {2, 1024, 0, 8, u""}}));
  // AND inside an alternative.
  EXPECT_FALSE(sb_Matches(r, {{2, 8, 0, 5, u""}, {2, 1024, 0, 8, u""}}));
  // Attributes: the value, any value, negation.
  EXPECT_TRUE(sb_Matches(r, {{2, 64, 2, 3, u""}}));
  EXPECT_TRUE(sb_Matches(r, {{2, 64, 2, 0, u""}}));
  EXPECT_FALSE(sb_Matches(r, {{2, 64, 2, 1, u""}}));
  EXPECT_TRUE(sb_Matches(r, {{5, 64, 1, 0, u""}}));
  EXPECT_FALSE(sb_Matches(r, {{5, 64, 2, 3, u""}}));
  // Text fields: a missing field passes only a negated condition.
  EXPECT_TRUE(sb_Matches(r, {{2, 128, 1, 0, u"Proj*"}}));
  EXPECT_FALSE(sb_Matches(r, {{2, 128, 1, 0, u"proj*"}}));
  EXPECT_FALSE(sb_Matches(r, {{2, 128, 2, 0, u"*"}}));
  EXPECT_TRUE(sb_Matches(r, {{5, 128, 2, 0, u"x"}}));
  // Segment texts by language.
  EXPECT_TRUE(sb_Matches(r, {{2, 256, EN, 0, u"Hello*"}}));
  EXPECT_TRUE(sb_Matches(r, {{2, 512, DE, 0, u"*Welt"}}));
  EXPECT_FALSE(sb_Matches(r, {{5, 512, DE, 0, u"*Welt"}}));
  // A target language the TU lacks: only a negated * or empty pattern passes.
  EXPECT_FALSE(sb_Matches(r, {{2, 512, FR, 0, u"*"}}));
  EXPECT_TRUE(sb_Matches(r, {{5, 512, FR, 0, u"*"}}));
  EXPECT_TRUE(sb_Matches(r, {{5, 512, FR, 0, u""}}));
  EXPECT_FALSE(sb_Matches(r, {{5, 512, FR, 0, u"Bon*"}}));
  // Users by name.
  EXPECT_TRUE(sb_Matches(r, {{2, 16, 0, 0, u"an?a"}}));
  EXPECT_FALSE(sb_Matches(r, {{5, 16, 0, 0, u"anna"}}));
  EXPECT_TRUE(sb_Matches(r, {{2, 32, 0, 0, u""}}));  // no change user: the empty name
  // An unknown field code leaves the result.
  EXPECT_TRUE(sb_Matches(r, {{2, 4096, 0, 0, u"x"}}));
  EXPECT_EQ(sn_Error(), 0u);
}

TEST(TUFilterOperators, DisplayCharacters)
{
  const std::pair<int, char> ao[] = {{1, '|'}, {2, 0}, {3, '<'}, {4, '>'}, {5, '!'}, {0, 0}, {6, 0}};
  for (const auto& [i, c] : ao)
    EXPECT_EQ(CT_TUFilter::c_GetFilterOperator(i), c) << i;
}

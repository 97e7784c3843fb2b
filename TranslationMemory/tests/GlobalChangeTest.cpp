// Global change: a template applied to one TU (fields, users, attributes,
// text fields, search and replace in source and target), and applied in a
// TM, where a changed source is indexed anew.
#include "TMFileTestSupport.h"

#include "Foundation/Database/MatrixDatabase/IdentityMap.h"
#include "Foundation/Database/Matrix/MatrixHits.h"

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

std::string so_Segment(const char* pcc)
{
  return pcc ? std::string(pcc) : std::string("(none)");
}
}  // namespace

class GlobalChangeRecord : public TURecordErrors
{
protected:
  void SetUp() override
  {
    TURecordErrors::SetUp();
    m_po_TM = spo_MakeTM();
    m_po_TM->pso_GetSetup()->n_SystemFields = 0xFFFF;
    const CT_UString o_A2(u"Two"), o_A5(u"Five"), o_V(u"v"), o_F1(u"Note"), o_F2(u"Ref");
    for (int n = 1; n <= 5; ++n)
      m_po_TM->n_AddAttribute(n == 2 ? &o_A2 : n == 5 ? &o_A5 : &o_V);
    for (int a : {2, 5})
      for (int n = 0; n < 3; ++n)
        m_po_TM->n_AddAttributeValue(static_cast<unsigned>(a), &o_V);
    m_po_TM->n_AddTextField(&o_F1);
    m_po_TM->n_AddTextField(&o_F2);
    m_po_TM->v_LoadSourceTools();
    m_po_TM->v_LoadTargetTools();
    ASSERT_EQ(sn_Error(), 0u);
  }

  // The TU's source after the change of its source text (null: unchanged),
  // with the template's source segment "find\nreplace" and options.
  std::string so_Replaced(const char* qccz_Source, const char* qccz_Template, unsigned n_Options)
  {
    CT_TURecord o_TU(m_po_TM.get()), o_Template(m_po_TM.get());
    o_TU.v_SetSourceSegment(qccz_Source);
    o_Template.v_SetSourceSegment(qccz_Template);
    o_Template.n_SetSystemField(CT_TURecord::es_Field2048, n_Options);
    CT_CString o_New;
    const bool b = o_TU.b_GlobalChange(&o_Template, &o_New);
    EXPECT_EQ(b, o_New.vn_GetLength() != 0);
    EXPECT_EQ(so_Segment(o_TU.pc_GetSourceSegment()), qccz_Source);  // the record's own source waits for the caller
    return b ? std::string(o_New.o_GetText()) : "(unchanged)";
  }
  std::unique_ptr<CT_TranslationMemory> m_po_TM;
};

TEST_F(GlobalChangeRecord, SearchAndReplace)
{
  constexpr unsigned N = CT_TURecord::sn_MatchCase, W = CT_TURecord::sn_WholeWords;
  const struct
  {
    const char* qccz_Source;
    const char* qccz_Template;
    unsigned n_Options;
    const char* qccz_Result;
  } aso_Cases[] = {
    {"cat, concat", "cat\ndog", W, "dog, concat"},
    {"cat, concat", "cat\ndog", 0, "dog, condog"},
    {"Cat and cat", "cat\ndog", 0, "dog and dog"},
    {"Cat and cat", "cat\ndog", N, "Cat and dog"},
    // A find text inside its replacement is not found again.
    {"a b", "a\naa", 0, "aa b"},
    // An empty replacement removes the text.
    {"the old engine", "old \n", 0, "the engine"},
    // Case-blind beyond ASCII: "\xE4rger" (code page 1252) finds "\xC4rger".
    {"\\'c4rger hier", "\xE4rger\nFreude", 0, "Freude hier"},
    {"\\'c4rger hier", "\xE4rger\nFreude", N, "(unchanged)"},
    // A one-character template does nothing; an empty find text neither.
    {"a b", "a", 0, "(unchanged)"},
    {"a b", "\nx", 0, "(unchanged)"},
    // Found only within one string item: a formatting change inside the
    // find text hides it.
    {"con{\\b cat}", "concat\nx", 0, "(unchanged)"},
    {"con{\\b cat}", "cat\ndog", 0, "con{\\b dog}"},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(std::string(so.qccz_Source) + " / " + so.qccz_Template);
    EXPECT_EQ(so_Replaced(so.qccz_Source, so.qccz_Template, so.n_Options), so.qccz_Result);
  }
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(GlobalChangeRecord, FieldsUsersAttributesTextFieldsAndTarget)
{
  for (const bool b_Replace : {false, true})
  {
    SCOPED_TRACE(b_Replace);
    CT_TURecord o_TU(m_po_TM.get()), o_Template(m_po_TM.get());
    o_TU.n_SetSystemField(CT_TURecord::es_UsageCount, 7);
    o_TU.n_SetSystemField(CT_TURecord::es_ChangeDate, 1000);
    o_TU.v_SetAttributeValue(2, 3, true);
    o_TU.v_SetAttributeValue(5, 1, true);
    const CT_UString o_Old(u"old"), o_New(u"new"), o_User(u"ben");
    o_TU.b_SetTextField(&o_Old, 1);
    o_TU.v_SetSourceSegment("Hello");
    o_TU.v_SetTargetSegment("Hallo Katze");
    o_Template.n_SetSystemField(CT_TURecord::es_UsageCount, 0xFFFFFFFF);
    o_Template.n_SetSystemField(CT_TURecord::es_Field2048, b_Replace ? CT_TURecord::sn_Replace : 0);
    o_Template.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_User);
    o_Template.v_SetAttributeValue(2, 1, true);
    o_Template.b_SetTextField(&o_New, 1);
    o_Template.v_SetTargetSegment("Katze\nHund");
    CT_CString o_Source;
    EXPECT_TRUE(o_TU.b_GlobalChange(&o_Template, &o_Source));
    EXPECT_EQ(o_Source.vn_GetLength(), 0u);
    EXPECT_EQ(o_TU.n_GetSystemField(CT_TURecord::es_UsageCount), 0u);
    EXPECT_EQ(o_TU.n_GetSystemField(CT_TURecord::es_ChangeDate), 1000u);  // template 0 leaves it
    CT_UString o_Name;
    EXPECT_TRUE(o_TU.b_GetUserName(CT_TURecord::es_ChangeUser, &o_Name));
    EXPECT_EQ(o_Name, u"ben");
    EXPECT_TRUE(o_TU.b_HasAttributeValue(2, 1u));
    EXPECT_EQ(o_TU.b_HasAttributeValue(2, 3u), !b_Replace);
    EXPECT_EQ(o_TU.b_HasAttributeValue(5, 1u), !b_Replace);
    CT_UString o_Field;
    EXPECT_TRUE(o_TU.b_GetTextField(&o_Field, 1));
    EXPECT_EQ(o_Field, b_Replace ? u"new" : u"old, new");
    EXPECT_EQ(so_Segment(o_TU.pc_GetTargetSegment()), "Hallo Hund");
  }
  // A template that changes nothing.
  CT_TURecord o_TU(m_po_TM.get()), o_Template(m_po_TM.get());
  o_TU.v_SetSourceSegment("Hello");
  CT_CString o_Source;
  EXPECT_FALSE(o_TU.b_GlobalChange(&o_Template, &o_Source));
  EXPECT_EQ(sn_Error(), 0u);
}

class GlobalChangeTM : public TMFileTest
{
protected:
  // The TM (created first) opened by ben shared (level 3) or exclusively (4).
  std::unique_ptr<CT_TranslationMemory> po_Open(bool b_Exclusive)
  {
    if (!m_b_Created)
    {
      po_Create(u"anna").reset();
      m_b_Created = true;
    }
    return TMFileTest::po_Open(u"ben", b_Exclusive ? 4 : 3, "");
  }

  // References found exactly and fuzzily (score at least 80) for the source.
  static std::pair<unsigned, unsigned> so_Find(CT_TranslationMemory* pco_TM, const char* qccz_Source)
  {
    CT_TURecord o_Query(pco_TM);
    o_Query.v_SetSourceSegment(qccz_Source);
    CT_MatrixHits o_Exact(10), o_Fuzzy(10);
    const unsigned n_Exact = pco_TM->pcco_GetIdentityMap()->n_Search(&o_Exact, o_Query.vpcco_GetIdentityKey());
    const unsigned n_Fuzzy =
      pco_TM->vn_Find(o_Query.pcco_GetSourceTokens(), &o_Fuzzy, 10, 80, CT_KVTMatrix::et_ScoreDice);
    return {n_Exact ? o_Exact.n_GetReferenceAt(1) : 0, n_Fuzzy ? o_Fuzzy.n_GetReferenceAt(1) : 0};
  }

  // Whether another user could lock the data file at once.
  bool b_FreeForOthers()
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"ben");
    CT_TranslationMemory o_Other(&o_Name, &o_User);
    const bool b = o_Other.pco_GetDataFile()->vb_Lock(CT_DatabaseFile::et_LockExclusive, 1, 0);
    if (b)
      o_Other.pco_GetDataFile()->vv_Unlock();
    sv_Clear();
    return b;
  }

  bool m_b_Created = false;
};

TEST_F(GlobalChangeTM, ChangedSourceIsIndexedAnewSharedAndExclusive)
{
  for (const bool b_Exclusive : {false, true})
  {
    SCOPED_TRACE(b_Exclusive);
    auto po = po_Open(b_Exclusive);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    const std::string o_Old = std::string("Start the old engine now ") + (b_Exclusive ? "twice" : "once");
    const std::string o_New = std::string("Open a different program today ") + (b_Exclusive ? "twice" : "once");
    CT_TURecord o_TU(po.get());
    o_TU.v_SetSourceSegment(o_Old.c_str());
    o_TU.v_SetTargetSegment("Alt");
    po->vv_AddRecord(&o_TU);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    const unsigned n_Ref = o_TU.n_GetReference();
    EXPECT_EQ(so_Find(po.get(), o_Old.c_str()), std::make_pair(n_Ref, n_Ref));

    CT_TURecord o_Template(po.get());
    o_Template.v_SetSourceSegment(
      (o_Old.substr(0, o_Old.rfind(' ')) + "\n" + o_New.substr(0, o_New.rfind(' '))).c_str());
    EXPECT_TRUE(po->b_ApplyGlobalChanges(&o_TU, &o_Template));
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(so_Segment(o_TU.pc_GetSourceSegment()), o_New);
    EXPECT_EQ(so_Find(po.get(), o_New.c_str()), std::make_pair(n_Ref, n_Ref));
    EXPECT_EQ(so_Find(po.get(), o_Old.c_str()), std::make_pair(0u, 0u));
    // Stored: the record read back holds the new source and its row.
    CT_TURecord o_Read(po.get());
    o_Read.vv_Get(n_Ref);
    EXPECT_EQ(so_Segment(o_Read.pc_GetSourceSegment()), o_New);
    EXPECT_EQ(o_Read.vn_GetMatrixRow(), o_TU.vn_GetMatrixRow());
    if (!b_Exclusive)
    {
      EXPECT_TRUE(b_FreeForOthers());
    }
    po->vv_Close();
    EXPECT_TRUE(b_FreeForOthers());
  }
}

TEST_F(GlobalChangeTM, SourceThatCannotBeIndexedKeepsTheOldOne)
{
  auto po = po_Open(false);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  const char* qccz_Old = "Start the old engine now";
  CT_TURecord o_TU(po.get());
  o_TU.v_SetSourceSegment(qccz_Old);
  o_TU.v_SetTargetSegment("Alt");
  po->vv_AddRecord(&o_TU);
  ASSERT_FALSE(sb_Pending());
  const unsigned n_Ref = o_TU.n_GetReference();
  // The new source is punctuation only: no features to index.
  CT_TURecord o_Template(po.get());
  o_Template.v_SetSourceSegment("Start the old engine now\n...");
  EXPECT_FALSE(po->b_ApplyGlobalChanges(&o_TU, &o_Template));
  EXPECT_EQ(sn_Code(), 32013u);
  sv_Clear();
  EXPECT_EQ(so_Find(po.get(), qccz_Old), std::make_pair(n_Ref, n_Ref));
  CT_TURecord o_Read(po.get());
  o_Read.vv_Get(n_Ref);
  EXPECT_EQ(so_Segment(o_Read.pc_GetSourceSegment()), qccz_Old);
  EXPECT_TRUE(b_FreeForOthers());
  // A reader may not change it.
  po->vv_Close();
  auto po_Reader = TMFileTest::po_Open(u"carl", 2, "");
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  CT_TURecord o_Read2(po_Reader.get());
  o_Read2.vv_Get(n_Ref);
  EXPECT_FALSE(po_Reader->b_ApplyGlobalChanges(&o_Read2, &o_Template));
  EXPECT_EQ(sn_Code(), 50001u);
}

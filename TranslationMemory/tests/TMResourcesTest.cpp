// The TM's resources on a real file set: everything written by
// v_WriteNewSetup and v_WriteSetup reads back through v_ReadSetup, value
// maps of new attributes are added, and a damaged setup block is refused.
#include "TURecordTestSupport.h"

#include "Platform/Basis/tests/FileTestFolder.h"
#include "TranslationMemory/TMSetupBlock.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace
{
// Writes a TM with one object and, in three of the four tests, reads it through a second one, so
// that the checked values come from the files and not from memory. po_Create and po_Reopen work on
// the setup without a logon; the last test goes through v_Create and v_Open, which add their
// users. The damaged-block test stays on one object and replaces resource 1 under it. Errors
// arrive through the shared so_Errors, so a step is followed by a look at sn_Error() before its
// result is used.
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

// Gives 0 while nothing is pending, so that a failed check against 0 prints the code of the error.
uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

// Joins the texts in the order of insertion, not of the alphabet: zoe inserted before anna comes
// first. The separator appears as U+000B in the expected texts.
std::u16string so_List(const CT_StringOrdinalMap* pcco_Map)
{
  CT_UString o;
  pcco_Map->v_Map2String(&o, CT_TranslationMemory::su_ListSeparator);
  return std::u16string(o.o_GetText());
}
}  // namespace

class TMResources : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    so_Errors.v_ClearError();
  }
  void TearDown() override { so_Errors.v_ClearError(); }

  // A new TM with names, values, users, passwords and rules, created on disk.
  std::unique_ptr<CT_TranslationMemory> po_Create()
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"anna");
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    *po->pso_GetSetup() = *spo_MakeTM()->pso_GetSetup();
    std::strcpy(po->pso_GetSetup()->ac_Name, "Manuals");
    const CT_UString o_A(u"Client"), o_B(u"Project"), o_V(u"ACME"), o_F(u"Note");
    po->n_AddAttribute(&o_A);
    po->n_AddAttribute(&o_B);
    // Attributes count from 1, so ACME belongs to Client; Project keeps an empty value map, which
    // has to be written and read back too.
    po->n_AddAttributeValue(1, &o_V);
    po->n_AddTextField(&o_F);
    po->pco_GetUsers()->n_Insert(u"anna");
    po->pco_GetUsers()->n_Insert(u"bj\u00F6rn");
    po->vv_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS, CT_Matrix::et_SourceFile, 0, 56, 64, 512);
    // On failure the caller still gets the object, with the error pending.
    if (!so_Errors.b_IsPending())
      po->v_WriteNewSetup();
    return po;
  }

  std::unique_ptr<CT_TranslationMemory> po_Reopen()
  {
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"ben");
    auto po = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    // The qualified call runs the open of the base class only, without a logon. So ben does not
    // join the user list, and the list read is the one po_Create wrote.
    po->CT_MatrixDatabase::vv_Open(CT_DatabaseFile::et_LockNone, CT_Language::eo_English, CT_Language::eo_EnglishUS);
    if (!so_Errors.b_IsPending())
      po->v_ReadSetup();
    return po;
  }
};

TEST_F(TMResources, EveryResourceReadsBackAsWritten)
{
  auto po_TM = po_Create();
  ASSERT_EQ(sn_Error(), 0u);
  po_TM->vv_Close();

  auto po = po_Reopen();
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_STREQ(po->pcso_GetSetup()->ac_Name, "Manuals");
  EXPECT_EQ(po->pcso_GetSetup()->aso_Targets[0].n_Primary, 7u);
  EXPECT_EQ(so_List(po->pco_GetAttributeNames()), u"Client\x000BProject");
  EXPECT_EQ(so_List(po->pco_GetTextFieldNames()), u"Note");
  // The literal is split because a hex escape takes in all hex digits that follow, and the second
  // name begins with one, b.
  EXPECT_EQ(so_List(po->pco_GetUsers()), u"anna\x000B"
                                         u"bj\u00F6rn");
  ASSERT_EQ(po->n_GetValueMapCount(), 2u);
  EXPECT_EQ(so_List(po->pcco_GetValueMap(1)), u"ACME");
  EXPECT_EQ(so_List(po->pcco_GetValueMap(2)), u"");
}

TEST_F(TMResources, WriteSetupAddsTheValueMapsOfNewAttributes)
{
  auto po_TM = po_Create();
  ASSERT_EQ(sn_Error(), 0u);
  const CT_UString o_C(u"Domain"), o_V(u"Law");
  po_TM->n_AddAttribute(&o_C);
  po_TM->n_AddAttributeValue(3, &o_V);
  // The value maps written: the known two replaced, the new one added.
  std::map<unsigned, bool> o_Written;
  po_TM->TESTING_ONLY_v_SetResourceSpy(
    [](void* pv, bool b_Add, unsigned n_Resource) {
      (*static_cast<std::map<unsigned, bool>*>(pv))[n_Resource] = b_Add;
    },
    &o_Written);
  // 2 is the number of value maps the file already has. With three attributes now, maps 1 and 2
  // update resources 0x40001 and 0x40002, and map 3 is added as 0x40000 + 3 = 0x40003.
  po_TM->v_WriteSetup(2);
  ASSERT_EQ(sn_Error(), 0u);
  // o_Written is declared after po_TM and so destroyed before it; the spy must not keep its
  // address.
  po_TM->TESTING_ONLY_v_SetResourceSpy(nullptr, nullptr);
  EXPECT_EQ(o_Written[0x40001], false);
  EXPECT_EQ(o_Written[0x40002], false);
  ASSERT_EQ(o_Written.count(0x40003), 1u);
  EXPECT_EQ(o_Written[0x40003], true);
  EXPECT_EQ(o_Written.count(0x40004), 0u);
  po_TM->vv_Close();

  auto po = po_Reopen();
  ASSERT_EQ(sn_Error(), 0u);
  ASSERT_EQ(po->n_GetValueMapCount(), 3u);
  EXPECT_EQ(so_List(po->pcco_GetValueMap(3)), u"Law");

  // Known count 3 while the TM has 3: nothing is added, so resource
  // 0x40003 exists already and an update must succeed.
  po->v_WriteSetup(3);
  EXPECT_EQ(sn_Error(), 0u);
}

TEST_F(TMResources, DamagedSetupBlockIsRefused)
{
  auto po_TM = po_Create();
  ASSERT_EQ(sn_Error(), 0u);
  struct st_Case
  {
    const char* qccz_What;
    unsigned n_Size;
    uint32_t n_Targets;
  };
  // Each case has one defect: the short block holds a valid count of 1 target, and the block with
  // 17 targets has its full length.
  for (const st_Case& so_Case : {st_Case{"short", CT_TMSetupBlock::sn_SetupBlockSize - 1, 1},
                                 st_Case{"17 targets", CT_TMSetupBlock::sn_SetupBlockSize, 17}})
  {
    std::vector<uint8_t> ab(CT_TMSetupBlock::sn_SetupBlockSize);
    st_TMSetup so = *po_TM->pcso_GetSetup();
    so.n_Targets = so_Case.n_Targets;
    CT_TMSetupBlock::sv_Write(&so, ab.data());
    CT_Buffer o_Bytes(ab.data(), so_Case.n_Size);
    // The reader expects the resource scrambled; plain bytes would come out garbled, and a refusal
    // would prove nothing about the defect.
    CT_TranslationMemory::v_Scramble(&o_Bytes);
    po_TM->pcco_GetDataFile()->vv_UpdateResource(1, &o_Bytes);
    ASSERT_EQ(sn_Error(), 0u);
    // If the refused block with 17 targets were taken over, the check below would see 17 here.
    po_TM->pso_GetSetup()->n_Targets = 1;
    po_TM->v_ReadSetupRecord();
    EXPECT_EQ(sn_Error(), 50052u) << so_Case.qccz_What;
    EXPECT_EQ(po_TM->pcso_GetSetup()->n_Targets, 1u) << so_Case.qccz_What;
    // The expected error has to go, or the next pass would fail at its check of the update.
    so_Errors.v_ClearError();
  }
}

// Each resource, by number: set on a new TM, written by the create, read
// back by an open of another object.
TEST_F(TMResources, EachResourceByNumberSurvivesCreateAndOpen)
{
  using t_Set = std::function<void(CT_TranslationMemory*)>;
  using t_Get = std::function<std::u16string(CT_TranslationMemory*)>;
  // Turns a getter for a map into the table's read function. pmf is captured by value, as the
  // parameter is gone by the time the returned lambda runs.
  const auto o_Map = [](CT_StringOrdinalMap* (CT_TranslationMemory::*pmf)() const) {
    return [pmf](CT_TranslationMemory* po) { return so_List((po->*pmf)()); };
  };
  const struct
  {
    unsigned n_Resource;
    t_Set pf_Set;
    t_Get pf_Get;
    std::u16string o_Expected;
  } aso[] = {
    {1, [](CT_TranslationMemory* po) { std::strcpy(po->pso_GetSetup()->ac_Copyright, "(c) ACME"); },
     [](CT_TranslationMemory* po) { return std::u16string(CT_UString(po->pcso_GetSetup()->ac_Copyright).o_GetText()); },
     u"(c) ACME"},
    {2, [](CT_TranslationMemory* po) { po->pco_GetTextFieldNames()->v_Insert(u"Remark"); },
     o_Map(&CT_TranslationMemory::pco_GetTextFieldNames), u"Remark"},
    {3,
     [](CT_TranslationMemory* po) {
       const CT_UString o(u"Client");
       po->n_AddAttribute(&o);
     },
     o_Map(&CT_TranslationMemory::pco_GetAttributeNames), u"Client"},
    {0x40001,
     [](CT_TranslationMemory* po) {
       const CT_UString o(u"Client"), o_A(u"ACME"), o_B(u"Bolt");
       po->n_AddAttribute(&o);
       po->n_AddAttributeValue(1, &o_A);
       po->n_AddAttributeValue(1, &o_B);
     },
     [](CT_TranslationMemory* po) { return so_List(po->pcco_GetValueMap(1)); },
     u"ACME\x000B"
     u"Bolt"},
    {5, [](CT_TranslationMemory* po) { po->pco_GetUsers()->v_Insert(u"zoe"); },
     o_Map(&CT_TranslationMemory::pco_GetUsers),
     u"zoe\x000B"
     u"anna"},
    {14, [](CT_TranslationMemory* po) { po->pco_GetProjectPasswords()->v_Insert(u"open\nsesame", 7 | 2 << 16); },
     [](CT_TranslationMemory* po) {
       // Count, number and text are checked together, and a mismatch gives a question mark for the
       // text. As << binds tighter than |, the number is 7 + 2 * 65536 = 131079.
       const CT_StringNumberMap* pcco = po->pco_GetProjectPasswords();
       return pcco->n_GetCount() == 1 && pcco->n_GetNumberAt(1) == (7 | 2 << 16)
                ? std::u16string(pcco->pcco_GetTextAt(1)->o_GetText())
                : std::u16string(u"?");
     },
     u"open\nsesame"},
  };
  for (const auto& so : aso)
  {
    std::filesystem::remove_all(m_o_Folder);
    std::filesystem::create_directory(m_o_Folder);
    {
      const CT_WinFile o_Name(o_Path("tm").c_str());
      const CT_UString o_User(u"anna");
      CT_TranslationMemory o_TM(&o_Name, &o_User);
      *o_TM.pso_GetSetup() = *spo_MakeTM()->pso_GetSetup();
      // Set before v_Create, which writes the resources. For the users this gives zoe, then anna
      // from the create, then ben from the open.
      so.pf_Set(&o_TM);
      o_TM.v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
      ASSERT_EQ(sn_Error(), 0u) << so.n_Resource;
    }
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"ben");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    const CT_CString o_Password;
    o_TM.v_Open(2, &o_Password);
    ASSERT_EQ(sn_Error(), 0u) << so.n_Resource;
    // The open's logon adds its user to the list.
    std::u16string o_Expected = so.o_Expected;
    if (so.n_Resource == 5)
      o_Expected += u"\x000B"
                    u"ben";
    EXPECT_EQ(so.pf_Get(&o_TM), o_Expected) << std::hex << so.n_Resource;
  }
}

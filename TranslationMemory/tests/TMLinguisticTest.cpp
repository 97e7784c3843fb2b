// The TM's linguistic setup: placeable switches, variable lists compiled
// into the data file and read back by the tokenizers, and the rule files of
// the segmentation rules.
#include "TMFileTestSupport.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Text/RTF/Segment/Segmentator.h"
#include "Platform/Basis/Containers/CompList.h"
#include "TranslationMemory/TMResourceNumbers.h"

#include <string>
#include <vector>

namespace
{
CT_ErrorManager& so_Errors = *CT_ErrorManager::spco_ErrorManager;

uint32_t sn_Error()
{
  return so_Errors.b_IsPending() ? so_Errors.n_GetErrorCode() : 0;
}

std::u16string so_List(const CT_StringOrdinalMap* pcco_Map)
{
  CT_UString o;
  pcco_Map->v_Map2String(&o, CT_TranslationMemory::su_ListSeparator);
  return std::u16string(o.o_GetText());
}

CT_StringOrdinalMap so_Names(std::initializer_list<std::u16string_view> ao)
{
  CT_StringOrdinalMap o(8);
  for (std::u16string_view o_Name : ao)
    o.v_Insert(o_Name);
  return o;
}

// The words of a compiled list, in the list's order.
std::vector<std::u16string> so_Words(const CT_Buffer* pcco_Image)
{
  const CT_CompList o_List(pcco_Image);
  std::vector<std::u16string> ao;
  for (CT_CompList::CT_Iterator o_It(&o_List); o_It.b_Next();)
    ao.emplace_back(o_It.qcuz_GetWord());
  return ao;
}
}  // namespace

TEST(TMPlaceableSwitches, NewTMAndEveryTokenType)
{
  auto po_TM = spo_MakeTM();
  EXPECT_EQ(po_TM->pcso_GetSetup()->n_Placeables, 29u);
  const struct
  {
    CT_Token::et_Type eo_Type;
    uint32_t n_Bit;  // 0: never a placeable
    bool b_InNewTM;
  } aso_Cases[] = {
    {CT_Token::es_Acr, 0x02, false},    {CT_Token::es_Num, 0x01, true},  {CT_Token::es_Nrng, 0x01, true},
    {CT_Token::es_Money, 0x01, true},   {CT_Token::es_Date, 0x04, true}, {CT_Token::es_Time, 0x08, true},
    {CT_Token::es_Measure, 0x10, true}, {CT_Token::es_Pn, 0x20, false},  {CT_Token::es_UserDefined, 0x40, false},
    {CT_Token::es_Word, 0, false},      {CT_Token::es_Punct, 0, false},  {CT_Token::es_Predefined, 0, false},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(static_cast<int>(so.eo_Type));
    po_TM->pso_GetSetup()->n_Placeables = 29;
    EXPECT_EQ(po_TM->b_IsPlaceableType(so.eo_Type), so.b_InNewTM);
    po_TM->pso_GetSetup()->n_Placeables = so.n_Bit;
    EXPECT_EQ(po_TM->b_IsPlaceableType(so.eo_Type), so.n_Bit != 0);
    po_TM->pso_GetSetup()->n_Placeables = 0x7F & ~so.n_Bit;
    EXPECT_FALSE(po_TM->b_IsPlaceableType(so.eo_Type));
  }
}

class TMVariableLists : public TMFileTest
{
protected:
  // A new TM created by anna (open, level 5); n_Resources limits the
  // resources its data file can hold.
  std::unique_ptr<CT_TranslationMemory> po_Create(unsigned n_Resources = 512)
  {
    auto po = po_New(u"anna");
    *po->pso_GetSetup() = *spo_MakeTM()->pso_GetSetup();
    po->vv_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS, CT_Matrix::et_SourceFile, 0, 56, 64, n_Resources);
    return po;
  }
  // The TM opened by ben to read and write (its setup and tools loaded).
  std::unique_ptr<CT_TranslationMemory> po_Reopen() { return po_Open(u"ben", 3, ""); }

  std::vector<std::u16string> ao_StoredWords(CT_TranslationMemory* pco_TM, unsigned v)
  {
    CT_Buffer o_Image;
    pco_TM->pco_GetDataFile()->vv_GetResource(tm_resources::sn_VariableListBase + v, &o_Image);
    return so_Words(&o_Image);
  }

  bool b_HasResource(CT_TranslationMemory* pco_TM, unsigned n)
  {
    CT_Buffer o_Image;
    pco_TM->pco_GetDataFile()->vv_GetResource(n, &o_Image);
    const bool b = !so_Errors.b_IsPending();
    so_Errors.v_ClearError();
    return b;
  }
};

TEST_F(TMVariableLists, UnreadableFirstFileGivesItsPlaceToTheSecond)
{
  // Blank lines are no entries; the Ctrl-Z line ends the file.
  sv_WriteFile(o_Path("products.txt"), "Quelix Pro\r\n\r\n  Lumivar  \r\nQuorvane\r\n\x1A\r\nAfterEnd\r\n");
  auto po_TM = po_Create();
  ASSERT_EQ(sn_Error(), 0u);
  po_TM->v_LoadSourceTools();
  ASSERT_EQ(sn_Error(), 0u);
  const CT_StringOrdinalMap o_Names = so_Names({u"missing.txt", u"products.txt"});
  po_TM->v_SetVariableLists(&o_Names);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(so_List(po_TM->pco_GetVariableLists()), u"products.txt");
  EXPECT_EQ(ao_StoredWords(po_TM.get(), 1), (std::vector<std::u16string>{u"Lumivar", u"Quelix Pro", u"Quorvane"}));
  EXPECT_FALSE(b_HasResource(po_TM.get(), tm_resources::sn_VariableListBase + 2));

  // Setting the lists again replaces the stored ones.
  sv_WriteFile(o_Path("colours.txt"), "red\nblue\n");
  const CT_StringOrdinalMap o_Again = so_Names({o_Path16("colours.txt"), u"products.txt"});
  po_TM->v_SetVariableLists(&o_Again);
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(ao_StoredWords(po_TM.get(), 1), (std::vector<std::u16string>{u"blue", u"red"}));
  EXPECT_EQ(ao_StoredWords(po_TM.get(), 2).size(), 3u);
  po_TM->vv_Close();

  // Another user reads the names and the lists; the list words become
  // tokens of the user class named after the file.
  auto po = po_Reopen();
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(po->pco_GetVariableLists()->n_GetCount(), 2u);
  CT_TURecord o_Record(po.get());
  o_Record.v_SetSourceSegment("Quorvane is red");
  const CT_TokenArray* pcco_Tokens = o_Record.pcco_GetSourceTokens();
  ASSERT_EQ(sn_Error(), 0u);
  ASSERT_GE(pcco_Tokens->n_GetCount(), 3u);
  EXPECT_EQ(pcco_Tokens->pcco_GetAt(1)->eo_GetType(), CT_Token::es_UserDefined);
  EXPECT_EQ(std::u16string_view(pcco_Tokens->pcco_GetAt(1)->qcuz_GetClass()), u"products");
  const CT_Token* pcco_Last = pcco_Tokens->pcco_GetAt(pcco_Tokens->n_GetCount());
  EXPECT_EQ(pcco_Last->eo_GetType(), CT_Token::es_UserDefined);
  EXPECT_EQ(std::u16string_view(pcco_Last->qcuz_GetClass()), u"colours");
}

TEST_F(TMVariableLists, ListWordsShareOneIdentityKey)
{
  sv_WriteFile(o_Path("products.txt"), "Quorvane\nLumivar\n");
  auto po_TM = po_Create();
  ASSERT_EQ(sn_Error(), 0u);
  po_TM->pso_GetSetup()->n_Placeables |= 0x40;
  po_TM->v_LoadSourceTools();
  const CT_StringOrdinalMap o_Names = so_Names({u"products.txt"});
  po_TM->v_SetVariableLists(&o_Names);
  ASSERT_EQ(sn_Error(), 0u);
  CT_TURecord o_A(po_TM.get()), o_B(po_TM.get()), o_C(po_TM.get());
  o_A.v_SetSourceSegment("Start Quorvane now.");
  o_B.v_SetSourceSegment("Start Lumivar now.");
  o_C.v_SetSourceSegment("Start Glossaria now.");
  const std::u16string o_Key(static_cast<const CT_UString*>(o_A.vpcco_GetIdentityKey())->o_GetText());
  EXPECT_EQ(o_Key, u"Start xtkproducts now.");
  EXPECT_EQ(static_cast<const CT_UString*>(o_B.vpcco_GetIdentityKey())->o_GetText(), o_Key);
  EXPECT_NE(static_cast<const CT_UString*>(o_C.vpcco_GetIdentityKey())->o_GetText(), o_Key);
}

TEST_F(TMVariableLists, FailedAddLeavesTheNamesOfTheListsStored)
{
  sv_WriteFile(o_Path("a.txt"), "alpha\n");
  sv_WriteFile(o_Path("b.txt"), "beta\n");
  sv_WriteFile(o_Path("c.txt"), "gamma\n");
  // The setup of a TM without attributes takes twelve resources (1, 2, 3,
  // 5 and 7 to 14) and its creator's user record one: room for one list more.
  auto po_TM = po_Create(14);
  ASSERT_EQ(sn_Error(), 0u);
  const CT_StringOrdinalMap o_Names = so_Names({u"a.txt", u"b.txt", u"c.txt"});
  po_TM->v_SetVariableLists(&o_Names);
  EXPECT_NE(sn_Error(), 0u);
  so_Errors.v_ClearError();
  EXPECT_EQ(so_List(po_TM->pco_GetVariableLists()), u"a.txt");
  po_TM->vv_Close();

  // The creator opens it again (a new user would need a record of his own).
  auto po = po_Open(u"anna", 3, "");
  ASSERT_EQ(sn_Error(), 0u);
  EXPECT_EQ(so_List(po->pco_GetVariableLists()), u"a.txt");
  CT_TURecord o_Record(po.get());
  o_Record.v_SetSourceSegment("alpha");
  ASSERT_EQ(o_Record.pcco_GetSourceTokens()->n_GetCount(), 1u);
  EXPECT_EQ(std::u16string_view(o_Record.pcco_GetSourceTokens()->pcco_GetAt(1)->qcuz_GetClass()), u"a");
}

TEST_F(TMVariableLists, RuleFilesWithoutFolderAreFoundInTheTMFolder)
{
  sv_WriteFile(o_Path("abbrev.txt"), "approx.\n");
  auto po_TM = po_Create();
  ASSERT_EQ(sn_Error(), 0u);
  po_TM->v_LoadSourceTools();
  CT_RTF_Segmentator o_Segmentator;
  CT_UString o_Rules;
  CT_RTF_Segmentator::sv_GetDefaultRules(&o_Rules, CT_Language::sn_MakeLanguageID(9, 1));
  o_Segmentator.v_ReadRules(&o_Rules);
  const CT_UString o_File(u"abbrev.txt");
  o_Segmentator.v_SetRuleFiles(&o_File, nullptr);
  o_Segmentator.v_EmitRules(&o_Rules);

  po_TM->v_SetupSegmentator(&o_Segmentator, &o_Rules);
  ASSERT_EQ(sn_Error(), 0u);
  const CT_CompList* pcco_User = po_TM->pcco_GetSourceTools()->pcco_GetUserAbbreviations();
  ASSERT_NE(pcco_User, nullptr);
  EXPECT_TRUE(pcco_User->b_Search(u"approx."));

  // Rules without the file drop the user abbreviations again.
  CT_RTF_Segmentator::sv_GetDefaultRules(&o_Rules, CT_Language::sn_MakeLanguageID(9, 1));
  po_TM->v_SetupSegmentator(&o_Segmentator, &o_Rules);
  ASSERT_EQ(sn_Error(), 0u);
  pcco_User = po_TM->pcco_GetSourceTools()->pcco_GetUserAbbreviations();
  EXPECT_TRUE(pcco_User == nullptr || !pcco_User->b_Search(u"approx."));
}

// The Fields page of the TM setup sheet, driven by control id.
#include "Dialogs/tests/SheetTMSetupTestSupport.h"

#include "Dialogs/SheetTMSetupFields.h"
#include "TranslationMemory/AttributeValueSet.h"

namespace
{
using F = CT_PageTMFields;
constexpr auto es_Fields = CT_SheetTMSetup::es_Fields;
}  // namespace

// Delete by list, entry and TM: stored entries only in a TM without TUs
// (and while the list keeps another), added ones always.
TEST_F(SheetTMSetupTest, FieldsDeleteFollowsStoredAddedAndTUs)
{
  // b_WithTUs puts a TU into the TM, i_List is the control id of the list under test, b_Added says
  // whether the entry is made in the sheet, and b_Delete is the expected state of the button.
  struct st_Case
  {
    bool b_WithTUs;
    int i_List;
    bool b_Added;
    bool b_Delete;
  };
  // Only the first three rows expect Delete to be greyed: stored entries in a TM with a TU. An
  // entry added in the same sheet can be deleted even there, because no TU can refer to it yet.
  const st_Case kao_Cases[] = {
    {true, F::si_TextFields, false, false}, {true, F::si_Attributes, false, false}, {true, F::si_Values, false, false},
    {true, F::si_TextFields, true, true},   {true, F::si_Attributes, true, true},   {true, F::si_Values, true, true},
    {false, F::si_TextFields, false, true}, {false, F::si_Attributes, false, true}, {false, F::si_Values, false, true},
    {false, F::si_TextFields, true, true},  {false, F::si_Attributes, true, true},  {false, F::si_Values, true, true},
  };
  for (const st_Case& ro_Case : kao_Cases)
  {
    // Each case needs a TM of its own, as a TU added for one case would change the result of those
    // that follow.
    v_MakeTM();
    if (ro_Case.b_WithTUs)
      n_Add("The contract is void.", "Der Vertrag ist nichtig.");
    i_Run([&](CT_SheetDriver& ro) {
      ro.h_Show(es_Fields);
      // The choice decides which list Add and Delete then act on.
      ro.v_Choose(ro_Case.i_List, 0);
      if (ro_Case.b_Added)
      {
        // Add makes an entry that still lacks a name. Until one is typed, OK, Add and the
        // attribute list are greyed, so the unnamed entry can be neither stored nor left behind.
        ro.v_Click(F::si_Add);
        EXPECT_FALSE(ro.b_OkEnabled());
        EXPECT_FALSE(ro.b_Enabled(F::si_Add));
        EXPECT_FALSE(ro.b_Enabled(F::si_Attributes));
        ro.v_Type(F::si_Field, u"Region");
        EXPECT_TRUE(ro.b_OkEnabled());
        EXPECT_TRUE(ro.b_Enabled(F::si_Add));
      }
      EXPECT_EQ(ro.b_Enabled(F::si_Delete), ro_Case.b_Delete)
        << ro_Case.b_WithTUs << " " << ro_Case.i_List << " " << ro_Case.b_Added;
    });
    m_po_TM.reset();
  }
}

// One pass through the sheet adds an attribute, renames its first value, adds a second value and
// changes the case of a text field. The files are then read back to see that the stored entries
// kept their numbers.
TEST_F(SheetTMSetupTest, FieldsNewAttributeAndRenamesEndInTheFiles)
{
  v_MakeTM();
  n_Add("The contract is void.", "Der Vertrag ist nichtig.");
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Fields);
              ro.v_Choose(F::si_Attributes, 1);
              ro.v_Click(F::si_Add);
              // A text field is already called "Client". The name is accepted all the same, as
              // names need to differ only within their own list.
              ro.v_Type(F::si_Field, u"Client");
              // A new attribute comes with one value, so it is never without any.
              EXPECT_EQ(ro.ao_Items(F::si_Values), std::vector<std::u16string>{u"A Value"});
              // The new attribute's first value may be renamed, not deleted.
              ro.v_Choose(F::si_Values, 0);
              EXPECT_FALSE(ro.b_Enabled(F::si_Delete));
              // This replaces "A Value" by "Acme", and the Add that follows makes a second value,
              // because the value list was the last one chosen.
              ro.v_Type(F::si_Field, u"Acme");
              ro.v_Click(F::si_Add);
              ro.v_Type(F::si_Field, u"acme");
              EXPECT_FALSE(ro.b_OkEnabled());  // the same name in another case
              ro.v_Type(F::si_Field, u"Globex");
              EXPECT_TRUE(ro.b_OkEnabled());
              // A change of case alone is allowed.
              ro.v_Choose(F::si_TextFields, 0);
              ro.v_Type(F::si_Field, u"PROJECT");
              EXPECT_TRUE(ro.b_OkEnabled());
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply(2);
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetTextFieldNames()), (std::vector<std::u16string>{u"PROJECT", u"Client"}));
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetAttributeNames()), (std::vector<std::u16string>{u"Domain", u"Status", u"Client"}));
  EXPECT_EQ(ao_Map(m_po_TM->pcco_GetValueMap(1)), (std::vector<std::u16string>{u"Law", u"Medicine", u"Tax"}));
  // The new attribute follows Domain and Status and so has number 3. Its renamed first value stays
  // ahead of the added one.
  EXPECT_EQ(ao_Map(m_po_TM->pcco_GetValueMap(3)), (std::vector<std::u16string>{u"Acme", u"Globex"}));
  EXPECT_EQ(m_po_TM->pcso_GetSetup()->n_Attributes, 3u);
}

// The three lists are filled to their limits directly in the TM. The sheet must then refuse one
// more entry in each, with the message that belongs to that list.
TEST_F(SheetTMSetupTest, FieldsFullListsAreRefusedWithTheirMessage)
{
  v_MakeTM();
  // The loop starts at 3 because the TM already has two text fields, "Project" and "Client". The
  // other two loops do so for the same reason: there are two attributes, and two values of
  // "Status".
  for (unsigned n = 3; n <= CT_TranslationMemory::sn_MaxTextFields; ++n)
  {
    // The two letters come from the remainder and the quotient of n by 26, so no name occurs
    // twice: 3 gives "DA" and 29 gives "DB".
    const CT_UString o(u"Field " + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) +
                       std::u16string(1, static_cast<char16_t>(u'A' + n / 26)));
    ASSERT_NE(m_po_TM->n_AddTextField(&o), 0u);
  }
  for (unsigned n = 3; n <= CT_TranslationMemory::sn_MaxAttributes; ++n)
  {
    const CT_UString o(u"Attr " + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) +
                       std::u16string(1, static_cast<char16_t>(u'A' + n / 26)));
    ASSERT_NE(m_po_TM->n_AddAttribute(&o), 0u);
  }
  for (unsigned n = 3; n <= CT_TranslationMemory::sn_MaxValues; ++n)
  {
    const CT_UString o(u"Value " + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) +
                       std::u16string(1, static_cast<char16_t>(u'A' + n / 26)));
    // The values go to attribute 2, "Status", which has to be the chosen one when the value list
    // is tested below.
    ASSERT_NE(m_po_TM->n_AddAttributeValue(2, &o), 0u);
  }
  struct st_Case
  {
    int i_List;
    unsigned n_Message;
  };
  for (const st_Case& ro_Case :
       {st_Case{F::si_TextFields, F::sn_TooManyTextFields}, st_Case{F::si_Attributes, F::sn_TooManyAttributes},
        st_Case{F::si_Values, F::sn_TooManyValues}})
    i_Run([&](CT_SheetDriver& ro) {
      ro.h_Show(es_Fields);
      // "Status" is chosen first so that the value list shows the full set. The list under test is
      // chosen after it, because Add acts on the last choice.
      ro.v_Choose(F::si_Attributes, 1);
      ro.v_Choose(ro_Case.i_List, 0);
      const size_t n_Before = ro.ao_Items(ro_Case.i_List).size();
      ro.v_Click(F::si_Add);
      // A refused Add must leave no unnamed entry behind. The unchanged size shows this, and so
      // does OK, which would be greyed by such an entry.
      EXPECT_EQ(ro.ao_Items(ro_Case.i_List).size(), n_Before);
      EXPECT_EQ(m_o_Reporter.n_GetLastCode(), ro_Case.n_Message);
      EXPECT_TRUE(ro.b_OkEnabled());
    });
}

// The TM is built by hand here, as the one from v_MakeTM already has text fields and attributes.
// The page has to open with nothing chosen and still accept a first entry.
TEST_F(SheetTMSetupTest, FieldsTMWithoutAttributesOpensWithNoEntry)
{
  const CT_WinFile o_Name(o_Path("tm").c_str());
  const CT_UString o_User(u"anna");
  m_po_TM = std::make_unique<CT_SpyTM>(&o_Name, &o_User);
  // The target is entered before v_Create, which is given only the source language.
  m_po_TM->pso_GetSetup()->n_Targets = 1;
  m_po_TM->pso_GetSetup()->aso_Targets[0] = {CT_Language::eo_German, CT_Language::eo_GermanGermany, {}};
  m_po_TM->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Fields);
              // With no entry there is nothing to rename or delete, but Add stays enabled, or the
              // first entry could never be made.
              EXPECT_FALSE(ro.b_Enabled(F::si_Field));
              EXPECT_FALSE(ro.b_Enabled(F::si_Delete));
              EXPECT_TRUE(ro.b_Enabled(F::si_Add));
              EXPECT_TRUE(ro.b_OkEnabled());
              // No list has been chosen, and the new entry goes to the attributes.
              ro.v_Click(F::si_Add);
              EXPECT_TRUE(ro.b_Enabled(F::si_Field));
              ro.v_Type(F::si_Field, u"Client");
              EXPECT_EQ(ro.ao_Items(F::si_Attributes), std::vector<std::u16string>{u"Client"});
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply(0);
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetAttributeNames()), std::vector<std::u16string>{u"Client"});
  // The value that comes with a new attribute is stored even though nobody touched it in the
  // sheet.
  EXPECT_EQ(ao_Map(m_po_TM->pcco_GetValueMap(1)), std::vector<std::u16string>{u"A Value"});
}

// In a TM without TUs a stored entry is deleted only when nothing stored
// names it or a later entry of its list by number.
TEST_F(SheetTMSetupTest, FieldsDeletionIsRefusedForNamedEntries)
{
  // The places that can hold a value number: the project passwords, the filter of another user,
  // and the project values of the user who has the sheet open.
  enum et_Namer
  {
    es_Nothing,
    es_ProjectPassword,
    es_OtherUsersFilter,
    es_OwnProjectValues
  };
  struct st_Case
  {
    et_Namer eo_Namer;
    unsigned n_NamedValue;  // value of "Status" (attribute 2) named
    int i_Chosen;           // the value chosen: 0 "Draft", 1 "Final"
    bool b_Delete;
  };
  // With a password on value 2, "Final" is refused because it is named, and "Draft" because it
  // stands before a named value. With a password on value 1, "Final" may go: it comes after
  // "Draft" and nothing names it or a later value.
  const st_Case kao_Cases[] = {
    {es_Nothing, 0, 1, true},           {es_ProjectPassword, 2, 1, false},  {es_ProjectPassword, 2, 0, false},
    {es_ProjectPassword, 1, 1, true},   {es_OtherUsersFilter, 2, 1, false}, {es_OtherUsersFilter, 2, 0, false},
    {es_OwnProjectValues, 2, 1, false}, {es_OwnProjectValues, 1, 0, false},
  };
  for (const st_Case& ro_Case : kao_Cases)
  {
    v_MakeTM();
    if (ro_Case.eo_Namer == es_ProjectPassword)
    {
      // The key is the value number in the upper half and attribute 2, "Status", in the lower:
      // value 2 gives 0x00020002.
      m_po_TM->pco_GetProjectPasswords()->v_Insert(std::u16string_view(u"key\n"), (ro_Case.n_NamedValue << 16) | 2u);
      m_po_TM->v_WriteSetup(2);
    }
    else if (ro_Case.eo_Namer == es_OtherUsersFilter)
    {
      // The first user's TM is closed before a second user opens the same files, and is reopened
      // only after that user has closed them.
      m_po_TM->vv_Close();
      const CT_WinFile o_Name(o_Path("tm").c_str());
      const CT_UString o_Bert(u"bert");
      CT_TranslationMemory o_Other(&o_Name, &o_Bert);
      const CT_CString o_None("");
      o_Other.v_Open(5, &o_None);
      o_Other.pco_GetFilterValues()->v_AddValue(2, static_cast<uint8_t>(ro_Case.n_NamedValue));
      // Nothing writes the filter between adding the value and this call, so closing is what has
      // to store it for the check in the sheet.
      o_Other.vv_Close();
      ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
      v_Reopen();
    }
    else if (ro_Case.eo_Namer == es_OwnProjectValues)
      m_po_TM->pco_GetProjectValues()->v_AddValue(2, static_cast<uint8_t>(ro_Case.n_NamedValue));
    // The user's own project values were changed only in the open TM and not written, so the check
    // has to take in the values in memory as well.
    i_Run([&](CT_SheetDriver& ro) {
      ro.h_Show(es_Fields);
      ro.v_Choose(F::si_Attributes, 1);
      ro.v_Choose(F::si_Values, ro_Case.i_Chosen);
      EXPECT_EQ(ro.b_Enabled(F::si_Delete), ro_Case.b_Delete)
        << ro_Case.eo_Namer << " " << ro_Case.n_NamedValue << " " << ro_Case.i_Chosen;
      // The code is compared only for refusals. Where deletion is allowed no message is expected,
      // and the last code says nothing about this case.
      if (!ro_Case.b_Delete)
      {
        EXPECT_EQ(m_o_Reporter.n_GetLastCode(), F::sn_InUse);
      }
    });
    m_po_TM.reset();
  }
}

// Deletion is judged entry by entry: a password on one value blocks its attribute but not a later
// attribute or a text field. After the deletions its key must still lead to the same names.
TEST_F(SheetTMSetupTest, FieldsDeletionKeepsWhatProjectPasswordsName)
{
  v_MakeTM();
  // "Tax" (value 3 of "Domain") is named; "Status" and its values are not.
  m_po_TM->pco_GetProjectPasswords()->v_Insert(std::u16string_view(u"key\n"), (3u << 16) | 1u);
  m_po_TM->v_WriteSetup(2);
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Fields);
              // "Domain" itself cannot be deleted, because the key names it together with its
              // value "Tax".
              ro.v_Choose(F::si_Attributes, 0);
              EXPECT_FALSE(ro.b_Enabled(F::si_Delete));
              ro.v_Choose(F::si_Attributes, 1);
              ASSERT_TRUE(ro.b_Enabled(F::si_Delete));
              ro.v_Click(F::si_Delete);
              // Text fields are numbered apart from attributes, so no password key can stand in
              // the way of deleting "Client".
              ro.v_Choose(F::si_TextFields, 1);
              ASSERT_TRUE(ro.b_Enabled(F::si_Delete));
              ro.v_Click(F::si_Delete);
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply(2);
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetAttributeNames()), std::vector<std::u16string>{u"Domain"});
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetTextFieldNames()), std::vector<std::u16string>{u"Project"});
  const CT_StringNumberMap* pcco_Keys = m_po_TM->pco_GetProjectPasswords();
  ASSERT_EQ(pcco_Keys->n_GetCount(), 1u);
  // The stored key is taken apart again, attribute number from the lower 16 bits and value number
  // from the upper, and looked up in the reopened maps. Comparing names shows that the numbers
  // still mean what they did.
  const uint32_t n_Key = pcco_Keys->n_GetNumberAt(1);
  EXPECT_EQ(*m_po_TM->pco_GetAttributeNames()->pcco_Get(n_Key & 0xFFFF), u"Domain");
  EXPECT_EQ(*m_po_TM->pcco_GetValueMap(n_Key & 0xFFFF)->pcco_Get(n_Key >> 16), u"Tax");
}

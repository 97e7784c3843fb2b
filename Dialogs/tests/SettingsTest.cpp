// The filter and project settings dialogs: the TM's values edited on
// copies, the summary view, OK, Cancel and the user record.
#include "Dialogs/Settings.h"
#include "Dialogs/tests/EditTUTestSupport.h"
#include "Dialogs/tests/GoldenSupport.h"

#include "Foundation/Interface/MultiFont/LayoutFields.h"
#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Win32/Controls/Controls.h"

#include <string>

namespace
{
using CT_Filter = CT_Scripted<CT_DialogFilter>;
using CT_Project = CT_Scripted<CT_DialogProjectSettings>;
using D = CT_DialogEditTUFields;

// The summary's text fields, joined by "|".
std::u16string so_Summary(const CT_DialogEditTUFields& ro)
{
  // Fields are numbered from 1 up to and including n_GetFieldsUsed(). Those that are not text
  // fields are passed over and leave no separator.
  std::u16string o;
  const CT_MultiFontControl* pcco = ro.pco_GetSummaryView();
  if (pcco == nullptr)
    return u"<none>";
  for (unsigned n = 1; n <= pcco->n_GetFieldsUsed(); ++n)
    if (const CT_MFL_TextField* pcco_Text = pco_AsTextField(static_cast<const CT_MFL_Field*>(pcco->pv_GetField(n))))
    {
      // The separator depends on the text gathered so far. "Domain: " followed by "Law, Tax" gives
      // "Domain: |Law, Tax": one bar between label and values, while the comma belongs to the
      // field itself.
      if (!o.empty())
        o += u"|";
      o += pcco_Text->pcco_GetText()->o_GetText();
    }
  return o;
}

class SettingsTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    // The tests hand m_po_TM to their dialogs and change its values directly, so the TM has to be
    // made before each test body runs.
    v_MakeTM();
  }
};

TEST_F(SettingsTest, AFilterWithNoValuesLeavesTheTMAnEmptySet)
{
  m_po_TM->pco_GetFilterValues()->v_AddValue(1, 1);
  CT_Filter o_Dialog(
    [](CT_Filter& ro) {
      // LB_GETSEL answers a positive number for a selected row, 0 for an unselected one and
      // LB_ERR, which is negative, on failure. Picklist rows count from 0 and values from 1, so
      // value 1 is row 0.
      EXPECT_GT(ro.n_Send(D::sn_Picklist, LB_GETSEL, 0, 0), 0) << "the TM's value shows selected";
      ro.v_Pick(D::sn_Picklist, {});
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  EXPECT_EQ(m_po_TM->pco_GetFilterValues()->n_GetCount(), 0u);
}

TEST_F(SettingsTest, TheFilterAllowsProtectedValuesAndOKKeepsTheTMsObject)
{
  auto* pco_Protected = const_cast<CT_Array<uint32_t>*>(m_po_TM->pcco_GetProtectedValues());
  // A protected value is packed into one number, the attribute in the low 16 bits and the value in
  // the high ones. Here 1 | 3 << 16 is 0x30001: attribute 1 (Domain), value 3 (Tax), which is row
  // 2 of the picklist.
  pco_Protected->v_Insert(1u | 3u << 16);
  const CT_AttributeValueSet* pcco_Held = m_po_TM->pco_GetFilterValues();  // as the match controller holds it
  CT_Filter o_Dialog(
    [](CT_Filter& ro) {
      ro.v_Pick(D::sn_Picklist, {0, 2});
      EXPECT_TRUE(ro.m_an_Messages.empty() || !ro.b_Shown(D::sn_NoPermissionMessage));
      EXPECT_EQ(so_Summary(ro), u"Domain: |Law, Tax");
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  // This compares addresses, not contents. OK has to fill the set the TM already has, because a
  // holder of the old pointer would not see a replacement.
  EXPECT_EQ(m_po_TM->pco_GetFilterValues(), pcco_Held);
  ASSERT_NE(pcco_Held->pso_GetAttribute(1), nullptr);
  EXPECT_TRUE(pcco_Held->pso_GetAttribute(1)->b_HasValue(3));
}

TEST_F(SettingsTest, ProjectSettingsSummariseAsTypedAndRefuseProtectedValues)
{
  auto* pco_Protected = const_cast<CT_Array<uint32_t>*>(m_po_TM->pcco_GetProtectedValues());
  pco_Protected->v_Insert(2u | 1u << 16);  // Status: Draft
  CT_Project o_Dialog(
    [](CT_Project& ro) {
      EXPECT_EQ(so_Summary(ro), u"");
      // One edit serves all text fields, so the list row has to be chosen before typing: row 0 is
      // Project, row 1 is Client. What was typed for one row must survive choosing another.
      ro.v_Choose(D::sn_TextFieldList, 1);
      ro.v_Type(D::sn_TextFieldContent, u"ACME");
      EXPECT_EQ(so_Summary(ro), u"Client: |ACME");
      ro.v_Choose(D::sn_TextFieldList, 0);
      ro.v_Type(D::sn_TextFieldContent, u"Spring");
      ro.v_Choose(D::sn_AttributeList, 1);
      // Row 0 is Draft, the protected value 1 of Status, and row 1 is Final. The message appears,
      // Draft is dropped and Final stays, as the summary below shows.
      ro.v_Pick(D::sn_Picklist, {0, 1});
      EXPECT_TRUE(ro.b_Shown(D::sn_NoPermissionMessage));
      ro.v_Choose(D::sn_AttributeList, 0);
      ro.v_Pick(D::sn_Picklist, {1});
      // Text fields in map order, then attributes in set order.
      EXPECT_EQ(so_Summary(ro), u"Client: |ACME|Project: |Spring|Domain: |Medicine|Status: |Final");
      ro.v_Choose(D::sn_TextFieldList, 1);
      // Emptying the text removes the whole field, label included, so after OK the map holds only
      // Project, under key 1.
      ro.v_Type(D::sn_TextFieldContent, u"");
      EXPECT_EQ(so_Summary(ro), u"Project: |Spring|Domain: |Medicine|Status: |Final");
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  const CT_StringNumberMap* pcco_Fields = m_po_TM->pco_GetProjectTextFields();
  ASSERT_EQ(pcco_Fields->n_GetCount(), 1u);
  EXPECT_EQ(pcco_Fields->pcco_Get(1)->o_GetText(), u"Spring");
  EXPECT_EQ(m_po_TM->pco_GetProjectValues()->n_GetCount(), 2u);
}

TEST_F(SettingsTest, CancelLeavesTheTMsValuesAsTheyWere)
{
  m_po_TM->pco_GetProjectTextFields()->v_Insert(u"Spring", 1);
  CT_Project o_Dialog(
    [](CT_Project& ro) {
      // No list row has been chosen yet, so this also shows that the dialog opens on the first
      // text field, Project.
      EXPECT_EQ(ro.o_Text(D::sn_TextFieldContent), u"Spring");
      ro.v_Type(D::sn_TextFieldContent, u"Autumn");
      ro.v_Pick(D::sn_Picklist, {0});
      EXPECT_TRUE(ro.b_Press(IDCANCEL));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 0);
  EXPECT_EQ(m_po_TM->pco_GetProjectTextFields()->pcco_Get(1)->o_GetText(), u"Spring");
  EXPECT_EQ(m_po_TM->pco_GetProjectValues()->n_GetCount(), 0u);
}

TEST_F(SettingsTest, ValuesComeBackAtTheSameUsersNextOpen)
{
  CT_Project o_Dialog(
    [](CT_Project& ro) {
      ro.v_Type(D::sn_TextFieldContent, u"Spring");
      ro.v_Pick(D::sn_Picklist, {2});
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_TM.get());
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  // Closing and reopening the TM means the second dialog cannot simply show what the first left in
  // memory.
  m_po_TM->vv_Close();
  const CT_CString o_Password("");
  m_po_TM->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_Password);
  // A failed open shows up as a pending error. The test stops here then, since the second dialog
  // needs an open TM.
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  CT_Project o_Again(
    [](CT_Project& ro) {
      EXPECT_EQ(ro.o_Text(D::sn_TextFieldContent), u"Spring");
      EXPECT_GT(ro.n_Send(D::sn_Picklist, LB_GETSEL, 2, 0), 0);
      EXPECT_EQ(so_Summary(ro), u"Project: |Spring|Domain: |Tax");
    },
    nullptr, nullptr, m_po_TM.get());
  o_Again.b_Dialog();
}

TEST_F(SettingsTest, TheTemplatesMatchTheirGoldenPictures)
{
  // The project and filter sets get different values, Domain: Medicine and Status: Final, so a
  // dialog that read the other's set would not match its picture.
  m_po_TM->pco_GetProjectTextFields()->v_Insert(u"Spring", 1);
  m_po_TM->pco_GetProjectValues()->v_AddValue(1, 2);
  m_po_TM->pco_GetFilterValues()->v_AddValue(2, 2);
  CT_Filter o_Filter([](CT_Filter& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "filter"); }, nullptr, nullptr,
                     m_po_TM.get());
  o_Filter.b_Dialog();
  CT_Project o_Project([](CT_Project& ro) { sv_CompareWithGolden(ro.h_GetWindow(), "project-settings"); }, nullptr,
                       nullptr, m_po_TM.get());
  o_Project.b_Dialog();
}
}  // namespace

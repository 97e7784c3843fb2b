// The Access Rights page of the TM setup sheet, driven by control id.
#include "Dialogs/tests/SheetTMSetupTestSupport.h"

#include "Dialogs/SheetTMSetupAccess.h"

namespace
{
using A = CT_PageAccessRights;
constexpr auto es_Access = CT_SheetTMSetup::es_AccessRights;
}  // namespace

// OK and the project-password controls against the superuser password and
// its confirmation, compared on 14 characters, case-sensitively.
TEST_F(SheetTMSetupTest, AccessConfirmationDecidesOkAndProjectControls)
{
  // b_Ok stands for the OK button and b_Projects for the four project-password controls. They are
  // separate because two empty fields allow OK while the project controls stay greyed.
  struct st_Case
  {
    const char16_t* qcuz_Password;
    const char16_t* qcuz_Confirm;
    bool b_Ok, b_Projects;
  };
  // "fourteen-chars" is exactly 14 characters long, so the longer confirmation still matches it,
  // while "fourteen-charX" differs in the last character compared and is refused.
  const st_Case kao_Cases[] = {
    {u"", u"", true, false},
    {u"secret", u"", false, false},
    {u"secret", u"secret", true, true},
    {u"secret", u"Secret", false, false},
    {u"fourteen-chars", u"fourteen-chars and more", true, true},
    {u"fourteen-charX", u"fourteen-chars", false, false},
  };
  v_MakeTM();
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Access);
    EXPECT_FALSE(ro.b_Enabled(A::si_Values));  // no superuser password yet
    // The cases run in one open sheet, so each starts from the texts of the case before. The state
    // is checked only after both fields are typed, since it may change in between.
    for (const st_Case& ro_Case : kao_Cases)
    {
      ro.v_Type(A::si_Superuser, ro_Case.qcuz_Password);
      ro.v_Type(A::si_Confirm, ro_Case.qcuz_Confirm);
      EXPECT_EQ(ro.b_OkEnabled(), ro_Case.b_Ok);
      for (const int i : {A::si_Values, A::si_Password, A::si_Passwords, A::si_Add})
        EXPECT_EQ(ro.b_Enabled(i), ro_Case.b_Projects) << i;
    }
  });
}

// Everything here happens in the open sheet: adding, switching values and deleting must each keep
// the password list, the mark in front of the value and the Delete button in step.
TEST_F(SheetTMSetupTest, AccessProjectPasswordsKeepMarksAndCompareExactly)
{
  v_MakeTM();
  i_Run([&](CT_SheetDriver& ro) {
    ro.h_Show(es_Access);
    ro.v_Type(A::si_Superuser, u"su");
    ro.v_Type(A::si_Confirm, u"su");
    EXPECT_EQ(ro.ao_Items(A::si_Values),
              (std::vector<std::u16string>{u"\tDomain->Law", u"\tDomain->Medicine", u"\tDomain->Tax",
                                           u"\tStatus->Draft", u"\tStatus->Final"}));
    // Index 2 is "Domain->Tax". It has no passwords yet, so Delete has nothing to work on.
    ro.v_Choose(A::si_Values, 2);
    EXPECT_FALSE(ro.b_Enabled(A::si_Delete));
    // Four additions leave two entries, as an exact repeat is not added again. "abc" is listed
    // before "ABCD", which an order by character code would reverse.
    for (const char16_t* qcuz : {u"ABCD", u"abc", u"abc", u"ABCD"})
    {
      ro.v_Type(A::si_Password, qcuz);
      ro.v_Click(A::si_Add);
    }
    EXPECT_EQ(ro.ao_Items(A::si_Passwords), (std::vector<std::u16string>{u"abc", u"ABCD"}));
    EXPECT_EQ(ro.ao_Items(A::si_Values)[2], u"*\tDomain->Tax");
    EXPECT_TRUE(ro.b_Enabled(A::si_Delete));
    // Another value, then back: its passwords come from the edited map.
    ro.v_Choose(A::si_Values, 0);
    EXPECT_TRUE(ro.ao_Items(A::si_Passwords).empty());
    ro.v_Choose(A::si_Values, 2);
    EXPECT_EQ(ro.ao_Items(A::si_Passwords), (std::vector<std::u16string>{u"abc", u"ABCD"}));
    // Returning to a value also puts its first password into the edit field.
    EXPECT_EQ(ro.o_Text(A::si_Password), u"abc");
    // The second click works without a new choice in between, so the first must leave the
    // remaining password ready for deletion. With the last one gone, the mark goes too.
    ro.v_Click(A::si_Delete);
    ro.v_Click(A::si_Delete);
    EXPECT_TRUE(ro.ao_Items(A::si_Passwords).empty());
    EXPECT_EQ(ro.ao_Items(A::si_Values)[2], u"\tDomain->Tax");
    EXPECT_FALSE(ro.b_Enabled(A::si_Delete));
  });
}

TEST_F(SheetTMSetupTest, AccessPasswordsEndInTheFilesAndGrantTheirLevels)
{
  v_MakeTM();
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(es_Access);
              ro.v_Type(A::si_Superuser, u"boss");
              ro.v_Type(A::si_Confirm, u"boss");
              ro.v_Type(A::si_Maintenance, u"reorg");
              ro.v_Type(A::si_ReadWrite, u"writer");
              ro.v_Type(A::si_ReadOnly, u"reader");
              // Index 4 is "Status->Final", the second value of the second attribute. The key
              // checked below is made of these two numbers.
              ro.v_Choose(A::si_Values, 4);
              ro.v_Type(A::si_Password, u"final");
              ro.v_Click(A::si_Add);
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply(2);
  v_Reopen("boss");
  struct st_Case
  {
    const char* qccz_Password;
    int i_Level;
  };
  // Each password gives its own level, from 5 for the superuser password down to 2 for read-only.
  // A password that matches none gives 0.
  for (const st_Case& ro :
       {st_Case{"boss", 5}, st_Case{"reorg", 4}, st_Case{"writer", 3}, st_Case{"reader", 2}, st_Case{"wrong", 0}})
  {
    const CT_CString o(ro.qccz_Password);
    EXPECT_EQ(m_po_TM->n_GetAccessLevel(&o), ro.i_Level) << ro.qccz_Password;
  }
  const CT_StringNumberMap* pcco = m_po_TM->pco_GetProjectPasswords();
  ASSERT_EQ(pcco->n_GetCount(), 1u);
  // The key holds the value number in the upper 16 bits and the attribute number in the lower 16,
  // both counted from 1: Final is 2 and Status is 2, which gives 0x00020002.
  EXPECT_EQ(pcco->n_GetNumberAt(1), (2u << 16) | 2u);
  // The text under a key ends each password with a line feed, so even a single password carries
  // one.
  EXPECT_EQ(*pcco->pcco_GetTextAt(1), u"final\n");
  EXPECT_EQ(m_po_TM->pcso_GetSetup()->n_ProjectPasswords, 1u);
}

// The TM setup sheet as a whole: OK across pages, a visit without edits,
// the apply step after OK, and the pictures of its pages.
#include "Dialogs/tests/SheetTMSetupTestSupport.h"

#include "Dialogs/SheetTMSetupAccess.h"
#include "Dialogs/SheetTMSetupFields.h"
#include "Dialogs/SheetTMSetupGeneral.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "TranslationMemory/TMResourceNumbers.h"

#include <map>

namespace
{
using G = CT_PageGeneral;
using F = CT_PageTMFields;
using A = CT_PageAccessRights;

// One fault per page, made and mended through the page's controls.
struct st_Fault
{
  CT_SheetTMSetup::et_Tab eo_Tab;
  // Acts on the driver's current page, so the tab must be shown before this or pf_Mend is called.
  void (*pf_Make)(CT_SheetDriver&);
  void (*pf_Mend)(CT_SheetDriver&);
};
// The faults are a date that is no date, an attribute renamed to nothing and a password without
// its confirmation. Each mend relies on what its fault left behind: the attribute is still
// selected, and the confirmation repeats "boss".
const st_Fault sao_Faults[] = {
  {CT_SheetTMSetup::es_General, [](CT_SheetDriver& ro) { ro.v_Type(G::si_UseableUntil, u"soon"); },
   [](CT_SheetDriver& ro) { ro.v_Type(G::si_UseableUntil, u"2031-01-02"); }},
  {CT_SheetTMSetup::es_Fields,
   [](CT_SheetDriver& ro) {
     // The field edit renames the selected attribute, so one has to be chosen before the name is
     // emptied.
     ro.v_Choose(F::si_Attributes, 0);
     ro.v_Type(F::si_Field, u"");
   },
   [](CT_SheetDriver& ro) { ro.v_Type(F::si_Field, u"Area"); }},
  {CT_SheetTMSetup::es_AccessRights, [](CT_SheetDriver& ro) { ro.v_Type(A::si_Superuser, u"boss"); },
   [](CT_SheetDriver& ro) { ro.v_Type(A::si_Confirm, u"boss"); }},
};
}  // namespace

// OK is enabled exactly while no page holds a fault, whichever page acted
// last: every set of faults, mended first to last and last to first.
TEST_F(SheetTMSetupTest, OkWaitsForEveryPage)
{
  // One TM serves all fourteen runs, since each of them ends in Cancel.
  v_MakeTM();
  // The bits of n_Set pick the faults: 5 is binary 101 and takes the General and Access Rights
  // ones. Zero is left out, as there would be nothing to mend.
  for (unsigned n_Set = 1; n_Set < 8; ++n_Set)
    for (const bool b_Reverse : {false, true})
    {
      std::vector<const st_Fault*> apcso;
      for (unsigned n = 0; n < 3; ++n)
        if ((n_Set & (1u << n)) != 0)
          apcso.push_back(&sao_Faults[n]);
      i_Run([&](CT_SheetDriver& ro) {
        for (const st_Fault* pcso : apcso)
        {
          ro.h_Show(pcso->eo_Tab);
          pcso->pf_Make(ro);
          EXPECT_FALSE(ro.b_OkEnabled()) << n_Set;
        }
        // The order is turned only after the faults are made, so it affects the mending alone.
        if (b_Reverse)
          std::reverse(apcso.begin(), apcso.end());
        for (size_t n = 0; n < apcso.size(); ++n)
        {
          ro.h_Show(apcso[n]->eo_Tab);
          // Showing a page again must not enable OK by itself while a fault is still there.
          EXPECT_FALSE(ro.b_OkEnabled()) << n_Set << " " << b_Reverse << " " << n;
          apcso[n]->pf_Mend(ro);
          // With n_Set 7 the expected states are false, false, true: the last mend alone frees OK.
          EXPECT_EQ(ro.b_OkEnabled(), n + 1 == apcso.size()) << n_Set << " " << b_Reverse << " " << n;
        }
      });
    }
}

// Fills the setup with fonts, passwords and a date, writes it, and then compares the stored
// resources byte for byte around a visit to the existing tabs that ends in OK.
TEST_F(SheetTMSetupTest, VisitWithoutEditsKeepsTheStoredSetup)
{
  v_MakeTM();
  n_Add("The contract is void.", "Der Vertrag ist nichtig.");
  m_po_TM->pco_GetProjectPasswords()->v_Insert(std::u16string_view(u"key\n"), (1u << 16) | 1u);
  m_po_TM->pso_GetSetup()->n_ProjectPasswords = 1;
  const CT_UString o_Pair(u"Arial");
  m_po_TM->pco_GetSourceFonts()->v_Insert(&o_Pair);
  m_po_TM->pco_GetTargetFonts()->v_Insert(&o_Pair);
  m_po_TM->pso_GetSetup()->n_UseableUntil = 1900000000;
  ASSERT_TRUE(m_po_TM->b_SetSetupText(CT_TranslationMemory::es_SuperuserPassword, &o_Pair));
  // Written once before the first snapshot, so both snapshots come from the same writing code and
  // a difference can stem only from the visit.
  m_po_TM->v_WriteSetup(2);
  // Reads the listed resources from the data file as raw bytes, keyed by number. The last two hold
  // the values of the fixture's two attributes.
  auto ao_Resources = [&] {
    std::map<unsigned, std::string> ao;
    std::vector<unsigned> an = {
      tm_resources::sn_Setup,       tm_resources::sn_TextFields,    tm_resources::sn_Attributes,
      tm_resources::sn_FontTable,   tm_resources::sn_StyleSheet,    tm_resources::sn_Rules,
      tm_resources::sn_SourceFonts, tm_resources::sn_TargetFonts,   tm_resources::sn_Styles,
      tm_resources::sn_Passwords,   tm_resources::sn_ValueBase + 1, tm_resources::sn_ValueBase + 2};
    for (const unsigned n : an)
    {
      CT_Buffer o;
      m_po_TM->pcco_GetDataFile()->vv_GetResource(n, &o);
      EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending()) << n;
      // Copied out with its length, because the buffer ends with this pass and the bytes may
      // contain zeros.
      ao[n] = std::string(static_cast<const char*>(o.pcv_GetData()), o.n_GetSize());
    }
    return ao;
  };
  const auto ao_Before = ao_Resources();
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              // A tab can be absent, in which case pco_GetTab gives null and the tab is skipped;
              // h_Show would dereference it.
              for (unsigned n = 0; n < CT_SheetTMSetup::es_TabCount; ++n)
                if (ro.m_pco_Sheet->pco_GetTab(static_cast<CT_SheetTMSetup::et_Tab>(n)) != nullptr)
                  ro.h_Show(static_cast<CT_SheetTMSetup::et_Tab>(n));
              EXPECT_TRUE(ro.b_OkEnabled());
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  v_Apply(2);
  const auto ao_After = ao_Resources();
  EXPECT_EQ(ao_After, ao_Before);
}

// A write that fails leaves the TM in memory as its files are.
TEST_F(SheetTMSetupTest, FailedApplyReadsTheSetupAgain)
{
  v_MakeTM();
  EXPECT_EQ(i_Run([&](CT_SheetDriver& ro) {
              ro.h_Show(CT_SheetTMSetup::es_Fields);
              ro.v_Choose(F::si_Attributes, 0);
              ro.v_Type(F::si_Field, u"Area");
              ro.v_Press(PSBTN_OK);
            }),
            IDOK);
  // OK alone has already renamed the attribute in memory. The files follow only with the apply
  // step, which is made to fail below. Ordinals start at 1.
  EXPECT_EQ(*m_po_TM->pco_GetAttributeNames()->pcco_Get(1), u"Area");
  // Raises a permission error when the text fields resource is touched, so the apply fails at that
  // resource.
  m_po_TM->TESTING_ONLY_v_SetResourceSpy(
    [](void*, bool, unsigned n_Resource) {
      if (n_Resource == tm_resources::sn_TextFields)
        sv_RaiseAppError(es_AppNoWritePermission);
    },
    nullptr);
  // Makes sure the code checked below was reported by this apply.
  m_o_Reporter.v_ClearMessage();
  EXPECT_FALSE(b_ApplyTMSetup(m_po_TM.get(), &m_o_Rules, 2, nullptr, nullptr, nullptr, &m_o_Reporter));
  EXPECT_EQ(m_o_Reporter.n_GetLastCode(), unsigned{es_AppNoWritePermission});
  m_po_TM->TESTING_ONLY_v_SetResourceSpy(nullptr, nullptr);
  // v_Reopen asserts that no error is pending, so the one raised on purpose has to go first.
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  EXPECT_EQ(m_po_TM->i_GetOpenedLevel(), 5);
  // "Area" is gone from memory even before the TM is reopened; the second check shows that it
  // never reached the files either.
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetAttributeNames()), (std::vector<std::u16string>{u"Domain", u"Status"}));
  v_Reopen();
  EXPECT_EQ(ao_Map(m_po_TM->pco_GetAttributeNames()), (std::vector<std::u16string>{u"Domain", u"Status"}));
}

TEST_F(SheetTMSetupTest, PagesLookAsTheGoldens)
{
  v_MakeTM();
  i_Run([&](CT_SheetDriver& ro) {
    struct st_Page
    {
      CT_SheetTMSetup::et_Tab eo_Tab;
      const char* qccz_Name;
    };
    for (const st_Page& ro_Page :
         {st_Page{CT_SheetTMSetup::es_General, "tm-setup-general"},
          st_Page{CT_SheetTMSetup::es_Fields, "tm-setup-fields"}, st_Page{CT_SheetTMSetup::es_Fonts, "tm-setup-fonts"},
          st_Page{CT_SheetTMSetup::es_Substitutions, "tm-setup-substitutions"},
          st_Page{CT_SheetTMSetup::es_AccessRights, "tm-setup-access-rights"}})
    {
      ro.h_Show(ro_Page.eo_Tab);
      // Lets outstanding messages such as paints run, so the picture shows the finished page.
      CT_Win32TestApp::sv_PumpUntilIdle();
      sv_CompareWithGolden(ro.m_pco_Sheet->m_hWnd, ro_Page.qccz_Name);
    }
  });
}

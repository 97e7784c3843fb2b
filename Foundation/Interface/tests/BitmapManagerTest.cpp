// The bitmap cache: hiring and firing, the capacity, the flags of languages
// and the library's own pictures; and the library's start-up.
#include "Foundation/Interface/BitmapManager.h"
#include "Foundation/Interface/InterfaceDLLMain.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/GDI/Gdi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
// Read while the program's statics are made, before main runs.
const CT_BitmapManager* const spcco_ManagerBeforeMain = CT_BitmapManager::spco_GetBitmapManager();

// Checks the library's start-up and its bitmap cache against real resources. Most cache tests work
// on the library's one manager through ro_Library, so use counts and cached bitmaps carry over
// from test to test; the capacity test makes managers of its own to control their size. Hiring by
// name, by language and by Windows language id is compared through the pointers, because equal
// names must give the same cached object.
TEST(InterfaceModule, StartedBeforeMain)
{
  EXPECT_EQ(CT_InterfaceDLLMain::sn_GetVersion(), 2u);
  EXPECT_EQ(CT_InterfaceDLLMain::sn_GetBuild(), 78u);
  Dl_info so{};
  // dladdr names the module that holds sv_Attach, so the module name is compared with the path the
  // loader really used.
  ASSERT_NE(dladdr(reinterpret_cast<const void*>(&CT_InterfaceDLLMain::sv_Attach), &so), 0);
  EXPECT_STREQ(CT_InterfaceDLLMain::sqccz_GetModuleName(), so.dli_fname);
  EXPECT_NE(std::string(so.dli_fname).find("libQuelixInterface"), std::string::npos);
  EXPECT_EQ(CT_InterfaceDLLMain::spcco_GetVersion(), nullptr);
  EXPECT_EQ(CT_InterfaceDLLMain::spcco_GetProductVersion(), nullptr);
  // The pointer was read during static initialization; were it null, the library would have made
  // its manager too late for other statics.
  ASSERT_NE(spcco_ManagerBeforeMain, nullptr);
  EXPECT_EQ(spcco_ManagerBeforeMain, CT_BitmapManager::spco_GetBitmapManager());
}

// Hands out the library's shared manager, so a bitmap left hired by one test stays in use for the
// later ones.
CT_BitmapManager& ro_Library()
{
  return *CT_BitmapManager::spco_GetBitmapManager();
}

TEST(BitmapManager, HiredTwiceIsOneObjectAndStaysCachedWhenFired)
{
  CT_BitmapManager& ro = ro_Library();
  CT_Bitmap* pco_First = ro.pco_Hire("TAB");
  ASSERT_NE(pco_First, nullptr);
  // Taken after the first hire, since that one may have loaded the bitmap. The hires that follow
  // must not change it.
  const unsigned n_Cached = ro.n_GetCached();
  CT_Bitmap* pco_Second = ro.pco_Hire("tab");  // names compare without case
  EXPECT_EQ(pco_Second, pco_First);
  // Expects exactly 2, so nothing else may have TAB hired when this test starts.
  EXPECT_EQ(pco_First->i_GetUseCount(), 2);
  ro.v_Fire(pco_First);
  ro.v_Fire(pco_Second);
  ro.v_Fire(nullptr);
  // Reads the object after its last user has fired it: a count of 0 leaves the bitmap in the
  // cache, not deleted.
  EXPECT_EQ(pco_First->i_GetUseCount(), 0);
  CT_Bitmap* pco_Third = ro.pco_Hire("TAB");
  EXPECT_EQ(pco_Third, pco_First);
  EXPECT_EQ(ro.n_GetCached(), n_Cached);
  EXPECT_EQ(pco_Third->i_GetUseCount(), 1);
  ro.v_Fire(pco_Third);
}

TEST(BitmapManager, AMissingNameAnswersNullAndLeavesTheErrorManagerAlone)
{
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  // Starts from no pending error, otherwise one left by earlier code would make the check after
  // the miss fail.
  pco_Errors->v_ClearError();
  EXPECT_EQ(ro_Library().pco_Hire("Word9"), nullptr);
  EXPECT_FALSE(pco_Errors->b_IsPending());
  // A caller's own pending error is not cleared by a miss.
  pco_Errors->v_SetErrorText(7, u"the caller's");
  EXPECT_EQ(ro_Library().pco_Hire("Unknown"), nullptr);
  EXPECT_EQ(pco_Errors->n_GetErrorCode(), 7u);
  // Removes the error set above, so that it does not stay pending for the tests that follow.
  pco_Errors->v_ClearError();
  // The cast selects the overload that takes a CT_String pointer; a null name answers null like an
  // unknown one.
  EXPECT_EQ(ro_Library().pco_Hire(static_cast<const CT_String*>(nullptr)), nullptr);
}

TEST(BitmapManager, CapacityGrowsOnlyWhenEveryBitmapIsInUse)
{
  // The test program's own 257 bitmaps, all hired at once.
  CT_BitmapManager o_Manager(nullptr, CT_BitmapManager::sn_InitialCapacity);
  std::vector<CT_Bitmap*> apco;
  for (int n = 0; n <= 256; ++n)
  {
    apco.push_back(o_Manager.pco_Hire(("DOT" + std::to_string(n)).c_str()));
    ASSERT_NE(apco.back(), nullptr) << n;
  }
  EXPECT_EQ(o_Manager.n_GetCached(), 257u);
  // DOT0 to DOT256 are 257 names, and the capacity ends at exactly that number: it grows no
  // further than the bitmaps in use require.
  EXPECT_EQ(o_Manager.n_GetCapacity(), 257u);

  // With one not in use, the new bitmap takes its place.
  CT_BitmapManager o_Small(nullptr, 2);
  CT_Bitmap* pco_0 = o_Small.pco_Hire("DOT0");
  CT_Bitmap* pco_1 = o_Small.pco_Hire("DOT1");
  // Brings DOT0 to a count of 0 while DOT1 stays at 1, so DOT0 is the only one that can give way
  // to DOT2. From the next hire on pco_0 must not be used.
  o_Small.v_Fire(pco_0);
  CT_Bitmap* pco_2 = o_Small.pco_Hire("DOT2");
  EXPECT_EQ(o_Small.n_GetCached(), 2u);
  EXPECT_EQ(o_Small.n_GetCapacity(), 2u);
  // DOT1 was in use and so kept its place: the same object comes back, now hired twice.
  EXPECT_EQ(o_Small.pco_Hire("DOT1"), pco_1);
  EXPECT_EQ(pco_1->i_GetUseCount(), 2);
  CT_Bitmap* pco_0Again = o_Small.pco_Hire("DOT0");  // loaded anew; all in use, so the cache grows
  ASSERT_NE(pco_0Again, nullptr);
  EXPECT_EQ(pco_0Again->i_GetUseCount(), 1);
  EXPECT_EQ(o_Small.n_GetCapacity(), 3u);
  // Reads DOT2 after the cache has grown from 2 to 3, which shows that growing leaves the hired
  // bitmaps usable.
  EXPECT_EQ(pco_2->n_GetWidth(), 2u);
}

TEST(BitmapManager, FlagsOfLanguages)
{
  const struct
  {
    unsigned n_Primary, n_Sub;
    const char* qccz_Expected;
  } aso_Cases[] = {
    {CT_Language::eo_English, 0, "FLAGEN_US"},  // the default variant
    {CT_Language::eo_English, 1, "FLAGEN_US"},
    {CT_Language::eo_English, CT_Language::eo_EnglishUK, "FLAGEN_GB"},
    {CT_Language::eo_German, 0, "FLAGDE_DE"},
    {CT_Language::eo_French, CT_Language::eo_FrenchFrance, "FLAGFR_FR"},
    {CT_Language::eo_Japanese, 1, "FLAGJA_00"},
    {CT_Language::eo_Chinese, CT_Language::eo_ChineseTaiwan, "FLAGZH_TW"},
    {CT_Language::eo_Hebrew, 0, "FLAGHE_00"},  // its code changed: a flag under the new one too
    {0, 0, "FLAGUNO"},                         // no language: no flag of its own
  };
  CT_BitmapManager& ro = ro_Library();
  for (const auto& so : aso_Cases)
  {
    CT_Bitmap* pco =
      ro.pco_Hire(static_cast<CT_Language::et_Primary>(so.n_Primary), static_cast<CT_Language::et_Sub>(so.n_Sub));
    ASSERT_NE(pco, nullptr) << so.qccz_Expected;
    CT_Bitmap* pco_Expected = ro.pco_Hire(so.qccz_Expected);
    // The second hire asks for the expected name directly; the same pointer proves that the
    // language was mapped to that name, without comparing pixels.
    EXPECT_EQ(pco, pco_Expected) << so.qccz_Expected << " for " << so.n_Primary << "," << so.n_Sub;
    ro.v_Fire(pco);
    ro.v_Fire(pco_Expected);
  }
  // A Windows language id; Afrikaans is not among the system's languages.
  CT_Bitmap* pco_Swiss = ro.pco_Hire(0x0807u);
  // In a Windows language id the low 10 bits are the primary language and the rest the variant:
  // 0x0807 is primary 7 (German) with variant 2 (Swiss).
  EXPECT_EQ(pco_Swiss, ro.pco_Hire("FLAGDE_CH"));
  CT_Bitmap* pco_Afrikaans = ro.pco_Hire(0x0436u);
  // The library does hold a picture FLAGAF_00, yet the answer is FLAGUNO: the system's list of
  // languages decides, not the presence of a picture.
  EXPECT_EQ(pco_Afrikaans, ro.pco_Hire("FLAGUNO"));

  // Every language the system knows shows a flag (its own or FLAGUNO).
  for (unsigned n_Primary = 1; n_Primary <= CT_Language::sn_GetPrimaryCount(); ++n_Primary)
  {
    // An empty name marks a number without a language, so it is passed over.
    if (*CT_Language::sqccz_GetLanguage(n_Primary) == '\0')
      continue;
    // Runs up to and including the count, so a language with a count of 2 is asked for three
    // times.
    for (unsigned n = 0; n <= CT_Language::sn_GetSubCount(n_Primary); ++n)
    {
      CT_Bitmap* pco =
        ro.pco_Hire(static_cast<CT_Language::et_Primary>(n_Primary), CT_Language::seo_GetSubAt(n_Primary, n));
      // Goes on after a failure, so one run reports each language that lacks a flag; firing the
      // null that came back does nothing.
      EXPECT_NE(pco, nullptr) << n_Primary;
      ro.v_Fire(pco);
    }
  }
}

TEST(BitmapManager, EveryPictureOfTheLibraryExists)
{
  const char* const aqccz_Pictures[] = {"DRAWING",  "GLBOOK",  "GLFILTER", "HDACTIVE", "HYPERLINK",    "LINEBRK",
                                        "OLE",      "PELMORA", "PICTURE",  "SMLARROW", "SYLVARO",      "TAB",
                                        "TEXTACTV", "WORD6",   "WORD7",    "WORD8",    "WORDPERFECTP6"};
  const char* const aqccz_Flags[] = {
    "FLAGAF_00", "FLAGAR_AE", "FLAGAR_BH", "FLAGAR_DZ", "FLAGAR_EG", "FLAGAR_IQ", "FLAGAR_JO", "FLAGAR_KW", "FLAGAR_LB",
    "FLAGAR_LY", "FLAGAR_MA", "FLAGAR_OM", "FLAGAR_SA", "FLAGAR_SY", "FLAGAR_TN", "FLAGAR_YE", "FLAGASI",   "FLAGBE_00",
    "FLAGBG_00", "FLAGCA_00", "FLAGCS_00", "FLAGDA_00", "FLAGDE_AT", "FLAGDE_CH", "FLAGDE_DE", "FLAGDE_LI", "FLAGDE_LU",
    "FLAGEL_00", "FLAGEN_AU", "FLAGEN_BZ", "FLAGEN_CA", "FLAGEN_GB", "FLAGEN_IE", "FLAGEN_JM", "FLAGEN_NZ", "FLAGEN_TT",
    "FLAGEN_US", "FLAGEN_ZA", "FLAGES_AR", "FLAGES_BO", "FLAGES_CL", "FLAGES_CO", "FLAGES_CR", "FLAGES_DO", "FLAGES_EC",
    "FLAGES_EM", "FLAGES_ES", "FLAGES_GT", "FLAGES_HN", "FLAGES_MX", "FLAGES_NI", "FLAGES_PA", "FLAGES_PE", "FLAGES_PR",
    "FLAGES_PY", "FLAGES_SV", "FLAGES_UY", "FLAGES_VE", "FLAGET_00", "FLAGEUR",   "FLAGFA_00", "FLAGFI_00", "FLAGFR_BE",
    "FLAGFR_CA", "FLAGFR_CH", "FLAGFR_FR", "FLAGFR_LU", "FLAGGA_CT", "FLAGGA_IE", "FLAGGA_WA", "FLAGHU_00", "FLAGIN_00",
    "FLAGIS_00", "FLAGIT_CH", "FLAGIT_IT", "FLAGIW_00", "FLAGJA_00", "FLAGKO_KR", "FLAGLO_00", "FLAGLT_00", "FLAGLV_00",
    "FLAGMK_00", "FLAGMT_00", "FLAGNL_BE", "FLAGNL_NL", "FLAGNO_NO", "FLAGPIR",   "FLAGPL_00", "FLAGPT_BR", "FLAGPT_PT",
    "FLAGRO_RO", "FLAGRU_RU", "FLAGSH_HR", "FLAGSH_YU", "FLAGSK_00", "FLAGSL_00", "FLAGSQ_00", "FLAGSV_FI", "FLAGSV_SE",
    "FLAGTH_00", "FLAGTR_00", "FLAGUK_00", "FLAGUNO",   "FLAGVI_00", "FLAGZH_CN", "FLAGZH_SG", "FLAGZH_TW"};
  for (const char* qccz : aqccz_Pictures)
  {
    CT_Bitmap* pco = ro_Library().pco_Hire(qccz);
    // Stops the test here, because the next line reads the width through the pointer; the name in
    // the message tells which picture is missing.
    ASSERT_NE(pco, nullptr) << qccz;
    EXPECT_GT(pco->n_GetWidth(), 0u);
    // Fired at once, so its place can be reused and walking through the list does not force the
    // cache to grow.
    ro_Library().v_Fire(pco);
  }
  for (const char* qccz : aqccz_Flags)
  {
    CT_Bitmap* pco = ro_Library().pco_Hire(qccz);
    ASSERT_NE(pco, nullptr) << qccz;
    // The flags share one size, 20 by 13 pixels, while the pictures above need only have some
    // width.
    EXPECT_EQ(pco->n_GetWidth(), 20u) << qccz;
    EXPECT_EQ(pco->n_GetHeight(), 13u) << qccz;
    ro_Library().v_Fire(pco);
  }
}
}  // namespace

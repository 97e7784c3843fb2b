// The component registry: its entries, the engine's view of it and the
// resource module of the dialog language.
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"

#include "TranslationMemory/ShellServices.h"
#include "TranslationMemory/TMOptions.h"

#include "Platform/Basis/Services/LoadString.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
// These tests drive the one registry object that every spco() call returns, so whatever a test
// sets stays visible to the tests after it. Each test therefore follows the same path: it reads
// the initial state, installs its values, reads them back through the getters and ends by setting
// null again. The engine's side is reached through CT_TMShellServices, which hands out the same
// object.
CT_LV_Globals* spco()
{
  return CT_LV_Globals::spco_GetGlobals();
}

// Makes a distinct non-null address for comparison only: n = 3 gives 48. No object lives there, so
// the result must not be dereferenced.
template <class T>
T* spo_Dummy(uintptr_t n)
{
  return reinterpret_cast<T*>(n * 16);
}

// The null checks hold only while no earlier test has left an entry set. Eight different dummies
// then make any two swapped entries show up as a mismatch.
TEST(Globals, EntriesAreNullUntilSetAndThenInTheirOwnPlaces)
{
  ASSERT_NE(spco(), nullptr);
  EXPECT_EQ(spco(), CT_LV_Globals::spco_GetGlobals());
  EXPECT_EQ(spco()->pco_GetDDEServer(), nullptr);
  EXPECT_EQ(spco()->pco_GetServer(), nullptr);
  EXPECT_EQ(spco()->pco_GetUI(), nullptr);
  EXPECT_EQ(spco()->pco_GetError(), nullptr);
  EXPECT_EQ(spco()->pco_GetForum(), nullptr);
  EXPECT_EQ(spco()->pco_GetTMSet(), nullptr);
  EXPECT_EQ(spco()->pco_GetGlossaria(), nullptr);
  EXPECT_EQ(spco()->pco_GetSettings(), nullptr);
  EXPECT_EQ(spco()->h_GetMainWindow(), nullptr);

  // The settings come first among the arguments but are the last entry.
  spco()->v_Set(spo_Dummy<CT_LV_Settings>(1), spo_Dummy<CT_LV_DDEServer>(2), spo_Dummy<CT_LumivarServer>(3),
                spo_Dummy<CT_LV_UI>(4), spo_Dummy<CT_LV_Error>(5), spo_Dummy<CT_LV_Forum>(6), spo_Dummy<CT_TMSet>(7),
                spo_Dummy<CT_GlossariaInterface>(8));
  EXPECT_EQ(spco()->pco_GetSettings(), spo_Dummy<CT_LV_Settings>(1));
  EXPECT_EQ(spco()->pco_GetDDEServer(), spo_Dummy<CT_LV_DDEServer>(2));
  EXPECT_EQ(spco()->pco_GetServer(), spo_Dummy<CT_LumivarServer>(3));
  EXPECT_EQ(spco()->pco_GetUI(), spo_Dummy<CT_LV_UI>(4));
  EXPECT_EQ(spco()->pco_GetError(), spo_Dummy<CT_LV_Error>(5));
  EXPECT_EQ(spco()->pco_GetForum(), spo_Dummy<CT_LV_Forum>(6));
  EXPECT_EQ(spco()->pco_GetTMSet(), spo_Dummy<CT_TMSet>(7));
  EXPECT_EQ(spco()->pco_GetGlossaria(), spo_Dummy<CT_GlossariaInterface>(8));
  // Drops the dummy addresses, which the next test would otherwise get as its settings.
  spco()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(Globals, TheEngineReadsTheSettingsEntryAndItsDefaultsBefore)
{
  ASSERT_EQ(CT_TMShellServices::spcco_Get(), spco());
  // Kept for the last check, which expects the same defaults object once the entry is null again.
  const CT_TMOptions* pcco_Defaults = CT_TMShellServices::spcco_Get()->pcco_GetSettings();
  ASSERT_NE(pcco_Defaults, nullptr);
  EXPECT_EQ(pcco_Defaults->n_MTMalus, 15u);

  CT_LV_Settings o_Settings(CT_LV_Settings::es_ReadOnly);
  // Differs from the default 15, so the value read shows which object answered.
  o_Settings.n_MTMalus = 25;
  spco()->v_Set(&o_Settings, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(CT_TMShellServices::spcco_Get()->pcco_GetSettings(), &o_Settings);
  EXPECT_EQ(CT_TMShellServices::spcco_Get()->pcco_GetSettings()->n_MTMalus, 25u);
  // The settings object is local, so its entry must be cleared before the test returns.
  spco()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(CT_TMShellServices::spcco_Get()->pcco_GetSettings(), pcco_Defaults);
}

TEST(Globals, TheResourceHandleFollowsTheDialogLanguageAndComesBack)
{
  const HINSTANCE h_Program = CT_LoadString::sh_GetProgramModule();
  EXPECT_EQ(spco()->h_GetInstanceHandle(), h_Program);
  EXPECT_EQ(spco()->h_GetResourceHandle(), h_Program);

  void* pv_Module = dlopen(QUELIX_SHELL_LANGUAGE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pv_Module, nullptr) << dlerror();
  const HINSTANCE h_Language = CT_LoadString::sh_GetModuleOfHandle(pv_Module);
  spco()->v_SetResourceHandle(h_Language);
  EXPECT_EQ(spco()->h_GetResourceHandle(), h_Language);
  EXPECT_EQ(CT_TMShellServices::spcco_Get()->h_GetResourceHandle(), h_Language);
  // Null selects the program's own module again. This comes before dlclose so that the registry
  // does not keep the handle of a closed module.
  spco()->v_SetResourceHandle(nullptr);
  EXPECT_EQ(spco()->h_GetResourceHandle(), h_Program);
  EXPECT_EQ(spco()->h_GetInstanceHandle(), h_Program);
  dlclose(pv_Module);
}

// At namespace scope because the lambda below captures nothing.
unsigned sn_Shown = 0;

TEST(Globals, HelpGoesToTheInstalledViewerWithItsContext)
{
  spco()->v_ShowHelp(4000);  // no viewer yet: nothing happens
  spco()->v_SetHelp("/usr/share/quelix/Quelix.hlp", [](unsigned n) { sn_Shown = n; });
  EXPECT_STREQ(spco()->qccz_GetHelpFilePath(), "/usr/share/quelix/Quelix.hlp");
  // 32771 lies above 32767, so a context passed through a signed 16-bit value would not arrive
  // unchanged.
  spco()->v_ShowHelp(32771);
  EXPECT_EQ(sn_Shown, 32771u);
  // Removes the viewer; a null path reads back as an empty string, not as null.
  spco()->v_SetHelp(nullptr, nullptr);
  EXPECT_STREQ(spco()->qccz_GetHelpFilePath(), "");
}
}  // namespace

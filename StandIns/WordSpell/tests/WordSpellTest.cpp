// The spelling stand-in: its registration (no LibreOffice needed), and,
// where LibreOffice, Python-UNO and the en-US dictionary are installed,
// the word-processor spell checker against it end to end.
#include "StandIns/WordSpell/WordSpellRegistration.h"

#include "Foundation/Lingua/SpellChecker/SpellCheckerDictionaries.h"
#include "Foundation/Lingua/SpellChecker/WordSpellChecker.h"
#include "Platform/Automation/ClassRegistry.h"
#include "Platform/Basis/IPC/tests/PrivateRuntime.h"
#include "Platform/Basis/IPC/tests/ProcFiles.h"
#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

using tp_Languages = std::vector<std::pair<unsigned, unsigned>>;

tp_Languages v_WordLanguages()
{
  CT_SpellCheckerDictionaries::TESTING_ONLY_sv_DropInstances();
  CT_SpellCheckerDictionaries* pco =
    CT_SpellCheckerDictionaries::pco_GetInstance(nullptr, CT_SpellCheckerDictionaries::eo_Word);
  tp_Languages v_Found;
  CT_Language::et_Primary eo_Primary{};
  CT_Language::et_Sub eo_Sub{};
  for (int b = pco->GetFirstSupportedLanguage(&eo_Primary, &eo_Sub); b != 0;
       b = pco->GetNextSupportedLanguage(&eo_Primary, &eo_Sub))
    v_Found.emplace_back(static_cast<unsigned>(eo_Primary), static_cast<unsigned>(eo_Sub));
  return v_Found;
}

int n_Check(CT_SpellChecker* pco_Checker, const char16_t* qcuz_Word)
{
  CT_UString o_Word(qcuz_Word);
  return pco_Checker->b_CheckWord(&o_Word);
}

int n_Suggest(CT_SpellChecker* pco_Checker, const char16_t* qcuz_Word,
              CT_SpellChecker::ct_SpellSuggestions* pco_Suggestions)
{
  CT_UString o_Word(qcuz_Word);
  return pco_Checker->b_SuggestWord(&o_Word, pco_Suggestions);
}

// Runs a command line; its standard output and error, and its exit code.
std::pair<std::string, int> o_Run(const std::string& qco_Command)
{
  std::string o_Output;
  FILE* pso_Pipe = ::popen((qco_Command + " 2>&1").c_str(), "r");
  if (pso_Pipe == nullptr)
    return {"", -1};
  char ac_Buffer[256];
  while (std::fgets(ac_Buffer, sizeof ac_Buffer, pso_Pipe) != nullptr)
    o_Output += ac_Buffer;
  const int i_Status = ::pclose(pso_Pipe);
  return {o_Output, WIFEXITED(i_Status) ? WEXITSTATUS(i_Status) : -1};
}

// The environment variable that marks what this test program started
// (its processes inherit it): another run's stand-ins on the machine, of
// a second checkout, are not counted.
const std::string so_RunMark = "QLX_WORDSPELL_TEST_RUN";
const std::string so_RunValue = std::to_string(::getpid());

// Processes of this test program's making whose command line holds the text.
int n_Processes(const std::string& qco_Text)
{
  const std::string o_Mark = std::string(1, '\0') + so_RunMark + "=" + so_RunValue + std::string(1, '\0');
  int n_Found = 0;
  for (const fs::directory_entry& qco_Entry : fs::directory_iterator("/proc"))
  {
    if (qco_Entry.path().filename() == so_RunValue ||
        link_test::so_ReadProcFile(qco_Entry.path() / "cmdline").find(qco_Text) == std::string::npos)
      continue;
    if ((std::string(1, '\0') + link_test::so_ReadProcFile(qco_Entry.path() / "environ")).find(o_Mark) !=
        std::string::npos)
      ++n_Found;
  }
  return n_Found;
}

void v_ExpectGone(int n_Before)
{
  for (int n = 0; n < 300 && n_Processes("quelix-wordspell") > n_Before; ++n)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(n_Processes("quelix-wordspell"), n_Before);
}

class WordSpellRegistration : public FileTestFolder
{
protected:
  void SetUp() override
  {
    FileTestFolder::SetUp();
    fs::create_directories(m_o_Folder / "config" / "MORVEX" / "Quelix");
    CT_Registry::sv_SetConfigFolder((m_o_Folder / "config" / "MORVEX" / "Quelix").c_str());
    // The stand-in's endpoints and running object in the test's own link
    // folder, where another run's are not.
    m_o_Runtime.emplace(o_Path("run"));
  }
  void TearDown() override
  {
    m_o_Runtime.reset();
    CT_Registry::sv_SetConfigFolder(nullptr);
    CT_SpellCheckerDictionaries::TESTING_ONLY_sv_DropInstances();
    FileTestFolder::TearDown();
  }
  void v_Touch(const std::string& qco_Name, bool b_Program = false)
  {
    fs::create_directories(fs::path(o_Path(qco_Name)).parent_path());
    std::ofstream(o_Path(qco_Name)) << "#!/bin/sh\n";
    if (b_Program)
      fs::permissions(o_Path(qco_Name), fs::perms::owner_all);
  }
  // Places under which the stand-in counts as runnable.
  st_WordSpellPlaces so_Runnable()
  {
    v_Touch("bin/quelix-wordspell", true);
    v_Touch("bin/soffice", true);
    v_Touch("uno.py");
    st_WordSpellPlaces so;
    so.o_Program = o_Path("bin/quelix-wordspell");
    so.o_OfficePath = o_Path("bin/soffice");
    so.o_UnoModule = o_Path("uno.py");
    so.o_Python = "/bin/sh";
    so.o_HunspellFolder = o_Path("hunspell");
    return so;
  }
  std::string o_ClientCommand() const
  {
    return "XDG_CONFIG_HOME=" + (m_o_Folder / "config").string() + " python3 " + QUELIX_TEST_SOURCE +
           "/tools/automation/quelix_auto.py Word.Application CheckSpelling colour";
  }

  std::optional<link_test::CT_PrivateRuntime> m_o_Runtime;
};
}  // namespace

TEST_F(WordSpellRegistration, DictionaryFilesGiveLanguageIds)
{
  struct st_Case
  {
    const char* qccz_Name;
    bool b_WithAffixes;
  };
  // Only "<language>_<REGION>" pairs of .dic and .aff count.
  const st_Case aso_Files[] = {{"en_US", true}, {"de_CH", true}, {"fr_FR", false}, {"hyph_en_US", true},
                               {"xx_YY", true}, {"en_US", true}, {"de", true}};
  for (const st_Case& qcso : aso_Files)
  {
    v_Touch(std::string("hunspell/") + qcso.qccz_Name + ".dic");
    if (qcso.b_WithAffixes)
      v_Touch(std::string("hunspell/") + qcso.qccz_Name + ".aff");
  }
  EXPECT_EQ(CT_WordSpellRegistration::sv_DictionaryLanguages(o_Path("hunspell")), (std::vector<unsigned>{1033, 2055}));
  EXPECT_TRUE(CT_WordSpellRegistration::sv_DictionaryLanguages(o_Path("none")).empty());
}

TEST_F(WordSpellRegistration, RegistersClassAndLanguagesOnlyWhenRunnable)
{
  st_WordSpellPlaces so_Places = so_Runnable();
  v_Touch("hunspell/en_US.dic");
  v_Touch("hunspell/en_US.aff");
  // A language left by an earlier registration goes.
  HKEY h_Key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            (std::u16string(CT_WordSpellRegistration::sqcuz_ProofingKey) + u"\\1031").c_str(), 0,
                            nullptr, 0, 0, nullptr, &h_Key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h_Key);

  ASSERT_TRUE(CT_WordSpellRegistration::sb_Register(so_Places));
  CLSID o_Clsid;
  ASSERT_EQ(CLSIDFromProgID(u"Word.Application", &o_Clsid), S_OK);
  std::u16string u_Command;
  ASSERT_EQ(CT_ClassRegistry::shr_GetLocalServer(o_Clsid, &u_Command), S_OK);
  EXPECT_EQ(u_Command, fs::path(so_Places.o_Program).u16string() + u" /Automation");
  EXPECT_EQ(v_WordLanguages(), (tp_Languages{{9, 1}}));

  // Without Python-UNO (or soffice) the class and the languages go.
  for (std::string st_WordSpellPlaces::*pso_Field :
       {&st_WordSpellPlaces::o_UnoModule, &st_WordSpellPlaces::o_OfficePath})
  {
    ASSERT_TRUE(CT_WordSpellRegistration::sb_Register(so_Places));
    st_WordSpellPlaces so_Broken = so_Places;
    so_Broken.*pso_Field = o_Path("missing");
    EXPECT_FALSE(CT_WordSpellRegistration::sb_Register(so_Broken));
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->pso_GetError(), nullptr);
    EXPECT_NE(CLSIDFromProgID(u"Word.Application", &o_Clsid), S_OK);
    EXPECT_TRUE(v_WordLanguages().empty());
  }
  // The client says so plainly.
  const auto [o_Output, i_Code] = o_Run(o_ClientCommand());
  EXPECT_EQ(i_Code, 1);
  EXPECT_NE(o_Output.find("class not registered"), std::string::npos) << o_Output;
}

// Against the real stand-in: one test, as it starts LibreOffice (seconds)
// and checks that nothing of it is left running afterwards.
TEST_F(WordSpellRegistration, WordSpellOffice)
{
  st_WordSpellPlaces so_Places;
  so_Places.o_Program = QUELIX_WORDSPELL;
  if (!CT_WordSpellRegistration::sb_CanRun(so_Places) || !fs::exists("/usr/share/hunspell/en_US.dic"))
    GTEST_SKIP() << "needs soffice, python3-uno and hunspell-en-us";
  ASSERT_TRUE(CT_WordSpellRegistration::sb_Register(so_Places));
  ::setenv(so_RunMark.c_str(), so_RunValue.c_str(), 1);
  const tp_Languages v_Languages = v_WordLanguages();
  EXPECT_NE(std::find(v_Languages.begin(), v_Languages.end(), std::make_pair(9u, 1u)), v_Languages.end());
  const int n_Before = n_Processes("quelix-wordspell");
  {
    CT_WordSpellChecker o_Checker;
    ASSERT_EQ(o_Checker.b_IsReady(), 1) << "the stand-in did not start";
    EXPECT_EQ(n_Check(&o_Checker, u"color"), 1);
    EXPECT_EQ(n_Check(&o_Checker, u"colour"), 0);
    CT_SpellChecker::ct_SpellSuggestions o_Suggestions;
    ASSERT_EQ(n_Suggest(&o_Checker, u"colour", &o_Suggestions), 1);
    EXPECT_EQ(o_Suggestions.qco_Get(0).o_GetText(), u"color");
    ASSERT_EQ(n_Suggest(&o_Checker, u"recieve", &o_Suggestions), 1);
    bool b_Receive = false;
    for (size_t n = 0; n < o_Suggestions.n_GetCount(); ++n)
      b_Receive = b_Receive || o_Suggestions.qco_Get(n).o_GetText() == u"receive";
    EXPECT_TRUE(b_Receive);

    std::ofstream(o_Path("mine.dic")) << "Quelixword\n";
    EXPECT_EQ(n_Check(&o_Checker, u"Quelixword"), 0);
    ASSERT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(o_Path16("mine.dic"))), 1);
    EXPECT_EQ(n_Check(&o_Checker, u"Quelixword"), 1);
    ASSERT_EQ(o_Checker.b_RemoveCustomDictionary(CT_UString(o_Path16("mine.dic"))), 1);
    EXPECT_EQ(n_Check(&o_Checker, u"Quelixword"), 0);

    o_Checker.v_SetOptions(0);  // upper case is checked too
    EXPECT_EQ(n_Check(&o_Checker, u"COLOUR"), 0);
    o_Checker.v_SetOptions(0x1);
    EXPECT_EQ(n_Check(&o_Checker, u"COLOUR"), 1);
    EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->pso_GetError(), nullptr);
  }
  // The checker started the word processor, so it quit it: neither the
  // server nor its soffice (whose profile is named after it) stays behind.
  v_ExpectGone(n_Before);

  // The one-line client releases its only reference without quitting: the
  // server ends on that final release.
  const auto [o_Output, i_Code] = o_Run(o_ClientCommand());
  EXPECT_EQ(i_Code, 0) << o_Output;
  EXPECT_EQ(o_Output, "False\n");
  v_ExpectGone(n_Before);
}

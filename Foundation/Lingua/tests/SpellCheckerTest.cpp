/*
 * Checks how dictionary lists find their languages, from pairs of lexicon files or from registry
 * keys, and how the spell checker base class keeps its custom dictionaries. A list object is
 * shared: once pco_GetInstance has made one, later calls of the same kind return it and ignore
 * their folder. The fixture therefore drops the instances around each test, and a test that needs
 * a fresh one in the middle drops them itself. The spell checker tests need no folder; they drive
 * the base class through an engine that logs each open and close request, so the order of calls
 * can be compared as text.
 */
#include "Foundation/Lingua/SpellChecker/SpellChecker.h"
#include "Foundation/Lingua/SpellChecker/SpellCheckerDictionaries.h"

#include "Platform/Basis/Settings/Registry.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
using tp_Pair = std::pair<unsigned, unsigned>;

// Every entry of a list, walked with first/next.
std::vector<tp_Pair> v_Walk(CT_SpellCheckerDictionaries* po_Dictionaries)
{
  std::vector<tp_Pair> v_Found;
  CT_Language::et_Primary eo_Primary{};
  CT_Language::et_Sub eo_Sub{};
  // Each non-zero answer means both variables were filled, so the 0 that ends the list adds no
  // pair, and an empty list gives an empty vector. The walk always reads up to that 0, which
  // leaves the cursor wrapped for whoever calls next.
  for (int b = po_Dictionaries->GetFirstSupportedLanguage(&eo_Primary, &eo_Sub); b != 0;
       b = po_Dictionaries->GetNextSupportedLanguage(&eo_Primary, &eo_Sub))
    v_Found.emplace_back(eo_Primary, eo_Sub);
  return v_Found;
}

class SpellCheckerDictionaries : public FileTestFolder
{
protected:
  void SetUp() override
  {
    // The base class goes first because the next line uses m_o_Folder. Instances are dropped last,
    // so that the first one a test asks for is made with the new config folder in place.
    FileTestFolder::SetUp();
    CT_Registry::sv_SetConfigFolder(m_o_Folder.c_str());
    CT_SpellCheckerDictionaries::TESTING_ONLY_sv_DropInstances();
  }
  void TearDown() override
  {
    // The reverse of SetUp: instances go first, and the config folder is reset before the base
    // class ends its own work, since until then it points into m_o_Folder.
    CT_SpellCheckerDictionaries::TESTING_ONLY_sv_DropInstances();
    CT_Registry::sv_SetConfigFolder(nullptr);
    FileTestFolder::TearDown();
  }
  // Makes a one-byte file. The temporary stream closes it at the end of the statement, so the file
  // is complete before a list looks for it. The folder must exist already, as the stream does not
  // create it.
  void v_Touch(const std::filesystem::path& o_File) { std::ofstream(o_File).put('x'); }
};

TEST_F(SpellCheckerDictionaries, LexiconsNeedTheirTwinAndALanguageName)
{
  std::filesystem::path o_Lexicons = m_o_Folder / "lex";
  std::filesystem::create_directory(o_Lexicons);
  for (const char* qccz_File :
       {"en_US.tlx", "en_US.clx", "de_DE.tlx", "abc.tlx", "abc.clx", "fr_FR.tlx", "fr_FR.clx", "nl_NL.clx"})
    v_Touch(o_Lexicons / qccz_File);
  CT_UString o_Folder(std::u16string(o_Lexicons.u16string()));
  CT_SpellCheckerDictionaries* po_Lexicon =
    CT_SpellCheckerDictionaries::pco_GetInstance(&o_Folder, CT_SpellCheckerDictionaries::eo_WinterTree);
  ASSERT_NE(po_Lexicon, nullptr);
  unsigned n_EnPrimary = 0, n_EnSub = 0, n_FrPrimary = 0, n_FrSub = 0;
  // The expected numbers are looked up by name instead of being written out. The comparison below
  // depends on order: English must come before French.
  ASSERT_TRUE(CT_Language::sb_GetLanguages("en_US", &n_EnPrimary, &n_EnSub));
  ASSERT_TRUE(CT_Language::sb_GetLanguages("fr_FR", &n_FrPrimary, &n_FrSub));
  // de_DE lacks its .clx, abc names no language, nl_NL has no .tlx.
  EXPECT_EQ(v_Walk(po_Lexicon), (std::vector<tp_Pair>{{n_EnPrimary, n_EnSub}, {n_FrPrimary, n_FrSub}}));

  // Past the end the cursor wraps: 0 once, then the first entry again.
  CT_Language::et_Primary eo_Primary{};
  CT_Language::et_Sub eo_Sub{};
  // The variables passed here are new and zero, so the position comes from the list object, not
  // from the arguments. The walk above has used up the single 0, hence 1 and en_US now.
  EXPECT_EQ(po_Lexicon->GetNextSupportedLanguage(&eo_Primary, &eo_Sub), 1);
  EXPECT_EQ(tp_Pair(eo_Primary, eo_Sub), tp_Pair(n_EnPrimary, n_EnSub));

  // Kind 2 is kind 0; a later folder does not replace the first.
  CT_UString o_Other(u"/nowhere");
  EXPECT_EQ(CT_SpellCheckerDictionaries::pco_GetInstance(&o_Other, CT_SpellCheckerDictionaries::eo_Default),
            po_Lexicon);
  CT_UString o_Path;
  po_Lexicon->v_GetPath(&o_Path);
  EXPECT_EQ(o_Path.o_GetText(), o_Folder.o_GetText());
  // A value that names no kind gives null instead of some default list, so a caller that casts a
  // number has to check the result.
  EXPECT_EQ(CT_SpellCheckerDictionaries::pco_GetInstance(
              nullptr, static_cast<CT_SpellCheckerDictionaries::et_SpellCheckerType>(3)),
            nullptr);
}

TEST_F(SpellCheckerDictionaries, WithoutAFolderLexiconsAreLookedForInSclBesideTheProgram)
{
  // On Linux this link holds the full path of the running program, so the test does not depend on
  // the working directory. The folder lies outside m_o_Folder, which is why the test has to remove
  // it itself.
  std::filesystem::path o_Scl = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "scl";
  std::filesystem::remove_all(o_Scl);  // left over from an interrupted run
  std::filesystem::create_directory(o_Scl);
  v_Touch(o_Scl / "de_DE.tlx");
  v_Touch(o_Scl / "de_DE.clx");
  CT_SpellCheckerDictionaries* po_Lexicon =
    CT_SpellCheckerDictionaries::pco_GetInstance(nullptr, CT_SpellCheckerDictionaries::eo_WinterTree);
  // The languages are copied out before the folder is removed, and the folder is removed before
  // the first ASSERT, because a failing ASSERT leaves the function at once and would leave the
  // folder behind.
  std::vector<tp_Pair> v_Found = v_Walk(po_Lexicon);
  std::filesystem::remove_all(o_Scl);
  unsigned n_Primary = 0, n_Sub = 0;
  ASSERT_TRUE(CT_Language::sb_GetLanguages("de_DE", &n_Primary, &n_Sub));
  EXPECT_EQ(v_Found, (std::vector<tp_Pair>{{n_Primary, n_Sub}}));
  // Starts with text in it so that an empty result proves v_GetPath clears its argument when no
  // folder was given, and does not merely leave it alone.
  CT_UString o_Path(u"kept?");
  po_Lexicon->v_GetPath(&o_Path);
  EXPECT_TRUE(o_Path.o_GetText().empty());
}

TEST_F(SpellCheckerDictionaries, WordProcessorLanguagesComeFromTheProofingToolsKey)
{
  CT_SpellCheckerDictionaries::TESTING_ONLY_sv_DropInstances();
  EXPECT_TRUE(
    v_Walk(CT_SpellCheckerDictionaries::pco_GetInstance(nullptr, CT_SpellCheckerDictionaries::eo_Word)).empty());
  // Without this the call for "/first" would get back the list made above without a folder, and
  // the path checked further down would not be "/first".
  CT_SpellCheckerDictionaries::TESTING_ONLY_sv_DropInstances();
  for (const char16_t* qcuz_Id : {u"1033", u"abc", u"3079"})
  {
    HKEY h_Key = nullptr;
    // Each language is a subkey named by its decimal id, not a value inside a key. The id packs
    // both numbers: 1033 is 1 * 1024 + 9, giving {9, 1}, and 3079 is 3 * 1024 + 7, giving {7, 3}.
    std::u16string u_Key = std::u16string(u"SOFTWARE\\Microsoft\\Shared Tools\\Proofing Tools\\Spelling\\") + qcuz_Id;
    // The call creates missing parent keys and also succeeds on a key that exists. Closing the
    // handle afterwards does not remove the key.
    ASSERT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u_Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h_Key, nullptr),
      ERROR_SUCCESS);
    RegCloseKey(h_Key);
  }
  CT_UString o_First(u"/first");
  CT_UString o_Second(u"/second");
  CT_SpellCheckerDictionaries* po_Word =
    CT_SpellCheckerDictionaries::pco_GetInstance(&o_First, CT_SpellCheckerDictionaries::eo_Word);
  EXPECT_EQ(CT_SpellCheckerDictionaries::pco_GetInstance(&o_Second, CT_SpellCheckerDictionaries::eo_Word), po_Word);
  CT_UString o_Path;
  po_Word->v_GetPath(&o_Path);
  EXPECT_EQ(o_Path.o_GetText(), u"/first");
  // 1033 is English (US), 3079 German (Austria); "abc" reads as 0.
  EXPECT_EQ(v_Walk(po_Word), (std::vector<tp_Pair>{{9, 1}, {7, 3}}));
}

// An engine that records what it is asked and what list it sees then.
class CT_RecordingEngine : public CT_SpellChecker
{
public:
  explicit CT_RecordingEngine(std::vector<std::string>* pv_Log) : pv_Calls(pv_Log) {}
  // The closing has to happen here: once the base class destructor runs, virtual calls no longer
  // reach this class, and the close requests would not be logged.
  ~CT_RecordingEngine() override { v_CloseCustomDictionaries(); }
  // The answer given to every open request; 0 plays an engine that refuses a dictionary.
  int b_Accept = 1;

protected:
  int vb_DoOpen(const CT_UString&) override { return 1; }
  int vb_DoClose() override { return 1; }
  int vb_IsReady() const override { return 1; }
  void vv_DoSetOptions(uint32_t) override {}
  int vb_OpenCustomDictionary(const CT_UString& qco_Path) override
  {
    // Logged before answering, so a refused open leaves an entry too.
    v_Log("open", qco_Path);
    return b_Accept;
  }
  int vb_CloseCustomDictionary(const CT_UString& qco_Path) override
  {
    v_Log("close", qco_Path);
    return 1;
  }
  int vb_DoCheck(const char16_t*, const char16_t*) override { return 1; }
  int vb_DoSuggest(const char16_t*, const char16_t*, ct_SpellSuggestions*) override { return 0; }

private:
  void v_Log(const char* qccz_What, const CT_UString& qco_Path)
  {
    // An entry looks like "open b.dic [a.dic;b.dic;]". The list is read during the call, so it
    // shows that the base class adds a path before it asks the engine to open it, and removes one
    // before it asks for the close.
    std::string s_Entry = std::string(qccz_What) + " " + std::string(CT_CString(qco_Path).o_GetText()) + " [";
    for (const CT_UString& qco_Held : qcv_GetCustomDictionaries())
      s_Entry += std::string(CT_CString(qco_Held).o_GetText()) + ";";
    pv_Calls->push_back(s_Entry + "]");
  }
  // Not owned. The log must outlive the engine, because the destructor still writes to it.
  std::vector<std::string>* pv_Calls;
};

TEST(SpellChecker, CustomDictionariesKeepTheListTheEngineSees)
{
  std::vector<std::string> v_Log;
  {
    // The inner block ends the checker's life while v_Log is still there to be compared.
    CT_RecordingEngine o_Checker(&v_Log);
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"a.dic")), 1);
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"a.dic")), 0);  // held already
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"b.dic")), 1);
    EXPECT_EQ(o_Checker.b_RemoveCustomDictionary(CT_UString(u"never.dic")), 0);
    o_Checker.b_Accept = 0;
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"c.dic")), 0);  // refused, taken off
    EXPECT_EQ(o_Checker.qcv_GetCustomDictionaries().size(), 2u);
    EXPECT_EQ(o_Checker.b_RemoveCustomDictionary(CT_UString(u"a.dic")), 1);
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"a.dic")), 0);  // refused again
    o_Checker.b_Accept = 1;
    // Added again, a.dic goes to the end of the list, behind b.dic. That is why destruction closes
    // it first.
    EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"a.dic")), 1);
  }
  // Destruction closes from the last to the first while the engine exists.
  EXPECT_EQ(v_Log, (std::vector<std::string>{"open a.dic [a.dic;]", "open b.dic [a.dic;b.dic;]",
                                             "open c.dic [a.dic;b.dic;c.dic;]", "close a.dic [b.dic;]",
                                             "open a.dic [b.dic;a.dic;]", "open a.dic [b.dic;a.dic;]",
                                             "close a.dic [b.dic;]", "close b.dic []"}));
}

TEST(SpellChecker, OpenTakesTheLanguageAndItsCodePage)
{
  std::vector<std::string> v_Log;
  CT_RecordingEngine o_Checker(&v_Log);
  unsigned n_Primary = 0, n_Sub = 0;
  ASSERT_TRUE(CT_Language::sb_GetLanguages("ru", &n_Primary, &n_Sub));
  EXPECT_EQ(o_Checker.b_Open(static_cast<CT_Language::et_Primary>(n_Primary), static_cast<CT_Language::et_Sub>(n_Sub),
                             CT_UString()),
            1);
  EXPECT_EQ(o_Checker.eo_GetPrimary(), n_Primary);
  // The code page follows from the language alone, as b_Open is given nothing else but an empty
  // string: Russian leads to 1251, the Windows code page for Cyrillic.
  EXPECT_EQ(o_Checker.n_GetCodePage(), 1251u);
}

TEST(SpellChecker, LexiconEngineRefusesEverything)
{
  CT_WinterTreeSpellChecker o_Checker;
  CT_UString o_Word(u"word");
  CT_SpellChecker::ct_SpellSuggestions o_Suggestions;
  // The open fails, so the calls below run on a checker that is not ready. They answer 0, for a
  // null word as well, and a refused custom dictionary does not stay in the list.
  EXPECT_EQ(o_Checker.b_Open(CT_Language::eo_English, CT_Language::eo_SubDefault, CT_UString()), 0);
  EXPECT_EQ(o_Checker.b_IsReady(), 0);
  EXPECT_EQ(o_Checker.b_CheckWord(&o_Word), 0);
  EXPECT_EQ(o_Checker.b_CheckWord(nullptr), 0);
  EXPECT_EQ(o_Checker.b_SuggestWord(&o_Word, &o_Suggestions), 0);
  EXPECT_EQ(o_Checker.b_AddCustomDictionary(CT_UString(u"x.dic")), 0);
  EXPECT_TRUE(o_Checker.qcv_GetCustomDictionaries().empty());
  // A static function, so it works without an open checker. The name comes without the .tlx or
  // .clx ending.
  EXPECT_EQ(CT_WinterTreeSpellChecker::su_GetLexiconName(CT_Language::eo_German, 23), u"de_DE");
}
}  // namespace

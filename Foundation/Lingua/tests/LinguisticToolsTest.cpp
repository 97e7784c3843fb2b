// The per-language tool sets: what the built resource file gives each
// language, a missing file, the fall-back to sub-language 1, user lists, the
// stem cache and the code-page services.
#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/LinguaDLLMain.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/LinguisticTools/ResourceImage.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Files/File.h"
#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using M = CT_LinguisticToolsManager;

// A test with its own folder; resource files written there are used in
// place of the one beside the library until the test ends.
class LinguisticTools : public FileTestFolder
{
protected:
  void TearDown() override
  {
    M::sv_UseResourceFile(nullptr);
    CT_MessageBox::sv_ClearRecords();
    FileTestFolder::TearDown();
  }

  // Writes a resource file of word lists (number -> words) and uses it.
  void v_UseLists(const std::vector<std::pair<uint32_t, std::vector<std::u16string>>>& ao_Lists)
  {
    CT_ResourceImageWriter o_Writer;
    for (const auto& [n_Number, ao_Words] : ao_Lists)
    {
      CT_CompList o_List;
      for (const std::u16string& o_Word : ao_Words)
        o_List.b_Add(o_Word.c_str(), 0);
      CT_Buffer o_Image;
      o_List.v_GetImage(&o_Image);
      o_Writer.b_Add(n_Number, o_Image.pcv_GetData(), o_Image.n_GetSize());
    }
    std::vector<unsigned char> ab;
    ASSERT_TRUE(o_Writer.b_Write(&ab));
    sv_WriteFile(o_Path("MORVEX32.LRC"), std::string(ab.begin(), ab.end()));
    M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());
  }

  CT_LinguisticToolsManager m_o_Manager;
};

// Hires a tool set for the scope of a test.
struct st_Hired
{
  st_Hired(CT_LinguisticToolsManager* pco_By, unsigned n_Primary, unsigned n_Sub)
    : pco_Manager(pco_By),
      pco(pco_By->pco_Hire(static_cast<CT_Language::et_Primary>(n_Primary), static_cast<CT_Language::et_Sub>(n_Sub)))
  {
  }
  ~st_Hired() { pco_Manager->v_Fire(pco); }
  CT_LinguisticTools* operator->() const { return pco; }

  CT_LinguisticToolsManager* pco_Manager;
  CT_LinguisticTools* pco;
};

std::u16string so_Stem(const CT_LinguisticTools& o_Tools, std::u16string_view o_Word)
{
  const CT_UString o_In(o_Word);
  const std::unique_ptr<CT_UString> po_Stem(o_Tools.pco_Stem(&o_In));
  return std::u16string(po_Stem->o_GetText());
}
}  // namespace

TEST(LinguaModule, RecordsItsModuleDataAndFindsTheResourceFileBesideItself)
{
  EXPECT_EQ(CT_LinguaDLLMain::sn_GetVersion(), 2u);
  EXPECT_EQ(CT_LinguaDLLMain::sn_GetBuild(), 78u);
  EXPECT_NE(CT_LinguaDLLMain::sh_GetInstance(), nullptr);
  EXPECT_EQ(CT_LinguaDLLMain::spcco_GetVersion(), nullptr);
  EXPECT_EQ(CT_LinguaDLLMain::spcco_GetProductVersion(), nullptr);
  const std::filesystem::path o_Module = CT_LinguaDLLMain::sqccz_GetModuleName();
  EXPECT_TRUE(o_Module.filename().string().starts_with("libQuelixLingua"));
  EXPECT_EQ(std::filesystem::path(M::so_GetDefaultPath()), o_Module.parent_path() / "MORVEX32.LRC");
  EXPECT_TRUE(std::filesystem::exists(M::so_GetDefaultPath())) << "the build places the file beside the library";

  // The automaton interpreter's word anchors ask the language's tool set.
  const CT_WordTerminators::st_Provider* pcso = CT_WordTerminators::spcso_GetProvider();
  ASSERT_NE(pcso, nullptr);
  const CT_WordTerminators* pcco_Japanese = pcso->pf_Hire(CT_Language::eo_Japanese, CT_Language::eo_SubDefault);
  const CT_WordTerminators* pcco_English = pcso->pf_Hire(CT_Language::eo_English, CT_Language::eo_SubDefault);
  EXPECT_TRUE(pcco_Japanese->vb_IsWordTerminator(u'a'));
  EXPECT_FALSE(pcco_English->vb_IsWordTerminator(u'a'));
  EXPECT_TRUE(pcco_English->vb_IsWordTerminator(u' '));
  pcso->pf_Fire(pcco_Japanese);
  pcso->pf_Fire(pcco_English);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

// The built file serves each language what sentence segmentation, word
// comparison and the fuzzy index ask of it.
TEST_F(LinguisticTools, BuiltFileServesEachLanguage)
{
  st_Hired o_German(&m_o_Manager, 7, 23);
  ASSERT_FALSE(sb_Pending());
  EXPECT_TRUE(o_German->b_IsAbbreviation(u"z.b."));
  EXPECT_FALSE(o_German->b_IsAbbreviation(u"haus."));
  EXPECT_TRUE(o_German->b_IsFrequentWord(u"und"));
  EXPECT_TRUE(o_German->b_IsOrdinalFollower(u"Januar"));
  EXPECT_EQ(o_German->n_HasPrefix(u"uberfahr"), 4u);
  EXPECT_EQ(o_German->n_HasPrefix(u"uber"), 0u) << "a prefix as long as the word is none";
  EXPECT_EQ(so_Stem(*o_German.pco, u"Häuser"), so_Stem(*o_German.pco, u"Haus"));
  ASSERT_NE(o_German->pcco_GetStemmingRules(), nullptr);
  EXPECT_EQ(o_German->pcco_GetStemmingRules()->pcco_GetPrefixList(), o_German->pcco_GetPrefixes());
  const CT_CString o_Und("und", 3, 1252);
  EXPECT_TRUE(o_German->b_IsFrequentWord(&o_Und));

  st_Hired o_English(&m_o_Manager, 9, 28);
  EXPECT_TRUE(o_English->b_IsAbbreviation(u"dr."));
  for (const char16_t* qcuz : {u"connected", u"connecting", u"connection"})
    EXPECT_EQ(so_Stem(*o_English.pco, qcuz), so_Stem(*o_English.pco, u"connect")) << CT_CString(qcuz).qccz_GetString();

  // The English base vocabulary: ordinary words in lower case; names and
  // other languages' words are not in it, and German has none.
  for (const char16_t* qcuz : {u"hello", u"printer", u"printers", u"running"})
    EXPECT_TRUE(o_English->b_IsBasicWord(qcuz)) << CT_CString(qcuz).qccz_GetString();
  for (const char16_t* qcuz : {u"Hello", u"mcdonald", u"McDonald", u"drucker"})
    EXPECT_FALSE(o_English->b_IsBasicWord(qcuz)) << CT_CString(qcuz).qccz_GetString();
  EXPECT_EQ(o_German->pcco_GetBaseVocabulary(), nullptr);

  st_Hired o_Japanese(&m_o_Manager, 17, 1);
  EXPECT_EQ(so_Stem(*o_Japanese.pco, u"食べました"), u"食べました");
  EXPECT_EQ(o_Japanese->pcco_GetStemmingRules(), nullptr);
  EXPECT_EQ(o_Japanese->pcco_GetPrefixes(), nullptr);
  EXPECT_FALSE(sb_Pending());
}

TEST_F(LinguisticTools, AlphabetAndBaseLettersFollowTheCodePage)
{
  st_Hired o_German(&m_o_Manager, 7, 1);
  char ac[256] = {};
  o_German->v_GetMatrixAlphabet(ac);
  EXPECT_EQ(ac[static_cast<unsigned char>('A')], 'a');
  EXPECT_EQ(ac[0xE4], 'a') << "ä becomes its base letter";
  EXPECT_EQ(ac[static_cast<unsigned char>('7')], '7');
  EXPECT_EQ(ac[static_cast<unsigned char>(' ')], 0) << "blanks are dropped";
  char c_First = 0;
  char c_Last = 0;
  o_German->v_GetLowerBaseCharRange(&c_First, &c_Last);
  EXPECT_EQ(c_First, 'a');
  EXPECT_EQ(c_Last, 'z');

  st_Hired o_Russian(&m_o_Manager, 25, 1);
  EXPECT_EQ(o_Russian->n_GetDefaultCodePage(), 1251u);
  o_Russian->v_GetMatrixAlphabet(ac);
  EXPECT_EQ(static_cast<unsigned char>(ac[0xC0]), 0xE0u) << "А becomes а";
  o_Russian->v_GetLowerBaseCharRange(&c_First, &c_Last);
  EXPECT_EQ(static_cast<unsigned char>(c_First), 224u);
  EXPECT_EQ(static_cast<unsigned char>(c_Last), 255u);

  // Japanese has no byte alphabet: the caller's buffer stays as it was.
  st_Hired o_Japanese(&m_o_Manager, 17, 1);
  char ac_Japanese[256];
  std::fill(std::begin(ac_Japanese), std::end(ac_Japanese), '?');
  o_Japanese->v_GetMatrixAlphabet(ac_Japanese);
  EXPECT_EQ(std::string(ac_Japanese, 256), std::string(256, '?'));
  EXPECT_FALSE(sb_Pending());
}

// Without the file every load shows the message, leaves the error pending
// and gives an empty tool set; nothing crashes on the way.
TEST_F(LinguisticTools, MissingFileGivesTheMessageThePendingErrorAndAnEmptySet)
{
  M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());
  for (unsigned t = 0; t < M::sn_Automata; ++t)
    EXPECT_EQ(M::spcco_GetFSA(t), nullptr);
  CT_MessageBox::sv_ClearRecords();

  CT_LinguisticTools* pco_Tools = m_o_Manager.pco_Hire(CT_Language::eo_German, CT_Language::eo_SubDefault);
  ASSERT_NE(pco_Tools, nullptr);
  EXPECT_TRUE(sb_Pending());
  EXPECT_EQ(sn_Code(), 2u);
  sv_Clear();
  const std::vector<st_MessageBoxRecord> ao_Boxes = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Boxes.size(), 1u);
  EXPECT_EQ(ao_Boxes[0].o_Text, u"Couldn't open MORVEX32.LRC");
  EXPECT_EQ(ao_Boxes[0].o_Caption, u"File missing/corrupted");
  EXPECT_EQ(ao_Boxes[0].n_Type, MB_ICONSTOP);

  EXPECT_EQ(pco_Tools->pcco_GetAbbreviations(), nullptr);
  EXPECT_EQ(pco_Tools->pcco_GetFrequentWords(), nullptr);
  EXPECT_EQ(pco_Tools->pcco_GetStemmingRules(), nullptr);
  EXPECT_FALSE(pco_Tools->b_IsAbbreviation(u"z.b."));
  EXPECT_FALSE(so_Stem(*pco_Tools, u"Häuser").empty()) << "the stemmer's heuristic still answers";
  char ac[256] = {'x'};
  pco_Tools->v_GetMatrixAlphabet(ac);
  EXPECT_EQ(ac[0], 'x');
  EXPECT_TRUE(sb_Pending());
  sv_Clear();
  m_o_Manager.v_Fire(pco_Tools);

  // A damaged file is reported the same way.
  sv_WriteFile(o_Path("MORVEX32.LRC"), "QLX-LRC not really");
  M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());
  {
    st_Hired o_French(&m_o_Manager, 12, 1);
    EXPECT_EQ(sn_Code(), 13u);
    EXPECT_EQ(CT_MessageBox::sao_GetRecords().size(), 2u);
    sv_Clear();
  }

  // A file whose head is sound but one of whose resources is damaged: the
  // load that reads that resource reports error 13; the file opens.
  v_UseLists({{0x0A0407, {u"z.b."}}, {0x0B0407, {u"und"}}});
  std::string o_Bytes = so_ReadFile(o_Path("MORVEX32.LRC"));
  o_Bytes.back() ^= 1;
  sv_WriteFile(o_Path("MORVEX32.LRC"), o_Bytes);
  M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());
  M o_Fresh;  // this test's manager holds a German set of the missing file
  st_Hired o_German(&o_Fresh, 7, 1);
  EXPECT_EQ(sn_Code(), 13u);
  EXPECT_EQ(CT_MessageBox::sao_GetRecords().size(), 2u) << "no box: the file is there";
}

// The shutdown order: a set that is still held when the shared resources
// are let go keeps the file and automata it was built on until its last
// fire; sets built afterwards see the new state.
TEST_F(LinguisticTools, HeldSetOutlivesTheResourcesItWasBuiltOn)
{
  M* pco_Process = M::spco_GetLinguisticToolsManager();
  CT_LinguisticTools* pco_Held = pco_Process->pco_Hire(CT_Language::eo_German, CT_Language::eo_SubDefault);
  ASSERT_FALSE(sb_Pending());
  M::sv_UseResourceFile(o_Path("MORVEX32.LRC").c_str());  // no file there
  EXPECT_EQ(pco_Process->n_GetCount(), 0u);
  char ac[256] = {};
  pco_Held->v_GetMatrixAlphabet(ac);
  EXPECT_FALSE(sb_Pending());
  EXPECT_EQ(ac[static_cast<unsigned char>('B')], 'b');
  EXPECT_TRUE(pco_Held->b_IsAbbreviation(u"z.b."));

  CT_LinguisticTools* pco_New = pco_Process->pco_Hire(CT_Language::eo_German, CT_Language::eo_SubDefault);
  EXPECT_NE(pco_New, pco_Held);
  EXPECT_EQ(sn_Code(), 2u);
  sv_Clear();
  pco_Process->v_Fire(pco_New);
  pco_Process->v_Fire(pco_Held);
  EXPECT_FALSE(sb_Pending());
}

// A language stored under sub-language 1 serves its other sub-languages; a
// resource of the asked sub-language itself wins. Primary language 54 reads
// what is stored for English (United Kingdom), whatever its sub-language.
TEST_F(LinguisticTools, SubLanguagesFallBackToSubLanguageOne)
{
  EXPECT_EQ(M::sn_MakeResourceNumber(7, 1, M::eo_TokenizerRules), 0x0407u + (5u << 16));
  EXPECT_EQ(M::sn_MakeResourceNumber(54, 1, M::eo_Abbreviations), 0x0809u + (10u << 16));
  EXPECT_EQ(M::sn_MakeResourceNumber(54, 2, M::eo_Abbreviations), 0x0809u + (10u << 16));

  v_UseLists({{0x0407 + (10u << 16), {u"default."}},
              {0x0807 + (10u << 16), {u"swiss."}},
              {0x0407 + (11u << 16), {u"und"}},
              {0x0809 + (10u << 16), {u"uk."}}});
  st_Hired o_Austria(&m_o_Manager, 7, CT_Language::seo_GetSubAt(7, 3));
  EXPECT_TRUE(o_Austria->b_IsAbbreviation(u"default."));
  EXPECT_TRUE(o_Austria->b_IsFrequentWord(u"und"));
  st_Hired o_Switzerland(&m_o_Manager, 7, 24);
  EXPECT_TRUE(o_Switzerland->b_IsAbbreviation(u"swiss."));
  EXPECT_FALSE(o_Switzerland->b_IsAbbreviation(u"default."));
  EXPECT_TRUE(o_Switzerland->b_IsFrequentWord(u"und")) << "each resource falls back on its own";
  for (const unsigned n_Sub : {unsigned{CT_Language::eo_Galician}, unsigned{CT_Language::eo_Welsh}})
  {
    st_Hired o_54(&m_o_Manager, 54, n_Sub);
    EXPECT_TRUE(o_54->b_IsAbbreviation(u"uk.")) << n_Sub;
  }
  EXPECT_FALSE(sb_Pending());
}

// User lists: an ANSI file and a UTF-16 file with the same lines give the
// same list; a word only the user lists still counts; dropping the list
// forgets it; an unreadable file keeps the old list and no error.
TEST_F(LinguisticTools, UserListsIn8BitAndUtf16)
{
  st_Hired o_German(&m_o_Manager, 7, 1);
  const std::string o_Ansi = "m\xE4rz.\r\nfa.\r\n\r\nxyz.";  // code page 1252, an empty line, no final line end
  std::string o_Utf16 = "\xFF\xFE";
  for (const char16_t u : std::u16string(u"märz.\r\nfa.\r\n\r\nxyz."))
  {
    o_Utf16 += static_cast<char>(u & 0xFF);
    o_Utf16 += static_cast<char>(u >> 8);
  }
  sv_WriteFile(o_Path("ansi.txt"), o_Ansi);
  sv_WriteFile(o_Path("utf16.txt"), o_Utf16);

  std::vector<std::u16string> ao_Words[2];
  const char* const aqccz_Files[2] = {"ansi.txt", "utf16.txt"};
  for (int i = 0; i < 2; ++i)
  {
    const CT_UString o_File(o_Path16(aqccz_Files[i]));
    o_German->v_LoadUserAbbreviations(&o_File);
    ASSERT_FALSE(sb_Pending()) << aqccz_Files[i];
    ASSERT_NE(o_German->pcco_GetUserAbbreviations(), nullptr);
    for (CT_CompList::CT_Iterator o_It(o_German->pcco_GetUserAbbreviations()); o_It.b_Next();)
      ao_Words[i].emplace_back(o_It.qcuz_GetWord());
  }
  EXPECT_EQ(ao_Words[0], (std::vector<std::u16string>{u"fa.", u"märz.", u"xyz."}));
  EXPECT_EQ(ao_Words[0], ao_Words[1]);

  EXPECT_TRUE(o_German->b_IsAbbreviation(u"xyz."));
  const CT_CString o_Ansi8("m\xE4rz.", 5, 1252);
  EXPECT_TRUE(o_German->b_IsAbbreviation(&o_Ansi8)) << "8-bit words are converted with the language's code page";
  EXPECT_TRUE(o_German->b_IsAbbreviation(u"z.b.")) << "the language's own list still counts";

  const CT_UString o_Missing(o_Path16("missing.txt"));
  o_German->v_LoadUserAbbreviations(&o_Missing);
  EXPECT_FALSE(sb_Pending());
  EXPECT_TRUE(o_German->b_IsAbbreviation(u"xyz.")) << "the old list stays";

  o_German->v_SetUserAbbreviations();
  EXPECT_FALSE(o_German->b_IsAbbreviation(u"xyz."));
  EXPECT_EQ(o_German->pcco_GetUserAbbreviations(), nullptr);

  CT_CompList o_Followers;
  o_Followers.b_Add(u"Brumaire", 0);
  o_German->v_SetUserOrdinalFollowers(&o_Followers);
  EXPECT_TRUE(o_German->b_IsOrdinalFollower(u"Brumaire"));
  EXPECT_TRUE(o_German->b_IsOrdinalFollower(u"Januar"));
  o_German->v_SetUserOrdinalFollowers();
  EXPECT_FALSE(o_German->b_IsOrdinalFollower(u"Brumaire"));
}

// An 8-bit list file of a double-byte code page: a line longer than one
// read piece is still one entry, however the piece cuts its characters.
TEST_F(LinguisticTools, LongUserListLineInADoubleByteCodePage)
{
  st_Hired o_Japanese(&m_o_Manager, 17, 1);
  ASSERT_EQ(o_Japanese->n_GetDefaultCodePage(), 932u);
  for (const std::string& o_Lead : {std::string(), std::string("x")})  // pieces cut between or inside characters
  {
    std::string o_Bytes = o_Lead;
    for (int i = 0; i < 700; ++i)
      o_Bytes += "\x82\xA0";  // HIRAGANA LETTER A in code page 932
    sv_WriteFile(o_Path("sjis.txt"), o_Bytes + "\r\nabc\r\n");
    const CT_UString o_File(o_Path16("sjis.txt"));
    o_Japanese->v_LoadUserAbbreviations(&o_File);
    ASSERT_FALSE(sb_Pending());
    std::vector<std::u16string> ao_Words;
    for (CT_CompList::CT_Iterator o_It(o_Japanese->pcco_GetUserAbbreviations()); o_It.b_Next();)
      ao_Words.emplace_back(o_It.qcuz_GetWord());
    const std::u16string o_Long = std::u16string(o_Lead.begin(), o_Lead.end()) + std::u16string(700, u'\u3042');
    EXPECT_EQ(ao_Words, (std::vector<std::u16string>{u"abc", o_Long})) << "lead '" << o_Lead << "'";
  }
}

// A last line of exactly one read piece, without a line end, is the file's
// last entry, in 8-bit and in UTF-16 files alike.
TEST_F(LinguisticTools, LastLineOfExactlyOnePieceIsKept)
{
  st_Hired o_German(&m_o_Manager, 7, 1);
  const std::u16string o_Long(CT_File::sn_LinePiece, u'a');
  std::string o_Utf16 = std::string("\xFF\xFE"
                                    "b\0\r\0\n\0",
                                    8);
  for (const char16_t u : o_Long)
    o_Utf16 += {static_cast<char>(u), '\0'};
  const std::pair<const char*, std::string> ao_Files[] = {
    {"ansi.txt", "b\r\n" + std::string(o_Long.begin(), o_Long.end())},
    {"utf16.txt", o_Utf16},
  };
  for (const auto& [qccz_Name, o_Bytes] : ao_Files)
  {
    sv_WriteFile(o_Path(qccz_Name), o_Bytes);
    const CT_UString o_File(o_Path16(qccz_Name));
    o_German->v_LoadUserAbbreviations(&o_File);
    ASSERT_FALSE(sb_Pending());
    EXPECT_TRUE(o_German->b_IsAbbreviation(u"b")) << qccz_Name;
    EXPECT_TRUE(o_German->b_IsAbbreviation(o_Long.c_str())) << qccz_Name;
  }
}

// The stem cache gives the same stems as the stemmer; turned off it keeps
// nothing and every stem is made anew.
TEST_F(LinguisticTools, StemCacheOnAndOff)
{
  st_Hired o_English(&m_o_Manager, 9, 1);
  EXPECT_EQ(o_English->n_GetStemmerCacheSize(), CT_LinguisticTools::sn_StemCacheSize);
  const std::u16string o_Cold = so_Stem(*o_English.pco, u"connections");
  EXPECT_EQ(o_English->n_GetStemmerCacheCount(), 1u);
  EXPECT_EQ(so_Stem(*o_English.pco, u"connections"), o_Cold);
  EXPECT_EQ(o_English->n_GetStemmerCacheCount(), 1u);
  CT_UString o_InPlace(u"connections");
  o_English->v_Stem(&o_InPlace);
  EXPECT_EQ(o_InPlace.o_GetText(), o_Cold);
  CT_UString o_Into(u"stale");
  const CT_UString o_Word(u"connecting");
  o_English->v_Stem(&o_Word, &o_Into);
  EXPECT_EQ(o_Into.o_GetText(), so_Stem(*o_English.pco, u"connect"));
  EXPECT_EQ(o_English->n_GetStemmerCacheCount(), 3u);
  // A word past the cached length is stemmed as any other, and not kept.
  const std::u16string o_Long = std::u16string(CT_LinguisticTools::sn_MaxCachedWord, u'x') + u"connections";
  const std::u16string o_LongStem = so_Stem(*o_English.pco, o_Long.c_str());
  EXPECT_LT(o_LongStem.size(), o_Long.size());
  EXPECT_EQ(so_Stem(*o_English.pco, o_Long.c_str()), o_LongStem);
  EXPECT_EQ(o_English->n_GetStemmerCacheCount(), 3u);

  o_English->v_ClearStemmerCache();
  EXPECT_EQ(o_English->n_GetStemmerCacheCount(), 0u);
  o_English->v_SetStemmerCache(0, 0);
  EXPECT_EQ(o_English->n_GetStemmerCacheSize(), 0u);
  EXPECT_EQ(so_Stem(*o_English.pco, u"connections"), o_Cold);
  EXPECT_EQ(so_Stem(*o_English.pco, u"connecting"), so_Stem(*o_English.pco, u"connect"));
  EXPECT_EQ(o_English->n_GetStemmerCacheCount(), 0u);
  o_English->v_SetStemmerCache(CT_LinguisticTools::sn_StemCacheSize, CT_LinguisticTools::sn_StemCacheWays);
}

// Tokenizer rule files: what each kind of line adds, includes relative to
// the including file with a depth limit, and every error code of the reader.
#include "Foundation/Lingua/FSA/FSA.h"
#include "Foundation/Lingua/FSA/FSAMatcher.h"
#include "Foundation/Lingua/LinguisticTools/TokenizerParameterReader.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace
{
class TokenizerRuleFile : public FileTestFolder
{
protected:
  // Reads the rule file of the given name from the test folder.
  bool b_Read(const std::string& o_Name)
  {
    CT_WinFile o_File(o_Path(o_Name).c_str());
    return CT_TokenizerParameterReader::sb_Read(&o_File, &m_o_Parameters) != 0;
  }
  CT_TokenizerParameters m_o_Parameters;
};
}  // namespace

TEST_F(TokenizerRuleFile, LinesOfEveryKind)
{
  sv_WriteFile(o_Path("units.txt"), "km\nkg\n");
  CT_CompList o_Trie;
  o_Trie.b_Add(u"GmbH", 0);
  CT_Buffer o_Image;
  o_Trie.v_GetImage(&o_Image);
  sv_WriteFile(o_Path("forms.tri"), std::string(static_cast<const char*>(o_Image.pcv_GetData()), o_Image.n_GetSize()));
  sv_WriteFile(o_Path("rules.txt"), "# comments and empty lines are skipped\n"
                                    "\n"
                                    "DEFINE Class Unit\n"
                                    "define class Form\n"
                                    "dfa NUM [0-9]+\n"
                                    "NFA Unit [a-z]+m\n"
                                    "rx Form [A-Z][a-z]+H\n"
                                    "list Unit units.txt\n"
                                    "trie Form forms.tri\n"
                                    "complex MEASURE NUM Unit\n"
                                    "complex DATE NUM PUNCT NUM\n"
                                    "complex TIME NUM{2} PUNCT\n");
  ASSERT_TRUE(b_Read("rules.txt"))
    << CT_CString(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage()).qccz_GetString();
  EXPECT_EQ(m_o_Parameters.n_FindClass(u"Unit"), 33u);
  EXPECT_EQ(m_o_Parameters.n_FindClass(u"Form"), 34u);
  EXPECT_EQ(m_o_Parameters.n_NrAutomata(), 2u);
  EXPECT_EQ(m_o_Parameters.n_NrClassifiers(), 3u);
  unsigned n_Class = 0;
  const CT_UString o_Km(u"km");
  EXPECT_EQ(m_o_Parameters.eo_Classify(&o_Km, &n_Class), CT_Token::es_UserDefined);
  EXPECT_EQ(n_Class, 33u);
  const CT_UString o_GmbH(u"GmbH");
  EXPECT_EQ(m_o_Parameters.eo_Classify(&o_GmbH, &n_Class), CT_Token::es_UserDefined);
  EXPECT_EQ(n_Class, 34u);
  // One grouping automaton holds both alternatives with their own values:
  // NUM Unit (Unit read as 33 + 47) and NUM PUNCT NUM.
  const CT_FSA* pcco_Grouping = m_o_Parameters.pcco_GetGroupingAutomaton();
  ASSERT_NE(pcco_Grouping, nullptr);
  const char16_t au_Measure[] = {6, 33 + 47, 0};
  const char16_t au_Date[] = {6, 8, 6, 0};
  uint32_t n_Value = 0;
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(pcco_Grouping, au_Measure, &n_Value, nullptr, 0, nullptr));
  EXPECT_EQ(n_Value, 11u);
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(pcco_Grouping, au_Date, &n_Value, nullptr, 0, nullptr));
  EXPECT_EQ(n_Value, 9u);
  const char16_t au_Time[] = {6, 6, 8, 0};
  EXPECT_TRUE(CT_FSAMatcher::sb_Match(pcco_Grouping, au_Time, &n_Value, nullptr, 0, nullptr));
  EXPECT_EQ(n_Value, 10u);
}

TEST_F(TokenizerRuleFile, IncludesAreRelativeToTheIncludingFileAndNestBoundedly)
{
  std::filesystem::create_directory(m_o_Folder / "sub");
  sv_WriteFile(o_Path("sub/classes.txt"), "define class Unit\n#include \"more/deeper.txt\"\n");
  std::filesystem::create_directory(m_o_Folder / "sub/more");
  sv_WriteFile(o_Path("sub/more/deeper.txt"), "define class Form\n");
  sv_WriteFile(o_Path("main.txt"), "dfa NUM [0-9]+\n#include sub/classes.txt\ndfa Form x\n");
  ASSERT_TRUE(b_Read("main.txt"));
  EXPECT_EQ(m_o_Parameters.n_FindClass(u"Form"), 34u);
  EXPECT_EQ(m_o_Parameters.n_NrAutomata(), 2u) << "the rules before the include stay";

  sv_WriteFile(o_Path("loop.txt"), "#include loop.txt\n");
  EXPECT_FALSE(b_Read("loop.txt"));
  EXPECT_EQ(sn_Code(), 34212u);
  sv_Clear();

  EXPECT_FALSE(b_Read("missing.txt"));
  EXPECT_FALSE(sb_Pending()) << "a rule file that does not exist is no error";

  // A name the system cannot even look up (longer than a name may be) is a
  // file that does not exist, never an exception out of the reader.
  const std::string o_TooLong(300, 'a');
  sv_WriteFile(o_Path("long.txt"), "#include " + o_TooLong + "\n");
  EXPECT_FALSE(b_Read("long.txt"));
  EXPECT_EQ(sn_Code(), 34211u);
  sv_Clear();
  EXPECT_FALSE(b_Read(o_TooLong));
  EXPECT_FALSE(sb_Pending());
}

// A UTF-16 rule file cut in the middle of a character is refused, not read
// without its last character.
TEST_F(TokenizerRuleFile, CutUtf16FileIsRefused)
{
  sv_WriteFile(o_Path("cut.txt"), std::string("\xFF\xFE"
                                              "d\0f\0a\0 \0N\0U\0M\0 \0"
                                              "1",
                                              19));
  EXPECT_FALSE(b_Read("cut.txt"));
  EXPECT_EQ(sn_Code(), static_cast<unsigned>(EILSEQ));
  sv_Clear();
}

// Every error of the reader, each from the line that causes it.
TEST_F(TokenizerRuleFile, EveryErrorCode)
{
  sv_WriteFile(o_Path("narrow.tri"), [] {
    CT_CompList o_List(1);
    o_List.b_Add("abc", 0);
    CT_Buffer o_Image;
    o_List.v_GetImage(&o_Image);
    return std::string(static_cast<const char*>(o_Image.pcv_GetData()), o_Image.n_GetSize());
  }());
  sv_WriteFile(o_Path("faulty.txt"), "frobnicate WORD a\n");
  ASSERT_EQ(::mkfifo(o_Path("pipe").c_str(), 0600), 0);
  const struct
  {
    std::string o_Line;
    unsigned n_Code;
  } ao_Cases[] = {
    {"rx WORD (ab", 34000},
    {"trie WORD narrow.tri", 34201},
    {"dfa NOSUCH a", 34202},
    {"dfa UNDEFINED a", 34202},
    {"complex DATE NUM NOSUCH", 34202},
    {"automatonautomatonautomatonautomatonautomatonautomatonautomatonX WORD a", 34203},
    {"frobnicate WORD a", 34204},
    {"12 WORD a", 34204},
    {"define klass Unit", 34205},
    {"rx  +", 34206},
    {"define class", 34206},
    {"define class WORD", 34207},
    {"define class UNDEFINED", 34207},
    {"#include nowhere.txt", 34211},
    {"#include \"a.txt/b.txt\"", 34211},
    {"#include \"faulty.txt\"", 34204},  // the included file's own error stays
    // Lists that cannot be read keep the system's error; a folder or a
    // device is refused before any read, so none of them can hang or throw.
    {"list WORD nowhere.txt", ENOENT},
    {"list WORD .", EISDIR},
    {"trie WORD .", EISDIR},
    {"trie WORD /dev/zero", EINVAL},
    {"list WORD pipe", EINVAL},
  };
  for (const auto& o : ao_Cases)
  {
    sv_WriteFile(o_Path("rules.txt"), o.o_Line + "\n");
    EXPECT_FALSE(b_Read("rules.txt")) << o.o_Line;
    EXPECT_EQ(sn_Code(), o.n_Code) << o.o_Line;
    sv_Clear();
  }
}

/*
 * Compares the text dump of automata with golden files and checks the three targets of
 * CT_FSAPrinter::sv_Print: a string, a C stream and a CT_WinFile. The string form is the
 * yardstick, since so_Dump narrows it once and the stream and file cases are measured against that
 * text. The golden comparison is exact, so a change to the dump format means new golden files for
 * both automaton forms.
 */
#include "Foundation/Lingua/tests/FSATestSupport.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Foundation/Lingua/FSA/FSAPrinter.h"
#include "Platform/Basis/Files/WinFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace lingua_test;

namespace
{
constexpr uint32_t EPS = CT_FSA::es_Epsilon;

std::string so_Golden(const char* qccz_Name)
{
  // Without the environment variable the path is relative to the current directory. A file that
  // can't be opened fails the check below and yields an empty text.
  const char* qccz_Root = std::getenv("QUELIX_TEST_DATA");
  const std::string o_Path = std::string(qccz_Root ? qccz_Root : ".") + "/Foundation/Lingua/tests/golden/" + qccz_Name;
  // Binary mode keeps the line ends as stored, which an exact comparison needs.
  std::ifstream o_File(o_Path, std::ios::binary);
  EXPECT_TRUE(o_File.good()) << o_Path;
  std::ostringstream o_Text;
  o_Text << o_File.rdbuf();
  return o_Text.str();
}

std::string so_Dump(const CT_FSA& o_Fsa)
{
  CT_UString o_Text;
  CT_FSAPrinter::sv_Print(&o_Fsa, &o_Text);
  return std::string(CT_CString(o_Text).o_GetText());
}

// Every kind of label and output, a deleted state and a set.
void sv_Sample(CT_UncompiledFSA* pco_Fsa)
{
  sv_Make(pco_Fsa, 5, {1}, {4},
          {{1, u'a', 2, EPS},
           {1, u' ', 2, CT_FSA::es_Identity},
           {1, 0x416, 3, u'x'},
           {2, CT_FSA::es_Any, 4, EPS},
           {2, EPS, 4, CT_FSA::es_Identity},
           {3, CT_FSA::es_EndOfWord, 4, EPS},
           {3, CT_FSA::es_BeginOfLine, 4, EPS},
           {4, CT_FSA::es_None, 4, CT_FSA::es_None},
           {4, CT_FSA::es_EndOfLine, 1, CT_FSA::es_BeginOfWord}});
  CT_UncompiledCharSet* pco_Set = new CT_UncompiledCharSet;
  pco_Set->v_Add(u'q');
  pco_Fsa->b_AddTransition(5, pco_Fsa->n_AddCharSet(pco_Set), 4, EPS);
  // Set numbers start at 1, so this is the set just added. The second use keeps it referenced once
  // state 5 and its record are gone.
  pco_Fsa->b_AddTransition(1, CT_FSA::es_CharSetBase + 1, 3, EPS);
  // Deleted last, because the records above still need state 5 as their source.
  pco_Fsa->v_DeleteState(5);
}
}  // namespace

TEST(FSAPrinter, DumpsMatchTheGoldenFiles)
{
  CT_UncompiledFSA o_Source;
  sv_Sample(&o_Source);
  EXPECT_EQ(so_Dump(o_Source), so_Golden("fsa_uncompiled.txt"));
  CT_CompiledFSA o_Compiled;
  ASSERT_TRUE(o_Compiled.b_Compile(&o_Source));
  EXPECT_EQ(so_Dump(o_Compiled), so_Golden("fsa_compiled.txt"));
}

TEST(FSAPrinter, TransitionLines)
{
  CT_UncompiledFSA o_Fsa;
  sv_Make(&o_Fsa, 2, {1}, {2}, {{1, u'a', 2, EPS}});
  const std::string o_Dump = so_Dump(o_Fsa);
  EXPECT_NE(o_Dump.find("\t#1\t<a (0x0061):eps> -> 2\n"), std::string::npos) << o_Dump;
  EXPECT_NE(o_Dump.find("\nState    1 (initial, not final, 1 transitions):\n"), std::string::npos) << o_Dump;

  // A stream gets the same text and a line end.
  std::FILE* pso_File = std::tmpfile();
  ASSERT_NE(pso_File, nullptr);
  CT_FSAPrinter::sv_Print(&o_Fsa, pso_File);
  // A stream opened for update must be repositioned between writing and reading.
  std::rewind(pso_File);
  std::string o_Written;
  // c is an int so that EOF stays distinct from every byte value.
  for (int c = std::fgetc(pso_File); c != EOF; c = std::fgetc(pso_File))
    o_Written.push_back(static_cast<char>(c));
  std::fclose(pso_File);
  EXPECT_EQ(o_Written, o_Dump + "\n");

  // A file gets it as one UTF-16 line: the mark, the text, CR LF.
  const std::filesystem::path o_Path =
    std::filesystem::temp_directory_path() / ("fsa_dump_" + std::to_string(::getpid()) + ".txt");
  {
    // The process number in the name keeps parallel runs apart, and the inner block ends the life
    // of the file object before the path is removed.
    CT_WinFile o_File(std::u16string_view(o_Path.u16string()));
    o_File.vv_Open(CT_File::et_ReadWrite, CT_File::et_CreateAlways, CT_File::et_ShareNone);
    CT_FSAPrinter::sv_Print(&o_Fsa, &o_File);
    // Reading has to start again at the mark, as the write left the position at the end.
    o_File.vn_Seek(0);
    EXPECT_TRUE(o_File.b_IsUnicode());
    // Two bytes for the mark, then two for each character and for CR and LF; a dump of 10
    // characters would give 2 + 2 * 12 = 26. Line ends inside the dump stay single characters.
    EXPECT_EQ(o_File.n_GetSize(), 2 + 2 * (o_Dump.size() + 2));
    CT_UString o_Line;
    // The dump has line ends of its own, so one read returns just its first line.
    o_File.n_ReadLineUSequential(&o_Line);
    EXPECT_EQ(std::string(CT_CString(o_Line).o_GetText()), o_Dump.substr(0, o_Dump.find('\n')));
  }
  std::filesystem::remove(o_Path);
}

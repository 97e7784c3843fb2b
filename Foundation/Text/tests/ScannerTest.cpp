// The RTF scanner: tokens, values, group state, push-back, \bin, nesting
// depth, and tokens that do not depend on the input's chunk size.
#include "Foundation/Text/RTF/Model/Trace.h"
#include "Foundation/Text/tests/RtfReadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace rtf_read_test;

namespace
{
class RTFScannerTest : public ::testing::Test
{
protected:
  void SetUp() override { CT_RTF_Control::sv_ResetRunTimeWords(); }
  void TearDown() override { CT_RTF_Control::sv_ResetRunTimeWords(); }
};

std::string o_Nested(int n_Groups)
{
  return std::string(static_cast<size_t>(n_Groups), '{') + "x" + std::string(static_cast<size_t>(n_Groups), '}');
}

std::string o_ReadFile(const std::filesystem::path& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  std::ostringstream o_Bytes;
  o_Bytes << o_In.rdbuf();
  return o_Bytes.str();
}

// The document fixtures and the reader fuzzer's corpus (whose first byte is
// the fuzzer's own and is left out).
std::vector<std::string> ao_Documents()
{
  std::vector<std::string> ao;
  for (const auto& o : std::filesystem::directory_iterator(QUELIX_TEXT_TEST_DATA "/documents"))
    if (o.path().extension() == ".rtf")
      ao.push_back(o_ReadFile(o.path()));
  for (const auto& o :
       std::filesystem::directory_iterator(QUELIX_TEXT_TEST_DATA "/../../../../fuzz/corpus/rtf_reader_fuzzer"))
    if (const std::string o_Bytes = o_ReadFile(o.path()); !o_Bytes.empty())
      ao.push_back(o_Bytes.substr(1));
  return ao;
}
}  // namespace

TEST_F(RTFScannerTest, TokensOfSmallInputs)
{
  using namespace std::string_literals;
  const struct
  {
    std::string o_Rtf;
    const char* qccz_Tokens;
  } aso_Cases[] = {
    // Groups absorb their destination word; the closing carries it.
    {R"({\*\foo text})", "{*\\foo1 <text> \\foo1}"},
    {R"({\b bold})", "{ \\b1 <bold> }"},
    {R"({\fonttbl{\f0 Arial;}})", "{\\fonttbl { \\f0 <Arial;> } \\fonttbl}"},
    {R"({\emspace})", "{\\emspace \\emspace}"},
    // Values: table defaults, toggles written bare are on, clamping.
    {R"(\fs\fs20\b\b0)", "\\fs24 \\fs20 \\b1 \\b0"},
    {R"(\hyphauto\hyphauto0\pnb )", "\\hyphauto1 \\hyphauto0 \\pnb1"},
    {R"(\fs99999999999 \li-99999999999 \li-)", "\\fs2147483647 \\li-2147483648 \\li0"},
    {R"(\li-x)", "\\li0 <x>"},
    {R"(\par\pard)", "\\par \\pard"},
    // Letters right after a parameter are text; a space after a word goes.
    {R"(\fs24Hello)", "\\fs24 <Hello>"},
    {R"(\fs24 Hello)", "\\fs24 <Hello>"},
    {R"(\fs24  two)", "\\fs24 < two>"},
    // Words the table does not know: toggles without, values with parameter.
    {R"(\foo\bar5)", "\\foo1 \\bar5"},
    // Symbols and character codes.
    {R"(\-\~\{\}\\\*)", "\\- \\~ \\{ \\} \\\\ \\*"},
    {R"(\'e9\'E9\'4x)", "'e9 'e9 ! <x>"},
    {R"(\'x)", "! <x>"},
    // Line breaks: skipped raw, \par after a backslash; a raw tab is \tab.
    {"a\r\nb\\\nc\td", "<a> <b> \\par <c> \\tab <d>"},
    // NUL bytes are skipped, wherever they stand.
    {"ab\0cd\\fs20\0x\\\0"s, "<ab> <cd> \\fs20 <x> !"},
    // An excess closing carries the brace as its value.
    {"}", "}"},
    // \bin: the bytes as hex text of the group.
    {"{\\pict\\bin3 \x01\xff}x}"s, "{\\pict <01ff7d> <x> \\pict}"},
    {"{\\pict\\bin0 }"s, "{\\pict \\pict}"},
    {"\\bin-1 ab"s, "E60017"},
    {"\\bin5 ab"s, "E60017"},
  };
  for (const auto& so : aso_Cases)
    EXPECT_EQ(o_Tokens(so.o_Rtf), so.qccz_Tokens) << so.o_Rtf;
}

TEST_F(RTFScannerTest, GroupStateOfTokens)
{
  const st_Scan so = so_Scan(R"({\*\foo text}})", 0, false);
  ASSERT_EQ(so.aso_Tokens.size(), 4u);
  const unsigned h_Foo = CT_RTF_Control::sh_GetControl("foo");
  ASSERT_NE(h_Foo, 0u);
  EXPECT_EQ(CT_RTF_Control::spcco_GetControl(h_Foo)->eo_GetType(), CT_RTF_Control::es_TypeDestination);

  const auto& so_Open = so.aso_Tokens[0];
  EXPECT_EQ(so_Open.i_Level, 0);
  EXPECT_EQ(so_Open.h_Destination, 0u);
  EXPECT_EQ(so_Open.h_Control, h_Foo);
  EXPECT_EQ(so_Open.n_Start, 0u);
  EXPECT_EQ(so_Open.n_End, 6u);

  // Inside: destination foo at level 1; its content is unknown, so the
  // content in effect outside stays.
  const auto& so_Data = so.aso_Tokens[1];
  EXPECT_EQ(so_Data.i_Level, 1);
  EXPECT_EQ(so_Data.h_Destination, h_Foo);
  EXPECT_EQ(so_Data.i_DestinationLevel, 1);
  EXPECT_EQ(so_Data.eo_Content, CT_RTF_Control::es_ContentParagraphs);
  EXPECT_EQ(so_Data.n_Start, 8u);
  EXPECT_EQ(so_Data.n_End, 11u);

  // The closing spans its group and restores the outside state.
  const auto& so_Close = so.aso_Tokens[2];
  EXPECT_EQ(so_Close.i_Level, 0);
  EXPECT_EQ(so_Close.h_Destination, 0u);
  EXPECT_EQ(so_Close.n_Start, 0u);
  EXPECT_EQ(so_Close.n_End, 12u);
  EXPECT_EQ(so_Close.b_Ignorable, 1);

  // An excess closing: level 0 on the token, -1 after it, value 125.
  const auto& so_Excess = so.aso_Tokens[3];
  EXPECT_EQ(so_Excess.i_Level, 0);
  EXPECT_EQ(so_Excess.i_Value, 125);
  EXPECT_EQ(so_Excess.h_Control, 0u);
}

TEST_F(RTFScannerTest, PushedBackGroupTokensReadAgainAlike)
{
  const std::string o_Rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}x})";
  const std::vector<std::string> ao_Straight = so_Scan(o_Rtf, 3, false).ao_Tokens;

  // Every token pushed back once and read again: same tokens, same state.
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size(), 3);
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  std::vector<std::string> ao_Again;
  while (const CT_RTF_Scanner::st_Token* pcso = o_Scanner.pcso_GetNextToken())
  {
    const std::string o_First = o_Describe(*pcso);
    const int i_Level = o_Scanner.i_GetLevel();
    const unsigned h_Destination = o_Scanner.h_GetDestination();
    const unsigned n_Tokens = o_Scanner.n_GetTokens();
    o_Scanner.v_UngetToken();
    EXPECT_EQ(o_Scanner.n_GetTokens(), n_Tokens - 1);
    const CT_RTF_Scanner::st_Token* pcso_Again = o_Scanner.pcso_GetNextToken();
    ASSERT_NE(pcso_Again, nullptr);
    EXPECT_EQ(o_Describe(*pcso_Again), o_First);
    EXPECT_EQ(o_Scanner.i_GetLevel(), i_Level) << o_First;
    EXPECT_EQ(o_Scanner.h_GetDestination(), h_Destination) << o_First;
    EXPECT_EQ(o_Scanner.n_GetTokens(), n_Tokens);
    ao_Again.push_back(o_First);
  }
  EXPECT_EQ(ao_Again, ao_Straight);
  EXPECT_EQ(o_Scanner.i_GetLevel(), 0);
}

TEST_F(RTFScannerTest, NestingDepthIsCapped)
{
  EXPECT_EQ(so_Scan(o_Nested(256), 0, false).n_Error, 0u);
  const st_Scan so = so_Scan(o_Nested(257), 0, false);
  EXPECT_EQ(so.n_Error, 60001u);
  EXPECT_EQ(so.ao_Tokens.size(), 256u);
  // Excess closings first do not buy depth: the level counts from below 0.
  EXPECT_EQ(so_Scan("}}" + o_Nested(256), 0, false).n_Error, 0u);
}

TEST_F(RTFScannerTest, UnicodeSkipCountHoldsToTheEndOfItsGroup)
{
  const std::string o_Rtf = "{a{b}c}";
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  std::vector<unsigned> an_Skip;
  while (const CT_RTF_Scanner::st_Token* pcso = o_Scanner.pcso_GetNextToken())
  {
    if (pcso->eo_Kind == CT_RTF_Scanner::es_Data && pcso->pb_Data[0] == 'a')
      o_Scanner.v_SetUnicodeSkip(2);
    if (pcso->eo_Kind == CT_RTF_Scanner::es_Data && pcso->pb_Data[0] == 'b')
      o_Scanner.v_SetUnicodeSkip(0);
    an_Skip.push_back(o_Scanner.n_GetUnicodeSkip());
  }
  //                 {  a  {  b  }  c  }
  EXPECT_EQ(an_Skip, (std::vector<unsigned>{1, 2, 2, 0, 2, 2, 1}));
}

TEST_F(RTFScannerTest, TokensDoNotDependOnChunkSize)
{
  using namespace std::string_literals;
  std::vector<std::string> ao_Inputs = ao_Documents();
  ASSERT_FALSE(ao_Inputs.empty());
  for (const char* qccz_Case : {R"({\*\foo text}})", R"(\fontt\'e9\'4xab{\pntxtb\'B7}\longunknownwordabc12 x)"})
    ao_Inputs.push_back(qccz_Case);
  ao_Inputs.push_back("{\\pict\\bin7 \x01\x02\x03\x04\x05\x06\x07 abc}"s);
  const auto v_Compare = [](const st_Scan& so_A, const st_Scan& so_B, size_t n_Chunk) {
    ASSERT_EQ(so_A.ao_Tokens, so_B.ao_Tokens) << "chunk " << n_Chunk;
    EXPECT_EQ(so_A.n_Error, so_B.n_Error);
    for (size_t n = 0; n < so_A.aso_Tokens.size(); ++n)
    {
      const auto& a = so_A.aso_Tokens[n];
      const auto& b = so_B.aso_Tokens[n];
      EXPECT_TRUE(a.n_Start == b.n_Start && a.n_End == b.n_End && a.i_Level == b.i_Level &&
                  a.h_Destination == b.h_Destination && a.i_DestinationLevel == b.i_DestinationLevel &&
                  a.eo_Content == b.eo_Content && a.c_Terminator == b.c_Terminator)
        << "chunk " << n_Chunk << " token " << n << " " << so_A.ao_Tokens[n];
    }
  };
  for (const std::string& o_Rtf : ao_Inputs)
  {
    const st_Scan so_Whole = so_Scan(o_Rtf, 0, true);
    for (size_t n_Chunk : {1, 2, 7, 4096})
      v_Compare(so_Whole, so_Scan(o_Rtf, n_Chunk, true), n_Chunk);
  }
  // A data run split by a chunk boundary comes in two tokens.
  EXPECT_EQ(o_Join(so_Scan("abcd", 2, false).ao_Tokens), "<ab> <cd>");
}

// The trace form of tokens and of a font table, for developers reading a
// scan: one golden text.
TEST_F(RTFScannerTest, TraceOfTokensAndFonts)
{
  char* qc_Memory = nullptr;
  size_t n_Memory = 0;
  CT_RTF_Out::sv_Init(open_memstream(&qc_Memory, &n_Memory));
  const std::string o_Rtf = R"({\*\fonttbl{\f1\fcharset238 Arial CE;}}\'e9\~)";
  CT_MemoryInput o_Input(o_Rtf.data(), o_Rtf.size());
  CT_RTF_Scanner o_Scanner;
  o_Scanner.v_SetInput(&o_Input);
  while (o_Scanner.pcso_GetNextToken())
  {
    o_Scanner.v_PrintToken();
    CT_RTF_Out::sv_Output("\n");
  }
  CT_RTF_FontTable o_Table;
  auto* pco_Font = new CT_RTF_Font;
  pco_Font->v_SetNumber(1);
  pco_Font->v_SetName(u"Arial CE", 8);
  pco_Font->v_SetCharacterSet(238);
  o_Table.v_AtTakeFont(0, pco_Font);
  o_Table.v_Print(0);
  CT_RTF_Out::sv_Exit();
  const std::string o_Trace(qc_Memory, n_Memory);
  free(qc_Memory);
  const unsigned h_Fonts = CT_RTF_Control::sh_GetControl("fonttbl");
  const unsigned h_F = CT_RTF_Control::sh_GetControl("f");
  const std::string o_Expected =
    "t[l:0, d:-, dl:0, c:p] { \\* " + std::to_string(h_Fonts) + "'\\fonttbl{' [0..10] \n" +
    "t[l:1, d:fonttbl, dl:1, c:t] { [11..11] \n" + "t[l:2, d:fonttbl, dl:1, c:t] " + std::to_string(h_F) +
    "'\\f1\\' [12..14] \n" + "t[l:2, d:fonttbl, dl:1, c:t] " +
    std::to_string(CT_RTF_Control::sh_GetControl("fcharset")) + "'\\fcharset238 ' [15..26] \n" +
    "t[l:2, d:fonttbl, dl:1, c:t] <Arial CE;> [28..36] \n" + "t[l:1, d:fonttbl, dl:1, c:t] } [11..37] \n" +
    "t[l:0, d:-, dl:0, c:p] " + std::to_string(h_Fonts) + "'\\fonttbl ' \\* } [0..38] \n" +
    "t[l:0, d:-, dl:0, c:p] \\('.')e9 [39..42] \n" + "t[l:0, d:-, dl:0, c:p] \\~ [43..44] \n" +
    "\n[fonttbl]\n+ [f:1 \"Arial CE\" cs:238 cp:1250]\r\n";
  EXPECT_EQ(o_Trace, o_Expected);
}

// The parser that reads ahead on a thread answers as the plain parser does,
// call for call: units, refusals, lines and the error that ends a document.
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Markup/TMXParseAhead.h"
#include "Platform/Markup/TMXParser.h"
#include "Platform/Markup/tests/TMXTestDump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
class TMXParseAheadTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    std::remove(m_o_File.c_str());
  }

  void v_Write(const std::string& o_Bytes)
  {
    std::ofstream o_Out(m_o_File, std::ios::binary);
    o_Out << o_Bytes;
  }

  // Named by the process: two test runs on one machine share the folder.
  const std::string m_o_File = ::testing::TempDir() + "tmx_parse_ahead_" + std::to_string(::getpid()) + ".tmx";
};

// The header's tool, then per unit its dump, refusal and line, and at the
// end the error left pending, if any.
template <class T_Parser>
std::vector<std::string> sao_Read(const std::string& o_File)
{
  T_Parser o_Parser{CT_CString(o_File.c_str())};
  o_Parser.v_SetSourceLanguage(9, 1);
  std::vector<std::string> ao;
  if (const CT_TMXHeader* pcco = o_Parser.pcco_GetTMXHeader())
    ao.push_back("header " + so_Utf8(pcco->o_CreationTool.o_GetText()));
  while (const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU())
  {
    const char* qccz = o_Parser.qccz_GetRefusal();
    ao.push_back(so_DumpUnit(*pcco_Unit) + " | " + (qccz ? qccz : "-") + " | " + std::to_string(o_Parser.n_GetLine()));
  }
  if (const st_Error* pcso = CT_ErrorManager::spco_ErrorManager->pso_GetError())
    ao.push_back("ERROR " + std::to_string(pcso->n_Code) + ": " + so_Utf8(pcso->o_Text));
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  // Asked again after the end: nothing more, and no error again.
  if (o_Parser.pcco_GetNextTU() != nullptr || CT_ErrorManager::spco_ErrorManager->b_IsPending())
    ao.push_back("a unit or an error after the end");
  return ao;
}

std::string so_Units(unsigned n_From, unsigned n_To)
{
  std::string o;
  for (unsigned n = n_From; n < n_To; ++n)
    o += "<tu tuid=\"" + std::to_string(n) + "\"><tuv xml:lang=\"en-US\"><seg>Unit " + std::to_string(n) +
         " of the file.</seg></tuv>\n<tuv xml:lang=\"de-DE\"><seg>Einheit " + std::to_string(n) +
         ".</seg></tuv></tu>\n";
  return o;
}

const std::string so_Head = "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\">\n<header creationtool=\"t\" "
                            "creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" adminlang=\"en-US\" "
                            "srclang=\"*all*\" datatype=\"plaintext\"/>\n<body>\n";
}  // namespace

TEST_F(TMXParseAheadTest, AnswersAsTheParserDoes)
{
  // More units than the queue holds, a unit refused for its size among
  // them, and documents that fail after many units or before any.
  const std::string o_Long = "<tu><tuv xml:lang=\"en-US\"><seg>" +
                             std::string(CT_TMXParser::sn_MaxSegmentBytes + 1, 'a') + "</seg></tuv></tu>\n";
  const struct
  {
    const char* qccz_Case;
    std::string o_Bytes;
    size_t n_AtLeast;  // entries read, at least
  } aso_Cases[] = {
    {"whole", so_Head + so_Units(0, 700) + o_Long + so_Units(700, 1400) + "</body>\n</tmx>\n", 1402},
    {"malformed after many units", so_Head + so_Units(0, 1200) + "<tu><tuv></tu>\n</body>\n</tmx>\n", 1202},
    {"malformed header", "<?xml version=\"1.0\"?>\n<tmx><header </tmx>", 1},
    {"empty body", so_Head + "</body>\n</tmx>\n", 1},
  };
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Case);
    v_Write(so.o_Bytes);
    const std::vector<std::string> ao_Plain = sao_Read<CT_TMXParser>(m_o_File);
    EXPECT_GE(ao_Plain.size(), so.n_AtLeast);
    EXPECT_EQ(sao_Read<CT_TMXParseAhead>(m_o_File), ao_Plain);
  }
  // No file at all: the system's error at the header, as the parser gives it.
  std::remove(m_o_File.c_str());
  EXPECT_EQ(sao_Read<CT_TMXParseAhead>(m_o_File), sao_Read<CT_TMXParser>(m_o_File));
}

TEST_F(TMXParseAheadTest, StopsItsThreadWhenLeftMidway)
{
  v_Write(so_Head + so_Units(0, 3000) + "</body>\n</tmx>\n");
  for (const unsigned n_Taken : {0u, 1u, 600u})
  {
    CT_TMXParseAhead o_Parser{CT_CString(m_o_File.c_str())};
    ASSERT_NE(o_Parser.pcco_GetTMXHeader(), nullptr);
    for (unsigned n = 0; n < n_Taken; ++n)
      ASSERT_NE(o_Parser.pcco_GetNextTU(), nullptr);
  }
}

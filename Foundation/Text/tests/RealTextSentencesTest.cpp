// Sentences of real paragraphs (installed message catalogs) under the
// default rules of their language and the real word lists of the
// linguistic resource file: each paragraph must end exactly at the
// hand-checked sentence ends of tests/data/sentences.
#include "Foundation/Text/tests/FineSegmentFixture.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Services/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct st_Case
{
  unsigned n_Language = 0;
  std::string o_Source;
  std::string o_Paragraph;
  std::vector<std::string> ao_Sentences;
};

std::u16string o_Utf16(const std::string& o)
{
  return std::u16string(CT_UString(o, 65001).o_GetText());
}

std::vector<st_Case> ao_ReadCases(const std::string& o_Path)
{
  std::ifstream o_In(o_Path);
  std::vector<st_Case> ao;
  for (std::string o_Line; std::getline(o_In, o_Line);)
  {
    if (o_Line.starts_with("@ "))
    {
      ao.emplace_back();
      const size_t n = o_Line.find(' ', 2);
      ao.back().n_Language = static_cast<unsigned>(std::stoul(o_Line.substr(2, n - 2), nullptr, 16));
      ao.back().o_Source = o_Line.substr(n + 1);
    }
    else if (o_Line.starts_with("P ") && !ao.empty())
      ao.back().o_Paragraph = o_Line.substr(2);
    else if (o_Line.starts_with("S ") && !ao.empty())
      ao.back().ao_Sentences.push_back(o_Line.substr(2));
  }
  return ao;
}
}  // namespace

TEST(RealTextSentences, CatalogParagraphsEndAtTheirSentenceEnds)
{
  const std::vector<st_Case> ao_Cases =
    ao_ReadCases(std::string(QUELIX_TEXT_TEST_DATA) + "/sentences/catalog-paragraphs.txt");
  ASSERT_EQ(ao_Cases.size(), 8u);
  for (const st_Case& so : ao_Cases)
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    const CT_RTF_Segmentator o_Rules(so.n_Language);
    fine_test::st_Paragraph o({fine_test::so_Text(o_Utf16(so.o_Paragraph))});
    {
      CT_RTF_BuildFineSegments o_Builder;
      o_Builder.v_SetDEFLANG(static_cast<int>(so.n_Language));
      o_Builder.v_SetStopCharacters(o_Rules.pcco_GetStopCharacters());
      o_Builder.pco_Build(&o.o_Text, nullptr, o.pco_Segment);
    }
    EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending()) << so.o_Source;
    EXPECT_EQ(fine_test::ao_Sentences(o, o_Rules), so.ao_Sentences) << so.o_Source;
  }
}

// The lists decide: the paragraph's \lang chooses the real German lists
// when no default language is set, and "Dr." is listed there; without a
// language there are no lists.
TEST(RealTextSentences, ParagraphLanguageChoosesTheLists)
{
  const CT_RTF_Segmentator o_Rules(0x0407);
  const std::u16string o_Text = u"Herr Dr. Weber kam am 3. Mai. Dann ging er.";
  struct
  {
    int i_Lang;
    const char* qccz_First;
    std::vector<std::string> ao_Sentences;
  } const ao_Cases[] = {
    {0x0407, "Herr Dr.|.|7/2|d1 b1 fa", {"Herr Dr. Weber kam am 3. Mai.", "Dann ging er."}},
    {0, "Herr Dr.|.|7/2|d1 b1", {"Herr Dr.", "Weber kam am 3. Mai.", "Dann ging er."}},
  };
  for (const auto& so : ao_Cases)
  {
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    fine_test::st_Paragraph o({fine_test::so_Text(o_Text)}, true, so.i_Lang);
    CT_RTF_BuildFineSegments o_Builder;
    o_Builder.v_SetStopCharacters(o_Rules.pcco_GetStopCharacters());
    o_Builder.pco_Build(&o.o_Text, nullptr, o.pco_Segment);
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
    const std::vector<CT_RTF_FineSegment*> apco = o.ao_Pieces();
    ASSERT_GE(apco.size(), 2u);
    EXPECT_EQ(fine_test::o_Describe(apco[0]), so.qccz_First);
    EXPECT_EQ(fine_test::o_Describe(apco[1]),
              so.i_Lang ? "Weber kam am 3.|.|14/3|d1 b1 od ns of" : "Weber kam am 3.|.|14/3|d1 b1 od ns")
      << "the German ordinal followers";
    EXPECT_EQ(fine_test::ao_Sentences(o, o_Rules), so.ao_Sentences);
  }
}

// Tools that cannot be loaded (no resource file): the user is told once by
// the manager, and the text is cut without word lists and without an error.
TEST(RealTextSentences, ToolsThatCannotBeLoadedCutWithoutLists)
{
  const std::string o_Missing =
    (std::filesystem::temp_directory_path() / ("no-such-dir-" + std::to_string(::getpid())) / "MORVEX32.LRC").string();
  CT_LinguisticToolsManager::sv_UseResourceFile(o_Missing.c_str());
  CT_MessageBox::sv_ClearRecords();
  CT_ErrorManager::spco_ErrorManager->v_ClearError();
  const CT_RTF_Segmentator o_Rules(0x0407);
  fine_test::st_Paragraph o({fine_test::so_Text(u"Herr Dr. Weber kam.")});
  CT_RTF_BuildFineSegments o_Builder;
  o_Builder.v_SetDEFLANG(0x0407);
  o_Builder.v_SetStopCharacters(o_Rules.pcco_GetStopCharacters());
  o_Builder.pco_Build(&o.o_Text, nullptr, o.pco_Segment);
  const bool b_Pending = CT_ErrorManager::spco_ErrorManager->b_IsPending();
  const size_t n_Boxes = CT_MessageBox::sao_GetRecords().size();
  CT_LinguisticToolsManager::sv_UseResourceFile(nullptr);
  CT_MessageBox::sv_ClearRecords();
  EXPECT_FALSE(b_Pending);
  EXPECT_EQ(n_Boxes, 1u);
  EXPECT_EQ(fine_test::ao_Sentences(o, o_Rules), (std::vector<std::string>{"Herr Dr.", "Weber kam."}));
}

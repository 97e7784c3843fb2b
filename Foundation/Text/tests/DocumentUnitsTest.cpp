// TUs in real documents: the fixtures of documents/units hold TUs in the
// writers' layout (every marker in a hidden group of its own, sources
// hidden) in a plain paragraph, a table cell, a footnote and a hyperlink's
// text. Each document, and the same document opened and saved by
// LibreOffice, must give the TU segments listed beside it; where soffice is
// installed the LibreOffice step is done again here.
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/DocumentUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const std::filesystem::path so_Folder = QUELIX_TEXT_TEST_DATA "/documents/units";

std::string o_Read(const std::filesystem::path& o_Path)
{
  std::ifstream o_In(o_Path, std::ios::binary);
  std::ostringstream o;
  o << o_In.rdbuf();
  return o.str();
}

// The documents' base names (<name>.rtf beside <name>.units).
std::vector<std::string> ao_Names()
{
  std::vector<std::string> ao;
  for (const auto& o : std::filesystem::directory_iterator(so_Folder))
    if (o.path().extension() == ".units")
      ao.push_back(o.path().stem().string());
  std::sort(ao.begin(), ao.end());
  return ao;
}

// The TU segments (sources, targets and their sub-segments) of a document,
// one line each; reader and marker errors fail the test.
std::string o_Units(const std::filesystem::path& o_Path)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Read(o_Path), &so);
  EXPECT_EQ(so.n_Error, 0u) << o_Path;
  EXPECT_FALSE(so.apo_Paragraphs.empty()) << o_Path;
  const rtf_units::st_Units so_Units = rtf_units::so_Segment(&so.apo_Paragraphs);
  EXPECT_EQ(so_Units.n_Error, 0u) << o_Path << " paragraph " << so_Units.n_ErrorParagraph;
  std::string o;
  for (const rtf_units::st_Segment& so_Segment : so_Units.aso_Segments)
    if (so_Segment.eo_Type == CT_RTF_CoarseSegment::es_Source || so_Segment.eo_Type == CT_RTF_CoarseSegment::es_Target)
      o += rtf_units::o_Line(so_Segment) + "\n";
  for (const auto& po : so.apo_Paragraphs)
    EXPECT_TRUE(po->b_IsValid()) << o_Path;
  return o;
}
}  // namespace

TEST(CoarseSegmentDocuments, WrittenAndResavedDocumentsGiveTheListedUnits)
{
  const std::vector<std::string> ao = ao_Names();
  ASSERT_GE(ao.size(), 2u);
  for (const std::string& o_Name : ao)
  {
    const std::string o_Expected = o_Read(so_Folder / (o_Name + ".units"));
    EXPECT_EQ(o_Units(so_Folder / (o_Name + ".rtf")), o_Expected) << o_Name;
    EXPECT_EQ(o_Units(so_Folder / (o_Name + ".lo.rtf")), o_Expected) << o_Name << " saved by LibreOffice";
  }
}

TEST(CoarseSegmentDocuments, LibreOfficeKeepsTheUnits)
{
  if (std::system("command -v soffice > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice is not installed";
  const std::filesystem::path o_Work =
    std::filesystem::temp_directory_path() / ("qlx-units-" + std::to_string(getpid()));
  std::filesystem::create_directories(o_Work / "out");
  std::string o_Command = "soffice -env:UserInstallation=file://" + (o_Work / "profile").string() +
                          " --headless --convert-to rtf --outdir " + (o_Work / "out").string();
  const std::vector<std::string> ao = ao_Names();
  for (const std::string& o_Name : ao)
    o_Command += " " + (so_Folder / (o_Name + ".rtf")).string();
  ASSERT_EQ(std::system((o_Command + " > /dev/null 2>&1").c_str()), 0) << o_Command;
  for (const std::string& o_Name : ao)
    EXPECT_EQ(o_Units(o_Work / "out" / (o_Name + ".rtf")), o_Read(so_Folder / (o_Name + ".units"))) << o_Name;
  std::filesystem::remove_all(o_Work);
}

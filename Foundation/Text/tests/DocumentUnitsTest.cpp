// TUs in real documents: the fixtures of documents/units hold TUs in the
// writers' layout (every marker in a hidden group of its own, sources
// hidden) in a plain paragraph, a table cell, a footnote and a hyperlink's
// text. Each document, and the same document opened and saved by
// LibreOffice, must give the TU segments listed beside it; where soffice is
// installed the LibreOffice step is done again here. The same holds for
// each document written again by the system's writers (<name>.emitted.rtf,
// made by make-units.py with qlx-rtf-probe --rewrite) and for that file
// saved by LibreOffice (<name>.emitted.lo.rtf).
#include "Foundation/Text/tests/DocumentReader.h"
#include "Foundation/Text/tests/DocumentUnits.h"
#include "Foundation/Text/tests/DocumentWriter.h"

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
// one line each; reader and marker errors fail the test. With po_Written,
// the segmented document is written again into it.
std::string o_UnitsOf(const std::string& o_Rtf, const std::string& o_Path, std::string* po_Written = nullptr)
{
  rtf_document::st_Document so;
  rtf_document::v_Read(o_Rtf, &so);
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
  if (po_Written != nullptr)
    *po_Written = rtf_document::o_Write(so);
  return o;
}

std::string o_Units(const std::filesystem::path& o_Path)
{
  return o_UnitsOf(o_Read(o_Path), o_Path.string());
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
    EXPECT_EQ(o_Units(so_Folder / (o_Name + ".emitted.rtf")), o_Expected) << o_Name << " written again";
    EXPECT_EQ(o_Units(so_Folder / (o_Name + ".emitted.lo.rtf")), o_Expected)
      << o_Name << " written again, saved by LibreOffice";
  }
}

TEST(CoarseSegmentDocuments, WrittenAgainTheUnitsStay)
{
  for (const std::string& o_Name : ao_Names())
  {
    std::string o_Written, o_Twice, o_Thrice;
    const std::string o_Units = o_UnitsOf(o_Read(so_Folder / (o_Name + ".rtf")), o_Name, &o_Written);
    EXPECT_EQ(o_UnitsOf(o_Written, o_Name + " written", &o_Twice), o_Units) << o_Written;
    // The layout is the writer's own from the second writing on (the first
    // reading keeps a style's control words in the items they came in, the
    // second finds them in one).
    o_UnitsOf(o_Twice, o_Name + " written twice", &o_Thrice);
    EXPECT_EQ(o_Thrice, o_Twice) << o_Name;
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
  {
    // The document as it is, and as the system's writers write it.
    std::string o_Written;
    o_UnitsOf(o_Read(so_Folder / (o_Name + ".rtf")), o_Name, &o_Written);
    std::ofstream(o_Work / (o_Name + ".emitted.rtf"), std::ios::binary) << o_Written;
    for (const std::filesystem::path& o_Path : {so_Folder / (o_Name + ".rtf"), o_Work / (o_Name + ".emitted.rtf")})
    {
      o_Command += ' ';
      o_Command += o_Path.string();
    }
  }
  ASSERT_EQ(std::system((o_Command + " > /dev/null 2>&1").c_str()), 0) << o_Command;
  for (const std::string& o_Name : ao)
  {
    const std::string o_Expected = o_Read(so_Folder / (o_Name + ".units"));
    EXPECT_EQ(o_Units(o_Work / "out" / (o_Name + ".rtf")), o_Expected) << o_Name;
    EXPECT_EQ(o_Units(o_Work / "out" / (o_Name + ".emitted.rtf")), o_Expected) << o_Name << " written again";
  }
  std::filesystem::remove_all(o_Work);
}

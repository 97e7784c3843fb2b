// The working RTF of a page walked by the text library's file context, as
// the batch tools walk it: the tag groups map to its TAG and EXTERNAL
// patterns by the style names, so units hold no tag text and block tags lie
// outside every unit; a walk that leaves every unit writes the document back
// to the same markup.
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/RTF/RTFFileReader.h"
#include "Convert/SGML/SGMLEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Foundation/Text/tests/FileContextFixture.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

namespace
{
// Walks the working RTF of a page (read by the given reader) through the
// file context, leaving every unit; gives the units' strings joined by '|'
// and checks that the walk wrote the page back as it was read.
template <class Reader>
std::string so_WalkPage(const std::string& o_Page)
{
  CT_Convert_SGMLSettings o_Settings;
  EXPECT_TRUE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Settings, QUELIX_CONVERT_HTML4_INI, 0, nullptr,
                                                                      1, 1, 1));
  CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
  ro_Reader.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  file_context_test::CT_Folder o_Folder;
  {
    CT_FileOutput o_File(o_Folder.o_Path("in.rtf"));
    EXPECT_TRUE(o_File.vb_Open());
    CT_RTFEmitter o_Rtf(&o_File, 1, 1, 1);
    Filter::CT_CRLFFilter o_Filter(&o_Rtf, Filter::CT_CRLFFilter::es_Blanks, &ro_Reader);
    EXPECT_TRUE(Reader(&o_Filter, o_Page, &ro_Reader).b_Read());
    o_File.vv_Close();
  }
  const file_context_test::st_Walk so = file_context_test::so_Walk(
    o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1, file_context_test::v_Leave,
    [](CT_RTFFileContext* pco) { pco->v_AddTagSupportPatterns(pco->pco_GetOldHeader()->pco_GetStyleSheet()); });
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_TRUE(so.an_Errors.empty());
  // No tag text in any unit: the inline tags of a sentence are groups
  // inside its unit, so its words stay together.
  std::string o_Units;
  for (const std::string& o : so.ao_Units)
  {
    EXPECT_EQ(o.find('<'), std::string::npos) << o;
    o_Units += o + "|";
  }
  // Written back by the context and cleaned to markup, the page is what it
  // was read as.
  CT_MemoryOutput o_Direct, o_Back;
  CT_SGMLEmitter o_DirectEmitter(&o_Direct, &ro_Reader, 1252), o_BackEmitter(&o_Back, &ro_Reader, 1252);
  Filter::CT_CRLFFilter o_Filter(&o_DirectEmitter, Filter::CT_CRLFFilter::es_Blanks, &ro_Reader);
  EXPECT_TRUE(Reader(&o_Filter, o_Page, &ro_Reader).b_Read());
  EXPECT_TRUE(CT_RTFFileReader(&o_BackEmitter, o_Folder.o_Path("out.rtf")).b_Read())
    << CT_WinFile::so_ToUtf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
  EXPECT_EQ(o_Back.o_GetBytes(), o_Direct.o_GetBytes());
  return o_Units;
}

TEST(ConvertFileContext, UnitsHoldTextAndInlineTagsOnly)
{
  const std::string o_Page = QUELIX_CONVERT_TEST_DATA "/page-1252.html";
  for (const std::string& o_Units : {so_WalkPage<CT_SGMLReader>(o_Page), so_WalkPage<CT_HTMLReader>(o_Page)})
  {
    for (const char* qccz :
         {"Price list|", "Prices & terms|", "not six", "Second paragraph with a link and ", "One|", "Two|"})
      EXPECT_NE(o_Units.find(qccz), std::string::npos) << qccz << " in " << o_Units;
    EXPECT_EQ(o_Units.find("document.write"), std::string::npos);
    EXPECT_EQ(o_Units.find("margin"), std::string::npos);
  }
  // A LibreOffice page: a table, lists, footnotes and links.
  const std::string o_Units =
    so_WalkPage<CT_HTMLReader>(QUELIX_CONVERT_TEST_DATA "/libreoffice/libreoffice-writer.html");
  EXPECT_EQ(o_Units.find("so-language"), std::string::npos);
  EXPECT_NE(o_Units.find("|"), std::string::npos);
}

TEST(ConvertFileContext, SourceTabsAreBlanksOutsidePreformattedText)
{
  // A tab in the page's indentation is white space as the page renders it,
  // not a tab stop that ends the unit in the middle of its sentence.
  for (const std::string& o_Units : {so_WalkPage<CT_SGMLReader>(QUELIX_CONVERT_TEST_DATA "/indented-tabs.html"),
                                     so_WalkPage<CT_HTMLReader>(QUELIX_CONVERT_TEST_DATA "/indented-tabs.html")})
  {
    EXPECT_NE(o_Units.find("|The printer   prints the pages of the report.|"), std::string::npos) << o_Units;
    EXPECT_EQ(o_Units.find("The printer|"), std::string::npos) << o_Units;
  }
}
}  // namespace

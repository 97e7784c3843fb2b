// The working RTF of a page walked by the text library's file context, as
// the batch tools walk it: the tag groups map to its TAG and EXTERNAL
// patterns by the style names, so units hold no tag text and block tags lie
// outside every unit; a walk that leaves every unit writes the document back
// to the same markup.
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
TEST(ConvertFileContext, UnitsHoldTextAndInlineTagsOnly)
{
  CT_Convert_SGMLSettings o_Settings;
  ASSERT_TRUE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Settings, QUELIX_CONVERT_HTML4_INI, 0,
                                                                       nullptr, 1, 1, 1));
  CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
  ro_Reader.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  const std::string o_Page = QUELIX_CONVERT_TEST_DATA "/page-1252.html";
  file_context_test::CT_Folder o_Folder;
  {
    CT_FileOutput o_File(o_Folder.o_Path("in.rtf"));
    ASSERT_TRUE(o_File.vb_Open());
    CT_RTFEmitter o_Rtf(&o_File, 1, 1, 1);
    ASSERT_TRUE(CT_SGMLReader(&o_Rtf, o_Page, &ro_Reader).b_Read());
    o_File.vv_Close();
  }
  const file_context_test::st_Walk so = file_context_test::so_Walk(
    o_Folder.o_Path("in.rtf"), o_Folder.o_Path("out.rtf"), 1, file_context_test::v_Leave,
    [](CT_RTFFileContext* pco) { pco->v_AddTagSupportPatterns(pco->pco_GetOldHeader()->pco_GetStyleSheet()); });
  EXPECT_EQ(so.n_Error, 0u);
  EXPECT_TRUE(so.an_Errors.empty());
  // The strings of the units: no tag text in any; the inline tags of a
  // sentence are groups inside its unit, so its words stay together.
  std::string o_Units;
  for (const std::string& o : so.ao_Units)
  {
    EXPECT_EQ(o.find('<'), std::string::npos) << o;
    o_Units += o + "|";
  }
  for (const char* qccz : {"Price list|", "Prices & terms|", "not six", "Second paragraph with a link and ",
                           "One|", "Two|"})
    EXPECT_NE(o_Units.find(qccz), std::string::npos) << qccz << " in " << o_Units;
  EXPECT_EQ(o_Units.find("document.write"), std::string::npos);
  EXPECT_EQ(o_Units.find("margin"), std::string::npos);

  // Written back by the context and cleaned to markup, the page is what it
  // was read as.
  CT_MemoryOutput o_Direct, o_Back;
  CT_SGMLEmitter o_DirectEmitter(&o_Direct, &ro_Reader, 1252), o_BackEmitter(&o_Back, &ro_Reader, 1252);
  ASSERT_TRUE(CT_SGMLReader(&o_DirectEmitter, o_Page, &ro_Reader).b_Read());
  ASSERT_TRUE(CT_RTFFileReader(&o_BackEmitter, o_Folder.o_Path("out.rtf")).b_Read())
    << CT_WinFile::so_ToUtf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
  EXPECT_EQ(o_Back.o_GetBytes(), o_Direct.o_GetBytes());
}
}  // namespace

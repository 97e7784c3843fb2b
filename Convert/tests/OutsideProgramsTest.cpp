// The working RTF of every reader, opened by other programs: unrtf reads it
// with the document's text, and LibreOffice opens it with the tags in their
// own colours (external tags grey, internal tags red, as the default style
// sheet gives them); and translate-toolkit's TMX reader reads a bilingual
// file's units. A program that is not installed skips its test and says so
// (scripts/deps.sh installs unrtf; LibreOffice comes with
// libreoffice-writer-nogui, translate-toolkit with its package).
#include "Convert/Events/CRLFFilter.h"
#include "Convert/HTML/HTMLReader.h"
#include "Convert/RTF/RTFEmitter.h"
#include "Convert/SGML/SGMLReader.h"
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/TMX/TMXEmitter.h"
#include "Convert/TMX/TMXReader.h"
#include "Convert/tests/ConvertTestSupport.h"
#include "Platform/Basis/Streams/Output.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace convert_test;

namespace
{
bool sb_Installed(const std::string& o_Program)
{
  return std::system(("command -v " + o_Program + " > /dev/null 2>&1").c_str()) == 0;
}

// The working RTF of a fixture through the named reader ("html", "sgml",
// "tmx"), written into the folder; its path.
std::string so_WorkingRtf(const CT_ScratchFolder& ro_Folder, const char* qccz_Reader, const char* qccz_File,
                          const char* qccz_Settings)
{
  CT_Convert_SGMLSettings o_Settings;
  EXPECT_TRUE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o_Settings, qccz_Settings, 0, nullptr, 1, 1, 1))
    << so_TakeError();
  CT_Convert_ReaderSettings& ro_Reader = o_Settings.ro_GetReaderSettings();
  ro_Reader.v_SetCodePage(CT_Convert_ReaderSettings::es_Document, 1252);
  const std::string o_Input = std::string(QUELIX_CONVERT_TEST_DATA "/") + qccz_File;
  const std::string o_Path = ro_Folder.o_Path(std::string(qccz_Reader) + ".rtf");
  CT_FileOutput o_File(o_Path);
  EXPECT_TRUE(o_File.vb_Open());
  CT_RTFEmitter o_Rtf(&o_File, 1, 1, 1);
  Filter::CT_CRLFFilter o_Filter(&o_Rtf, Filter::CT_CRLFFilter::es_Blanks, &ro_Reader);
  const std::string o_Reader = qccz_Reader;
  const bool b = o_Reader == "html"   ? CT_HTMLReader(&o_Filter, o_Input, &ro_Reader).b_Read()
                 : o_Reader == "sgml" ? CT_SGMLReader(&o_Filter, o_Input, &ro_Reader).b_Read()
                                      : CT_TMXReader(&o_Rtf, o_Input).b_Read();
  EXPECT_TRUE(b) << so_TakeError();
  o_File.vv_Close();
  return o_Path;
}

const struct
{
  const char* qccz_Reader;
  const char* qccz_File;
  const char* qccz_Settings;
  const char* qccz_Text;  // a text the document holds
} saso_Documents[] = {
  {"html", "libreoffice/libreoffice-writer.html", QUELIX_CONVERT_HTML4_INI, "cell"},
  {"sgml", "manual.sgm", QUELIX_CONVERT_TEST_DATA "/manual.ini", "Quelix"},
  {"tmx", "export.tmx", QUELIX_CONVERT_HTML4_INI, "{Enter}"},
};

TEST(OutsidePrograms, UnrtfReadsEachReadersRtf)
{
  if (!sb_Installed("unrtf"))
    GTEST_SKIP() << "unrtf is not installed (scripts/deps.sh installs it)";
  CT_ScratchFolder o_Folder;
  for (const auto& ro : saso_Documents)
  {
    SCOPED_TRACE(ro.qccz_File);
    const std::string o_Rtf = so_WorkingRtf(o_Folder, ro.qccz_Reader, ro.qccz_File, ro.qccz_Settings);
    const std::string o_Text = o_Folder.o_Path("unrtf.txt");
    ASSERT_EQ(std::system(("unrtf --text " + o_Rtf + " > " + o_Text + " 2>/dev/null").c_str()), 0);
    EXPECT_NE(so_ReadFile(o_Text).find(ro.qccz_Text), std::string::npos);
  }
}

// The colour LibreOffice gave the span that holds the text (escaped as in
// XML), through the span's automatic style; empty when not found.
std::string so_SpanColour(const std::string& o_Flat, const std::string& o_Text)
{
  const size_t n_Text = o_Flat.find(">" + o_Text);
  if (n_Text == std::string::npos)
    return {};
  const size_t n_Name = o_Flat.rfind("text:style-name=\"", n_Text);
  if (n_Name == std::string::npos)
    return {};
  const std::string o_Style = o_Flat.substr(n_Name + 17, o_Flat.find('"', n_Name + 17) - n_Name - 17);
  const size_t n_Style = o_Flat.find("style:name=\"" + o_Style + "\" style:family=\"text\"");
  const size_t n_End = o_Flat.find("</style:style>", n_Style);
  const size_t n_Colour = o_Flat.find("fo:color=\"", n_Style);
  if (n_Style == std::string::npos || n_Colour > n_End)
    return {};
  return o_Flat.substr(n_Colour + 10, 7);
}

TEST(OutsidePrograms, LibreOfficeOpensThePageWithTagsInTheirColours)
{
  if (!sb_Installed("soffice"))
    GTEST_SKIP() << "soffice is not installed (Debian package libreoffice-writer-nogui)";
  CT_ScratchFolder o_Folder;
  const std::string o_Rtf =
    so_WorkingRtf(o_Folder, "html", "libreoffice/libreoffice-writer.html", QUELIX_CONVERT_HTML4_INI);
  const std::string o_Command = "soffice -env:UserInstallation=file://" + o_Folder.o_Path("profile") +
                                " --headless --convert-to fodt --outdir " + o_Folder.o_Path("out") + " " + o_Rtf +
                                " > /dev/null 2>&1";
  ASSERT_EQ(std::system(o_Command.c_str()), 0);
  const std::string o_Flat = so_ReadFile(o_Folder.o_Path("out/html.fodt"));
  ASSERT_FALSE(o_Flat.empty());
  EXPECT_EQ(so_SpanColour(o_Flat, "&lt;/p&gt;"), "#808080");
  EXPECT_EQ(so_SpanColour(o_Flat, "&lt;/font&gt;"), "#ff0000");
  EXPECT_NE(o_Flat.find(">cell"), std::string::npos);
}
TEST(OutsidePrograms, TranslateToolkitReadsTheBilingualFile)
{
  if (std::system("/usr/bin/python3 -c 'import translate.storage.tmx' > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "translate-toolkit is not installed (Debian package translate-toolkit)";
  CT_ScratchFolder o_Folder;
  const std::string o_Bif = o_Folder.o_Path("a.htm.bif");
  {
    CT_FileOutput o_File(o_Bif);
    ASSERT_TRUE(o_File.vb_Open());
    CT_TMXEmitter o_Tmx(&o_File, 0x0409, 0x0407, CT_3StTagFormat(), CT_3StTagFormat(), "a.htm", "HTML4.ini");
    o_Tmx.vv_BeginDocument(1252, false);
    o_Tmx.vv_Tag(u"<p>", CT_Convert_Emitter::es_External);
    o_Tmx.vv_BeginUnit();
    o_Tmx.vv_Text(u"Hallo ");
    o_Tmx.vv_Tag(u"<b>", CT_Convert_Emitter::es_Internal);
    o_Tmx.vv_Text(u"Welt & Co");
    o_Tmx.vv_UnitTarget(87);
    o_Tmx.vv_Text(u"Hello ");
    o_Tmx.vv_Tag(u"<b>", CT_Convert_Emitter::es_Internal);
    o_Tmx.vv_Text(u"world & Co");
    o_Tmx.vv_EndUnit();
    o_Tmx.vv_Tag(u"</p>", CT_Convert_Emitter::es_External);
    o_Tmx.vv_EndDocument();
    o_File.vv_Close();
  }
  const std::string o_Out = o_Folder.o_Path("units.txt");
  const std::string o_Command =
    "/usr/bin/python3 -c \"import sys; from translate.storage import tmx; "
    "[print(repr(u.source), repr(u.target)) for u in tmx.tmxfile.parsefile(sys.argv[1]).units]\" " +
    o_Bif + " > " + o_Out + " 2>&1";
  ASSERT_EQ(std::system(o_Command.c_str()), 0) << so_ReadFile(o_Out);
  EXPECT_EQ(so_ReadFile(o_Out), "'<p>' None\n'Hallo <b>Welt & Co' 'Hello <b>world & Co'\n'</p>' None\n");
}
}  // namespace

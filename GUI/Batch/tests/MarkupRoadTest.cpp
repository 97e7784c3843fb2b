// HTML, SGML and TMX documents in a batch job, through the conversion
// library: Translate writes the bilingual file beside the page, Clean up
// writes the page (or the document a TMX file came from) back, and the
// settings file is read on first need and again after it failed.
#include "BatchTestSupport.h"

#include <fstream>

namespace
{
const std::string so_ConvertData = QUELIX_CONVERT_TEST_DATA;

// A TMX file that a document named sqccz_File was made into, with one unit
// whose target differs from its source.
std::string so_Tmx(const char* qccz_File)
{
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n"
                     "<header creationtool=\"Other\" creationtoolversion=\"1\" segtype=\"sentence\" o-tmf=\"x\" "
                     "adminlang=\"en-US\" srclang=\"en-US\" datatype=\"plaintext\">"
                     "<prop type=\"x-quelix-file\">") +
         qccz_File +
         "</prop></header>\n<body>\n"
         "<tu><prop type=\"x-quelix-match\">100</prop><tuv xml:lang=\"en-US\"><seg>Open the file.</seg></tuv>"
         "<tuv xml:lang=\"de-DE\"><seg>Die Datei öffnen.</seg></tuv></tu>\n</body>\n</tmx>\n";
}

class MarkupRoad : public BatchFixture
{
protected:
  void SetUp() override
  {
    BatchFixture::SetUp();
    m_po_Settings->o_HTMLSettingsFile.v_Set(CT_WinFile::so_FromUtf8(QUELIX_CONVERT_HTML4_INI).c_str());
    m_o_Page = so_ReadFile(so_ConvertData + "/page-1252.html");
  }

  // Runs a job; the CSV report comes back.
  std::string o_Run(unsigned n_Mode, const std::vector<std::string>& ao_Names, CT_Forum* pco_Listener = nullptr)
  {
    auto po = po_Job(n_Mode);
    if (pco_Listener)
      po->vv_AddListener(pco_Listener);
    for (const std::string& o_Name : ao_Names)
      po->v_Add(o_Path(o_Name));
    po->v_SetLogFile(CT_UString(o_Path16("run.log")));
    po->v_ProcessFiles("Markup", false);
    EXPECT_EQ(sn_PendingError(), 0u);
    EXPECT_TRUE(ao_Temporaries().empty());
    return so_ReadFile(o_Path("run.csv"));
  }

  // Whether the CSV holds the document's row as counted (not skipped).
  bool b_Counted(const std::string& o_Csv, const std::string& o_Name) const
  {
    const size_t n = o_Csv.find("\r\n" + o_Path(o_Name) + ";");
    return n != std::string::npos && o_Csv.compare(n + 3 + o_Path(o_Name).size(), 12, "File skipped") != 0;
  }

  std::string m_o_Page;
};

TEST_F(MarkupRoad, TranslateLeavesThePageAndWritesItsBilingualFile)
{
  sv_WriteFile(o_Path("a.htm"), m_o_Page);
  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeTranslate, {"a.htm"});
  EXPECT_TRUE(b_Counted(o_Csv, "a.htm")) << o_Csv;
  EXPECT_EQ(so_ReadFile(o_Path("a.htm")), m_o_Page);
  const std::string o_Bif = so_ReadFile(o_Path("a.htm.bif"));
  for (const char* qccz : {"<tmx version=\"1.4\">", "creationtool=\"MORVEX Lumivar for Windows\"", "datatype=\"html\"",
                           "<prop type=\"x-quelix-file\">a.htm</prop>", "x-quelix-dtd", "Second paragraph with"})
    EXPECT_NE(o_Bif.find(qccz), std::string::npos) << qccz << "\n" << o_Bif;
  EXPECT_FALSE(std::filesystem::exists(o_Path("a.BAK")));
}

TEST_F(MarkupRoad, CleanUpOfTheBilingualFileWritesThePageBack)
{
  sv_WriteFile(o_Path("a.htm"), m_o_Page);
  o_Run(CT_LV_FileProcessing::es_ModeTranslate, {"a.htm"});
  // A translator's work: every unit's target is its source, but for the
  // heading.
  std::string o_Bif = so_ReadFile(o_Path("a.htm.bif"));
  unsigned n_Units = 0;
  for (size_t n = o_Bif.find("x-quelix-match"); n != std::string::npos; n = o_Bif.find("x-quelix-match", n + 1))
  {
    const size_t n_Source = o_Bif.find("<seg>", n) + 5;
    std::string o_Source = o_Bif.substr(n_Source, o_Bif.find("</seg>", n_Source) - n_Source);
    if (o_Source == "Prices &amp; terms")
      o_Source = "Preise &amp; Bedingungen";
    const size_t n_Target = o_Bif.find("<seg", o_Bif.find("<tuv", n_Source));
    o_Bif.replace(n_Target, o_Bif.find("</tuv>", n_Target) - n_Target, "<seg>" + o_Source + "</seg>");
    ++n_Units;
  }
  EXPECT_GE(n_Units, 5u) << o_Bif;
  sv_WriteFile(o_Path("a.htm.bif"), o_Bif);
  std::filesystem::remove(o_Path("a.htm"));

  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeCleanUp, {"a.htm.bif"});
  EXPECT_TRUE(b_Counted(o_Csv, "a.htm.bif")) << o_Csv;
  const std::string o_Page = so_ReadFile(o_Path("a.htm"));
  EXPECT_NE(o_Page.find("<h1>Preise &amp; Bedingungen</h1>"), std::string::npos) << o_Page;
  // Every tag of the original is there, in its order.
  size_t n_At = 0;
  for (const char* qccz : {"<!DOCTYPE HTML PUBLIC", "<meta http-equiv=\"Content-Type\"", "<title>", "<style",
                           "<script>", "<!-- a comment with <p> inside -->", "<p>", "<b>", "<i>", "</b>", "</i>",
                           "<a href=page.htm title=\"a > b\">", "<pre>", "<ul>", "<li>", "</body>"})
  {
    const size_t n = o_Page.find(qccz, n_At);
    EXPECT_NE(n, std::string::npos) << qccz << "\n" << o_Page;
    if (n != std::string::npos)
      n_At = n;
  }
}

TEST_F(MarkupRoad, TMXDocumentsGoBackUnderTheirDocumentsName)
{
  struct st_Case
  {
    const char* qccz_Listed;
    const char* qccz_File;  // the document the TMX file was made from
    const char* qccz_Result;
  } ao_Cases[] = {
    {"a.doc.tmx", "a.doc", "a.doc"},
    {"b.tmx", "x.doc", "b.doc"},
    {"c.tmx", nullptr, "c.rtf"},  // no document named: the result is RTF
  };
  for (const st_Case& so : ao_Cases)
  {
    SCOPED_TRACE(so.qccz_Listed);
    std::string o_Tmx = so_Tmx(so.qccz_File ? so.qccz_File : "");
    if (!so.qccz_File)
      o_Tmx.replace(o_Tmx.find("<prop type=\"x-quelix-file\"></prop>"), 34, "");
    sv_WriteFile(o_Path(so.qccz_Listed), o_Tmx);
    EXPECT_TRUE(b_Counted(o_Run(CT_LV_FileProcessing::es_ModeCleanUp, {so.qccz_Listed}), so.qccz_Listed));
    const std::string o_Result = so_ReadFile(o_Path(so.qccz_Result));
    EXPECT_EQ(o_Result.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(o_Result.find("Die Datei "), std::string::npos) << o_Result;
    EXPECT_EQ(so_ReadFile(o_Path(so.qccz_Listed)), o_Tmx);
  }
}

TEST_F(MarkupRoad, ABadSettingsFileSkipsThePageAndIsTriedAgain)
{
  const std::string o_Settings = o_Path("html.ini");
  sv_WriteFile(o_Settings, "[Settings]\nMarkup=nonsense\n");
  m_po_Settings->o_HTMLSettingsFile.v_Set(CT_WinFile::so_FromUtf8(o_Settings).c_str());
  sv_WriteFile(o_Path("a.htm"), m_o_Page);
  sv_WriteFile(o_Path("b.htm"), m_o_Page);
  // The first skip mends the file before the second page.
  class Mender final : public CT_Forum
  {
  public:
    Mender(std::string o_File, std::string o_Good) : m_o_File(std::move(o_File)), m_o_Good(std::move(o_Good)) {}
    void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList) override
    {
      if (n_Code == CT_LV_FileProcessing::sn_NotifyError)
        std::ofstream(m_o_File, std::ios::binary) << m_o_Good;
    }

  private:
    std::string m_o_File, m_o_Good;
  } o_Mender(o_Settings, so_ReadFile(QUELIX_CONVERT_HTML4_INI));
  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeTranslate, {"a.htm", "b.htm"}, &o_Mender);
  EXPECT_NE(o_Csv.find(o_Path("a.htm") + ";File skipped;Invalid DTD settings file " + o_Settings), std::string::npos)
    << o_Csv;
  EXPECT_TRUE(b_Counted(o_Csv, "b.htm")) << o_Csv;
  EXPECT_FALSE(std::filesystem::exists(o_Path("a.htm.bif")));
  EXPECT_TRUE(std::filesystem::exists(o_Path("b.htm.bif")));
}

TEST_F(MarkupRoad, AMissingSettingsFileIsNamedMissingNotInvalid)
{
  const std::string o_Settings = o_Path("nowhere/HTML4.ini");
  m_po_Settings->o_HTMLSettingsFile.v_Set(CT_WinFile::so_FromUtf8(o_Settings).c_str());
  sv_WriteFile(o_Path("a.htm"), m_o_Page);
  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeTranslate, {"a.htm"});
  EXPECT_NE(o_Csv.find(o_Path("a.htm") + ";File skipped;File not found: " + o_Settings), std::string::npos) << o_Csv;
}

TEST_F(MarkupRoad, APageReadDirectlyKeepsItsNameAndGetsItsBackup)
{
  sv_WriteFile(o_Path("a.htm"), m_o_Page);
  sv_WriteFile(o_Path("manual.sgm"), so_ReadFile(so_ConvertData + "/manual.sgm"));
  m_po_Settings->o_SGMLSettingsFile.v_Set(CT_WinFile::so_FromUtf8(so_ConvertData + "/manual.ini").c_str());
  m_po_Settings->i_KeepBackup = 1;
  const std::string o_Csv = o_Run(CT_LV_FileProcessing::es_ModeCleanUp, {"a.htm", "manual.sgm"});
  for (const char* qccz : {"a.htm", "manual.sgm"})
  {
    SCOPED_TRACE(qccz);
    EXPECT_TRUE(b_Counted(o_Csv, qccz)) << o_Csv;
    EXPECT_TRUE(std::filesystem::exists(o_Path(qccz)));
  }
  // Rewritten as the page it was (this job gives no unit a target).
  EXPECT_NE(so_ReadFile(o_Path("a.htm")).find("<!-- a comment with <p> inside -->"), std::string::npos);
  EXPECT_EQ(so_ReadFile(o_Path("a.BAK")), m_o_Page);
  EXPECT_EQ(so_ReadFile(o_Path("manual.BAK")), so_ReadFile(so_ConvertData + "/manual.sgm"));
  // Nothing lands beside the page under another name.
  EXPECT_FALSE(std::filesystem::exists(o_Path("a")));
  EXPECT_FALSE(std::filesystem::exists(o_Path("manual")));
}
}  // namespace

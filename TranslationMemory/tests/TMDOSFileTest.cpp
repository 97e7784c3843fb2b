// The TM-DOS writer and reader: wrapping, long words, text that looks like
// a header line, OEM pages 437 and 850, and files written by other tools.
#include "ExchangeTestSupport.h"

#include "TranslationMemory/Exchange/TMDOSFile.h"

class TMDOSFile : public ExchangeFolder
{
protected:
  void SetUp() override
  {
    ExchangeFolder::SetUp();
    pco_MakeTM(2 | 8 | 32);
  }

  // Exports the TM as TM-DOS into "out" (lossy or not); the file's bytes.
  // The reasons of units left out go into m_ao_Refused.
  std::string o_Export(bool b_Lossy = false)
  {
    struct CT_Refusals : CT_ExchangeReport
    {
      explicit CT_Refusals(std::vector<std::string>* pao) : m_pao(pao) {}
      void vv_Note(et_Note, unsigned, unsigned, std::u16string_view, std::string_view o_Reason) override
      {
        m_pao->emplace_back(o_Reason);
      }
      std::vector<std::string>* m_pao;
    } o_Refusals(&m_ao_Refused);
    st_TMExchangeSettings so;
    so.i_Format = es_FormatTMDOS;
    so.o_File = CT_WinFile(o_Path("out").c_str());
    so.i_Lossy = b_Lossy ? 1 : 0;
    so.pco_Report = &o_Refusals;
    m_po_TM->v_ExportFile(&so);
    return so_ReadFile(o_Path("out"));
  }
  std::vector<std::string> m_ao_Refused;
};

TEST_F(TMDOSFile, WrapsAtBlanksOnly)
{
  const struct
  {
    std::string o_Text;
    std::string o_Lines;
  } aso_Cases[] = {
    {"short text", "short text\r\n"},
    {std::string(79, 'a') + " b", std::string(79, 'a') + "\r\nb\r\n"},
    {std::string(70, 'a') + " " + std::string(20, 'b') + " c",
     std::string(70, 'a') + "\r\n" + std::string(20, 'b') + " c\r\n"},
    {"x " + std::string(200, 'w') + " y", "x\r\n" + std::string(200, 'w') + "\r\ny\r\n"},
    // A text line that would read as a header line keeps its first
    // character in an escape.
    {std::string(78, 'a') + " DATE=20240101 and more", std::string(78, 'a') + "\r\n\\'44ATE=20240101 and more\r\n"},
    {"**", "\\'2a*\r\n"},
  };
  for (const auto& so : aso_Cases)
  {
    std::string o;
    CT_TMDOSFile::v_WriteWrapped(&o, so.o_Text, CT_TMDOSFile::sn_LineWidth);
    EXPECT_EQ(o, so.o_Lines) << so.o_Text;
  }
}

// Under 437 and 850 every unit reads back: long words whole (also beyond
// the line reader's 1024-character pieces), umlauts, escaped header-like
// lines. A character 437 lacks leaves its unit out, named in the report;
// a lossy export writes it as an escape that parses as it.
TEST_F(TMDOSFile, UnitsReadBackInBothPages)
{
  const std::string o_Word200(200, 'w'), o_Word1500(1500, 'v');
  const std::string o_HeaderLike = std::string(78, 'a') + " USER=nobody";
  for (uint32_t n_Page : {437u, 850u})
  {
    SCOPED_TRACE(n_Page);
    CT_CodePage::sv_SetSystemOem(n_Page);
    pco_MakeTM(2 | 8 | 32);
    v_Add(("start " + o_Word200 + " end").c_str(), ("Anfang " + o_Word1500 + " Ende").c_str(), nullptr);
    v_Add("Gr\xFC\xDF"
          "e \xD8re",
          o_HeaderLike.c_str(), nullptr);
    m_ao_Refused.clear();
    const std::string o_Strict = o_Export();
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_EQ(ao_Read(o_Strict, es_FormatTMDOS).size(), n_Page == 437 ? 1u : 2u);
    EXPECT_EQ(m_ao_Refused, n_Page == 437 ? std::vector<std::string>{"its source holds U+00D8, which the TM-DOS (OEM) "
                                                                     "code page lacks"}
                                          : std::vector<std::string>{});
    const std::string o_File = o_Export(true);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    EXPECT_NE(o_File.find("\r\nstart\r\n" + o_Word200 + "\r\nend\r\n"), std::string::npos);
    EXPECT_NE(o_File.find(n_Page == 437 ? "Gr\x81\xE1"
                                          "e \\u216?re"
                                        : "Gr\x81\xE1"
                                          "e \x9Dre"),
              std::string::npos);
    const std::vector<std::string> ao = ao_Read(o_File, es_FormatTMDOS);
    ASSERT_EQ(ao.size(), 2u);
    EXPECT_EQ(o_Source(ao[0]), "start " + o_Word200 + " end");
    EXPECT_EQ(o_German(ao[0]), "Anfang " + o_Word1500 + " Ende");
    EXPECT_EQ(o_Source(ao[1]), n_Page == 437 ? "Gr\xFC\xDF"
                                               "e \\u216?re"
                                             : "Gr\xFC\xDF"
                                               "e \xD8re");
    EXPECT_EQ(o_German(ao[1]), std::string(78, 'a') + " \\'55SER=nobody");
    for (unsigned n_Code : {2u, 8u, 32u})
      EXPECT_EQ(o_Describe(ao[1], n_Code, true, false, 0).substr(0, 4),
                o_Describe(m_ao_Added[1], n_Code, true, false, 0).substr(0, 4));
    m_ao_Added.clear();
  }
}

// A file made by another tool in code page 850. Its texts read into the
// page of their languages (English and German: 1252) also where the
// system's ANSI page is another (Cyrillic 1251 lacks these letters).
TEST_F(TMDOSFile, ReadsAnOem850File)
{
  for (uint32_t n_Ansi : {1252u, 1251u})
  {
    SCOPED_TRACE(n_Ansi);
    CT_CodePage::sv_SetSystemOem(850);
    CT_CodePage::sv_SetSystemAnsi(n_Ansi);
    pco_MakeTM(2 | 8 | 32);
    const std::vector<std::string> ao = ao_Read(so_ReadFile(QUELIX_TM_TEST_DATA "/tm-dos-850.txt"), es_FormatTMDOS);
    ASSERT_EQ(ao.size(), 1u);
    EXPECT_EQ(o_Source(ao[0]), "Gr\xFC\xDF"
                               "e aus K\xF6ln");
    EXPECT_EQ(o_German(ao[0]), "\xC4rger \xE0 la fran\xE7"
                               "aise \xD8re");
    // The user name is in the system's page.
    if (n_Ansi == 1252)
    {
      EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_ChangeUser), m_po_TM->pco_GetUsers()->n_Get(u"J\u00FCrgen"));
    }
    EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_ChangeDate), sn_Time2 - sn_Time2 % 86400);
    EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_UsageCount), 3u);
  }
}

// Hand-written files: empty lines around the texts, a target over several
// lines without a final "**", a unit without target, hidden spans and
// tabs, ATTR lines with and without attributes in the TM.
TEST_F(TMDOSFile, ReadsLooseFiles)
{
  const std::string o_File = "ATTR=<ACME>\r\n\r\n\r\nsource \x1dhidden\x1d text\r\n\r\nonly source\r\n\r\n**\r\n"
                             "\r\nFirst\r\n\r\nZiel\r\n\r\nweiter\tmit Tab\r\n**\r\n"
                             "USED=5\r\nSource\r\n\r\nLast\r\ntarget";
  std::vector<std::string> ao = ao_Read(o_File, es_FormatTMDOS);
  ASSERT_EQ(ao.size(), 3u);
  // The first unit: source "source  text" then target "only source"; the
  // attribute value is new in attribute 1.
  EXPECT_EQ(o_Source(ao[0]), "source  text");
  EXPECT_EQ(o_German(ao[0]), "only source");
  const CT_UString o_ACME(u"ACME");
  EXPECT_EQ(o_Describe(ao[0], 0, false, true, 0),
            "a1=" + std::to_string(m_po_TM->n_GetAttributeValueNumber(1, &o_ACME)) + ",;[source  text]");
  EXPECT_EQ(o_German(ao[1]), "Ziel weiter\\tab mit Tab");
  EXPECT_EQ(o_German(ao[2]), "Last target");
  EXPECT_EQ(n_Field(ao[2], CT_TURecord::es_UsageCount), 5u);

  // A unit without target text is delivered without items after "**", and
  // not at all at the end of the file.
  ao = ao_Read("only\r\n\r\n**\r\nonly\r\n", es_FormatTMDOS);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0], std::string(CT_TURecord::sn_EmptySize, '\0'));

  // A TM without attributes reads an ATTR line as text.
  pco_MakeTM(0, false);
  ao = ao_Read("ATTR=<ACME>\r\nsource\r\n\r\ntarget\r\n**\r\n", es_FormatTMDOS);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(o_Source(ao[0]), "ATTR=<ACME> source");
}

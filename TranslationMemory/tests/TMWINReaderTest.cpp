// The TM-WIN reader unit by unit: language codes of both forms, tags and
// values, segments, the machine-translation variants.
#include "ExchangeTestSupport.h"

#include "TranslationMemory/Exchange/TMWINFile.h"

class TMWINReader : public ExchangeFolder
{
protected:
  void SetUp() override
  {
    ExchangeFolder::SetUp();
    pco_MakeTM();
  }
};

// Every code of the 1.x table reads as its language and is written for it;
// "EUR" and the letters that decide alone read as the table says.
TEST_F(TMWINReader, OldFormLanguageCodes)
{
  const struct
  {
    const char* qccz_Code;
    unsigned n_Primary, n_Sub;
  } aso_Codes[] = {
    {"CAT", 3, 1},   {"CHS", 4, 20},  {"CHT", 4, 19},  {"CZE", 5, 1},   {"DAN", 6, 1},   {"GER", 7, 23},
    {"HEL", 8, 1},   {"USE", 9, 28},  {"UKE", 9, 29},  {"MEX", 10, 40}, {"SPA", 10, 39}, {"FIN", 11, 1},
    {"CAN", 12, 61}, {"FRE", 12, 59}, {"HUN", 14, 1},  {"ITA", 16, 64}, {"JPN", 17, 1},  {"KOR", 18, 66},
    {"DUT", 19, 68}, {"NOR", 20, 70}, {"POL", 21, 1},  {"BRA", 22, 73}, {"POR", 22, 72}, {"RUS", 25, 76},
    {"SWE", 29, 80}, {"WEL", 54, 83}, {"GAL", 54, 82},
  };
  CT_FlatFileDatabase o_Database(nullptr, 1, 0);
  const CT_TMWINFile o_File(&o_Database, m_po_TM.get(), nullptr, 0, nullptr, 0);
  for (const auto& so : aso_Codes)
  {
    SCOPED_TRACE(so.qccz_Code);
    unsigned n_Primary = 0, n_Sub = 0;
    EXPECT_TRUE(o_File.b_ParseLanguageCode(&n_Primary, &n_Sub, so.qccz_Code));
    EXPECT_EQ(n_Primary, so.n_Primary);
    EXPECT_EQ(n_Sub, so.n_Sub);
    EXPECT_EQ(CT_TMWINFile::so_GetLanguageCode(false, so.n_Primary, so.n_Sub), so.qccz_Code);
  }
  // "EUR" (and any code beginning with A or E) is the current target.
  const struct
  {
    const char* qccz_Code;
    bool b_Known;
    unsigned n_Primary, n_Sub;
  } aso_Others[] = {
    {"EUR", true, 7, 23},   {"ARA", true, 7, 23}, {"BXX", true, 22, 73}, {"KYZ", true, 18, 66},
    {"de-CH", true, 7, 24}, {"CXX", false, 0, 0}, {"ZZZ", false, 0, 0},  {"", false, 0, 0},
  };
  for (const auto& so : aso_Others)
  {
    SCOPED_TRACE(so.qccz_Code);
    unsigned n_Primary = 0, n_Sub = 0;
    EXPECT_EQ(o_File.b_ParseLanguageCode(&n_Primary, &n_Sub, so.qccz_Code), so.b_Known);
    EXPECT_EQ(n_Primary, so.n_Primary);
    EXPECT_EQ(n_Sub, so.n_Sub);
  }
  EXPECT_EQ(CT_TMWINFile::so_GetLanguageCode(false, 9, 1), "UKE");
  EXPECT_EQ(CT_TMWINFile::so_GetLanguageCode(false, 30, 1), "EUR");
  EXPECT_EQ(CT_TMWINFile::so_GetLanguageCode(true, 7, 23), "de-DE");
}

// Segments: "UKE" is the TM's English unless sub-languages are checked,
// "\par" is stripped at both ends, "<" survives in a segment, languages the
// TM lacks are dropped, a Seg tag last before "</TrU>" ends its unit.
TEST_F(TMWINReader, Segments)
{
  const std::string o_File = "<TrU>\r\n<Seg L=UKE>\\par \\par  Colour <b> and <i\r\n<Seg L=GER>Farbe\\par \\par\r\n"
                             "<Seg L=FRE>Couleur\r\n</TrU>\r\n"
                             "<TrU>\r\n<Seg L=en-US>Second\r\n</TrU>\r\n";
  std::vector<std::string> ao = ao_Read(o_File, es_FormatTMWIN);
  ASSERT_EQ(ao.size(), 2u);
  EXPECT_EQ(o_Source(ao[0]), "Colour <b> and <i");
  EXPECT_EQ(o_German(ao[0]), "Farbe");
  EXPECT_EQ(o_Segment(ao[0], CT_Language::eo_French, 59), "-");
  EXPECT_EQ(o_Source(ao[1]), "Second");
  EXPECT_EQ(o_German(ao[1]), "-");

  st_TMExchangeSettings so;
  so.i_CheckSubLanguages = 1;
  ao = ao_Read(o_File, es_FormatTMWIN, &so);
  ASSERT_EQ(ao.size(), 2u);
  EXPECT_EQ(o_Source(ao[0]), "-");
  EXPECT_EQ(o_German(ao[0]), "Farbe");
}

// Header tags: dates, users and counts; a value that does not parse leaves
// the unit's stamp; a "<" in a value before the first segment is text
// unless a known tag follows it; attributes and text fields enter the TM.
TEST_F(TMWINReader, HeaderTagsAndValues)
{
  const std::string o_File =
    "<TrU>\r\n<ChD>06032024, 09:15:30\r\n<ChU>carl\r\n<UsD>31022024\r\n<UsC>12\r\n"
    "<Att L=Client>ACME, New<One, ,Ignored\r\n<Att L=Region>North<ChD>garbage\r\n<Txt L=Remark>a <b> c\r\n"
    "<Seg L=en-US>text\r\n</TrU>\r\n";
  const std::vector<std::string> ao = ao_Read(o_File, es_FormatTMWIN);
  ASSERT_EQ(ao.size(), 1u);
  // Without a CrD the change date is also the creation date.
  EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_CreationDate), sn_Time2);
  EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_ChangeDate), sn_Time2);
  EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_UsageDate), 0u);  // 31 February does not parse
  EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_UsageCount), 12u);
  const unsigned n_Carl = m_po_TM->pco_GetUsers()->n_Get(u"carl");
  EXPECT_NE(n_Carl, 0u);
  EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_ChangeUser), n_Carl);
  EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_CreationUser), n_Carl);
  const CT_UString o_Region(u"Region"), o_North(u"North"), o_New(u"New<One"), o_Remark(u"Remark");
  EXPECT_EQ(m_po_TM->n_GetAttributeNumber(&o_Region), 3u);
  EXPECT_EQ(m_po_TM->n_GetAttributeValueNumber(3, &o_North), 1u);
  EXPECT_EQ(m_po_TM->n_GetAttributeValueNumber(1, &o_New), 3u);
  EXPECT_EQ(o_Describe(ao[0], 0, false, true, 0), "a1=1,3,;a3=1,;t2=a <b> c;[text]");
  EXPECT_NE(m_po_TM->pco_GetTextFieldNames()->n_Get(&o_Remark), 0u);

  // With new fields ignored nothing enters the TM.
  st_TMExchangeSettings so;
  so.i_IgnoreNewFields = 1;
  const std::vector<std::string> ao_Ignored =
    ao_Read("<TrU><Att L=Other>x<Txt L=Other>y<Att L=Client>Unknown, ACME<Seg L=en-US>t</TrU>", es_FormatTMWIN, &so);
  ASSERT_EQ(ao_Ignored.size(), 1u);
  EXPECT_EQ(o_Describe(ao_Ignored[0], 0, false, true, 0), "a1=1,;[t]");
}

// The machine-translation variants: extension tags are not text, and the
// translated copy becomes the target.
TEST_F(TMWINReader, VariantsBringTheTranslationBack)
{
  const std::string o_Logos =
    "<LGS-EXT>\r\n<TrU>\r\n<CrU>MT!\r\n<ChU>bj\xF6rn\r\n<Seg L=en-US>Hello\r\n<Seg L=de-DE>\r\n</LGS-EXT>\r\n"
    "Hallo\r\n<LGS-EXT>\r\n</TrU>\r\n</LGS-EXT>";
  std::vector<std::string> ao = ao_Read(o_Logos, es_FormatLogos);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(o_German(ao[0]), "Hallo");
  EXPECT_EQ(n_Field(ao[0], CT_TURecord::es_CreationUser), m_po_TM->pco_GetUsers()->n_Get(u"MT!"));

  const std::string o_Systran = "{\\rtf1\\ansi\r\n<TrU>\r\n<Seg L=en-US>Hello\r\n<Seg L=de-DE>\r\n\\par +-\n\\par \r\n"
                                "Hallo\r\n\\par +-\n\\par \r\n</TrU>\r\n\\par +-\n\\par \r\n}";
  ao = ao_Read(o_Systran, es_FormatSystran);
  ASSERT_EQ(ao.size(), 1u);
  // The separators inside stay: the variant text is stored as it comes.
  EXPECT_EQ(o_German(ao[0]), "+- \\par  Hallo \\par +-");
}

// Bytes that are no unit give none; a unit without a Seg tag comes as a
// unit without segments, so the reading goes on after it; a unit cut off by
// the end of the file keeps what it read.
TEST_F(TMWINReader, BrokenFiles)
{
  EXPECT_TRUE(ao_Read("", es_FormatTMWIN).empty());
  const std::vector<std::string> ao_NoSegment =
    ao_Read("<TrU><ChU>x</TrU><TrU><Seg L=en-US>next</TrU>", es_FormatTMWIN);
  ASSERT_EQ(ao_NoSegment.size(), 2u);
  EXPECT_EQ(o_Source(ao_NoSegment[0]), "-");  // no source segment
  EXPECT_EQ(o_Source(ao_NoSegment[1]), "next");
  EXPECT_TRUE(ao_Read("<Tr", es_FormatTMWIN).empty());
  const std::vector<std::string> ao = ao_Read("<TrU>\n<Seg L=en-US>cut\tshort", es_FormatTMWIN);
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(o_Source(ao[0]), "cut\\tab short");
  EXPECT_FALSE(sb_Pending());
}

#include "Platform/Basis/Streams/Input.h"
#include "Platform/Markup/TMXModel.h"
#include "Platform/Markup/TMXParser.h"
#include "TranslationMemory/tests/BuiltInTablesTestSupport.h"
#include "Platform/Markup/tests/TMXTestDump.h"
#include "TranslationMemory/Exchange/TMXConvert.h"
#include "TranslationMemory/tests/TURecordTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace
{
// English (US) -> German (Germany), Japanese; every system field kept; two
// attributes, one text field.
std::unique_ptr<CT_TranslationMemory> spo_MakeExchangeTM()
{
  auto po = spo_MakeTM();
  st_TMSetup* pso = po->pso_GetSetup();
  pso->n_SystemFields = 63;
  pso->n_Targets = 2;
  pso->aso_Targets[1].n_Primary = CT_Language::eo_Japanese;
  pso->aso_Targets[1].n_Sub = 1;
  for (const char16_t* qcuz : {u"Domain", u"Client"})
  {
    const CT_UString o(qcuz);
    po->n_AddAttribute(&o);
  }
  for (const char16_t* qcuz : {u"Law", u"Tax", u"Medicine"})
  {
    const CT_UString o(qcuz);
    po->n_AddAttributeValue(1, &o);
  }
  const CT_UString o_Acme(u"Acme"), o_Note(u"Note");
  po->n_AddAttributeValue(2, &o_Acme);
  po->n_AddTextField(&o_Note);
  return po;
}

class TMXConvert : public TURecordErrors
{
protected:
  void TearDown() override
  {
    TURecordErrors::TearDown();
    if (m_o_TZ)
    {
      setenv("TZ", m_o_TZ->c_str(), 1);
      tzset();
    }
  }
  void v_SetTZ(const char* qccz_Zone)
  {
    if (!m_o_TZ)
      m_o_TZ = getenv("TZ") ? getenv("TZ") : "";
    setenv("TZ", qccz_Zone, 1);
    tzset();
  }

  std::optional<std::string> m_o_TZ;
};

void sv_SetSegment(CT_TURecord* pco, const char* qccz_Stored, unsigned n_Primary, unsigned n_Sub)
{
  pco->v_SetSegment(qccz_Stored, n_Primary, n_Sub, true);
}
}  // namespace

// A full TU: dates, users, attributes, a text field, the source and both
// targets, texts with markup characters, an arrow and Japanese.
TEST_F(TMXConvert, TURecordBecomesAUnit)
{
  v_SetTZ("UTC0");
  const auto po_TM = spo_MakeExchangeTM();
  CT_TURecord o_Record(po_TM.get());
  o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, 1700000000);
  o_Record.n_SetSystemField(CT_TURecord::es_ChangeDate, 1700000100);
  o_Record.n_SetSystemField(CT_TURecord::es_UsageCount, 4);
  const CT_UString o_Anna(u"anna"), o_Bob(u"bob");
  o_Record.n_SetSystemField(CT_TURecord::es_CreationUser, &o_Anna);
  o_Record.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Bob);
  o_Record.v_SetAttributeValue(1, 3, true);
  o_Record.v_SetAttributeValue(1, 1, true);
  o_Record.v_SetAttributeValue(2, 1, true);
  const CT_UString o_Field(u"checked");
  o_Record.b_SetTextField(&o_Field, 1);
  sv_SetSegment(&o_Record, "A & B < C > D \\{x\\} \\u8594?", CT_Language::eo_English, CT_Language::eo_EnglishUS);
  sv_SetSegment(&o_Record, "{\\b Fett} & mehr", CT_Language::eo_German, CT_Language::eo_GermanGermany);
  sv_SetSegment(&o_Record, "\x93\xfa\\'96\\'7b", CT_Language::eo_Japanese, 1);
  ASSERT_EQ(sn_Error(), 0u);

  CT_TMXTU o_Unit;
  ASSERT_TRUE(CT_TURecordConverter::b_TURecordToTMX(&o_Record, po_TM.get(), &o_Unit));
  EXPECT_EQ(so_DumpUnit(o_Unit), "created=20231114T221320Z by=anna changed=20231114T221500Z changedby=bob count=4 "
                                 "[Att::Domain=Law, Medicine] [Att::Client=Acme] [Txt::Note=checked] "
                                 "{S en-US:A & B < C > D {x} \u2192} {de-DE:Fett & mehr} {ja:\u65e5\u672c}");
  EXPECT_EQ(so_Utf8(o_Unit.apco_Variants[1]->o_Language.o_GetText()), "de-DE");
}

// Fields the TM does not keep stay out; a user number the TM cannot name
// leaves its id out and the unit is still made; a TU without segments
// gives a unit without variants.
TEST_F(TMXConvert, LeavesOutWhatTheTMCannotGive)
{
  const auto po_TM = spo_MakeExchangeTM();
  po_TM->pso_GetSetup()->n_SystemFields = CT_TURecord::es_CreationUser | CT_TURecord::es_ChangeUser;
  CT_TURecord o_Record(po_TM.get());
  o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, 1700000000);
  o_Record.n_SetSystemField(CT_TURecord::es_CreationUser, 7);
  const CT_UString o_Bob(u"bob");
  o_Record.n_SetSystemField(CT_TURecord::es_ChangeUser, &o_Bob);
  CT_TMXTU o_Unit;
  ASSERT_TRUE(CT_TURecordConverter::b_TURecordToTMX(&o_Record, po_TM.get(), &o_Unit));
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_EQ(so_DumpUnit(o_Unit), "changedby=bob");
}

// TMX dates are UTC; stored dates are local standard time, all year.
TEST_F(TMXConvert, DatesMoveByTheStandardTimeOffset)
{
  v_SetTZ("Europe/Berlin");
  struct st_Case
  {
    const char* qccz_Local;
    const char* qccz_Universal;
  } ao_Cases[] = {
    {"20240115T120000Z", "20240115T110000Z"},
    {"20240715T120000Z", "20240715T110000Z"},
    {"19700101T003000Z", "19700101T000001Z"},  // before 1970 UTC: clamped to the first second
  };
  for (const st_Case& o : ao_Cases)
  {
    CT_Time o_Local(0), o_Universal(0);
    ASSERT_TRUE(CT_TMXValues::sb_ParseDate(o.qccz_Local, &o_Local));
    EXPECT_EQ(CT_TMXValues::so_FormatDate(CT_Time(CT_TURecordConverter::sn_LocalToUniversal(o_Local.n_GetTime()))),
              o.qccz_Universal);
  }
  CT_Time o_Universal(0);
  ASSERT_TRUE(CT_TMXValues::sb_ParseDate("20240715T110000Z", &o_Universal));
  EXPECT_EQ(CT_TMXValues::so_FormatDate(CT_Time(CT_TURecordConverter::sn_UniversalToLocal(o_Universal.n_GetTime()))),
            "20240715T120000Z");
}

// A unit into a record: TM languages only, the first source only, stored
// text escaped, characters the page lacks kept.
TEST_F(TMXConvert, UnitBecomesATURecord)
{
  v_SetTZ("UTC0");
  const auto po_TM = spo_MakeExchangeTM();
  CT_TMXTU o_Unit;
  CT_TMXValues::sb_ParseDate("20231114T221320Z", &o_Unit.o_CreationDate);
  o_Unit.o_ChangeID = u"carl";
  o_Unit.n_UsageCount = 9;
  const auto v_Add = [&o_Unit](int n_Source, const char* qccz_Code, std::u16string_view o_Text) {
    CT_TMXTUV o;
    o.n_Source = n_Source;
    o.n_Locale = CT_TMXValues::sn_LocaleOfCode(qccz_Code);
    o.v_AddText(o_Text);
    CT_TMXPh o_Ph;
    o_Ph.o_Text = u"<dropped/>";
    o.v_AddContent(&o_Ph);
    o_Unit.v_AddVariant(&o);
  };
  v_Add(1, "en-GB", u"a\\b {c} \u2192 \u00e9");
  v_Add(1, "en", u"second source");
  v_Add(0, "fr", u"pas dans la MT");
  v_Add(0, "de-AT", u"\u00fcber");
  v_Add(0, "ja-JP", u"\u65e5\u672c");
  CT_TURecord o_Record(po_TM.get());
  ASSERT_TRUE(CT_TURecordConverter::b_TMXToTURecord(&o_Unit, nullptr, &o_Record, 0));
  EXPECT_EQ(sn_Error(), 0u);
  EXPECT_STREQ(o_Record.pc_GetSourceSegment(), "a\\\\b \\{c\\} \\u8594? \xe9");
  EXPECT_STREQ(o_Record.pc_GetSegment(CT_Language::eo_German, CT_Language::eo_GermanGermany), "\xfc"
                                                                                              "ber");
  // The trail byte of the second character is a brace: written escaped.
  EXPECT_STREQ(o_Record.pc_GetSegment(CT_Language::eo_Japanese, 1), "\x93\xfa\\'96\\'7b");
  EXPECT_EQ(o_Record.pc_GetSegment(CT_Language::eo_French, 1), nullptr);
  EXPECT_EQ(o_Record.n_GetSystemField(CT_TURecord::es_CreationDate), 1700000000u);
  EXPECT_EQ(o_Record.n_GetSystemField(CT_TURecord::es_UsageCount), 9u);
  CT_UString o_User;
  EXPECT_TRUE(o_Record.b_GetUserName(CT_TURecord::es_ChangeUser, &o_User));
  EXPECT_EQ(so_Utf8(o_User.o_GetText()), "carl");

  // With sub-languages checked, en-GB is not the TM's English.
  CT_TURecord o_Checked(po_TM.get());
  ASSERT_TRUE(CT_TURecordConverter::b_TMXToTURecord(&o_Unit, nullptr, &o_Checked, 1));
  EXPECT_EQ(o_Checked.pc_GetSourceSegment(), nullptr);

  // A TM-language variant with only inline content is an empty segment.
  CT_TMXTU o_Empty;
  CT_TMXTUV o_Variant;
  o_Variant.n_Locale = 0x0409;
  CT_TMXBpt o_Bpt;
  o_Variant.v_AddContent(&o_Bpt);
  o_Empty.v_AddVariant(&o_Variant);
  CT_TURecord o_None(po_TM.get());
  EXPECT_FALSE(CT_TURecordConverter::b_TMXToTURecord(&o_Empty, nullptr, &o_None, 0));
  EXPECT_EQ(sn_Error(), 50051u);
}

// Segments as TMX files give them, one inline kind in each: the parser
// makes a part of that kind, and the import keeps only the text around it,
// passing over the element with everything nested in it.
TEST_F(TMXConvert, ImportPassesOverEveryInlineKind)
{
  const struct
  {
    const char* qccz_Segment;
    const CT_Type* pcco_Kind;
    const char* qccz_Stored;
  } ao_Cases[] = {
    {"plain <hi type=\"b\">bold</hi>", CT_TMXText::spcco_GetType(), "plain bold"},
    {"a<bpt i=\"1\">&lt;b&gt;</bpt>b", CT_TMXBpt::spcco_GetType(), "ab"},
    {"b<ept i=\"1\">&lt;/b&gt;</ept>c", CT_TMXEpt::spcco_GetType(), "bc"},
    {"<it pos=\"begin\">{\\b </it>open", CT_TMXIt::spcco_GetType(), "open"},
    {"a<ph>&lt;img<sub>caption</sub>/&gt;</ph>b", CT_TMXPh::spcco_GetType(), "ab"},
    {"<ut>{\\f1 </ut>x<ut>}</ut>", CT_TMXUt::spcco_GetType(), "x"},
    {"note<sub>foot<ph>1</ph></sub>.", CT_TMXSub::spcco_GetType(), "note."},
  };
  const auto po_TM = spo_MakeExchangeTM();
  for (const auto& so : ao_Cases)
  {
    SCOPED_TRACE(so.qccz_Segment);
    const std::string o_Document = std::string("<tmx version=\"1.4\"><header srclang=\"en-US\"/><body><tu>"
                                               "<tuv xml:lang=\"en-US\"><seg>") +
                                   so.qccz_Segment + "</seg></tuv></tu></body></tmx>";
    CT_MemoryInput o_Input(o_Document.data(), o_Document.size());
    CT_TMXParser o_Parser(&o_Input);
    const CT_TMXTU* pcco_Unit = o_Parser.pcco_GetNextTU();
    ASSERT_NE(pcco_Unit, nullptr);
    ASSERT_EQ(pcco_Unit->apco_Variants.size(), 1u);
    const auto& apco_Parts = pcco_Unit->apco_Variants[0]->apco_Content;
    EXPECT_TRUE(std::any_of(apco_Parts.begin(), apco_Parts.end(),
                            [&so](const auto& pco) { return pco->vpcco_GetType() == so.pcco_Kind; }));
    CT_TURecord o_Record(po_TM.get());
    ASSERT_TRUE(CT_TURecordConverter::b_TMXToTURecord(pcco_Unit, nullptr, &o_Record, 0));
    EXPECT_STREQ(o_Record.pc_GetSourceSegment(), so.qccz_Stored);
  }
}

// What the export makes, the import takes back to the same record.
TEST_F(TMXConvert, RecordSurvivesTheRoundTrip)
{
  v_SetTZ("America/New_York");
  const auto po_TM = spo_MakeExchangeTM();
  CT_TURecord o_Record(po_TM.get());
  o_Record.n_SetSystemField(CT_TURecord::es_CreationDate, 1600000000);
  o_Record.n_SetSystemField(CT_TURecord::es_UsageDate, 1600000300);
  const CT_UString o_Anna(u"anna");
  o_Record.n_SetSystemField(CT_TURecord::es_CreationUser, &o_Anna);
  sv_SetSegment(&o_Record, "50 \\{%\\} \\\\ \\u8594? caf\xe9", CT_Language::eo_English, CT_Language::eo_EnglishUS);
  sv_SetSegment(&o_Record, "\x93\xfa\\'96\\'7b", CT_Language::eo_Japanese, 1);
  CT_TMXTU o_Unit;
  ASSERT_TRUE(CT_TURecordConverter::b_TURecordToTMX(&o_Record, po_TM.get(), &o_Unit));
  CT_TURecord o_Back(po_TM.get());
  ASSERT_TRUE(CT_TURecordConverter::b_TMXToTURecord(&o_Unit, nullptr, &o_Back, 0));
  EXPECT_EQ(so_BytesOf(o_Back), so_BytesOf(o_Record));
}

// Fields, notes, tags and sub-segment markers travel as placeholders of
// stored code: the program's own file gives the segment back byte for
// byte, so that it is looked up as before; another tool's placeholders (and
// the document converter's) are dropped as ever.
TEST_F(TMXConvert, CodesTravelAsPlaceholdersOfStoredCode)
{
  const struct
  {
    const char* qccz_Stored;
    const char* qccz_Variant;  // so_DumpVariant of the source variant
    const char* qccz_Foreign;  // stored back from another tool's file
  } ao_Cases[] = {
    {"Printed on {\\field {\\fldinst DATE}}.", "{S en-US:Printed on |ph({\\field {\\fldinst DATE}})|.}",
     "Printed on ."},
    {"Open the tray\\{1>\\chftn{\\footnote \\chftn fn}<1\\} now.",
     "{S en-US:Open the tray|ph(\\{1>\\chftn{\\footnote \\chftn fn}<1\\})| now.}", "Open the tray now."},
    {"See {\\field {\\*\\fldinst HYPERLINK \"http://e.org\"}{\\fldrslt the caf\\'e9}}",
     "{S en-US:See |ph({\\field {\\*\\fldinst HYPERLINK \"http://e.org\"}{\\fldrslt the caf\\'e9}})}", "See "},
    // Braces that make no marker stay text.
    {"50 \\{%\\} and \\{x>", "{S en-US:50 {%} and {x>}", "50 \\{%\\} and \\{x>"},
  };
  const auto po_TM = spo_MakeExchangeTM();
  CT_TMXHeader o_Own;
  ASSERT_TRUE(CT_TURecordConverter::b_TMToTMXHeader(po_TM.get(), &o_Own));
  // The document converter's bilingual file: the same tool, the page's
  // markup in its placeholders.
  CT_TMXHeader o_Bilingual = o_Own;
  o_Bilingual.o_OTmf = u"Quelix";
  o_Bilingual.n_DataType = CT_TMXHeader::eo_DataHTML;
  for (const auto& so : ao_Cases)
  {
    SCOPED_TRACE(so.qccz_Stored);
    CT_TURecord o_Record(po_TM.get());
    sv_SetSegment(&o_Record, so.qccz_Stored, CT_Language::eo_English, CT_Language::eo_EnglishUS);
    CT_TMXTU o_Unit;
    ASSERT_TRUE(CT_TURecordConverter::b_TURecordToTMX(&o_Record, po_TM.get(), &o_Unit));
    ASSERT_EQ(o_Unit.apco_Variants.size(), 1u);
    EXPECT_EQ(so_DumpVariant(*o_Unit.apco_Variants[0]), so.qccz_Variant);
    CT_TURecord o_Back(po_TM.get());
    ASSERT_TRUE(CT_TURecordConverter::b_TMXToTURecord(&o_Unit, &o_Own, &o_Back, 0));
    EXPECT_STREQ(o_Back.pc_GetSourceSegment(), so.qccz_Stored);
    for (const CT_TMXHeader* pcco_Header :
         {static_cast<const CT_TMXHeader*>(nullptr), static_cast<const CT_TMXHeader*>(&o_Bilingual)})
    {
      CT_TURecord o_Foreign(po_TM.get());
      ASSERT_TRUE(CT_TURecordConverter::b_TMXToTURecord(&o_Unit, pcco_Header, &o_Foreign, 0));
      EXPECT_STREQ(o_Foreign.pc_GetSourceSegment(), so.qccz_Foreign);
    }
  }
}

TEST_F(TMXConvert, TMSetupBecomesTheHeader)
{
  v_SetTZ("UTC0");
  const auto po_TM = spo_MakeExchangeTM();
  st_TMSetup* pso = po_TM->pso_GetSetup();
  pso->n_CreationTime = 1700000000;
  std::u16string_view o_Creator = u"Anna";
  std::copy(o_Creator.begin(), o_Creator.end(), pso->au_Creator);
  std::strcpy(pso->ac_Name, "Legal");
  std::strcpy(pso->ac_Description, "Contracts & more");
  CT_TMXHeader o_Header;
  ASSERT_TRUE(CT_TURecordConverter::b_TMToTMXHeader(po_TM.get(), &o_Header));
  EXPECT_EQ(so_Utf8(o_Header.o_CreationTool.o_GetText()), "MORVEX Lumivar for Windows");
  EXPECT_EQ(so_Utf8(o_Header.o_CreationToolVersion.o_GetText()), "2.2.4.78");
  EXPECT_EQ(so_Utf8(o_Header.o_OTmf.o_GetText()), "Quelix 2.0 Format");
  EXPECT_EQ(o_Header.n_AdminLang, 0x0409u);
  EXPECT_EQ(o_Header.n_SrcLang, 0x0409u);
  EXPECT_EQ(so_Utf8(o_Header.o_SrcLanguage.o_GetText()), "en-US");
  EXPECT_EQ(CT_TMXValues::so_FormatDate(o_Header.o_CreationDate), "20231114T221320Z");
  EXPECT_EQ(so_Utf8(o_Header.o_CreationID.o_GetText()), "Anna");
  std::string o_Props;
  for (const CT_TMXProp& o : o_Header.ao_Props)
  {
    o_Props += '[';
    o_Props += so_Utf8(o.o_Type.o_GetText()) + "=" + so_Utf8(o.o_Value.o_GetText()) + "]";
  }
  EXPECT_EQ(o_Props, "[RTFFontTable=\r\n" + so_BuiltInFontTable() + "][RTFStyleSheet=\r\n" +
                       so_BuiltInStyleSheet(true) + "][Name=Legal][Description=Contracts & more]");
}

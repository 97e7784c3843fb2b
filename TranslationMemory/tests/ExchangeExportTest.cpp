// The export loop and the export driver: golden files of the fixture TM in
// every format, each read back unit by unit; the notifications, the
// message pump, refused codes, and a failed export that leaves the older
// file as it was.
#include "BuiltInTablesTestSupport.h"
#include "ExchangeTestSupport.h"

#include "TranslationMemory/Exchange/ExchangeFormats.h"

#include <algorithm>
#include <filesystem>

namespace
{
// A new TM starts from the built-in font table and style sheet.
const std::string so_FontTable = so_BuiltInFontTable() + "\r\n";
const std::string so_Preamble = "<RTF Preamble>\r\n<FontTable>\r\n" + so_FontTable + "<StyleSheet>\r\n" +
                                so_BuiltInStyleSheet(true) + "\r\n</RTF Preamble>\r\n";
// The head of a machine-translation file.
const std::string so_MachineFileHead =
  "{\\rtf1\\ansi\r\n" + so_FontTable + "\r\n" + so_BuiltInStyleSheet(false) + "\r\n+-\n\\par \r\n";
const std::string so_LongSource = "Long " + std::string(120, 'x') + " end";

struct st_Heard
{
  unsigned n_Code;
  std::vector<uint64_t> an_Numbers;
  std::u16string o_Text;
};

class CT_ExportHearer : public CT_Forum
{
public:
  void vv_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    st_Heard so{n_Code, {}, {}};
    for (const st_FormatArg& so_Arg : o_Args.ao_Get())
      if (so_Arg.eo_Kind == st_FormatArg::et_Text16)
        so.o_Text = so_Arg.qcuz_Text;
      else
        so.an_Numbers.push_back(so_Arg.n_Unsigned);
    m_aso_Heard.push_back(so);
    if (n_Code == m_n_FailAt)
      CT_ErrorManager::spco_ErrorManager->v_SetError(5, u"Access is denied.");
  }
  std::vector<st_Heard> m_aso_Heard;
  unsigned m_n_FailAt = 0;
};

unsigned sn_Pumped = 0;
}  // namespace

class ExchangeExport : public ExchangeFolder
{
protected:
  void SetUp() override
  {
    ExchangeFolder::SetUp();
    sn_Pumped = 0;
    CT_MatrixDatabase::sv_SetMessagePump([] { ++sn_Pumped; });
  }
  void TearDown() override
  {
    CT_MatrixDatabase::sv_SetMessagePump(nullptr);
    ExchangeFolder::TearDown();
  }

  // Exports into "out" with the code; the file's bytes.
  std::string o_Export(int i_Format, CT_ExportHearer* pco_Hearer = nullptr)
  {
    st_TMExchangeSettings so;
    so.i_Format = i_Format;
    so.o_File = CT_WinFile(o_Path("out").c_str());
    if (pco_Hearer)
      m_po_TM->vv_AddListener(pco_Hearer);
    m_po_TM->v_ExportFile(&so);
    if (pco_Hearer)
      m_po_TM->vv_RemoveListener(pco_Hearer);
    return so_ReadFile(o_Path("out"));
  }

  // Reads "out" back with the import code.
  std::vector<std::string> ao_ReadBack(int i_Format) { return ao_Read(so_ReadFile(o_Path("out")), i_Format); }
};

// What each format writes of the fixture, written out from the layouts.
TEST_F(ExchangeExport, GoldenFilesOfTheFixture)
{
  const std::string o_Unit1Head2 =
    "<TrU>\r\n<CrD>05032024, 14:30:00\r\n<CrU>anna\r\n<ChD>06032024, 09:15:30\r\n<ChU>bj\xF6rn\r\n";
  const std::string o_Unit1Head1 = "<TrU>\r\n<CrD>05032024\r\n<CrU>anna\r\n<ChD>06032024\r\n<ChU>bj\xF6rn\r\n";
  const std::string o_Extras = "<Att L=Client>ACME, Globex\r\n<Att L=Project>Manual\r\n<Txt L=Note>checked\r\n";
  const std::string o_Usage2 = "<UsD>06032024, 09:15:30\r\n<UsC>7\r\n";
  const std::string o_Usage1 = "<UsD>06032024\r\n<UsC>7\r\n";
  const std::string o_Japanese = sqccz_Japanese;
  const std::string o_Systran = "\\par +-\n\\par \r\n";
  const std::string o_MachineHead =
    "<TrU>\r\n<CrD>05032024, 14:30:00\r\n<CrU>MT!\r\n<ChD>06032024, 09:15:30\r\n<ChU>bj\xF6rn\r\n";

  const struct
  {
    int i_Format;
    std::string o_Expected;
  } aso_Cases[] = {
    {es_FormatTMWIN, so_Preamble + o_Unit1Head2 + o_Usage2 + o_Extras +
                       "<Seg L=en-US>Hello world\r\n<Seg L=de-DE>Hallo Welt\r\n<Seg L=ja>" + o_Japanese +
                       "\r\n</TrU>\r\n" + o_Unit1Head2 + o_Usage2 +
                       "<Seg L=en-US>Type \\'3cSeg here and \\'3c/TrU there\r\n<Seg L=de-DE>Gr\xFC\xDF"
                       "e \\'3cSeg hier\r\n</TrU>\r\n" +
                       o_Unit1Head2 + o_Usage2 + "<Seg L=en-US>" + so_LongSource + "\r\n</TrU>\r\n"},
    {es_FormatTMWIN1, so_Preamble + o_Unit1Head1 + o_Usage1 + o_Extras +
                        "<Seg L=USE>Hello world\r\n<Seg L=GER>Hallo Welt\r\n<Seg L=JPN>" + o_Japanese +
                        "\r\n</TrU>\r\n" + o_Unit1Head1 + o_Usage1 +
                        "<Seg L=USE>Type \\'3cSeg here and \\'3c/TrU there\r\n<Seg L=GER>Gr\xFC\xDF"
                        "e \\'3cSeg hier\r\n</TrU>\r\n" +
                        o_Unit1Head1 + o_Usage1 + "<Seg L=USE>" + so_LongSource + "\r\n</TrU>\r\n"},
    {es_FormatSystran, so_MachineFileHead + so_Preamble + o_MachineHead + o_Extras +
                         "<Seg L=en-US>Hello world\r\n<Seg L=de-DE>\r\n" + o_Systran + "Hello world\r\n" + o_Systran +
                         "</TrU>\r\n" + o_MachineHead +
                         "<Seg L=en-US>Type \\'3cSeg here and \\'3c/TrU there\r\n<Seg L=de-DE>\r\n" + o_Systran +
                         "Type \\'3cSeg here and \\'3c/TrU there\r\n" + o_Systran + "</TrU>\r\n" + o_MachineHead +
                         "<Seg L=en-US>" + so_LongSource + "\r\n<Seg L=de-DE>\r\n" + o_Systran + so_LongSource +
                         "\r\n" + o_Systran + "</TrU>\r\n" + o_Systran + "}"},
    {es_FormatLogos,
     "<LGS-EXT>\r\n" + so_Preamble + o_MachineHead + o_Extras +
       "<Seg L=en-US>Hello world\r\n<Seg L=de-DE>\r\n</LGS-EXT>\r\nHello world\r\n<LGS-EXT>\r\n</TrU>\r\n" +
       o_MachineHead +
       "<Seg L=en-US>Type \\'3cSeg here and \\'3c/TrU there\r\n<Seg L=de-DE>\r\n</LGS-EXT>\r\n"
       "Type \\'3cSeg here and \\'3c/TrU there\r\n<LGS-EXT>\r\n</TrU>\r\n" +
       o_MachineHead + "<Seg L=en-US>" + so_LongSource + "\r\n<Seg L=de-DE>\r\n</LGS-EXT>\r\n" + so_LongSource +
       "\r\n<LGS-EXT>\r\n</TrU>\r\n</LGS-EXT>"},
    // In the OEM page 437: "ö" 0x94, "ü" 0x81, "ß" 0xE1; the unit without
    // a German target stays out.
    {es_FormatTMDOS,
     "DATE=20240306\r\nUSER=bj\x94rn\r\nUSED=7\r\nATTR=<ACME>\r\n\r\nHello world\r\n\r\nHallo Welt\r\n\r\n**\r\n"
     "DATE=20240306\r\nUSER=bj\x94rn\r\nUSED=7\r\n\r\nType <Seg here and </TrU there\r\n\r\n"
     "Gr\x81\xE1"
     "e <Seg hier\r\n\r\n**\r\n"},
  };
  pco_MakeTM();
  v_AddFixtureUnits();
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.i_Format);
    CT_ExportHearer o_Hearer;
    EXPECT_EQ(o_Export(so.i_Format, &o_Hearer), so.o_Expected);
    EXPECT_FALSE(sb_Pending()) << sn_Code();
    ASSERT_EQ(o_Hearer.m_aso_Heard.size(), 2u);
    EXPECT_EQ(o_Hearer.m_aso_Heard[0].n_Code, 5008u);
    EXPECT_EQ(o_Hearer.m_aso_Heard[0].o_Text, o_Path16("out"));
    EXPECT_EQ(o_Hearer.m_aso_Heard[1].n_Code, 5010u);
    const uint64_t n_Exported = so.i_Format == es_FormatTMDOS ? 2 : 3;
    EXPECT_EQ(o_Hearer.m_aso_Heard[1].an_Numbers, (std::vector<uint64_t>{n_Exported, 3}));
  }
}

// Every unit of an export, read back, gives what the format carries of the
// exported TU.
TEST_F(ExchangeExport, EveryUnitReadsBackAsExported)
{
  const struct
  {
    int i_Export, i_Import;
    unsigned n_Fields;
    bool b_Days, b_Extras;
    unsigned n_Targets;
    size_t n_Units;
  } aso_Cases[] = {
    {es_FormatTMWIN, es_FormatTMWIN, sn_AllFields, false, true, 2, 3},
    {es_FormatTMWIN1, es_FormatTMWIN, sn_AllFields, true, true, 2, 3},
    {es_FormatTMDOS, es_FormatTMDOS, 2 | 8 | 32, true, false, 1, 2},
  };
  pco_MakeTM();
  v_AddFixtureUnits();
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.i_Export);
    o_Export(so.i_Export);
    const std::vector<std::string> ao_Read = ao_ReadBack(so.i_Import);
    ASSERT_FALSE(sb_Pending()) << sn_Code();
    ASSERT_EQ(ao_Read.size(), so.n_Units);
    for (size_t n = 0; n < so.n_Units; ++n)
      EXPECT_EQ(o_Describe(ao_Read[n], so.n_Fields, so.b_Days, so.b_Extras, so.n_Targets),
                o_Describe(m_ao_Added[n], so.n_Fields, so.b_Days, so.b_Extras, so.n_Targets));
  }
}

// An empty TM exports what the format writes around its units, and speaks
// 5008 and 5010 (0, 0).
TEST_F(ExchangeExport, EmptyTMExportsHeadAndTailOnly)
{
  const struct
  {
    int i_Format;
    std::string o_Expected;
  } aso_Cases[] = {
    {es_FormatTMWIN, so_Preamble},
    {es_FormatTMWIN1, so_Preamble},
    {es_FormatSystran, so_MachineFileHead + so_Preamble + "\\par +-\n\\par \r\n}"},
    {es_FormatTMDOS, ""},
    {es_FormatLogos, "<LGS-EXT>\r\n" + so_Preamble + "</LGS-EXT>"},
  };
  pco_MakeTM();
  for (const auto& so : aso_Cases)
  {
    SCOPED_TRACE(so.i_Format);
    CT_ExportHearer o_Hearer;
    EXPECT_EQ(o_Export(so.i_Format, &o_Hearer), so.o_Expected);
    EXPECT_TRUE(std::filesystem::exists(o_Path("out")));
    ASSERT_EQ(o_Hearer.m_aso_Heard.size(), 2u);
    EXPECT_EQ(o_Hearer.m_aso_Heard[1].n_Code, 5010u);
    EXPECT_EQ(o_Hearer.m_aso_Heard[1].an_Numbers, (std::vector<uint64_t>{0, 0}));
  }
}

// Codes a driver does not take are refused before any file is made.
TEST_F(ExchangeExport, RefusedCodesCreateNoFile)
{
  pco_MakeTM();
  for (int i_Format : {int(es_FormatTM2), int(es_FormatNone), -1})
  {
    SCOPED_TRACE(i_Format);
    o_Export(i_Format);
    EXPECT_EQ(sn_Code(), 50008u);
    sv_Clear();
    EXPECT_FALSE(std::filesystem::exists(o_Path("out")));
  }
  const CT_WinFile o_File(o_Path("in").c_str());
  CT_FlatFileDatabase o_Database(&o_File, 1, 0);
  for (int i_Format : {int(es_FormatTMWIN1), int(es_FormatNone)})
  {
    EXPECT_EQ(spco_MakeExchangeFile(&o_Database, m_po_TM.get(), nullptr, i_Format, true), nullptr);
    EXPECT_EQ(sn_Code(), 50007u);
    sv_Clear();
  }
  // The TM's five files and its holder note (the TM is open alone).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_o_Folder), {}), 6);
  EXPECT_TRUE(std::filesystem::exists(o_Path("tm.holder")));
}

// Progress after every 250th record of the data file, counting empty and
// damaged records as read, but not after one of them.
TEST_F(ExchangeExport, ProgressEvery250RecordsRead)
{
  pco_MakeTM();
  v_Add("unit", "Einheit", nullptr);
  const std::string o_Unit = m_ao_Added[0];
  for (unsigned n = 2; n <= 600; ++n)
  {
    const std::string o_Bytes = n == 250 ? std::string() : n == 300 ? std::string("damaged") : o_Unit;
    const CT_Buffer o(o_Bytes.data(), static_cast<unsigned>(o_Bytes.size()));
    m_po_TM->pco_GetDataFile()->vn_AddRecord(&o);
  }
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  CT_ExportHearer o_Hearer;
  sn_Pumped = 0;  // the TM's open served the windows too
  o_Export(es_FormatTMWIN, &o_Hearer);
  ASSERT_FALSE(sb_Pending()) << sn_Code();
  std::vector<std::vector<uint64_t>> aan_Progress;
  for (const st_Heard& so : o_Hearer.m_aso_Heard)
    if (so.n_Code == 5009)
      aan_Progress.push_back(so.an_Numbers);
  EXPECT_EQ(aan_Progress, (std::vector<std::vector<uint64_t>>{{498, 500}}));
  EXPECT_EQ(sn_Pumped, 1u);
  EXPECT_EQ(o_Hearer.m_aso_Heard.back().an_Numbers, (std::vector<uint64_t>{598, 600}));
}

// An export that fails half-way speaks no 5010 and leaves the older file of
// the same name as it was, with nothing beside it.
TEST_F(ExchangeExport, FailedExportLeavesTheOlderFile)
{
  pco_MakeTM();
  v_Add("unit", "Einheit", nullptr);
  for (unsigned n = 2; n <= 300; ++n)
  {
    const CT_Buffer o(m_ao_Added[0].data(), static_cast<unsigned>(m_ao_Added[0].size()));
    m_po_TM->pco_GetDataFile()->vn_AddRecord(&o);
  }
  sv_WriteFile(o_Path("out"), "older file\r\n");
  CT_ExportHearer o_Hearer;
  o_Hearer.m_n_FailAt = 5009;
  o_Export(es_FormatTMWIN, &o_Hearer);
  EXPECT_EQ(sn_Code(), 5u);
  sv_Clear();
  EXPECT_EQ(so_ReadFile(o_Path("out")), "older file\r\n");
  for (const st_Heard& so : o_Hearer.m_aso_Heard)
    EXPECT_NE(so.n_Code, 5010u);
  // The TM's five files, its holder note (the TM is open alone) and "out";
  // the fuzzy index's undo journal lives while the open TM has unflushed
  // rows.
  EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(m_o_Folder), {},
                          [](const auto& o) { return o.path().extension() != ".jnl"; }),
            7);
}

// The 1.x form carries "EUR" for the current target only, and refuses a
// source language without a code before anything is written.
TEST_F(ExchangeExport, OldFormLanguagesWithoutCode)
{
  pco_MakeTM();
  st_TMSetup* pso = m_po_TM->pso_GetSetup();
  pso->aso_Targets[1] = {CT_Language::eo_Thai, 1, {}};
  CT_TURecord o(m_po_TM.get());
  o.v_SetSourceSegment("one");
  o.v_SetSegment("eins", CT_Language::eo_German, CT_Language::eo_GermanGermany, true);
  o.v_SetSegment("nueng", CT_Language::eo_Thai, 1, true);
  m_po_TM->vv_AddRecord(&o);
  EXPECT_NE(o_Export(es_FormatTMWIN1).find("<Seg L=USE>one\r\n<Seg L=GER>eins\r\n</TrU>"), std::string::npos);
  m_po_TM->v_SetCurrentTargetIndex(1);
  EXPECT_NE(o_Export(es_FormatTMWIN1).find("<Seg L=GER>eins\r\n<Seg L=EUR>nueng\r\n</TrU>"), std::string::npos);

  pso->so_Source = {CT_Language::eo_Thai, 1, {}};
  sv_WriteFile(o_Path("out"), "older");
  o_Export(es_FormatTMWIN1);
  EXPECT_EQ(sn_Code(), 50008u);
  sv_Clear();
  EXPECT_EQ(so_ReadFile(o_Path("out")), "older");
}

// A user number the TM cannot name leaves that user's line out; the unit
// is written.
TEST_F(ExchangeExport, UnknownUserLeavesItsLineOut)
{
  pco_MakeTM();
  CT_TURecord o(m_po_TM.get());
  o.v_SetSourceSegment("one");
  o.n_SetSystemField(CT_TURecord::es_CreationUser, 1);
  o.n_SetSystemField(CT_TURecord::es_ChangeUser, 9);
  m_po_TM->vv_AddRecord(&o);
  CT_ExportHearer o_Hearer;
  const std::string o_File = o_Export(es_FormatTMWIN, &o_Hearer);
  EXPECT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_NE(o_File.find("<CrU>anna\r\n<UsC>0\r\n<Seg L=en-US>one\r\n</TrU>"), std::string::npos) << o_File;
  EXPECT_EQ(o_Hearer.m_aso_Heard.back().an_Numbers, (std::vector<uint64_t>{1, 1}));
}

// A unit the file does not take is not counted as exported (a reader-only
// format takes none).
TEST_F(ExchangeExport, RefusedUnitsAreNotCounted)
{
  pco_MakeTM();
  v_AddFixtureUnits();
  const CT_WinFile o_File(o_Path("out").c_str());
  CT_FlatFileDatabase o_Database(&o_File, 1, 0);
  std::unique_ptr<CT_TMFile> po(spco_MakeExchangeFile(&o_Database, m_po_TM.get(), nullptr, es_FormatTM2, true));
  CT_ExportHearer o_Hearer;
  m_po_TM->vv_AddListener(&o_Hearer);
  m_po_TM->v_Export(po.get());
  m_po_TM->vv_RemoveListener(&o_Hearer);
  EXPECT_FALSE(sb_Pending()) << sn_Code();
  EXPECT_EQ(o_Hearer.m_aso_Heard.back().an_Numbers, (std::vector<uint64_t>{0, 3}));
  EXPECT_EQ(so_ReadFile(o_Path("out")), "");
}

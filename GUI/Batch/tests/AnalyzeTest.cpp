// The batch tool Analyse: match bands, the reports, the analysis TM with
// its phrase exports and project TM, and a previous analysis. The TM comes
// from a TMX file; the documents were made by LibreOffice from the .fodt
// sources beside them (data/analyse/make-fixtures.sh).
#include "BatchTestSupport.h"

#include "GUI/Batch/FileAnalyze.h"
#include "Foundation/Text/RTF/Model/Header.h"
#include "Platform/Basis/Files/FileSystem.h"
#include "TranslationMemory/Exchange/TMFile.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <map>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using CT_Counter = CT_LV_AnalyzeCounter;
using C = st_LV_Counts;

std::string so_Data(const std::string& o_Name)
{
  return std::string(QUELIX_BATCH_TEST_DATA) + "/analyse/" + o_Name;
}

TEST(AnalyzeCounter, ValuesFallIntoTheirBands)
{
  const std::pair<unsigned, CT_Counter::et_Band> aso_Cases[] = {
    {100, CT_Counter::es_Exact}, {99, CT_Counter::es_Band95},  {95, CT_Counter::es_Band95}, {94, CT_Counter::es_Band85},
    {85, CT_Counter::es_Band85}, {84, CT_Counter::es_Band75},  {75, CT_Counter::es_Band75}, {74, CT_Counter::es_Band50},
    {50, CT_Counter::es_Band50}, {49, CT_Counter::es_NoMatch}, {0, CT_Counter::es_NoMatch},
  };
  for (const auto& [n_Value, eo_Band] : aso_Cases)
    EXPECT_EQ(CT_Counter::seo_BandOf(n_Value), eo_Band) << n_Value;
}

class Analyse : public BatchFixture
{
protected:
  void SetUp() override
  {
    BatchFixture::SetUp();
    m_po_Settings->v_SetUserID(CT_UString(u"tina"));
    sv_Import(pco_TM(), so_Data("analyse-tm.tmx"));
    ASSERT_EQ(sn_PendingError(), 0u);
    ASSERT_EQ(pco_TM()->n_GetTUCount(), 8u);
  }

  CT_TranslationMemory* pco_TM() const { return m_o_Set.pco_GetMainTM(); }

  std::unique_ptr<CT_LV_FileAnalyze> po_Analyse(const std::vector<std::string>& ao_Documents,
                                                RecordingListener* pco_Listener = nullptr)
  {
    auto po = std::make_unique<CT_LV_FileAnalyze>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set);
    if (pco_Listener)
      po->vv_AddListener(pco_Listener);
    for (const std::string& o : ao_Documents)
      po->pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(so_Data(o)));
    po->v_SetLogFile(CT_UString(o_Path16("run.log")));
    return po;
  }

  static unsigned sn_Segments(const CT_LV_FileAnalyze& o, unsigned n_Band)
  {
    return o.pco_GetAnalyzeCounter()->m_aso_JobBands[n_Band].an_Counts[C::es_Segments];
  }
  static std::vector<unsigned> san_Segments(const CT_LV_FileAnalyze& o)
  {
    std::vector<unsigned> an;
    for (unsigned n = 0; n < CT_Counter::es_BandCount; ++n)
      an.push_back(sn_Segments(o, n));
    return an;
  }

  // The value the analysis gives a sentence of the job's TM: exact from 95,
  // else fuzzy as the analysis asks; 0 for nothing.
  unsigned n_Value(const std::string& o_Sentence)
  {
    CT_TUMatch o_Match(new CT_TURecord(pco_TM()), new CT_TURecord(pco_TM()));
    CT_CString o_Stored;
    CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o_Sentence), 0x0409, &o_Stored);
    o_Match.pco_GetDocument()->v_SetSourceSegment(&o_Stored);
    CT_MatrixHits o_Hits(CT_LV_FileAnalyze::sn_Hits);
    unsigned n = pco_TM()->n_FindExact(&o_Match, &o_Hits, 95, CT_LV_FileAnalyze::sn_Hits);
    if (n == 0)
      n = pco_TM()->n_FindFuzzy(&o_Match, &o_Hits, m_po_Settings->n_MinMatch, CT_LV_FileAnalyze::sn_Hits,
                                m_po_Settings->n_MaxFuzzySearchLength, CT_KVTMatrix::et_ScoreMean);
    return n == 0 ? 0 : o_Hits.n_GetScoreAt(1);
  }

  // The analysis TM's TU of the sentence, read into the record; false when
  // it has none.
  static bool sb_AnalysisTU(CT_LV_FileAnalyze* pco, const std::string& o_Sentence, CT_TURecord* pco_Out)
  {
    CT_TranslationMemory* pco_Analysis = pco->pco_GetAnalysisTM();
    CT_TUMatch o_Match(new CT_TURecord(pco_Analysis), new CT_TURecord(pco_Analysis));
    CT_CString o_Stored;
    CT_TranslationMemory::sv_PlainToStored(CT_WinFile::so_FromUtf8(o_Sentence), 0x0409, &o_Stored);
    o_Match.pco_GetDocument()->v_SetSourceSegment(&o_Stored);
    CT_MatrixHits o_Hits(4);
    if (pco_Analysis->n_FindExact(&o_Match, &o_Hits, 100, 4) != 1)
      return false;
    pco_Analysis->vv_GetRecordAt(pco_Out, &o_Hits, 1);
    return sn_PendingError() == 0;
  }

  // Compares the text with the committed golden file; with
  // QUELIX_UPDATE_GOLDEN set the file is written instead.
  void v_ExpectGolden(const std::string& o_Text, const std::string& o_Name)
  {
    const std::string o_File = so_Data(o_Name);
    if (std::getenv("QUELIX_UPDATE_GOLDEN"))
      sv_WriteFile(o_File, o_Text);
    EXPECT_EQ(o_Text, so_ReadFile(o_File)) << o_Name;
  }

  // The log with times and the fixture's folders masked.
  std::string o_MaskedLog(const std::string& o_File) const
  {
    std::string o = so_Masked(so_ReadFile(o_File));
    for (const auto& [o_From, o_To] :
         {std::pair{std::string(QUELIX_BATCH_TEST_DATA) + "/analyse/", std::string("<data>/")},
          std::pair{m_o_Folder.string() + "/", std::string("<dir>/")}})
      for (size_t n; (n = o.find(o_From)) != std::string::npos;)
        o.replace(n, o_From.size(), o_To);
    return o;
  }
};

TEST_F(Analyse, EveryBandOfOneDocument)
{
  // The 50-74 band is reachable only with a lower minimum.
  m_po_Settings->n_MinMatch = 50;
  // The fuzzy sentences of the document, each a segment of its own.
  const std::vector<std::string> ao_Fuzzy = {
    "The printer is connected to the office network",
    "Remove the lid before you replace the toner cartridge in the machine.",
    "Remove the cover before you change the ink cartridge in the machine.",
    "Check that the cable is plugged into the socket.",
    "Check that the network cable is connected to the wall socket.",
    "Wait until the screen shows a menu.",
    "Never open the device.",
  };
  std::vector<unsigned> an_Expected(CT_Counter::es_BandCount);
  std::set<unsigned> an_FuzzyBands;
  for (const std::string& o : ao_Fuzzy)
  {
    const unsigned v = n_Value(o);
    ++an_Expected[CT_Counter::seo_BandOf(v)];
    an_FuzzyBands.insert(CT_Counter::seo_BandOf(v));
  }
  // The fixture covers every band from 95-99 to No Match.
  EXPECT_EQ(an_FuzzyBands, (std::set<unsigned>{2, 3, 4, 5, 6}));
  // The printer sentence twice: two 100% matches, no repetition. The
  // unknown remark three times: No Match once, then two repetitions. The
  // sentence with a footnote differs from its TU by the note (a fuzzy
  // match); the note's own text is a unit of its own the TM does not know.
  an_Expected[CT_Counter::es_Exact] += 2;
  an_Expected[CT_Counter::es_Repetitions] += 2;
  an_Expected[CT_Counter::es_Band85] += 1;
  an_Expected[CT_Counter::es_NoMatch] += 2;

  auto po = po_Analyse({"bands.rtf"});
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u) << so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
  EXPECT_EQ(san_Segments(*po), an_Expected);
  const CT_Counter* pcco = po->pco_GetAnalyzeCounter();
  // The empty paragraph is counted nowhere: the bands hold every segment.
  EXPECT_EQ(pcco->m_o_Job.an_Counts[C::es_Segments], 14u);
  // The footnote is a sub-segment of its segment.
  EXPECT_EQ(pcco->m_o_Job.an_Counts[C::es_SubSegments], 1u);

  // The analysis TM holds the unknown remark once, used three times, with
  // nothing found for it.
  CT_TURecord o_TU(po->pco_GetAnalysisTM());
  ASSERT_TRUE(sb_AnalysisTU(po.get(), "Nobody has translated this odd remark yet.", &o_TU));
  EXPECT_EQ(o_TU.n_GetSystemField(CT_TURecord::es_UsageCount), 3u);
  EXPECT_EQ(o_TU.n_GetSystemField(CT_TURecord::es_Field1024), 0u);
  CT_UString o_User;
  EXPECT_TRUE(o_TU.b_GetUser(&o_User));
  EXPECT_EQ(so_Utf8(o_User.o_GetText()), "tina");
  // A 100% match is not entered; the TU it found is, marked as a copy.
  ASSERT_TRUE(sb_AnalysisTU(po.get(), "The printer is connected to the office network.", &o_TU));
  EXPECT_EQ(o_TU.n_GetSystemField(CT_TURecord::es_Field1024), CT_LV_FileAnalyze::sn_CopiedTU);
  EXPECT_EQ(o_TU.n_GetSystemField(CT_TURecord::es_UsageCount), 1u);

  // The analysis TM lives beside the job's TM until the job goes.
  EXPECT_GE(ao_Temporaries().size(), 5u);
  po.reset();
  EXPECT_EQ(ao_Temporaries(), std::vector<std::string>{});
}

// The files of a temporary analysis TM whose owner was killed are swept by
// the next analysis; those of an owner that still runs stay.
TEST_F(Analyse, SweepsTheTemporaryTMsOfDeadOwners)
{
  const pid_t i_Dead = ::fork();
  ASSERT_GE(i_Dead, 0);
  if (i_Dead == 0)
    ::_exit(0);
  ASSERT_EQ(::waitpid(i_Dead, nullptr, 0), i_Dead);
  const std::string o_Dead = o_Path("$QLX" + std::to_string(i_Dead) + "_0000ABCD");
  const std::string o_Live = o_Path("$QLX" + std::to_string(::getpid()) + "_0000ABCD");
  for (const std::string& o_Stem : {o_Dead, o_Live})
    for (const char* qccz : {".TMQ", ".iix", ".mdf"})
      sv_WriteFile(o_Stem + qccz, "left");
  auto po = po_Analyse({"golden-a.rtf"});
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  for (const char* qccz : {".TMQ", ".iix", ".mdf"})
  {
    EXPECT_FALSE(std::filesystem::exists(o_Dead + qccz)) << qccz;
    EXPECT_TRUE(std::filesystem::exists(o_Live + qccz)) << qccz;
  }
}

TEST_F(Analyse, GoldenLogAndCSVOfThreeDocuments)
{
  auto po = po_Analyse({"golden-a.rtf", "golden-b.rtf", "golden-c.rtf"});
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  v_ExpectGolden(o_MaskedLog(o_Path("run.log")), "golden.log");
  v_ExpectGolden(o_MaskedLog(o_Path("run.csv")), "golden.csv");

  // Python's csv module reads the report: two header lines, then one row
  // per document of 3 + 7 x 3 fields and the empty one after the last ";";
  // the chars/word value is a plain number.
  FILE* pf = ::popen(("python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline=''), "
                      "delimiter=';')); print(len(rows), *[len(r) for r in rows], rows[2][2], rows[1][4])\" " +
                      o_Path("run.csv") + " 2>&1")
                       .c_str(),
                     "r");
  ASSERT_NE(pf, nullptr);
  char ac[256] = {};
  const std::string o_Out(ac, std::fread(ac, 1, sizeof ac - 1, pf));
  const int i_Status = ::pclose(pf);
  if (WEXITSTATUS(i_Status) == 127)
    GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(o_Out, "5 22 24 25 25 25 4.83  Words\n");
}

// The files of the folder this process has open (by /proc/self/fd).
std::set<std::string> sao_OpenFiles(const std::filesystem::path& o_Folder)
{
  std::set<std::string> ao;
  std::error_code o_Error;
  for (const auto& ro : std::filesystem::directory_iterator("/proc/self/fd", o_Error))
  {
    const std::filesystem::path o_Target = std::filesystem::read_symlink(ro.path(), o_Error);
    if (!o_Error && o_Target.parent_path() == o_Folder)
      ao.insert(o_Target.filename().string());
  }
  return ao;
}

// A TM shared with other processes: the job opens its files once and
// keeps them open from unit to unit (before, every lookup opened and
// closed them), and a reader beside reads it throughout.
TEST_F(Analyse, KeepsTheSharedTMOpenForTheJobBesideAReader)
{
  pco_TM()->vv_Close();
  const CT_UString o_NoPassword;
  pco_TM()->v_Open(CT_TranslationMemory::si_LevelReadOnlyFile, &o_NoPassword);
  ASSERT_EQ(sn_PendingError(), 0u);
  auto po = po_Analyse({"golden-a.rtf", "golden-b.rtf", "golden-c.rtf"});
  const std::filesystem::path o_Folder = std::filesystem::canonical(m_o_Folder);
  unsigned n_Units = 0, n_HeldOpen = 0, n_Read = 0;
  po->v_SetMessagePump([&] {
    // Before the first unit nothing is held yet.
    if (n_Units++ == 0)
      return;
    const std::set<std::string> ao = sao_OpenFiles(o_Folder);
    n_HeldOpen +=
      ao.count("tm.tmq") + ao.count("tm.iix") + ao.count("tm.mdf") + ao.count("tm.mtf") + ao.count("tm.mwf") == 5;
    const CT_WinFile o_Name(o_Path("tm").c_str());
    const CT_UString o_User(u"reader");
    CT_TranslationMemory o_Reader(&o_Name, &o_User);
    o_Reader.v_Open(CT_TranslationMemory::si_LevelReadOnlyFile, &o_NoPassword);
    n_Read += sn_PendingError() == 0 && o_Reader.n_GetTUCount() == 8;
    o_Reader.vv_Close();
  });
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(po->pco_GetAnalyzeCounter()->m_o_Job.an_Counts[C::es_Segments], 11u);
  EXPECT_GT(n_Units, 2u);
  EXPECT_EQ(n_HeldOpen, n_Units - 1);
  EXPECT_EQ(n_Read, n_Units - 1);
  EXPECT_EQ(po->rco_GetTMHold().n_GetTakes(), 1u);
  // Held no more after the run: the indexes and the word list are closed.
  EXPECT_EQ(sao_OpenFiles(o_Folder).count("tm.iix"), 0u);
  EXPECT_EQ(sao_OpenFiles(o_Folder).count("tm.mwf"), 0u);
}

TEST_F(Analyse, TotalsAbove32BitsOfPercent)
{
  // 45 million words x 100 and 260 million characters x 100 do not fit 32
  // bits: the percents and characters per word are worked out in 64.
  auto po = po_Analyse({});
  CT_Counter* pco = po->pco_GetAnalyzeCounter();
  for (auto* paso : {&pco->m_aso_JobBands, &pco->m_aso_FileBands})
  {
    (*paso)[CT_Counter::es_Exact].an_Counts[C::es_Segments] = 3000000;
    (*paso)[CT_Counter::es_Exact].an_Counts[C::es_Words] = 45000000;
    (*paso)[CT_Counter::es_Exact].an_Counts[C::es_Placeables] = 1234567;
    (*paso)[CT_Counter::es_NoMatch].an_Counts[C::es_Segments] = 400000;
    (*paso)[CT_Counter::es_NoMatch].an_Counts[C::es_Words] = 5000000;
  }
  for (st_LV_Counts* pso : {&pco->m_o_Job, &pco->m_o_File})
  {
    pso->an_Counts[C::es_Segments] = 3400000;
    pso->an_Counts[C::es_Words] = 50000000;
    pso->an_Counts[C::es_Characters] = 260000000;
    pso->an_Counts[C::es_Placeables] = 1234567;
  }
  EXPECT_EQ(po->o_TotalsTable(false), " Match Types  Segments        Words Percent Placeables\r\n"
                                      " Repetitions         0            0       0          0\r\n"
                                      " 100%        3,000,000   45,000,000      90  1,234,567\r\n"
                                      " 95% - 99%           0            0       0          0\r\n"
                                      " 85% - 94%           0            0       0          0\r\n"
                                      " 75% - 84%           0            0       0          0\r\n"
                                      " 50% - 74%           0            0       0          0\r\n"
                                      " No Match      400,000    5,000,000      10          0\r\n"
                                      " Total       3,400,000   50,000,000     100  1,234,567\r\n"
                                      "\r\n Chars/Word          5.20\r\n\r\n\r\n");
  EXPECT_EQ(po->o_CSVFields(), "0;5.20;0;0;0;3000000;45000000;1234567;0;0;0;0;0;0;0;0;0;0;0;0;400000;5000000;0;");
}

TEST_F(Analyse, PreviousAnalysisCountsItsSegmentsAsDone)
{
  // What the third document gives in a fresh analysis.
  std::vector<unsigned> an_Fresh;
  {
    auto po = po_Analyse({"golden-c.rtf"});
    po->v_ProcessFiles("Analyse", false);
    ASSERT_EQ(sn_PendingError(), 0u);
    an_Fresh = san_Segments(*po);
  }
  EXPECT_EQ(an_Fresh, (std::vector<unsigned>{1, 1, 0, 0, 0, 0, 1}));

  auto po = po_Analyse({"golden-a.rtf"});
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(san_Segments(*po), (std::vector<unsigned>{1, 2, 0, 0, 0, 0, 1}));
  // Again over the first document and a new one: the first one's four
  // segments were met before the run (its unknown remark too), the new
  // one's count as in a fresh analysis.
  po->pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(so_Data("golden-c.rtf")));
  po->v_PrepareAnalysisTM(nullptr, true);
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  std::vector<unsigned> an_Expected = an_Fresh;
  an_Expected[CT_Counter::es_Exact] += 4;
  EXPECT_EQ(san_Segments(*po), an_Expected);

  // Without the previous analysis the same run starts afresh.
  po->v_PrepareAnalysisTM(nullptr, false);
  po->v_ProcessFiles("Analyse", false);
  an_Expected = {1, 2, 0, 0, 0, 0, 1};
  for (unsigned n = 0; n < an_Expected.size(); ++n)
    an_Expected[n] += an_Fresh[n];
  EXPECT_EQ(san_Segments(*po), an_Expected);
}

// A named analysis TM kept from an earlier run is used again when it has
// the job TM's source language; one of another source language (another
// TM's) is refused by name, left as it was, and the job has none.
TEST_F(Analyse, KeptAnalysisTMOfAnotherSourceLanguageIsRefused)
{
  const std::string o_Own = o_Path("own-analysis");
  {
    auto po = po_Analyse({"golden-a.rtf"});
    po->v_SetAnalysisTMName(CT_UString(CT_WinFile::so_FromUtf8(o_Own)));
    po->v_ProcessFiles("Analyse", false);
    ASSERT_EQ(sn_PendingError(), 0u);
  }
  const std::string o_Other = o_Path("other-analysis");
  {
    const CT_WinFile o_Name(o_Other.c_str());
    const CT_UString o_User(u"tina");
    CT_TranslationMemory o_TM(&o_Name, &o_User);
    o_TM.v_Create(CT_Language::eo_German, static_cast<CT_Language::et_Sub>(1));
    ASSERT_EQ(sn_PendingError(), 0u);
    o_TM.vv_Close();
  }
  const std::string o_OtherBytes = so_ReadFile(o_Other + ".tmq");
  const struct
  {
    const std::string* po_Name;
    bool b_Used;
  } aso_Cases[] = {{&o_Own, true}, {&o_Other, false}};
  for (const auto& so : aso_Cases)
  {
    auto po = po_Analyse({"golden-a.rtf"});
    po->v_SetAnalysisTMName(CT_UString(CT_WinFile::so_FromUtf8(*so.po_Name)));
    po->v_PrepareAnalysisTM(nullptr, true);
    if (so.b_Used)
    {
      ASSERT_EQ(sn_PendingError(), 0u);
      po->v_ProcessFiles("Analyse", false);
      ASSERT_EQ(sn_PendingError(), 0u);
      // Its four segments were met in the earlier run.
      EXPECT_EQ(sn_Segments(*po, CT_Counter::es_Exact), 4u);
      continue;
    }
    EXPECT_EQ(sn_PendingError(), CT_FileSystem::sn_AccessDenied);
    const std::string o_Message = so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage());
    EXPECT_EQ(o_Message.rfind(*so.po_Name, 0), 0u) << o_Message;
    EXPECT_NE(o_Message.find(" is the analysis TM of a TM of another source language"), std::string::npos) << o_Message;
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    EXPECT_EQ(po->pco_GetAnalysisTM(), nullptr);
    po.reset();
    EXPECT_EQ(so_ReadFile(o_Other + ".tmq"), o_OtherBytes);
  }
}

// The sources of the TUs of a TM, from its TMX export.
std::multiset<std::string> sao_TMXSources(const std::string& o_Tmx)
{
  std::multiset<std::string> ao;
  static const std::regex so_Seg("<tuv xml:lang=\"en-US\"><seg>([^<]*)</seg>");
  for (std::sregex_iterator o_It(o_Tmx.begin(), o_Tmx.end(), so_Seg), o_End; o_It != o_End; ++o_It)
    ao.insert((*o_It)[1]);
  return ao;
}

TEST_F(Analyse, PhraseExportsReadBack)
{
  auto po = po_Analyse({"golden-a.rtf", "golden-b.rtf", "golden-c.rtf"});
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  const std::multiset<std::string> ao_Frequent = {"Nobody has translated this odd remark yet.",
                                                  "Another remark that no translator has seen so far."};
  std::multiset<std::string> ao_Unknown = ao_Frequent;
  ao_Unknown.insert("An entirely new sentence about coffee machines.");
  struct st_Case
  {
    const char* qccz_Name;
    bool b_Frequent;
    int i_Format;
    const std::multiset<std::string>* pcao_Expected;
  };
  const st_Case aso_Cases[] = {
    {"frequent.tmx", true, es_FormatTMX, &ao_Frequent},
    {"frequent.txt", true, es_FormatTMWIN, &ao_Frequent},
    {"unknown.tmx", false, es_FormatTMX, &ao_Unknown},
    {"unknown.txt", false, es_FormatTMWIN, &ao_Unknown},
  };
  for (const st_Case& so : aso_Cases)
  {
    SCOPED_TRACE(so.qccz_Name);
    const CT_UString o_File(o_Path16(so.qccz_Name));
    if (so.b_Frequent)
      po->v_ExportFrequentPhrases(2, o_File, so.i_Format);
    else
      po->v_ExportUnknownPhrases(74, o_File, so.i_Format);
    ASSERT_EQ(sn_PendingError(), 0u);
    // Read back through the import into a TM of its own.
    const std::string o_Back = o_Path(std::string("back-") + so.qccz_Name);
    std::unique_ptr<CT_TranslationMemory> po_Back(spco_CreateTM(o_Back));
    st_TMExchangeSettings so_Import;
    so_Import.i_Format = so.i_Format;
    so_Import.o_File = CT_WinFile(o_File);
    po_Back->v_Import(&so_Import);
    ASSERT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(po_Back->n_GetTUCount(), so.pcao_Expected->size());
    st_TMExchangeSettings so_Export;
    so_Export.i_Format = es_FormatTMX;
    so_Export.o_File = CT_WinFile((o_Back + ".tmx").c_str());
    po_Back->v_ExportFile(&so_Export);
    ASSERT_EQ(sn_PendingError(), 0u);
    const std::string o_Tmx = so_ReadFile(o_Back + ".tmx");
    EXPECT_EQ(sao_TMXSources(o_Tmx), *so.pcao_Expected);
    EXPECT_NE(o_Tmx.find("<seg>n/a</seg>"), std::string::npos);
  }
  // Eight TUs in the analysis TM: the four segments not found at 100 and
  // the four TUs of the job's TM the documents needed.
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find("\r\nExport Frequent Phrases (>= 2 occurrences) into " + o_Path("frequent.tmx") +
                       "\r\nExport finished successfully. 2 of 8 TUs exported.\r\n"),
            std::string::npos);
  EXPECT_NE(o_Log.find("\r\nExport Unknown Phrases (<=74%) into " + o_Path("unknown.txt") +
                       "\r\nExport finished successfully. 3 of 8 TUs exported.\r\n"),
            std::string::npos);
}

TEST_F(Analyse, UnknownPhrasesNameTheFontsTheirTextsUse)
{
  // The segment's text names a font of the document that the job's TM
  // lacks: the export carries that font in its table under the number the
  // text uses, so a TM importing it puts the words back in that face. The
  // job's TM is only read.
  const std::string o_Document = o_Path("fonts.rtf");
  sv_WriteFile(o_Document, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f7\\fswiss Gill "
                           "Sans Bold;}}\r\n\\pard\\plain Nobody translated {\\f7 the face of} this line.\\par\r\n}");
  auto po = std::make_unique<CT_LV_FileAnalyze>(m_po_Error.get(), m_po_Settings.get(), &m_o_Set);
  po->pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_Document));
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  po->v_ExportUnknownPhrases(74, CT_UString(o_Path16("unknown.txt")), es_FormatTMWIN);
  ASSERT_EQ(sn_PendingError(), 0u);
  const std::string o_Export = so_ReadFile(o_Path("unknown.txt"));
  std::smatch o_Font;
  ASSERT_TRUE(std::regex_search(o_Export, o_Font, std::regex("translated \\{\\\\f([0-9]+) the face of\\}")))
    << o_Export;
  EXPECT_TRUE(std::regex_search(o_Export, std::regex("\\{\\\\f" + o_Font[1].str() + " [^;]*Gill Sans Bold;\\}")))
    << o_Export;
  for (unsigned n = 1; n <= pco_TM()->pco_GetFontTable()->n_GetFonts(); ++n)
    EXPECT_NE(pco_TM()->pco_GetFontTable()->pco_AtGetFont(n)->pcco_GetName()->o_GetText(), u"Gill Sans Bold");
}

// A TU of a TMX file: source, target, users and dates.
using st_TU = std::map<std::string, std::string>;
std::vector<st_TU> saso_TMXUnits(const std::string& o_Tmx)
{
  std::vector<st_TU> aso;
  static const std::regex so_Unit("<tu ([^>]*)>\\s*<tuv xml:lang=\"en-US\"><seg>([^<]*)</seg></tuv>\\s*"
                                  "<tuv xml:lang=\"de-DE\"><seg>([^<]*)</seg>");
  static const std::regex so_Attribute("(creationdate|creationid|changedate|changeid)=\"([^\"]*)\"");
  for (std::sregex_iterator o_It(o_Tmx.begin(), o_Tmx.end(), so_Unit), o_End; o_It != o_End; ++o_It)
  {
    st_TU so{{"source", (*o_It)[2]}, {"target", (*o_It)[3]}};
    const std::string o_Attributes = (*o_It)[1];
    for (std::sregex_iterator o_A(o_Attributes.begin(), o_Attributes.end(), so_Attribute); o_A != o_End; ++o_A)
      so[(*o_A)[1]] = (*o_A)[2];
    aso.push_back(so);
  }
  std::sort(aso.begin(), aso.end());
  return aso;
}

TEST_F(Analyse, ProjectTMHoldsTheBestHitsOnce)
{
  RecordingListener o_Listener;
  auto po = po_Analyse({"golden-a.rtf", "golden-b.rtf", "golden-c.rtf"}, &o_Listener);
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  po->v_CreateProjectTM(nullptr, CT_UString(o_Path16("project")));
  ASSERT_EQ(sn_PendingError(), 0u);
  EXPECT_TRUE(std::none_of(o_Listener.ao_Lines.begin(), o_Listener.ao_Lines.end(),
                           [](const std::string& o) { return o.rfind("1000400", 0) == 0; }));

  // Its TUs are those of the job's TM that were a segment's best hit (the
  // printer sentence twice, at 100 and at 99), each once, as stored.
  std::unique_ptr<CT_TranslationMemory> po_Project;
  {
    const CT_WinFile o_Name(o_Path("project").c_str());
    const CT_UString o_User(u"anna");
    po_Project = std::make_unique<CT_TranslationMemory>(&o_Name, &o_User);
    po_Project->v_Open(CT_TranslationMemory::si_LevelReadOnly, nullptr);
    ASSERT_EQ(sn_PendingError(), 0u);
    st_TMExchangeSettings so;
    so.i_Format = es_FormatTMX;
    so.o_File = CT_WinFile(o_Path("project.tmx").c_str());
    po_Project->v_ExportFile(&so);
    ASSERT_EQ(sn_PendingError(), 0u);
  }
  std::vector<st_TU> aso_Expected;
  for (const st_TU& so : saso_TMXUnits(so_ReadFile(so_Data("analyse-tm.tmx"))))
    for (const char* qccz :
         {"The printer is connected", "Turn off the scanner", "Never open the device while", "Clean the glass"})
      if (so.at("source").rfind(qccz, 0) == 0)
        aso_Expected.push_back(so);
  ASSERT_EQ(aso_Expected.size(), 4u);
  EXPECT_EQ(saso_TMXUnits(so_ReadFile(o_Path("project.tmx"))), aso_Expected);
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find("\r\nCreate Project TM " + o_Path("project") +
                       "\r\nExport finished successfully. 4 of 8 TUs exported.\r\n"
                       "Project Translation Memory with 4 TUs created.\r\n"),
            std::string::npos)
    << o_Log.substr(o_Log.find("Create Project"));
  // The exchange file that carried the TUs is gone.
  for (const std::string& o : ao_Temporaries())
    EXPECT_EQ(o.find(".TXT"), std::string::npos) << o;
}

TEST_F(Analyse, FailedProjectTMLeavesTheExportsWorking)
{
  RecordingListener o_Listener;
  auto po = po_Analyse({"golden-a.rtf", "golden-c.rtf"}, &o_Listener);
  po->v_ProcessFiles("Analyse", false);
  ASSERT_EQ(sn_PendingError(), 0u);
  po->v_CreateProjectTM(nullptr, CT_UString(o_Path16("missing/project")));
  // The error is held, told and in the log; nothing of the TM's
  // translations is left behind.
  EXPECT_EQ(sn_PendingError(), 0u);
  ASSERT_FALSE(o_Listener.ao_Lines.empty());
  const std::string o_Error = o_Listener.ao_Lines.back();
  EXPECT_EQ(o_Error.rfind("1000400:", 0), 0u) << o_Error;
  EXPECT_NE(so_ReadFile(o_Path("run.log")).find("\r\nCreate Project TM " + o_Path("missing/project") + "\r\n"),
            std::string::npos);
  EXPECT_NE(so_ReadFile(o_Path("run.log")).find(o_Error.substr(8) + "\r\n"), std::string::npos);
  for (const std::string& o : ao_Temporaries())
    EXPECT_EQ(o.find(".TXT"), std::string::npos) << o;
  EXPECT_FALSE(std::filesystem::exists(o_Path("missing")));

  // The next export of the same job works on the analysis TM.
  po->v_ExportUnknownPhrases(74, CT_UString(o_Path16("unknown.tmx")), es_FormatTMX);
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(sao_TMXSources(so_ReadFile(o_Path("unknown.tmx"))),
            (std::multiset<std::string>{"Nobody has translated this odd remark yet.",
                                        "Another remark that no translator has seen so far."}));
}
}  // namespace

// The Analyse dialog: its count rows, export formats and follow-up
// progress (tables), its numeric fields, an interactive run with its
// golden pictures, and job files run unattended on the analysis tests'
// documents.
#include "Dialogs/ToolsAnalyze.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/ToolsTestSupport.h"

#include "GUI/Batch/AnalyzeCounter.h"
#include "GUI/Batch/FileAnalyze.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using C = st_LV_Counts;
using B = CT_LV_AnalyzeCounter;
using CT_Analyze = CT_Scripted<CT_DialogAnalyze>;

// Paths and numbers are built as UTF-8 here, while the dialog takes and shows UTF-16.
std::u16string so_U(const std::string& o)
{
  return CT_WinFile::so_FromUtf8(o);
}

// The rows as "segments/words/percent".
std::vector<std::string> sao_Rows(const B* pcco)
{
  std::vector<std::string> ao;
  for (const CT_DialogAnalyze::st_Row& rso : CT_DialogAnalyze::sao_CountRows(pcco))
    ao.push_back(CT_WinFile::so_ToUtf8(rso.o_Segments) + "/" + CT_WinFile::so_ToUtf8(rso.o_Words) + "/" +
                 CT_WinFile::so_ToUtf8(rso.o_Percent));
  return ao;
}

// Sets one band and adds the same counts to the job's total, from which the last row and the
// percentages come. The band is overwritten but the total grows, so each band may be filled just
// once per counter; otherwise the total no longer matches the bands.
void sv_Band(B* pco, unsigned n_Band, uint32_t n_Segments, uint32_t n_Words)
{
  pco->m_aso_JobBands[n_Band].an_Counts[C::es_Segments] = n_Segments;
  pco->m_aso_JobBands[n_Band].an_Counts[C::es_Words] = n_Words;
  pco->m_o_Job.an_Counts[C::es_Segments] += n_Segments;
  pco->m_o_Job.an_Counts[C::es_Words] += n_Words;
}

TEST(AnalyzeCounts, RowsOfTheCountsTable)
{
  // A null counter is allowed and gives all eight rows with zeros, the total row with 0% as well.
  EXPECT_EQ(sao_Rows(nullptr), std::vector<std::string>(8, "0/0/0%"));

  // Every segment new: only repetitions and No Match; No Match is what the
  // other rows leave of 100.
  B o_New;
  // Repetitions are 3 of 29 words, 10.3%, cut to 10. No Match gets 100 - 10 = 90, where its own
  // division of 26 by 29 would be cut to 89 and the rows would no longer add up to 100.
  sv_Band(&o_New, B::es_Repetitions, 1, 3);
  sv_Band(&o_New, B::es_NoMatch, 5, 26);
  EXPECT_EQ(sao_Rows(&o_New), (std::vector<std::string>{"1/3/10%", "0/0/0%", "0/0/0%", "0/0/0%", "0/0/0%", "0/0/0%",
                                                        "5/26/90%", "6/29/100%"}));

  // Past 2^32 / 100 words: 64-bit products.
  B o_Big;
  // 45000000 x 100 is 4500000000, more than 32 bits hold. Of 50000000 words this band has 90%, the
  // next 2%, and No Match the remaining 8%.
  sv_Band(&o_Big, B::es_Exact, 3000000, 45000000);
  sv_Band(&o_Big, B::es_Band75, 100000, 1000000);
  sv_Band(&o_Big, B::es_NoMatch, 400000, 4000000);
  EXPECT_EQ(sao_Rows(&o_Big),
            (std::vector<std::string>{"0/0/0%", "3000000/45000000/90%", "0/0/0%", "0/0/0%", "100000/1000000/2%",
                                      "0/0/0%", "400000/4000000/8%", "3500000/50000000/100%"}));
}

TEST(AnalyzeCounts, ExportFormatsOfTheFilterEntries)
{
  struct st_Case
  {
    unsigned n_Entry;
    int i_Format;
  };
  // Entries count from 1 to 5. The others (0, 6 and 99) take the format of the first entry, 5.
  // Format 0 belongs to entry 3 and is no sign of failure.
  for (const st_Case& rso : {st_Case{1, 5}, {2, 4}, {3, 0}, {4, 2}, {5, 1}, {0, 5}, {6, 5}, {99, 5}})
    EXPECT_EQ(CT_DialogAnalyze::sn_FileTypeToFormat(rso.n_Entry), rso.i_Format) << rso.n_Entry;
  // Backwards, for the entry an export dialog opens on; 3 and unknown
  // codes give the first.
  for (const st_Case& rso : {st_Case{1, 5}, {2, 4}, {3, 0}, {4, 2}, {5, 1}, {1, 3}, {1, -7}})
    EXPECT_EQ(CT_DialogAnalyze::sn_FormatToFileType(rso.i_Format), rso.n_Entry) << rso.i_Format;
}

// A result of -1 means that there is no percentage for this code in this mode; a divisor of zero
// gives 100 instead. Fractions are cut, as in 12.5 to 12.
TEST(AnalyzeCounts, ProgressOfTheFollowUpOperations)
{
  struct st_Case
  {
    unsigned n_Code;
    bool b_Project;
    uint64_t n_Exported, n_Rows, n_First, n_Second;
    int i_Percent;
  };
  // For a project TM the export counts against four times the analysis rows, the later steps
  // against four times the exported rows, with the finished quarters added. Code 5003 at 30 of 150
  // rows gives 30 + 3 x 150 = 480 of 600, which is 80. In the other mode the rows count twice for
  // 5001 and 5003, the second adding the finished half.
  const st_Case aso_Cases[] = {
    // Project TM: export (a quarter), import (a quarter), reorganise.
    {5009, true, 0, 200, 10, 100, 12},  // 100 * 100 / 800
    {5010, true, 0, 200, 150, 200, -1},
    {5006, true, 150, 200, 75, 0, 37},  // (150 + 75) * 100 / 600
    {5001, true, 150, 200, 30, 0, 55},  // (30 + 300) * 100 / 600
    {5003, true, 150, 200, 30, 0, 80},  // (30 + 450) * 100 / 600
    {5004, true, 150, 200, 150, 0, 100},
    // An export: by the analysis rows.
    {5009, false, 0, 200, 10, 100, 50},
    {5010, false, 0, 200, 150, 200, 100},
    {5001, false, 0, 200, 100, 0, 25},  // 100 * 100 / 400
    {5003, false, 0, 200, 100, 0, 75},  // (100 + 200) * 100 / 400
    {5006, false, 40, 200, 40, 0, 50},
    {5004, false, 0, 200, 5, 0, -1},
    // Zero divisors.
    {5001, true, 0, 200, 30, 0, 100},
    {5003, false, 0, 0, 30, 0, 100},
    {5006, false, 0, 0, 30, 0, 100},
    {5009, false, 0, 0, 1, 1, 100},
    {5009, true, 0, 0, 1, 1, 100},
    // Past 32 bits: no wrap.
    {5009, false, 0, 50000000, 0, 45000000, 90},
    {4999, false, 1, 1, 1, 1, -1},
  };
  for (const st_Case& rso : aso_Cases)
    EXPECT_EQ(CT_DialogAnalyze::si_FollowUpPercent(rso.n_Code, rso.b_Project, rso.n_Exported, rso.n_Rows, rso.n_First,
                                                   rso.n_Second),
              rso.i_Percent)
      << rso.n_Code << (rso.b_Project ? " project" : "");
}

// Imports the analysis TM for each test and builds job files as text. A test joins o_Header and
// the task sections, hands the result to i_RunJob and then reads the pending error with
// n_TakeError. The task count in the header is passed by hand and has to agree with the sections
// that follow.
class AnalyzeDialog : public ToolsFixture
{
protected:
  void SetUp() override
  {
    ToolsFixture::SetUp();
    v_ImportAnalyseTM();
  }

  // Runs the dialog on the job file; its result.
  INT_PTR i_RunJob(const std::string& o_Text)
  {
    // The job file object is made from a path, so the text must be on disk first. The dialog
    // receives a pointer to that object; declared before the dialog, it is destroyed after it.
    sv_WriteFile(o_Path("job.ini"), o_Text);
    const CT_JobFile o_File(o_Path16("job.ini"));
    CT_DialogAnalyze o_Dialog(nullptr, nullptr, m_po_Error.get(), &m_o_Set, &o_File);
    const INT_PTR i = o_Dialog.b_Dialog();
    m_ao_List.clear();
    return i;
  }
  // Builds one analysis section. For golden-a.rtf alone it reads [Task1], Task=Analyze, Files=1
  // and File1= with the document's full path. The file keys count from 1, hence n + 1.
  std::string o_Analyze(const std::vector<std::string>& ao_Documents, unsigned n_Task = 1) const
  {
    std::string o =
      "[Task" + std::to_string(n_Task) + "]\nTask=Analyze\nFiles=" + std::to_string(ao_Documents.size()) + "\n";
    for (size_t n = 0; n < ao_Documents.size(); ++n)
      o += "File" + std::to_string(n + 1) + "=" + so_AnalyseData(ao_Documents[n]) + "\n";
    return o;
  }
  std::string o_Header(unsigned n_Tasks) const
  {
    return "[Analyze]\nTasks=" + std::to_string(n_Tasks) + "\nLogFile=" + o_Path("run.log") + "\n";
  }
  // Counts occurrences, not lines: two hits in one line count twice. The search goes on one
  // character after each hit, so overlapping hits count too.
  static size_t sn_Lines(const std::string& o_Text, const std::string& o_Needle)
  {
    size_t n_Count = 0;
    for (size_t n = o_Text.find(o_Needle); n != std::string::npos; n = o_Text.find(o_Needle, n + 1))
      ++n_Count;
    return n_Count;
  }
  // Code and pending state are read before the clearing. The result is 0 when no error is pending,
  // whatever code is still set, and the clearing keeps an error from reaching the next run.
  uint32_t n_TakeError()
  {
    const uint32_t n = CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
    const bool b_Pending = CT_ErrorManager::spco_ErrorManager->b_IsPending();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return b_Pending ? n : 0;
  }

  std::vector<std::u16string> m_ao_List;
};

TEST_F(AnalyzeDialog, TheMatchValueStartsAtHundredLessThePenalty)
{
  struct st_Case
  {
    uint32_t n_Malus;
    const char16_t* qcuz_Value;
    bool b_RangeMessage;
  };
  // A penalty of 15 gives 100 - 15 = 85. Without a penalty the field starts at 100, which is
  // outside its range, so the range message is visible from the opening on.
  for (const st_Case& rso : {st_Case{15, u"85", false}, {0, u"100", true}})
  {
    SCOPED_TRACE(rso.n_Malus);
    m_po_Settings->n_MTMalus = rso.n_Malus;
    CT_Analyze o_Dialog(
      [&](CT_Analyze& ro) {
        EXPECT_EQ(ro.o_Text(CT_DialogAnalyze::sn_MaxMatch), rso.qcuz_Value);
        EXPECT_EQ(ro.o_Text(CT_DialogAnalyze::sn_Occurrences), u"5");
        EXPECT_EQ(ro.b_Shown(CT_Dialog::sn_DefaultInvalidRangeMessage), rso.b_RangeMessage);
        // Before an analysis there is nothing to export and no log to view, and without documents
        // nothing to start.
        for (const unsigned n : {CT_DialogAnalyze::sn_ExportUnknown, CT_DialogAnalyze::sn_ExportFrequent,
                                 CT_DialogAnalyze::sn_CreateProjectTM, CT_DialogAnalyze::sn_UsePrevious,
                                 CT_DialogTools::sn_Start, CT_DialogTools::sn_ViewLog})
          EXPECT_FALSE(ro.b_Enabled(n)) << n;
        EXPECT_EQ(ro.o_Text(0), u"");
      },
      nullptr, nullptr, m_po_Error.get(), &m_o_Set, nullptr);
    o_Dialog.b_Dialog();
  }
}

// An interactive run: the counts fill, the follow-up operations open up,
// and the pictures before and after it.
TEST_F(AnalyzeDialog, AnInteractiveRunFillsTheCounts)
{
  CT_Analyze o_Dialog(
    [&](CT_Analyze& ro) {
      std::u16string o_Caption(64, u'\0');
      // GetWindowTextW returns the length without the terminating zero; cutting the buffer to it
      // makes the comparison exact.
      o_Caption.resize(static_cast<size_t>(GetWindowTextW(ro.h_GetWindow(), o_Caption.data(), 64)));
      EXPECT_EQ(o_Caption, u"Analyse Files - tm  (English-German)");
      // The pictures show fixed paths in place of the test's folders.
      SetDlgItemTextW(ro.h_GetWindow(), CT_DialogTools::sn_LogFile, u"/home/ann/jobs/tm.log");
      sv_CompareWithGolden(ro.h_GetWindow(), "analyze");
      // The run writes to the path in this field, so the real one has to be back before the start.
      // The test looks for that file at the end.
      SetDlgItemTextW(ro.h_GetWindow(), CT_DialogTools::sn_LogFile, o_Path16("tm.log").c_str());
      ro.b_AddDocument(so_U(so_AnalyseData("golden-a.rtf")));
      ro.b_AddDocument(so_U(so_AnalyseData("golden-b.rtf")));
      // The button is disabled at the opening, so it is enabled by hand before the press.
      EnableWindow(ro.h(CT_DialogTools::sn_Start), TRUE);
      ro.b_Press(CT_DialogTools::sn_Start);
      // The press returns after the run has finished, so the results can be checked at once.
      EXPECT_EQ(sn_PendingError(), 0u);
      EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
      EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_JobStatus), u"2 File(s) processed");
      EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_Cancel), u"Close");
      EXPECT_EQ(ro.pco_GetJobBar()->n_GetPercent(), 100u);
      const B* pcco = ro.pco_GetAnalyzeJob()->pco_GetAnalyzeCounter();
      // The ids of the count fields follow one another by row. Offset 7 is the eighth row, the
      // total, and must agree with the job counter.
      EXPECT_EQ(ro.o_Text(CT_DialogAnalyze::sn_FirstSegments + 7),
                so_U(std::to_string(pcco->m_o_Job.an_Counts[C::es_Segments])));
      EXPECT_EQ(ro.o_Text(CT_DialogAnalyze::sn_FirstPercent + 7).back(), u'%');
      // The same follow-up buttons were disabled when the dialog opened; the finished analysis is
      // what enables them.
      for (const unsigned n :
           {CT_DialogAnalyze::sn_ExportUnknown, CT_DialogAnalyze::sn_ExportFrequent,
            CT_DialogAnalyze::sn_CreateProjectTM, CT_DialogAnalyze::sn_UsePrevious, CT_DialogTools::sn_ViewLog})
        EXPECT_TRUE(ro.b_Enabled(n)) << n;
      // The list still holds the test data's real paths, which differ between machines. It is
      // emptied and filled with fixed ones for the second picture.
      ro.n_Send(CT_DialogTools::sn_List, LB_RESETCONTENT, 0, 0);
      ro.b_AddDocument(u"/home/ann/jobs/golden-a.rtf");
      ro.b_AddDocument(u"/home/ann/jobs/golden-b.rtf");
      SetDlgItemTextW(ro.h_GetWindow(), CT_DialogTools::sn_LogFile, u"/home/ann/jobs/tm.log");
      sv_CompareWithGolden(ro.h_GetWindow(), "analyze-counts");
    },
    nullptr, nullptr, m_po_Error.get(), &m_o_Set, nullptr);
  o_Dialog.b_Dialog();
  EXPECT_TRUE(std::filesystem::exists(o_Path("tm.log")));
}

TEST_F(AnalyzeDialog, AJobFileRunsEveryTaskAndEndsWithOne)
{
  // The header announces four tasks, and the sections are numbered 1 to 4 to match. The three
  // follow-up tasks work on the counts of the first, so the analysis has to come first.
  const std::string o_Job = o_Header(4) + o_Analyze({"golden-a.rtf", "golden-b.rtf"}) +
                            "[Task2]\nTask=ExportUnknown\nFile=" + o_Path("unknown.txt") + "\n" +
                            "[Task3]\nTask=ExportFrequent\nFile=" + o_Path("frequent.txt") + "\nOccurrences=2\n" +
                            "[Task4]\nTask=CreateProjectTM\nFile=" + o_Path("project.tmq") + "\n";
  EXPECT_EQ(i_RunJob(o_Job), 1);
  EXPECT_EQ(n_TakeError(), 0u);
  // The job names run.log but not run.csv; the table is written beside the log under the same base
  // name.
  for (const char* qccz : {"unknown.txt", "frequent.txt", "project.tmq", "run.log", "run.csv"})
    EXPECT_TRUE(std::filesystem::exists(o_Path(qccz))) << qccz;
  const std::string o_Csv = so_ReadFile(o_Path("run.csv"));
  EXPECT_EQ(sn_Lines(o_Csv, "golden-a.rtf"), 1u);
  EXPECT_EQ(sn_Lines(o_Csv, "golden-b.rtf"), 1u);
  // An unattended run may not ask anything. Records marked as a beep are passed over, and any
  // other one fails the test with its caption and text.
  for (const st_MessageBoxRecord& rso : CT_MessageBox::sao_GetRecords())
    if (!rso.b_Beep)
      ADD_FAILURE() << "asked: " << CT_WinFile::so_ToUtf8(rso.o_Caption) << ": " << CT_WinFile::so_ToUtf8(rso.o_Text);
}

// The analysis starts through the posted start command, once the dialog's
// loop runs: at the end of the initialisation the list is filled and the
// start button ready, and nothing has run yet.
TEST_F(AnalyzeDialog, AJobFileAnalysisStartsFromTheLoop)
{
  class CT_Watched final : public CT_DialogAnalyze
  {
  public:
    using CT_DialogAnalyze::CT_DialogAnalyze;
    // Takes its readings right after the base initialisation, when the window and the list exist
    // but the dialog's loop has not yet handled the posted start.
    int vb_InitDialog() override
    {
      const int i = CT_DialogAnalyze::vb_InitDialog();
      n_Listed = static_cast<unsigned>(n_Send(sn_List, LB_GETCOUNT, 0, 0));
      b_StartReady = IsWindowEnabled(GetDlgItem(h_GetWindow(), sn_Start)) != 0;
      b_Counted = pco_GetAnalyzeJob()->pco_GetAnalyzeCounter()->m_o_Job.an_Counts[C::es_Segments] != 0;
      return i;
    }
    // The starting values are the opposite of what the test expects, so it also fails if
    // vb_InitDialog is never reached.
    unsigned n_Listed = 0;
    bool b_StartReady = false, b_Counted = true;
  };
  sv_WriteFile(o_Path("job.ini"), o_Header(1) + o_Analyze({"golden-a.rtf", "golden-b.rtf"}));
  const CT_JobFile o_File(o_Path16("job.ini"));
  CT_Watched o_Dialog(nullptr, nullptr, m_po_Error.get(), &m_o_Set, &o_File);
  EXPECT_EQ(o_Dialog.b_Dialog(), 1);
  EXPECT_EQ(o_Dialog.n_Listed, 2u);
  EXPECT_TRUE(o_Dialog.b_StartReady);
  EXPECT_FALSE(o_Dialog.b_Counted);
  // The same counter was still zero at the end of the initialisation, so the analysis ran between
  // that point and the end of the dialog.
  EXPECT_NE(o_Dialog.pco_GetAnalyzeJob()->pco_GetAnalyzeCounter()->m_o_Job.an_Counts[C::es_Segments], 0u);
}

TEST_F(AnalyzeDialog, InvalidJobFilesEndWithZero)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Job;
    uint32_t n_Error;
    // Whether run.log exists after the job is the measure for this.
    bool b_Analysed;  // the analysis before the bad entry ran
  };
  const std::string o_Unknown = "Task=ExportUnknown\nFile=" + o_Path("unknown.txt") + "\n";
  // A bad entry is found when its task is reached. In the second case the analysis has run and its
  // log stays, although MaxMatch=20 then ends the whole job with 0.
  const st_Case aso_Cases[] = {
    {"an export before any analysis", o_Header(1) + "[Task1]\nTask=ExportFrequent\nFile=" + o_Path("f.txt") + "\n",
     50100, false},
    {"MaxMatch outside its range",
     o_Header(2) + o_Analyze({"golden-a.rtf"}) + "[Task2]\n" + o_Unknown + "MaxMatch=20\n", 50100, true},
    {"two files named, one given",
     o_Header(1) + "[Task1]\nTask=Analyze\nFiles=2\nFile1=" + so_AnalyseData("golden-a.rtf") + "\n", 50100, false},
    {"the task count missing", "[Analyze]\nLogFile=x\n", 50100, false},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    // The second case leaves a log, which would make the third look analysed. Removing a file that
    // does not exist is no error here.
    std::filesystem::remove(o_Path("run.log"));
    EXPECT_EQ(i_RunJob(rso.o_Job), 0);
    EXPECT_EQ(n_TakeError(), rso.n_Error);
    EXPECT_EQ(std::filesystem::exists(o_Path("run.log")), rso.b_Analysed);
  }
  // A job file that cannot be opened leaves its own error.
  CT_JobFile o_Missing(o_Path16("missing.ini"));
  CT_DialogAnalyze o_Dialog(nullptr, nullptr, m_po_Error.get(), &m_o_Set, &o_Missing);
  EXPECT_EQ(o_Dialog.b_Dialog(), 0);
  const uint32_t n = n_TakeError();
  EXPECT_NE(n, 0u);
  // The error of the failed opening must come through and not be replaced by 50100, the code for
  // invalid contents.
  EXPECT_NE(n, 50100u);
}

// Without a machine-translation penalty the default MaxMatch is 100,
// outside the field's range: used as it is.
TEST_F(AnalyzeDialog, AnAbsentMaxMatchRunsWithTheDefault)
{
  // The default is 100 - 0 = 100. Task2 has no MaxMatch key, so this default is not refused,
  // unlike a value such as 20 written in the job file.
  m_po_Settings->n_MTMalus = 0;
  EXPECT_EQ(i_RunJob(o_Header(2) + o_Analyze({"golden-a.rtf"}) +
                     "[Task2]\nTask=ExportUnknown\nFile=" + o_Path("unknown.txt") + "\n"),
            1);
  EXPECT_EQ(n_TakeError(), 0u);
  EXPECT_TRUE(std::filesystem::exists(o_Path("unknown.txt")));
}

// An export that cannot be written ends the job with its error pending;
// the analysis and its log stay. (The folder is a plain file, which no
// user may write into, root included.)
TEST_F(AnalyzeDialog, AFailedExportEndsTheJob)
{
  const std::string o_Locked = o_Path("locked");
  sv_WriteFile(o_Locked, "");
  // The second of three tasks fails. The missing project.tmq afterwards shows that the third was
  // not started, while run.log shows that the finished analysis is not undone.
  EXPECT_EQ(i_RunJob(o_Header(3) + o_Analyze({"golden-a.rtf"}) + "[Task2]\nTask=ExportUnknown\nFile=" + o_Locked +
                     "/unknown.txt\n[Task3]\nTask=CreateProjectTM\nFile=" + o_Path("project.tmq") + "\n"),
            0);
  EXPECT_NE(n_TakeError(), 0u);
  EXPECT_TRUE(std::filesystem::exists(o_Path("run.log")));
  EXPECT_FALSE(std::filesystem::exists(o_Path("project.tmq")));
}
}  // namespace

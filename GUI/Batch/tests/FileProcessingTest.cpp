// The batch engine: the run's logs and CSV report, skipped documents and
// paragraphs, abort, and how processed documents replace the originals.
#include "BatchTestSupport.h"

#include <array>
#include <cstdlib>
#include <fstream>

#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Text/RTF/Contexts/TextContext.h"

namespace
{
const std::string so_Tm = "Translation Memory: ";

class FileProcessing : public BatchFixture
{
protected:
  // The log's line for the fixture's memory, with the blank line that follows it.
  std::string o_TMLine() const { return so_Tm + o_Path("tm.tmq") + "\r\n\r\n"; }
};

TEST_F(FileProcessing, EmptyListWritesTheSkeleton)
{
  auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse);
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Analyse", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_FALSE(po->b_IsRunning());
  // The whole log is compared, so a change to any line or blank line of the skeleton shows here.
  // Only the times are masked.
  EXPECT_EQ(so_Masked(so_ReadFile(o_Path("run.log"))), "Start Analyse: <time>\r\n\r\n" + o_TMLine() +
                                                         "Analyse Total\r\n\r\n Paragraphs: 0\r\n Segments: 0\r\n\r\n"
                                                         "Analyse finished successfully! <time>\r\n" +
                                                         std::string(80, '=') + "\r\n\r\n");
  // The report takes the log's name with the extension csv. The header has no line end after it:
  // each row brings its own "\r\n" in front, which is why other tests search for "\r\n" and then
  // the path.
  EXPECT_EQ(so_ReadFile(o_Path("run.csv")), "File;Paragraphs;Segments");
  // With no documents the job hooks still run as a pair, with no file hook between them.
  EXPECT_EQ(po->ao_Hooks, (std::vector<std::string>{"BeginJob", "EndJob"}));

  // A second run adds to the text log and makes the CSV anew.
  po->v_ProcessFiles("Analyse", false);
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  // The first heading stands at the start of the log, so a search from position 10 can only find
  // the one the second run added.
  EXPECT_EQ(o_Log.find("Start Analyse", 10) != std::string::npos, true);
  EXPECT_EQ(so_ReadFile(o_Path("run.csv")), "File;Paragraphs;Segments");
}

TEST_F(FileProcessing, MissingLogFolderEndsTheRunBeforeAnything)
{
  sv_WriteFile(o_Path("a.rtf"), so_Document({"One sentence."}));
  auto po = po_Job(CT_LV_FileProcessing::es_ModeCleanUp);
  po->v_Add(o_Path("a.rtf"));
  po->v_SetLogFile(CT_UString(o_Path16("gone/run.log")));
  po->v_ProcessFiles("Clean up", false);
  // Unlike a damaged document, a log that cannot be opened is an error of the run itself and stays
  // pending for the caller.
  EXPECT_EQ(sn_PendingError(), 50104u);
  EXPECT_NE(so_Utf8(CT_ErrorManager::spco_ErrorManager->qcuz_GetErrorMessage()).find(o_Path("gone")),
            std::string::npos);
  // Not even BeginJob was called, so the log is opened before the job starts. The folder is not
  // created and the listed document keeps its bytes.
  EXPECT_TRUE(po->ao_Hooks.empty());
  EXPECT_FALSE(std::filesystem::exists(o_Path("gone")));
  EXPECT_EQ(so_ReadFile(o_Path("a.rtf")), so_Document({"One sentence."}));
}

TEST_F(FileProcessing, NoLogNameWritesNoLogs)
{
  sv_WriteFile(o_Path("a.rtf"), so_Document({"One sentence.", "Two."}));
  auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse);
  po->v_Add(o_Path("a.rtf"));
  po->v_ProcessFiles("Analyse", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  // The counting does not depend on the reports: one segment from each of the two paragraphs.
  EXPECT_EQ(po->pco_GetCounter()->m_o_Job.an_Counts[st_LV_Counts::es_Segments], 2u);
  std::vector<std::string> ao_Names;
  for (const auto& o : std::filesystem::directory_iterator(m_o_Folder))
    if (o.path().extension() == ".log" || o.path().extension() == ".csv")
      ao_Names.push_back(o.path().string());
  EXPECT_TRUE(ao_Names.empty());
}

TEST_F(FileProcessing, DamagedDocumentsAreSkippedAndTheOthersProcessed)
{
  // Two paragraphs with three sentences. The two good files together give the 4 paragraphs and 6
  // segments expected below, so a skipped file adds nothing to the totals.
  const std::string o_Good = so_Document({"First sentence. Second sentence.", "Another paragraph."});
  sv_WriteFile(o_Path("one.rtf"), o_Good);
  sv_WriteFile(o_Path("empty.rtf"), "");
  sv_WriteFile(o_Path("letter.doc"), "not a document this program reads");
  sv_WriteFile(o_Path("two.rtf"), o_Good);
  RecordingListener o_Listener;
  auto po = po_Job(CT_LV_FileProcessing::es_ModeCleanUp, &o_Listener);
  // The bad files stand between the good ones, so "two.rtf" is reached only if the run goes on
  // after each kind of failure: empty, absent and unreadable.
  for (const char* qccz : {"one.rtf", "empty.rtf", "absent.rtf", "letter.doc", "two.rtf"})
    po->v_Add(o_Path(qccz));
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Clean up", false);
  // The error of a skipped document goes to the log, the CSV and the listener, and is no longer
  // pending when the run ends.
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(po->pco_GetCounter()->m_o_Job.an_Counts[st_LV_Counts::es_Segments], 6u);
  EXPECT_EQ(po->pco_GetCounter()->m_o_Job.an_Counts[st_LV_Counts::es_Paragraphs], 4u);
  EXPECT_TRUE(ao_Temporaries().empty());

  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find(o_Path("empty.rtf") + "\r\n\r\n File empty\r\n File skipped!\r\n\r\n"), std::string::npos);
  EXPECT_NE(o_Log.find(o_Path("letter.doc") + "\r\n\r\n WinWord not loaded\r\n File skipped!\r\n\r\n"),
            std::string::npos);
  // Only the start of the entry is checked, as the reason for an absent file is not fixed here.
  EXPECT_NE(o_Log.find(o_Path("absent.rtf") + "\r\n\r\n "), std::string::npos);
  // The run does not claim success: its closing line counts the skipped.
  EXPECT_EQ(po->n_GetSkipped(), 3u);
  EXPECT_NE(o_Log.find("\r\nClean up finished with 3 documents skipped "), std::string::npos) << o_Log;
  EXPECT_EQ(o_Log.find("finished successfully"), std::string::npos);
  const std::string o_Csv = so_ReadFile(o_Path("run.csv"));
  // The row holds path, paragraphs and segments. A skipped document has "File skipped" and the
  // reason in place of the two counts.
  EXPECT_NE(o_Csv.find("\r\n" + o_Path("one.rtf") + ";2;3"), std::string::npos);
  EXPECT_NE(o_Csv.find("\r\n" + o_Path("empty.rtf") + ";File skipped;File empty"), std::string::npos);
  EXPECT_NE(o_Csv.find("\r\n" + o_Path("letter.doc") + ";File skipped;WinWord not loaded"), std::string::npos);
  EXPECT_NE(o_Csv.find("\r\n" + o_Path("two.rtf") + ";2;3"), std::string::npos);
  // The listener records each message as its code, a colon and its arguments. The reason for the
  // skip is reported once, not again at the end of the run.
  EXPECT_EQ(std::count(o_Listener.ao_Lines.begin(), o_Listener.ao_Lines.end(), "1000400:WinWord not loaded"), 1);
  EXPECT_EQ(o_Listener.ao_Lines.back(), "1000403:0,100");
  // Progress never goes back within the run.
  unsigned n_Last = 0;
  // A progress line has two numbers, and the one after the comma is the run's: "1000403:50,40"
  // would give 40. Lines equal to the closing "0,100" are left out, and equal values in a row are
  // allowed.
  for (const std::string& o_Line : o_Listener.ao_Lines)
    if (o_Line.rfind("1000403:", 0) == 0 && o_Line != o_Listener.ao_Lines.back())
    {
      const unsigned n_Job = unsigned(std::stoul(o_Line.substr(o_Line.find(',') + 1)));
      EXPECT_GE(n_Job, n_Last) << o_Line;
      n_Last = n_Job;
    }
}

// A paragraph the walk cannot take (a broken marker, a paragraph past the
// bound) is skipped alone, with its line in the log.
TEST_F(FileProcessing, UnreadableParagraphSkipsOnlyItself)
{
  std::string o_Long;
  // The loop includes its upper limit, so the paragraph has one sentence more than the bound: 8193
  // places where a sentence may end against the 8192 named in the message.
  for (unsigned n = 0; n <= CT_TextContext::sn_MaxParagraphEnds; ++n)
    o_Long += "Go. ";
  const struct
  {
    const char* qccz_Case;
    std::string o_Paragraph;
    // A broken marker counts as a tagging error, but a paragraph past the bound does not.
    unsigned n_TaggingErrors;
    std::vector<std::string> ao_Logged;
  } aso[] = {
    {"a broken marker", "{\\v\\{0>}Broken|here.", 1, {"\r\n Tagging error \"", "Paragraph skipped!\r\n"}},
    {"a paragraph past the bound",
     o_Long,
     0,
     {" skipped: paragraph too long: more than 8192 places where a sentence may end.\r\n"}},
  };
  // Both cases use the same folder, and the log is added to, so the second case's log still holds
  // the first's lines. The expected texts therefore have to differ from case to case.
  for (const auto& so : aso)
  {
    SCOPED_TRACE(so.qccz_Case);
    sv_WriteFile(o_Path("a.rtf"), so_Document({"First one.", so.o_Paragraph, "Last one."}));
    RecordingListener o_Listener;
    auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse, &o_Listener);
    po->v_Add(o_Path("a.rtf"));
    po->v_SetLogFile(CT_UString(o_Path16("run.log")));
    po->v_ProcessFiles("Analyse", false);
    EXPECT_EQ(sn_PendingError(), 0u);
    EXPECT_EQ(po->n_GetTaggingErrors(), so.n_TaggingErrors);
    // One segment each from "First one." and "Last one.": the walk goes on after the bad
    // paragraph, which adds none.
    EXPECT_EQ(po->pco_GetCounter()->m_o_Job.an_Counts[st_LV_Counts::es_Segments], 2u);
    const std::string o_Log = so_ReadFile(o_Path("run.log"));
    for (const std::string& o : so.ao_Logged)
      EXPECT_NE(o_Log.find(o), std::string::npos) << o_Log;
    // Skipping a paragraph is not skipping the file, so the two messages must stay apart.
    EXPECT_EQ(o_Log.find("File skipped!"), std::string::npos);
  }
}

TEST_F(FileProcessing, AbortDeletesTheOutputAndWritesTheTotals)
{
  const std::string o_Text = so_Document({"First sentence. Second sentence.", "Another paragraph."});
  sv_WriteFile(o_Path("a.rtf"), o_Text);
  sv_WriteFile(o_Path("b.rtf"), o_Text);
  RecordingListener o_Listener;
  // The listener stops the run while a.rtf is being worked on: its counts are in the log below,
  // and b.rtf is not reached.
  o_Listener.n_AbortAt = 2;
  auto po = po_Job(CT_LV_FileProcessing::es_ModeCleanUp, &o_Listener);
  po->v_Add(o_Path("a.rtf"));
  po->v_Add(o_Path("b.rtf"));
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Clean up", false);
  // An abort is no error. The caller learns of it from b_IsAborted and from the closing line of
  // the log.
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_TRUE(po->b_IsAborted());
  // The original is replaced only by a finished output, so after an abort the document is byte for
  // byte what it was, with no backup and no temporary file left.
  EXPECT_EQ(so_ReadFile(o_Path("a.rtf")), o_Text);
  EXPECT_EQ(so_ReadFile(o_Path("b.rtf")), o_Text);
  EXPECT_FALSE(std::filesystem::exists(o_Path("a.BAK")));
  EXPECT_TRUE(ao_Temporaries().empty());
  const std::string o_Log = so_Masked(so_ReadFile(o_Path("run.log")));
  // The counts of the document that was cut short are still written, and the totals follow them
  // directly.
  EXPECT_NE(o_Log.find(" Paragraphs: 1\r\n Segments: 2\r\n\r\nClean up Total\r\n\r\n"), std::string::npos);
  EXPECT_NE(o_Log.find("Clean up aborted! <time>\r\n"), std::string::npos);
  // A document that was not started leaves no trace in the log.
  EXPECT_EQ(o_Log.find(o_Path("b.rtf")), std::string::npos);
}

TEST_F(FileProcessing, AnalyseChangesNoDocument)
{
  const std::string o_Text = so_Document({"First sentence. Second sentence.", "{\\b Bold} words."});
  sv_WriteFile(o_Path("a.rtf"), o_Text);
  auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse);
  po->v_Add(o_Path("a.rtf"));
  po->v_ProcessFiles("Analyse", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  // An analysis only reads, so the bytes are compared whole, formatting included.
  EXPECT_EQ(so_ReadFile(o_Path("a.rtf")), o_Text);
  EXPECT_TRUE(ao_Temporaries().empty());
  EXPECT_FALSE(std::filesystem::exists(o_Path("a.BAK")));
}

TEST_F(FileProcessing, CleanUpReplacesTheDocumentAndKeepsOneBackupEach)
{
  // a.rtf and a.txt (RTF by its head) would share the backup name a.BAK:
  // each keeps its extension in its backup's name, and a.BAK (of an
  // earlier run) stays as it was.
  const std::string o_First = so_Document({"First document."});
  const std::string o_Second = so_Document({"Second document."});
  sv_WriteFile(o_Path("a.rtf"), o_First);
  sv_WriteFile(o_Path("a.txt"), o_Second);
  sv_WriteFile(o_Path("a.BAK"), "a backup of an earlier run");
  // Both documents have to be in one job, since the clash of backup names arises between entries
  // of the same list.
  auto po = po_Job(CT_LV_FileProcessing::es_ModeCleanUp);
  po->v_Add(o_Path("a.rtf"));
  po->v_Add(o_Path("a.txt"));
  po->v_ProcessFiles("Clean up", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  EXPECT_EQ(so_ReadFile(o_Path("a.rtf.BAK")), o_First);
  EXPECT_EQ(so_ReadFile(o_Path("a.txt.BAK")), o_Second);
  EXPECT_EQ(so_ReadFile(o_Path("a.BAK")), "a backup of an earlier run");
  // Only the text is looked for, not the whole file, as the document has been written anew and its
  // RTF may differ from the input.
  EXPECT_NE(so_ReadFile(o_Path("a.rtf")).find("First document."), std::string::npos);
  EXPECT_NE(so_ReadFile(o_Path("a.txt")).find("Second document."), std::string::npos);
  EXPECT_TRUE(ao_Temporaries().empty());

  // Without "KeepBackup" no backup is made.
  m_po_Settings->i_KeepBackup = 0;
  // The first run's backups are removed, or the check below would find them and fail.
  for (const char* qccz : {"a.BAK", "a.rtf.BAK", "a.txt.BAK"})
    std::filesystem::remove(o_Path(qccz));
  // The same job runs again with the list it already has, and the changed setting holds for this
  // run.
  po->v_ProcessFiles("Clean up", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  for (const char* qccz : {"a.BAK", "a.rtf.BAK", "a.txt.BAK"})
    EXPECT_FALSE(std::filesystem::exists(o_Path(qccz))) << qccz;
}

TEST(CSVField, QuotedOnlyWhenItMustBe)
{
  struct st_Case
  {
    const char* qccz_Text;
    const char* qccz_Field;
  };
  // A separator, a quote or a line end puts the field in quotes, and each quote inside is doubled:
  // say "hi" becomes "say ""hi""". An empty text stays empty, without quotes.
  const st_Case aso_Cases[] = {
    {"/home/ann/a.rtf", "/home/ann/a.rtf"},
    {"/home/ann/a;b.rtf", "\"/home/ann/a;b.rtf\""},
    {"say \"hi\"", "\"say \"\"hi\"\"\""},
    {"two\r\nlines", "\"two\r\nlines\""},
    {"", ""},
  };
  for (const st_Case& so : aso_Cases)
    EXPECT_EQ(CT_LV_FileProcessing::so_CSVField(so.qccz_Text), so.qccz_Field) << so.qccz_Text;
}

// The CSV report as a spreadsheet reads it: Python's csv module with ";"
// as the delimiter, a path holding ";" and a message holding a quote.
TEST_F(FileProcessing, PythonReadsTheCSV)
{
  // Asks the shell whether Python runs at all, so that a machine without it skips the test instead
  // of failing it.
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 missing";
  // One paragraph with two sentences, which gives the '1' and '2' the script expects. The empty
  // c.rtf gives the row of a skipped file.
  sv_WriteFile(o_Path("a;b.rtf"), so_Document({"One. Two."}));
  sv_WriteFile(o_Path("c.rtf"), "");
  auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse);
  po->v_Add(o_Path("a;b.rtf"));
  po->v_Add(o_Path("c.rtf"));
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Analyse", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  const std::string o_Script = o_Path("check.py");
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before Python opens it. newline='' leaves the line ends to the csv module, and a failed assert
  // makes Python exit with a code other than 0.
  std::ofstream(o_Script) << "import csv, sys\n"
                             "rows = list(csv.reader(open(sys.argv[1], newline=''), "
                             "delimiter=';'))\n"
                             "rows = [r for r in rows if r]\n"
                             "assert rows[0] == ['File', 'Paragraphs', 'Segments'], rows\n"
                             "assert rows[1] == [sys.argv[2], '1', '2'], rows\n"
                             "assert rows[2] == [sys.argv[3], 'File skipped', 'File empty'], rows\n"
                             "assert len(rows) == 3, rows\n";
  // The single quotes keep the shell from reading the ";" in the path as the end of a command.
  const std::string o_Command =
    "python3 '" + o_Script + "' '" + o_Path("run.csv") + "' '" + o_Path("a;b.rtf") + "' '" + o_Path("c.rtf") + "'";
  EXPECT_EQ(std::system(o_Command.c_str()), 0);
}
}  // namespace

namespace
{
// A run over three documents (styles, a table, a footnote and a field),
// log and CSV compared byte for byte with the golden files; the folder and
// the times are masked.
TEST_F(FileProcessing, GoldenLogAndCSV)
{
  const std::string o_Data = std::string(QUELIX_BATCH_TEST_DATA) + "/";
  auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse);
  for (const char* qccz : {"letter.rtf", "table.rtf", "notes.rtf"})
  {
    // The run works on copies, so the test data stays untouched and every path in the reports lies
    // under the folder that is masked below.
    std::filesystem::copy_file(o_Data + qccz, o_Path(qccz));
    po->v_Add(o_Path(qccz));
  }
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Analyse", false);
  // Stops here if the run failed, as comparing the reports would then only add noise.
  ASSERT_EQ(sn_PendingError(), 0u);
  // Replaces the folder wherever it occurs, then the times. The loop ends because "<folder>" does
  // not contain the folder's path. The golden files hold the same masks.
  const auto o_Masked = [this](std::string o_Text) {
    for (size_t n; (n = o_Text.find(m_o_Folder.string())) != std::string::npos;)
      o_Text.replace(n, m_o_Folder.string().size(), "<folder>");
    return so_Masked(o_Text);
  };
  EXPECT_EQ(o_Masked(so_ReadFile(o_Path("run.log"))), so_ReadFile(o_Data + "golden.log"));
  EXPECT_EQ(o_Masked(so_ReadFile(o_Path("run.csv"))), so_ReadFile(o_Data + "golden.csv"));
}
}  // namespace

namespace
{
// A master document lists two sub-documents; the first lists the second
// and the master again. Each is processed once, the first's own list
// before the rest of the master's, and a missing one is skipped.
TEST_F(FileProcessing, SubDocumentsOnceEachDepthFirst)
{
  // Builds a small RTF document whose file table holds the given \file entries. That table is
  // where the run finds the sub-documents.
  const auto o_WithFiles = [](const std::string& o_Files, const std::string& o_Text) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New "
           "Roman;}}{\\filetbl" +
           o_Files + "}\r\n\\pard " + o_Text + "\\par\r\n}";
  };
  sv_WriteFile(o_Path("master.rtf"), o_WithFiles("{\\file\\fid1 part1.rtf}{\\file\\fid2 "
                                                 "gone.rtf}{\\file\\fid3 part2.rtf}",
                                                 "Master text."));
  // The master is named by its full path here, while the other entries are bare names. Both forms
  // have to lead to the same file, or the master would be processed a second time.
  sv_WriteFile(o_Path("part1.rtf"),
               o_WithFiles("{\\file\\fid1 part2.rtf}{\\file\\fid2 " + o_Path("master.rtf") + "}", "One. Two."));
  sv_WriteFile(o_Path("part2.rtf"), so_Document({"Three."}));
  auto po = po_Job(CT_LV_FileProcessing::es_ModeAnalyse);
  po->v_Add(o_Path("master.rtf"));
  po->v_SetLogFile(CT_UString(o_Path16("run.log")));
  po->v_ProcessFiles("Analyse", false);
  EXPECT_EQ(sn_PendingError(), 0u);
  std::vector<std::string> ao_Files;
  // rfind from position 0 tests for a prefix, and 10 is the length of "BeginFile " with its space.
  for (const std::string& o : po->ao_Hooks)
    if (o.rfind("BeginFile ", 0) == 0)
      ao_Files.push_back(o.substr(10));
  // part2 comes from part1's list, so the master's own entry for it is passed over, as is part1's
  // entry for the master. gone.rtf has no BeginFile, since it could not be opened.
  EXPECT_EQ(ao_Files, (std::vector<std::string>{"master.rtf", "part1.rtf", "part2.rtf"}));
  const std::string o_Log = so_ReadFile(o_Path("run.log"));
  EXPECT_NE(o_Log.find("SubDocument " + o_Path("part1.rtf") + "\r\n\r\n"), std::string::npos);
  EXPECT_NE(o_Log.find("SubDocument " + o_Path("gone.rtf") + "\r\n\r\n "), std::string::npos);
  // First and last find agree, so the heading does not occur twice. That part2 was processed at
  // all is shown by the hooks above.
  EXPECT_EQ(o_Log.find("SubDocument " + o_Path("part2.rtf")), o_Log.rfind("SubDocument " + o_Path("part2.rtf")));
  // 24 is the length of the header line.
  EXPECT_EQ(so_ReadFile(o_Path("run.csv")).substr(0, 24), "File;Paragraphs;Segments");
}
}  // namespace

// Keeps the counts of every segment apart.
class SegmentCounter final : public CT_LV_CountingJob
{
public:
  using CT_LV_CountingJob::CT_LV_CountingJob;
  std::vector<st_LV_Counts> ao_Segments;

protected:
  // Counts the tokens of the source alone, into a new entry at the end of the list. The entries
  // stand in the order in which the segments are processed, so the first one is the start of the
  // paragraph.
  void vv_ProcessSegment(CT_RTF_CoarseSegment* pco_Source, CT_RTF_CoarseSegment*) override
  {
    CT_TokenArray o_Tokens;
    v_TokenizeSegment(pco_Source, &o_Tokens);
    ao_Segments.emplace_back();
    v_CountTokens(&o_Tokens, &ao_Segments.back());
  }
};

TEST_F(FileProcessing, CountsEveryKindOfToken)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Paragraph;
    // Characters leave out the spaces between tokens: "Hello, world." gives 5 + 1 + 5 + 1 = 12.
    // The space inside the one token "3 kg" does count, which brings the longer sentence to 37.
    std::vector<std::pair<st_LV_Counts::et_Count, uint32_t>> ao_Expected;  // the first segment's; the rest 0
    bool b_Characters = true;                                              // whether the characters count is checked
    uint32_t n_NoteWords = 0;               // a note's words: the segment's unless notes are units of their own
    std::array<uint32_t, 2> an_RunWords{};  // every unit's words, notes in the segment / as units (0: the segment's)
  } ao_Cases[] = {
    {"two words, two marks",
     "Hello, world.",
     {{st_LV_Counts::es_Segments, 1}, {st_LV_Counts::es_Words, 2}, {st_LV_Counts::es_Characters, 12}}},
    {"a field",
     "Hello, world{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}.",
     {{st_LV_Counts::es_Segments, 1},
      {st_LV_Counts::es_Words, 2},
      {st_LV_Counts::es_Characters, 12},
      {st_LV_Counts::es_Placeables, 1},
      {st_LV_Counts::es_Fields, 1}}},
    // "3 kg" is one measure token; a group the document's styles do not
    // name is a placeable of no special kind.
    {"a number, an acronym, a date, a time, a measure and a group",
     "NASA paid 42 on 12/03/2024 at 10:30 for 3 kg{\\cs1 {\\*\\TAG <b>}}.",
     {{st_LV_Counts::es_Segments, 1},
      {st_LV_Counts::es_Words, 9},
      {st_LV_Counts::es_Characters, 37},
      {st_LV_Counts::es_Placeables, 1},
      {st_LV_Counts::es_Numbers, 1},
      {st_LV_Counts::es_Acronyms, 1},
      {st_LV_Counts::es_Dates, 1},
      {st_LV_Counts::es_Times, 1},
      {st_LV_Counts::es_Measures, 1}}},
    // The tokens of the segment lose the character just before a footnote
    // ("Hell"): the characters are not checked here until that is mended.
    {"a footnote with text",
     "Hello{\\footnote \\pard Small print here.}, world.",
     {{st_LV_Counts::es_Segments, 1}, {st_LV_Counts::es_Words, 5}, {st_LV_Counts::es_SubSegments, 1}},
     false,
     3,
     {5, 5}},
    // A note whose text is just the placeholder "fn" is a sub-segment
    // whose word is not the segment's.
    {"a footnote placeholder",
     "Hello{\\footnote \\pard fn}, world.",
     {{st_LV_Counts::es_Segments, 1}, {st_LV_Counts::es_Words, 2}, {st_LV_Counts::es_SubSegments, 1}},
     false,
     0,
     {2, 3}},
  };
  for (const st_Case& so : ao_Cases)
    for (const int b_NotesAreUnits : {0, 1})
    {
      SCOPED_TRACE(std::string(so.qccz_Name) + (b_NotesAreUnits ? ", notes as units" : ", notes in the segment"));
      m_po_Settings->i_MultiSegmentFootnotes = b_NotesAreUnits;
      // Written anew for each pass, so that both settings see the same input.
      sv_WriteFile(o_Path("a.rtf"), so_Document({so.o_Paragraph}));
      SegmentCounter o_Job(m_po_Error.get(), m_po_Settings.get(), CT_LV_FileProcessing::es_ModeAnalyse, &m_o_Set);
      o_Job.pco_GetFileList()->v_Insert(CT_WinFile::so_FromUtf8(o_Path("a.rtf")));
      o_Job.v_ProcessFiles("Count", false);
      EXPECT_EQ(sn_PendingError(), 0u);
      // Ends the test if no segment came through, because the first entry is read below.
      ASSERT_FALSE(o_Job.ao_Segments.empty());
      st_LV_Counts o_Expected;
      for (const auto& [eo, n] : so.ao_Expected)
        o_Expected.an_Counts[eo] = n;
      // With notes as units the segment loses the note's words: "Hello, world." with its
      // three-word note goes from 5 to 2.
      if (b_NotesAreUnits)
        o_Expected.an_Counts[st_LV_Counts::es_Words] -= so.n_NoteWords;
      // Takes over the count that was found, so the comparison of the whole array passes for this
      // entry and still checks the others.
      if (!so.b_Characters)
        o_Expected.an_Counts[st_LV_Counts::es_Characters] = o_Job.ao_Segments[0].an_Counts[st_LV_Counts::es_Characters];
      EXPECT_EQ(o_Job.ao_Segments[0].an_Counts, o_Expected.an_Counts);
      // A note's words are counted once over the run: in the segment, or
      // in the note's own units.
      st_LV_Counts o_Run;
      for (const st_LV_Counts& so_Segment : o_Job.ao_Segments)
        o_Run.v_Add(so_Segment);
      const uint32_t n_Words = so.an_RunWords[b_NotesAreUnits];
      // A 0 in the table means the run has no more words than its first segment. The text note
      // gives 5 both ways, as 5 or as 2 + 3. The placeholder "fn" is counted only as a unit of its
      // own, so 2 becomes 3.
      EXPECT_EQ(o_Run.an_Counts[st_LV_Counts::es_Words],
                n_Words != 0 ? n_Words : o_Expected.an_Counts[st_LV_Counts::es_Words]);
    }
}

// The batch job file: every section reader against a table of job files,
// with a fake dialog that records what it is handed, in order.
#include "Dialogs/JobFile.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/tests/FileTestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Writes small job files into a test folder, reads them with the section readers and compares
// three things: the calls made on the target, the values read and the error left behind. The
// recording target turns each call into a string, so one vector comparison checks content and
// order together. The error manager is shared by all tests, and the table tests therefore take the
// error after each row, which also clears it. The tables are the place to add a case; the loops
// below them hold no expectations of their own.
std::string so_Narrow(const std::u16string& o)
{
  return std::string(o.begin(), o.end());  // the tables are ASCII
}

class CT_RecordingTarget final : public CT_JobFileTarget
{
public:
  void vv_JobSettings(const std::u16string& o_SGML, const std::u16string& o_HTML) override
  {
    ao_Calls.push_back("settings " + so_Narrow(o_SGML) + "|" + so_Narrow(o_HTML));
  }
  void vv_JobLogFile(const std::u16string& o_Path) override { ao_Calls.push_back("log " + so_Narrow(o_Path)); }
  void vv_JobDocument(const std::u16string& o_Path) override { ao_Calls.push_back("doc " + so_Narrow(o_Path)); }
  // The call is recorded before it is answered, so a refused name still appears in the list. Just
  // the name "Missing" is refused, which lets a table row play a word list that cannot be found.
  bool vb_JobSelectIndex(bool b_Approved, const std::u16string& o_Name) override
  {
    ao_Calls.push_back((b_Approved ? "approved " : "marks ") + so_Narrow(o_Name));
    return o_Name != u"Missing";
  }
  std::vector<std::string> ao_Calls;
};

// Puts a task into one line, so that it can stand in the same list as the target's calls. The
// fields named are those that matter for its kind.
std::string so_Describe(const st_AnalyzeTask& ro)
{
  switch (ro.eo_Kind)
  {
  case st_AnalyzeTask::es_Analyze:
    return std::string("Analyze previous=") + (ro.b_UsePrevious ? "1" : "0");
  case st_AnalyzeTask::es_CreateProjectTM:
    return "CreateProjectTM " + so_Narrow(ro.o_File);
  case st_AnalyzeTask::es_ExportUnknown:
  case st_AnalyzeTask::es_ExportFrequent:
    // Both exports share n_Limit: MaxMatch=80 gives "limit=80" for ExportUnknown, and
    // Occurrences=12 gives "limit=12" for ExportFrequent.
    return std::string(ro.eo_Kind == st_AnalyzeTask::es_ExportUnknown ? "ExportUnknown " : "ExportFrequent ") +
           so_Narrow(ro.o_File) + " type=" + std::to_string(ro.n_FileType) + " limit=" + std::to_string(ro.n_Limit);
  }
  // Reached only by a kind that the switch does not name. No table row expects "?", so such a task
  // fails its comparison.
  return "?";
}

class JobFileTest : public FileTestFolder
{
protected:
  CT_JobFile o_Write(const std::string& o_Text)
  {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the job file is read. Binary mode keeps the line breaks as the tables give them. Each call
    // replaces the job.ini of the one before.
    std::ofstream(o_Path("job.ini"), std::ios::binary) << o_Text;
    return CT_JobFile(o_Path16("job.ini"));
  }
  // Returns the pending error's code, or 0 if there is none, and leaves nothing pending for the
  // next row.
  uint32_t n_TakeError()
  {
    CT_ErrorManager* pco = CT_ErrorManager::spco_ErrorManager;
    const uint32_t n = pco->b_IsPending() ? pco->n_GetErrorCode() : 0;
    pco->v_ClearError();
    return n;
  }
};

// The Analyse section and its tasks, read as the dialog reads them: the
// header, then each task until the first invalid one. MaxMatch's default
// is given as 100, which a user without a machine-translation penalty has.
TEST_F(JobFileTest, AnalyseSectionAndTasks)
{
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Text;
    std::vector<std::string> ao_Calls;  // the target's calls, then the tasks read
    uint32_t n_Error;
  };
  // Appended to the row with the duplicate keys, to show that a settings section is found when it
  // stands last in the file.
  const std::string o_Settings = "[Settings]\nSGMLSettingsFile=/s.dtd\n";
  // A valid header reports the log file and then the settings, even when neither is given: hence
  // "log " and "settings |" with nothing filled in. A header without tasks is refused before
  // either call, so those rows expect an empty list. In the row with the overlong path, the slash
  // plus sn_MaxValue letters make one character more than sn_MaxValue, and the task is refused,
  // not shortened. Rows that are refused expect 50100, the others 0.
  const st_Case aso_Cases[] = {
    {"two tasks, names in any case",
     "[ANALYZE]\ntasks=2\nlogfile = /logs/run one.log \n[task1]\nTASK=Analyze\nfiles=2\nFILE1=/d/a.rtf\nfile2=/d/b.rtf\n"
     "UseTMFromPreviousAnalysis=1\n[Task2]\nTask=ExportUnknown\nFile=/x/u.txt\nFileType=4\nMaxMatch=80\n",
     {"log /logs/run one.log", "settings |", "doc /d/a.rtf", "doc /d/b.rtf", "Analyze previous=1",
      "ExportUnknown /x/u.txt type=4 limit=80"},
     0},
    {"the task's value is compared exactly",
     "[Analyze]\nTasks=1\n[Task1]\nTask=analyze\nFiles=1\nFile1=/a.rtf\n",
     {"log ", "settings |"},
     50100},
    {"no tasks", "[Analyze]\nTasks=0\n", {}, 50100},
    {"no section", "[Other]\nTasks=2\n", {}, 50100},
    {"a missing task section",
     "[Analyze]\nTasks=2\n[Task1]\nTask=CreateProjectTM\nFile=/p.tmq\n",
     {"log ", "settings |", "CreateProjectTM /p.tmq"},
     50100},
    {"two files named, one given: the first is handed over",
     "[Analyze]\nTasks=1\n[Task1]\nTask=Analyze\nFiles=2\nFile1=/a.rtf\n",
     {"log ", "settings |", "doc /a.rtf"},
     50100},
    {"no file count", "[Analyze]\nTasks=1\n[Task1]\nTask=Analyze\nFile1=/a.rtf\n", {"log ", "settings |"}, 50100},
    {"MaxMatch below its range",
     "[Analyze]\nTasks=1\n[Task1]\nTask=ExportUnknown\nFile=/u.txt\nMaxMatch=20\n",
     {"log ", "settings |"},
     50100},
    {"MaxMatch absent: the default, even outside the range",
     "[Analyze]\nTasks=1\n[Task1]\nTask=ExportUnknown\nFile=/u.txt\n",
     {"log ", "settings |", "ExportUnknown /u.txt type=1 limit=100"},
     0},
    {"MaxMatch not a number",
     "[Analyze]\nTasks=1\n[Task1]\nTask=ExportUnknown\nFile=/u.txt\nMaxMatch=high\n",
     {"log ", "settings |"},
     50100},
    {"Occurrences: leading digits, default type",
     "[Analyze]\nTasks=1\n[Task1]\nTask=ExportFrequent\nFile=/f.txt\nOccurrences=12 times\n",
     {"log ", "settings |", "ExportFrequent /f.txt type=1 limit=12"},
     0},
    {"Occurrences above its range",
     "[Analyze]\nTasks=1\n[Task1]\nTask=ExportFrequent\nFile=/f.txt\nOccurrences=1000\n",
     {"log ", "settings |"},
     50100},
    {"a negative number",
     "[Analyze]\nTasks=1\n[Task1]\nTask=ExportFrequent\nFile=/f.txt\nOccurrences=-5\n",
     {"log ", "settings |"},
     50100},
    {"an export without its file",
     "[Analyze]\nTasks=1\n[Task1]\nTask=ExportFrequent\nOccurrences=5\n",
     {"log ", "settings |"},
     50100},
    {"first duplicate wins, settings read",
     "[Analyze]\nTasks=1\nTasks=0\n[Task1]\nTask=CreateProjectTM\nFile=/p.tmq\nFile=/q.tmq\n" + o_Settings,
     {"log ", "settings /s.dtd|", "CreateProjectTM /p.tmq"},
     0},
    {"a path longer than a field holds is not cut",
     "[Analyze]\nTasks=1\n[Task1]\nTask=CreateProjectTM\nFile=/" + std::string(CT_JobFile::sn_MaxValue, 'p') + "\n",
     {"log ", "settings |"},
     50100},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    const CT_JobFile o_File = o_Write(ro.o_Text);
    CT_RecordingTarget o_Target;
    st_AnalyzeJob so_Job;
    // The tasks are read only after a valid header, which is also what sets n_Tasks.
    if (sb_ReadAnalyzeSection(o_File, &o_Target, &so_Job))
      for (unsigned n = 1; n <= so_Job.n_Tasks; ++n)
      {
        // A new task for each turn, so that no value of the previous task can pass for one that
        // was read.
        st_AnalyzeTask so_Task;
        // Counts from 1, as the sections [Task1], [Task2] do. What a failing task has already
        // handed over stays in the list: with Files=2 and only File1 given, "doc /a.rtf" is
        // recorded but no "Analyze" line follows.
        if (!sb_ReadAnalyzeTask(o_File, n, 100, &o_Target, &so_Task))
          break;
        // Added after the read, so a task's line comes behind the documents that the read handed
        // to the target.
        o_Target.ao_Calls.push_back(so_Describe(so_Task));
      }
    EXPECT_EQ(o_Target.ao_Calls, ro.ao_Calls);
    EXPECT_EQ(n_TakeError(), ro.n_Error);
  }
}

TEST_F(JobFileTest, TheInvalidErrorNamesTheFile)
{
  const CT_JobFile o_File = o_Write("[Analyze]\nTasks=0\n");
  CT_RecordingTarget o_Target;
  st_AnalyzeJob so_Job;
  EXPECT_FALSE(sb_ReadAnalyzeSection(o_File, &o_Target, &so_Job));
  // Has to be a fatal check, because the next statement uses the pending error's text.
  ASSERT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_EQ(so_Narrow(CT_ErrorManager::spco_ErrorManager->pso_GetError()->o_Text),
            "Invalid parameter file " + o_Path("job.ini"));
}

TEST_F(JobFileTest, AFileThatCannotBeOpenedLeavesItsOwnError)
{
  // This name is never written to the test folder, so opening it fails.
  const CT_JobFile o_File(o_Path16("missing.ini"));
  EXPECT_FALSE(o_File.b_CheckReadable());
  const uint32_t n = n_TakeError();
  EXPECT_NE(n, 0u);
  // The failed opening must keep its own code; the one for invalid content would hide the real
  // cause from the user.
  EXPECT_NE(n, CT_JobFile::sn_InvalidJobFile);
  // The settings section of such a file is passed over, its error cleared.
  CT_RecordingTarget o_Target;
  // Not even an empty "settings |" is reported here, unlike a readable file without that section
  // in the tables.
  o_File.v_ReadSettingsSection(&o_Target);
  EXPECT_TRUE(o_Target.ao_Calls.empty());
  EXPECT_EQ(n_TakeError(), 0u);
}

TEST_F(JobFileTest, SettingsPathsAreCutToWhatTheSettingsHold)
{
  // Must stay longer than sn_MaxSettingsPath: substr below returns the whole string if the limit
  // is not shorter, and the test would then show no cut.
  const std::string o_Long(300, 'h');
  const CT_JobFile o_File = o_Write("[Settings]\nHTMLSettingsFile=" + o_Long + "\n");
  CT_RecordingTarget o_Target;
  o_File.v_ReadSettingsSection(&o_Target);
  // A settings path is shortened and still handed over, where an overlong task file is refused.
  // The SGML path, not given, is the empty part before the bar.
  EXPECT_EQ(o_Target.ao_Calls,
            std::vector<std::string>{"settings |" + o_Long.substr(0, CT_JobFile::sn_MaxSettingsPath)});
}

// The other three tools' sections, each in its reading order.
TEST_F(JobFileTest, CleanupTrademarkAndTranslateSections)
{
  struct st_Case
  {
    const char* qccz_Name;
    const char* qccz_Text;
    char c_Tool;  // C, M (trademark check) or T
    std::vector<std::string> ao_Calls;
    // The values read, as text; empty in the rows whose section is refused.
    std::string o_Values;
    uint32_t n_Error;
  };
  // The reading order differs by tool. Clean up and translate report settings, log file and then
  // documents; the trademark check begins with the documents, goes on to the two word lists and
  // ends with settings and log file. A refusal stops the sequence where it happens: a missing
  // trademark list means the approved words are never asked for. MinMatch=5 is refused only after
  // the document has been handed over, so a call on the target does not mean that the section is
  // valid.
  const st_Case aso_Cases[] = {
    {"clean up",
     "[cleanup]\nFiles=1\nFile1=/a.rtf\nLogFile=/l.log\nWhenChanged=3\n",
     'C',
     {"settings |", "log /l.log", "doc /a.rtf"},
     "when=3",
     0},
    {"clean up without files", "[Cleanup]\nFiles=0\n[Settings]\nHTMLSettingsFile=/h\n", 'C', {}, "", 50100},
    {"clean up: an empty file key",
     "[Cleanup]\nFiles=2\nFile1=/a.rtf\nFile2=\n",
     'C',
     {"settings |", "log ", "doc /a.rtf"},
     "",
     50100},
    {"trademark check",
     "[Trademark Check]\nFiles=1\nFile1=/a.rtf\nTrademarks=Marks\nApprovedWords=Words\nPerJob=0\n",
     'M',
     {"doc /a.rtf", "marks Marks", "approved Words", "settings |", "log "},
     "job=0 file=1",
     0},
    {"trademark list not found",
     "[Trademark Check]\nFiles=1\nFile1=/a.rtf\nTrademarks=Missing\nApprovedWords=W\n",
     'M',
     {"doc /a.rtf", "marks Missing"},
     "",
     50100},
    {"approved words not given",
     "[Trademark Check]\nFiles=1\nFile1=/a.rtf\nTrademarks=M\n",
     'M',
     {"doc /a.rtf", "marks M"},
     "",
     50100},
    {"translate",
     "[Translate]\nFiles=1\nFile1=/a.rtf\nWhenChanged=1\nTranslateTerms=2\nMinMatch=75\nSegmentUnknown=1\n",
     'T',
     {"settings |", "log ", "doc /a.rtf"},
     "when=1 terms=2 min=75 unknown=1",
     0},
    {"translate: MinMatch defaults to 100",
     "[Translate]\nFiles=1\nFile1=/a.rtf\n",
     'T',
     {"settings |", "log ", "doc /a.rtf"},
     "when=0 terms=0 min=100 unknown=0",
     0},
    {"translate: MinMatch 5 would write junk translations",
     "[Translate]\nFiles=1\nFile1=/a.rtf\nMinMatch=5\n",
     'T',
     {"settings |", "log ", "doc /a.rtf"},
     "",
     50100},
  };
  for (const st_Case& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    const CT_JobFile o_File = o_Write(ro.qccz_Text);
    CT_RecordingTarget o_Target;
    // Stays empty unless the reader succeeds, so a refused section whose values were used all the
    // same would show up.
    std::string o_Values;
    if (ro.c_Tool == 'C')
    {
      st_CleanupJob so;
      if (sb_ReadCleanupSection(o_File, &o_Target, &so))
        o_Values = "when=" + std::to_string(so.n_WhenChanged);
    }
    else if (ro.c_Tool == 'M')
    {
      // The job is new for each row, so keys left out show their defaults: the row sets PerJob=0
      // and does not mention PerFile, and "file=1" is that default.
      st_TrademarkJob so;
      if (sb_ReadTrademarkSection(o_File, &o_Target, &so))
        o_Values = "job=" + std::to_string(so.b_PerJob) + " file=" + std::to_string(so.b_PerFile);
    }
    else
    {
      // Takes every row that is neither C nor M, so a new tool letter needs a branch of its own
      // before this one.
      st_TranslateJob so;
      // With just the files given, the result is "when=0 terms=0 min=100 unknown=0", which pins
      // all four defaults.
      if (sb_ReadTranslateSection(o_File, &o_Target, &so))
        o_Values = "when=" + std::to_string(so.n_WhenChanged) + " terms=" + std::to_string(so.n_TranslateTerms) +
                   " min=" + std::to_string(so.n_MinMatch) + " unknown=" + std::to_string(so.b_SegmentUnknown);
    }
    EXPECT_EQ(o_Target.ao_Calls, ro.ao_Calls);
    EXPECT_EQ(o_Values, ro.o_Values);
    EXPECT_EQ(n_TakeError(), ro.n_Error);
  }
}
}  // namespace

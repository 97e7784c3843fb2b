// The batch tool dialog base, driven headless with a fake job that speaks
// a scripted run: the status texts, bars and counts, the cancel question,
// the list, the busy flag, the log field, the word-processor check and the
// log viewer.
#include "Dialogs/Tools.h"
#include "Dialogs/tests/FileDialogAnswer.h"
#include "Dialogs/tests/ToolsTestSupport.h"

#include "GUI/Batch/CountingJob.h"
#include "Platform/Win32/Testing/DialogDriver.h"
#include "Platform/Win32/Testing/TestDrop.h"

#include "Platform/Win32/User/Messages.h"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The base on the Analyse template with a counting job, whose run is
// replaced by the test's script.
class CT_FakeTool : public CT_DialogTools
{
public:
  CT_FakeTool(ToolsFixture* pco_Fixture, CT_LV_Error* pco_Error, CT_LV_Settings* pco_Settings, CT_TMSet* pco_Set)
    : CT_DialogTools("Analyze", nullptr, nullptr, pco_Set->pco_GetMainTM(), nullptr),
      m_o_Job(pco_Error, pco_Settings, CT_LV_FileProcessing::es_ModeAnalyse, pco_Set)
  {
    (void)pco_Fixture;
    v_SetJob(&m_o_Job);
    v_SetStrings(4064, 4110, 4070, 4071);
  }
  ~CT_FakeTool() override { m_pco_Job = nullptr; }

  // The counts shown: "-" for none, else the job's segments.
  void vv_ShowCounts(const CT_LV_Counter* pcco) override
  {
    ao_Counts.push_back(pcco == nullptr ? "-" : std::to_string(pcco->m_o_Job.an_Counts[st_LV_Counts::es_Segments]));
  }
  // Speaks a notification as the job would.
  template <class... A>
  void v_Say(unsigned n_Code, const A&... args)
  {
    m_o_Job.vv_Speak(nullptr, n_Code, args...);
  }
  void v_Progress(unsigned n_File, unsigned n_Job)
  {
    v_Say(CT_LV_FileProcessing::sn_NotifyProgress, n_File, n_Job, static_cast<const void*>(&o_Counter));
  }

  std::function<void(CT_FakeTool&)> f_Run;
  std::vector<std::string> ao_Counts;
  unsigned n_Runs = 0;
  CT_LV_Counter o_Counter;
  CT_LV_CountingJob m_o_Job;

protected:
  void vv_ProcessFiles(const char*, bool) override
  {
    ++n_Runs;
    if (f_Run)
      f_Run(*this);
  }
};

using CT_Tool = CT_Scripted<CT_FakeTool>;

class Tools : public ToolsFixture
{
protected:
  INT_PTR i_Run(const std::function<void(CT_Tool&)>& f_Script, const std::function<void(CT_FakeTool&)>& f_Run = nullptr)
  {
    CT_Tool o_Dialog(f_Script, this, m_po_Error.get(), m_po_Settings.get(), &m_o_Set);
    o_Dialog.f_Run = f_Run;
    return o_Dialog.b_Dialog();
  }
  static std::vector<std::u16string> sao_List(const CT_Tool& ro) { return sao_ListLines(ro, CT_DialogTools::sn_List); }
};

std::u16string so_U(const std::string& o)
{
  return CT_WinFile::so_FromUtf8(o);
}

TEST_F(Tools, AScriptedRunShowsDocumentsBarsAndCounts)
{
  const std::string o_Long = "/work/a-rather-long-folder-name/of-documents/third.rtf";
  i_Run(
    [&](CT_Tool& ro) {
      tools_test::sv_DropDocuments(ro, {u"/d/first.rtf", u"/d/second.rtf", so_U(o_Long)});
      ro.ao_Counts.clear();
      ro.b_Press(CT_DialogTools::sn_Start);
      ASSERT_FALSE(ro.ao_Counts.empty());
      EXPECT_EQ(ro.n_Runs, 1u);
      // After the run: the total, "Close", the final counts.
      EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_JobStatus), u"3 File(s) processed");
      EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_FileStatus), u"");
      EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_Cancel), u"Close");
      EXPECT_TRUE(ro.b_Enabled(CT_DialogTools::sn_ViewLog));
      EXPECT_EQ(ro.ao_Counts.back(), "0");  // the counting job's own counter, after the run
    },
    [&](CT_FakeTool& ro) {
      EXPECT_EQ(ro.ao_Counts, std::vector<std::string>{"-"});
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(ro.h_GetWindow(), CT_DialogTools::sn_Add)));
      EXPECT_EQ(ro.o_GetText(CT_DialogTools::sn_Cancel), u"Cancel");
      // The documents in list order (sorted), the first one shown too.
      struct st_Step
      {
        unsigned n_Document;
        const char16_t* qcuz_Job;
        std::u16string o_File;
      };
      const st_Step aso_Steps[] = {
        {1, u"Processing File 1 of 3", u"Processing /d/first.rtf"},
        {2, u"Processing File 2 of 3", u"Processing /d/second.rtf"},
        {3, u"Processing File 3 of 3", u"Processing /work/.../third.rtf"},
      };
      for (const st_Step& rso : aso_Steps)
      {
        ro.v_Say(CT_LV_FileProcessing::sn_NotifyFileStart, rso.n_Document);
        EXPECT_EQ(ro.o_GetText(CT_DialogTools::sn_JobStatus), rso.qcuz_Job);
        EXPECT_EQ(ro.o_GetText(CT_DialogTools::sn_FileStatus), rso.o_File);
        EXPECT_EQ(ro.n_Send(CT_DialogTools::sn_List, LB_GETCURSEL, 0, 0), static_cast<LRESULT>(rso.n_Document - 1));
      }
      // Bars and counts on every report, also when the file percent
      // stays.
      ro.o_Counter.m_o_Job.an_Counts[st_LV_Counts::es_Segments] = 4;
      ro.v_Progress(40, 70);
      EXPECT_EQ(ro.pco_GetFileBar()->n_GetPercent(), 40u);
      EXPECT_EQ(ro.pco_GetJobBar()->n_GetPercent(), 70u);
      ro.o_Counter.m_o_Job.an_Counts[st_LV_Counts::es_Segments] = 9;
      ro.v_Progress(40, 75);
      EXPECT_EQ(ro.pco_GetJobBar()->n_GetPercent(), 75u);
      EXPECT_EQ(ro.ao_Counts, (std::vector<std::string>{"-", "4", "9"}));
      // A word-processor conversion is shown while it lasts.
      ro.v_Say(CT_LV_FileConversion::sn_NotifyConversionStart);
      ro.v_Say(CT_LV_FileConversion::sn_NotifyConversionEnd);
      EXPECT_TRUE(dynamic_cast<CT_Tool&>(ro).b_Shown(4080));
    });
}

TEST_F(Tools, TheBarsSitInTheStatusGroup)
{
  i_Run([](CT_Tool& ro) {
    RECT so_Group{}, so_Static{}, so_Job{}, so_File{};
    GetWindowRect(ro.h(CT_DialogTools::sn_JobStatus), &so_Group);
    GetWindowRect(ro.h(CT_DialogTools::sn_FileStatus), &so_Static);
    GetWindowRect(ro.pco_GetJobBar()->h_GetWindow(), &so_Job);
    GetWindowRect(ro.pco_GetFileBar()->h_GetWindow(), &so_File);
    EXPECT_EQ(so_Job.left, so_Group.left + 6);
    EXPECT_EQ(so_Job.top, so_Group.top + 18);
    EXPECT_EQ(so_Job.right - so_Job.left, so_Group.right - so_Group.left - 12);
    EXPECT_EQ(so_Job.bottom - so_Job.top, 24);
    EXPECT_EQ(so_File.top, so_Static.bottom + 5);
    // Both inside the group, the document text between them.
    EXPECT_LE(so_Job.bottom, so_Static.top);
    EXPECT_LE(so_File.bottom, so_Group.bottom);
  });
}

// Cancel during a run asks; No lets it go on, Yes sets the abort flag. The
// questions come in the order the clicks were queued, answered in turn.
TEST_F(Tools, CancelDuringARunAsksAndOnlyYesAborts)
{
  i_Run(
    [](CT_Tool& ro) {
      tools_test::sv_DropDocuments(ro, {u"/d/a.rtf"});
      ro.b_Press(CT_DialogTools::sn_Start);
      EXPECT_TRUE(IsWindowVisible(ro.h_GetWindow()));
      EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_Cancel), u"Close");
      EXPECT_EQ(ro.ao_Counts.back(), "0");
    },
    [](CT_FakeTool& ro) {
      CT_MessageBox::sv_QueueAnswers({IDNO, IDYES});
      const HWND h_Cancel = GetDlgItem(ro.h_GetWindow(), CT_DialogTools::sn_Cancel);
      PostMessageW(h_Cancel, BM_CLICK, 0, 0);
      QLX_PumpPending();  // the job's pump before a unit
      EXPECT_FALSE(ro.m_o_Job.b_IsAborted());
      EXPECT_TRUE(IsWindowVisible(ro.h_GetWindow()));
      PostMessageW(h_Cancel, BM_CLICK, 0, 0);
      QLX_PumpPending();
      EXPECT_TRUE(ro.m_o_Job.b_IsAborted());
      const std::vector<st_MessageBoxRecord> aso = CT_MessageBox::sao_GetRecords();
      ASSERT_EQ(aso.size(), 2u);
      EXPECT_EQ(aso[0].o_Caption, u"Cancel Analysis?");
      EXPECT_EQ(aso[0].o_Text, u"Do you really want to cancel the analysis?");
      EXPECT_EQ(aso[0].n_Type, MB_ICONQUESTION | MB_YESNO);
      EXPECT_EQ(aso[0].i_Answer, IDNO);
      EXPECT_EQ(aso[1].i_Answer, IDYES);
    });
}

TEST_F(Tools, CancelWhileIdleEndsWithZero)
{
  EXPECT_EQ(i_Run([](CT_Tool& ro) { EXPECT_TRUE(ro.b_Press(CT_DialogTools::sn_Cancel)); }), 0);
  EXPECT_TRUE(CT_MessageBox::sao_GetRecords().empty());
}

TEST_F(Tools, TheListComparesWholePaths)
{
  i_Run([this](CT_Tool& ro) {
    EXPECT_TRUE(ro.b_AddDocument(u"/d/doc.html"));
    EXPECT_TRUE(ro.b_AddDocument(u"/d/doc.htm"));  // the beginning of a listed path
    EXPECT_FALSE(ro.b_AddDocument(u"/d/doc.htm"));
    EXPECT_TRUE(ro.b_AddDocument(u"/d/DOC.htm"));  // Linux paths: case counts
    // The list is sorted (case-blind, as list boxes sort).
    EXPECT_EQ(sao_List(ro), (std::vector<std::u16string>{u"/d/doc.htm", u"/d/DOC.htm", u"/d/doc.html"}));

    // Removing the last entry selects the one before it.
    ro.n_Send(CT_DialogTools::sn_List, LB_SETCURSEL, 2, 0);
    ro.b_Press(CT_DialogTools::sn_Remove);
    EXPECT_EQ(ro.n_Send(CT_DialogTools::sn_List, LB_GETCURSEL, 0, 0), 1);
    // Removing the first selects the one now in its place.
    ro.n_Send(CT_DialogTools::sn_List, LB_SETCURSEL, 0, 0);
    ro.b_Press(CT_DialogTools::sn_Remove);
    EXPECT_EQ(sao_List(ro), std::vector<std::u16string>{u"/d/DOC.htm"});
    EXPECT_EQ(ro.n_Send(CT_DialogTools::sn_List, LB_GETCURSEL, 0, 0), 0);

    // Files dropped from the file manager: the start button is ready, a
    // listed path is not added again.
    const std::string o_Dropped = o_Path("dropped doc.rtf");
    sv_WriteFile(o_Dropped, "{\\rtf1 x\\par}");
    ASSERT_TRUE(CT_TestDrop::sb_Drop(
      ro.h(CT_DialogTools::sn_List), 5, 5,
      {QUrl::fromLocalFile(QString::fromStdString(o_Dropped)), QUrl::fromLocalFile("/d/DOC.htm")}));
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(sao_List(ro), (std::vector<std::u16string>{u"/d/DOC.htm", so_U(o_Dropped)}));
    EXPECT_TRUE(ro.b_Enabled(CT_DialogTools::sn_Start));

    // Removing the only entry, and Clear, disable the start button.
    ro.b_Press(CT_DialogTools::sn_Clear);
    EXPECT_TRUE(sao_List(ro).empty());
    EXPECT_FALSE(ro.b_Enabled(CT_DialogTools::sn_Start));
    ro.b_AddDocument(u"/d/only.rtf");
    ro.n_Send(CT_DialogTools::sn_List, LB_SETCURSEL, 0, 0);
    EnableWindow(ro.h(CT_DialogTools::sn_Start), TRUE);
    ro.b_Press(CT_DialogTools::sn_Remove);
    EXPECT_TRUE(sao_List(ro).empty());
    EXPECT_FALSE(ro.b_Enabled(CT_DialogTools::sn_Start));
  });
}

// Add... through the Open dialog, several names at once, in the folder
// remembered for the dialog's title; a second choice of the same files
// adds nothing.
TEST_F(Tools, AddTakesTheChosenFilesOnce)
{
  for (const char* qccz : {"a.rtf", "b.rtf"})
    sv_WriteFile(o_Path(qccz), "{\\rtf1 x\\par}");
  m_po_Settings->v_SetLastDirectory(CT_UString(o_Path16("a.rtf")), 4064);
  m_po_Settings->v_SetLastFilter(4064, 4);  // All Files
  i_Run([this](CT_Tool& ro) {
    for (int i = 0; i < 2; ++i)
    {
      sv_AnswerFileDialog("\"a.rtf\" \"b.rtf\"");
      ro.b_Press(CT_DialogTools::sn_Add);
    }
    EXPECT_EQ(sao_List(ro), (std::vector<std::u16string>{o_Path16("a.rtf"), o_Path16("b.rtf")}));
    EXPECT_TRUE(ro.b_Enabled(CT_DialogTools::sn_Start));
  });
  CT_UString o_Folder;
  m_po_Settings->v_GetLastDirectory(&o_Folder, 4064);
  EXPECT_EQ(std::u16string(o_Folder.o_GetText()), o_Path16(""));
  EXPECT_EQ(m_po_Settings->i_GetLastFilter(4064), 4);
}

// The dialog holds the word-processor link busy while it exists, and gives
// back only its own hold.
TEST_F(Tools, TheBusyFlagIsHeldWhileTheDialogExists)
{
  for (const unsigned n_Before : {0u, 1u})
  {
    SCOPED_TRACE(n_Before);
    CT_LV_BusyFlag o_Flag;
    for (unsigned n = 0; n < n_Before; ++n)
      o_Flag.v_Take();
    CT_LV_Globals::spco_GetGlobals()->v_SetBusyFlag(&o_Flag);
    i_Run([&](CT_Tool&) {
      EXPECT_TRUE(o_Flag.b_IsBusy());
      EXPECT_EQ(o_Flag.n_GetHolds(), n_Before + 1);
    });
    EXPECT_EQ(o_Flag.n_GetHolds(), n_Before);
    CT_LV_Globals::spco_GetGlobals()->v_SetBusyFlag(&m_o_Busy);
  }
}

TEST_F(Tools, AnEmptyLogFieldGivesTheTMPathWithLog)
{
  const std::u16string o_Default = o_Path16("tm.log");
  i_Run([&](CT_Tool& ro) {
    EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_LogFile), o_Default);
    EXPECT_EQ(m_po_Settings->o_LogFile.o_GetText(), o_Default);
    ro.v_Type(CT_DialogTools::sn_LogFile, u"");
    tools_test::sv_DropDocuments(ro, {u"/d/a.rtf"});
    ro.b_Press(CT_DialogTools::sn_Start);
    EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_LogFile), o_Default);
    EXPECT_EQ(m_po_Settings->o_LogFile.o_GetText(), o_Default);
    // A path typed in goes into the settings at the next run.
    ro.v_Type(CT_DialogTools::sn_LogFile, u"/logs/mine.log");
    ro.b_Press(CT_DialogTools::sn_Start);
    EXPECT_EQ(m_po_Settings->o_LogFile.o_GetText(), u"/logs/mine.log");
  });
}

// The log follows the TM open now: a stored log named after another TM
// beside it gives way to this TM's; a log of the user's own naming stays.
// TMs with an extension (as every TM made by the program has) and without.
TEST_F(Tools, TheLogOfAnotherTMGivesWayToThisTMs)
{
  for (const std::string o_Extension : {"", ".tmq"})
  {
    SCOPED_TRACE("extension \"" + o_Extension + "\"");
    if (!o_Extension.empty())
      v_MakeTM("this" + o_Extension);
    const std::string o_Name = o_Extension.empty() ? "tm" : "this";
    std::ofstream(o_Path("other" + o_Extension)) << "a TM";
    const std::u16string o_Default = o_Path16(o_Name + ".log");
    const struct
    {
      const char* qccz_Case;
      std::u16string o_Stored, o_Shown;
    } aso_Cases[] = {
      {"another TM's log", o_Path16("other.log"), o_Default},
      {"a log with no TM of its name", o_Path16("mine.log"), o_Path16("mine.log")},
      {"this TM's log", o_Default, o_Default},
      {"not a log", o_Path16("other.txt"), o_Path16("other.txt")},
    };
    for (const auto& rso : aso_Cases)
    {
      SCOPED_TRACE(rso.qccz_Case);
      m_po_Settings->o_LogFile = CT_UString(rso.o_Stored);
      i_Run([&](CT_Tool& ro) { EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_LogFile), rso.o_Shown); });
      EXPECT_EQ(m_po_Settings->o_LogFile.o_GetText(), rso.o_Shown);
    }
  }
}

// A ".doc" document, its extension in any case, while no word processor
// answers: 4079, nothing runs, the controls come back.
TEST_F(Tools, ADocDocumentWithoutTheWordProcessorRunsNothing)
{
  for (const char16_t* qcuz : {u"/d/report.doc", u"/d/REPORT.DOC"})
  {
    SCOPED_TRACE(CT_WinFile::so_ToUtf8(qcuz));
    CT_Tool o_Dialog(
      [&](CT_Tool& ro) {
        tools_test::sv_DropDocuments(ro, {u"/d/a.rtf", qcuz});
        ro.b_Press(CT_DialogTools::sn_Start);
        EXPECT_EQ(ro.n_Runs, 0u);
        EXPECT_TRUE(ro.b_Shown(4079));
        EXPECT_TRUE(ro.b_Enabled(CT_DialogTools::sn_Start));
        EXPECT_TRUE(ro.b_Enabled(CT_DialogTools::sn_Add));
        EXPECT_EQ(ro.o_Text(CT_DialogTools::sn_Cancel), u"Cancel");
        EXPECT_EQ(sn_PendingError(), 0u);
      },
      this, m_po_Error.get(), m_po_Settings.get(), &m_o_Set);
    o_Dialog.b_Dialog();
  }
}

// The viewer gets the log's path as one argument, whatever it holds.
TEST_F(Tools, ViewLogFilePassesThePathAsOneArgument)
{
  std::vector<std::vector<std::string>> aao_Started;
  const CT_DialogTools::f_Launcher f_Old =
    CT_DialogTools::sf_SetViewerLauncher([&](const std::vector<std::string>& ao) {
      aao_Started.push_back(ao);
      return true;
    });
  i_Run([](CT_Tool& ro) {
    for (const char16_t* qcuz : {u"/home/ann/my logs/run one.log", u"/tmp/a;rm -rf x.log"})
    {
      ro.v_Type(CT_DialogTools::sn_LogFile, qcuz);
      EnableWindow(ro.h(CT_DialogTools::sn_ViewLog), TRUE);
      ro.b_Press(CT_DialogTools::sn_ViewLog);
    }
    ro.v_Type(CT_DialogTools::sn_LogFile, u"");
    ro.b_Press(CT_DialogTools::sn_ViewLog);  // nothing to show
  });
  CT_DialogTools::sf_SetViewerLauncher(f_Old);
  EXPECT_EQ(aao_Started, (std::vector<std::vector<std::string>>{{"xdg-open", "/home/ann/my logs/run one.log"},
                                                                {"xdg-open", "/tmp/a;rm -rf x.log"}}));
}
}  // namespace

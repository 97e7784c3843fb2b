// The Clean up dialog: its layout and picture, the "Changed Translations"
// buttons against the stored mode, the counts, and job files run
// unattended on documents the Translate dialog translated.
#include "Dialogs/ToolsCleanup.h"
#include "Dialogs/ToolsTranslate.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/ToolsTestSupport.h"

#include "GUI/Batch/FileCleanup.h"
#include "GUI/Batch/FileTranslate.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace tools_test;
using C = st_LV_Counts;
using CT_Cleanup = CT_Scripted<CT_DialogCleanup>;
using D = CT_DialogCleanup;

constexpr const char* sqccz_PrinterDE = "Der Drucker ist mit dem B\\'fcronetz verbunden.";
constexpr const char* sqccz_ChangedDE = "Der Drucker h\\'e4ngt am B\\'fcronetz.";

class CleanupDialog : public ToolsFixture
{
protected:
  void SetUp() override
  {
    ToolsFixture::SetUp();
    v_ImportAnalyseTM();
  }
  INT_PTR i_Run(const std::function<void(CT_Cleanup&)>& f_Script)
  {
    CT_Cleanup o_Dialog(f_Script, nullptr, nullptr, m_po_Error.get(), &m_o_Set, nullptr);
    return o_Dialog.b_Dialog();
  }
  // Runs the dialog on the job file text; its result.
  INT_PTR i_RunJob(const std::string& o_Text)
  {
    sv_WriteFile(o_Path("job.ini"), o_Text);
    const CT_JobFile o_File(o_Path16("job.ini"));
    CT_DialogCleanup o_Dialog(nullptr, nullptr, m_po_Error.get(), &m_o_Set, &o_File);
    return o_Dialog.b_Dialog();
  }
  // A copy of an analysis document, translated from the TM by the
  // Translate dialog's job file.
  std::string o_TranslatedCopy(const std::string& o_Name)
  {
    const std::string o = o_Path(o_Name);
    std::filesystem::copy_file(so_AnalyseData("golden-a.rtf"), o);
    sv_WriteFile(o_Path("translate.ini"),
                 "[Translate]\nFiles=1\nFile1=" + o + "\nLogFile=" + o_Path("translate.log") + "\n");
    const CT_JobFile o_File(o_Path16("translate.ini"));
    CT_DialogTranslate o_Dialog(nullptr, nullptr, m_po_Error.get(), &m_o_Set, nullptr, &o_File);
    EXPECT_EQ(o_Dialog.b_Dialog(), 1);
    EXPECT_EQ(sn_TakeError(), 0u);
    return o;
  }
};

TEST_F(CleanupDialog, LayoutAndPicture)
{
  i_Run([&](CT_Cleanup& ro) {
    sv_CheckLayout(ro.h_GetWindow(), "Cleanup");
    std::u16string o_Caption(64, u'\0');
    o_Caption.resize(static_cast<size_t>(GetWindowTextW(ro.h_GetWindow(), o_Caption.data(), 64)));
    EXPECT_EQ(o_Caption, u"Cleanup Files - tm  (English-German)");
    for (unsigned n = D::sn_FirstCount; n < D::sn_FirstCount + 6; ++n)
      EXPECT_EQ(ro.o_Text(n), u"0") << n;
    SetDlgItemTextW(ro.h_GetWindow(), CT_DialogTools::sn_LogFile, u"/home/ann/jobs/tm.log");
    sv_CompareWithGolden(ro.h_GetWindow(), "cleanup");
  });
}

// The stored mode checks its button (none outside 0..3); a start stores
// what the buttons show, none checked being mode 1.
TEST_F(CleanupDialog, ChangedTranslationsButtonsAndTheStoredMode)
{
  struct st_Case
  {
    uint32_t n_Stored;
    unsigned n_Checked;  // at start
    unsigned n_Click;    // 0: none
    uint32_t n_StoredAfter;
  };
  const st_Case aso_Cases[] = {
    {0, D::sn_DontUpdate, 0, 0},
    {1, D::sn_DontCleanUp, 0, 1},
    {2, D::sn_UpdateTM, 0, 2},
    {3, D::sn_UpdateDocument, 0, 3},
    {7, 0, 0, 1},
    {2, D::sn_UpdateTM, D::sn_DontCleanUp, 1},
    {0, D::sn_DontUpdate, D::sn_UpdateDocument, 3},
  };
  const std::string o_Document = o_Path("plain.rtf");
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(testing::Message() << rso.n_Stored << " click " << rso.n_Click);
    sv_WriteFile(o_Document, "{\\rtf1 plain\\par}");
    m_po_Settings->n_CleanupChangedTranslations = rso.n_Stored;
    i_Run([&](CT_Cleanup& ro) {
      const HWND h = ro.h_GetWindow();
      const std::initializer_list<unsigned> an_All{D::sn_DontUpdate, D::sn_DontCleanUp, D::sn_UpdateTM,
                                                   D::sn_UpdateDocument};
      EXPECT_EQ(sn_Checked(h, an_All), rso.n_Checked);
      if (rso.n_Click != 0)
        sv_Click(h, rso.n_Click);
      EXPECT_EQ(ro.n_CheckedMode(), rso.n_StoredAfter);
      // A start over a document without marks: the mode is stored, nothing
      // is changed.
      sv_DropDocuments(ro, {so_U(o_Document)});
      ro.b_Press(CT_DialogTools::sn_Start);
      EXPECT_EQ(sn_TakeError(), 0u);
    });
    EXPECT_EQ(m_po_Settings->n_CleanupChangedTranslations, rso.n_StoredAfter);
  }
}

TEST_F(CleanupDialog, CountsOfTheCleanupCounter)
{
  CT_LV_CleanupCounter o_Counter;
  const auto v_Set = [](st_LV_Counts* pso, uint32_t n_Segments, uint32_t n_Words) {
    pso->an_Counts[C::es_Segments] = n_Segments;
    pso->an_Counts[C::es_Words] = n_Words;
  };
  v_Set(&o_Counter.m_o_JobCleaned, 5, 41);
  v_Set(&o_Counter.m_o_JobUpdated, 2, 13);
  v_Set(&o_Counter.m_o_Job, 9, 4000000000u);
  // The file blocks are not shown.
  v_Set(&o_Counter.m_o_FileCleaned, 77, 77);
  i_Run([&](CT_Cleanup& ro) {
    ro.vv_ShowCounts(&o_Counter);
    const std::vector<std::u16string> ao_Expected{u"5", u"41", u"2", u"13", u"9", u"4000000000"};
    for (unsigned n = 0; n < 6; ++n)
      EXPECT_EQ(ro.o_Text(D::sn_FirstCount + n), ao_Expected[n]) << n;
    ro.vv_ShowCounts(nullptr);
    for (unsigned n = 0; n < 6; ++n)
      EXPECT_EQ(ro.o_Text(D::sn_FirstCount + n), u"0") << n;
  });
}

// Translate and Clean up unattended: the changed translation goes into the
// TM, the document keeps only its targets.
TEST_F(CleanupDialog, AJobFileUpdatesTheTMWithAChangedTranslation)
{
  const std::string o_Document = o_TranslatedCopy("a.rtf");
  std::string o_Text = so_ReadFile(o_Document);
  ASSERT_NE(o_Text.find(sqccz_PrinterDE), std::string::npos);
  o_Text.replace(o_Text.find(sqccz_PrinterDE), std::string(sqccz_PrinterDE).size(), sqccz_ChangedDE);
  sv_WriteFile(o_Document, o_Text);
  EXPECT_EQ(
    i_RunJob("[Cleanup]\nFiles=1\nFile1=" + o_Document + "\nWhenChanged=2\nLogFile=" + o_Path("run.log") + "\n"), 1);
  EXPECT_EQ(sn_TakeError(), 0u);
  sv_ExpectNoQuestions();
  EXPECT_EQ(m_po_Settings->n_CleanupChangedTranslations, 2u);
  const std::string o_After = so_ReadFile(o_Document);
  EXPECT_NE(o_After.find(sqccz_ChangedDE), std::string::npos);
  EXPECT_EQ(o_After.find("The printer is connected"), std::string::npos);
  EXPECT_EQ(o_After.find("\\{0>"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(o_Path("run.csv")));
  // A fresh translation now gets the changed German from the TM.
  EXPECT_NE(so_ReadFile(o_TranslatedCopy("b.rtf")).find(sqccz_ChangedDE), std::string::npos);
}

// The job file's numbering: 2 is "&Update TM" here; any other value the
// "don't" button. The button checked is the mode the start stores.
TEST_F(CleanupDialog, JobFileWhenChangedAndInvalidSections)
{
  const std::string o_Document = o_Path("plain.rtf");
  std::filesystem::copy_file(so_AnalyseData("golden-b.rtf"), o_Document);
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Keys;
    INT_PTR i_Result;
    uint32_t n_Error;
    uint32_t n_Mode;  // stored by the start
  };
  const std::string o_Files = "Files=1\nFile1=" + o_Document + "\n";
  const st_Case aso_Cases[] = {
    {"1 is don't clean up", o_Files + "WhenChanged=1\n", 1, 0, 1},
    {"2 is update TM", o_Files + "WhenChanged=2\n", 1, 0, 2},
    {"3 is update document", o_Files + "WhenChanged=3\n", 1, 0, 3},
    {"7 is don't update", o_Files + "WhenChanged=7\n", 1, 0, 0},
    {"two files named, one given", "Files=2\nFile1=" + o_Document + "\n", 0, 50100, 99},
    {"no files", "Files=0\n", 0, 50100, 99},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    m_po_Settings->n_CleanupChangedTranslations = 99;
    EXPECT_EQ(i_RunJob("[Cleanup]\n" + rso.o_Keys), rso.i_Result);
    EXPECT_EQ(sn_TakeError(), rso.n_Error);
    EXPECT_EQ(m_po_Settings->n_CleanupChangedTranslations, rso.n_Mode);
  }
  sv_ExpectNoQuestions();
}

// A document the job file names that does not exist is passed over: the
// run goes on and ends with 1, the log names the document.
TEST_F(CleanupDialog, AJobFileNamingAMissingDocument)
{
  const std::string o_Missing = o_Path("missing.rtf");
  EXPECT_EQ(i_RunJob("[Cleanup]\nFiles=1\nFile1=" + o_Missing + "\nLogFile=" + o_Path("run.log") + "\n"), 1);
  EXPECT_EQ(sn_TakeError(), 0u);
  sv_ExpectNoQuestions();
  EXPECT_NE(so_ReadFile(o_Path("run.log")).find("missing.rtf"), std::string::npos);
  // A job file that is not there leaves its own error.
  CT_JobFile o_Absent(o_Path16("absent.ini"));
  CT_DialogCleanup o_Dialog(nullptr, nullptr, m_po_Error.get(), &m_o_Set, &o_Absent);
  EXPECT_EQ(o_Dialog.b_Dialog(), 0);
  const uint32_t n = sn_TakeError();
  EXPECT_NE(n, 0u);
  EXPECT_NE(n, CT_JobFile::sn_InvalidJobFile);
}
}  // namespace

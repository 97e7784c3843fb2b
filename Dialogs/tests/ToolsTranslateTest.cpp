// The Translate dialog: its layout and picture, the update and term
// buttons against the stored modes, the minimum match field, the options
// as a start stores them, the counts, the busy flag during a run, and job
// files run unattended on real documents.
#include "Dialogs/ToolsTranslate.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/ToolsTestSupport.h"

#include "GUI/Batch/FileTranslate.h"
#include "Platform/Basis/Time/Clock.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace tools_test;
using C = st_LV_Counts;
using D = CT_DialogTranslate;

// Notes whether the busy flag is held whenever the run shows counts.
class CT_BusyWatch : public CT_DialogTranslate
{
public:
  // The flag is kept as a bare pointer and read on each count, so it must outlive the dialog; the
  // fixture's m_o_Busy does.
  CT_BusyWatch(CT_LV_BusyFlag* pco_Flag, CT_LV_Error* pco_Error, CT_TMSet* pco_Set, const CT_JobFile* pcco_JobFile)
    : CT_DialogTranslate(nullptr, nullptr, pco_Error, pco_Set, nullptr, pcco_JobFile), m_pco_Flag(pco_Flag)
  {
  }
  void vv_ShowCounts(const CT_LV_Counter* pcco_Counter) override
  {
    // A call without a counter leaves no note, so ab_Busy gets one entry for each call that brings
    // counts.
    if (pcco_Counter != nullptr)
      ab_Busy.push_back(m_pco_Flag->b_IsBusy());
    CT_DialogTranslate::vv_ShowCounts(pcco_Counter);
  }
  std::vector<bool> ab_Busy;

private:
  CT_LV_BusyFlag* m_pco_Flag;
};

using CT_Translate = CT_Scripted<CT_BusyWatch>;

// Runs the dialog in two ways that share the fixture's settings, error, TM set and busy flag:
// i_Run hands an open dialog to a script, i_RunJob lets a job file drive it with no script.
class TranslateDialog : public ToolsFixture
{
protected:
  void SetUp() override
  {
    ToolsFixture::SetUp();
    v_ImportAnalyseTM();
  }
  INT_PTR i_Run(const std::function<void(CT_Translate&)>& f_Script)
  {
    CT_Translate o_Dialog(f_Script, &m_o_Busy, m_po_Error.get(), &m_o_Set, nullptr);
    return o_Dialog.b_Dialog();
  }
  INT_PTR i_RunJob(const std::string& o_Text, std::vector<bool>* pab_Busy = nullptr)
  {
    sv_WriteFile(o_Path("job.ini"), o_Text);
    const CT_JobFile o_File(o_Path16("job.ini"));
    CT_BusyWatch o_Dialog(&m_o_Busy, m_po_Error.get(), &m_o_Set, &o_File);
    const INT_PTR i = o_Dialog.b_Dialog();
    // The notes are copied out while the dialog still exists; it is destroyed on return, and the
    // busy flag is checked by the caller after that.
    if (pab_Busy != nullptr)
      *pab_Busy = o_Dialog.ab_Busy;
    return i;
  }
  // Gives a test its own copy, so a run that writes the document back leaves the test data alone.
  // copy_file throws when the target exists, so a name can be copied once per test folder.
  std::string o_Copy(const std::string& o_Name)
  {
    const std::string o = o_Path(o_Name);
    std::filesystem::copy_file(so_AnalyseData(o_Name), o);
    return o;
  }
  static constexpr std::initializer_list<unsigned> san_Update{D::sn_DontUpdate, D::sn_UpdateTM, D::sn_UpdateDocument};
  static constexpr std::initializer_list<unsigned> san_Terms{D::sn_TermsNone, D::sn_TermsReplace, D::sn_TermsInsert};
};

TEST_F(TranslateDialog, LayoutAndPicture)
{
  i_Run([&](CT_Translate& ro) {
    sv_CheckLayout(ro.h_GetWindow(), "Translate");
    // GetWindowTextW returns the length without the closing null, so the resize cuts the buffer to
    // the caption itself; at most 63 units fit.
    std::u16string o_Caption(64, u'\0');
    o_Caption.resize(static_cast<size_t>(GetWindowTextW(ro.h_GetWindow(), o_Caption.data(), 64)));
    EXPECT_EQ(o_Caption, u"Translate Files - tm  (English-German)");
    EXPECT_EQ(ro.o_Text(D::sn_MinMatch), u"100");
    EXPECT_EQ(ro.o_Text(D::sn_Terms), u"0");
    EXPECT_FALSE(ro.b_Enabled(CT_DialogTools::sn_Start));
    // A fixed log path keeps the test folder's name out of the golden picture.
    SetDlgItemTextW(ro.h_GetWindow(), CT_DialogTools::sn_LogFile, u"/home/ann/jobs/tm.log");
    sv_CompareWithGolden(ro.h_GetWindow(), "translate");
  });
}

// Stored modes check their buttons; a value without a button checks the
// "don't" one, and a start then runs what is shown.
TEST_F(TranslateDialog, UpdateAndTermButtonsAndTheStoredModes)
{
  struct st_Case
  {
    uint32_t n_StoredUpdate, n_StoredTerms;
    unsigned n_UpdateButton, n_TermButton;
    uint32_t n_Update, n_Terms;  // as the start stores them
  };
  // The last row traced: neither 9 nor 5 has a button, so both groups show their first one, and
  // the start replaces 9/5 with 0/0 in the settings.
  const st_Case aso_Cases[] = {
    {0, 0, D::sn_DontUpdate, D::sn_TermsNone, 0, 0},
    {2, 1, D::sn_UpdateTM, D::sn_TermsReplace, 2, 1},
    {3, 2, D::sn_UpdateDocument, D::sn_TermsInsert, 3, 2},
    // The dialog never stores 1: it shows and runs "D&on't".
    {1, 0, D::sn_DontUpdate, D::sn_TermsNone, 0, 0},
    {9, 5, D::sn_DontUpdate, D::sn_TermsNone, 0, 0},
  };
  const std::string o_Document = o_Path("plain.rtf");
  for (const st_Case& rso : aso_Cases)
  {
    // Written anew in each pass, so whatever the previous run did to the document cannot reach
    // this one.
    sv_WriteFile(o_Document, "{\\rtf1 plain\\par}");
    SCOPED_TRACE(testing::Message() << rso.n_StoredUpdate << "/" << rso.n_StoredTerms);
    // The settings must be in place before the dialog opens, as the script's first checks already
    // expect the buttons to follow them.
    m_po_Settings->n_TranslateChangedTranslations = rso.n_StoredUpdate;
    m_po_Settings->n_TranslateTerms = rso.n_StoredTerms;
    i_Run([&](CT_Translate& ro) {
      EXPECT_EQ(sn_Checked(ro.h_GetWindow(), san_Update), rso.n_UpdateButton);
      EXPECT_EQ(sn_Checked(ro.h_GetWindow(), san_Terms), rso.n_TermButton);
      sv_DropDocuments(ro, {so_U(o_Document)});
      ro.b_Press(CT_DialogTools::sn_Start);
      EXPECT_EQ(sn_TakeError(), 0u);
    });
    EXPECT_EQ(m_po_Settings->n_TranslateChangedTranslations, rso.n_Update);
    EXPECT_EQ(m_po_Settings->n_TranslateTerms, rso.n_Terms);
  }
}

// Clicked choices, the check box and the typed minimum reach the settings.
TEST_F(TranslateDialog, AStartStoresTheChosenOptions)
{
  const std::string o_Document = o_Path("plain.rtf");
  sv_WriteFile(o_Document, "{\\rtf1 plain\\par}");
  i_Run([&](CT_Translate& ro) {
    const HWND h = ro.h_GetWindow();
    sv_Click(h, D::sn_UpdateDocument);
    sv_Click(h, D::sn_TermsInsert);
    sv_Click(h, D::sn_SegmentUnknown);
    EXPECT_EQ(sn_Checked(h, san_Update), D::sn_UpdateDocument);
    EXPECT_EQ(sn_Checked(h, san_Terms), D::sn_TermsInsert);
    ro.v_Type(D::sn_MinMatch, u"75");
    sv_DropDocuments(ro, {so_U(o_Document)});
    ro.b_Press(CT_DialogTools::sn_Start);
    EXPECT_EQ(sn_TakeError(), 0u);
  });
  // Both clicks chose the third button of their group, yet the numbers differ: the update modes
  // run 0, 2, 3 and the term modes 0, 1, 2.
  EXPECT_EQ(m_po_Settings->n_TranslateChangedTranslations, 3u);
  EXPECT_EQ(m_po_Settings->n_TranslateTerms, 2u);
  EXPECT_EQ(m_po_Settings->n_TranslateMinMatch, 75u);
  EXPECT_EQ(m_po_Settings->i_TranslateSegmentUnknown, 1);
}

TEST_F(TranslateDialog, TheMinimumMatchFieldGuardsTheStart)
{
  i_Run([&](CT_Translate& ro) {
    // The path is only listed, as no run is started here. Start is enabled by hand so that the
    // first case, 29, can show the field turning it off.
    ro.b_AddDocument(u"/d/a.rtf");
    EnableWindow(ro.h(CT_DialogTools::sn_Start), TRUE);
    struct st_Case
    {
      const char16_t* qcuz_Typed;
      bool b_Message, b_Start;
    };
    // The accepted range is 30 to 100, tried at both ends and one step outside. Each good value
    // follows a bad one, so Start must also come back: off at 29, on at 30, off at 101, on at 100.
    for (const st_Case& rso :
         {st_Case{u"29", true, false}, {u"30", false, true}, {u"101", true, false}, {u"100", false, true}})
    {
      SCOPED_TRACE(CT_WinFile::so_ToUtf8(rso.qcuz_Typed));
      // Emptied before typing, so that the message brought up by 29 is not counted again for 30.
      ro.m_an_Messages.clear();
      ro.v_Type(D::sn_MinMatch, rso.qcuz_Typed);
      EXPECT_EQ(ro.b_Shown(CT_Dialog::sn_GetInvalidRangeMessage()), rso.b_Message);
      EXPECT_EQ(ro.b_Enabled(CT_DialogTools::sn_Start), rso.b_Start);
    }
  });
}

TEST_F(TranslateDialog, CountsOfTheTranslateCounter)
{
  CT_LV_TranslateCounter o_Counter;
  o_Counter.m_o_JobTranslated.an_Counts[C::es_Segments] = 4;
  o_Counter.m_o_JobTranslated.an_Counts[C::es_Words] = 30;
  o_Counter.m_o_JobUpdated.an_Counts[C::es_Segments] = 1;
  o_Counter.m_o_JobUpdated.an_Counts[C::es_Words] = 8;
  o_Counter.m_o_Job.an_Counts[C::es_Segments] = 6;
  o_Counter.m_o_Job.an_Counts[C::es_Words] = 51;
  // The two term counts differ so that the check for "3" proves the job's count is shown and not
  // the file's.
  o_Counter.m_n_JobTerms = 3;
  o_Counter.m_n_FileTerms = 99;
  i_Run([&](CT_Translate& ro) {
    ro.vv_ShowCounts(&o_Counter);
    const std::vector<std::u16string> ao_Expected{u"4", u"30", u"1", u"8", u"6", u"51"};
    // The six count fields have consecutive ids, in pairs of segments and words: translated,
    // updated, whole job. So n = 3 is the updated words, 8.
    for (unsigned n = 0; n < 6; ++n)
      EXPECT_EQ(ro.o_Text(D::sn_FirstCount + n), ao_Expected[n]) << n;
    EXPECT_EQ(ro.o_Text(D::sn_Terms), u"3");
  });
}

// Unattended on two LibreOffice documents: every segment with a 70% match
// gets its target, the documents are written back with their backups, the
// busy flag is held throughout the run and given back with the dialog.
TEST_F(TranslateDialog, AJobFileTranslatesRealDocuments)
{
  m_po_Settings->i_KeepBackup = 1;
  const std::string o_A = o_Copy("golden-a.rtf"), o_B = o_Copy("golden-b.rtf");
  // Read before the run, because the run rewrites the document; the backup must equal this text.
  const std::string o_OriginalA = so_ReadFile(o_A);
  std::vector<bool> ab_Busy;
  EXPECT_EQ(i_RunJob("[Translate]\nFiles=2\nFile1=" + o_A + "\nFile2=" + o_B + "\nLogFile=" + o_Path("run.log") +
                       "\nWhenChanged=1\nMinMatch=70\nTranslateTerms=0\n",
                     &ab_Busy),
            1);
  EXPECT_EQ(sn_TakeError(), 0u);
  sv_ExpectNoQuestions();
  EXPECT_FALSE(ab_Busy.empty());
  // No entry may be false. An empty list would pass this too, which is why the check before it
  // asks for at least one entry.
  EXPECT_EQ(std::count(ab_Busy.begin(), ab_Busy.end(), false), 0);
  EXPECT_FALSE(m_o_Busy.b_IsBusy());
  EXPECT_EQ(m_po_Settings->n_TranslateMinMatch, 70u);
  // The job file's numbers lie one below the stored ones: WhenChanged=1 is stored as 2, the update
  // TM mode.
  EXPECT_EQ(m_po_Settings->n_TranslateChangedTranslations, 2u);
  EXPECT_EQ(so_ReadFile(o_Path("golden-a.BAK")), o_OriginalA);
  // RTF writes the umlaut as an escaped byte, \'fc, and a literal brace with a backslash. The two
  // searches thus look for the German target and for the segment mark {0> as they stand in the raw
  // file.
  EXPECT_NE(so_ReadFile(o_A).find("Der Drucker ist mit dem B\\'fcronetz verbunden."), std::string::npos);
  EXPECT_NE(so_ReadFile(o_A).find("\\{0>"), std::string::npos);
}

// Another user holds the TM exclusively: the lookups wait their rounds (on
// a fake clock) and fail, the document is skipped and stays as it was; the
// run ends there with the lock error, which the job file's caller gets;
// nobody is asked.
TEST_F(TranslateDialog, ALockedTMSkipsTheDocument)
{
  // The clock is declared before the object that puts it in place, so it is destroyed after it and
  // stays valid for as long as it is in use.
  CT_FakeClock o_Clock;
  CT_ScopedClock o_Scoped(&o_Clock);
  const CT_UString o_NoPassword;
  // The fixture's TM is opened again at the read-write level, since it and the second user's
  // exclusive one must be open side by side; the two ASSERTs make sure that both opens worked
  // before the run.
  pco_TM()->vv_Close();
  pco_TM()->v_Open(CT_TranslationMemory::si_LevelReadWrite, &o_NoPassword);
  ASSERT_EQ(sn_PendingError(), 0u);
  const CT_WinFile o_Name(o_Path("tm").c_str());
  const CT_UString o_User(u"bert");
  CT_TranslationMemory o_Other(&o_Name, &o_User);
  o_Other.v_Open(CT_TranslationMemory::si_LevelExclusive, &o_NoPassword);
  ASSERT_EQ(sn_PendingError(), 0u);

  const std::string o_A = o_Copy("golden-a.rtf");
  const std::string o_Original = so_ReadFile(o_A);
  // The job file itself is valid, so the 0 comes from the aborted run, and the error is the lock's
  // 31001 rather than 50100 for an invalid section.
  EXPECT_EQ(i_RunJob("[Translate]\nFiles=1\nFile1=" + o_A + "\nLogFile=" + o_Path("run.log") + "\nMinMatch=70\n"), 0);
  EXPECT_EQ(sn_TakeError(), 31001u);
  sv_ExpectNoQuestions();
  EXPECT_EQ(so_ReadFile(o_A), o_Original);
  EXPECT_NE(so_ReadFile(o_Path("run.log")).find("skipped"), std::string::npos);
  EXPECT_NE(so_ReadFile(o_Path("run.log")).find("aborted!"), std::string::npos);
  // Lets go of the exclusive hold before the fixture is taken down.
  o_Other.vv_Close();
}

TEST_F(TranslateDialog, JobFileKeysAndInvalidSections)
{
  const std::string o_Document = o_Copy("golden-b.rtf");
  struct st_Case
  {
    const char* qccz_Name;
    std::string o_Keys;
    INT_PTR i_Result;
    uint32_t n_Error;
    uint32_t n_Update, n_Terms, n_MinMatch;  // stored by the start
  };
  const std::string o_Files = "Files=1\nFile1=" + o_Document + "\n";
  // Keys left out fall back to defaults: the second row has no TranslateTerms and stores 0, the
  // third no MinMatch and stores 100. Values out of the list, 7 and 9, also store 0, while a
  // MinMatch below 30 makes the file invalid.
  const st_Case aso_Cases[] = {
    {"1 is update TM", o_Files + "WhenChanged=1\nTranslateTerms=0\nMinMatch=80\n", 1, 0, 2, 0, 80},
    {"2 is update document", o_Files + "WhenChanged=2\nMinMatch=30\n", 1, 0, 3, 0, 30},
    {"7 is don't", o_Files + "WhenChanged=7\nTranslateTerms=9\n", 1, 0, 0, 0, 100},
    {"MinMatch 5", o_Files + "MinMatch=5\n", 0, 50100, 99, 99, 99},
    {"two files named, one given", "Files=2\nFile1=" + o_Document + "\n", 0, 50100, 99, 99, 99},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    // No valid row stores 99, so finding it afterwards shows that an invalid job file ended before
    // the start wrote any option.
    m_po_Settings->n_TranslateChangedTranslations = m_po_Settings->n_TranslateTerms = 99;
    m_po_Settings->n_TranslateMinMatch = 99;
    EXPECT_EQ(i_RunJob("[Translate]\n" + rso.o_Keys), rso.i_Result);
    EXPECT_EQ(sn_TakeError(), rso.n_Error);
    EXPECT_EQ(m_po_Settings->n_TranslateChangedTranslations, rso.n_Update);
    EXPECT_EQ(m_po_Settings->n_TranslateTerms, rso.n_Terms);
    EXPECT_EQ(m_po_Settings->n_TranslateMinMatch, rso.n_MinMatch);
  }
  sv_ExpectNoQuestions();
}
}  // namespace

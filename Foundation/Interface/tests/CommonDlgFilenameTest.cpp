// The program's open and save dialog, driven by control id once it runs:
// the result for one and for several files, the extension a typed name
// gets from the chosen filter, the extra check box, Help, and the overwrite
// question for a name so completed.
#include "Foundation/Interface/CommonDlgFilename.h"
#include "Foundation/Interface/FileDialogText.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/Testing/DialogDriver.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <string>
#include <string_view>

namespace
{
// Each test gets a fresh temporary folder with five empty files. b_Run opens the dialog on it,
// sf_Type supplies the usual script, and o_Path builds the path expected back.
class CommonDlgFilenameTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_WindowTestApp();
    ASSERT_TRUE(m_o_Dir.isValid());
    // report.log is there for the overwrite question; alpha, beta and gamma serve the multiple
    // selection. Opening for writing is enough to create a file, and the QFile closes it at the
    // end of each turn.
    for (const char* qccz : {"alpha.log", "beta.log", "gamma.log", "report.log", "notes.txt"})
    {
      QFile o_File(m_o_Dir.filePath(qccz));
      ASSERT_TRUE(o_File.open(QIODevice::WriteOnly));
    }
    m_o_Folder = CT_UString(m_o_Dir.path().toStdU16String());
    // Queued answers and records are static, so what an earlier test left would otherwise answer
    // or be counted in this one.
    CT_MessageBox::sv_ClearAnswers();
    CT_MessageBox::sv_ClearRecords();
  }
  void TearDown() override { CT_Win32TestApp::sv_PumpUntilIdle(); }

  // Runs the dialog; the script acts on it once it is up, and whatever is
  // still open afterwards is cancelled so a failing script cannot hang.
  int b_Run(CT_CommonDlgFilename& ro, int b_Save, const char* qccz_Filter, std::function<void(HWND)> f_Script,
            unsigned n_Flags = 0, const char* qccz_Box = nullptr, int b_Checked = 0, unsigned n_Index = 1)
  {
    // b_GetFilename blocks until the dialog ends, so the script has to be queued beforehand. A
    // timer of 0 fires once an event loop runs, which is then the dialog's own, and the dialog is
    // found as the active window.
    QTimer::singleShot(0, [f_Script] {
      const HWND h_Dialog = GetActiveWindow();
      CT_DialogDriver(h_Dialog).v_Pump();  // the dialog finishes starting up
      f_Script(h_Dialog);
      // An ended dialog is hidden at once; its loop notices at the next
      // message, so one is posted either way.
      if (IsWindowVisible(h_Dialog))
        PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
      else
        PostMessageW(h_Dialog, WM_NULL, 0, 0);
    });
    const CT_CString o_Title("Choose"), o_Filter(qccz_Filter);
    // Without a label the dialog gets a null pointer, not this empty string; that is how a caller
    // asks for no extra check box.
    const CT_CString o_Box(qccz_Box != nullptr ? qccz_Box : "");
    return ro.b_GetFilename(nullptr, b_Save, &o_Title, &o_Filter, nullptr, n_Flags, &m_o_Folder,
                            qccz_Box != nullptr ? &o_Box : nullptr, b_Checked, n_Index);
  }
  // Gives a script that types a name into the edit field and presses OK. The name is captured by
  // value because the script runs long after this call has returned.
  static std::function<void(HWND)> sf_Type(const QString& o_Name)
  {
    return [o_Name](HWND h) {
      const CT_DialogDriver o_Driver(h);
      o_Driver.b_Type(edt1, o_Name);
      o_Driver.b_Click(IDOK);
    };
  }
  // Joined with '/', the separator Qt uses in the folder's path.
  std::u16string o_Path(const char16_t* qcuz_Name) const
  {
    return std::u16string(m_o_Folder.o_GetText()) + u"/" + qcuz_Name;
  }

  QTemporaryDir m_o_Dir;
  CT_UString m_o_Folder;
};

TEST_F(CommonDlgFilenameTest, TheBufferGivesThePathsChosen)
{
  struct st_Case
  {
    const char* qccz_Name;
    int b_Save;
    const char* qccz_Filter;
    unsigned n_Index;
    QString o_Typed;
    std::vector<std::u16string> ao_Paths;
  };
  // The filter index counts pairs of description and pattern from 1. With "Log|*.log|Text|*.txt|"
  // and index 2 the pattern is *.txt, so "memo" comes back as memo.txt; of "*.rtf;*.doc" the first
  // pattern is taken, and *.* leaves "plain" as typed. The names in the save cases do not exist
  // yet, so no overwrite question comes up.
  const st_Case aso_Cases[] = {
    {"one file", 0, "Log File (*.log)|*.log|", 1, "alpha.log", {u"alpha.log"}},
    {"three files",
     0,
     "Log File (*.log)|*.log|",
     1,
     "\"alpha.log\" \"beta.log\" \"gamma.log\"",
     {u"alpha.log", u"beta.log", u"gamma.log"}},
    {"*.log appended", 1, "Log File (*.log)|*.log|", 1, "fresh", {u"fresh.log"}},
    {"first pattern of several", 1, "Word (*.rtf, *.doc)|*.rtf;*.doc|", 1, "letter", {u"letter.rtf"}},
    {"filter index 2", 1, "Log|*.log|Text|*.txt|", 2, "memo", {u"memo.txt"}},
    {"*.* appends nothing", 1, "Log|*.log|All Files (*.*)|*.*|", 2, "plain", {u"plain"}},
  };
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Name);
    CT_CommonDlgFilename o_Dialog(nullptr, nullptr, 7001, 32767);
    // Multiple selection is allowed in each case, so a single name has to come back as one full
    // path under that flag too.
    ASSERT_EQ(
      b_Run(o_Dialog, rso.b_Save, rso.qccz_Filter, sf_Type(rso.o_Typed), OFN_ALLOWMULTISELECT, nullptr, 0, rso.n_Index),
      1);
    EXPECT_EQ(o_Dialog.n_GetFilterIndex(), rso.n_Index);
    // An assertion, since the loop below relies on the two counts being equal.
    ASSERT_EQ(o_Dialog.n_GetSelectedFileCount(), rso.ao_Paths.size());
    // Files are numbered from 1 in the dialog and from 0 in the table, hence the n - 1.
    for (unsigned n = 1; n <= rso.ao_Paths.size(); ++n)
    {
      CT_UString o;
      o_Dialog.v_GetFilenameAt(&o, n);
      EXPECT_EQ(o.o_GetText(), o_Path(rso.ao_Paths[n - 1].c_str()));
    }
    // A number one past the last file must give an empty string.
    CT_UString o_Beyond;
    o_Dialog.v_GetFilenameAt(&o_Beyond, static_cast<unsigned>(rso.ao_Paths.size()) + 1);
    EXPECT_TRUE(o_Beyond.vb_IsEmpty());
  }
}

TEST_F(CommonDlgFilenameTest, CancelAnswersFalse)
{
  CT_CommonDlgFilename o_Dialog(nullptr, nullptr, 7001, 32767);
  // The script does nothing, so the dialog is still visible afterwards and b_Run posts the Cancel.
  EXPECT_EQ(b_Run(o_Dialog, 0, "Log|*.log|", [](HWND) {}), 0);
  EXPECT_EQ(o_Dialog.n_GetSelectedFileCount(), 0u);
}

TEST_F(CommonDlgFilenameTest, TheReadOnlyBoxServesAsTheExtraCheckBox)
{
  struct st_Case
  {
    const char* qccz_Box;
    int b_Checked;
    bool b_Click;
    int b_After;
  };
  // In the first case the box is asked for as checked but has no label: it stays hidden and the
  // answer afterwards is 0, not the 1 passed in. The others show the starting state kept, and one
  // click turning 0 into 1 and 1 into 0.
  const st_Case aso_Cases[] = {
    {nullptr, 1, false, 0}, {"Keep a copy", 1, false, 1}, {"Keep a copy", 0, true, 1}, {"Keep a copy", 1, true, 0}};
  for (const st_Case& rso : aso_Cases)
  {
    SCOPED_TRACE(std::to_string(rso.b_Checked) + (rso.qccz_Box ? " box" : " none"));
    CT_CommonDlgFilename o_Dialog(nullptr, nullptr, 7001, 32767);
    // Filled in by the script while the dialog is up, and checked once b_Run has returned, when
    // the controls can no longer be asked.
    bool b_Visible = false;
    std::u16string o_Text;
    UINT n_Checked = 0;
    EXPECT_EQ(b_Run(
                o_Dialog, 0, "Log|*.log|",
                [&](HWND h) {
                  HWND h_Box = GetDlgItem(h, chx1);
                  b_Visible = IsWindowVisible(h_Box) != FALSE;
                  WCHAR au[64] = {};
                  GetWindowTextW(h_Box, au, 64);
                  o_Text = reinterpret_cast<const char16_t*>(au);
                  // Read before the click, so this is the state the dialog started with, not the
                  // result.
                  n_Checked = IsDlgButtonChecked(h, chx1);
                  const CT_DialogDriver o_Driver(h);
                  if (rso.b_Click)
                    o_Driver.b_Click(chx1);
                  // The dialog has to end with OK for b_Run to give 1; alpha.log exists in the
                  // folder.
                  sf_Type("alpha.log")(h);
                },
                0, rso.qccz_Box, rso.b_Checked),
              1);
    EXPECT_EQ(b_Visible, rso.qccz_Box != nullptr);
    if (rso.qccz_Box != nullptr)
    {
      EXPECT_EQ(o_Text, u"Keep a copy");
      EXPECT_EQ(n_Checked, static_cast<UINT>(rso.b_Checked));
    }
    // The answer must still be available after the dialog's window has gone.
    EXPECT_EQ(o_Dialog.b_IsBoxChecked(), rso.b_After);
  }
}

TEST_F(CommonDlgFilenameTest, HelpOpensTheTopic)
{
  // The second argument is the help file and 7001 the topic; both must turn up in the recorded
  // call.
  CT_CommonDlgFilename o_Dialog(nullptr, "/opt/quelix/help/quelix.hlp", 7001, 32767);
  // The list of help calls is shared, so it is emptied to make the count of one below meaningful.
  QLX_ClearHelpCalls();
  HWND h_Dialog = nullptr;
  // Help leaves the dialog open, so b_Run cancels it afterwards; its result does not matter here.
  b_Run(o_Dialog, 0, "Log|*.log|", [&](HWND h) {
    h_Dialog = h;
    CT_DialogDriver(h).b_Click(pshHelp);
  });
  const std::vector<st_HelpCall> aso = QLX_GetHelpCalls();
  ASSERT_EQ(aso.size(), 1u);
  // The handle is only compared, never used, as the dialog has ended by now.
  EXPECT_EQ(aso[0].h_Window, h_Dialog);
  EXPECT_EQ(aso[0].o_HelpFile, u"/opt/quelix/help/quelix.hlp");
  EXPECT_EQ(aso[0].n_Command, HELP_CONTEXT);
  EXPECT_EQ(aso[0].n_Data, 7001u);
}

TEST_F(CommonDlgFilenameTest, ACompletedNameThatExistsIsAskedAbout)
{
  struct st_Case
  {
    int i_Answer;
    int b_Result;
  };
  // No must give 0 and leave no filename; Yes must give 1 and keep it.
  for (const st_Case& rso : {st_Case{IDNO, 0}, st_Case{IDYES, 1}})
  {
    SCOPED_TRACE(rso.i_Answer);
    CT_MessageBox::sv_ClearRecords();
    // The question comes up inside b_Run, so its answer has to be queued before the dialog starts.
    CT_MessageBox::sv_QueueAnswers({rso.i_Answer});
    CT_CommonDlgFilename o_Dialog(nullptr, nullptr, 7001, 32767);
    // "report" as typed matches no file; it is the completed report.log that SetUp made. The
    // question must therefore come after the extension is added, and name the full path.
    EXPECT_EQ(b_Run(o_Dialog, 1, "Log File (*.log)|*.log|", sf_Type("report")), rso.b_Result);
    const auto aso = CT_MessageBox::sao_GetRecords();
    // Exactly one record: the user must not be asked twice about the same file.
    ASSERT_EQ(aso.size(), 1u);
    EXPECT_EQ(aso[0].o_Text, o_Path(u"report.log") + u" already exists.\nDo you want to replace it?");
    EXPECT_EQ(aso[0].n_Type & MB_YESNO, MB_YESNO);
    CT_UString o;
    o_Dialog.v_GetFilename(&o);
    EXPECT_EQ(o.vb_IsEmpty(), rso.b_Result == 0);
  }
}
// The texts at their edges, where they come back from the dialog: a filter
// index past the list, an unended buffer, and a multiple selection of one
// name (the folder and the name are still joined).
TEST(FileDialogText, EdgesOfTheFilterAndTheBuffer)
{
  // Each '|' becomes a NUL, and the empty field after "*.rtf;*.doc" ends the list, so "Ignored"
  // and its pattern are dropped. The length is given because the text holds NULs: 12 + 1 + 11 + 1
  // + 1 = 26.
  const std::u16string o_Filter = CT_FileDialogText::so_FilterBuffer(u"Word (*.rtf)|*.rtf;*.doc||Ignored|*.x|");
  EXPECT_EQ(o_Filter, std::u16string(u"Word (*.rtf)\0*.rtf;*.doc\0\0", 26));
  // Index 0 means no filter and 2 is past the single pair, so both give nothing. 0x80000000 is the
  // case where doubling the index in 32 bits would wrap to 0 and seem to point at the start of the
  // list.
  const struct
  {
    unsigned n_Index;
    std::u16string_view o_Extension;
  } aso_Extensions[] = {{0, u""}, {1, u".rtf"}, {2, u""}, {0x80000000u, u""}};
  for (const auto& ro : aso_Extensions)
    EXPECT_EQ(CT_FileDialogText::so_FilterExtension(o_Filter, ro.n_Index), ro.o_Extension) << ro.n_Index;
  // A pattern at the very end, without its NUL.
  EXPECT_EQ(CT_FileDialogText::so_FilterExtension(std::u16string_view(u"Log\0*.log", 9), 1), u".log");

  // Starts as true, so the false expected below proves that the call sets it.
  bool b_Multiple = true;
  // 5 is where the file name begins in both buffers. Here the character before it is '/', part of
  // one plain path; in the next call it is the NUL between folder and name, which marks a multiple
  // selection.
  EXPECT_EQ(CT_FileDialogText::so_ResultText(u"/tmp/a.rtf", 5, &b_Multiple), u"/tmp/a.rtf");
  EXPECT_FALSE(b_Multiple);
  // The length of 10 covers "/tmp", the NUL and "a.rtf" and stops there, so the buffer has no
  // closing NUL.
  const std::u16string o_One =
    CT_FileDialogText::so_ResultText(std::u16string_view(u"/tmp\0a.rtf", 10), 5, &b_Multiple);
  EXPECT_TRUE(b_Multiple);
  EXPECT_EQ(CT_FileDialogText::sn_FileCount(o_One), 1u);
  EXPECT_EQ(CT_FileDialogText::so_FileAt(o_One, 1), u"/tmp/a.rtf");
  // A number past the last file gives an empty text, and so does an empty result.
  EXPECT_EQ(CT_FileDialogText::so_FileAt(o_One, 2), u"");
  EXPECT_EQ(CT_FileDialogText::so_FileAt(u"", 1), u"");
}
}  // namespace

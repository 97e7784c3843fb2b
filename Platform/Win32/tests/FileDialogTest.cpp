// The open and save dialog driven by control id from its hook: the result
// record, multiple choice, extensions, a short buffer, the overwrite
// question and the hook's own messages. The fixture folder
// tests/data/file-dialog holds alpha.tmx, beta.tmx, gamma.tmx, notes.txt,
// "Report 2026.rtf", a hidden .hidden.tmx and sub/inner.tmx.
#include "Harness.h"

#include "Platform/Basis/Services/MessageBox.h"
#include "Platform/Win32/CommonDialog/FileDialog.h"
#include "Platform/Win32/Testing/DialogDriver.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
// The hook runs the test's script once the dialog runs, then cancels
// whatever is still open so a failing script never hangs the test.
std::function<void(HWND)> so_Script;
// Notification codes in the order the hook received them.
std::vector<UINT> sao_Heard;
// The lParam of the hook's WM_INITDIALOG, kept to compare with the address of the caller's record.
LPARAM sl_InitParam = 0;
// When set, the hook gives the read-only check box this label before the script runs.
const WCHAR* sqcuz_BoxText = nullptr;

// The script runs inside the CDN_INITDONE notification, so the clicks it makes raise further
// notifications that re-enter this hook while the first call is still active.
UINT_PTR CALLBACK sn_Hook(HWND h_Hook, UINT n_Message, WPARAM, LPARAM l)
{
  if (n_Message == WM_INITDIALOG)
  {
    sl_InitParam = l;
    return TRUE;
  }
  if (n_Message != WM_NOTIFY)
    return FALSE;
  // Every WM_NOTIFY structure starts with an NMHDR, so the code can be read before the exact type
  // is known.
  const UINT n_Code = reinterpret_cast<const NMHDR*>(l)->code;
  // Recorded before the script runs, so CDN_INITDONE stands ahead of whatever the script causes.
  sao_Heard.push_back(n_Code);
  // The hook's window is a child of the dialog; the standard controls and the commands belong to
  // the parent.
  const HWND h_Dialog = GetParent(h_Hook);
  if (n_Code == CDN_INITDONE)
  {
    if (sqcuz_BoxText != nullptr)
      SendMessageW(h_Dialog, CDM_SETCONTROLTEXT, chx1, reinterpret_cast<LPARAM>(sqcuz_BoxText));
    if (so_Script)
      so_Script(h_Dialog);
    // Posted rather than sent, so the cancel is handled only after this notification has returned.
    PostMessageW(h_Dialog, WM_COMMAND, IDCANCEL, 0);
  }
  return FALSE;
}

// Falls back to the current directory when QUELIX_TEST_DATA is not set.
std::u16string o_Fixture()
{
  const char* qccz = std::getenv("QUELIX_TEST_DATA");
  return QString::fromUtf8(qccz != nullptr ? qccz : ".").toStdU16String() + u"/Platform/Win32/tests/data/file-dialog";
}

std::u16string o_ItemText(HWND h_List, int i)
{
  // LB_GETTEXT is given no buffer size, so this array must hold the longest entry and its NUL.
  WCHAR au[256] = {};
  SendMessageW(h_List, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(au));
  return au;
}

std::u16string o_DlgText(HWND h_Dialog, int i_Id)
{
  WCHAR au[256] = {};
  GetDlgItemTextW(h_Dialog, i_Id, au, 256);
  return au;
}

// Prepares a record for opening one existing file, which the tests then adjust. The record points
// into the fixture's own buffers and folder string, so these must stay alive and the string
// unchanged while a dialog runs.
class FileDialog : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    // A script may capture locals of the test that set it, so it must not survive into the next
    // test.
    so_Script = nullptr;
    sao_Heard.clear();
    sl_InitParam = 0;
    sqcuz_BoxText = nullptr;
    CT_MessageBox::sv_ClearAnswers();
    CT_MessageBox::sv_ClearRecords();
    m_o_Folder = o_Fixture();
    m_so.lStructSize = 76;  // the old record's size is taken
    // Pairs of label and pattern, each ended by NUL. The literal's own terminator supplies the
    // extra NUL that closes the list.
    m_so.lpstrFilter = u"Translation memories\0*.tmx\0All files\0*.*\0";
    // Counted from 1, so this is the *.tmx pair.
    m_so.nFilterIndex = 1;
    m_so.lpstrFile = m_au_File;
    m_so.nMaxFile = 512;
    m_so.lpstrFileTitle = m_au_Title;
    m_so.nMaxFileTitle = 64;
    m_so.lpstrInitialDir = m_o_Folder.c_str();
    m_so.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    m_so.lpfnHook = sn_Hook;
  }

  std::u16string m_o_Folder;
  WCHAR m_au_File[512] = {};
  WCHAR m_au_Title[64] = {};
  OPENFILENAMEW m_so{};
};
}  // namespace

TEST_F(FileDialog, SingleChoice)
{
  std::vector<std::u16string> ao_Listed;
  so_Script = [&](HWND h_Dialog) {
    const CT_DialogDriver o_Driver(h_Dialog);
    const HWND h_List = GetDlgItem(h_Dialog, lst1);
    for (int i = 0; i < SendMessageW(h_List, LB_GETCOUNT, 0, 0); ++i)
      ao_Listed.push_back(o_ItemText(h_List, i));
    // A name that is not there is refused and the dialog stays.
    o_Driver.b_Type(edt1, QStringLiteral("missing.tmx"));
    o_Driver.b_Click(IDOK);
    EXPECT_TRUE(IsWindowVisible(h_Dialog));
    o_Driver.b_Choose(lst1, u"beta.tmx");
    EXPECT_EQ(o_DlgText(h_Dialog, edt1), u"beta.tmx");
    o_Driver.b_Click(IDOK);
  };
  ASSERT_TRUE(GetOpenFileNameW(&m_so));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // Folders come first and are not subject to the pattern. The .txt and .rtf files fail *.tmx, and
  // .hidden.tmx matches it but is left out as hidden.
  EXPECT_THAT(ao_Listed, ElementsAre(u"../", u"sub/", u"alpha.tmx", u"beta.tmx", u"gamma.tmx"));
  const std::u16string o_Path = m_o_Folder + u"/beta.tmx";
  EXPECT_EQ(std::u16string(m_au_File), o_Path);
  // The offset is the index of the name in the full path. With a folder of 5 characters the slash
  // is at 5 and the name starts at 6.
  EXPECT_EQ(m_so.nFileOffset, m_o_Folder.size() + 1);
  EXPECT_EQ(std::u16string(m_au_File + m_so.nFileExtension), u"tmx");
  EXPECT_EQ(std::u16string(m_au_Title), u"beta.tmx");
  EXPECT_EQ(m_so.nFilterIndex, 1u);
  EXPECT_EQ(sl_InitParam, reinterpret_cast<LPARAM>(&m_so));
  const auto ao_Boxes = CT_MessageBox::sao_GetRecords();
  // The one box is the refusal of the missing name; the good choice after it raised none.
  ASSERT_EQ(ao_Boxes.size(), 1u);
  EXPECT_THAT(QString::fromStdU16String(ao_Boxes[0].o_Text).toStdString(), HasSubstr("missing.tmx\nFile not found."));
}

TEST_F(FileDialog, ThreeNamesInTheAnsiForm)
{
  const std::string o_Folder = QString::fromStdU16String(m_o_Folder).toStdString();
  char ac_File[512] = {};
  OPENFILENAMEA so{};
  so.lStructSize = sizeof so;
  so.lpstrFilter = "Translation memories\0*.tmx\0";
  so.lpstrFile = ac_File;
  so.nMaxFile = sizeof ac_File;
  so.lpstrInitialDir = o_Folder.c_str();
  so.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST;
  so.lpfnHook = sn_Hook;
  so_Script = [](HWND h_Dialog) {
    const CT_DialogDriver o_Driver(h_Dialog);
    // Several names are typed in quotes with spaces between them.
    o_Driver.b_Type(edt1, QStringLiteral("\"alpha.tmx\" \"beta.tmx\" \"gamma.tmx\""));
    o_Driver.b_Click(IDOK);
  };
  ASSERT_TRUE(GetOpenFileNameA(&so));
  // The same sum as for a single path, but here a NUL stands between folder and name where a
  // single path has a slash.
  EXPECT_EQ(so.nFileOffset, o_Folder.size() + 1);
  // With several names no single extension can be pointed at, so the field is 0.
  EXPECT_EQ(so.nFileExtension, 0);
  // The folder, NUL, the names each ended by NUL, and one more NUL.
  std::vector<std::string> ao_Parts;
  // Each step skips one string and its NUL. The walk stops at an empty string, which is the second
  // NUL in a row.
  for (const char* qc = ac_File; *qc != 0; qc += std::strlen(qc) + 1)
    ao_Parts.emplace_back(qc);
  EXPECT_THAT(ao_Parts, ElementsAre(o_Folder, "alpha.tmx", "beta.tmx", "gamma.tmx"));
  EXPECT_EQ(std::string(ac_File + so.nFileOffset), "alpha.tmx");
}

TEST_F(FileDialog, NameWithoutExtensionGetsThePatternsOne)
{
  QTemporaryDir o_Home;
  ASSERT_TRUE(o_Home.isValid());
  const QByteArray o_OldHome = qgetenv("HOME");
  // The "~/report" case is resolved through HOME, so HOME has to be the temporary folder. The old
  // value is put back at the end.
  qputenv("HOME", o_Home.path().toUtf8());
  const std::u16string o_Dir = o_Home.path().toStdU16String();
  struct st_Case
  {
    const WCHAR* qcuz_Filter;
    const WCHAR* qcuz_DefExt;
    const char* qccz_Typed;
    std::u16string o_Expected;
  };
  // In order: the pattern's extension wins over lpstrDefExt; the first of several patterns counts;
  // *.* offers no extension, so lpstrDefExt is used; with a null lpstrDefExt nothing is added,
  // even though the pattern has one; a name that already has an extension keeps it.
  const st_Case ao_Cases[] = {
    {u"Log File (*.log)\0*.log\0", u"txt", "session", o_Dir + u"/session.log"},
    {u"Documents (*.rtf;*.doc)\0*.rtf;*.doc\0", u"txt", "~/report", o_Dir + u"/report.rtf"},
    {u"All files\0*.*\0", u"txt", "session", o_Dir + u"/session.txt"},
    {u"Log File (*.log)\0*.log\0", nullptr, "plain", o_Dir + u"/plain"},
    {u"Log File (*.log)\0*.log\0", u"txt", "named.old", o_Dir + u"/named.old"},
  };
  for (const st_Case& ro : ao_Cases)
  {
    SCOPED_TRACE(ro.qccz_Typed);
    // The buffer is also input: text left from the previous case would be taken as the initial
    // file.
    std::fill(std::begin(m_au_File), std::end(m_au_File), u'\0');
    m_so.lpstrFilter = ro.qcuz_Filter;
    m_so.lpstrDefExt = ro.qcuz_DefExt;
    m_so.lpstrInitialDir = o_Dir.c_str();
    m_so.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    so_Script = [&](HWND h_Dialog) {
      const CT_DialogDriver o_Driver(h_Dialog);
      o_Driver.b_Type(edt1, QString::fromUtf8(ro.qccz_Typed));
      o_Driver.b_Click(IDOK);
    };
    ASSERT_TRUE(GetSaveFileNameW(&m_so));
    EXPECT_EQ(std::u16string(m_au_File), ro.o_Expected);
    const std::u16string o_Name = ro.o_Expected.substr(o_Dir.size() + 1);
    const size_t n_Dot = o_Name.rfind(u'.');
    // The index just after the dot. For a folder of 8 characters and "session.log" the dot is at 7
    // in the name, so 8 + 1 + 7 + 1 = 17, the "l" of "log". A name without a dot gives 0.
    EXPECT_EQ(m_so.nFileExtension, n_Dot == std::u16string::npos ? 0 : o_Dir.size() + 1 + n_Dot + 1);
  }
  qputenv("HOME", o_OldHome);
}

TEST_F(FileDialog, TooSmallBufferGivesTheSizeNeeded)
{
  // Only the stated size shrinks, not the array; the full path cannot fit in 10 units.
  m_so.nMaxFile = 10;
  so_Script = [](HWND h_Dialog) {
    const CT_DialogDriver o_Driver(h_Dialog);
    o_Driver.b_Type(edt1, QStringLiteral("alpha.tmx"));
    o_Driver.b_Click(IDOK);
  };
  EXPECT_FALSE(GetOpenFileNameW(&m_so));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
  const std::u16string o_Path = m_o_Folder + u"/alpha.tmx";
  // On this error the first unit of the buffer is a number, not a character: the size needed, with
  // the NUL included.
  EXPECT_EQ(static_cast<WORD>(m_au_File[0]), o_Path.size() + 1);

  // The size is checked before anything else of the record is used.
  m_so.lStructSize = 0;
  EXPECT_FALSE(GetOpenFileNameW(&m_so));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

TEST_F(FileDialog, OverwriteQuestionAnsweredNoKeepsTheDialog)
{
  QTemporaryDir o_Dir;
  ASSERT_TRUE(o_Dir.isValid());
  QFile o_Existing(o_Dir.filePath(QStringLiteral("existing.txt")));
  ASSERT_TRUE(o_Existing.open(QIODevice::WriteOnly));
  o_Existing.close();
  const std::u16string o_Folder = o_Dir.path().toStdU16String();
  m_so.lpstrInitialDir = o_Folder.c_str();
  m_so.lpstrFilter = u"Text\0*.txt\0";
  // Typing "existing" must become "existing.txt" before the check for an existing file, or no
  // question would be asked.
  m_so.lpstrDefExt = u"txt";
  m_so.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  // Queued before the dialog opens, because the question comes up while the script is clicking OK.
  CT_MessageBox::sv_QueueAnswers({IDNO});
  bool b_Stayed = false;
  so_Script = [&](HWND h_Dialog) {
    const CT_DialogDriver o_Driver(h_Dialog);
    o_Driver.b_Type(edt1, QStringLiteral("existing"));
    o_Driver.b_Click(IDOK);
    // Read between the refused OK and the cancel, the only moment that shows the dialog survived
    // the answer.
    b_Stayed = IsWindowVisible(h_Dialog) != FALSE;
    o_Driver.b_Click(IDCANCEL);
  };
  EXPECT_FALSE(GetSaveFileNameW(&m_so));
  // Zero together with a FALSE result means the user cancelled, as opposed to an error.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_TRUE(b_Stayed);
  EXPECT_EQ(m_au_File[0], u'\0');
  const auto ao_Boxes = CT_MessageBox::sao_GetRecords();
  ASSERT_EQ(ao_Boxes.size(), 1u);
  EXPECT_EQ(ao_Boxes[0].o_Text, u"existing.txt already exists.\nDo you want to replace it?");
  // The mask leaves only the button set, so an icon or default-button flag does not matter here.
  EXPECT_EQ(ao_Boxes[0].n_Type & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(ao_Boxes[0].i_Answer, IDNO);
}

TEST_F(FileDialog, HookRelabelsTheReadOnlyBoxAndHearsHelp)
{
  sqcuz_BoxText = u"Keep &formatting";
  // Replaces the fixture's flags and so drops OFN_HIDEREADONLY; the check box has to be visible to
  // be clicked.
  m_so.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_SHOWHELP | OFN_FILEMUSTEXIST;
  std::u16string o_Label;
  so_Script = [&](HWND h_Dialog) {
    const CT_DialogDriver o_Driver(h_Dialog);
    o_Label = o_DlgText(h_Dialog, chx1);
    o_Driver.b_Click(pshHelp);
    o_Driver.b_Click(chx1);
    o_Driver.b_Type(edt1, QStringLiteral("alpha.tmx"));
    o_Driver.b_Click(IDOK);
  };
  ASSERT_TRUE(GetOpenFileNameW(&m_so));
  EXPECT_EQ(o_Label, u"Keep &formatting");
  // The state of the box comes back in the caller's Flags, whatever its label says.
  EXPECT_NE(m_so.Flags & OFN_READONLY, 0u);
  // Opening the initial folder is reported before CDN_INITDONE. Ticking the box and typing the
  // name add no notification of their own.
  EXPECT_THAT(sao_Heard, ElementsAre(CDN_FOLDERCHANGE, CDN_INITDONE, CDN_HELP, CDN_FILEOK));

  // Hidden with OFN_HIDEREADONLY; without an initial folder the dialog
  // opens where the initial file is, with its name filled in.
  m_so.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_READONLY;
  // Starts as true so that the check below fails if the script never ran.
  bool b_BoxShown = true;
  so_Script = [&](HWND h_Dialog) {
    b_BoxShown = IsWindowVisible(GetDlgItem(h_Dialog, chx1)) != FALSE;
    CT_DialogDriver(h_Dialog).b_Click(IDOK);  // the name from the last run
  };
  // m_au_File still holds the full path from the first run, which now supplies both the folder and
  // the name.
  m_so.lpstrInitialDir = nullptr;
  ASSERT_TRUE(GetOpenFileNameW(&m_so));
  EXPECT_FALSE(b_BoxShown);
  EXPECT_EQ(std::u16string(m_au_File), m_o_Folder + u"/alpha.tmx");
}

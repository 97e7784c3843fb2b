// Files dropped from the file manager: Qt's drop events on a window become
// WM_DROPFILES for windows that accept files, and only for local files.
#include "Harness.h"

#include "Platform/Win32/Testing/TestDrop.h"
#include "Platform/Win32/User/DropFiles.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// One record for each WM_DROPFILES. It holds copies because si_Proc finishes the drop handle
// before a test looks at the result.
struct st_Dropped
{
  HWND h_Window = nullptr;
  std::vector<std::u16string> ao_Paths;
  std::vector<UINT> an_Lengths;
  std::string o_FirstAnsi;
  POINT so_Point{};
  BOOL b_InClient = FALSE;
};
// Filled by si_Proc and read by the tests. It outlives a single test, so SetUp clears it.
std::vector<st_Dropped> sao_Drops;

LRESULT CALLBACK si_Proc(HWND h_Window, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message != WM_DROPFILES)
    return DefWindowProcW(h_Window, n_Message, w, l);
  const auto h_Drop = reinterpret_cast<HDROP>(w);
  st_Dropped o{h_Window, {}, {}, {}, {}, FALSE};
  // The index 0xFFFFFFFF asks for the number of files instead of a path.
  const UINT n_Count = DragQueryFileW(h_Drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n_Count; ++i)
  {
    // Without a buffer the call returns the length without the ending NUL. The string gets one
    // unit more for that NUL, and the resize to the copied length drops it again: a path of 6
    // units is read into 7 and ends as 6.
    const UINT n_Length = DragQueryFileW(h_Drop, i, nullptr, 0);
    std::u16string o_Path(n_Length + 1, u'\0');
    o_Path.resize(DragQueryFileW(h_Drop, i, o_Path.data(), n_Length + 1));
    o.ao_Paths.push_back(o_Path);
    o.an_Lengths.push_back(n_Length);
  }
  // Deliberately too short for the test paths: seven characters and the NUL fit, which shows how a
  // long path is cut.
  char ac_Short[8] = {};
  DragQueryFileA(h_Drop, 0, ac_Short, sizeof ac_Short);
  o.o_FirstAnsi = ac_Short;
  o.b_InClient = DragQueryPoint(h_Drop, &o.so_Point);
  DragFinish(h_Drop);
  // A finished drop is refused.
  EXPECT_EQ(DragQueryFileW(h_Drop, 0xFFFFFFFF, nullptr, 0), 0u);
  sao_Drops.push_back(o);
  return 0;
}

// A top-level window with a child at (10, 10), both of one class, so si_Proc records a drop
// whichever of the two receives it.
class DropFiles : public Win32Test
{
protected:
  void SetUp() override
  {
    Win32Test::SetUp();
    sao_Drops.clear();
    WNDCLASSEXW so_Class{};
    so_Class.cbSize = sizeof so_Class;
    so_Class.lpfnWndProc = si_Proc;
    so_Class.lpszClassName = u"QlxDropTarget";
    RegisterClassExW(&so_Class);
    m_h_Window = CreateWindowExW(0, u"QlxDropTarget", u"Batch", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_h_Window, nullptr);
    m_h_Child = CreateWindowExW(0, u"QlxDropTarget", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, m_h_Window,
                                nullptr, nullptr, nullptr);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }
  void TearDown() override
  {
    // Destroying the parent takes the child with it. Both must be gone before the class can be
    // unregistered.
    DestroyWindow(m_h_Window);
    UnregisterClassW(u"QlxDropTarget", nullptr);
    Win32Test::TearDown();
  }
  HWND m_h_Window = nullptr;
  HWND m_h_Child = nullptr;
};

// The space here and the non-Latin letters below must come back unescaped after the trip through a
// file URL.
const QString ko_Spaces = QStringLiteral("/tmp/drop test/Glossary final.tmx");
const QString ko_Accents = QStringLiteral(u"/tmp/Übersetzung/日本語 ファイル.rtf");
}  // namespace

TEST_F(DropFiles, TwoFilesGiveTheirPathsExactly)
{
  DragAcceptFiles(m_h_Window, TRUE);
  // Dropped on the child, which does not take files: its parent gets them.
  ASSERT_TRUE(CT_TestDrop::sb_Drop(m_h_Child, 5, 6, {QUrl::fromLocalFile(ko_Spaces), QUrl::fromLocalFile(ko_Accents)}));
  CT_Win32TestApp::sv_PumpUntilIdle();
  ASSERT_EQ(sao_Drops.size(), 1u);
  const st_Dropped& o = sao_Drops[0];
  // Both windows share si_Proc, so only the handle tells that the parent got the message.
  EXPECT_EQ(o.h_Window, m_h_Window);
  EXPECT_THAT(o.ao_Paths, ElementsAre(ko_Spaces.toStdU16String(), ko_Accents.toStdU16String()));
  // Lengths count UTF-16 units, as QString::size does, not bytes or visible characters.
  EXPECT_THAT(o.an_Lengths, ElementsAre(ko_Spaces.size(), ko_Accents.size()));
  EXPECT_EQ(o.o_FirstAnsi, "/tmp/dr");  // cut to the buffer, terminated
  EXPECT_TRUE(o.b_InClient);
  // The point is in the receiving window's client coordinates: the child's origin (10, 10) plus
  // the drop at (5, 6) gives (15, 16).
  EXPECT_EQ(o.so_Point.x, 15);
  EXPECT_EQ(o.so_Point.y, 16);
}

TEST_F(DropFiles, LongPathsAreWhole)
{
  DragAcceptFiles(m_h_Window, TRUE);
  // 5 + 600 + 4 = 609 characters, well past MAX_PATH (260), so a fixed buffer of that size would
  // cut the path.
  const QString o_Long = QStringLiteral("/tmp/") + QString(600, QLatin1Char('x')) + QStringLiteral(".tmx");
  ASSERT_TRUE(CT_TestDrop::sb_Drop(m_h_Window, 200, 100, {QUrl::fromLocalFile(o_Long)}));
  CT_Win32TestApp::sv_PumpUntilIdle();
  ASSERT_EQ(sao_Drops.size(), 1u);
  EXPECT_THAT(sao_Drops[0].ao_Paths, ElementsAre(o_Long.toStdU16String()));
}

TEST_F(DropFiles, NoMessageWithoutAcceptanceOrWithoutFiles)
{
  const QList<QUrl> ao_File{QUrl::fromLocalFile(ko_Spaces)};
  // Never accepted, and accepted then withdrawn.
  EXPECT_FALSE(CT_TestDrop::sb_Drop(m_h_Window, 20, 20, ao_File));
  DragAcceptFiles(m_h_Window, TRUE);
  DragAcceptFiles(m_h_Window, FALSE);
  EXPECT_FALSE(CT_TestDrop::sb_Drop(m_h_Window, 20, 20, ao_File));
  // A web link is not a file.
  DragAcceptFiles(m_h_Window, TRUE);
  EXPECT_FALSE(CT_TestDrop::sb_Drop(m_h_Window, 20, 20, {QUrl(QStringLiteral("https://example.org/a.tmx"))}));
  // Pumping first gives a wrongly posted message the chance to arrive before the list is checked.
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_THAT(sao_Drops, IsEmpty());
  EXPECT_EQ(DragQueryFileW(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
}

// The users dialogs on a TM shared with a second process: who is listed,
// Access Exclusively, the dialog that never shows when nobody else is
// logged on, columns that hold their texts, and the golden pictures.
#include "Dialogs/TMUsers.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMAccessTestSupport.h"
#include "Dialogs/tests/TestRegistry.h"

#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/GDI/Gdi.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
using CT_Current = CT_FrameworkScripted<CT_DialogCurrentTMUsers>;
using CT_CurrentScript = CT_Scripted<CT_DialogCurrentTMUsers>;
using CT_Users = CT_Scripted<CT_DialogTMUsers>;

// Whether a list's columns hold their texts: a time ends before the next
// tab stop (the column titles stand at the stops), and the longest user id
// fits between the last stop and the list's right edge.
void sv_ExpectColumnsHold(HWND h_Dialog, const std::vector<int>& ai_Stops)
{
  const HWND h_List = GetDlgItem(h_Dialog, CT_DialogTMUsers::sn_List);
  const HDC h_DC = GetDC(h_List);
  const HGDIOBJ h_Old = SelectObject(h_DC, reinterpret_cast<HGDIOBJ>(SendMessageW(h_List, WM_GETFONT, 0, 0)));
  const auto fi_Width = [&](std::u16string_view o) {
    SIZE so{};
    GetTextExtentPoint32W(h_DC, reinterpret_cast<const WCHAR*>(o.data()), static_cast<int>(o.size()), &so);
    return static_cast<int>(so.cx);
  };
  const int i_Time = fi_Width(u"2088-08-28, 08:08:08");
  const int i_UserID = fi_Width(u"MWMWMWMWMWMWMWMWMWMW");
  SelectObject(h_DC, h_Old);
  ReleaseDC(h_List, h_DC);
  RECT so_Client{};
  GetClientRect(h_List, &so_Client);
  int i_Left = 0;
  for (const int i_Stop : ai_Stops)
  {
    RECT so{i_Stop, 0, 0, 0};
    MapDialogRect(h_Dialog, &so);
    EXPECT_LT(i_Left + i_Time, so.left) << "a time runs into the column at " << i_Stop;
    i_Left = so.left;
  }
  EXPECT_LE(i_Left + i_UserID, so_Client.right) << "the user id is cut";
}

// Counts the times the window was shown.
class CT_ShowSpy : public CT_Current
{
public:
  using CT_Current::CT_Current;
  BOOL OnWndMsg(UINT n_Message, WPARAM w, LPARAM l, LRESULT* pi_Result) override
  {
    if (n_Message == WM_SHOWWINDOW && w != FALSE)
      ++m_n_Shown;
    return CT_Current::OnWndMsg(n_Message, w, l, pi_Result);
  }
  unsigned m_n_Shown = 0;
};

class TMUsersTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    sv_UseTestRegistry(m_o_Folder);
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_ReadOnly);
    m_po_Settings->v_SetUserID(CT_UString(u"ANNA"));
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
    po_Create(u"ANNA")->vv_Close();
    ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  }
  void TearDown() override
  {
    m_po_Mine.reset();
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_po_Settings.reset();
    sv_LeaveTestRegistry();
    DialogsTMTest::TearDown();
  }

  // A second process logs on to the TM as BERT (read-write) and stays
  // until v_ReleaseOther.
  void v_StartOther()
  {
    ASSERT_EQ(::pipe(m_ah_ToChild), 0);
    ASSERT_EQ(::pipe(m_ah_ToParent), 0);
    m_i_Child = ::fork();
    ASSERT_GE(m_i_Child, 0);
    if (m_i_Child == 0)
    {
      auto po = po_Open(u"BERT", CT_TranslationMemory::si_LevelReadWrite, "");
      char c = CT_ErrorManager::spco_ErrorManager->b_IsPending() ? 'E' : 'H';
      if (::write(m_ah_ToParent[1], &c, 1) != 1 || ::read(m_ah_ToChild[0], &c, 1) != 1)
        ::_exit(2);
      po->vv_Close();
      ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(m_ah_ToParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'H');
  }
  void v_ReleaseOther()
  {
    ASSERT_EQ(::write(m_ah_ToChild[1], "G", 1), 1);
    int i_Status = 0;
    ASSERT_EQ(::waitpid(m_i_Child, &i_Status, 0), m_i_Child);
    EXPECT_TRUE(WIFEXITED(i_Status) && WEXITSTATUS(i_Status) == 0);
    for (int h : {m_ah_ToChild[0], m_ah_ToChild[1], m_ah_ToParent[0], m_ah_ToParent[1]})
      ::close(h);
  }
  // BERT's logon stamp as his record holds it.
  unsigned n_OtherLogon()
  {
    m_po_Mine->v_ReadUserList();
    const unsigned n = m_po_Mine->pco_GetUsers()->n_Get(u"BERT");
    EXPECT_NE(n, 0u);
    CT_UString o_Name;
    unsigned n_Saved = 0, n_Logon = 0;
    m_po_Mine->v_GetUserInfo(&o_Name, &n_Saved, &n_Logon, n);
    return n_Logon;
  }

  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_TranslationMemory> m_po_Mine;
  int m_ah_ToChild[2] = {-1, -1}, m_ah_ToParent[2] = {-1, -1};
  pid_t m_i_Child = -1;
};

TEST_F(TMUsersTest, TheOtherUserIsListedAndAccessExclusivelyLogsHimOff)
{
  v_StartOther();
  m_po_Mine = po_Open(u"ANNA", CT_TranslationMemory::si_LevelReadWrite, "");
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_NE(n_OtherLogon(), 0u);
  CT_Current o_Dialog(
    [](CT_CurrentScript& ro) {
      EXPECT_EQ(so_WindowText(ro.h_GetWindow()), u"Current Users of Translation Memory tm");
      EXPECT_EQ(sao_ListLines(ro, CT_DialogCurrentTMUsers::sn_List),
                std::vector<std::u16string>{u"2023-11-14, 22:13:20\tBERT"});
      sv_ExpectColumnsHold(ro.h_GetWindow(), {CT_DialogTMUsers::si_SecondColumn});
      sv_CompareWithGolden(ro.h_GetWindow(), "current-users");
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    m_po_Mine.get());
  EXPECT_EQ(o_Dialog.DoModal(), IDOK);
  EXPECT_EQ(n_OtherLogon(), 0u);

  // Every user, with the times of his record.
  CT_Users o_All(
    [](CT_Users& ro) {
      const std::vector<std::u16string> ao = sao_ListLines(ro, CT_DialogTMUsers::sn_List);
      ASSERT_EQ(ao.size(), 2u);
      EXPECT_EQ(ao[0], u"2023-11-14, 22:13:20\t2023-11-14, 22:13:20\tANNA");
      EXPECT_EQ(ao[1], u"2023-11-14, 22:13:20\t\tBERT") << "BERT is logged off now";
      EXPECT_EQ(ro.n_Send(CT_DialogTMUsers::sn_List, LB_GETCURSEL, 0, 0), 1);
      sv_ExpectColumnsHold(ro.h_GetWindow(), {CT_DialogTMUsers::si_SecondColumn, CT_DialogTMUsers::si_ThirdColumn});
      sv_CompareWithGolden(ro.h_GetWindow(), "tm-users");
      EXPECT_TRUE(ro.b_Press(IDOK));
    },
    nullptr, nullptr, m_po_Mine.get());
  EXPECT_EQ(o_All.b_Dialog(), 1);
  v_ReleaseOther();
}

// With nobody else logged on the dialog ends at its opening, as Access
// Exclusively would, and never shows; the current user is not counted.
TEST_F(TMUsersTest, NobodyElseLoggedOnEndsBeforeTheWindowShows)
{
  v_StartOther();
  v_ReleaseOther();
  m_po_Mine = po_Open(u"ANNA", CT_TranslationMemory::si_LevelReadWrite, "");
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  bool b_Ran = false;
  CT_ShowSpy o_Dialog([&b_Ran](CT_CurrentScript&) { b_Ran = true; }, m_po_Mine.get());
  EXPECT_EQ(o_Dialog.DoModal(), IDOK);
  EXPECT_EQ(o_Dialog.m_n_Shown, 0u);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(b_Ran);
}
}  // namespace

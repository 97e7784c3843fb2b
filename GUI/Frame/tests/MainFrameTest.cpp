// The main frame: the order in which it makes and deletes its components,
// its failure roads, and the window messages that are not menu commands.
#include "GUI/Frame/tests/FrameTestSupport.h"
#include "GUI/Shell/LVDDEServer.h"
#include "GUI/Shell/LVError.h"
#include "GUI/Panes/LVForum.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/TMSet.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/TermWindow.h"
#include "GUI/Panes/tests/LayoutTestSupport.h"

#include "Platform/Basis/IPC/AtomMessage.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Win32/Menu/Help.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/User/Paint.h"
#include "Platform/Win32/User/SystemTables.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

using ::testing::ElementsAre;

namespace
{
// Reads the status line through the frame's user interface. Field 1, the default, is where the
// tests below find again what they wrote through sn_MessageField, so the default has to move if
// that field does.
std::u16string so_Status(CT_LV_MainFrame* pco_Frame, unsigned n_Field = 1)
{
  return so_FieldText(pco_Frame->ro_GetUI().pco_GetStatusLine(), n_Field);
}

// Gives the outer rectangle in screen coordinates, the same measure that SetWindowPos takes for a
// top-level window, so the tests can compare it directly with what they asked for. If the call
// fails, the zeros remain and the comparison fails.
RECT so_Rect(HWND h)
{
  RECT so{};
  GetWindowRect(h, &so);
  return so;
}
}  // namespace

// Adds nothing to the shared fixture but a suite name of its own. A test that lets the frame's
// window be destroyed sets m_pco_Frame to null itself, so that nobody goes on using the pointer
// afterwards.
class MainFrameTest : public FrameFixture
{
};

TEST_F(MainFrameTest, StartUpMakesTheComponentsInOrderAndTheCleanupDeletesThemSettingsLast)
{
  // The user's stored term settings reach the link.
  v_FrameTestWriteProfileInt("Options", "TermMinMatch", 85);
  // Both values must be in the profile before the frame is made, because the start-up reads them.
  // They come back as the last two numbers of "make glossaria 1025 85 50"; without stored values
  // the same entry reads 70 20, as in the test of the failed DDE server.
  v_FrameTestWriteProfileInt("Options", "TermSearchDepth", 50);
  ASSERT_TRUE(b_MakeFrame());
  EXPECT_THAT(m_o_Parts.ao_Log, ElementsAre("make settings", "make error", "make tmset", "make glossaria 1025 85 50",
                                            "make dde", "make forum"));
  const st_LV_Frame& so = m_pco_Frame->rso_GetState();
  CT_LV_Globals* pco_Globals = CT_LV_Globals::spco_GetGlobals();
  // The globals must hold the very objects of the frame's state, not others like them, hence the
  // comparison of pointers. The server and the busy flag are reached through the DDE server and so
  // depend on its lifetime.
  EXPECT_EQ(pco_Globals->pco_GetSettings(), so.pco_Settings);
  EXPECT_EQ(pco_Globals->pco_GetDDEServer(), so.pco_DDEServer);
  EXPECT_EQ(pco_Globals->pco_GetServer(), so.pco_DDEServer->pco_GetServer());
  EXPECT_EQ(pco_Globals->pco_GetUI(), &m_pco_Frame->ro_GetUI());
  EXPECT_EQ(pco_Globals->pco_GetError(), so.pco_Error);
  EXPECT_EQ(pco_Globals->pco_GetForum(), so.pco_Forum);
  EXPECT_EQ(pco_Globals->pco_GetTMSet(), so.pco_TMSet);
  EXPECT_EQ(pco_Globals->pco_GetGlossaria(), so.pco_Glossaria);
  EXPECT_EQ(pco_Globals->pco_GetBusyFlag(), so.pco_DDEServer->pco_GetBusyFlag());
  EXPECT_EQ(pco_Globals->h_GetMainWindow(), m_h_Frame);
  EXPECT_TRUE(so.b_TermRecognitionAvailable);
  EXPECT_EQ(m_pco_Frame->GetWindowText(), u" MORVEX Lumivar");
  EXPECT_TRUE(ao_Boxes().empty());
  // The TU lists' Edit runs Edit TU.
  const auto fn_Editor = [] {
    // The current editor is learnt only by setting another: the setter returns the previous one.
    // Null is swapped in for a moment and the old pointer put straight back, so asking changes
    // nothing.
    const CT_TUList::pf_EditTU pf = CT_TUList::spf_SetEditor(nullptr);
    CT_TUList::spf_SetEditor(pf);
    return pf;
  };
  EXPECT_EQ(fn_Editor(), &CT_LV_FrameCommands::sb_RunEditTU);

  // Settings changed in memory are written before any component goes.
  so.pco_Settings->n_MaxHits = 17;
  // Emptied so that the next check sees the deletions alone, without the six entries of the
  // start-up.
  m_o_Parts.ao_Log.clear();
  m_pco_Frame->v_Cleanup();
  // The order is not the reverse of the making. The forum, made last, goes only after the TM set,
  // whose TMs have it as their listener. The 17 in the first entry shows that the changed setting
  // was already stored when the DDE server was deleted, the first component to go.
  EXPECT_THAT(m_o_Parts.ao_Log, ElementsAre("delete dde (MaxHits stored 17)", "delete tmset", "delete forum",
                                            "delete error", "delete glossaria", "delete settings"));
  // The casts give the nine pointers one common type for the list. A getter that still returned an
  // address here would hand later callers a deleted object.
  for (const void* pv :
       {static_cast<const void*>(pco_Globals->pco_GetSettings()),
        static_cast<const void*>(pco_Globals->pco_GetDDEServer()),
        static_cast<const void*>(pco_Globals->pco_GetServer()), static_cast<const void*>(pco_Globals->pco_GetUI()),
        static_cast<const void*>(pco_Globals->pco_GetError()), static_cast<const void*>(pco_Globals->pco_GetForum()),
        static_cast<const void*>(pco_Globals->pco_GetTMSet()),
        static_cast<const void*>(pco_Globals->pco_GetGlossaria()),
        static_cast<const void*>(pco_Globals->pco_GetBusyFlag())})
    EXPECT_EQ(pv, nullptr);
  // The function given to the TU lists has to be taken back as well, or a list could still call
  // the frame's commands after their components are gone.
  EXPECT_EQ(fn_Editor(), nullptr);

  // Again: nothing left to delete. Late messages find no component.
  m_o_Parts.ao_Log.clear();
  m_pco_Frame->v_Cleanup();
  EXPECT_TRUE(m_o_Parts.ao_Log.empty());
  // The window outlives its components, so sizing, painting and the program's own messages can
  // still arrive. Each handler has to cope with null components: the atom request answers 0, and
  // none of the messages may leave an error pending.
  SetWindowPos(m_h_Frame, nullptr, 10, 10, 700, 500, SWP_NOZORDER);
  EXPECT_EQ(SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageAtomRequest, 0xC001, 0), 0);
  SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageTermResults, 1, 0);
  SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageTermRecognition, 1, 0);
  InvalidateRect(m_h_Frame, nullptr, TRUE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

// The switch exists twice, in memory and in the profile. The failed link sets the one in memory to
// 0, while the stored 1 has to survive the settings being written at cleanup.
TEST_F(MainFrameTest, AFailedTermLinkSwitchesRecognitionOffForThisRunOnly)
{
  v_FrameTestWriteProfileInt("Options", "TermRecognition", 1);
  m_o_Parts.b_FailLink = true;
  ASSERT_TRUE(b_MakeFrame());
  const std::vector<st_MessageBoxRecord> ao = ao_Boxes();
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0].o_Caption, u" MORVEX Lumivar");
  // The first 40 characters are the whole first line with its line break. The rest of the text is
  // left open.
  EXPECT_EQ(ao[0].o_Text.substr(0, 40), u"Could not load Term Recognition Server.\n");
  EXPECT_EQ(ao[0].n_Type & MB_ICONMASK, MB_ICONSTOP);
  const st_LV_Frame& so = m_pco_Frame->rso_GetState();
  EXPECT_FALSE(so.b_TermRecognitionAvailable);
  EXPECT_EQ(so.pco_Settings->i_TermRecognition, 0);
  EXPECT_NE(so.pco_DDEServer, nullptr);  // the program runs
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // The stored switch stays on for the next start.
  m_pco_Frame->v_Cleanup();
  // The default of 7 is neither on nor off, so a missing entry would show as 7 and could not pass
  // for the stored 1.
  EXPECT_EQ(n_FrameTestProfileInt("Options", "TermRecognition", 7), 1u);
}

TEST_F(MainFrameTest, AFailedDDEServerEndsTheStartAndDeletesWhatWasMade)
{
  m_o_Parts.b_FailDDE = true;
  EXPECT_FALSE(b_MakeFrame());
  // The DDE server was tried but never came to be, so it has a "make" entry and no "delete" one,
  // and the forum was not reached at all. The four parts already made go in the same order as in a
  // normal cleanup, with the settings last.
  EXPECT_THAT(m_o_Parts.ao_Log,
              ElementsAre("make settings", "make error", "make tmset", "make glossaria 1025 70 20", "make dde",
                          "delete tmset", "delete error", "delete glossaria", "delete settings"));
  const std::vector<st_MessageBoxRecord> ao = ao_Boxes();
  ASSERT_EQ(ao.size(), 1u);
  EXPECT_EQ(ao[0].o_Caption, u"Initialization Error");
  EXPECT_NE(ao[0].o_Text.find(u"1400"), std::u16string::npos);
  // Only the file name and the colon are checked, not what follows, so that edits which shift
  // lines in that file do not break the test.
  EXPECT_NE(ao[0].o_Text.find(u"MainFrame.cpp:"), std::u16string::npos);
  EXPECT_EQ(CT_LV_Globals::spco_GetGlobals()->pco_GetSettings(), nullptr);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST_F(MainFrameTest, ResizingKeepsARestoredWindowAtLeast400By170)
{
  ASSERT_TRUE(b_MakeFrame());
  RECT so_Work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &so_Work, 0);
  const struct
  {
    // Each case gives a position and a size, but expects edges. A width of 200 at x = 20 is raised
    // to 400, so the right edge is 20 + 400 = 420; a height of 100 at y = 30 is raised to 170, so
    // the bottom edge is 200. A window whose size was corrected is also pushed back inside the
    // work area, here until its right and bottom edges touch it. One that was large enough stays
    // where it was put, even partly outside: right - 100 + 640 = right + 540.
    const char* qccz_Case;
    int x, y, w, h;
    RECT so_Expected;
  } aso_Cases[] = {
    {"large enough", 20, 30, 640, 300, {20, 30, 660, 330}},
    {"too narrow", 20, 30, 200, 300, {20, 30, 420, 330}},
    {"too low", 20, 30, 640, 100, {20, 30, 660, 200}},
    {"too small at the edge",
     so_Work.right - 100,
     so_Work.bottom - 50,
     120,
     60,
     {so_Work.right - 400, so_Work.bottom - 170, so_Work.right, so_Work.bottom}},
    {"partly off, large enough: left there",
     so_Work.right - 100,
     30,
     640,
     300,
     {so_Work.right - 100, 30, so_Work.right + 540, 330}},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Case);
    SetWindowPos(m_h_Frame, nullptr, rso.x, rso.y, rso.w, rso.h, SWP_NOZORDER);
    // Pumped before measuring, so that a correction made by a posted message counts as well as one
    // made at once.
    CT_Win32TestApp::sv_PumpUntilIdle();
    const RECT so = so_Rect(m_h_Frame);
    EXPECT_EQ(so.left, rso.so_Expected.left);
    EXPECT_EQ(so.top, rso.so_Expected.top);
    EXPECT_EQ(so.right, rso.so_Expected.right);
    EXPECT_EQ(so.bottom, rso.so_Expected.bottom);
  }
  // A minimised window is left alone.
  SetWindowPos(m_h_Frame, nullptr, 50, 60, 500, 300, SWP_NOZORDER);
  ShowWindow(m_h_Frame, SW_MINIMIZE);
  // The 10 by 10 reported here is far below the minimum. If the handler took it for a normal size,
  // it would resize the minimised window, and the restored one would no longer measure 500 by 300.
  SendMessageW(m_h_Frame, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(10, 10));
  CT_Win32TestApp::sv_PumpUntilIdle();
  ShowWindow(m_h_Frame, SW_RESTORE);
  CT_Win32TestApp::sv_PumpUntilIdle();
  const RECT so = so_Rect(m_h_Frame);
  EXPECT_EQ(so.right - so.left, 500);
  EXPECT_EQ(so.bottom - so.top, 300);
}

TEST_F(MainFrameTest, CloseIsRefusedWhileBusyOrHeldAndOtherwiseStoresThePlace)
{
  ASSERT_TRUE(b_MakeFrame());
  bool b_Held = true;
  // The frame is given a question, not a value: it asks again at each close. Changing b_Held is
  // therefore enough to release the hold, without setting a new function.
  m_pco_Frame->v_SetAutomationHold([&b_Held] { return b_Held; });
  SendMessageW(m_h_Frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(m_h_Frame));
  b_Held = false;
  // Busy mode refuses whether the menu bar shows or not.
  m_pco_Frame->ro_GetUI().v_SetBusy(true);
  SendMessageW(m_h_Frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(m_h_Frame));
  m_pco_Frame->ro_GetUI().v_ToggleMenu();
  SendMessageW(m_h_Frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(IsWindow(m_h_Frame));
  const std::vector<st_MessageBoxRecord> ao = ao_Boxes();
  // One box for each refused close, in order: the hold, busy with the menu bar shown, busy with it
  // hidden. The last two must have the same text.
  ASSERT_EQ(ao.size(), 3u);
  EXPECT_EQ(ao[0].o_Text, u"Cannot exit application when launched by OLE client.");
  EXPECT_EQ(ao[1].o_Text, u"Cannot exit application during Import, Reorganise, or Export.");
  EXPECT_EQ(ao[2].o_Text, ao[1].o_Text);
  for (const st_MessageBoxRecord& ro : ao)
  {
    EXPECT_EQ(ro.o_Caption, u"Error");
    EXPECT_EQ(ro.n_Type & MB_ICONMASK, MB_ICONEXCLAMATION);
  }
  // A refused close must not have begun the cleanup: the components are still there and the
  // program can go on.
  EXPECT_NE(m_pco_Frame->rso_GetState().pco_Settings, nullptr);

  m_pco_Frame->ro_GetUI().v_SetBusy(false);
  // Four different numbers, so that a mix-up of the stored entries would show, and a size above
  // the 400 by 170 minimum, so that the resizing rule does not alter it before it is stored.
  SetWindowPos(m_h_Frame, nullptr, 33, 44, 640, 320, SWP_NOZORDER);
  m_o_Parts.ao_Log.clear();
  SendMessageW(m_h_Frame, WM_CLOSE, 0, 0);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(IsWindow(m_h_Frame));
  m_pco_Frame = nullptr;
  EXPECT_EQ(m_o_Parts.ao_Log.back(), "delete settings");
  EXPECT_EQ(n_FrameTestProfileInt("Last Session", "X", 0), 33u);
  EXPECT_EQ(n_FrameTestProfileInt("Last Session", "Y", 0), 44u);
  EXPECT_EQ(n_FrameTestProfileInt("Last Session", "Width", 0), 640u);
  EXPECT_EQ(n_FrameTestProfileInt("Last Session", "Height", 0), 320u);
}

TEST_F(MainFrameTest, MenuSelectShowsTheItemsAndPopUpsPrompts)
{
  ASSERT_TRUE(b_MakeFrame());
  const HMENU h_Bar = GetMenu(m_h_Frame);
  ASSERT_NE(h_Bar, nullptr);
  const HMENU h_View = GetSubMenu(h_Bar, 2);
  const struct
  {
    // In WM_MENUSELECT the low word is a command id for an item but a position for a pop-up, which
    // is what MF_POPUP tells apart. So 3 with h_View means the fourth entry of View, and the frame
    // has to find prompt 2112 from the menu and the position. Flags of 0xFFFF with a null menu are
    // how Windows reports that the menu has closed. An item is hovered again just before that
    // case, so that the closing has a prompt to clear.
    const char* qccz_Case;
    UINT n_Item, n_Flags;
    HMENU h_Menu;
    unsigned n_Prompt;
    std::u16string o_Status;
  } aso_Cases[] = {
    {"File pop-up", 0, MF_POPUP, h_Bar, 2048, u"Translation memory operations and exiting MORVEX Lumivar"},
    {"an item", 2058, 0, GetSubMenu(h_Bar, 0), 2058,
     u"Reorganises translation memory for faster access and smaller size"},
    {"Zoom pop-up inside View", 3, MF_POPUP, h_View, 2112, u"Zooms the text panes"},
    {"Tools pop-up", 4, MF_POPUP, h_Bar, 2144, u"Batch tools and concordance search"},
    {"a system-menu item", SC_KEYMENU, MF_SYSMENU, nullptr, 0, u""},
    {"an item again", 2059, 0, GetSubMenu(h_Bar, 0), 2059, u"Quits MORVEX Lumivar"},
    {"menu closed", 0, 0xFFFF, nullptr, 0, u""},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Case);
    SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(rso.n_Item, rso.n_Flags), reinterpret_cast<LPARAM>(rso.h_Menu));
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(m_pco_Frame->n_GetPromptId(), rso.n_Prompt);
    EXPECT_EQ(so_Status(m_pco_Frame), rso.o_Status);
  }
}

// The message the status line showed before a menu opened (a lookup's)
// comes back when the menu closes; an error held in the field is left alone.
TEST_F(MainFrameTest, AMessageShownBeforeAMenuOpenedComesBackWhenItCloses)
{
  ASSERT_TRUE(b_MakeFrame());
  CT_MessageWindow* pco_Strip = m_pco_Frame->ro_GetUI().pco_GetStatusLine();
  ASSERT_NE(pco_Strip, nullptr);
  const HMENU h_File = GetSubMenu(GetMenu(m_h_Frame), 0);
  // Opens the File pop-up, hovers an item and closes the menu. The check in the middle proves that
  // the prompt really covered the earlier message; without it, a frame that ignored the menu
  // altogether would pass too.
  const auto v_Browse = [&] {
    SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(GetMenu(m_h_Frame)));
    SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(2058, 0), reinterpret_cast<LPARAM>(h_File));
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(so_Status(m_pco_Frame), u"Reorganises translation memory for faster access and smaller size");
    SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    CT_Win32TestApp::sv_PumpUntilIdle();
  };
  const CT_UString o_Lookup(u"3 matches found in the TM.");
  pco_Strip->v_Message(CT_LV_StatusLine::sn_MessageField, &o_Lookup, CT_MessageWindow::es_Normal, 0);
  v_Browse();
  EXPECT_EQ(so_Status(m_pco_Frame), u"3 matches found in the TM.");
  // Nothing shown before: nothing after.
  pco_Strip->v_Message(CT_LV_StatusLine::sn_MessageField, static_cast<const CT_String*>(nullptr),
                       CT_MessageWindow::es_Clear, 0);
  v_Browse();
  EXPECT_EQ(so_Status(m_pco_Frame), u"");
  // A held error is neither covered nor cleared.
  const CT_UString o_Error(u"The TM could not be read.");
  pco_Strip->v_Message(CT_LV_StatusLine::sn_MessageField, &o_Error, CT_MessageWindow::es_Error, 0);
  // v_Browse cannot be used here, since it expects the item's prompt in the field, and a held
  // error keeps the prompt out.
  SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(2058, 0), reinterpret_cast<LPARAM>(h_File));
  SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(so_Status(m_pco_Frame), u"The TM could not be read.");
  EXPECT_TRUE(pco_Strip->pcco_GetField(CT_LV_StatusLine::sn_MessageField)->b_IsErrorHeld());
}

TEST_F(MainFrameTest, AltShowsAHiddenMenuBarForOneUse)
{
  ASSERT_TRUE(b_MakeFrame());
  CT_LV_UI& ro_UI = m_pco_Frame->ro_GetUI();
  ro_UI.v_ToggleMenu();
  ASSERT_FALSE(ro_UI.b_IsMenuShown());
  // The menu would open on the posted key menu; this test only looks at the bar.
  m_pco_Frame->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
  // The bar is attached to the window for this use only. The message that the menu has closed
  // takes it away again, and the user's choice to hide it still stands at the end.
  EXPECT_NE(GetMenu(m_h_Frame), nullptr);
  SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(GetMenu(m_h_Frame), nullptr);
  EXPECT_FALSE(ro_UI.b_IsMenuShown());
}

TEST_F(MainFrameTest, TermResultsShowOrHideTheTermPane)
{
  ASSERT_TRUE(b_MakeFrame());
  CT_LV_UI& ro_UI = m_pco_Frame->ro_GetUI();
  CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
  const struct
  {
    const char* qccz_Case;
    uint32_t n_Error;  // 0: none
    bool b_Shown;
    bool b_ShownAfter;
    bool b_Reported;
  } aso_Cases[] = {
    {"no error shows the pane", 0, false, true, false},
    {"50150 with the pane shown hides it and reports", 50150, true, false, true},
    {"50150 with the pane hidden is silent", 50150, false, false, false},
    {"29000 with the pane shown hides it and reports", 29000, true, false, true},
    {"29000 with the pane hidden is silent", 29000, false, false, false},
    {"another error is reported, the pane stays", 50151, true, true, true},
  };
  for (const auto& rso : aso_Cases)
  {
    SCOPED_TRACE(rso.qccz_Case);
    // Each case sets the pane and clears the error itself, because the case before may have left
    // the pane changed and an error held.
    ro_UI.v_SetTermPaneShown(rso.b_Shown);
    pco_Errors->v_ClearError();
    if (rso.n_Error != 0)
      pco_Errors->v_SetError(rso.n_Error, u"terms failed %u", rso.n_Error);
    else
    {
      // The server has the result of the link's request.
      CT_GlossariaInterface* pco_Link = m_pco_Frame->rso_GetState().pco_Glossaria;
      const CT_UString o_Segment(u"The printer is new.");
      pco_Link->v_RecognizeTermsAsync(&o_Segment);
      st_TermResult so;
      // The result must carry the number of the link's latest request, so a request is started
      // first and its number copied. This stands for the server answering that request.
      so.n_Request = static_cast<uint32_t>(pco_Link->i_GetRequestNumber());
      m_o_Parts.o_Connector.pco_Server->v_SetResult(so);
    }
    SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageTermResults, 0, 0);
    EXPECT_EQ(ro_UI.b_IsTermPaneShown(), rso.b_ShownAfter);
    // Reporting turns a pending error into a held one, so nothing may be pending in either case. A
    // reported error keeps its code while held; a silent one is cleared, and its code reads 0.
    EXPECT_FALSE(pco_Errors->b_IsPending());
    if (rso.b_Reported)
    {
      EXPECT_TRUE(pco_Errors->b_IsHoldError());
      EXPECT_EQ(pco_Errors->n_GetErrorCode(), rso.n_Error);
    }
    else
      EXPECT_EQ(pco_Errors->n_GetErrorCode(), 0u);
  }
}

// Quit from a script while the term server's answer is awaited: the close
// is pumped in the middle of the call. It waits until the answer is in,
// then the program closes. (Starting a recognition and the atom channel's
// requests wait on other programs the same way.)
TEST_F(MainFrameTest, ACloseWhileTheTermServerAnswersWaitsForTheAnswer)
{
  ASSERT_TRUE(b_MakeFrame());
  CT_GlossariaInterface* pco_Link = m_pco_Frame->rso_GetState().pco_Glossaria;
  const CT_UString o_Segment(u"The printer is new.");
  pco_Link->v_RecognizeTermsAsync(&o_Segment);
  st_TermResult so;
  so.n_Request = static_cast<uint32_t>(pco_Link->i_GetRequestNumber());
  m_o_Parts.o_Connector.pco_Server->v_SetResult(so);
  const HWND h_Frame = m_h_Frame;
  bool b_OpenDuringTheCall = false;
  // Runs inside the term server's call, where a real wait would pump messages. SendMessageW to a
  // window of the same thread calls its procedure at once, so the close arrives nested within the
  // handler of the term results, and the window is looked at before that handler goes on.
  m_o_Parts.o_Connector.pco_Server->pf_WhileWaiting = [h_Frame, &b_OpenDuringTheCall] {
    SendMessageW(h_Frame, WM_CLOSE, 0, 0);
    b_OpenDuringTheCall = IsWindow(h_Frame) != FALSE;
  };
  SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageTermResults, 0, 0);
  EXPECT_TRUE(b_OpenDuringTheCall);
  // The pane shows that the answer was still used after the close had come in. The frame may be
  // asked here only because the close is kept until the next pump.
  EXPECT_TRUE(m_pco_Frame->ro_GetUI().b_IsTermPaneShown());
  m_o_Parts.ao_Log.clear();
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(IsWindow(h_Frame));
  m_pco_Frame = nullptr;
  EXPECT_EQ(m_o_Parts.ao_Log.back(), "delete settings");
}

// The same on the term-recognition road: quelix quit while a finished
// unit's recognition is cancelled, the term server's Reset still running.
TEST_F(MainFrameTest, ACloseWhileTheTermServerResetsWaitsForTheCall)
{
  ASSERT_TRUE(b_MakeFrame());
  const HWND h_Frame = m_h_Frame;
  bool b_OpenDuringTheCall = false;
  int i_Calls = 0;
  m_o_Parts.o_Connector.pco_Server->pf_WhileWaiting = [h_Frame, &b_OpenDuringTheCall, &i_Calls] {
    ++i_Calls;
    SendMessageW(h_Frame, WM_CLOSE, 0, 0);
    b_OpenDuringTheCall = IsWindow(h_Frame) != FALSE;
  };
  SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageTermRecognition, CT_LV_LinkHost::sn_CancelRecognition, 0);
  // Without this count a cancel that never called the server would fail only on the next line, as
  // if the window had been closed too early.
  EXPECT_EQ(i_Calls, 1);
  EXPECT_TRUE(b_OpenDuringTheCall);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // Taken out before the pump, since the close that now runs deletes the components: should that
  // call the server again, the function would send another close to a frame being taken down.
  m_o_Parts.o_Connector.pco_Server->pf_WhileWaiting = nullptr;
  m_o_Parts.ao_Log.clear();
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_FALSE(IsWindow(h_Frame));
  m_pco_Frame = nullptr;
  EXPECT_EQ(m_o_Parts.ao_Log.back(), "delete settings");
}

// Whether the program is the active application, which decides an exact
// hit's answer to the word processor (-3 active, -4 not): as the desktop
// says. Without a desktop nobody works in the program, though its own
// windows activate one another; the desktop's word changes it.
TEST_F(MainFrameTest, TheProgramIsTheActiveApplicationOnlyWhenTheDesktopSaysSo)
{
  ASSERT_TRUE(b_MakeFrame());
  const CT_LV_UI& ro_UI = m_pco_Frame->ro_GetUI();
  // The frame is the foreground window and yet the program does not count as active, so the answer
  // cannot rest on GetForegroundWindow alone.
  EXPECT_EQ(GetForegroundWindow(), m_h_Frame);
  EXPECT_FALSE(ro_UI.b_IsActive());
  // True comes first because the state starts as false: both changes are then seen, and the final
  // false is not just the starting value.
  for (const bool b_Active : {true, false})
  {
    CT_Win32TestApp::sv_SetApplicationActive(b_Active);
    CT_Win32TestApp::sv_PumpUntilIdle();
    EXPECT_EQ(ro_UI.b_IsActive(), b_Active);
  }
}

TEST_F(MainFrameTest, TermRecognitionMessagesReachTheCommandServer)
{
  ASSERT_TRUE(b_MakeFrame());
  // Start: the term pane is emptied for the new recognition.
  auto* pco_TermPane = static_cast<CT_LV_TermWindow*>(m_pco_Frame->ro_GetUI().pco_GetTermPane());
  const CT_UString o_Entry(u"printer");
  // One term is put in first; emptying a pane that was empty already would prove nothing.
  pco_TermPane->v_AddTerm(&o_Entry, 1, 1, 1);
  ASSERT_EQ(pco_TermPane->n_GetEntries(), 1u);
  EXPECT_EQ(SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageTermRecognition, CT_LV_LinkHost::sn_StartRecognition, 0),
            0);
  EXPECT_EQ(pco_TermPane->n_GetEntries(), 0u);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // Cancel: the term server is told to reset; its failure is reported.
  m_o_Parts.o_Connector.pco_Server->h_Answer = static_cast<HRESULT>(0x80010108u);
  // The message still returns 0 when the server's call fails. The failure travels through the
  // error manager, held under the link's own code es_ServerCall and not under the HRESULT set
  // above.
  EXPECT_EQ(
    SendMessageW(m_h_Frame, CT_LV_MainFrame::sn_MessageTermRecognition, CT_LV_LinkHost::sn_CancelRecognition, 0), 0);
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsHoldError());
  EXPECT_EQ(CT_ErrorManager::spco_ErrorManager->n_GetErrorCode(), CT_GlossariaInterface::es_ServerCall);
}

// The atom channel from a macro on another thread of the process (as the
// macros' test clients run): its wait leaves the GUI queue to the GUI
// thread, which serves the request from its loop and dispatches there what
// waited in the queue meanwhile.
TEST_F(MainFrameTest, TheAtomChannelReachesTheWindowByItsClass)
{
  ASSERT_TRUE(b_MakeFrame());
  struct st_Probe
  {
    std::thread::id o_Thread;
    unsigned n_Dispatched = 0;
  } so_Probe;
  CT_MessageLog o_Log(u"QlxFrameProbe");
  o_Log.v_SetHandler(
    +[](HWND, UINT n_Message, WPARAM, LPARAM, LRESULT* pi_Result, void* pv) {
      // The handler has no captures, so that it converts to a plain function pointer; the probe
      // reaches it through the last argument. Only WM_USER is taken, and returning false leaves
      // other messages, such as those of the window's creation, uncounted.
      if (n_Message != WM_USER)
        return false;
      auto* pso = static_cast<st_Probe*>(pv);
      pso->o_Thread = std::this_thread::get_id();
      ++pso->n_Dispatched;
      *pi_Result = 0;
      return true;
    },
    &so_Probe);
  const HWND h_Probe =
    CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h_Probe, nullptr);
  // Posted before the macro starts, so it lies in this thread's queue during the whole wait.
  // Whoever dispatches it leaves a thread id in the probe.
  PostMessageW(h_Probe, WM_USER, 0, 0);

  // The macro's pauses pass on the process clock: a day is never reached.
  CT_FakeClock& o_Clock = ro_FrameTestApp().o_GetClock();
  const uint64_t n_SleptBefore = o_Clock.n_GetSleptMilliseconds();
  constexpr unsigned sn_Day = 86'400'000;
  // The only variable that both threads use while the macro runs, hence atomic. The two answers
  // and their flags are read only after the join.
  std::atomic<bool> b_Done{false};
  st_AtomAnswer so_Busy, so_Clear;
  bool b_Busy = false, b_Clear = false;
  // From here to the join only EXPECT may be used. A failing ASSERT would return from the test and
  // destroy a thread not yet joined, which ends the whole process.
  std::thread o_Macro([&] {
    b_Busy =
      CT_AtomMessageServer::sb_Send("Quelix2Class", CT_LV_MainFrame::sn_MessageAtomRequest, "IsBusy", sn_Day, &so_Busy);
    b_Clear = CT_AtomMessageServer::sb_Send("Quelix2Class", CT_LV_MainFrame::sn_MessageAtomRequest,
                                            "203#Word9#English#Clear#0", sn_Day, &so_Clear);
    b_Done = true;
  });
  // The macro waits a while before this thread pumps.
  while (o_Clock.n_GetSleptMilliseconds() < n_SleptBefore + 100 && !b_Done)
    std::this_thread::yield();
  // The macro has now slept at least 100 milliseconds of the fake clock, unless it finished early,
  // and this thread has not pumped yet. A count above 0 would mean that the wait itself had
  // dispatched the message.
  EXPECT_EQ(so_Probe.n_Dispatched, 0u) << "the macro's wait dispatched the GUI queue";
  for (int i = 0; i < 200000 && !b_Done; ++i)
  {
    CT_Win32TestApp::sv_PumpUntilIdle();
    std::this_thread::yield();
  }
  o_Macro.join();
  EXPECT_EQ(so_Probe.n_Dispatched, 1u);
  EXPECT_EQ(so_Probe.o_Thread, std::this_thread::get_id());
  DestroyWindow(h_Probe);
  EXPECT_TRUE(b_Busy);
  EXPECT_EQ(so_Busy.i_Result, 0);
  // No TM open: refused, and the status line says why.
  EXPECT_TRUE(b_Clear);
  // sb_Send's own result says that an answer came, i_Result what the answer was. A refused command
  // is therefore true with 0.
  EXPECT_EQ(so_Clear.i_Result, 0);
  EXPECT_EQ(so_Status(m_pco_Frame), u"No translation memory has been opened.");
}

TEST_F(MainFrameTest, TheHelpCommandsGoToTheHelpService)
{
  ASSERT_TRUE(b_MakeFrame());
  QLX_ClearHelpCalls();
  SendMessageW(m_h_Frame, WM_COMMAND, ID_HELP_FINDER, 0);
  // Help (F1) in a menu: the topic of the item hovered last.
  SendMessageW(m_h_Frame, WM_MENUSELECT, MAKEWPARAM(2058, 0),
               reinterpret_cast<LPARAM>(GetSubMenu(GetMenu(m_h_Frame), 0)));
  SendMessageW(m_h_Frame, WM_COMMAND, ID_HELP, 0);
  SendMessageW(m_h_Frame, WM_COMMAND, ID_CONTEXT_HELP, 0);
  const std::vector<st_HelpCall> aso = QLX_GetHelpCalls();
  ASSERT_EQ(aso.size(), 3u);
  EXPECT_EQ(aso[0].n_Command, HELP_FINDER);
  // Both commands must lead to the item hovered last, 2058, though the menu was never reported
  // closed and F1 came in between.
  for (size_t n = 1; n < aso.size(); ++n)
  {
    EXPECT_EQ(aso[n].n_Command, HELP_CONTEXT);
    EXPECT_EQ(aso[n].n_Data, HID_BASE_COMMAND + 2058);
  }
}

// Within each pop-up of the menu bar every item has an access key of its
// own, so that the key chooses the item at once.
TEST_F(MainFrameTest, EveryItemOfAPopupHasItsOwnAccessKey)
{
  ASSERT_TRUE(b_MakeFrame());
  // A fresh copy is loaded from the resource, so the test sees the menu as designed. Since it
  // belongs to no window, it has to be destroyed here at the end.
  const HMENU h_Bar =
    LoadMenuW(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), MAKEINTRESOURCEW(CT_LV_MainFrame::sn_Resource));
  ASSERT_NE(h_Bar, nullptr);
  // A std::function, because the lambda calls itself for each submenu. The map is made anew in
  // each call, so the same key may appear in different pop-ups; the bar's own entries are checked
  // as one level too.
  const std::function<void(HMENU, const std::string&)> fv_Check = [&](HMENU h_Menu, const std::string& o_Where) {
    std::map<char16_t, std::string> ao_Keys;
    for (int i = 0; i < GetMenuItemCount(h_Menu); ++i)
    {
      WCHAR au[128] = {};
      GetMenuStringW(h_Menu, static_cast<UINT>(i), au, 128, MF_BYPOSITION);
      const std::u16string o_Text(reinterpret_cast<const char16_t*>(au));
      const std::string o_Item = o_Where + "/" + CT_WinFile::so_ToUtf8(o_Text);
      // Comparing n + 1 with the size keeps the look at the next character in range, and an empty
      // text, such as a separator's, is passed over without the underflow that size() - 1 would
      // bring.
      for (size_t n = 0; n + 1 < o_Text.size(); ++n)
        if (o_Text[n] == u'&' && o_Text[n + 1] != u'&')
        {
          // Access keys ignore case, so "&Open" and "S&ort" would clash on O. On a clash emplace
          // keeps the first entry, and the failure message can name both items.
          const auto [it, b_New] = ao_Keys.emplace(CT_CharMappings::su_ToUpper(o_Text[n + 1]), o_Item);
          EXPECT_TRUE(b_New) << o_Item << " and " << it->second;
          break;
        }
      if (const HMENU h_Sub = GetSubMenu(h_Menu, i); h_Sub != nullptr)
        fv_Check(h_Sub, o_Item);
    }
  };
  fv_Check(h_Bar, "");
  DestroyMenu(h_Bar);
}

// The pane base: what its control says reaches the pane's listeners with the
// pane as speaker, clearing, and a creation that fails.
#include "GUI/Panes/LVWindow.h"
#include "GUI/Panes/TUList.h"
#include "GUI/Panes/tests/ShellWindowTestApp.h"

#include "Foundation/Interface/MultiFont/MultiFontControl.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/FontBackend.h"
#include "Platform/Basis/Locale/FontManager.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Messages.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives a pane and its control with window messages and direct calls, and checks what a listener
// on the pane hears and what state is left. CT_Ear stores each notification as an st_Heard, so a
// test can compare speaker, code and first argument in order of arrival. Font backend and error
// manager are shared by the whole process, so the fixture sets both before a test and puts them
// back after it. A test adds its ear only once the pane is created, which keeps notices from the
// creation out of the record.
struct st_Heard
{
  CT_Forum* pco_Speaker;
  unsigned n_Code;
  int64_t i_First;
};

class CT_Ear : public CT_Forum
{
public:
  // Only the first argument is kept: of the 7 and 8 spoken in the TU list test, the 7 ends up in
  // i_First.
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    ao_Heard.push_back({pco_Speaker, n_Code, o_Args.i_GetInteger(0)});
  }
  std::vector<st_Heard> ao_Heard;
};

class LVWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_ShellWindowTestApp();
    m_pco_Previous = CT_FontBackend::spco_SetBackend(&m_o_Backend);
    // An error left pending by an earlier test would otherwise fail the checks of b_IsPending.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(m_h_Top, nullptr);
  }
  void TearDown() override
  {
    DestroyWindow(m_h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
    // Runs before the backend is put back, so the unused fonts go while the fake backend is still
    // in force.
    CT_FontManager::sv_FreeUnused();
    CT_FontBackend::spco_SetBackend(m_pco_Previous);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  // A pane as the main window makes them, placed so that it can be seen.
  void v_Create(CT_LV_Window* pco_Pane)
  {
    pco_Pane->v_Create(m_h_Top, true, true, WS_BORDER, static_cast<COLORREF>(-1));
    // ASSERT_NE needs a function returning void, and on failure it leaves this helper only.
    ASSERT_NE(pco_Pane->pco_GetControl()->h_GetWindow(), nullptr);
    pco_Pane->v_SetWindowPos(10, 10, 200, 100, SWP_NOZORDER);
    // Lets the first layout finish here, so that its size notice is not counted by an ear added
    // later.
    CT_Win32TestApp::sv_PumpUntilIdle();
  }

  CT_MessageLog m_o_Log{u"QlxPaneTest"};
  CT_FakeFontBackend m_o_Backend;
  CT_FontBackend* m_pco_Previous = nullptr;
  HWND m_h_Top = nullptr;
};

TEST_F(LVWindowTest, WhatTheControlSaysIsSpokenAgainByThePane)
{
  CT_LV_Window o_Pane;
  v_Create(&o_Pane);
  CT_Ear o_Hub;
  // The hub listens to the pane and not to the control, so a notice arrives only if the pane
  // passes it on.
  o_Pane.vv_AddListener(&o_Hub);
  HWND h_Control = o_Pane.pco_GetControl()->h_GetWindow();

  // SendMessageW returns after the window procedure has run, so both notices are recorded without
  // pumping.
  SendMessageW(h_Control, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(h_Control, WM_CHAR, 'x', 0);
  ASSERT_EQ(o_Hub.ao_Heard.size(), 2u);
  EXPECT_EQ(o_Hub.ao_Heard[0].pco_Speaker, static_cast<CT_Forum*>(&o_Pane));
  EXPECT_EQ(o_Hub.ao_Heard[0].n_Code, CT_MultiFontControl::sn_NotifyKey);
  EXPECT_EQ(o_Hub.ao_Heard[0].i_First, VK_DOWN);
  EXPECT_EQ(o_Hub.ao_Heard[1].pco_Speaker, static_cast<CT_Forum*>(&o_Pane));
  EXPECT_EQ(o_Hub.ao_Heard[1].n_Code, CT_MultiFontControl::sn_NotifyChar);
  EXPECT_EQ(o_Hub.ao_Heard[1].i_First, 'x');
  // The size the layout gave the control went through too.
  o_Pane.v_SetWindowPos(10, 10, 150, 90, SWP_NOZORDER);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Going from 200 by 100 to 150 by 90 must add exactly one notice to the two above.
  ASSERT_EQ(o_Hub.ao_Heard.size(), 3u);
  EXPECT_EQ(o_Hub.ao_Heard[2].n_Code, CT_MultiFontControl::sn_NotifySize);
  EXPECT_EQ(o_Hub.ao_Heard[2].pco_Speaker, static_cast<CT_Forum*>(&o_Pane));
}

// A pane made with a TU list: the list's control is the pane's, and what the
// control says and what the list asks for reach the pane's listeners.
TEST_F(LVWindowTest, APaneWithATUListSpeaksForTheList)
{
  CT_LV_Window o_Pane;
  o_Pane.v_CreateWithTUList(m_h_Top, true, true, WS_BORDER, static_cast<COLORREF>(-1));
  ASSERT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  CT_TUList* pco_List = o_Pane.pco_GetTUList();
  ASSERT_NE(pco_List, nullptr);
  EXPECT_EQ(o_Pane.pco_GetControl(), pco_List->pco_GetControl());
  CT_Ear o_Hub;
  o_Pane.vv_AddListener(&o_Hub);
  SendMessageW(o_Pane.pco_GetControl()->h_GetWindow(), WM_CHAR, 'q', 0);
  // The first argument is null, yet the loop below expects the pane as speaker for this notice
  // too.
  pco_List->vv_Speak(nullptr, CT_TUList::sn_NotifyEditTU, 7u, 8u);
  ASSERT_EQ(o_Hub.ao_Heard.size(), 2u);
  EXPECT_EQ(o_Hub.ao_Heard[0].n_Code, CT_MultiFontControl::sn_NotifyChar);
  EXPECT_EQ(o_Hub.ao_Heard[0].i_First, 'q');
  EXPECT_EQ(o_Hub.ao_Heard[1].n_Code, CT_TUList::sn_NotifyEditTU);
  EXPECT_EQ(o_Hub.ao_Heard[1].i_First, 7);
  for (const st_Heard& ro : o_Hub.ao_Heard)
    EXPECT_EQ(ro.pco_Speaker, static_cast<CT_Forum*>(&o_Pane));
  o_Pane.vv_Clear();
  EXPECT_EQ(o_Pane.pco_GetControl()->n_GetFieldsUsed(), 0u);
}

// Two passes over one pane, first without fields and then with a text: clearing must repaint even
// when there is nothing to remove.
TEST_F(LVWindowTest, ClearingEmptiesAndRepaints)
{
  CT_LV_Window o_Pane;
  v_Create(&o_Pane);
  CT_Ear o_Hub;
  o_Pane.vv_AddListener(&o_Hub);
  CT_MultiFontControl* pco_Control = o_Pane.pco_GetControl();
  HWND h_Control = pco_Control->h_GetWindow();
  // Marks one pixel; if the colour is still there after the clear, the control was not repainted.
  const COLORREF n_Junk = RGB(12, 200, 34);

  for (bool b_Filled : {false, true})
  {
    SCOPED_TRACE(b_Filled ? "filled" : "empty");
    if (b_Filled)
    {
      const CT_UString o_Text(u"text");
      HDC h = pco_Control->h_GetDC();
      pco_Control->v_SetBold(true);
      pco_Control->pv_AddText(h, &o_Text, nullptr, nullptr, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                              false);
      pco_Control->v_ReleaseDC(h);
      // Without this check a text that was not added would turn the second pass into another empty
      // one.
      ASSERT_NE(pco_Control->n_GetFieldsUsed(), 0u);
    }
    HDC h_DC = GetDC(h_Control);
    SetPixel(h_DC, 3, 3, n_Junk);
    // GetPixel gives CLR_INVALID for a point outside the clipping region, so a hidden window fails
    // here and not at the repaint check.
    ASSERT_EQ(GetPixel(h_DC, 3, 3), n_Junk);
    o_Pane.vv_Clear();
    EXPECT_EQ(pco_Control->n_GetFieldsUsed(), 0u);
    // Nothing is pumped after vv_Clear, so the repaint has to happen within that call; a paint
    // left waiting in the queue would fail.
    EXPECT_NE(GetPixel(h_DC, 3, 3), n_Junk) << "not repainted";
    ReleaseDC(h_Control, h_DC);
  }
  EXPECT_TRUE(o_Hub.ao_Heard.empty());
  EXPECT_FALSE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST_F(LVWindowTest, AFailedCreationLeavesTheErrorPending)
{
  // A parent already destroyed when the pane is created makes the creation of the child window
  // fail.
  HWND h_Gone =
    CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(h_Gone);
  CT_LV_Window o_Pane;
  o_Pane.v_Create(h_Gone, true, true, WS_BORDER, static_cast<COLORREF>(-1));
  EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
  // The control object exists although its window does not, so a caller has to test h_GetWindow()
  // and not just the control pointer.
  ASSERT_NE(o_Pane.pco_GetControl(), nullptr);
  EXPECT_EQ(o_Pane.pco_GetControl()->h_GetWindow(), nullptr);
  EXPECT_EQ(o_Pane.pco_GetControl()->n_GetListenerCount(), 0u);
  // The pane stays usable: nothing to clear or place, nothing drawn.
  o_Pane.vv_Clear();
  o_Pane.v_SetWindowPos(0, 0, 10, 10, 0);
  // Clearing and placing must not wipe the error, or the caller of v_Create could no longer see
  // it.
  EXPECT_TRUE(CT_ErrorManager::spco_ErrorManager->b_IsPending());
}

TEST_F(LVWindowTest, TypeAndTM)
{
  CT_LV_Window o_Pane;
  EXPECT_NE(o_Pane.vpv_IsKindOf(CT_LV_Window::spcco_GetType()), nullptr);
  EXPECT_NE(CT_LV_Window::spcco_GetType()->pv_GetPrototype(), nullptr);
  EXPECT_EQ(o_Pane.pco_GetTM(), nullptr);
  // Until v_Create has run there is no control object, unlike after a failed creation, where only
  // its window is null.
  EXPECT_EQ(o_Pane.pco_GetControl(), nullptr);
  // Before creation every call is harmless.
  o_Pane.vv_Clear();
  o_Pane.v_SetWindowPos(0, 0, 10, 10, 0);
}
}  // namespace

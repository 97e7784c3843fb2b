// The subclassed push button: what it speaks for focus, keys and the mouse,
// in which order against the button's own procedure, and its end when the
// parent goes first.
#include "Foundation/Interface/Button.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Testing/TestInput.h"
#include "Platform/Win32/User/Input.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// What happened, in order: "speak <code> <value>" from the listener,
// "proc <message>" from the procedure below the button's subclass.
std::vector<std::string> sao_Events;
// The class procedure that sl_Probe replaced. The probe hands each message on through it, so the
// buttons still behave as ordinary ones.
WNDPROC spf_ButtonClassProc = nullptr;

// Logs only WM_KEYDOWN, the one message whose place against the listener's events is tested. The
// former procedure goes through CallWindowProcW because a procedure value got from Windows may be
// a handle rather than a plain function address.
LRESULT CALLBACK sl_Probe(HWND h, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_KEYDOWN)
    sao_Events.push_back("proc keydown " + std::to_string(w));
  return CallWindowProcW(spf_ButtonClassProc, h, n_Message, w, l);
}

class CT_Ear : public CT_Forum
{
public:
  // The argument order depends on the code: focus carries the window at 0 and gained (1) or lost
  // (0) at 1, while a key carries its key code at 0. Other codes are logged by number alone, their
  // arguments unread.
  void vv_Listen(CT_Forum* pco_Speaker, unsigned n_Code, CT_ArgList o_Args) override
  {
    pco_LastSpeaker = pco_Speaker;
    if (n_Code == CT_Button::sn_NotifyFocus)
    {
      sao_Events.push_back("speak 3000 " + std::to_string(o_Args.i_GetInteger(1)));
      // pv_GetPointer gives a pointer to const, so the const has to go before the cast to HWND.
      ah_FocusWindows.push_back(static_cast<HWND>(const_cast<void*>(o_Args.pv_GetPointer(0))));
    }
    else if (n_Code == CT_Button::sn_NotifyKey)
      sao_Events.push_back("speak 3001 " + std::to_string(o_Args.i_GetInteger(0)));
    else
      sao_Events.push_back("speak " + std::to_string(n_Code));
  }
  CT_Forum* pco_LastSpeaker = nullptr;
  std::vector<HWND> ah_FocusWindows;
};

class ButtonTest : public ::testing::Test
{
protected:
  // The order matters: the probe must be in the class before the buttons are made, and the class
  // must be put back before h_Any, the handle used to change it, is destroyed.
  void SetUp() override
  {
    ro_WindowTestApp();
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    sao_Events.clear();
    m_h_Top = CreateWindowExW(0, m_o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr,
                              nullptr, nullptr, nullptr);
    // The probe goes below the subclass: it becomes the class procedure the
    // buttons made now start with, and so the procedure CT_Button forwards to.
    QLX_RegisterControls();
    // A class value can only be changed through a window of that class, so this throwaway button
    // exists to give the handle.
    HWND h_Any = CreateWindowExW(0, WC_BUTTON, nullptr, WS_CHILD, 0, 0, 1, 1, m_h_Top, nullptr, nullptr, nullptr);
    // Only windows created afterwards start with the new procedure; h_Any keeps the one it was
    // made with. The call returns the procedure it replaced, which is what the probe needs.
    spf_ButtonClassProc =
      reinterpret_cast<WNDPROC>(SetClassLongPtrW(h_Any, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(&sl_Probe)));
    for (int n = 0; n < 2; ++n)
    {
      m_apo_Buttons[n] = std::make_unique<CT_Button>(HINSTANCE{});
      const CT_UString o_Text(n == 0 ? u"&Previous" : u"&Next");
      // The ids come out as 1002 and 1003, the left edges as 10 and 110. With a width of 90 the
      // buttons do not overlap, so a mouse position belongs to one of them.
      m_apo_Buttons[n]->v_Create(m_h_Top, &o_Text, 0, 10 + 100 * n, 10, 90, 24,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(1002 + n)));
      ASSERT_NE(m_apo_Buttons[n]->h_GetWindow(), nullptr) << CT_ErrorManager::spco_ErrorManager->n_GetErrorCode();
      m_apo_Buttons[n]->vv_AddListener(&m_o_Ear);
    }
    // The two buttons keep the probe they were made with. Were it left in the class, the next
    // SetUp would get sl_Probe back as the former procedure, and the probe would call itself
    // without end.
    SetClassLongPtrW(h_Any, GCLP_WNDPROC, reinterpret_cast<LONG_PTR>(spf_ButtonClassProc));
    DestroyWindow(h_Any);
    // Events from creating and showing the windows are drained first and then dropped, so each
    // test starts from an empty log.
    CT_Win32TestApp::sv_PumpUntilIdle();
    sao_Events.clear();
  }
  void TearDown() override
  {
    // The buttons go while their parent and m_o_Ear, whose address they were given, still exist.
    // After ParentDestroyedFirst the pointers are already empty and m_h_Top is null, so both steps
    // do nothing.
    for (auto& rpo : m_apo_Buttons)
      rpo.reset();
    if (m_h_Top)
      DestroyWindow(m_h_Top);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }

  CT_MessageLog m_o_Log;
  HWND m_h_Top = nullptr;
  std::unique_ptr<CT_Button> m_apo_Buttons[2];
  CT_Ear m_o_Ear;
};

TEST_F(ButtonTest, FocusSpeaksWithTheButton)
{
  m_apo_Buttons[0]->v_SetFocus();
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_TRUE(m_apo_Buttons[0]->b_HasFocus());
  m_apo_Buttons[1]->v_SetFocus();
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Three events for two calls: the first button gains the focus, then loses it, and only then
  // does the second gain it. The windows below follow the same order, so the loss is spoken with
  // the button that lost it.
  EXPECT_EQ(sao_Events, (std::vector<std::string>{"speak 3000 1", "speak 3000 0", "speak 3000 1"}));
  EXPECT_EQ(m_o_Ear.ah_FocusWindows,
            (std::vector<HWND>{m_apo_Buttons[0]->h_GetWindow(), m_apo_Buttons[0]->h_GetWindow(),
                               m_apo_Buttons[1]->h_GetWindow()}));
  EXPECT_EQ(m_o_Ear.pco_LastSpeaker, m_apo_Buttons[1].get());
  EXPECT_EQ(m_apo_Buttons[1]->h_GetChildID(), reinterpret_cast<HMENU>(1003));
}

TEST_F(ButtonTest, TabSpeaksBeforeTheButtonsOwnProcedure)
{
  m_apo_Buttons[0]->v_SetFocus();
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Taking the focus has itself spoken, so the log is emptied to leave the key's events at the
  // front.
  sao_Events.clear();
  CT_TestInput::sv_Key(Qt::Key_Tab);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Only the first two entries are fixed; anything the Tab sets off later may follow them.
  ASSERT_GE(sao_Events.size(), 2u);
  EXPECT_EQ(sao_Events[0], "speak 3001 " + std::to_string(VK_TAB));
  EXPECT_EQ(sao_Events[1], "proc keydown " + std::to_string(VK_TAB));
}

TEST_F(ButtonTest, MouseMoveAndStates)
{
  CT_TestInput::sv_MouseMove(m_apo_Buttons[0]->h_GetWindow(), 5, 5);
  CT_Win32TestApp::sv_PumpUntilIdle();
  // The code is neither focus nor key, so CT_Ear logs it without a value. One move must give
  // exactly one event.
  EXPECT_EQ(sao_Events, (std::vector<std::string>{"speak 3002"}));
  CT_Button& ro = *m_apo_Buttons[0];
  ro.v_Press();
  // BM_GETSTATE also reports such things as focus, so the pushed bit is masked out before the
  // comparison.
  EXPECT_EQ(SendMessageW(ro.h_GetWindow(), BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  ro.v_Release();
  EXPECT_EQ(SendMessageW(ro.h_GetWindow(), BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  ro.v_Enable(false);
  EXPECT_FALSE(ro.b_IsEnabled());
  ro.v_Enable(true);
  EXPECT_TRUE(ro.b_IsEnabled());
}

TEST_F(ButtonTest, ParentDestroyedFirst)
{
  m_apo_Buttons[0]->v_SetFocus();
  CT_Win32TestApp::sv_PumpUntilIdle();
  // Windows destroys the children along with the parent, while the two CT_Button objects live on
  // and must notice it.
  DestroyWindow(m_h_Top);
  // Cleared so that TearDown does not destroy the same window again.
  m_h_Top = nullptr;
  CT_Win32TestApp::sv_PumpUntilIdle();
  EXPECT_EQ(m_apo_Buttons[0]->h_GetWindow(), nullptr);
  EXPECT_EQ(m_apo_Buttons[1]->h_GetWindow(), nullptr);
  // The destructors run here with no window left, which is the case under test.
  m_apo_Buttons[0].reset();
  m_apo_Buttons[1].reset();
}
}  // namespace

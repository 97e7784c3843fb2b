// The error reporter on a real status strip: what it shows reaches field 1.
#include "GUI/Shell/LVError.h"
#include "GUI/Window/StatusStrip.h"

#include "Foundation/Interface/tests/ShownText.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Win32/Testing/TestApp.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The plain text a field shows.
std::u16string so_Shown(const CT_MessageField& ro)
{
  return so_ShownText(ro.rcco_GetView());
}

TEST(StatusStrip, AnErrorShownReachesTheFirstFieldOfTheStrip)
{
  // The one application of the process, kept for its life.
  static CT_Win32TestApp* const spco_App = new CT_Win32TestApp;
  // The pointer is not used again; what the test needs is that the application object has been
  // constructed before the first window.
  static_cast<void>(spco_App);
  CT_MessageLog o_Log;
  HWND h_Top = CreateWindowExW(0, o_Log.qcuz_GetClass(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 600, 100, nullptr,
                               nullptr, nullptr, nullptr);
  {
    // The inner block ends the reporter, the adapter and the strip, in that order, before the
    // parent window is destroyed below. Each of them points to the next, so the declarations must
    // stay in this order.
    CT_MessageWindow o_Strip(HINSTANCE{});
    o_Strip.v_Create(h_Top, 0, 60, 600);
    o_Strip.v_AddMessageField(1, 0, 0, true);
    o_Strip.v_AddMessageField(2, 61, 0, false);
    o_Strip.v_AddMessageField(3, 80, 0, false);
    // The strip knows its own height, so the window is sized to it here; SWP_NOZORDER makes the
    // null insert-after argument irrelevant.
    SetWindowPos(o_Strip.h_GetWindow(), nullptr, 0, 60, 600, static_cast<int>(o_Strip.n_GetHeight()), SWP_NOZORDER);
    CT_LV_StatusStrip o_Line(&o_Strip);
    CT_LV_Error o_Reporter(&o_Line);

    CT_ErrorManager* pco_Errors = CT_ErrorManager::spco_ErrorManager;
    pco_Errors->v_ClearError();
    // The map function supplies the shell's wording for an error number. The previous one is kept
    // because the error manager is shared by the whole process.
    const auto pf_Previous = pco_Errors->v_SetMapFunction(&sb_LV_MapErrorMessage);
    // The text given here must not reach the field: the check below expects the mapped message for
    // 29000 instead.
    pco_Errors->v_SetError(29000, u"no conversation");
    o_Reporter.v_ShowError();
    // Messages still queued are handled before the field is read.
    CT_Win32TestApp::sv_PumpUntilIdle();

    const CT_MessageField& ro_Field = *o_Strip.pcco_GetField(1);
    EXPECT_EQ(so_Shown(ro_Field), u"Couldn't initiate DDE link to Glossaria. Probably not running.");
    EXPECT_TRUE(ro_Field.b_IsErrorHeld());
    EXPECT_EQ(ro_Field.n_GetRemaining(), CT_MessageWindow::sn_Held);
    EXPECT_EQ(so_Shown(*o_Strip.pcco_GetField(2)), u"");

    // The strip holds the error against an ordinary message; a clear ends it.
    o_Line.vv_Message(1, CT_UString(u"ordinary"), CT_LV_StatusLine::es_ModeNormal, 0);
    EXPECT_EQ(so_Shown(ro_Field), u"Couldn't initiate DDE link to Glossaria. Probably not running.");
    o_Reporter.v_ClearMessage();
    EXPECT_EQ(so_Shown(ro_Field), u"");
    EXPECT_FALSE(ro_Field.b_IsErrorHeld());

    // Put back so that tests running later in the process do not inherit the shell's mapping or
    // this error.
    pco_Errors->v_SetMapFunction(pf_Previous);
    pco_Errors->v_ClearError();
  }
  DestroyWindow(h_Top);
  CT_Win32TestApp::sv_PumpUntilIdle();
}
}  // namespace

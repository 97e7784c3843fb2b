// Shared by the tests of the TM options sheet and the concordance options:
// the user settings on a private store in the registry, an error reporter
// without a status line (it keeps the last text it would show), the clock
// at 2024-03-05 14:30:00 local time, and a runner that drives the sheet
// from inside its own loop, page by page, through the window layer.
#pragma once

#include "Dialogs/SheetTMOptions.h"
#include "Dialogs/tests/EditTUTestSupport.h"
#include "Dialogs/tests/FileDialogAnswer.h"
#include "Foundation/Interface/tests/ShownText.h"

#include "GUI/Shell/LVError.h"
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Shell/LVSettings.h"

#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Time/Time.h"
#include "Platform/Win32/Dialog/PropertySheet.h"
#include "Platform/Win32/Testing/DialogDriver.h"
#include "Platform/Win32/User/Input.h"

#include <QTimer>

#include <functional>
#include <map>
#include <string>

// Runs a function from inside whatever modal loop runs next: a message
// posted to a hidden window of the test, which that loop dispatches.
inline std::function<void()>& rf_PendingScript()
{
  static std::function<void()> sf;
  return sf;
}
inline LRESULT CALLBACK si_ScriptProc(HWND h, UINT n_Message, WPARAM w, LPARAM l)
{
  if (n_Message == WM_APP + 77)
  {
    std::function<void()> f = std::move(rf_PendingScript());
    rf_PendingScript() = nullptr;
    if (f)
      f();
    return 0;
  }
  return DefWindowProcW(h, n_Message, w, l);
}
inline void sv_RunInNextLoop(std::function<void()> f)
{
  static HWND sh_Runner = [] {
    WNDCLASSW so{};
    so.lpfnWndProc = &si_ScriptProc;
    so.lpszClassName = reinterpret_cast<const WCHAR*>(u"QlxTMOptionsScript");
    RegisterClassW(&so);
    return CreateWindowExW(0, so.lpszClassName, nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }();
  rf_PendingScript() = std::move(f);
  PostMessageW(sh_Runner, WM_APP + 77, 0, 0);
}

// The text of the strip's field 1.
inline std::u16string so_Strip(const CT_Dialog& ro)
{
  return so_ShownText(ro.pco_GetMessageWindow()->pcco_GetField(1)->rcco_GetView());
}

// The registry's store folder ("": the user's own), SettingsStoreFolder.cpp.
void sv_SetSettingsStoreFolder(const std::string& o_Folder);

class TMOptionsTest : public DialogsTMTest
{
protected:
  void SetUp() override
  {
    DialogsTMTest::SetUp();
    sv_SetSettingsStoreFolder(m_o_Folder);
    m_n_Locale = CT_LocaleInfo::sn_GetUserDefaultLCID();
    CT_LocaleInfo::sb_SetUserDefaultLCID(0x0409);
    CT_Time o_Moment(0);
    o_Moment.b_SetFields({2024, 3, 5, 14, 30, 0, 0});
    m_o_Clock.v_SetUniversalMilliseconds(CT_Time::si_ToUniversal(o_Moment.n_GetTime()) * 1000);
    m_po_Settings = std::make_unique<CT_LV_Settings>(CT_LV_Settings::es_Defaults);
    m_po_Error = std::make_unique<CT_LV_Error>(static_cast<CT_LV_StatusLine*>(nullptr));
    CT_LV_Globals::spco_GetGlobals()->v_Set(m_po_Settings.get(), nullptr, nullptr, nullptr, m_po_Error.get(), nullptr,
                                            nullptr, nullptr);
  }
  void TearDown() override
  {
    CT_LV_Globals::spco_GetGlobals()->v_Set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_po_Error.reset();
    m_po_Settings.reset();
    CT_LocaleInfo::sb_SetUserDefaultLCID(m_n_Locale);
    sv_SetSettingsStoreFolder("");
    DialogsTMTest::TearDown();
  }

  // Every setting as text, by "section\key".
  std::map<std::string, std::u16string> ao_Settings() const
  {
    std::map<std::string, std::u16string> ao;
    for (const CT_LV_Settings::st_Line& so : m_po_Settings->ao_Describe())
      ao[so.o_Section + "\\" + so.o_Key] = so.o_Value;
    return ao;
  }

  // The sheet, run modally over no window with the TM (null: none); the
  // script runs inside its loop and presses OK or Cancel itself (Cancel
  // when it does not). The sheet's result.
  using f_SheetScript = std::function<void(HWND h_Sheet, CT_SheetTMOptions& ro_Sheet)>;
  INT_PTR i_RunSheet(CT_TranslationMemory* pco_TM, const f_SheetScript& f_Script)
  {
    CT_SheetTMOptions o_Sheet(CT_SheetTMOptions::sn_Caption, nullptr, 0);
    o_Sheet.v_SetTM(pco_TM);
    sv_RunInNextLoop([&] {
      const HWND h_Sheet = o_Sheet.m_hWnd;
      f_Script(h_Sheet, o_Sheet);
      if (IsWindow(h_Sheet) && IsWindowVisible(h_Sheet))
        SendMessageW(h_Sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    return o_Sheet.DoModal();
  }

  // Shows the page (0 General .. 4 Tools) and answers its window.
  static HWND sh_ShowPage(HWND h_Sheet, int i_Page)
  {
    SendMessageW(h_Sheet, PSM_SETCURSEL, static_cast<WPARAM>(i_Page), 0);
    CT_Win32TestApp::sv_PumpUntilIdle();
    return reinterpret_cast<HWND>(SendMessageW(h_Sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
  }
  static void sv_Press(HWND h_Sheet, WPARAM n_Button)
  {
    SendMessageW(h_Sheet, PSM_PRESSBUTTON, n_Button, 0);
    CT_Win32TestApp::sv_PumpUntilIdle();
  }

  // Control helpers on a page or dialog window.
  static void sv_SetText(HWND h, int i_Id, std::u16string_view o_Text)
  {
    const std::u16string o(o_Text);
    SetDlgItemTextW(h, i_Id, reinterpret_cast<const WCHAR*>(o.c_str()));
  }
  static std::u16string so_Text(HWND h, int i_Id)
  {
    WCHAR au[300] = {};
    GetDlgItemTextW(h, i_Id, au, 300);
    return std::u16string(reinterpret_cast<const char16_t*>(au));
  }
  static void sv_Click(HWND h, int i_Id) { sb_PressControl(h, i_Id); }
  static bool sb_Checked(HWND h, int i_Id) { return IsDlgButtonChecked(h, i_Id) == BST_CHECKED; }
  static bool sb_Enabled(HWND h, int i_Id) { return IsWindowEnabled(GetDlgItem(h, i_Id)) != 0; }
  // The focus leaves the control for another one of the window.
  static void sv_Leave(HWND h, int i_Id, int i_Other)
  {
    SetFocus(GetDlgItem(h, i_Id));
    SetFocus(GetDlgItem(h, i_Other));
  }
  // A trackbar's scroll message to its parent, as the trackbar sends it.
  static void sv_Scroll(HWND h, int i_Trackbar, unsigned n_Code)
  {
    SendMessageW(h, WM_HSCROLL, MAKEWPARAM(n_Code, 0), reinterpret_cast<LPARAM>(GetDlgItem(h, i_Trackbar)));
  }
  // The WM_COMMAND a control would send its parent.
  static void sv_Notify(HWND h, int i_Id, unsigned n_Code)
  {
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(i_Id, n_Code), reinterpret_cast<LPARAM>(GetDlgItem(h, i_Id)));
  }
  static std::vector<std::u16string> sao_Items(HWND h, int i_Combo)
  {
    std::vector<std::u16string> ao;
    const LRESULT n = SendDlgItemMessageW(h, i_Combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
    {
      WCHAR au[100] = {};
      SendDlgItemMessageW(h, i_Combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(au));
      ao.emplace_back(reinterpret_cast<const char16_t*>(au));
    }
    return ao;
  }

  std::unique_ptr<CT_LV_Settings> m_po_Settings;
  std::unique_ptr<CT_LV_Error> m_po_Error;
  unsigned m_n_Locale = 0x0409;
};

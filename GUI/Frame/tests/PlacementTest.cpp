// Where the program's dialogs appear at the first start, when the main
// window is small and near the screen's top left corner: each lies wholly
// on the screen, whatever its height. The same test runs on the tests'
// 1024 x 768 screen and, in an entry of its own, on a 1280 x 1024 one
// (QUELIX_TEST_SCREEN).
#include "GUI/Frame/tests/FrameTestSupport.h"

#include "Dialogs/SheetTMOptions.h"
#include "GUI/Shell/LVGlobals.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Win32/Dialog/Dialog.h"
#include "Platform/Win32/Resource.h"
#include "Platform/Win32/User/SystemTables.h"

#include <QTimer>

#include <string>
#include <vector>

namespace
{
// A dialog template's name: a number, or a text when the number is 0.
struct st_Template
{
  WORD n_Id;
  std::u16string o_Name;
  const WCHAR* qcuz_Get() const
  {
    return n_Id != 0 ? MAKEINTRESOURCEW(n_Id) : reinterpret_cast<const WCHAR*>(o_Name.c_str());
  }
  std::string o_Shown() const { return n_Id != 0 ? std::to_string(n_Id) : CT_WinFile::so_ToUtf8(o_Name); }
};

BOOL sb_Collect(HMODULE, const WCHAR*, WCHAR* qu_Name, LONG_PTR n_Param)
{
  auto* pao = reinterpret_cast<std::vector<st_Template>*>(n_Param);
  if (IS_INTRESOURCE(qu_Name))
    pao->push_back({static_cast<WORD>(reinterpret_cast<uintptr_t>(qu_Name)), {}});
  else
    pao->push_back({0, std::u16string(reinterpret_cast<const char16_t*>(qu_Name))});
  return TRUE;
}

INT_PTR si_Plain(HWND, UINT, WPARAM, LPARAM)
{
  return FALSE;
}

void sv_ExpectOnTheScreen(HWND h_Window, const std::string& o_What)
{
  RECT so{};
  GetWindowRect(h_Window, &so);
  EXPECT_GE(so.left, 0) << o_What;
  EXPECT_GE(so.top, 0) << o_What;
  EXPECT_LE(so.right, GetSystemMetrics(SM_CXSCREEN)) << o_What;
  EXPECT_LE(so.bottom, GetSystemMetrics(SM_CYSCREEN)) << o_What;
}
}  // namespace

class DialogPlacementTest : public FrameFixture
{
};

TEST_F(DialogPlacementTest, EveryDialogAtTheFirstStartLiesWhollyOnTheScreen)
{
  ASSERT_TRUE(b_MakeFrame());
  // The first start's main window: lower than most dialogs.
  RECT so_Main{};
  GetWindowRect(m_h_Frame, &so_Main);
  ASSERT_LT(so_Main.bottom - so_Main.top, 300);
  const HINSTANCE h_Module = CT_LV_Globals::spco_GetGlobals()->h_GetInstanceHandle();
  std::vector<st_Template> ao_Templates;
  EnumResourceNamesW(h_Module, RT_DIALOG, &sb_Collect, reinterpret_cast<LONG_PTR>(&ao_Templates));
  ASSERT_GT(ao_Templates.size(), 30u);
  unsigned n_TopLevel = 0;
  for (const st_Template& rso : ao_Templates)
  {
    const HWND h_Dialog = CreateDialogParamW(h_Module, rso.qcuz_Get(), m_h_Frame, &si_Plain, 0);
    ASSERT_NE(h_Dialog, nullptr) << rso.o_Shown();
    // Pages and other child templates stand in their parent.
    if ((GetWindowLongPtrW(h_Dialog, GWL_STYLE) & WS_CHILD) == 0)
    {
      ++n_TopLevel;
      sv_ExpectOnTheScreen(h_Dialog, "template " + rso.o_Shown());
    }
    DestroyWindow(h_Dialog);
  }
  EXPECT_GT(n_TopLevel, 20u);

  // The sheets are made of their pages: the TM options sheet.
  bool b_Seen = false;
  QTimer::singleShot(0, [&] {
    const HWND h_Sheet = GetActiveWindow();
    b_Seen = h_Sheet != m_h_Frame;
    sv_ExpectOnTheScreen(h_Sheet, "the TM options sheet");
    PostMessageW(h_Sheet, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(b_RunTMOptions(m_h_Frame, nullptr));
  EXPECT_TRUE(b_Seen);
}

// The dialog base under the framework: a CDialog and a property page on
// CT_FrameworkDialog get the strip, the numeric fields, the slider and the
// default font, while OK and Cancel stay the framework's. Each test runs its
// checks from inside the dialog's loop (a script run at a message the dialog
// posts itself, which reaches the dialog base's vb_OtherMessage).
#include "Foundation/Interface/FrameworkDialog.h"
#include "Foundation/Interface/tests/ShownText.h"
#include "Foundation/Interface/tests/WindowTestApp.h"

#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/MFC/PropertySheet.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/Testing/PressControl.h"
#include "Platform/Win32/User/ScrollBar.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr int si_Number = 100, si_SliderEdit = 101, si_Trackbar = 102, si_Other = 3;
constexpr UINT sn_DialogTemplate = 4100, sn_PageTemplate = 4101;
constexpr UINT sn_RunScript = WM_APP + 18;

void sv_SetText(HWND h_Dialog, int i_Id, const char16_t* qcuz_Text)
{
  SetDlgItemTextW(h_Dialog, i_Id, reinterpret_cast<const WCHAR*>(qcuz_Text));
}

std::u16string so_Text(HWND h_Dialog, int i_Id)
{
  WCHAR au[64] = {};
  GetDlgItemTextW(h_Dialog, i_Id, au, 64);
  return std::u16string(reinterpret_cast<const char16_t*>(au));
}

// The text of the strip's field 1.
std::u16string so_Shown(const CT_Dialog& ro)
{
  return so_ShownText(ro.pco_GetMessageWindow()->pcco_GetField(1)->rcco_GetView());
}

// The handlers a framework dialog of the program overrides: a slider built
// after the framework's initialisation, its messages passed on, and the
// script run at the posted message.
template <class TBase>
class CT_Scripted : public CT_FrameworkDialog<TBase>
{
public:
  using f_Script = std::function<void(CT_Scripted&)>;
  template <class... A>
  CT_Scripted(f_Script f, int b_WithMessageWindow, A&&... ao_Args)
    : CT_FrameworkDialog<TBase>(b_WithMessageWindow, std::forward<A>(ao_Args)...), m_f_Script(std::move(f))
  {
  }

  BOOL OnInitDialog() override
  {
    const BOOL b = CT_FrameworkDialog<TBase>::OnInitDialog();
    if (GetDlgItem(this->m_hWnd, si_Trackbar) != nullptr)
    {
      m_po_Slider = std::make_unique<CT_SliderEditBox>(this, si_SliderEdit, si_Trackbar, 35, 30, 100);
      m_po_Slider->v_InitDialog();
    }
    PostMessageW(this->m_hWnd, sn_RunScript, 0, 0);
    return b;
  }
  void OnOK() override
  {
    m_b_FrameworkOk = true;
    TBase::OnOK();
  }
  int vb_Command(unsigned n_Id, unsigned n_Code, HWND h) override
  {
    if (m_po_Slider && static_cast<int>(n_Id) == si_SliderEdit)
    {
      m_po_Slider->v_Command(n_Code);
      return 1;
    }
    return CT_Dialog::vb_Command(n_Id, n_Code, h);
  }
  int vb_Scroll(unsigned n_Code, unsigned n_Position, HWND h) override
  {
    if (!m_po_Slider || h != m_po_Slider->h_GetWindow())
      return 0;
    m_po_Slider->v_Scroll(n_Code, n_Position);
    return 1;
  }
  int vb_OtherMessage(UINT n_Message, WPARAM w, LPARAM l) override
  {
    if (n_Message != sn_RunScript)
      return CT_Dialog::vb_OtherMessage(n_Message, w, l);
    m_f_Script(*this);
    return 1;
  }

  f_Script m_f_Script;
  std::unique_ptr<CT_SliderEditBox> m_po_Slider;
  bool m_b_FrameworkOk = false;
};

class FrameworkDialogTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ro_WindowTestApp();
    AfxSetResourceHandle(nullptr);
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
  }
  void TearDown() override { CT_Win32TestApp::sv_PumpUntilIdle(); }
};

TEST_F(FrameworkDialogTest, ADialogHasTheServicesAndKeepsTheFrameworksOk)
{
  bool b_Ran = false;
  CT_Scripted<CDialog> o_Dialog(
    [&](CT_Scripted<CDialog>& ro) {
      b_Ran = true;
      const HWND h = ro.m_hWnd;
      EXPECT_EQ(ro.h_GetWindow(), h);
      EXPECT_EQ(ro.h_GetParent(), GetParent(h));
      // Every control has the system's default font.
      EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageW(h, si_Number, WM_GETFONT, 0, 0)),
                static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
      // The strip lies along the bottom, and stays there when the dialog grows.
      ASSERT_NE(ro.pco_GetMessageWindow(), nullptr);
      const HWND h_Strip = ro.pco_GetMessageWindow()->h_GetWindow();
      auto i_StripGap = [&] {
        RECT so_Client{}, so_Strip{};
        GetClientRect(h, &so_Client);
        GetWindowRect(h_Strip, &so_Strip);
        POINT so_Bottom{0, so_Strip.bottom};
        ScreenToClient(h, &so_Bottom);
        return so_Client.bottom - so_Bottom.y;
      };
      EXPECT_EQ(i_StripGap(), 0);
      RECT so_Window{};
      GetWindowRect(h, &so_Window);
      SetWindowPos(h, nullptr, 0, 0, so_Window.right - so_Window.left + 40, so_Window.bottom - so_Window.top + 60,
                   SWP_NOMOVE | SWP_NOZORDER);
      EXPECT_EQ(i_StripGap(), 0);

      // EN_CHANGE of a numeric field reaches the dialog base through the maps.
      ro.v_RegisterNumericEditField(si_Number, 1, 50, 7, 0);
      sv_SetText(h, si_Number, u"abc");
      EXPECT_EQ(so_Shown(ro), u"Value is not numeric.");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDOK)));
      sv_SetText(h, si_Number, u"51");
      EXPECT_EQ(so_Shown(ro), u"Invalid value. Select a value in the range of 1 and 50.");
      sv_SetText(h, si_Number, u"12");
      EXPECT_EQ(so_Shown(ro), u"");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDOK)));
      EXPECT_EQ(ro.n_GetValue(si_Number), 12u);

      // The trackbar's scrolling reaches the slider, which moves the edit.
      ASSERT_NE(ro.m_po_Slider, nullptr);
      SendMessageW(h, WM_HSCROLL, MAKEWPARAM(SB_PAGEUP, 0), reinterpret_cast<LPARAM>(ro.m_po_Slider->h_GetWindow()));
      EXPECT_EQ(ro.m_po_Slider->i_GetValue(), 30);
      EXPECT_EQ(so_Text(h, si_SliderEdit), u"30");

      // OK is the framework's: OnOK ends the dialog with IDOK (the dialog
      // base alone would end it with 0).
      sb_PressControl(h, IDOK);
    },
    1, sn_DialogTemplate);
  EXPECT_EQ(o_Dialog.DoModal(), IDOK);
  EXPECT_TRUE(b_Ran);
  EXPECT_TRUE(o_Dialog.m_b_FrameworkOk);
  // The window is gone; its late messages find no attached dialog.
  EXPECT_EQ(o_Dialog.m_hWnd, nullptr);
}

TEST_F(FrameworkDialogTest, APropertyPageHasNoStripButGuardsItsButton)
{
  bool b_Ran = false;
  CT_Scripted<CPropertyPage> o_Page(
    [&](CT_Scripted<CPropertyPage>& ro) {
      b_Ran = true;
      const HWND h = ro.m_hWnd;
      EXPECT_EQ(ro.h_GetWindow(), h);
      EXPECT_EQ(ro.pco_GetMessageWindow(), nullptr);
      EXPECT_EQ(ro.m_po_Slider, nullptr);
      ro.v_RegisterNumericEditField(si_Number, 1, 50, 7, si_Other);
      EXPECT_EQ(so_Text(h, si_Number), u"7");
      sv_SetText(h, si_Number, u"99");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, si_Other)));
      sv_SetText(h, si_Number, u"9");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, si_Other)));
      SendMessageW(GetParent(h), PSM_PRESSBUTTON, PSBTN_OK, 0);
    },
    0, sn_PageTemplate);
  CPropertySheet o_Sheet(u"Options");
  o_Sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  o_Sheet.AddPage(&o_Page);
  EXPECT_EQ(o_Sheet.DoModal(), IDOK);
  EXPECT_TRUE(b_Ran);
  EXPECT_EQ(o_Page.n_GetValue(si_Number), 9u);
}
}  // namespace

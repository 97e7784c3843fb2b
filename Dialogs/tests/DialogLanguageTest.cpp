// The dialog language: the lines sorted, the position handed back, the
// preselection, and OK without a line.
#include "Dialogs/DialogLanguage.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"
#include "Platform/Win32/Testing/TestInput.h"

#include <gtest/gtest.h>

namespace
{
using D = CT_DlgSessionSettings;

class DialogLanguageTest : public TMOptionsTest
{
protected:
  // Runs the dialog over the lines with the preselection; the script runs
  // in its loop and ends it (Cancel when it does not).
  INT_PTR i_Run(const std::vector<CT_UString>& ao_Lines, unsigned n_Preselected,
                const std::function<void(HWND)>& f_Script)
  {
    D o_Dialog(nullptr);
    o_Dialog.v_SetLines(&ao_Lines);
    o_Dialog.v_SetSelection(n_Preselected);
    sv_RunInNextLoop([&] {
      const HWND h = o_Dialog.m_hWnd;
      f_Script(h);
      if (IsWindow(h) && IsWindowVisible(h))
        sb_PressControl(h, IDCANCEL);
    });
    const INT_PTR i = o_Dialog.DoModal();
    m_n_Chosen = o_Dialog.n_GetSelection();
    return i;
  }
  static LRESULT si_Selected(HWND h) { return SendDlgItemMessageW(h, D::si_List, CB_GETCURSEL, 0, 0); }

  const std::vector<CT_UString> m_ao_Lines{CT_UString(u"Français"), CT_UString(u"English"), CT_UString(u"Deutsch")};
  unsigned m_n_Chosen = 0;
};

TEST_F(DialogLanguageTest, TheLinesAreSortedAndOkHandsBackTheLinesOwnPosition)
{
  const INT_PTR i = i_Run(m_ao_Lines, 2, [](HWND h) {
    EXPECT_EQ(sao_Items(h, D::si_List), (std::vector<std::u16string>{u"Deutsch", u"English", u"Français"}));
    EXPECT_EQ(si_Selected(h), 1);  // "English", position 2
    SendDlgItemMessageW(h, D::si_List, CB_SETCURSEL, 2, 0);
    sv_Notify(h, D::si_List, CBN_SELCHANGE);
    sv_Click(h, IDOK);
  });
  EXPECT_EQ(i, IDOK);
  EXPECT_EQ(m_n_Chosen, 1u);
}

// A position that names no line preselects nothing and leaves OK disabled
// until a line is chosen; Cancel keeps the position given.
TEST_F(DialogLanguageTest, WithoutASelectedLineOkIsDisabled)
{
  EXPECT_EQ(i_Run(m_ao_Lines, 3,
                  [](HWND h) {
                    EXPECT_EQ(si_Selected(h), 0);  // "Deutsch", position 3
                    EXPECT_TRUE(sb_Enabled(h, IDOK));
                  }),
            IDCANCEL);
  EXPECT_EQ(m_n_Chosen, 3u);

  EXPECT_EQ(i_Run(m_ao_Lines, 7,
                  [](HWND h) {
                    EXPECT_EQ(si_Selected(h), CB_ERR);
                    EXPECT_FALSE(sb_Enabled(h, IDOK));
                    SendDlgItemMessageW(h, D::si_List, CB_SETCURSEL, 0, 0);
                    sv_Notify(h, D::si_List, CBN_SELCHANGE);
                    EXPECT_TRUE(sb_Enabled(h, IDOK));
                  }),
            IDCANCEL);

  EXPECT_EQ(i_Run({}, 1,
                  [](HWND h) {
                    EXPECT_FALSE(sb_Enabled(h, IDOK));
                    // A click on the grey OK does nothing.
                    CT_TestInput::sv_ClickControl(h, IDOK);
                    CT_Win32TestApp::sv_PumpUntilIdle();
                    EXPECT_TRUE(IsWindowVisible(h));
                  }),
            IDCANCEL);
  EXPECT_EQ(m_n_Chosen, 1u);
}
}  // namespace

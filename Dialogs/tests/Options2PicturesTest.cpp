// The pictures of the concordance, text colours, term recognition options
// and dialog language dialogs against their goldens, and their layouts.
#include "Dialogs/Concordance.h"
#include "Dialogs/DialogLanguage.h"
#include "Dialogs/TermOptions.h"
#include "Dialogs/TextColors.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include "GUI/Shell/TMSet.h"

#include <gtest/gtest.h>

namespace
{
using Options2PicturesTest = TMOptionsTest;

// Runs the dialog, checks its layout and compares it with the golden.
template <class D, class... A>
void sv_Picture(const char* qccz_Name, const std::function<void(CT_Scripted<D>&)>& f_Prepare, A&&... args)
{
  CT_Scripted<D> o_Dialog(
    [&](CT_Scripted<D>& ro) {
      // A null argument for f_Prepare becomes an empty std::function, which throws when called, so
      // the pictures of an untouched dialog skip this step.
      if (f_Prepare)
        f_Prepare(ro);
      // Without a focused control, no caret or focus mark can get into the picture. The pump then
      // handles what the preparation and the focus change have queued, before the layout and the
      // pixels are read.
      SetFocus(nullptr);
      CT_Win32TestApp::sv_PumpUntilIdle();
      sv_CheckLayout(ro.h_GetWindow(), qccz_Name);
      sv_CompareWithGolden(ro.h_GetWindow(), qccz_Name);
    },
    std::forward<A>(args)...);
  o_Dialog.b_Dialog();
}

TEST_F(Options2PicturesTest, TheConcordanceDialog)
{
  CT_TMSet o_Set;
  m_po_Settings->v_AddConcordanceString(CT_UString(u"pump delivers water"));
  sv_Picture<CT_DialogConcordance>("concordance", nullptr, nullptr, nullptr, &o_Set, m_po_Settings.get());
}

TEST_F(Options2PicturesTest, TheTextColoursDialogBeforeAndAfterTheSuggestion)
{
  sv_Picture<CT_DialogColors>("text-colours", nullptr, nullptr, nullptr, m_po_Settings.get());
  // This second dialog is built afresh, and its button is pressed before the focus is cleared and
  // the picture taken.
  sv_Picture<CT_DialogColors>(
    "text-colours-suggestion", [](CT_Scripted<CT_DialogColors>& ro) { ro.b_Press(CT_DialogColors::sn_Suggestion); },
    nullptr, nullptr, m_po_Settings.get());
}

TEST_F(Options2PicturesTest, TheTermRecognitionOptions)
{
  sv_Picture<CT_DialogTermOptions>("term-options", nullptr, nullptr, nullptr, m_po_Settings.get());
}

TEST_F(Options2PicturesTest, TheDialogLanguage)
{
  // The dialog gets the address of this vector, so it is declared first and outlives the dialog.
  const std::vector<CT_UString> ao_Lines{CT_UString(u"Français"), CT_UString(u"English"), CT_UString(u"Deutsch")};
  CT_DlgSessionSettings o_Dialog(nullptr);
  o_Dialog.v_SetLines(&ao_Lines);
  o_Dialog.v_SetSelection(2);
  // DoModal blocks, so the checks are queued before it and run inside its loop. The window handle
  // is read there because the window does not exist earlier, and the IDCANCEL press at the end
  // lets DoModal return.
  sv_RunInNextLoop([&] {
    const HWND h = o_Dialog.m_hWnd;
    SetFocus(nullptr);
    CT_Win32TestApp::sv_PumpUntilIdle();
    sv_CheckLayout(h, "dialog-language");
    sv_CompareWithGolden(h, "dialog-language");
    sb_PressControl(h, IDCANCEL);
  });
  EXPECT_EQ(o_Dialog.DoModal(), IDCANCEL);
}
}  // namespace

// The pictures of the TM options sheet (a picture per page, the frame with
// its five tabs around it) and of the concordance options dialog, against
// their goldens, and their layouts.
#include "Dialogs/ConcordanceOptions.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using TMOptionsPicturesTest = TMOptionsTest;

TEST_F(TMOptionsPicturesTest, EveryPageMatchesItsGoldenAndKeepsItsControlsApart)
{
  const char* const aqccz_Pages[] = {"tm-options-general", "tm-options-penalties", "tm-options-substitutions",
                                     "tm-options-concordance", "tm-options-tools"};
  // The default settings files lie beside the program: fixed paths instead.
  m_po_Settings->o_HTMLSettingsFile = u"/opt/quelix/HTML4.ini";
  m_po_Settings->o_SGMLSettingsFile = u"/opt/quelix/SGML.ini";
  i_RunSheet(nullptr, [&](HWND h_Sheet, CT_SheetTMOptions&) {
    for (int i = 0; i < 5; ++i)
    {
      const HWND h_Page = sh_ShowPage(h_Sheet, i);
      SetFocus(nullptr);
      CT_Win32TestApp::sv_PumpUntilIdle();
      sv_CheckLayout(h_Page, aqccz_Pages[i]);
      sv_CompareWithGolden(h_Sheet, aqccz_Pages[i]);
    }
    sv_Press(h_Sheet, PSBTN_CANCEL);
  });
}

TEST_F(TMOptionsPicturesTest, TheConcordanceOptionsMatchTheirGoldenAndKeepTheirControlsApart)
{
  CT_Scripted<CT_DialogConcordanceOptions> o_Dialog(
    [](CT_Scripted<CT_DialogConcordanceOptions>& ro) {
      SetFocus(nullptr);
      CT_Win32TestApp::sv_PumpUntilIdle();
      sv_CheckLayout(ro.h_GetWindow(), "concordance-options");
      sv_CompareWithGolden(ro.h_GetWindow(), "concordance-options");
    },
    nullptr, nullptr, m_po_Settings.get());
  o_Dialog.b_Dialog();
}
}  // namespace

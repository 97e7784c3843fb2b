// The pictures of the TM options sheet (a picture per page, the frame with
// its five tabs around it) and of the concordance options dialog, against
// their goldens; and their layouts: every control inside the client area,
// no two overlapping but group boxes.
#include "Dialogs/ConcordanceOptions.h"
#include "Dialogs/tests/GoldenSupport.h"
#include "Dialogs/tests/TMOptionsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct st_Child
{
  HWND h;
  RECT so;  // in the parent's client coordinates
  bool b_GroupBox;
};

// The direct children of a window that are shown.
std::vector<st_Child> sao_Children(HWND h_Parent)
{
  // The first entry carries the parent into the callback.
  std::vector<st_Child> ao{{h_Parent, {}, false}};
  EnumChildWindows(
    h_Parent,
    [](HWND h, LPARAM l) -> BOOL {
      auto* pao = reinterpret_cast<std::vector<st_Child>*>(l);
      const HWND h_Owner = pao->front().h;
      if (GetParent(h) != h_Owner || !IsWindowVisible(h))
        return TRUE;
      st_Child so{h, {}, false};
      GetWindowRect(h, &so.so);
      MapWindowPoints(nullptr, h_Owner, reinterpret_cast<POINT*>(&so.so), 2);
      WCHAR au[32] = {};
      GetClassNameW(h, au, 32);
      std::u16string o_Class(reinterpret_cast<const char16_t*>(au));
      for (char16_t& u : o_Class)
        u = u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u;
      so.b_GroupBox = o_Class == u"BUTTON" &&
                      (GetWindowLongPtrW(h, GWL_STYLE) & 0xF) == BS_GROUPBOX;
      pao->push_back(so);
      return TRUE;
    },
    reinterpret_cast<LPARAM>(&ao));
  ao.erase(ao.begin());
  return ao;
}

void sv_CheckLayout(HWND h_Window, const char* qccz_Name)
{
  SCOPED_TRACE(qccz_Name);
  RECT so_Client{};
  GetClientRect(h_Window, &so_Client);
  const std::vector<st_Child> ao = sao_Children(h_Window);
  ASSERT_FALSE(ao.empty());
  for (size_t i = 0; i < ao.size(); ++i)
  {
    const RECT& a = ao[i].so;
    const int i_Id = GetDlgCtrlID(ao[i].h);
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= so_Client.right && a.bottom <= so_Client.bottom)
      << "control " << i_Id << " leaves the client area";
    for (size_t j = i + 1; j < ao.size(); ++j)
    {
      if (ao[i].b_GroupBox || ao[j].b_GroupBox)
        continue;
      const RECT& b = ao[j].so;
      const bool b_Overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      EXPECT_FALSE(b_Overlap) << "controls " << i_Id << " and " << GetDlgCtrlID(ao[j].h) << " overlap";
    }
  }
}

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

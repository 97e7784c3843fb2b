// Golden pictures of the dialogs: a dialog drawn headless at 96 dpi with the
// pinned fonts, frame included, against the committed picture, by the one
// rule of picture tests (Platform/Win32/Testing/GoldenImage.h).
// QUELIX_UPDATE_GOLDEN=1 writes the picture instead (look at it before
// committing it).
#pragma once

#include "Platform/Win32/Testing/GoldenTest.h"
#include "Platform/Win32/Testing/SampleDialog.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"
#include "Dialogs/SegmentFont.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

inline void sv_CompareWithGolden(HWND h_Dialog, const std::string& o_Name)
{
  sb_ExpectMatchesGolden(CT_SampleDialog::so_Grab(h_Dialog),
                         std::string(QUELIX_SOURCE_DIR) + "/Dialogs/tests/golden/" + o_Name + ".png");
}

// The fields show their segments in the TM's display font of the source
// (i_Source 1) or the target language (the font handle the fields hold,
// which a picture alone cannot tell from a look-alike).
inline void sv_ExpectSegmentFont(HWND h_Dialog, const CT_TranslationMemory* pcco_TM, int i_Source,
                                 std::initializer_list<unsigned> an_Fields)
{
  const CT_HiredFont po_Font(pcco_TM->pco_HireFont(i_Source));
  for (const unsigned n_Id : an_Fields)
    EXPECT_EQ(SendMessageW(GetDlgItem(h_Dialog, static_cast<int>(n_Id)), WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(po_Font->pv_GetHandle()))
      << "field " << n_Id;
}

// A dialog's layout: every shown control inside the client area, no two
// overlapping but group boxes.
struct st_Child
{
  HWND h;
  RECT so;  // in the parent's client coordinates
  bool b_GroupBox;
};

// The direct children of a window that are shown.
inline std::vector<st_Child> sao_Children(HWND h_Parent)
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
      so.b_GroupBox = o_Class == u"BUTTON" && (GetWindowLongPtrW(h, GWL_STYLE) & 0xF) == BS_GROUPBOX;
      pao->push_back(so);
      return TRUE;
    },
    reinterpret_cast<LPARAM>(&ao));
  ao.erase(ao.begin());
  return ao;
}

inline void sv_CheckLayout(HWND h_Window, const char* qccz_Name)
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

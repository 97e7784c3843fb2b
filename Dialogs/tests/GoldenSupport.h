// Golden pictures of the dialogs: a dialog drawn headless at 96 dpi with the
// pinned fonts, frame included, against the committed picture. Anti-aliased
// glyph edges may differ slightly between font-library builds, so a pixel
// counts as different only when a colour channel is off by more than 48,
// and up to 0.5% of the pixels may differ. QUELIX_UPDATE_GOLDEN=1 writes
// the picture instead (look at it before committing it); a failure leaves
// NAME.actual.png in the test output folder (Platform/Win32/Testing/
// GoldenOutput.h), which the message names.
#pragma once

#include "Platform/Win32/Testing/GoldenOutput.h"
#include "Platform/Win32/Testing/SampleDialog.h"
#include "Platform/Win32/Controls/Controls.h"
#include "Platform/Win32/User/Window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline void sv_CompareWithGolden(HWND h_Dialog, const std::string& o_Name)
{
  const std::string o_Golden = std::string(QUELIX_SOURCE_DIR) + "/Dialogs/tests/golden/" + o_Name + ".png";
  const QImage o_Picture = CT_SampleDialog::so_Grab(h_Dialog).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(o_Picture.isNull());
  const char* qccz_Update = std::getenv("QUELIX_UPDATE_GOLDEN");
  if (qccz_Update != nullptr && std::strcmp(qccz_Update, "1") == 0)
  {
    ASSERT_TRUE(o_Picture.save(QString::fromStdString(o_Golden), "PNG")) << o_Golden;
    return;
  }
  const QImage o_Expected = QImage(QString::fromStdString(o_Golden)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(o_Expected.isNull()) << o_Golden;
  ASSERT_EQ(o_Picture.size(), o_Expected.size()) << o_Name;
  long n_Differing = 0;
  for (int y = 0; y < o_Picture.height(); ++y)
    for (int x = 0; x < o_Picture.width(); ++x)
    {
      const QRgb n_A = o_Picture.pixel(x, y), n_B = o_Expected.pixel(x, y);
      if (std::abs(qRed(n_A) - qRed(n_B)) > 48 || std::abs(qGreen(n_A) - qGreen(n_B)) > 48 ||
          std::abs(qBlue(n_A) - qBlue(n_B)) > 48)
        ++n_Differing;
    }
  const long n_Allowed = static_cast<long>(o_Picture.width()) * o_Picture.height() / 200;
  const std::string o_Actual = so_TestOutputPath(o_Name + ".actual.png");
  if (n_Differing > n_Allowed)
    o_Picture.save(QString::fromStdString(o_Actual), "PNG");
  EXPECT_LE(n_Differing, n_Allowed) << o_Name << ": " << n_Differing << " pixels differ; see " << o_Actual;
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
      so.b_GroupBox = o_Class == u"BUTTON" &&
                      (GetWindowLongPtrW(h, GWL_STYLE) & 0xF) == BS_GROUPBOX;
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

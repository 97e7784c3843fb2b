/*
 * Checks how resources are found, listed and loaded, using the ones compiled into the program
 * together with a small table of damaged ones. The fixture registers that table before a test and
 * removes it afterwards, so look-ups run over both sources. Failures are judged by the return
 * value and the last error, which tells a missing type, a missing name and unusable data apart.
 */
#include "Platform/Basis/Services/Resources.h"
#include "Platform/Win32/GDI/Gdi.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/Resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Resources whose bytes are damaged, registered with this program beside
// those compiled from ResourceTest.rc.
const unsigned char sacb_CutMenu[] = {'Q', 'R', 4, 1, 2, 0, 0x10, 0};
const unsigned char sacb_BadBitmap[] = {'Q', 'R', 2, 1, 'B', 'M', 0, 0, 0};
// The first number is the resource type, 4 for RT_MENU and 2 for RT_BITMAP. The sizes come from
// the arrays, so the bytes can change without touching the entries.
const st_ResourceEntry sao_Damaged[] = {{4, 0, "CUT", sacb_CutMenu, sizeof sacb_CutMenu, 0x0409},
                                        {2, 0, "BAD", sacb_BadBitmap, sizeof sacb_BadBitmap, 0x0409}};
// The 2 is the number of entries above and must change with them. The table is registered by
// address, so it has static lifetime and outlasts the fixtures.
const st_ResourceTable so_Damaged = {sao_Damaged, 2, "damaged"};

struct Win32Resources : ::testing::Test
{
  Win32Resources() { CT_Resources::sv_RegisterTable(&so_Damaged); }
  ~Win32Resources() override { CT_Resources::sv_UnregisterTable(&so_Damaged); }
};
}  // namespace

TEST_F(Win32Resources, FindLoadAndRefuse)
{
  // The resource is named IDB_RED; finding it in small letters shows that names are compared
  // without regard to case.
  const HRSRC h = FindResourceW(nullptr, u"idb_red", RT_BITMAP);
  ASSERT_NE(h, nullptr);
  const auto* qcb = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, h)));
  ASSERT_NE(qcb, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(qcb), 4), std::string("QR\2\1"));
  EXPECT_GT(SizeofResource(nullptr, h), 8u);

  // IDB_RE is only the beginning of an existing name and must not match. The menu \"cut\" does
  // exist, so its error speaks of the data and not of the name.
  struct st_Case
  {
    const WCHAR* qcuz_Name;
    const WCHAR* qcuz_Type;
    DWORD n_Error;
  } ao_Cases[] = {
    {MAKEINTRESOURCEW(301), RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
    {u"IDB_RE", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
    {MAKEINTRESOURCEW(1), RT_ICON, ERROR_RESOURCE_TYPE_NOT_FOUND},
    {MAKEINTRESOURCEW(1), u"CUSTOM", ERROR_RESOURCE_TYPE_NOT_FOUND},
    {u"cut", RT_MENU, ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const st_Case& o : ao_Cases)
  {
    // Cleared so that an error left by the previous case cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(nullptr, o.qcuz_Name, o.qcuz_Type), nullptr);
    EXPECT_EQ(GetLastError(), o.n_Error);
  }
  EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MENU), nullptr);
}

TEST_F(Win32Resources, EnumeratesNames)
{
  std::vector<std::u16string> ao_Names;
  // The lambda captures nothing, so it can serve as a plain callback; the vector travels through
  // the LONG_PTR parameter.
  const auto pfn = [](HMODULE, const WCHAR*, WCHAR* quz_Name, LONG_PTR n_Param) -> BOOL {
    auto& ro = *reinterpret_cast<std::vector<std::u16string>*>(n_Param);
    // A numbered resource passes its number in place of a pointer, so it must not be read as text.
    // 300 becomes \"#300\".
    if (IS_INTRESOURCE(quz_Name))
    {
      const std::string o_Number = "#" + std::to_string(reinterpret_cast<uintptr_t>(quz_Name));
      ro.emplace_back(o_Number.begin(), o_Number.end());
    }
    else
      ro.emplace_back(quz_Name);
    // Returning FALSE would stop the listing after this name.
    return TRUE;
  };
  EXPECT_TRUE(EnumResourceNamesW(nullptr, RT_BITMAP, pfn, reinterpret_cast<LONG_PTR>(&ao_Names)));
  // The compiled resources come first, then the registered table. BAD is listed although its
  // picture cannot be loaded.
  EXPECT_EQ(ao_Names, (std::vector<std::u16string>{u"IDB_RED", u"#300", u"BAD"}));
  SetLastError(0);
  EXPECT_FALSE(EnumResourceNamesW(nullptr, RT_ICON, pfn, reinterpret_cast<LONG_PTR>(&ao_Names)));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST_F(Win32Resources, ListsTheLanguagesOfOneName)
{
  std::vector<WORD> an_Languages;
  const auto pfn = [](HMODULE, const WCHAR*, const WCHAR*, WORD n_Language, LONG_PTR n_Param) -> BOOL {
    reinterpret_cast<std::vector<WORD>*>(n_Param)->push_back(n_Language);
    return TRUE;
  };
  const LONG_PTR n_Out = reinterpret_cast<LONG_PTR>(&an_Languages);
  EXPECT_TRUE(EnumResourceLanguagesW(nullptr, RT_MENU, MAKEINTRESOURCEW(1), pfn, n_Out));
  EXPECT_EQ(an_Languages, (std::vector<WORD>{0x0409, 0x0407, 0x040C}));
  // The callback only appends, so the languages of the menu must be removed first.
  an_Languages.clear();
  EXPECT_TRUE(EnumResourceLanguagesW(nullptr, RT_BITMAP, u"idb_red", pfn, n_Out));
  EXPECT_EQ(an_Languages, (std::vector<WORD>{0x0409}));
  SetLastError(0);
  // Menus exist but none is numbered 2, so the name is missing; for icons below the type itself
  // is.
  EXPECT_FALSE(EnumResourceLanguagesW(nullptr, RT_MENU, MAKEINTRESOURCEW(2), pfn, n_Out));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_FALSE(EnumResourceLanguagesW(nullptr, RT_ICON, MAKEINTRESOURCEW(1), pfn, n_Out));
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // The look-up by name keeps taking the first language.
  const HMENU h_Menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(1));
  ASSERT_NE(h_Menu, nullptr);
  WCHAR auz_Text[32] = {};
  GetMenuStringW(h_Menu, 0, auz_Text, 32, MF_BYPOSITION);
  EXPECT_EQ(std::u16string(auz_Text), u"&File");
  // The menu is attached to no window, so the test has to destroy it.
  DestroyMenu(h_Menu);
}

TEST_F(Win32Resources, LoadBitmapDecodesThePicture)
{
  const HBITMAP h_Bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(300));
  ASSERT_NE(h_Bitmap, nullptr);
  BITMAP so{};
  ASSERT_NE(GetObjectW(h_Bitmap, sizeof so, &so), 0);
  EXPECT_EQ(so.bmWidth, 2);
  EXPECT_EQ(so.bmHeight, 2);
  // A loaded bitmap belongs to the caller.
  EXPECT_TRUE(DeleteObject(h_Bitmap));
  // A picture whose signature is right but whose body is not is refused.
  SetLastError(0);
  EXPECT_EQ(LoadBitmapW(nullptr, u"BAD"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
}

/*
 * Looks up resources built into the program or into a loaded module, decodes their bytes and
 * compares the outcome with known values. A lookup by module, kind and name yields an entry with a
 * byte pointer and a size, which go to the reader for that kind; a reader returns 0 once it has
 * filled its structure. Null as the module means the program itself. The last test sets a language
 * module that changes how later lookups are answered, so it has to withdraw it before unloading
 * the module.
 */
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Services/ResourceFormat.h"
#include "Platform/Basis/Services/Resources.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace
{
// Puts a number where lookups take a name: 128 becomes a pointer with address 128, so numbered and
// named resources share one parameter. The result is a tag and must not be dereferenced.
const char16_t* qcuz_Number(uintptr_t n)
{
  return reinterpret_cast<const char16_t*>(n);
}

// Copies an entry's bytes. Null gives an empty vector, so a failed lookup shows up as a mismatch
// in the comparison instead of a crash.
std::vector<unsigned char> ao_Bytes(const st_ResourceEntry* pso)
{
  return pso == nullptr ? std::vector<unsigned char>()
                        : std::vector<unsigned char>(pso->qcb_Bytes, pso->qcb_Bytes + pso->n_Size);
}
}  // namespace

// ResourcesTest.rc, compiled into this program, read back kind by kind.
TEST(Resources, CompiledTextReadsBack)
{
  uint32_t n_Error = 0;
  // The lower-case name has to find the entry that the enumeration reports as IDD_ABOUT, so names
  // compare without regard to case.
  const st_ResourceEntry* pso = CT_Resources::spso_Find(nullptr, sn_ResourceDialog, u"idd_about", &n_Error);
  ASSERT_NE(pso, nullptr);
  st_ResourceDialog o_Dialog;
  ASSERT_EQ(n_ReadResourceDialog(pso->qcb_Bytes, pso->n_Size, &o_Dialog), 0u);
  EXPECT_EQ(o_Dialog.n_Style, 0x80C80000u);
  EXPECT_EQ(o_Dialog.n_X, 10);
  EXPECT_EQ(o_Dialog.n_Y, -5);
  EXPECT_EQ(o_Dialog.n_Cx, 200);
  EXPECT_EQ(o_Dialog.o_Caption, u"About Übersetzer");
  EXPECT_EQ(o_Dialog.n_FontPoints, 8);
  EXPECT_EQ(o_Dialog.o_Face, u"DejaVu Sans");
  ASSERT_EQ(o_Dialog.ao_Controls.size(), 3u);
  EXPECT_EQ(o_Dialog.ao_Controls[0].o_Class, u"BUTTON");
  EXPECT_EQ(o_Dialog.ao_Controls[0].n_Id, 1);
  EXPECT_EQ(o_Dialog.ao_Controls[0].n_Style, 0x50010001u);
  EXPECT_EQ(o_Dialog.ao_Controls[0].n_Cy, 14);
  // The id comes back unsigned: 65535, not -1.
  EXPECT_EQ(o_Dialog.ao_Controls[1].n_Id, 0xFFFF);
  EXPECT_EQ(o_Dialog.ao_Controls[2].o_Text, u"");

  // The menu's bytes are the layout exactly.
  pso = CT_Resources::spso_Find(nullptr, sn_ResourceMenu, u"IDR_Main", &n_Error);
  // Numbers are 16 bits, low byte first: 0x01, 0xE1 is 0xE101, or 57601. After a four-byte header
  // and the item count, each item holds flags, command, text length in UTF-16 units and the text
  // without a terminator. Flag 0x10 marks a pop-up, whose own item count and items follow its
  // text, so "&File" has length 5 and then the count 3.
  const std::vector<unsigned char> acb_Menu = {
    'Q',  'R', 4,    1,    1,    0,                                                      // one item
    0x10, 0,   0,    0,    5,    0, '&',  0,    'F', 0, 'i', 0, 'l', 0, 'e', 0, 3,   0,  // "&File", three items
    0,    0,   0x01, 0xE1, 15,   0, '&',  0,    'O', 0, 'p', 0, 'e', 0, 'n', 0, '.', 0,
    '.',  0,   '.',  0,    '\t', 0, 'C',  0,    't', 0, 'r', 0, 'l', 0, '+', 0, 'O', 0,  // 57601
    0,    8,   0,    0,    0,    0,                                                      // separator
    0x10, 0,   0,    0,    7,    0, '&',  0,    'R', 0, 'e', 0, 'c', 0, 'e', 0, 'n', 0,
    't',  0,   1,    0,    0x09, 0, 0x10, 0xE1, 1,   0, '1', 0};  // 57616 grayed, checked
  EXPECT_EQ(ao_Bytes(pso), acb_Menu);
  std::vector<st_ResourceMenuItem> ao_Menu;
  // Reads the literal bytes, not the entry's, so this check does not depend on the lookup above.
  ASSERT_EQ(n_ReadResourceMenu(acb_Menu.data(), acb_Menu.size(), &ao_Menu), 0u);
  ASSERT_EQ(ao_Menu.size(), 1u);
  // The third item under "&File" is the "&Recent" pop-up; its single item carries flags 0x09, both
  // bits at once.
  EXPECT_EQ(ao_Menu[0].ao_Items[2].ao_Items[0].n_Flags, sn_MenuGrayed | sn_MenuChecked);

  pso = CT_Resources::spso_Find(nullptr, sn_ResourceAccelerators, u"IDR_MAIN", &n_Error);
  ASSERT_NE(pso, nullptr);
  std::vector<st_ResourceAccelerator> ao_Accel;
  ASSERT_EQ(n_ReadResourceAccelerators(pso->qcb_Bytes, pso->n_Size, &ao_Accel), 0u);
  ASSERT_EQ(ao_Accel.size(), 4u);
  const auto o_Accel = [](const st_ResourceAccelerator& o) { return std::tuple(o.n_Flags, o.n_Key, o.n_Command); };
  EXPECT_EQ(o_Accel(ao_Accel[0]),
            std::tuple(uint8_t{sn_AccelVirtKey | sn_AccelControl}, uint16_t{'O'}, uint16_t{57601}));
  // Without the virtual-key flag the key is a character, here '?'. This entry and the last one
  // both carry 57670, so two keys may lead to one command.
  EXPECT_EQ(o_Accel(ao_Accel[1]), std::tuple(uint8_t{0}, uint16_t{'?'}, uint16_t{57670}));
  EXPECT_EQ(o_Accel(ao_Accel[2]),
            std::tuple(uint8_t{sn_AccelVirtKey | sn_AccelShift | sn_AccelAlt}, uint16_t{0x79}, uint16_t{100}));
  EXPECT_EQ(o_Accel(ao_Accel[3]),
            std::tuple(uint8_t{sn_AccelVirtKey | sn_AccelShift}, uint16_t{0x70}, uint16_t{57670}));

  pso = CT_Resources::spso_Find(nullptr, sn_ResourceCursor, u"IDC_SPLIT", &n_Error);
  ASSERT_NE(pso, nullptr);
  st_ResourcePicture o_Picture;
  ASSERT_EQ(n_ReadResourcePicture(sn_ResourceCursor, pso->qcb_Bytes, pso->n_Size, &o_Picture), 0u);
  EXPECT_EQ(o_Picture.n_HotX, 1);
  EXPECT_EQ(o_Picture.n_HotY, 0);
  EXPECT_EQ(o_Picture.qcb_File[1], 'P');
  // Numbers belong to a kind: 128 is found as an icon here, while LookUpFaults expects no bitmap
  // of that number.
  EXPECT_NE(CT_Resources::spso_Find(nullptr, sn_ResourceIcon, qcuz_Number(128), &n_Error), nullptr);
  EXPECT_NE(CT_Resources::spso_Find(nullptr, sn_ResourceBitmap, u"idb_logo", &n_Error), nullptr);
}

TEST(Resources, LookUpFaults)
{
  // One lookup that has to fail, with the error it has to leave. A kind that exists but lacks the
  // name gives the name error; an absent kind or a null name gives the kind error. ABOUTX and ABOU
  // are one character longer and shorter than an existing name, which catches a comparison of
  // prefixes.
  struct st_Case
  {
    uint16_t n_Kind;
    const char16_t* qcuz_Name;
    uint32_t n_Error;
  } ao_Cases[] = {
    {sn_ResourceDialog, qcuz_Number(102), sn_ResourceNameNotFound},
    {sn_ResourceDialog, u"IDD_ABOUTX", sn_ResourceNameNotFound},
    {sn_ResourceDialog, u"IDD_ABOU", sn_ResourceNameNotFound},
    {sn_ResourceMenu, qcuz_Number(101), sn_ResourceNameNotFound},  // a number of another kind
    {sn_ResourceBitmap, qcuz_Number(128), sn_ResourceNameNotFound},
    {7, qcuz_Number(1), sn_ResourceKindNotFound},
    {sn_ResourceDialog, nullptr, sn_ResourceKindNotFound},
  };
  for (const st_Case& o : ao_Cases)
  {
    // Starts at 0 for each case, so a code left by the previous case cannot pass for this one's.
    uint32_t n_Error = 0;
    EXPECT_EQ(CT_Resources::spso_Find(nullptr, o.n_Kind, o.qcuz_Name, &n_Error), nullptr);
    EXPECT_EQ(n_Error, o.n_Error) << o.n_Kind;
  }
}

TEST(Resources, EnumeratesNamesOfAKind)
{
  std::vector<std::string> ao_Names;
  EXPECT_TRUE(CT_Resources::sb_EnumNames(nullptr, sn_ResourceDialog, [&](const st_ResourceEntry& o) {
    // An entry has either a text name or, when that is null, a number, written here as "#101".
    ao_Names.push_back(o.qccz_Name != nullptr ? o.qccz_Name : "#" + std::to_string(o.n_Id));
    return true;
  }));
  // The order of the entries is part of the expectation.
  EXPECT_EQ(ao_Names, (std::vector<std::string>{"IDD_ABOUT", "#101"}));
  EXPECT_FALSE(CT_Resources::sb_EnumNames(nullptr, 7, [](const st_ResourceEntry&) { return true; }));
}

// Every prefix of a valid resource, and each byte changed, is read without
// passing the end; the prefixes and the damaging changes answer 1812.
TEST(Resources, DamagedBytesAreRefused)
{
  for (uint16_t n_Kind : {sn_ResourceDialog, sn_ResourceMenu, sn_ResourceAccelerators, sn_ResourceCursor})
  {
    // Keeps the address of the first entry and ends the enumeration by returning false. This
    // relies on entries that outlive the callback.
    const st_ResourceEntry* pso = nullptr;
    CT_Resources::sb_EnumNames(nullptr, n_Kind, [&](const st_ResourceEntry& o) {
      pso = &o;
      return false;
    });
    ASSERT_NE(pso, nullptr);
    const std::vector<unsigned char> acb = ao_Bytes(pso);
    const size_t n_Minimum = n_Kind == sn_ResourceCursor ? 10 : acb.size();  // a picture's tail is not checked
    // At n = 0 the vector is empty and its data() may be null, so the check has to judge by size
    // before it reads.
    for (size_t n = 0; n < n_Minimum; ++n)
    {
      // A copy of exactly n bytes, so the sanitizer sees any read past them.
      const std::vector<unsigned char> acb_Prefix(acb.begin(), acb.begin() + static_cast<ptrdiff_t>(n));
      EXPECT_EQ(n_CheckResource(n_Kind, acb_Prefix.data(), acb_Prefix.size()), sn_ResourceDataNotFound)
        << n_Kind << " cut at " << n;
    }
    // One byte too many is refused as well, since the content must end exactly at the given size;
    // a cursor accepts it as part of its unchecked tail.
    std::vector<unsigned char> acb_Longer = acb;
    acb_Longer.push_back(0);
    EXPECT_EQ(n_CheckResource(n_Kind, acb_Longer.data(), acb_Longer.size()),
              n_Kind == sn_ResourceCursor ? 0u : sn_ResourceDataNotFound);
    // The answer is ignored because a changed byte, such as a letter in a text, can still leave a
    // valid resource; what counts is that reading stays in bounds. XOR with a nonzero value makes
    // every byte really differ.
    for (size_t i = 0; i < acb.size(); ++i)
    {
      std::vector<unsigned char> acb_Changed = acb;
      acb_Changed[i] ^= 0xA5;
      n_CheckResource(n_Kind, acb_Changed.data(), acb_Changed.size());
    }
    // Another kind's header is refused.
    EXPECT_EQ(n_CheckResource(n_Kind == sn_ResourceMenu ? sn_ResourceDialog : sn_ResourceMenu, acb.data(), acb.size()),
              sn_ResourceDataNotFound);
  }
  // Lists nest eight deep (the menu's own list and seven pop-ups), no deeper.
  std::vector<unsigned char> acb_Deep = {'Q', 'R', 4, 1};
  // Each round adds a list of one item, a pop-up with no text, and the next round's leading 1 is
  // that pop-up's item count. Nine rounds and the closing count 0 make ten nested lists.
  for (int i = 0; i < 9; ++i)
    acb_Deep.insert(acb_Deep.end(), {1, 0, 0x10, 0, 0, 0, 0, 0});
  acb_Deep.insert(acb_Deep.end(), {0, 0});
  EXPECT_EQ(n_CheckResource(sn_ResourceMenu, acb_Deep.data(), acb_Deep.size()), sn_ResourceDataNotFound);
  // Drops two rounds of eight bytes right after the header, leaving seven pop-ups and so eight
  // lists, the last one empty.
  acb_Deep.erase(acb_Deep.begin() + 4, acb_Deep.begin() + 20);
  EXPECT_EQ(n_CheckResource(sn_ResourceMenu, acb_Deep.data(), acb_Deep.size()), 0u);
}

// A dialog-language module brings its own resources while it is open, under
// the same names as the program's.
TEST(Resources, ModuleResourcesComeAndGoWithTheModule)
{
  void* pv_Module = dlopen(QLX_TEST_STRING_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pv_Module, nullptr) << dlerror();
  const HINSTANCE h_Module = CT_LoadString::sh_GetModuleOfHandle(pv_Module);
  uint32_t n_Error = 0;
  const st_ResourceEntry* pso = CT_Resources::spso_Find(h_Module, sn_ResourceMenu, u"IDR_MAIN", &n_Error);
  ASSERT_NE(pso, nullptr);
  std::vector<st_ResourceMenuItem> ao_Menu;
  ASSERT_EQ(n_ReadResourceMenu(pso->qcb_Bytes, pso->n_Size, &ao_Menu), 0u);
  ASSERT_EQ(ao_Menu.size(), 1u);
  EXPECT_EQ(ao_Menu[0].o_Text, u"&Datei");
  // Until the module is set as the language module, a lookup in it does not fall back to the
  // program, although the program has this dialog.
  EXPECT_EQ(CT_Resources::spso_Find(h_Module, sn_ResourceDialog, u"IDD_ABOUT", &n_Error), nullptr);
  EXPECT_EQ(n_Error, sn_ResourceKindNotFound);

  // As the dialog-language module in force it stands in for the program:
  // what it lacks is the program's, what it has stays its own; texts alike.
  CT_LoadString::sv_SetLanguageModule(h_Module);
  const st_ResourceEntry* pso_Dialog = CT_Resources::spso_Find(h_Module, sn_ResourceDialog, u"IDD_ABOUT", &n_Error);
  EXPECT_EQ(pso_Dialog, CT_Resources::spso_Find(nullptr, sn_ResourceDialog, u"IDD_ABOUT", &n_Error));
  EXPECT_NE(pso_Dialog, nullptr);
  EXPECT_EQ(CT_Resources::spso_Find(h_Module, sn_ResourceMenu, u"IDR_MAIN", &n_Error), pso);
  // Cleared because the earlier miss left the kind error here. Now the name error is due: the
  // search goes on to the program, which has dialogs but none of this name.
  n_Error = 0;
  EXPECT_EQ(CT_Resources::spso_Find(h_Module, sn_ResourceDialog, u"IDD_NOWHERE", &n_Error), nullptr);
  EXPECT_EQ(n_Error, sn_ResourceNameNotFound);
  EXPECT_NE(std::u16string(CT_LoadString::sqcuz_FindString(h_Module, 4059)).find(u"wirklich"), std::u16string::npos);
  // The same address shows that the module lends out the program's text; the next check rules out
  // two nulls comparing equal.
  EXPECT_EQ(CT_LoadString::sqcuz_FindString(h_Module, 100), CT_LoadString::sqcuz_FindString(nullptr, 100));
  EXPECT_NE(CT_LoadString::sqcuz_FindString(h_Module, 100), nullptr);
  // Enumerations see the module alone.
  size_t n_Dialogs = 0;
  CT_Resources::sb_EnumNames(h_Module, sn_ResourceDialog, [&](const st_ResourceEntry&) { return ++n_Dialogs, true; });
  EXPECT_EQ(n_Dialogs, 0u);
  // Withdrawn before dlclose, so the setting does not outlive the module. The fallback ends at
  // once: the dialog and text 100 are missing from the module again.
  CT_LoadString::sv_SetLanguageModule(nullptr);
  EXPECT_EQ(CT_Resources::spso_Find(h_Module, sn_ResourceDialog, u"IDD_ABOUT", &n_Error), nullptr);
  EXPECT_EQ(CT_LoadString::sqcuz_FindString(h_Module, 100), nullptr);
  ASSERT_EQ(dlclose(pv_Module), 0);
  // The handle now serves as a mere key for a module that is gone; its entries must have left with
  // it, while the program's menu of the same name stays.
  EXPECT_EQ(CT_Resources::spso_Find(h_Module, sn_ResourceMenu, u"IDR_MAIN", &n_Error), nullptr);
  EXPECT_EQ(n_Error, sn_ResourceKindNotFound);
  EXPECT_NE(CT_Resources::spso_Find(nullptr, sn_ResourceMenu, u"IDR_MAIN", &n_Error), nullptr);
}

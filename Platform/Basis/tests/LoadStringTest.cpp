/*
 * Checks that texts are found by module and id, in a table each module carries itself. The helper
 * so_Load performs the plain loads, and the same lookup is then tested with formatting, for 8-bit
 * and 16-bit output, and for a module opened and closed at run time. A lookup that finds nothing
 * must clear the output instead of leaving the old text.
 */
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/Basis/Strings/String.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
// Starts with a text in the output, so a load that merely leaves the string alone cannot pass for
// an empty result.
std::u16string so_Load(HINSTANCE h_Module, unsigned n_Id)
{
  CT_UString o_Out(u"previous text");
  CT_LoadString::sv_LoadString(&o_Out, h_Module, n_Id);
  return std::u16string(o_Out.o_GetText());
}

// Finds the program through the address of a function linked into it, which gives a handle to
// compare with sh_GetProgramModule.
HINSTANCE sh_Program()
{
  return CT_LoadString::sh_GetModuleOfAddress(reinterpret_cast<const void*>(&so_Load));
}
}  // namespace

TEST(LoadString, TextsComeFromTheModulesTable)
{
  using namespace std::string_literals;
  const HINSTANCE h_Program = sh_Program();
  ASSERT_NE(h_Program, nullptr);
  EXPECT_EQ(CT_LoadString::sh_GetProgramModule(), h_Program);
  struct st_Case
  {
    // The text of 6101 has a NUL inside, so its literal needs the s suffix: without it the string
    // would end at the NUL and the comparison would miss the rest.
    unsigned n_Id;
    std::u16string o_Text;
  } ao_Cases[] = {
    {100, u"OLE initialisation failed.  Make sure that the OLE libraries are the correct version."},
    {4185, u"About to reorganise  %d records. This might take a while.\nDo you want to continue?"},
    {6099, u"Could not load Term Recognition Server.\nMake sure that Quorvane.exe and Quorvane.tlb are installed in "
           u"the same directory as Quelix.exe."},
    {6100, u"Tab\there, quote \" and backslash \\, trailing blanks  "},
    {6101, u"Grüße, 日本, \U0001F600 and a NUL\0inside"s},
    {65535, u"the last id"},
    // Missing ids and an empty text all give an empty text, replacing what was there.
    {6102, u""},
    {101, u""},
    {0, u""},
  };
  for (const st_Case& o : ao_Cases)
  {
    SCOPED_TRACE(o.n_Id);
    EXPECT_EQ(so_Load(h_Program, o.n_Id), o.o_Text);
  }
  // A null module is the program; a module without a table has no texts.
  EXPECT_EQ(so_Load(nullptr, 4059), u"Do you really want to delete this translation unit?");
  EXPECT_EQ(so_Load(CT_LoadString::sh_GetModuleOfAddress(reinterpret_cast<const void*>(&dlopen)), 4059), u"");

  // An 8-bit string receives the text in its code page.
  CT_CString o_Eight("x", CT_String::sn_ToEnd, 1252);
  // The expected literal is split after \xDF because the following e is a hex digit and would be
  // read as part of the escape.
  CT_LoadString::sv_LoadString(&o_Eight, h_Program, 6101);
  EXPECT_EQ(o_Eight.o_GetText().substr(0, 7), "Gr\xFC\xDF"
                                              "e, ");
}

TEST(LoadString, FormattedLoadsUseTheOutputWidth)
{
  const HINSTANCE h_Program = sh_Program();
  CT_UString o_Wide;
  CT_LoadString::sv_LoadStringVA(&o_Wide, h_Program, 4134, 85u);
  EXPECT_EQ(o_Wide, u"85% Fuzzy Match");
  // One call mixes a number, a 16-bit and an 8-bit text; both texts must come out in the width of
  // the output.
  CT_LoadString::sv_LoadStringVA(&o_Wide, h_Program, 4162, 3L, u"12", "done");
  EXPECT_EQ(o_Wide, u"Processed 3 of 12 files: done");

  CT_CString o_Eight;
  CT_LoadString::sv_LoadStringVA(&o_Eight, h_Program, 4185, 1234);
  EXPECT_EQ(o_Eight, "About to reorganise  1234 records. This might take a while.\nDo you want to continue?");

  // The list form takes arguments captured elsewhere (an error's, a notification's).
  const CT_ArgPack<int> o_Args(7);
  CT_LoadString::sv_LoadStringVaList(&o_Wide, h_Program, 4134, o_Args);
  EXPECT_EQ(o_Wide, u"7% Fuzzy Match");
  CT_LoadString::sv_LoadStringVaList(&o_Wide, h_Program, 9999, o_Args);
  EXPECT_EQ(o_Wide, u"") << "a missing id formats nothing";
}

TEST(LoadString, AModuleOpenedLaterBringsItsOwnTable)
{
  // RTLD_LOCAL keeps the module's symbols out of the program's, so its table has to be found
  // through its own handle.
  void* pv_Module = dlopen(QLX_TEST_STRING_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pv_Module, nullptr) << dlerror();
  const HINSTANCE h_Module = CT_LoadString::sh_GetModuleOfHandle(pv_Module);
  ASSERT_NE(h_Module, nullptr);
  EXPECT_NE(h_Module, sh_Program());

  EXPECT_EQ(so_Load(h_Module, 4059), u"Wollen Sie diese Übersetzungseinheit wirklich löschen?");
  EXPECT_EQ(so_Load(sh_Program(), 4059), u"Do you really want to delete this translation unit?");
  // The program does have a text 100, so an answer here would come from the wrong table.
  EXPECT_EQ(so_Load(h_Module, 100), u"") << "no fallback to another module";
  CT_UString o_Text;
  CT_LoadString::sv_LoadStringVA(&o_Text, h_Module, 4134, 70u);
  EXPECT_EQ(o_Text, u"70% unscharfe Übereinstimmung");

  // Once closed, the module's table is gone with it.
  ASSERT_EQ(dlclose(pv_Module), 0);
  // The handle is stale by now; the lookup must notice that the module is gone and give an empty
  // text.
  EXPECT_EQ(so_Load(h_Module, 4059), u"");
}

// The DTD settings file: what a good file gives, and the line and reason a
// bad one fails with; the installed HTML4.ini's classes.
#include "Convert/Settings/SGMLSettings.h"
#include "Convert/tests/ConvertTestSupport.h"

#include <gtest/gtest.h>

using namespace convert_test;

namespace
{
// Mixes the forms a good file may have: CRLF line ends, a comment, blanks around '=', a quoted
// value, and hexadecimal and decimal character numbers. The test of the switches reads it too and
// relies on its Markup, Para, product and InternalColor entries.
const char sacz_Good[] = "; a comment\r\n"
                         "[Settings]\r\n"
                         "Version = 2\r\n"
                         "Markup=xml\r\n"
                         "[External]\r\n"
                         "Para=\r\n"
                         "[Internal]\r\n"
                         "Emph=\r\n"
                         "[Protected]\r\n"
                         "Code=\r\n"
                         "[PreserveSpace]\r\n"
                         "Verbatim=\r\n"
                         "[Entities]\r\n"
                         "product=\"Quelix TM\"\r\n"
                         "ohm=#x3A9\r\n"
                         "smile=#128512\r\n"
                         "[TagFormat]\r\n"
                         "Face=Courier New\r\n"
                         "InternalColor=00ff00\r\n";

TEST(SGMLSettings, GoodFileGivesClassesEntitiesAndFormat)
{
  CT_ScratchFolder o_Folder;
  CT_Convert_SGMLSettings o;
  // The path is a temporary string that lasts until the call returns, so its c_str() is valid for
  // as long as the file is being read.
  ASSERT_TRUE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(
    &o, o_Folder.o_Write("good.ini", sacz_Good).c_str(), 0, nullptr, 1, 1, 0))
    << so_TakeError();
  const CT_Convert_ReaderSettings& ro = o.ro_GetReaderSettings();
  EXPECT_EQ(ro.eo_GetMarkup(), et_Convert_Markup::es_XML);
  EXPECT_EQ(ro.o_GetVersion(), u"2");
  EXPECT_EQ(ro.eo_GetClass(u"Para"), et_Convert_ElementClass::es_External);
  EXPECT_EQ(ro.eo_GetClass(u"Emph"), et_Convert_ElementClass::es_Internal);
  // XML names are exact: another case is another, unlisted, element.
  EXPECT_EQ(ro.eo_GetClass(u"emph"), et_Convert_ElementClass::es_External);
  EXPECT_EQ(ro.eo_GetClass(u"Code"), et_Convert_ElementClass::es_Protected);
  EXPECT_EQ(ro.eo_GetClass(u"Verbatim"), et_Convert_ElementClass::es_PreserveSpace);
  // ASSERT, because the lines below dereference what the lookup returns.
  ASSERT_NE(ro.pco_GetEntity(u"product"), nullptr);
  EXPECT_EQ(*ro.pco_GetEntity(u"product"), u"Quelix TM");
  EXPECT_EQ(*ro.pco_GetEntity(u"ohm"), u"\u03A9");
  // 128512 is 0x1F600, above U+FFFF, so this one character is stored as two UTF-16 units.
  EXPECT_EQ(*ro.pco_GetEntity(u"smile"), u"\U0001F600");
  EXPECT_EQ(o.ro_GetTagFormat().ro_Internal().n_Colour, 0x00FF00u);
  EXPECT_EQ(o.ro_GetTagFormat().ro_Internal().o_Face, u"Courier New");
  // Face in the file sets the face of internal tags and leaves that of text empty. The lines below
  // check the reverse, that setting the text's face leaves the tags' alone.
  EXPECT_TRUE(o.ro_GetTagFormat().ro_Text().o_Face.empty());
  o.ro_GetTagFormat().v_SetFace(u"Arial", CT_3StTagFormat::es_Text);
  EXPECT_EQ(o.ro_GetTagFormat().ro_Text().o_Face, u"Arial");
  EXPECT_EQ(o.ro_GetTagFormat().ro_Internal().o_Face, u"Courier New");
}

TEST(SGMLSettings, BadFilesNameTheirLine)
{
  const struct
  {
    const char* qccz_Name;
    const char* qccz_Text;   // null: no file
    const char* qccz_Error;  // expected in the error text
  } aso_Cases[] = {
    {"missing", nullptr, "line 0: the file cannot be opened"},
    {"no-version", "[Settings]\nMarkup=HTML\n", "line 1: no Version in [Settings]"},
    {"no-settings", "[External]\np=\n", "line 0: no [Settings] section"},
    {"unknown-markup", "[Settings]\nVersion=1\nMarkup=RTF\n", "line 3: unknown Markup RTF"},
    {"broken-line", "[Settings]\nVersion=1\n[External]\np\n", "line 4: no '=' in the line"},
    {"open-header", "[Settings\nVersion=1\n", "line 1: a section header without ']'"},
    {"entry-first", "Version=1\n[Settings]\n", "line 1: an entry before the first section"},
    {"bad-entity", "[Settings]\nVersion=1\n[Entities]\nx=#xD800\n", "line 4: not an entity's text: #xD800"},
    {"bad-colour", "[Settings]\nVersion=1\n[TagFormat]\nTextColor=red\n", "line 4: not a colour RRGGBB: red"},
  };
  CT_ScratchFolder o_Folder;
  for (const auto& ro : aso_Cases)
  {
    SCOPED_TRACE(ro.qccz_Name);
    // o_Path gives a name in the folder without writing a file, so opening it must fail.
    const std::string o_Path =
      ro.qccz_Text ? o_Folder.o_Write(ro.qccz_Name, ro.qccz_Text) : o_Folder.o_Path("none.ini");
    CT_Convert_SGMLSettings o;
    // Set beforehand so that the last check of the loop can tell whether the failed read cleared
    // it: External is what an unlisted element gets.
    o.ro_GetReaderSettings().v_SetClass(u"stale", et_Convert_ElementClass::es_Internal);
    EXPECT_FALSE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o, o_Path.c_str(), 0, nullptr, 1, 1, 0));
    // The code is read through this pointer before so_TakeError is called, so nothing here depends
    // on the pointer after that call.
    const st_Error* pso = CT_ErrorManager::spco_ErrorManager->pso_GetError();
    ASSERT_NE(pso, nullptr);
    EXPECT_EQ(pso->n_Code, CT_Convert_SGMLSettingsFunctions::sn_SettingsError);
    EXPECT_NE(so_TakeError().find(ro.qccz_Error), std::string::npos);
    // A failed read leaves nothing of what was there before.
    EXPECT_EQ(o.ro_GetReaderSettings().eo_GetClass(u"stale"), et_Convert_ElementClass::es_External);
  }
}

// One good file is read under two sets of switches, each time with a second file on top. The first
// call forces SGML, skips [TagFormat] and tolerates unknown keys; the second is strict.
TEST(SGMLSettings, SwitchesImposeMarkupAndChooseSections)
{
  CT_ScratchFolder o_Folder;
  const std::string o_First = o_Folder.o_Write("first.ini", sacz_Good);
  const std::string o_Second =
    o_Folder.o_Write("second.ini", "[settings]\nversion=1\nColour=x\n[INTERNAL]\nPara=\n[Entities]\nproduct=Q\n");
  CT_Convert_SGMLSettings o;
  // The second file's entries replace the first's; SGML names are case-blind.
  ASSERT_TRUE(CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(
    &o, o_First.c_str(), CT_Convert_SGMLSettingsFunctions::es_DTDSGML, o_Second.c_str(), 1, 0, 0))
    << so_TakeError();
  const CT_Convert_ReaderSettings& ro = o.ro_GetReaderSettings();
  // The first file says xml; es_DTDSGML overrules it.
  EXPECT_EQ(ro.eo_GetMarkup(), et_Convert_Markup::es_SGML);
  // Para is External in the first file and Internal in the second, and is found here as PARA.
  EXPECT_EQ(ro.eo_GetClass(u"PARA"), et_Convert_ElementClass::es_Internal);
  EXPECT_EQ(*ro.pco_GetEntity(u"product"), u"Q");
  // The file says 00ff00, so red shows that the section was passed over and the default kept.
  EXPECT_EQ(o.ro_GetTagFormat().ro_Internal().n_Colour, 0xFF0000u);  // [TagFormat] not taken
  // The name kept is the first file's, even though a second was read after it.
  EXPECT_EQ(o.o_GetFileName(), o_First);
  // Strict, the unknown key of the second file is an error.
  EXPECT_FALSE(
    CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o, o_First.c_str(), 0, o_Second.c_str(), 1, 1, 1));
  // The line is counted within the second file, not across both.
  EXPECT_NE(so_TakeError().find("line 3: unknown key Colour"), std::string::npos);
}

TEST(SGMLSettings, InstalledHTML4ClassesTheCommonElements)
{
  CT_Convert_SGMLSettings o;
  // The last switch is the strict one, so an unknown key in the installed file fails this test.
  ASSERT_TRUE(
    CT_Convert_SGMLSettingsFunctions::sb_InitializeSettings(&o, QUELIX_CONVERT_HTML4_INI, 0, nullptr, 1, 1, 1))
    << so_TakeError();
  const CT_Convert_ReaderSettings& ro = o.ro_GetReaderSettings();
  EXPECT_EQ(ro.eo_GetMarkup(), et_Convert_Markup::es_HTML);
  // Names are given in either case because HTML ignores it. External is also the class of an
  // unlisted element, so this loop cannot tell a listed name from one left out.
  for (const char16_t* qcuz : {u"p", u"LI", u"td", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"blink"})
    EXPECT_EQ(ro.eo_GetClass(qcuz), et_Convert_ElementClass::es_External) << so_U8(qcuz);
  for (const char16_t* qcuz : {u"b", u"i", u"A", u"span", u"br"})
    EXPECT_EQ(ro.eo_GetClass(qcuz), et_Convert_ElementClass::es_Internal) << so_U8(qcuz);
  EXPECT_EQ(ro.eo_GetClass(u"script"), et_Convert_ElementClass::es_Protected);
  EXPECT_EQ(ro.eo_GetClass(u"pre"), et_Convert_ElementClass::es_PreserveSpace);
}
}  // namespace

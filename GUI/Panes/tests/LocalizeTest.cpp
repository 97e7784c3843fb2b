// The dialog-language modules: the list a folder of modules built for the
// test gives (every state, both folders, the program's own last, one record
// byte for byte), a path too long for a record, and the switch: menus,
// accelerators, tool bar, help and the resource module.
#include "GUI/Shell/LVGlobals.h"
#include "GUI/Panes/Localize.h"
#include "GUI/Panes/tests/ShellWindowTestApp.h"

#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::u16string so_U16(const fs::path& o)
{
  return CT_WinFile::so_FromUtf8(o.string());
}

std::string so_Utf8(const std::u16string& o)
{
  return CT_WinFile::so_ToUtf8(o);
}

class CT_ToolBarLog : public CT_LocalizeToolBar
{
public:
  bool vb_LoadBitmap(HINSTANCE h_Module, unsigned n_Id) override
  {
    ao_Loads.emplace_back(h_Module, n_Id);
    return true;
  }
  std::vector<std::pair<HINSTANCE, unsigned>> ao_Loads;
};

class LocalizeTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ro_ShellWindowTestApp(); }
  void SetUp() override
  {
    char ac_Template[] = "/tmp/quelix-localize-XXXXXX";
    ASSERT_NE(mkdtemp(ac_Template), nullptr);
    m_o_Folder = ac_Template;
    fs::create_directory(m_o_Folder / "lng");
    st_LocalizeParameters so;
    so.o_ProgramPath = so_U16(m_o_Folder / "quelix");
    CT_Localize::sv_SetParameters(so);
  }
  void TearDown() override
  {
    // No longer the main window, so that its end does not end the run.
    m_o_App.m_pMainWnd = nullptr;
    if (m_pco_Frame != nullptr)
      m_pco_Frame->DestroyWindow();  // the frame deletes itself
    CT_Win32TestApp::sv_PumpUntilIdle();
    CT_Localize::sv_SetToolBar(nullptr);
    CT_Localize::sv_Exit();
    CT_Localize::sv_SetParameters(st_LocalizeParameters());
    AfxSetResourceHandle(nullptr);
    CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(nullptr);
    fs::remove_all(m_o_Folder);
  }

  void v_Copy(const char* qccz_Module, const fs::path& o_To) { fs::copy_file(qccz_Module, m_o_Folder / o_To); }
  void v_Write(const fs::path& o_To, const char* qccz_Text) { std::ofstream(m_o_Folder / o_To) << qccz_Text; }
  std::u16string so_Path(const fs::path& o) const { return so_U16(m_o_Folder / o); }

  void v_OpenFrame()
  {
    m_pco_Frame = new CFrameWnd;
    ASSERT_TRUE(m_pco_Frame->LoadFrame(130));
    m_o_App.m_pMainWnd = m_pco_Frame;
  }
  std::u16string so_MenuTitle(int i_Position) const
  {
    WCHAR auz[64] = {};
    GetMenuStringW(GetMenu(m_pco_Frame->m_hWnd), static_cast<UINT>(i_Position), auz, 64, MF_BYPOSITION);
    return auz;
  }

  CWinApp m_o_App{"LocalizeTest"};
  CFrameWnd* m_pco_Frame = nullptr;
  fs::path m_o_Folder;
};

TEST_F(LocalizeTest, ListsEveryModuleWithItsStateAndTheProgramLast)
{
  v_Copy(QUELIX_LNG_GERMAN, "QuelixDEU.lng");
  v_Write("QuelixDEU.hlp", "help");
  v_Copy(QUELIX_TEST_LNG_TWO, "quelixfra.LNG");  // found without regard to case
  v_Copy(QUELIX_TEST_LNG_OLD, "QuelixOLD.lng");
  v_Write("QuelixBAD.lng", "not a shared object");
  v_Copy(QUELIX_TEST_LNG_TWO, "QuelixTWO.dll");  // another extension: not a module
  v_Copy(QUELIX_TEST_LNG_BUILD2, "lng/QuelixB02.lng");
  v_Copy(QUELIX_TEST_LNG_NOBUILD, "lng/QuelixNOB.lng");
  v_Copy(QUELIX_TEST_LNG_NOMENU, "lng/QuelixNOM.lng");
  v_Copy(QUELIX_TEST_LNG_NOVERSION, "lng/QuelixNOV.lng");
  v_Copy(QUELIX_LNG_GERMAN, "lng/QuelixDE.lng");  // two letters: not a module name

  struct st_Expected
  {
    const char* qccz_File;
    uint16_t n_Language;
    int32_t i_State;
    int32_t i_HelpState;
  };
  const st_Expected aso_Expected[] = {
    {"QuelixBAD.lng", 0, 4, 4},      {"QuelixDEU.lng", 0x0407, 0, 0}, {"quelixfra.LNG", 0x040C, 0, 4},
    {"quelixfra.LNG", 0x0410, 0, 4}, {"QuelixOLD.lng", 0, 1, 4},      {"lng/QuelixB02.lng", 0, 2, 4},
    {"lng/QuelixNOB.lng", 0, 3, 4},  {"lng/QuelixNOM.lng", 0, 3, 4},  {"lng/QuelixNOV.lng", 0, 3, 4},
    {"quelix", 0x0409, 0, 4},
  };
  const std::vector<st_LocalizeModule>* pcco = CT_Localize::spco_GetLanguages();
  ASSERT_EQ(pcco->size(), std::size(aso_Expected));
  for (size_t i = 0; i < pcco->size(); ++i)
  {
    const st_Expected& ro = aso_Expected[i];
    SCOPED_TRACE(ro.qccz_File);
    EXPECT_EQ(std::u16string((*pcco)[i].auz_Path), so_Path(ro.qccz_File));
    EXPECT_EQ((*pcco)[i].n_Language, ro.n_Language);
    EXPECT_EQ((*pcco)[i].i_State, ro.i_State);
    EXPECT_EQ((*pcco)[i].i_HelpState, ro.i_HelpState);
  }

  // The German record, byte for byte.
  std::vector<unsigned char> acb_Expected(532, 0);
  acb_Expected[0] = 0x07;
  acb_Expected[1] = 0x04;
  const std::u16string o_Path = so_Path("QuelixDEU.lng");
  for (size_t i = 0; i < o_Path.size(); ++i)
  {
    acb_Expected[4 + 2 * i] = static_cast<unsigned char>(o_Path[i] & 0xFF);
    acb_Expected[5 + 2 * i] = static_cast<unsigned char>(o_Path[i] >> 8);
  }
  std::vector<unsigned char> acb_Actual(532);
  std::memcpy(acb_Actual.data(), &(*pcco)[1], 532);
  EXPECT_EQ(acb_Actual, acb_Expected);

  // The texts of the failed states name the module.
  struct st_Text
  {
    size_t n_Record;
    const char16_t* qcuz_Listed;
    const char16_t* qcuz_Chosen;
  };
  const st_Text aso_Texts[] = {
    {4, u"Wrong version: '%s'",
     u"The version of the dialog language file '%s' is outdated. Please select another one."},
    {5, u"Wrong build number:  '%s'",
     u"The dialog language file '%s' has a wrong build number. Please select another one."},
    {6, u"No valid dialog language:  '%s'", u"The dialog language file '%s' is not valid. Please select another one."},
    {0, u"Cannot load '%s'", u"Cannot load the dialog language file '%s'. Please select another one."},
  };
  for (const st_Text& ro : aso_Texts)
  {
    const std::u16string o_Module((*pcco)[ro.n_Record].auz_Path);
    SCOPED_TRACE(so_Utf8(o_Module));
    for (bool b_Chosen : {false, true})
    {
      std::u16string o_Expected = b_Chosen ? ro.qcuz_Chosen : ro.qcuz_Listed;
      o_Expected.replace(o_Expected.find(u"%s"), 2, o_Module);
      CT_UString o_Text;
      CT_Localize::sv_GetStateText(&o_Text, (*pcco)[ro.n_Record], b_Chosen);
      EXPECT_EQ(std::u16string(o_Text.o_GetText()), o_Expected);
    }
  }
  CT_UString o_None;
  CT_Localize::sv_GetStateText(&o_None, (*pcco)[1], true);
  EXPECT_TRUE(o_None.o_GetText().empty());
}

TEST_F(LocalizeTest, AModuleWhosePathDoesNotFitIsNeverOpened)
{
  // 1 + 200 + 1 + 60 characters of folder below /tmp/...: past 259 with the name.
  const fs::path o_Deep = m_o_Folder / std::string(200, 'a') / std::string(60, 'b');
  fs::create_directories(o_Deep);
  fs::copy_file(QUELIX_LNG_GERMAN, o_Deep / "QuelixDEU.lng");
  st_LocalizeParameters so;
  so.o_ProgramPath = so_U16(o_Deep / "quelix");
  CT_Localize::sv_SetParameters(so);
  const std::vector<st_LocalizeModule>* pcco = CT_Localize::spco_GetLanguages();
  ASSERT_EQ(pcco->size(), 2u);
  const std::u16string o_Full = so_U16(o_Deep / "QuelixDEU.lng");
  ASSERT_GT(o_Full.size(), 259u);
  const st_LocalizeModule& ro = (*pcco)[0];
  EXPECT_EQ(ro.i_State, CT_Localize::eo_CannotLoad);
  EXPECT_EQ(ro.n_Language, 0);
  // Shown by its end, which names the file.
  const std::u16string o_Shown(ro.auz_Path);
  EXPECT_EQ(o_Shown.size(), 259u);
  EXPECT_EQ(o_Shown.substr(0, 3), u"...");
  EXPECT_EQ(o_Shown.substr(3), o_Full.substr(o_Full.size() - 256));
  EXPECT_EQ(ro.auz_Path[259], u'\0');
  // German is not offered, so asking for it changes nothing.
  EXPECT_FALSE(CT_Localize::sb_SetLanguage(0x0407));
  EXPECT_EQ(AfxGetResourceHandle(), nullptr);
}

TEST_F(LocalizeTest, SwitchesMenusKeysToolBarHelpAndResources)
{
  v_Copy(QUELIX_LNG_GERMAN, "lng/QuelixDEU.lng");
  fs::create_directory(m_o_Folder / "lng/QuelixDEU.hlp");
  v_Copy(QUELIX_TEST_LNG_TWO, "QuelixFRA.lng");
  v_Write("QuelixFRA.hlp", "aide");
  v_Write("quelix.hlp", "help");
  CT_ToolBarLog o_ToolBar;
  CT_Localize::sv_SetToolBar(&o_ToolBar);
  v_OpenFrame();
  ASSERT_EQ(so_MenuTitle(0), u"&File");
  const HACCEL h_ProgramKeys = m_pco_Frame->m_hAccelTable;
  ASSERT_NE(h_ProgramKeys, nullptr);
  CT_Localize::spco_GetLanguages();

  // German, exactly: menus, keys and help switch; no tool-bar picture in the module.
  ASSERT_TRUE(CT_Localize::sb_SetLanguage(0x0407));
  const HINSTANCE h_German = AfxGetResourceHandle();
  EXPECT_NE(h_German, nullptr);
  EXPECT_EQ(CT_Localize::sh_GetResourceModule(), h_German);
  EXPECT_EQ(CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), h_German);
  EXPECT_EQ(so_MenuTitle(0), u"&Datei");
  EXPECT_EQ(so_MenuTitle(5), u"&Hilfe");
  EXPECT_NE(m_pco_Frame->m_hAccelTable, nullptr);
  EXPECT_NE(m_pco_Frame->m_hAccelTable, h_ProgramKeys);
  EXPECT_TRUE(o_ToolBar.ao_Loads.empty());
  EXPECT_EQ(std::u16string(m_o_App.m_pszHelpFilePath), so_Path("lng/QuelixDEU.hlp"));
  EXPECT_EQ(std::string(CT_LV_Globals::spco_GetGlobals()->qccz_GetHelpFilePath()),
            (m_o_Folder / "lng/QuelixDEU.hlp").string());
  // Texts and dialogs the module has come from it; a resource it lacks (the
  // panes' pictures, the same in every language) is the program's own, so
  // nothing shows empty.
  EXPECT_NE(std::u16string(CT_LoadString::sqcuz_FindString(h_German, 62501)).find(u"kann nicht geladen"),
            std::u16string::npos);
  EXPECT_NE(FindResourceW(h_German, MAKEINTRESOURCEW(172), RT_DIALOG), nullptr);
  EXPECT_NE(FindResourceW(h_German, reinterpret_cast<const WCHAR*>(u"DRAWING"), RT_BITMAP), nullptr);
  EXPECT_EQ(FindResourceW(h_German, reinterpret_cast<const WCHAR*>(u"DRAWING"), RT_BITMAP),
            FindResourceW(nullptr, reinterpret_cast<const WCHAR*>(u"DRAWING"), RT_BITMAP));

  // Without its help the switch answers false; the module stays in force.
  fs::remove(m_o_Folder / "lng/QuelixDEU.hlp");
  EXPECT_FALSE(CT_Localize::sb_SetLanguage(0x0407));
  EXPECT_EQ(CT_Localize::sh_GetResourceModule(), AfxGetResourceHandle());
  EXPECT_NE(AfxGetResourceHandle(), nullptr);
  EXPECT_EQ(so_MenuTitle(0), u"&Datei");

  // A language no module and not the program offers changes nothing.
  const HINSTANCE h_Before = AfxGetResourceHandle();
  EXPECT_FALSE(CT_Localize::sb_SetLanguage(0x0411));
  EXPECT_EQ(AfxGetResourceHandle(), h_Before);
  EXPECT_EQ(so_MenuTitle(0), u"&Datei");

  // French: the module's tool-bar picture is loaded.
  ASSERT_TRUE(CT_Localize::sb_SetLanguage(0x040C));
  EXPECT_EQ(so_MenuTitle(0), u"&Fichier");
  ASSERT_EQ(o_ToolBar.ao_Loads.size(), 1u);
  EXPECT_EQ(o_ToolBar.ao_Loads[0].first, AfxGetResourceHandle());
  EXPECT_EQ(o_ToolBar.ao_Loads[0].second, 130u);

  // German (Switzerland): only German (Germany) is there. It is loaded, and
  // the answer is false, with the menus as they were.
  EXPECT_FALSE(CT_Localize::sb_SetLanguage(0x0807));
  EXPECT_NE(AfxGetResourceHandle(), nullptr);
  EXPECT_NE(std::u16string(CT_LoadString::sqcuz_FindString(AfxGetResourceHandle(), 62501)).find(u"kann nicht"),
            std::u16string::npos);
  EXPECT_EQ(so_MenuTitle(0), u"&Fichier");

  // Back to the program's own language: its own resources, menus and help.
  ASSERT_TRUE(CT_Localize::sb_SetLanguage(0x0409));
  EXPECT_EQ(AfxGetResourceHandle(), nullptr);
  EXPECT_EQ(CT_LoadString::sh_GetLanguageModule(), nullptr);
  EXPECT_EQ(so_MenuTitle(0), u"&File");
  EXPECT_EQ(std::u16string(m_o_App.m_pszHelpFilePath), so_Path("quelix.hlp"));
  EXPECT_EQ(o_ToolBar.ao_Loads.size(), 1u);
}
}  // namespace

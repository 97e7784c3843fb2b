/*
 * Keeps one process-wide state holding the scan parameters, the list of language modules found on
 * disk, and the handle of the module whose resources are in force. A scan checks every matching
 * file and closes it again, leaving only records; a switch then picks a record by language, opens
 * its module and points the framework, the shell and the resource look-ups at it. List order
 * carries meaning: modules come first and the program's own resources last, and the split index
 * tells which records have to be opened. A switch scans by itself when the list is empty, and the
 * exit hook returns everything to that condition.
 */
#include "GUI/Panes/Localize.h"

#include "GUI/Shell/LVGlobals.h"

#include "Foundation/Interface/Dialog.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Files/FindFile.h"
#include "Platform/Basis/Files/WinFile.h"
#include "Platform/Basis/Locale/LocaleInfo.h"
#include "Platform/Basis/Services/LoadString.h"
#include "Platform/MFC/FrameWnd.h"
#include "Platform/MFC/WinApp.h"
#include "Platform/Win32/Menu/Accelerator.h"
#include "Platform/Win32/Menu/Menu.h"
#include "Platform/Win32/Resource.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace
{
constexpr size_t sn_MaxPath = 259;  // characters a record holds, before its terminator

// The texts of the states 1-4: in the list, and when the user chose the module.
constexpr unsigned san_ListedText[] = {0, 62500, 62499, 62498, 62501};
// Both tables are indexed by the state, so the leading 0 only fills the usable state, which
// sv_GetStateText turns away. A wrong build (state 2) reads 62499 in the list and 62503 when
// chosen.
constexpr unsigned san_ChosenText[] = {0, 62504, 62503, 62502, 62505};

struct st_State
{
  st_LocalizeParameters so_Parameters;
  std::vector<st_LocalizeModule> aso_List;
  // Splits aso_List by index: with a value of 3, records 0 to 2 are opened by their path, and
  // those from 3 on stand for the program's own resources.
  size_t n_ModuleRecords = 0;  // the records before the program's own
  void* pv_Module = nullptr;   // dlopen handle of the module in force; null: the program's
  CT_LocalizeToolBar* pco_ToolBar = nullptr;
  std::string o_HelpPath;  // kept for the framework, which holds a pointer to it
  // The application's m_pszHelpFilePath points into this buffer, so after any assignment that
  // pointer has to be set again, as sb_ReloadHelp does.
  std::u16string o_HelpPath16;
};

st_State& so_State()
{
  // Allocated once and never deleted, so sv_Exit and the framework's pointer into the help path do
  // not depend on the order in which statics are destroyed.
  static st_State* spso = new st_State;
  return *spso;
}

CT_Exit so_Exit("CT_Localize", "sv_Exit", &CT_Localize::sv_Exit);

// A configured program path wins; otherwise the link to the running executable is read. A failed
// read gives an empty path, not an error.
std::u16string so_ProgramPath()
{
  const std::u16string& ro = so_State().so_Parameters.o_ProgramPath;
  if (!ro.empty())
    return ro;
  std::error_code o_Error;
  const std::filesystem::path o = std::filesystem::read_symlink("/proc/self/exe", o_Error);
  return o_Error ? std::u16string() : CT_WinFile::so_FromUtf8(o.string());
}

std::u16string so_Folder(const std::u16string& o_Path)
{
  // The slash is kept so that callers can append a name directly: "/opt/app/quelix" gives
  // "/opt/app/". A path without a slash gives an empty folder.
  const size_t n = o_Path.rfind(u'/');
  return n == std::u16string::npos ? std::u16string() : o_Path.substr(0, n + 1);
}

// The same name with ".hlp" in place of the extension.
std::u16string so_HelpPath(const std::u16string& o_Path)
{
  const size_t n_Slash = o_Path.rfind(u'/');
  const size_t n_Dot = o_Path.rfind(u'.');
  // A dot counts as the start of an extension only after the last slash. "/opt/v1.2/tool"
  // therefore becomes "/opt/v1.2/tool.hlp", not "/opt/v1.hlp".
  const bool b_HasExtension = n_Dot != std::u16string::npos && (n_Slash == std::u16string::npos || n_Dot > n_Slash);
  return (b_HasExtension ? o_Path.substr(0, n_Dot) : o_Path) + u".hlp";
}

bool sb_Exists(const std::u16string& o_Path)
{
  // The overload with an error code does not throw on a failed look-up; an unreadable path simply
  // counts as not existing, as does an empty one.
  std::error_code o_Error;
  return !o_Path.empty() && std::filesystem::exists(CT_WinFile::so_ToUtf8(o_Path), o_Error);
}

st_LocalizeModule so_Record(const std::u16string& o_Path, uint16_t n_Language, int32_t i_State)
{
  // Zeroed because the copy below writes no terminator; the rest of auz_Path and n_Alignment have
  // to be 0 already.
  st_LocalizeModule so{};
  so.n_Language = n_Language;
  // A path too long for the record is shown by its end, which names the
  // file; such a record is never opened (state 4).
  const std::u16string o_Shown =
    o_Path.size() <= sn_MaxPath ? o_Path : u"..." + o_Path.substr(o_Path.size() - (sn_MaxPath - 3));
  // A path of 300 characters keeps its last 256 behind the three dots, 259 in all, so the final
  // element stays 0 as the terminator.
  std::memcpy(so.auz_Path, o_Shown.data(), o_Shown.size() * sizeof(char16_t));
  so.i_State = i_State;
  // The help file is looked for by the full path, not the shortened one stored in the record.
  so.i_HelpState = sb_Exists(so_HelpPath(o_Path)) ? 0 : 4;
  return so;
}

// The languages of the language resource in a module; false when it has none.
bool sb_Languages(HINSTANCE h_Module, std::vector<uint16_t>* pan_Out)
{
  const st_LocalizeParameters& ro = so_State().so_Parameters;
  // The callback captures nothing, as a plain function pointer requires, so the output vector
  // travels through the LONG_PTR parameter. Returning TRUE keeps the enumeration going through
  // every language.
  const auto pfn = [](HMODULE, const WCHAR*, const WCHAR*, WORD n_Language, LONG_PTR n_Param) -> BOOL {
    reinterpret_cast<std::vector<uint16_t>*>(n_Param)->push_back(n_Language);
    return TRUE;
  };
  return EnumResourceLanguagesW(h_Module, MAKEINTRESOURCEW(ro.n_LanguageResourceType),
                                MAKEINTRESOURCEW(ro.n_LanguageResourceName), pfn,
                                reinterpret_cast<LONG_PTR>(pan_Out)) != FALSE;
}

// Whether the module itself holds bitmap n_Id.
bool sb_HoldsBitmap(HINSTANCE h_Module, unsigned n_Id)
{
  std::pair<unsigned, bool> o_Search{n_Id, false};
  const auto pfn = [](HMODULE, const WCHAR*, WCHAR* qcuz_Name, LONG_PTR n_Param) -> BOOL {
    auto* po = reinterpret_cast<std::pair<unsigned, bool>*>(n_Param);
    // A resource name may be a number or a pointer to a string; only after IS_INTRESOURCE says it
    // is a number may its value be compared with the id.
    po->second = IS_INTRESOURCE(qcuz_Name) && reinterpret_cast<uintptr_t>(qcuz_Name) == po->first;
    return po->second ? FALSE : TRUE;
  };
  // The callback stops the enumeration at the match by returning FALSE, which the API reports as a
  // failed enumeration. The answer is therefore taken from the pair and the return value ignored.
  EnumResourceNamesW(h_Module, RT_BITMAP, pfn, reinterpret_cast<LONG_PTR>(&o_Search));
  return o_Search.second;
}

void* spv_Open(const std::u16string& o_Path)
{
  // RTLD_NOW makes a module with unresolved symbols fail here and not at a later call. RTLD_LOCAL
  // keeps its exports out of the global symbol scope, which matters because the modules export the
  // same names.
  return dlopen(CT_WinFile::so_ToUtf8(o_Path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Checks one module file and adds its records.
void sv_AddModule(const std::u16string& o_Path)
{
  st_State& ro = so_State();
  const st_LocalizeParameters& roParameters = ro.so_Parameters;
  void* pv = o_Path.size() <= sn_MaxPath ? spv_Open(o_Path) : nullptr;
  if (pv == nullptr)
  {
    ro.aso_List.push_back(so_Record(o_Path, 0, CT_Localize::eo_CannotLoad));
    return;
  }
  int32_t i_State = CT_Localize::eo_Usable;
  using pf_Version = const char* (*)();
  using pf_Build = unsigned (*)();
  const auto pf_GetVersion = reinterpret_cast<pf_Version>(dlsym(pv, roParameters.o_VersionExport.c_str()));
  const auto pf_GetBuild = reinterpret_cast<pf_Build>(dlsym(pv, roParameters.o_BuildExport.c_str()));
  // The order of the tests decides which state is listed: a module with the wrong version and no
  // build export is a wrong version, not a missing language. Each function pointer is tested
  // before it is called.
  if (pf_GetVersion == nullptr)
    i_State = CT_Localize::eo_NoLanguage;
  else if (const char* qccz = pf_GetVersion(); qccz == nullptr || roParameters.o_Version != qccz)
    i_State = CT_Localize::eo_WrongVersion;
  else if (pf_GetBuild == nullptr)
    i_State = CT_Localize::eo_NoLanguage;
  else if (pf_GetBuild() != roParameters.n_BuildNumber)
    i_State = CT_Localize::eo_WrongBuild;
  std::vector<uint16_t> an_Languages;
  // The languages are read only from a module that passed the export checks, so a rejected one
  // gets its single failure record and nothing from the loop below.
  if (i_State == CT_Localize::eo_Usable && !sb_Languages(CT_LoadString::sh_GetModuleOfHandle(pv), &an_Languages))
    i_State = CT_Localize::eo_NoLanguage;
  if (i_State != CT_Localize::eo_Usable)
    ro.aso_List.push_back(so_Record(o_Path, 0, i_State));
  // A module with menus in 0x0407 and 0x0807 yields two records that share the path and differ in
  // the language.
  for (uint16_t n : an_Languages)
    ro.aso_List.push_back(so_Record(o_Path, n, CT_Localize::eo_Usable));
  // Closed only after the last use of the version string, the exports and the resources, all of
  // which live in the mapped module. The records hold copies, so nothing refers to it afterwards.
  dlclose(pv);
}

void sv_ScanFolder(const std::u16string& o_Folder)
{
  const st_LocalizeParameters& ro = so_State().so_Parameters;
  CT_FindFile o_Find;
  const CT_UString o_Pattern((o_Folder + ro.o_Prefix + u"???." + ro.o_Extension).c_str());
  for (bool b = o_Find.b_FindFirst(o_Pattern); b; b = o_Find.b_FindNext())
  {
    if (o_Find.b_IsFolder())
      continue;
    CT_UString o_Path;
    o_Find.v_GetPath(&o_Path);
    sv_AddModule(std::u16string(o_Path.o_GetText()));
  }
}

// Makes the program's menu or the module's the main window's; false when
// the module has no menu.
bool sb_ReloadMenu(HWND h_Main, HINSTANCE h_Module, unsigned n_Id)
{
  const HMENU h_Menu = LoadMenuW(h_Module, MAKEINTRESOURCEW(n_Id));
  if (h_Menu == nullptr)
    return false;
  // SetMenu does not free the menu it replaces. The old handle is fetched first and destroyed only
  // once the window no longer uses it.
  const HMENU h_Old = GetMenu(h_Main);
  SetMenu(h_Main, h_Menu);
  if (h_Old != nullptr)
    DestroyMenu(h_Old);
  return true;
}

bool sb_ReloadAccelerators(CWnd* pco_Main, HINSTANCE h_Module, unsigned n_Id)
{
  const HACCEL h_Table = LoadAcceleratorsW(h_Module, MAKEINTRESOURCEW(n_Id));
  if (h_Table == nullptr)
    return false;
  auto* pco_Frame = dynamic_cast<CFrameWnd*>(pco_Main);
  // A main window that is not a frame has no place for the table. That counts as success, so the
  // remaining steps of the switch still run, and the loaded table is freed here.
  if (pco_Frame == nullptr)
  {
    DestroyAcceleratorTable(h_Table);
    return true;
  }
  if (pco_Frame->m_hAccelTable != nullptr)
    DestroyAcceleratorTable(pco_Frame->m_hAccelTable);
  pco_Frame->m_hAccelTable = h_Table;
  return true;
}

bool sb_ReloadHelp(const std::u16string& o_ModulePath)
{
  st_State& ro = so_State();
  const std::u16string o_Help = so_HelpPath(o_ModulePath);
  // Tested before anything is changed, so a module without help leaves the previous help path in
  // force everywhere.
  if (!sb_Exists(o_Help))
    return false;
  // Assigning may move the string's buffer, so the application's pointer is renewed right after
  // it.
  ro.o_HelpPath16 = o_Help;
  ro.o_HelpPath = CT_WinFile::so_ToUtf8(o_Help);
  if (CWinApp* pco_App = AfxGetApp())
    pco_App->m_pszHelpFilePath = ro.o_HelpPath16.c_str();
  CT_LV_Globals::spco_GetGlobals()->v_SetHelpFilePath(ro.o_HelpPath.c_str());
  CT_Dialog::sv_SetHelpFileName(ro.o_HelpPath.c_str());
  return true;
}
}  // namespace

void CT_Localize::sv_SetParameters(const st_LocalizeParameters& ro_Parameters)
{
  // The existing list is not rebuilt. Changed names, folders or expected versions count from the
  // next scan, whereas n_ResourceId is read at each switch.
  so_State().so_Parameters = ro_Parameters;
}

const std::vector<st_LocalizeModule>* CT_Localize::spco_GetLanguages()
{
  st_State& ro = so_State();
  ro.aso_List.clear();
  const std::u16string o_Program = so_ProgramPath();
  const std::u16string o_Folder = so_Folder(o_Program);
  sv_ScanFolder(o_Folder);
  if (!ro.so_Parameters.o_SubFolder.empty())
    sv_ScanFolder(o_Folder + ro.so_Parameters.o_SubFolder + u"/");
  // Has to be taken after both folder scans and before the program's records are added, because
  // sb_LoadLanguage decides by it whether a record needs opening.
  ro.n_ModuleRecords = ro.aso_List.size();
  // The program's own resources: found through the same table, never opened.
  std::vector<uint16_t> an_Languages;
  sb_Languages(CT_LoadString::sh_GetProgramModule(), &an_Languages);
  for (uint16_t n : an_Languages)
  {
    st_LocalizeModule so = so_Record(o_Program, n, eo_Usable);
    const CWinApp* pcco_App = AfxGetApp();
    // When the framework already has a help path, that file decides the help state in place of the
    // name derived from the program's path.
    if (pcco_App != nullptr && pcco_App->m_pszHelpFilePath != nullptr)
      so.i_HelpState = sb_Exists(pcco_App->m_pszHelpFilePath) ? 0 : 4;
    ro.aso_List.push_back(so);
  }
  return &ro.aso_List;
}

bool CT_Localize::sb_LoadLanguage(unsigned n_Language, void** ppv_Module, unsigned* pn_Language, size_t* pn_Record)
{
  st_State& ro = so_State();
  // The low 16 bits of a locale id are its language id; the sort order above them is cut off,
  // since records hold language ids only.
  if (n_Language == 0)
    n_Language = CT_LocaleInfo::sn_GetSystemDefaultLCID() & 0xFFFF;
  // Opens record i: a module by its path, the program's own without opening anything.
  auto fn_Open = [&](size_t i) {
    void* pv = nullptr;
    // The outputs are written only once the module is open, so a failed attempt leaves them
    // untouched for the next candidate.
    if (i < ro.n_ModuleRecords && (pv = spv_Open(ro.aso_List[i].auz_Path)) == nullptr)
      return false;
    *ppv_Module = pv;
    *pn_Language = ro.aso_List[i].n_Language;
    *pn_Record = i;
    return true;
  };
  // An exact match that fails to open does not end the search: an earlier record of the same
  // language is tried next.
  for (size_t i = ro.aso_List.size(); i-- > 0;)
    if (ro.aso_List[i].i_State == eo_Usable && ro.aso_List[i].n_Language == n_Language && fn_Open(i))
      return true;
  // Compares the low byte only: a request for 0x0C07 accepts a record of 0x0407, and *pn_Language
  // then reports 0x0407. Unlike the first pass, the first candidate decides, even if it cannot be
  // opened.
  for (size_t i = ro.aso_List.size(); i-- > 0;)
    if (ro.aso_List[i].i_State == eo_Usable && (ro.aso_List[i].n_Language & 0xFF) == (n_Language & 0xFF))
      return fn_Open(i);
  *ppv_Module = nullptr;
  *pn_Language = n_Language & 0xFF;
  return false;
}

bool CT_Localize::sb_SetLanguage(unsigned n_Language)
{
  st_State& ro = so_State();
  if (ro.aso_List.empty())
    spco_GetLanguages();
  CWinApp* pco_App = AfxGetApp();
  CWnd* pco_Main = pco_App != nullptr ? pco_App->m_pMainWnd : nullptr;
  // The default is resolved here as well, because the comparison with n_Found further down needs
  // the real language id and not 0.
  const unsigned n_Asked = n_Language == 0 ? CT_LocaleInfo::sn_GetSystemDefaultLCID() & 0xFFFF : n_Language;
  void* pv_Module = nullptr;
  unsigned n_Found = 0;
  size_t n_Record = 0;
  if (!sb_LoadLanguage(n_Asked, &pv_Module, &n_Found, &n_Record))
    return false;
  // What the new module lacks is the program's own, from now on; the old
  // one is no longer asked once it is closed.
  const HINSTANCE h_Module = CT_LoadString::sh_GetModuleOfHandle(pv_Module);
  CT_LoadString::sv_SetLanguageModule(h_Module);
  // Runs after the look-ups have been given the new module. Choosing the same module again is
  // fine: dlopen counted a second reference, and this drops only the older one.
  if (ro.pv_Module != nullptr)
    dlclose(ro.pv_Module);
  ro.pv_Module = pv_Module;
  AfxSetResourceHandle(h_Module);
  CT_LV_Globals::spco_GetGlobals()->v_SetResourceHandle(h_Module);
  // False does not mean that nothing changed. Asked for 0x0C07 and given 0x0407, the resource
  // module has already been switched, while menu, accelerators, tool bar and help stay as they
  // were.
  if (n_Found != n_Asked)
    return false;
  const unsigned n_Id = ro.so_Parameters.n_ResourceId;
  const HWND h_Main = pco_Main != nullptr ? pco_Main->m_hWnd : nullptr;
  // Without a main window the menu and accelerator steps are skipped and do not count as failures.
  if (h_Main != nullptr && !sb_ReloadMenu(h_Main, h_Module, n_Id))
    return false;
  if (h_Main != nullptr && !sb_ReloadAccelerators(pco_Main, h_Module, n_Id))
    return false;
  // A module without the bitmap leaves the tool bar as it is (asked of the
  // module alone: a look-up would find the program's).
  if (ro.pco_ToolBar != nullptr && sb_HoldsBitmap(h_Module, n_Id) && !ro.pco_ToolBar->vb_LoadBitmap(h_Module, n_Id))
    return false;
  return sb_ReloadHelp(ro.aso_List[n_Record].auz_Path);
}

HINSTANCE CT_Localize::sh_GetResourceModule()
{
  return CT_LoadString::sh_GetModuleOfHandle(so_State().pv_Module);
}

void CT_Localize::sv_SetToolBar(CT_LocalizeToolBar* pco_ToolBar)
{
  so_State().pco_ToolBar = pco_ToolBar;
}

void CT_Localize::sv_GetStateText(CT_String* pco_Out, const st_LocalizeModule& ro, bool b_Chosen)
{
  // The state is used as an index into tables of five entries, so values outside 1 to 4 are
  // answered with an empty text before the look-up.
  if (ro.i_State <= eo_Usable || ro.i_State > eo_CannotLoad)
  {
    pco_Out->vv_Clear();
    return;
  }
  const unsigned n_Text = (b_Chosen ? san_ChosenText : san_ListedText)[ro.i_State];
  CT_LoadString::sv_LoadStringVA(pco_Out, CT_LV_Globals::spco_GetGlobals()->h_GetResourceHandle(), n_Text,
                                 static_cast<const char16_t*>(ro.auz_Path));
}

void CT_Localize::sv_Exit()
{
  st_State& ro = so_State();
  // The look-ups must let go of the module before it is closed. With the list emptied as well, a
  // later sb_SetLanguage scans again.
  CT_LoadString::sv_SetLanguageModule(nullptr);
  if (ro.pv_Module != nullptr)
    dlclose(ro.pv_Module);
  ro.pv_Module = nullptr;
  ro.aso_List.clear();
  ro.n_ModuleRecords = 0;
}

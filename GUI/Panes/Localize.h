// CT_Localize: the dialog-language modules, and the switch of the program's
// menus, accelerators, tool bar, resources and help to one of them.
//
// A module is a shared object named <prefix>???.<extension> ("Quelix???.lng",
// found case-blind, so "quelixdeu.LNG" is one) in the program's folder and
// then in its sub-folder "lng". It holds resources (docs/formats/resources.md)
// and two exports that tell which program build it was made for:
//   extern "C" const char* sqccz_GetVersion();   // "1.0"
//   extern "C" unsigned sn_GetBuildNumber();     // 1
// Its languages are the languages of its menu 130. Beside it the help is
// the same name with ".hlp" (a file or a folder of pages, docs/help-pages.md).
//
// spco_GetLanguages scans anew and lists one record per language and module
// (st_LocalizeModule: 532 bytes, exact), the modules in scan order, then the
// program's own resources with the program's path. Each module is opened
// with dlopen only to check it, and closed again. A module that cannot be
// used is listed once, language 0, with its state:
//   0 usable; 1 wrong version; 2 wrong build number; 3 no valid dialog
//   language (an export or menu 130 missing); 4 cannot be loaded (not a
//   shared object, or its full path longer than the record's 259
//   characters: such a module is never opened, since the cut name would
//   name another file or none).
//
// sb_SetLanguage(language) looks for that exact language from the list's
// end (so the program's own resources win over a module of the same
// language), else for the same primary language; it opens that module
// (language 0 means the system's default) and makes it the resource module
// of the framework (AfxSetResourceHandle) and of the shell's registry, and
// the language module of the resource look-ups, so that the texts, dialogs
// and pictures it does not translate come from the program's own; a failed
// look-up leaves the module in force as it was. Only for the exact
// language does it then reload, each step only when the one before
// succeeded: the main window's menu 130, its accelerators 130, the tool
// bar's bitmap 130 (when the module has one and a tool bar is registered)
// and the help path (the ".hlp" beside the module, which must exist). It
// answers true when all four succeeded.
//
// Failures are results, not errors: nothing sets the sticky error. One
// module is open at a time, until the next successful switch or sv_Exit
// (the exit hook). GUI thread only.
#pragma once

#include "Platform/Basis/Strings/String.h"
#include "Platform/Win32/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One entry of the module list; the layout is fixed (little-endian).
//   OFFSET SIZE
//      0     2  language id, 0 for a module that failed
//      2     2  alignment, 0
//      4   520  full path, UTF-16, 0-terminated, at most 259 characters
//    524     4  state (0-4, above)
//    528     4  help state: 0 the ".hlp" beside it exists, 4 not
struct st_LocalizeModule
{
  uint16_t n_Language;
  uint16_t n_Alignment;
  char16_t auz_Path[260];
  int32_t i_State;
  int32_t i_HelpState;
};
static_assert(sizeof(st_LocalizeModule) == 532);
static_assert(offsetof(st_LocalizeModule, auz_Path) == 4);
static_assert(offsetof(st_LocalizeModule, i_State) == 524);
static_assert(offsetof(st_LocalizeModule, i_HelpState) == 528);

struct st_LocalizeParameters
{
  std::u16string o_Extension = u"lng";
  std::u16string o_SubFolder = u"lng";
  std::u16string o_Prefix = u"Quelix";
  uint16_t n_LanguageResourceType = 4;  // menu
  uint16_t n_LanguageResourceName = 130;
  uint16_t n_ResourceId = 130;  // menu, accelerators and tool-bar bitmap
  std::string o_Version = "1.0";
  unsigned n_BuildNumber = 1;
  std::string o_VersionExport = "sqccz_GetVersion";
  std::string o_BuildExport = "sn_GetBuildNumber";
  // The program whose folder is scanned and whose resources are listed
  // last; empty: this process's program.
  std::u16string o_ProgramPath;
};

// The main window's tool bar, as the switch reloads it.
class CT_LocalizeToolBar
{
public:
  virtual ~CT_LocalizeToolBar() = default;
  // Takes bitmap n_Id of the module as the tool bar's picture; false when it cannot.
  virtual bool vb_LoadBitmap(HINSTANCE h_Module, unsigned n_Id) = 0;
};

class CT_Localize
{
public:
  enum et_State : int32_t
  {
    eo_Usable = 0,
    eo_WrongVersion = 1,
    eo_WrongBuild = 2,
    eo_NoLanguage = 3,
    eo_CannotLoad = 4,
  };

  static void sv_SetParameters(const st_LocalizeParameters& ro_Parameters);
  // Rebuilds the list and returns it; valid until the next call or sv_Exit.
  static const std::vector<st_LocalizeModule>* spco_GetLanguages();
  static bool sb_SetLanguage(unsigned n_Language);
  // The module whose resources are in force; null for the program's own.
  static HINSTANCE sh_GetResourceModule();
  // The tool bar the switch reloads (null: none); not owned.
  static void sv_SetToolBar(CT_LocalizeToolBar* pco_ToolBar);
  // The text of a failed record's state, with its path: as listed
  // (b_Chosen false) or when the user chose it. Empty for state 0.
  static void sv_GetStateText(CT_String* pco_Out, const st_LocalizeModule& ro, bool b_Chosen);
  // Closes the module and empties the list.
  static void sv_Exit();

  // The module of the language (0: the system's default), opened: the
  // record's path and *pn_Language its language. False when no record
  // matches (then *pn_Language is the requested primary language) or its
  // module cannot be opened. *ppv_Module is the dlopen handle, null for the
  // program's own resources.
  static bool sb_LoadLanguage(unsigned n_Language, void** ppv_Module, unsigned* pn_Language, size_t* pn_Record);
};

#include "Foundation/Database/DatabaseDLLMain.h"

#include "Foundation/Database/Database/FlatDataFile.h"
#include "Foundation/Database/Database/MorvexDataFile.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Strings/String.h"

#include <dlfcn.h>

#include <atomic>

namespace
{
// The module data: written once by the start-up, read by anyone after.
struct st_Module
{
  std::atomic<const void*> h_Instance{nullptr};
  std::atomic<unsigned> n_Version{0};
  std::atomic<unsigned> n_Build{0};
};
st_Module so_Module;

CT_CString& so_ModuleName()
{
  static CT_CString* const spco = new CT_CString;  // read by exit hooks too: never destroyed
  return *spco;
}

// The library's start-up hooks, in the order they must run.
const st_StartupHook sast_Hooks[] = {
  {"CT_DatabaseDataFile", &CT_DatabaseDataFile::sv_Init, nullptr},
  {"CT_MorvexDataFile", &CT_MorvexDataFile::sv_Init, nullptr},
  {"CT_FlatDataFile", &CT_FlatDataFile::sv_Init, nullptr},
  {"CT_DatabaseDLLMain", &CT_DatabaseDLLMain::sv_Attach, nullptr},
};
CT_ModuleStartup so_Startup("QuelixDatabase", sast_Hooks);
}  // namespace

const void* CT_DatabaseDLLMain::sh_GetInstance()
{
  return so_Module.h_Instance.load();
}

void CT_DatabaseDLLMain::sv_SetInstance(const void* h_Instance)
{
  so_Module.h_Instance.store(h_Instance);
}

const CT_CString* CT_DatabaseDLLMain::spcco_GetModuleName()
{
  return &so_ModuleName();
}

const char* CT_DatabaseDLLMain::sqccz_GetModuleName()
{
  return so_ModuleName().qccz_GetString();
}

void CT_DatabaseDLLMain::sv_SetModuleName(const char* qccz_Path)
{
  so_ModuleName() = qccz_Path ? qccz_Path : "";
  so_Module.n_Version.store(2);
  so_Module.n_Build.store(78);
}

unsigned CT_DatabaseDLLMain::sn_GetVersion()
{
  return so_Module.n_Version.load();
}

unsigned CT_DatabaseDLLMain::sn_GetBuild()
{
  return so_Module.n_Build.load();
}

void CT_DatabaseDLLMain::sv_Attach()
{
  Dl_info so_Info{};
  const bool b_Found = dladdr(reinterpret_cast<const void*>(&CT_DatabaseDLLMain::sv_Attach), &so_Info) != 0;
  sv_SetModuleName(b_Found && so_Info.dli_fname ? so_Info.dli_fname : "");
  sv_SetInstance(b_Found ? so_Info.dli_fbase : nullptr);
}

#include "Foundation/Lingua/LinguaDLLMain.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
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

// The library's start-up hooks, in the order they must run; their exit
// functions run in the reverse order when the library unloads, so the tools
// manager lets go of its tool sets before anything they use is torn down.
const st_StartupHook sast_Hooks[] = {
  {"CT_TokenStreamPosition", &CT_TokenStreamPosition::sv_Init, nullptr},
  {"CT_Token", &CT_Token::sv_Init, nullptr},
  {"CT_PredefinedToken", &CT_PredefinedToken::sv_Init, nullptr},
  {"CT_AggregateToken", &CT_AggregateToken::sv_Init, nullptr},
  {"CT_FormattedToken", &CT_FormattedToken::sv_Init, nullptr},
  {"CT_DateToken", &CT_DateToken::sv_Init, nullptr},
  {"CT_TimeToken", &CT_TimeToken::sv_Init, nullptr},
  {"CT_NumericToken", &CT_NumericToken::sv_Init, nullptr},
  {"CT_MeasureToken", &CT_MeasureToken::sv_Init, nullptr},
  {"CT_MoneyToken", &CT_MoneyToken::sv_Init, nullptr},
  {"CT_LinguaDLLMain", &CT_LinguaDLLMain::sv_Attach, &CT_LinguisticToolsManager::sv_Exit},
};
CT_ModuleStartup so_Startup("QuelixLingua", sast_Hooks);
}  // namespace

const void* CT_LinguaDLLMain::sh_GetInstance()
{
  return so_Module.h_Instance.load();
}

void CT_LinguaDLLMain::sv_SetInstance(const void* h_Instance)
{
  so_Module.h_Instance.store(h_Instance);
}

const CT_CString* CT_LinguaDLLMain::spcco_GetModuleName()
{
  return &so_ModuleName();
}

const char* CT_LinguaDLLMain::sqccz_GetModuleName()
{
  return so_ModuleName().qccz_GetString();
}

void CT_LinguaDLLMain::sv_SetModuleName(const char* qccz_Path)
{
  so_ModuleName() = qccz_Path ? qccz_Path : "";
  so_Module.n_Version.store(2);
  so_Module.n_Build.store(78);
}

unsigned CT_LinguaDLLMain::sn_GetVersion()
{
  return so_Module.n_Version.load();
}

unsigned CT_LinguaDLLMain::sn_GetBuild()
{
  return so_Module.n_Build.load();
}

void CT_LinguaDLLMain::sv_Attach()
{
  Dl_info so_Info{};
  const bool b_Found = dladdr(reinterpret_cast<const void*>(&CT_LinguaDLLMain::sv_Attach), &so_Info) != 0;
  sv_SetModuleName(b_Found && so_Info.dli_fname ? so_Info.dli_fname : "");
  sv_SetInstance(b_Found ? so_Info.dli_fbase : nullptr);
  CT_LinguisticToolsManager::sv_Init();
}

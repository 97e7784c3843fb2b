#include "Foundation/Lingua/LinguaDLLMain.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Services/ModuleData.h"
#include "Platform/Basis/Strings/String.h"

namespace
{
// The module data: written once by the start-up, read by anyone after (also
// by exit hooks while statics are torn down, so it is never destroyed).
CT_ModuleData& so_Module()
{
  static CT_ModuleData* const spco = new CT_ModuleData;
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
  return so_Module().h_GetInstance();
}

void CT_LinguaDLLMain::sv_SetInstance(const void* h_Instance)
{
  so_Module().v_SetInstance(h_Instance);
}

const CT_CString* CT_LinguaDLLMain::spcco_GetModuleName()
{
  return so_Module().pcco_GetName();
}

const char* CT_LinguaDLLMain::sqccz_GetModuleName()
{
  return so_Module().pcco_GetName()->qccz_GetString();
}

void CT_LinguaDLLMain::sv_SetModuleName(const char* qccz_Path)
{
  so_Module().v_SetName(qccz_Path);
}

unsigned CT_LinguaDLLMain::sn_GetVersion()
{
  return so_Module().n_GetVersion();
}

unsigned CT_LinguaDLLMain::sn_GetBuild()
{
  return so_Module().n_GetBuild();
}

void CT_LinguaDLLMain::sv_Attach()
{
  so_Module().v_Attach(reinterpret_cast<const void*>(&CT_LinguaDLLMain::sv_Attach));
  CT_LinguisticToolsManager::sv_Init();
}

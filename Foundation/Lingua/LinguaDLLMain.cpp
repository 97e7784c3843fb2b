#include "Foundation/Lingua/LinguaDLLMain.h"

#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Init.h"
#include "Platform/Basis/Module.h"

namespace
{
// The library's start-up hooks, in the order they must run.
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
};
CT_ModuleStartup so_Startup("QuelixLingua", sast_Hooks);
}  // namespace

const char* CT_LinguaDLLMain::sqccz_GetModuleName()
{
  static const CT_ModulePath so_Path(reinterpret_cast<const void*>(&CT_LinguaDLLMain::sqccz_GetModuleName));
  return so_Path.qccz_Get();
}

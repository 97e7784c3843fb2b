#include "Foundation/Lingua/LinguaDLLMain.h"

#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokens/AggregateToken.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Core/Init.h"
#include "Platform/Basis/Services/LibraryMainInt.h"

namespace
{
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

void CT_LinguaDLLMain::sv_Attach()
{
  sv_AttachModule();
  CT_LinguisticToolsManager::sv_Init();
}

template class CT_LibraryMain<CT_LinguaDLLMain>;

// Entry point of the program. The application shell does not exist yet: the
// program reports the libraries it was built with, where translation
// memories are used today and what is still missing.
#include "Foundation/Database/DatabaseDLLMain.h"
#include "Foundation/Interface/InterfaceDLLMain.h"
#include "Foundation/Lingua/LinguaDLLMain.h"
#include "Foundation/Text/TextDLLMain.h"
#include "GUI/Shell/LVGlobals.h"
#include "StandIns/WordSpell/WordSpellRegistration.h"

#include <cstdio>

int main()
{
  // The engine reads the user's options and texts through the shell from here on.
  CT_LV_Globals::spco_GetGlobals();
  // The word processor's spelling is served by the stand-in beside us when
  // LibreOffice is installed; its registration follows what is installed.
  CT_WordSpellRegistration::sb_Register(CT_WordSpellRegistration::sso_DefaultPlaces());
  std::printf("Quelix %u.%u\n", CT_LinguaDLLMain::sn_GetVersion(), CT_LinguaDLLMain::sn_GetBuild());
  std::printf("  %s\n  %s\n  %s\n  %s\n", CT_LinguaDLLMain::sqccz_GetModuleName(),
              CT_DatabaseDLLMain::sqccz_GetModuleName(), CT_TextDLLMain::sqccz_GetModuleName(),
              CT_InterfaceDLLMain::sqccz_GetModuleName());
  std::printf("Translation memories work from the command line: qlx-tm creates one, imports pairs and TMX,\n"
              "TM-WIN, TM-DOS and TM/2 files into it, looks sentences up (exact and fuzzy matches) and exports\n"
              "it (qlx-tm help). The application window and the word-processor link are not built yet.\n");
  return 0;
}

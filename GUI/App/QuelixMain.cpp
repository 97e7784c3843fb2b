// Entry point of the program: the application object, the program-wide
// registrations that come before any window, and the framework's start.
#include "GUI/App/LVApplication.h"
#include "GUI/Shell/LVGlobals.h"
#include "StandIns/WordSpell/WordSpellRegistration.h"

#include <cstdio>

namespace
{
// The one application object of the process.
CT_LV_Application so_Application;
}  // namespace

int main(int argc, char** argv)
{
  if (CT_LV_Application::sb_AsksForHelp(argc, argv))
  {
    std::fputs(CT_LV_Application::so_Usage().c_str(), stdout);
    return 0;
  }
  // The engine reads the user's options and texts through the shell from here on.
  CT_LV_Globals::spco_GetGlobals();
  // The word processor's spelling is served by the stand-in beside us when
  // LibreOffice is installed; its registration follows what is installed.
  CT_WordSpellRegistration::sb_Register(CT_WordSpellRegistration::sso_DefaultPlaces());
  return AfxWinMain(argc, argv);
}

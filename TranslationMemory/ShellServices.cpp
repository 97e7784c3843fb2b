// The services of the program above the engine, and their defaults
// (ShellServices.h).
#include "TranslationMemory/ShellServices.h"

#include "TranslationMemory/TMOptions.h"

#include <atomic>

namespace
{
// Keeps one atomic pointer as its shared state; spcco_Get answers from it or, when it is null,
// from a constant object that inherits the base class's answers.
class CT_DefaultServices final : public CT_TMShellServices
{
};

const CT_DefaultServices sco_Defaults;
std::atomic<const CT_TMShellServices*> spcco_Installed{nullptr};
}  // namespace

const CT_TMShellServices* CT_TMShellServices::spcco_Get()
{
  const CT_TMShellServices* pcco = spcco_Installed.load(std::memory_order_acquire);
  return pcco != nullptr ? pcco : &sco_Defaults;
}

void CT_TMShellServices::sv_Install(const CT_TMShellServices* pcco_Services)
{
  // The release pairs with the acquire in spcco_Get: a thread that sees the new pointer also sees
  // the object as built before it was installed.
  spcco_Installed.store(pcco_Services, std::memory_order_release);
}

const CT_TMOptions* CT_TMShellServices::pcco_GetSettings() const
{
  static const CT_TMOptions sco_Settings;
  return &sco_Settings;
}

HINSTANCE CT_TMShellServices::h_GetResourceHandle() const
{
  return CT_LoadString::sh_GetProgramModule();
}

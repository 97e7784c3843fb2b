// CT_TMShellServices: everything the translation-memory engine reads from
// the program above it: the user's options (CT_TMOptions: the
// localisation of recognised tokens, the match penalties) and the module
// whose string table holds the texts of match descriptions (TMStrings.str).
//
// The engine owns this interface so that it depends on nothing above it:
// the application shell derives its own object from it and installs that
// at start-up. Until something is installed, and in every program without
// a shell (the command-line tools, the engine's tests), this class itself
// answers: every option at its default, and the program's own module, into
// which every program that links the engine compiles the engine's string
// table.
//
// spcco_Get() gives the object in force; it is never null. Install before
// the engine is used from several threads; the installed object must stay
// alive until it is replaced (sv_Install(nullptr) returns to the defaults).
// Reading the object in force is safe from any thread. Nothing fails.
#pragma once

#include "Platform/Basis/Services/LoadString.h"

class CT_TMOptions;

class CT_TMShellServices
{
public:
  // The object in force: the installed one, else the defaults.
  static const CT_TMShellServices* spcco_Get();
  static void sv_Install(const CT_TMShellServices* pcco_Services);

  // The user's options; the defaults unless overridden.
  virtual const CT_TMOptions* pcco_GetSettings() const;
  // The module the description texts load from; the program unless
  // overridden.
  virtual HINSTANCE h_GetResourceHandle() const;

protected:
  CT_TMShellServices() = default;
  CT_TMShellServices(const CT_TMShellServices&) = default;
  CT_TMShellServices& operator=(const CT_TMShellServices&) = default;
  virtual ~CT_TMShellServices() = default;
};

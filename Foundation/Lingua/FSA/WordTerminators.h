// CT_WordTerminators: what the automaton interpreter needs of a language's
// linguistic tools, the test whether a character ends a word.
//
// The per-language tool set implements it. The interpreter gets one through
// the provider that the tools manager installs with sv_SetProvider (a pair
// of functions that hire the tools of a language and give them back); while
// no provider is installed the interpreter holds no tools, and a word then
// begins and ends only at the edges of the text.
//
// The provider is installed at start-up, before interpreters run on other
// threads; a terminator object is used by one thread at a time unless its
// class says otherwise.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Platform/Basis/Locale/Language.h"

class QLX_LINGUA_API CT_WordTerminators
{
public:
  // Hires the tools of a language (null when there are none); every hired
  // object is given back through the fire function exactly once.
  struct st_Provider
  {
    const CT_WordTerminators* (*pf_Hire)(CT_Language::et_Primary eo_Primary, CT_Language::et_Sub eo_Sub);
    void (*pf_Fire)(const CT_WordTerminators* pcco_Tools);
  };

  virtual ~CT_WordTerminators();

  // Does the character end a word in the tools' language?
  virtual bool vb_IsWordTerminator(char16_t u) const = 0;

  // Installs the provider (copied); null removes it. Interpreters that hold
  // tools keep them until they change language or die.
  static void sv_SetProvider(const st_Provider* pcso_Provider);
  static const st_Provider* spcso_GetProvider();

protected:
  CT_WordTerminators() = default;
  CT_WordTerminators(const CT_WordTerminators&) = default;
  CT_WordTerminators& operator=(const CT_WordTerminators&) = default;
};

// Shared by the fuzz targets of the TM engine: the check that stops a run,
// and the in-memory TM they work on.
#pragma once

#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdlib>
#include <memory>

// Stops the run (a finding) when the condition does not hold.
inline void sv_Check(bool b_Condition)
{
  if (!b_Condition)
    std::abort();
}

// A TM without files, user "fuzz", English (US) into the one target
// language given; the caller adds what its target needs.
inline std::unique_ptr<CT_TranslationMemory> spo_MakeFuzzTM(unsigned n_TargetPrimary, unsigned n_TargetSub)
{
  const CT_UString o_User(u"fuzz");
  auto po = std::make_unique<CT_TranslationMemory>(nullptr, &o_User);
  st_TMSetup* pso = po->pso_GetSetup();
  pso->so_Source.n_Primary = CT_Language::eo_English;
  pso->so_Source.n_Sub = CT_Language::eo_EnglishUS;
  pso->n_Targets = 1;
  pso->aso_Targets[0].n_Primary = n_TargetPrimary;
  pso->aso_Targets[0].n_Sub = n_TargetSub;
  return po;
}

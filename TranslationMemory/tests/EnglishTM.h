// The TM most tests and benchmarks start from: created from English (US) to
// German (Germany), or to the target given, keeping every system field
// unless told otherwise. The caller owns the TM object (any class derived
// from CT_TranslationMemory) and names its file and user; after the call
// the TM is open exclusively, or the error is pending.
#pragma once

#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TMSetup.h"
#include "TranslationMemory/TranslationMemory.h"

namespace tm_test
{
inline void sv_CreateEnglishTM(CT_TranslationMemory* pco_TM, unsigned n_TargetPrimary = CT_Language::eo_German,
                               unsigned n_TargetSub = CT_Language::eo_GermanGermany, unsigned n_SystemFields = 0x3F)
{
  st_TMSetup* pso = pco_TM->pso_GetSetup();
  pso->n_SystemFields = n_SystemFields;
  pso->n_Targets = 1;
  pso->aso_Targets[0].n_Primary = n_TargetPrimary;
  pso->aso_Targets[0].n_Sub = n_TargetSub;
  pco_TM->v_Create(CT_Language::eo_English, CT_Language::eo_EnglishUS);
}
}  // namespace tm_test

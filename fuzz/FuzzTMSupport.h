// Shared by the fuzz targets of the TM engine: the in-memory TMs they work
// on, and the private file a reader target reads its input from.
#pragma once

#include "FuzzSupport.h"
#include "Platform/Basis/Locale/Language.h"
#include "Platform/Basis/Strings/String.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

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

// The TM the exchange-file readers fill: English (US) into German (Germany)
// and Japanese, keeping the six system fields the exchange formats carry.
inline std::unique_ptr<CT_TranslationMemory> spo_MakeExchangeFuzzTM()
{
  auto po = spo_MakeFuzzTM(CT_Language::eo_German, CT_Language::eo_GermanGermany);
  st_TMSetup* pso = po->pso_GetSetup();
  pso->n_SystemFields = 63;
  pso->n_Targets = 2;
  pso->aso_Targets[1] = {CT_Language::eo_Japanese, 1, {}};
  return po;
}

// Adds an attribute and a text field of each name.
inline void sv_AddFuzzFields(CT_TranslationMemory* pco_TM, std::initializer_list<const char16_t*> aqcuz_Names)
{
  for (const char16_t* qcuz : aqcuz_Names)
  {
    const CT_UString o(qcuz);
    pco_TM->n_AddAttribute(&o);
    pco_TM->n_AddTextField(&o);
  }
}

// Writes the input to a file in this process's own folder (so_FuzzFolder)
// and returns its path, empty when it cannot be written.
inline std::string so_WriteFuzzFile(const char* qccz_Name, const char* qccz_Ending, const uint8_t* pcb_Data,
                                    size_t n_Size)
{
  const std::string o_Path = so_FuzzFolder(qccz_Name) + "/input" + qccz_Ending;
  FILE* pf = std::fopen(o_Path.c_str(), "wb");
  if (pf == nullptr)
    return {};
  std::fwrite(pcb_Data, 1, n_Size, pf);
  std::fclose(pf);
  return o_Path;
}

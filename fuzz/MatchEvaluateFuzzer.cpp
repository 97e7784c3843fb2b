// Fuzz target for the match evaluation of a TU pair (CT_TURecord::
// n_EvaluateMatch on a CT_TUMatch).
//
// The input is three stored segment texts (RTF fragments: notes, index
// entries, fields, pictures...) separated by a 0 byte: the document's
// source, the found TU's source and the found TU's target. The pair is
// evaluated on the English (US) -> German tools. The match value and the
// net value stay within 0..100, the found TU's bytes are never changed, the
// adapted target parses again, and the description line is made; errors
// may be pending (a fragment that does not parse), nothing may crash or
// read outside its bytes.
#include "FuzzTMSupport.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Locale/Language.h"
#include "TranslationMemory/TUMatch.h"
#include "TranslationMemory/TURecord.h"
#include "TranslationMemory/TranslationMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;

CT_TranslationMemory* spco_TM()
{
  // Destroyed at exit with what it holds, so the leak check stays quiet.
  static const std::unique_ptr<CT_TranslationMemory> spo = [] {
    auto pco = spo_MakeFuzzTM(CT_Language::eo_German, CT_Language::eo_GermanGermany);
    pco->pso_GetSetup()->n_SystemFields = 0xFF;
    pco->v_LoadSourceTools();
    pco->v_LoadTargetTools();
    // Every penalty on, so that every step runs.
    *pco->pso_GetPenalties() = st_MatchPenalties{3, 15, 2, 1, 2, 1, 0, 1};
    o_Errors.v_ClearError();
    return pco;
  }();
  return spo.get();
}

std::vector<std::string> sao_Split(const uint8_t* pcb, size_t n)
{
  std::vector<std::string> ao(1);
  for (size_t i = 0; i < n; ++i)
    if (pcb[i] == 0 && ao.size() < 3)
      ao.emplace_back();
    else if (pcb[i] != 0)
      ao.back() += static_cast<char>(pcb[i]);
  ao.resize(3);
  return ao;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pcb_Data, size_t n_Size)
{
  if (n_Size > 4096)
    return 0;
  CT_TranslationMemory* pco_TM = spco_TM();
  const std::vector<std::string> ao = sao_Split(pcb_Data, n_Size);
  auto* pco_Document = new CT_TURecord(pco_TM);
  auto* pco_Found = new CT_TURecord(pco_TM);
  CT_TUMatch o_Match(pco_Document, pco_Found);
  if (!ao[0].empty())
    pco_Document->v_SetSourceSegment(ao[0].c_str());
  if (!ao[1].empty())
    pco_Found->v_SetSourceSegment(ao[1].c_str());
  if (!ao[2].empty())
    pco_Found->v_SetTargetSegment(ao[2].c_str());
  o_Errors.v_ClearError();
  const std::string o_FoundBytes(static_cast<const char*>(pco_Found->pcco_GetRecord()->pcv_GetData()),
                                 pco_Found->n_GetLength());

  const unsigned n_Value = pco_Document->n_EvaluateMatch(nullptr, 0, 0, &o_Match);
  sv_Check(n_Value <= 100);
  sv_Check(o_Match.i_GetValue() >= 0 && o_Match.i_GetValue() <= 100);
  sv_Check(o_Match.n_GetScore() >= 0 && o_Match.n_GetScore() <= 100);
  sv_Check(o_Match.pco_GetFound() == pco_Found);
  sv_Check(std::string(static_cast<const char*>(pco_Found->pcco_GetRecord()->pcv_GetData()),
                       pco_Found->n_GetLength()) == o_FoundBytes);
  const bool b_Failed = o_Errors.b_IsPending();
  o_Errors.v_ClearError();
  // The adapted target reads again.
  if (!b_Failed)
  {
    pco_Document->pco_GetTargetText();
    pco_Document->pcco_GetTargetTokens();
    o_Errors.v_ClearError();
  }
  CT_UString o_Description;
  o_Match.v_MakeDescription(&o_Description, 4135);
  // The lookup's value of the evaluated pair.
  sv_Check(o_Match.n_ApplyPenalties(static_cast<unsigned>(o_Match.i_GetValue()), 0, pco_TM->pso_GetPenalties(),
                                    false) <= 100);
  o_Errors.v_ClearError();
  return 0;
}

// Fuzz target for the match evaluation of a TU pair (CT_TURecord::
// n_EvaluateMatch on a CT_TUMatch).
//
// The input is three stored segment texts (RTF fragments: notes, index
// entries, fields, pictures...) separated by a 0 byte: the document's
// source, the found TU's source and the found TU's target. The pair is
// evaluated on the English (US) -> German tools, first without a document
// text, then with the document's source as its document text (placeables
// and sub-segments carried into the target), then over the placeable text
// built from the document's segment (a tag ends in a blank for an input of
// odd length). The match value and the net value stay within 0..100, the
// found TU's bytes are never changed, the adapted target parses again and
// stays a sound text, the current placeable lies within the placeable
// text, and the description line is made; errors may be pending (a
// fragment that does not parse), nothing may crash or read outside its
// bytes.
#include "FuzzTMSupport.h"
#include "Foundation/Text/RTF/Segment/CoarseSegment.h"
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

// One evaluation of the pair and the checks that follow it.
template <class F>
void sv_Evaluate(CT_TUMatch* pco_Match, const std::string& o_FoundBytes, F f_Evaluate)
{
  CT_TURecord* pco_Document = pco_Match->pco_GetDocument();
  const CT_TURecord* pcco_Found = pco_Match->pco_GetFound();
  const unsigned n_Value = f_Evaluate();
  sv_Check(n_Value <= 100);
  sv_Check(pco_Match->i_GetValue() >= 0 && pco_Match->i_GetValue() <= 100);
  sv_Check(pco_Match->n_GetScore() >= 0 && pco_Match->n_GetScore() <= 100);
  sv_Check(std::string(static_cast<const char*>(pcco_Found->pcco_GetRecord()->pcv_GetData()),
                       pcco_Found->n_GetLength()) == o_FoundBytes);
  const bool b_Failed = o_Errors.b_IsPending();
  o_Errors.v_ClearError();
  // The adapted target is sound and reads again.
  if (!b_Failed)
  {
    if (const CT_RTF_Text* pcco_Target = pco_Document->pco_GetTargetText())
      sv_Check(pcco_Target->b_IsValid());
    pco_Document->pcco_GetTargetTokens();
    o_Errors.v_ClearError();
  }
  CT_UString o_Description;
  pco_Match->v_MakeDescription(&o_Description, 4135);
  // The lookup's value of the evaluated pair.
  sv_Check(pco_Match->n_ApplyPenalties(static_cast<unsigned>(pco_Match->i_GetValue()), 0, spco_TM()->pso_GetPenalties(),
                                       false) <= 100);
  o_Errors.v_ClearError();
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

  sv_Evaluate(&o_Match, o_FoundBytes, [&] { return pco_Document->n_EvaluateMatch(nullptr, 0, 0, &o_Match); });
  // With the document text: the document's own source, as the shell has it.
  sv_Evaluate(&o_Match, o_FoundBytes, [&] {
    const CT_RTF_Text* pcco_Text = pco_Document->pco_GetSourceText();
    return pcco_Text != nullptr ? pco_Document->n_EvaluateMatch(pcco_Text, 1, -1, &o_Match) : 0u;
  });
  // Over the placeable text of the document's segment.
  sv_Evaluate(&o_Match, o_FoundBytes, [&] {
    const CT_RTF_Text* pcco_Text = pco_Document->pco_GetSourceText();
    if (pcco_Text == nullptr)
      return 0u;
    auto* pco_Segment = static_cast<CT_RTF_CoarseSegment*>(
      pcco_Text->pco_OfGetMark(1, nullptr) != nullptr
        ? pcco_Text->pco_OfGetMark(1, nullptr)->vpv_IsA(CT_RTF_CoarseSegment::spcco_GetType())
        : nullptr);
    o_Match.v_BuildDocumentSegment(pco_Segment, pco_Segment, nullptr, n_Size % 2 != 0);
    const int n_Placeables = static_cast<int>(o_Match.pco_GetPlaceables()->n_GetItems());
    sv_Check(o_Match.i_GetCurrentPlaceable() == (n_Placeables != 0 ? 1 : 0));
    sv_Check(o_Match.pco_GetPlaceables()->b_IsValid());
    o_Match.n_Evaluate(nullptr);
    return static_cast<unsigned>(o_Match.i_GetValue());
  });
  return 0;
}

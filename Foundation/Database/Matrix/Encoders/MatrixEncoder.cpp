#include "Foundation/Database/Matrix/Encoders/MatrixEncoder.h"

#include "Foundation/Database/Matrix/Encoders/NGramMatrixEncoder.h"
#include "Foundation/Database/Matrix/Encoders/ScriptMatrixEncoders.h"
#include "Foundation/Database/Matrix/Encoders/WordMatrixEncoder.h"
#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticTools.h"
#include "Foundation/Lingua/LinguisticTools/LinguisticToolsManager.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Memory/Heap.h"
#include "Platform/Basis/Containers/Compare.h"
#include "Platform/Basis/Core/ErrorManager.h"

#include <algorithm>
#include <vector>

QLX_DEFINE_TYPE_ROOT(CT_MatrixEncoder)

namespace
{
CT_ErrorManager* const spco_Errors = CT_ErrorManager::spco_ErrorManager;

// Neighbour bonus and isolation penalty of the match table.
constexpr unsigned sn_NeighbourBonus = 10;
// A matched word scores at least this, however different its case.
constexpr unsigned sn_WordFloor = 85;
}  // namespace

void* CT_MatrixEncoder::operator new(size_t n_Bytes) noexcept
{
  return CT_Heap::spv_NewNoThrow(n_Bytes);
}

void CT_MatrixEncoder::operator delete(void* pv_Block) noexcept
{
  CT_Heap::sv_Delete(pv_Block);
}

CT_KeyMemo::~CT_KeyMemo() = default;
CT_KeyPlan::~CT_KeyPlan() = default;

std::unique_ptr<CT_KeyMemo> CT_MatrixEncoder::vpo_MakeKeyMemo() const
{
  return nullptr;
}

CT_MatrixEncoder::~CT_MatrixEncoder() = default;

bool CT_KeyPlan::vb_Answers(unsigned, bool) const
{
  return true;
}

std::unique_ptr<CT_KeyPlan> CT_MatrixEncoder::vpo_PlanKey(const CT_TokenArray*) const
{
  return nullptr;
}

unsigned CT_MatrixEncoder::vn_ComputePlannedKey(const CT_KeyPlan*, unsigned*, unsigned, unsigned, int, bool)
{
  return 0;
}

unsigned CT_MatrixEncoder::vn_ComputeKey(const CT_TokenArray* pcco_Tokens, unsigned* pn_Features,
                                         unsigned n_MaxFeatures, unsigned n_Limit, int i_SortUnique, bool b_NewFeatures)
{
  if (!pcco_Tokens)
    return 0;
  return vn_ComputeKey(pcco_Tokens->pcco_GetString(), pn_Features, n_MaxFeatures, n_Limit, i_SortUnique, b_NewFeatures);
}

unsigned CT_MatrixEncoder::vn_ComputeKey(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                                         unsigned n_Limit, int i_SortUnique, bool b_NewFeatures)
{
  if (!pn_Features || n_MaxFeatures == 0)
    return 0;
  const unsigned n = vn_Encode(pcco_Text, pn_Features, n_MaxFeatures, n_Limit, b_NewFeatures);
  return i_SortUnique ? sn_SortAndUniqueKey(pn_Features, n) : n;
}

unsigned CT_MatrixEncoder::vn_Encode(const CT_String* pcco_Text, unsigned* pn_Features, unsigned n_MaxFeatures,
                                     unsigned n_Limit, bool)
{
  (void)pcco_Text;
  (void)pn_Features;
  (void)n_MaxFeatures;
  (void)n_Limit;
  return 0;
}

unsigned CT_MatrixEncoder::sn_SortAndUniqueKey(unsigned* pn_Values, unsigned n)
{
  if (n < 2)
    return n;
  std::sort(pn_Values, pn_Values + n);
  return static_cast<unsigned>(std::unique(pn_Values, pn_Values + n) - pn_Values);
}

// The match table. Each target token k scores the best match it has with a
// source token: 100 for equal texts, or for a word the word similarity
// raised to at least 85. Then neighbours count, left to right over the
// adjusted scores: a match with a matched right neighbour, or else a
// matched left neighbour, gains 10 (a second position with a matched left
// neighbour also gives the first another 10); an isolated match loses 10.
// The value is the m-th highest score, m = min(source count, target
// count); the positions that reach it and the minimum enter the table.
unsigned CT_MatrixEncoder::vn_MakeMatchTable(CT_Array<unsigned>* pco_Table, unsigned n_Minimum,
                                             const CT_TokenArray* pcco_Source, const CT_TokenArray* pcco_Target)
{
  if (!pco_Table)
    return 0;
  pco_Table->v_Set(8);
  const unsigned S = pcco_Source ? pcco_Source->n_GetCount() : 0;
  const unsigned T = pcco_Target ? pcco_Target->n_GetCount() : 0;
  if (S == 0 || T == 0)
    return 0;

  const bool b_NoCase = vpv_IsA(CT_JapaneseMatrixEncoder::spcco_GetType()) != nullptr;
  std::vector<unsigned> an_Score(T + 1, 0);  // 1-based
  for (unsigned i = 1; i <= S; ++i)
  {
    const CT_Token* pcco_SourceToken = pcco_Source->pcco_GetAt(i);
    const CT_UString* pcco_SourceText = pcco_SourceToken->vpcco_GetString();
    for (unsigned k = T; k >= 1; --k)
    {
      const CT_UString* pcco_TargetText = pcco_Target->pcco_GetAt(k)->vpcco_GetString();
      const int i_Order =
        b_NoCase ? CT_Compare::si_CompareNoCaseQUZ(pcco_SourceText->qcuz_GetString(), pcco_TargetText->qcuz_GetString())
                 : CT_Compare::si_CompareCaseQUZ(pcco_SourceText->qcuz_GetString(), pcco_TargetText->qcuz_GetString());
      if (i_Order != 0)
        continue;
      sv_ScoreMatch(&an_Score[k], pcco_SourceToken, pcco_Target->pcco_GetAt(k));
    }
  }

  const unsigned n_Threshold = sn_RankMatches(&an_Score, std::min(S, T), n_Minimum, pco_Table);
  return pco_Table->b_IsEmpty() ? 0 : n_Threshold;
}

void CT_MatrixEncoder::sv_ScoreMatch(unsigned* pn_Score, const CT_Token* pcco_Source, const CT_Token* pcco_Target)
{
  if (pcco_Source->eo_GetType() != CT_Token::es_Word)
  {
    *pn_Score = 100;
    return;
  }
  const unsigned n_Value = std::max(
    CT_WordCompare::sn_Diff(pcco_Source->vpcco_GetString(), pcco_Target->vpcco_GetString(), nullptr), sn_WordFloor);
  *pn_Score = std::max(*pn_Score, n_Value);
}

unsigned CT_MatrixEncoder::sn_RankMatches(std::vector<unsigned>* pan_Score, unsigned m, unsigned n_Minimum,
                                          CT_Array<unsigned>* pco_Table)
{
  std::vector<unsigned>& an_Score = *pan_Score;
  const unsigned T = static_cast<unsigned>(an_Score.size()) - 1;
  for (unsigned j = 1; j <= T; ++j)
  {
    const unsigned v = an_Score[j];
    if (v == 0)
      continue;
    if (j < T && an_Score[j + 1] != 0)
      an_Score[j] = v + sn_NeighbourBonus;
    else if (j > 1 && an_Score[j - 1] != 0)
    {
      an_Score[j] = v + sn_NeighbourBonus;
      if (j == 2)
        an_Score[1] += sn_NeighbourBonus;
    }
    else if (v > 5)
      an_Score[j] = v - sn_NeighbourBonus;
  }

  std::vector<unsigned> an_Sorted(an_Score.begin() + 1, an_Score.end());
  std::sort(an_Sorted.begin(), an_Sorted.end(), [](unsigned a, unsigned b) { return si_CompareN(a, b) < 0; });
  const unsigned n_Threshold = an_Sorted[m - 1];
  for (unsigned j = 1; j <= T; ++j)
    if (an_Score[j] >= n_Threshold && an_Score[j] >= n_Minimum)
      pco_Table->v_Insert(j);
  return n_Threshold;
}

CT_MatrixEncoder* CT_MatrixEncoder::spco_CreateCompatibleEncoder(CT_Language::et_Primary eo_Primary,
                                                                 CT_Language::et_Sub eo_Sub)
{
  CT_MatrixEncoder* pco_Encoder = nullptr;
  switch (eo_Primary)
  {
  case CT_Language::eo_Chinese:
    pco_Encoder = new CT_ChineseMatrixEncoder;
    break;
  case CT_Language::eo_Japanese:
    pco_Encoder = new CT_JapaneseMatrixEncoder;
    break;
  case CT_Language::eo_Korean:
    pco_Encoder = new CT_KoreanMatrixEncoder;
    break;
  case CT_Language::eo_Thai:
    pco_Encoder = new CT_ThaiMatrixEncoder;
    break;
  default:
  {
    // A tool set whose resources could not be loaded comes back with the
    // error pending: that language has no tools.
    const bool b_WasPending = spco_Errors->b_IsPending();
    CT_LinguisticToolsManager* pco_Manager = CT_LinguisticToolsManager::spco_GetLinguisticToolsManager();
    const CT_LinguisticTools* pcco_Tools = pco_Manager->pco_Hire(eo_Primary, eo_Sub);
    if (!b_WasPending && spco_Errors->b_IsPending())
    {
      QLX_ADD_LOCATION();
      pco_Manager->v_Fire(pcco_Tools);
      return nullptr;
    }
    auto* pco_NGram = new CT_WordNGramMatrixEncoder(2, 0, 0);
    if (pco_NGram)
    {
      // The built-in mapping first: the tools leave the buffer alone when
      // the resource file has no alphabet for the code page.
      char ac_Alphabet[256];
      CT_NGramMatrixEncoder::sv_GetBuiltInMapping(ac_Alphabet);
      pcco_Tools->v_GetMatrixAlphabet(ac_Alphabet);
      if (!b_WasPending && spco_Errors->b_IsPending())
      {
        spco_Errors->v_ClearError();
        CT_NGramMatrixEncoder::sv_GetBuiltInMapping(ac_Alphabet);
      }
      pco_NGram->v_SetMapping(ac_Alphabet);
    }
    pco_Manager->v_Fire(pcco_Tools);
    pco_Encoder = pco_NGram;
  }
  }
  if (!pco_Encoder)
  {
    if (!spco_Errors->b_IsPending())
      spco_Errors->v_SetErrorText(sn_ErrorNoEncoder, u"The fuzzy index could not make an encoder for the language.");
    QLX_ADD_LOCATION();
  }
  return pco_Encoder;
}

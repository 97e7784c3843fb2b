#include "Foundation/Lingua/Stemmer/Stemmer.h"

#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Platform/Basis/Containers/CompList.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"
#include "Platform/Basis/Text/CharProperties.h"

#include <algorithm>
#include <string_view>

namespace
{
// Removes one letter of the last pair of equal letters at positions p - 1
// and p, p from the end down to n_Lowest (at least 1), whose letter is (or is not) a
// vowel. True when one was removed.
bool sb_DeleteLastDouble(CT_UString* pco_Word, size_t n_Lowest, bool b_Vowels)
{
  const std::u16string_view o_Word = pco_Word->o_GetText();
  for (size_t p = o_Word.size(); p-- > n_Lowest;)
    if (o_Word[p] == o_Word[p - 1] && CT_CharProperties::sb_IsVowel(o_Word[p]) == b_Vowels)
    {
      pco_Word->vv_Remove(p, 1);
      return true;
    }
  return false;
}
}  // namespace

void CT_Stemmer::sv_Stem(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Word)
{
  sn_StemInternal(pcco_Set, pco_Word);
}

CT_UString* CT_Stemmer::spco_Stem(const CT_StemmingRuleSet* pcco_Set, const CT_UString* pcco_Word)
{
  CT_UString* pco_Stem = new CT_UString(*pcco_Word);
  if (pco_Stem)
    sn_StemInternal(pcco_Set, pco_Stem);
  return pco_Stem;
}

void CT_Stemmer::sv_Stem(const CT_StemmingRuleSet* pcco_Set, const CT_UString* pcco_Word, CT_UString* pco_Stem)
{
  *pco_Stem = *pcco_Word;
  sn_StemInternal(pcco_Set, pco_Stem);
}

unsigned CT_Stemmer::sn_StemInternal(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Word)
{
  if (!pcco_Set || pcco_Set->n_GetCount() == 0)
  {
    sv_BruteForceStem(pcco_Set, pco_Word);
    return 1;
  }
  const uint64_t n_Length = pco_Word->vn_GetLength();
  const bool b_Short = n_Length < pcco_Set->n_GetMinWordLength();
  const uint64_t n_ByPercentage = n_Length * pcco_Set->n_GetMinStemPercentage() / 100;
  const unsigned n_MinStem =
    static_cast<unsigned>(std::min<uint64_t>(std::max<uint64_t>(pcco_Set->n_GetMinStemLength(), n_ByPercentage), UINT32_MAX));
  const uint64_t n_MaxSuccesses = pcco_Set->n_GetMaxRuleApplications();
  // A failing rule that restarts would loop without a success; bound the visits too.
  const uint64_t n_MaxVisits = (n_MaxSuccesses + 2) * pcco_Set->n_GetCount();

  CT_StemmingRuleSetIterator o_Rules(pcco_Set);
  o_Rules.v_First(0);
  unsigned n_Successes = 0;
  for (uint64_t n_Visits = 0; n_Visits < n_MaxVisits && n_Successes <= n_MaxSuccesses; ++n_Visits)
  {
    const CT_StemmingRule* pcco_Rule = o_Rules.pcco_GetRule();
    if (!pcco_Rule)
      break;
    CT_StemmingRule::et_Continuation eo_Next;
    if (sb_ApplyRule(pco_Word, n_MinStem, b_Short, pcco_Rule, pcco_Set))
    {
      ++n_Successes;
      eo_Next = pcco_Rule->eo_GetSuccessContinuation();
    }
    else
    {
      eo_Next = pcco_Rule->eo_GetFailContinuation();
    }
    if (eo_Next == CT_StemmingRule::es_Continue)
      o_Rules.v_Next(0);
    else if (eo_Next == CT_StemmingRule::es_Restart)
      o_Rules.v_First(0);
    else
      break;
  }
  return n_Successes;
}

bool CT_Stemmer::sb_ApplyRule(CT_UString* pco_Word, unsigned n_MinStem, bool b_Short, const CT_StemmingRule* pcco_Rule,
                              const CT_StemmingRuleSet* pcco_Set)
{
  const size_t n_Length = pco_Word->vn_GetLength();
  switch (pcco_Rule->eo_GetType())
  {
  case CT_StemmingRule::es_ToLower:
    CT_CharMappings::sv_ToLower(pco_Word);
    return true;
  case CT_StemmingRule::es_StripDiacritics:
    CT_CharMappings::sv_ToBase(pco_Word);
    return true;
  default:
    break;
  }
  if (b_Short)
    return false;
  switch (pcco_Rule->eo_GetType())
  {
  case CT_StemmingRule::es_TestOnBaseWord:
  {
    const CT_CompList* pcco_Vocabulary = pcco_Set->pcco_GetBaseVocabulary();
    return pcco_Vocabulary && pcco_Vocabulary->b_Search(pco_Word->qcuz_GetString(), nullptr, n_Length);
  }
  case CT_StemmingRule::es_DeleteLastDoubleConsonants:
  case CT_StemmingRule::es_DeleteLastDoubleVowels:
    if (n_Length > 2)
      sb_DeleteLastDouble(pco_Word, 1, pcco_Rule->eo_GetType() == CT_StemmingRule::es_DeleteLastDoubleVowels);
    return true;
  case CT_StemmingRule::es_Prefix:
  case CT_StemmingRule::es_Suffix:
  case CT_StemmingRule::es_Infix:
  case CT_StemmingRule::es_ProperInfix:
  case CT_StemmingRule::es_Circumfix:
  case CT_StemmingRule::es_Form:
  case CT_StemmingRule::es_PrefixedInfix:
  {
    const uint64_t n_RuleLength = pcco_Rule->n_GetLength();
    const uint64_t n_Replacement = std::u16string_view(pcco_Rule->qcuz_GetReplacement()).size();
    if (n_Length < n_RuleLength || n_Length - n_RuleLength + n_Replacement < n_MinStem)
      return false;
    return sb_ReplaceAffix(pco_Word, pcco_Rule);
  }
  default:
    return false;
  }
}

bool CT_Stemmer::sb_ReplaceAffix(CT_UString* pco_Word, const CT_StemmingRule* pcco_Rule)
{
  const std::u16string_view o_Affix(pcco_Rule->qcuz_GetAffix());
  // Most rules a word meets do not apply: the replacement becomes a string
  // only for the one that does.
  const auto f_Replacement = [pcco_Rule] { return CT_UString(pcco_Rule->qcuz_GetReplacement()); };
  const std::u16string_view o_Word = pco_Word->o_GetText();
  const size_t n = o_Affix.size();
  const size_t L = o_Word.size();

  if (pcco_Rule->eo_GetType() == CT_StemmingRule::es_Circumfix)
  {
    const size_t n_Bar = o_Affix.find(u'|');
    if (n_Bar == std::u16string_view::npos || n - 1 > L)
      return false;
    const std::u16string_view o_Prefix = o_Affix.substr(0, n_Bar);
    const std::u16string_view o_Suffix = o_Affix.substr(n_Bar + 1);
    if (!o_Word.starts_with(o_Prefix) || !o_Word.ends_with(o_Suffix))
      return false;
    const size_t n_Prefix = o_Prefix.size();
    const size_t n_Suffix = o_Suffix.size();
    pco_Word->vv_Remove(L - n_Suffix, n_Suffix);
    pco_Word->vv_Remove(0, n_Prefix);
    return true;
  }
  if (n > L)
    return false;
  switch (pcco_Rule->eo_GetType())
  {
  case CT_StemmingRule::es_Prefix:
    if (!o_Word.starts_with(o_Affix))
      return false;
    pco_Word->vv_Replace(0, n, f_Replacement());
    return true;
  case CT_StemmingRule::es_Suffix:
    if (!o_Word.ends_with(o_Affix))
      return false;
    pco_Word->vv_Replace(L - n, n, f_Replacement());
    return true;
  case CT_StemmingRule::es_Infix:
  case CT_StemmingRule::es_ProperInfix:
  {
    const size_t n_At = o_Word.find(o_Affix);
    if (n_At == std::u16string_view::npos)
      return false;
    if (pcco_Rule->eo_GetType() == CT_StemmingRule::es_ProperInfix && (n_At == 0 || n_At + n == L))
      return false;
    pco_Word->vv_Replace(n_At, n, f_Replacement());
    return true;
  }
  case CT_StemmingRule::es_Form:
    if (o_Word != o_Affix)
      return false;
    *pco_Word = f_Replacement();
    return true;
  default:
    return false;
  }
}

void CT_Stemmer::sv_BruteForceStem(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Word)
{
  CT_CharMappings::sv_ToLower(pco_Word);
  CT_CharMappings::sv_ToBase(pco_Word);
  size_t L = pco_Word->vn_GetLength();

  const CT_CompList* pcco_Vocabulary = pcco_Set ? pcco_Set->pcco_GetBaseVocabulary() : nullptr;
  if (pcco_Vocabulary)
  {
    unsigned n_Matched = 0;
    if (pcco_Vocabulary->b_Search(pco_Word->qcuz_GetString(), &n_Matched, L))
      return;  // the word is its own stem
    // Not held: a held beginning of at least two thirds of the word is the stem.
    if (n_Matched > 0 && n_Matched < L && n_Matched >= 2 * L / 3)
    {
      pco_Word->vv_Truncate(n_Matched);
      return;
    }
  }

  if (sb_DeleteLastDouble(pco_Word, 3, false))
    --L;
  size_t k = std::min<size_t>(L / 3, 3);
  if (L > 3 && (L - k) % 2 == 1)
    ++k;
  if (L < 3 || L - k >= 3)
    pco_Word->vv_Truncate(L - k);
  else
    pco_Word->vv_Truncate(3);
}

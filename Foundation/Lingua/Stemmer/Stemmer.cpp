/*
 * Reduces a word to its stem by running a rule set over a working copy, or by a fixed heuristic
 * when the set is null or empty. The public methods copy the text, work on the copy and store the
 * result. sn_StemInternal picks the rules and follows their continuations, sb_ApplyRule decides
 * whether a rule may act, and sb_ReplaceAffix does the matching and editing of affixes. A rule
 * that returns false has left the word as it was, so the loop can go on with the next one.
 */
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
bool sb_DeleteLastDouble(std::u16string* po_Word, size_t n_Lowest, bool b_Vowels)
{
  std::u16string& o_Word = *po_Word;
  // The test runs before the decrement, so p goes from size - 1 down to n_Lowest itself, and an
  // empty word never enters the loop.
  for (size_t p = o_Word.size(); p-- > n_Lowest;)
    if (o_Word[p] == o_Word[p - 1] && CT_CharProperties::sb_IsVowel(o_Word[p]) == b_Vowels)
    {
      o_Word.erase(p, 1);
      return true;
    }
  return false;
}
}  // namespace

void CT_Stemmer::sv_Stem(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Word)
{
  std::u16string o_Work(pco_Word->o_GetText());
  sn_StemInternal(pcco_Set, &o_Work);
  *pco_Word = o_Work;
}

CT_UString* CT_Stemmer::spco_Stem(const CT_StemmingRuleSet* pcco_Set, const CT_UString* pcco_Word)
{
  std::u16string o_Work(pcco_Word->o_GetText());
  sn_StemInternal(pcco_Set, &o_Work);
  return new CT_UString(o_Work);
}

// The word is copied before the stem is written, so both pointers may name the same string.
void CT_Stemmer::sv_Stem(const CT_StemmingRuleSet* pcco_Set, const CT_UString* pcco_Word, CT_UString* pco_Stem)
{
  std::u16string o_Work(pcco_Word->o_GetText());
  sn_StemInternal(pcco_Set, &o_Work);
  *pco_Stem = o_Work;
}

unsigned CT_Stemmer::sn_StemInternal(const CT_StemmingRuleSet* pcco_Set, std::u16string* po_Word)
{
  // The set is passed on even when it has no rules, since it may still hold a base vocabulary for
  // the heuristic.
  if (!pcco_Set || pcco_Set->n_GetCount() == 0)
  {
    sv_BruteForce(pcco_Set, po_Word);
    return 1;
  }
  const uint64_t n_Length = po_Word->size();
  const bool b_Short = n_Length < pcco_Set->n_GetMinWordLength();
  // Worked out in 64 bits so the product cannot overflow, and rounded down: 45 percent of 10
  // letters is 4. This limit and b_Short come from the word as given and are not adjusted while
  // rules shorten it.
  const uint64_t n_ByPercentage = n_Length * pcco_Set->n_GetMinStemPercentage() / 100;
  const unsigned n_MinStem = static_cast<unsigned>(
    std::min<uint64_t>(std::max<uint64_t>(pcco_Set->n_GetMinStemLength(), n_ByPercentage), UINT32_MAX));
  const uint64_t n_MaxSuccesses = pcco_Set->n_GetMaxRuleApplications();
  // A failing rule that restarts would loop without a success; bound the visits too.
  const uint64_t n_MaxVisits = (n_MaxSuccesses + 2) * pcco_Set->n_GetCount();

  // The rules in order from the first; rules that cannot apply to the word
  // as it stands fail and go on to the next, so they are counted as
  // visited without being visited. The loop ends on a stop, past the last
  // rule, or at either bound.
  const unsigned n_Rules = pcco_Set->n_GetCount();
  // Positions count from 1, so n_Next > n_Rules means that no candidate is left.
  unsigned n_Position = 1;
  unsigned n_Successes = 0;
  uint64_t n_Visits = 0;
  while (n_Successes <= n_MaxSuccesses)
  {
    const unsigned n_Next = pcco_Set->n_NextCandidate(n_Position, *po_Word);
    // Going from position 3 to candidate 7 counts 4 skipped rules here and the visited one below,
    // 5 in all. Skipping keeps the result the same only for rules that would fail on this word and
    // whose fail continuation is es_Continue.
    n_Visits += n_Next - n_Position;
    if (n_Visits >= n_MaxVisits || n_Next > n_Rules)
      break;
    const CT_StemmingRule* pcco_Rule = pcco_Set->pcco_GetRule(n_Next);
    ++n_Visits;
    CT_StemmingRule::et_Continuation eo_Next;
    if (sb_ApplyRule(po_Word, n_MinStem, b_Short, pcco_Rule, pcco_Set))
    {
      ++n_Successes;
      eo_Next = pcco_Rule->eo_GetSuccessContinuation();
    }
    else
    {
      eo_Next = pcco_Rule->eo_GetFailContinuation();
    }
    // A restart looks for candidates afresh, since the word may have changed. Any value other than
    // es_Continue and es_Restart stops the loop.
    if (eo_Next == CT_StemmingRule::es_Continue)
      n_Position = n_Next + 1;
    else if (eo_Next == CT_StemmingRule::es_Restart)
      n_Position = 1;
    else
      break;
  }
  return n_Successes;
}

bool CT_Stemmer::sb_ApplyRule(std::u16string* po_Word, unsigned n_MinStem, bool b_Short,
                              const CT_StemmingRule* pcco_Rule, const CT_StemmingRuleSet* pcco_Set)
{
  const size_t n_Length = po_Word->size();
  // These two types come before the test for short words because they apply to words of any
  // length. They count as a success even when no letter changes.
  switch (pcco_Rule->eo_GetType())
  {
  case CT_StemmingRule::es_ToLower:
    CT_CharMappings::sv_ToLower(po_Word->data(), n_Length);
    return true;
  case CT_StemmingRule::es_StripDiacritics:
    CT_CharMappings::sv_ToBase(po_Word->data(), n_Length);
    return true;
  default:
    break;
  }
  if (b_Short)
    return false;
  switch (pcco_Rule->eo_GetType())
  {
  // A pure test: the word stays as it is, and the answer only chooses between the success and the
  // fail continuation. Without a vocabulary it fails.
  case CT_StemmingRule::es_TestOnBaseWord:
  {
    const CT_CompList* pcco_Vocabulary = pcco_Set->pcco_GetBaseVocabulary();
    return pcco_Vocabulary && pcco_Vocabulary->b_Search(po_Word->c_str(), nullptr, n_Length);
  }
  case CT_StemmingRule::es_DeleteLastDoubleConsonants:
  case CT_StemmingRule::es_DeleteLastDoubleVowels:
    // Succeeds whether or not a pair was found, so the success continuation is followed in both
    // cases. Words of one or two letters are left alone.
    if (n_Length > 2)
      sb_DeleteLastDouble(po_Word, 1, pcco_Rule->eo_GetType() == CT_StemmingRule::es_DeleteLastDoubleVowels);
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
    // The first comparison keeps the unsigned subtraction from wrapping. For a word of 8 letters,
    // a rule length of 3 and a replacement of 1, the result is 6, which is refused if n_MinStem is
    // 7.
    if (n_Length < n_RuleLength || n_Length - n_RuleLength + n_Replacement < n_MinStem)
      return false;
    return sb_ReplaceAffix(po_Word, pcco_Rule);
  }
  default:
    return false;
  }
}

bool CT_Stemmer::sb_ReplaceAffix(std::u16string* po_Word, const CT_StemmingRule* pcco_Rule)
{
  const std::u16string_view o_Affix(pcco_Rule->qcuz_GetAffix());
  const std::u16string_view o_Replacement(pcco_Rule->qcuz_GetReplacement());
  // A view into the word being edited: it must not be used once po_Word has changed, so all
  // matching comes before the first edit.
  const std::u16string_view o_Word = *po_Word;
  const size_t n = o_Affix.size();
  const size_t L = o_Word.size();

  if (pcco_Rule->eo_GetType() == CT_StemmingRule::es_Circumfix)
  {
    const size_t n_Bar = o_Affix.find(u'|');
    // The bar is not part of the word, so n - 1 letters are needed. This keeps the two parts from
    // sharing letters: "ab|bc" needs 4 and is refused for "abc", though that begins with "ab" and
    // ends with "bc".
    if (n_Bar == std::u16string_view::npos || n - 1 > L)
      return false;
    const std::u16string_view o_Prefix = o_Affix.substr(0, n_Bar);
    const std::u16string_view o_Suffix = o_Affix.substr(n_Bar + 1);
    if (!o_Word.starts_with(o_Prefix) || !o_Word.ends_with(o_Suffix))
      return false;
    const size_t n_Prefix = o_Prefix.size();
    const size_t n_Suffix = o_Suffix.size();
    // The end goes first, while L still gives its position. With "ge|t", "gemacht" becomes
    // "gemach" and then "mach".
    po_Word->erase(L - n_Suffix, n_Suffix);
    po_Word->erase(0, n_Prefix);
    return true;
  }
  if (n > L)
    return false;
  // An empty affix matches any word as a prefix or suffix, so such a rule just adds its
  // replacement at that end.
  switch (pcco_Rule->eo_GetType())
  {
  case CT_StemmingRule::es_Prefix:
    if (!o_Word.starts_with(o_Affix))
      return false;
    po_Word->replace(0, n, o_Replacement);
    return true;
  case CT_StemmingRule::es_Suffix:
    if (!o_Word.ends_with(o_Affix))
      return false;
    po_Word->replace(L - n, n, o_Replacement);
    return true;
  case CT_StemmingRule::es_Infix:
  case CT_StemmingRule::es_ProperInfix:
  {
    // The first occurrence decides. In "banana" the affix "an" is found at 1, which es_ProperInfix
    // accepts because letters remain on both sides.
    const size_t n_At = o_Word.find(o_Affix);
    if (n_At == std::u16string_view::npos)
      return false;
    if (pcco_Rule->eo_GetType() == CT_StemmingRule::es_ProperInfix && (n_At == 0 || n_At + n == L))
      return false;
    po_Word->replace(n_At, n, o_Replacement);
    return true;
  }
  case CT_StemmingRule::es_Form:
    if (o_Word != o_Affix)
      return false;
    *po_Word = o_Replacement;
    return true;
  default:
    return false;
  }
}

void CT_Stemmer::sv_BruteForceStem(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Word)
{
  std::u16string o_Work(pco_Word->o_GetText());
  sv_BruteForce(pcco_Set, &o_Work);
  *pco_Word = o_Work;
}

// Tries the vocabulary first and cuts letters blindly only if that gives no stem. Case and
// diacritics go before the search, so the vocabulary is asked for the plain form.
void CT_Stemmer::sv_BruteForce(const CT_StemmingRuleSet* pcco_Set, std::u16string* po_Word)
{
  size_t L = po_Word->size();
  CT_CharMappings::sv_ToLower(po_Word->data(), L);
  CT_CharMappings::sv_ToBase(po_Word->data(), L);

  const CT_CompList* pcco_Vocabulary = pcco_Set ? pcco_Set->pcco_GetBaseVocabulary() : nullptr;
  if (pcco_Vocabulary)
  {
    unsigned n_Matched = 0;
    // L is at least the matched length here, and the bound is rounded down: for 7 letters, 2 * 7 /
    // 3 is 4, so a held beginning of 4 letters is enough.
    if (pcco_Vocabulary->b_Search(po_Word->c_str(), &n_Matched, L))
      return;  // the word is its own stem
    // Not held: a held beginning of at least two thirds of the word is the stem.
    if (n_Matched > 0 && n_Matched < L && n_Matched >= 2 * L / 3)
    {
      po_Word->resize(n_Matched);
      return;
    }
  }

  // L must follow the erased letter, as the cuts below are reckoned from it. "running" becomes
  // "runing", with L = 6.
  if (sb_DeleteLastDouble(po_Word, 3, false))
    --L;
  // Takes a third of the word, at most 3 letters, and one more if an odd number would remain. For
  // 7 letters k is 2, leaving 5, so it becomes 3 and 4 remain; for 10 letters k goes from 3 to 4
  // and 6 remain.
  size_t k = std::min<size_t>(L / 3, 3);
  if (L > 3 && (L - k) % 2 == 1)
    ++k;
  // Below 3 letters k is 0 and nothing is cut. With 4 letters k becomes 2, which would leave 2, so
  // the other branch keeps 3.
  if (L < 3 || L - k >= 3)
    po_Word->resize(L - k);
  else
    po_Word->resize(3);
}

// Fuzz target for the stored stemming rule set and the rule text reader.
//
// The input is read as a stored set. A refused set must leave error 13
// pending and the set as it was. An accepted one must write back bytes that
// read back to the very same bytes, its text form must read back to the same
// text, and the stemmer must end on it for a few words; the rules the set
// lets the stemmer pass over for a word must be rules that fail on it and
// go on to the next. The input is also
// read as rule text (UTF-8): what is read must write out a text that reads
// back to the same text.
#include "FuzzSupport.h"
#include "Foundation/Lingua/Stemmer/Stemmer.h"
#include "Foundation/Lingua/Stemmer/StemmingRule.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleSet.h"
#include "Foundation/Lingua/Stemmer/StemmingRuleText.h"
#include "Platform/Basis/Containers/Buffer.h"
#include "Platform/Basis/Core/ErrorManager.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
CT_Buffer so_Stored(const CT_StemmingRuleSet& o_Set)
{
  CT_Buffer o_Buffer;
  o_Set.v_Get(&o_Buffer);
  return o_Buffer;
}

CT_UString so_Text(const CT_StemmingRuleSet& o_Set)
{
  CT_UString o_Text;
  CT_StemmingRuleIOAsText::sv_Write(&o_Set, &o_Text);
  return o_Text;
}

// Text that was written reads back to a set that writes the same text.
void sv_CheckTextStable(const CT_StemmingRuleSet& o_Set)
{
  // The text form gives the rules without a replacement part no texts; a
  // stored rule of those kinds that has some cannot be carried.
  for (unsigned n = 1; n <= o_Set.n_GetCount(); ++n)
  {
    const CT_StemmingRule* pcco_Rule = o_Set.pcco_GetRule(n);
    if (pcco_Rule->eo_GetType() >= CT_StemmingRule::es_ToLower &&
        pcco_Rule->eo_GetType() <= CT_StemmingRule::es_TestOnBaseWord &&
        (pcco_Rule->qcuz_GetAffix()[0] != 0 || pcco_Rule->qcuz_GetReplacement()[0] != 0))
      return;
  }
  const CT_UString o_Text = so_Text(o_Set);
  CT_StemmingRuleSet o_Read;
  if (!CT_StemmingRuleIOAsText::sb_Read(&o_Read, &o_Text))
  {
    // Only texts the form cannot carry fail: a quote or a line break inside
    // an affix, unknown kinds or continuations.
    CT_ErrorManager::spco_ErrorManager->v_ClearError();
    return;
  }
  sv_Check(so_Text(o_Read).o_GetText() == o_Text.o_GetText());
}

// Every rule n_NextCandidate passes over, from every position, is a suffix
// or form rule with a text the word does not end in (is not), going on to
// the next rule on failure.
void sv_CheckPassedOver(const CT_StemmingRuleSet& o_Set, std::u16string_view o_Word)
{
  const unsigned n_Count = o_Set.n_GetCount();
  for (unsigned n = 1; n <= n_Count + 1; ++n)
  {
    const unsigned n_Next = o_Set.n_NextCandidate(n, o_Word);
    sv_Check(n_Next >= n && n_Next <= n_Count + 1);
    for (unsigned m = n; m < n_Next; ++m)
    {
      const CT_StemmingRule* pcco_Rule = o_Set.pcco_GetRule(m);
      const std::u16string_view o_Affix(pcco_Rule->qcuz_GetAffix());
      sv_Check(pcco_Rule->eo_GetFailContinuation() == CT_StemmingRule::es_Continue && !o_Affix.empty());
      sv_Check((pcco_Rule->eo_GetType() == CT_StemmingRule::es_Suffix && !o_Word.ends_with(o_Affix)) ||
               (pcco_Rule->eo_GetType() == CT_StemmingRule::es_Form && o_Word != o_Affix));
    }
  }
}

void sv_Stem(const CT_StemmingRuleSet& o_Set)
{
  // The stemmer is bounded by the set's own limit; keep the run short.
  if (o_Set.n_GetMaxRuleApplications() > 1000)
    return;
  for (const char16_t* qcuz_Word : {u"", u"a", u"Running", u"connections", u"unhappiness", u"geMACHT", u"ééé"})
  {
    CT_UString o_Word(qcuz_Word);
    sv_CheckPassedOver(o_Set, o_Word.o_GetText());
    CT_Stemmer::sv_Stem(&o_Set, &o_Word);
    sv_CheckPassedOver(o_Set, o_Word.o_GetText());
  }
  // Words that end in the set's own texts.
  for (unsigned n = 1; n <= o_Set.n_GetCount() && n <= 64; ++n)
    sv_CheckPassedOver(o_Set, std::u16string(u"stem") + o_Set.pcco_GetRule(n)->qcuz_GetAffix());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > 65536)
    return 0;
  CT_ErrorManager& o_Errors = *CT_ErrorManager::spco_ErrorManager;
  o_Errors.v_ClearError();

  const CT_Buffer o_Input(data, static_cast<unsigned>(size));
  CT_StemmingRuleSet o_Set;
  o_Set.v_SetMinStemLength(5);
  const CT_Buffer o_Before = so_Stored(o_Set);
  o_Set.v_Set(&o_Input);
  if (o_Errors.b_IsPending())
  {
    sv_Check(o_Errors.n_GetErrorCode() == 13);
    const CT_Buffer o_After = so_Stored(o_Set);
    sv_Check(o_After.b_IsEqual(&o_Before));
    o_Errors.v_ClearError();
  }
  else
  {
    const CT_Buffer o_Written = so_Stored(o_Set);
    CT_StemmingRuleSet o_Again;
    o_Again.v_Set(&o_Written);
    sv_Check(!o_Errors.b_IsPending());
    const CT_Buffer o_Rewritten = so_Stored(o_Again);
    sv_Check(o_Rewritten.b_IsEqual(&o_Written));
    sv_CheckTextStable(o_Set);
    sv_Stem(o_Set);
  }

  const CT_UString o_Text(reinterpret_cast<const char*>(data), size, 65001);
  CT_StemmingRuleSet o_FromText;
  CT_StemmingRuleIOAsText::sb_Read(&o_FromText, &o_Text);
  o_Errors.v_ClearError();
  sv_CheckTextStable(o_FromText);
  sv_Stem(o_FromText);
  return 0;
}

// CT_Stemmer: reduces a word to its stem with the rule set of its language,
// or with a fixed heuristic when the language has no usable rule set.
//
// The rule loop applies the set's rules in order from the first; each rule
// leads on by its continuation (next rule, first rule again, or stop), after
// success by its success continuation and after failure by its fail
// continuation. It ends after MaxRuleApplications + 1 successes, and after
// (MaxRuleApplications + 2) x (number of rules) rule visits in all, so a set
// whose failing rule restarts the loop cannot run forever. Words shorter
// than MinWordLength get only the rules that lower-case or strip diacritics;
// an affix rule never leaves a stem shorter than the larger of MinStemLength
// and MinStemPercentage percent of the word.
//
// The heuristic lower-cases and strips the word, keeps a word of the base
// vocabulary (or its held beginning of at least two thirds of it), drops
// one letter of the last doubled consonant from the fourth letter on, and
// cuts up to three letters from the end, keeping at least three.
//
// Cost: each rule visit is linear in the word; the rules the set's index
// shows cannot apply to the word as it stands (suffix and form rules of
// other endings) are passed over without a visit. The word is worked on as
// plain text and written back once. No state: thread-safe as far as the
// rule set is not changed meanwhile. Never fails but allocation.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <string>

class CT_StemmingRule;
class CT_StemmingRuleSet;
class CT_UString;

class QLX_LINGUA_API CT_Stemmer
{
public:
  // Stems the word in place. The set may be null (heuristic).
  static void sv_Stem(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Word);
  // A new string with the stem (the caller owns it); the word is unchanged.
  static CT_UString* spco_Stem(const CT_StemmingRuleSet* pcco_Set, const CT_UString* pcco_Word);
  // Copies the word into the stem and stems that.
  static void sv_Stem(const CT_StemmingRuleSet* pcco_Set, const CT_UString* pcco_Word, CT_UString* pco_Stem);
  // The heuristic alone, in place.
  static void sv_BruteForceStem(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Word);

private:
  // The rule loop; returns the number of successful applications (1 for the heuristic).
  static unsigned sn_StemInternal(const CT_StemmingRuleSet* pcco_Set, std::u16string* po_Word);
  static void sv_BruteForce(const CT_StemmingRuleSet* pcco_Set, std::u16string* po_Word);
  static bool sb_ApplyRule(std::u16string* po_Word, unsigned n_MinStem, bool b_Short, const CT_StemmingRule* pcco_Rule,
                           const CT_StemmingRuleSet* pcco_Set);
  static bool sb_ReplaceAffix(std::u16string* po_Word, const CT_StemmingRule* pcco_Rule);
};

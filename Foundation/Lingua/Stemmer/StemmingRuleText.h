// CT_StemmingRuleIOAsText: stemming rules and rule sets in their text form,
// the form rule sets are authored in and the stemmer's trace prints.
//
// One item per line: a comment ("#" as the first character), a setting
// ("set " after leading blanks: set <limit> <number>;) or a rule:
//   replace suffix "ing" with "" priority 10 and stop;
//   tolower priority 20 and continue at 5;
// Kinds: replace prefix|suffix|infix|properinfix|prefixedinfix|circumfix|form
// "affix" with "replacement", or tolower, stripdiacritics,
// deletelastdoubleconsonants, deletelastdoublevowels, testonbaseword.
// Continuations: continue, restart (both may add "at <priority>") or stop.
// Keywords in any case; blanks between elements; a word is at most 63
// letters, a number at most 63 digits and below 2^32, a quoted text at most
// 15 characters; anything after the closing ";" is ignored. A rule read from
// text has the fail continuation "continue". An empty line is a faulty rule.
//
// Reading a set adds its rules to those already in the set and overwrites
// the limits it names; it stops at the first faulty line with error 34102
// (setting) or 34103 (rule), keeping what was read before. Writing a set
// gives a text that reads back to the same set (lines end with CR LF).
//
// Cost: linear in the text. No state; thread-safe.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

class CT_StemmingRule;
class CT_StemmingRuleSet;
class CT_UString;

class QLX_LINGUA_API CT_StemmingRuleIOAsText
{
public:
  // Parses one rule line; false (the rule unchanged) on any deviation.
  static bool sb_Read(CT_StemmingRule* pco_Rule, const CT_UString* pcco_Line);
  // Reads the lines of a rule-set text into the set (see above).
  static bool sb_Read(CT_StemmingRuleSet* pco_Set, const CT_UString* pcco_Text);
  // Reads a rule-set file (UTF-16 with a byte-order mark, or UTF-8). An
  // unreadable file leaves the system error pending.
  static bool sb_ReadFile(CT_StemmingRuleSet* pco_Set, const char* qccz_Path);

  // Replaces the string by the rule's text form.
  static void sv_Write(const CT_StemmingRule* pcco_Rule, CT_UString* pco_Text);
  // Replaces the string by the set's text form.
  static void sv_Write(const CT_StemmingRuleSet* pcco_Set, CT_UString* pco_Text);
  // Writes the set's text form to a file (UTF-16LE with a byte-order mark);
  // a failure leaves the system error pending.
  static void sv_WriteFile(const CT_StemmingRuleSet* pcco_Set, const char* qccz_Path);

private:
  // The line is a setting: "set " after leading blanks.
  static bool sb_IsVariableSetting(const CT_UString* pcco_Line);
  // Parses a setting line into the set's limits (the number is stored as
  // soon as it is read); true when the closing ";" is there.
  static bool sb_ParseVariableSetting(CT_StemmingRuleSet* pco_Set, const CT_UString* pcco_Line);
};

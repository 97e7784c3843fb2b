// CT_StemmingRule: one affix rule of a language's stemmer.
//
// A rule says what to look for in a word (its affix type and affix text),
// what to put in its place (the replacement), its priority, and where the
// stemmer goes on after success and after failure. Affix and replacement
// hold at most sn_MaxText (15) UTF-16 units; the length is the number of
// characters a match consumes (the affix length, less the bar for a
// circumfix, 0 for the types without text).
//
// Stored form (inside a rule set, docs/formats/stemming-rules.md): the
// magic sn_Magic and an 88-byte record, little-endian. A rule read from
// bytes keeps every byte of its record, so it writes back identically.
//
// Failures: an affix or replacement longer than 15 units sets error 34100 or
// 34101 (unless one is pending) and leaves the field unchanged; a damaged
// stored rule sets error 13 and leaves the rule unchanged.
// Cost: O(1) everywhere. A rule belongs to one thread at a time.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>

class CT_Buffer;
class CT_UString;

class QLX_LINGUA_API CT_StemmingRule
{
public:
  enum et_AffixType : uint32_t
  {
    es_Prefix = 1,           // the word begins with the affix: replaced at the start
    es_Suffix = 2,           // the word ends with the affix: replaced at the end
    es_Infix = 3,            // the first occurrence anywhere is replaced
    es_ProperInfix = 4,      // the first occurrence, when it touches neither end
    es_Circumfix = 5,        // "prefix|suffix": both parts removed, no replacement
    es_Form = 6,             // the whole word equals the affix: it becomes the replacement
    es_ToLower = 7,          // the word is lower-cased
    es_StripDiacritics = 8,  // every character becomes its base letter
    es_DeleteLastDoubleConsonants = 9,
    es_DeleteLastDoubleVowels = 10,
    es_TestOnBaseWord = 11,  // succeeds when the word is in the base vocabulary
    es_PrefixedInfix = 12,   // kept and stored, never applies
  };
  enum et_Continuation : uint32_t
  {
    es_Continue = 1,  // the next rule
    es_Restart = 2,   // the first rule again
    es_Stop = 3,      // any other value stops too
  };

  static constexpr unsigned sn_MaxText = 15;
  static constexpr uint32_t sn_Magic = 19970523;  // 0x0130B9DB
  static constexpr unsigned sn_RecordSize = 88;
  static constexpr unsigned sn_StoredSize = 4 + sn_RecordSize;

  // An invalid rule with every field 0.
  CT_StemmingRule();
  CT_StemmingRule(et_AffixType eo_Type, et_Continuation eo_Success, et_Continuation eo_Fail,
                  const CT_UString* pcco_Affix, const CT_UString* pcco_Replacement, unsigned n_Priority,
                  unsigned n_ContinuationPriority);
  // A valid copy.
  explicit CT_StemmingRule(const CT_StemmingRule* pcco_Other) { v_Set(pcco_Other); }

  // Sets every field. Types 7 and 8 take no texts and are always valid;
  // the others are valid when both texts fit (else error 34100 or 34101)
  // and, for a circumfix, the affix has its bar.
  void v_Set(et_AffixType eo_Type, et_Continuation eo_Success, et_Continuation eo_Fail, const CT_UString* pcco_Affix,
             const CT_UString* pcco_Replacement, unsigned n_Priority, unsigned n_ContinuationPriority);
  // Copies every field and marks the copy valid.
  void v_Set(const CT_StemmingRule* pcco_Other);
  // Marks the rule invalid; the other fields stay.
  void v_Set() { m_n_Valid = 0; }
  // Reads the stored form (magic and record, valid flag included).
  void v_Set(const CT_Buffer* pcco_Buffer);
  // Replaces the buffer's contents by the stored form.
  void v_Get(CT_Buffer* pco_Buffer) const;
  // The stored record (no magic) at pb, sn_RecordSize bytes.
  void v_GetRecord(unsigned char* pb) const;
  // Takes a stored record; false (rule unchanged) when its valid flag is
  // neither 0 nor 1 or its length does not follow from type and affix.
  bool b_SetRecord(const unsigned char* pb);

  bool b_IsValid() const { return m_n_Valid != 0; }
  et_AffixType eo_GetType() const { return m_eo_Type; }
  et_Continuation eo_GetSuccessContinuation() const { return m_eo_Success; }
  et_Continuation eo_GetFailContinuation() const { return m_eo_Fail; }
  unsigned n_GetLength() const { return m_n_Length; }
  // The texts, zero-ended (at most 15 units).
  const char16_t* qcuz_GetAffix() const { return m_au_Affix; }
  void v_GetAffix(CT_UString* pco_Affix) const;
  const char16_t* qcuz_GetReplacement() const { return m_au_Replacement; }
  void v_GetReplacement(CT_UString* pco_Replacement) const;
  unsigned n_GetPriority() const { return m_n_Priority; }
  unsigned n_GetContinuationPriority() const { return m_n_ContinuationPriority; }

  // Setting the type or the affix recomputes the length.
  void v_SetType(et_AffixType eo_Type);
  void v_SetSuccessContinuation(et_Continuation eo) { m_eo_Success = eo; }
  void v_SetFailContinuation(et_Continuation eo) { m_eo_Fail = eo; }
  void v_SetPriority(unsigned n) { m_n_Priority = n; }
  void v_SetContinuationPriority(unsigned n) { m_n_ContinuationPriority = n; }
  void v_SetAffix(const CT_UString* pcco_Affix);
  void v_SetAffix(const char16_t* qcuz_Affix);
  void v_SetReplacement(const CT_UString* pcco_Replacement);
  void v_SetReplacement(const char16_t* qcuz_Replacement);

  // The order of a rule set: falling priority, then falling length.
  static int si_CompareRules(const CT_StemmingRule* const* ppcco_First, const CT_StemmingRule* const* ppcco_Second);

private:
  // Copies up to sn_MaxText units (false when longer) into a zero-padded field.
  static bool sb_SetText(char16_t* pu_Field, const char16_t* qcu_Text, unsigned n_Length);
  void v_ComputeLength();
  bool b_HasBar() const;

  et_AffixType m_eo_Type;
  et_Continuation m_eo_Success;
  et_Continuation m_eo_Fail;
  uint32_t m_n_Length;
  char16_t m_au_Affix[sn_MaxText + 1];  // stored units, then a terminator of our own
  char16_t m_au_Replacement[sn_MaxText + 1];
  uint32_t m_n_Priority;
  uint32_t m_n_ContinuationPriority;
  uint32_t m_n_Valid;  // 1 valid, 0 not
};

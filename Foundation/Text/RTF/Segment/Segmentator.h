// CT_RTF_Segmentator: the segmentation rules of a TM, and the decision which
// candidate sentence end (fine segment, FineSegment.h) ends the sentence
// that starts at a given piece.
//
// Rules come in order. An end rule (exception 0) says when a stop ends the
// sentence; a skip rule (any other exception) overrules an end rule that
// holds. Each rule names its stop characters, the least number of
// characters and words the sentence must have up to the stop, the least
// number of blanks and tabs after it and of dots at a full stop, and eight
// tri-state conditions on the stop properties of the piece: 0 the property
// must be absent, 1 present, anything else (2 in the texts) no condition.
// The union of the end rules' stop characters, in rule order, is what the
// fine segmentation treats as stops (pcco_GetStopCharacters).
//
// Rules text (a TM resource), UTF-16: records end with FF (U+000C), fields
// within a record with CR (U+000D).
//   record 1   abbreviation list file CR ordinal-follower list file CR FF
//   per rule   name CR stops CR leading characters CR leading words CR
//              trailing white space CR number of dots CR flags FF
// The four numbers are decimal; the flags are nine characters, the
// exception then conditions 1 to 8, each '0' plus its value. The list ends
// at the first empty record. docs/formats/segmentation-rules.md has the
// whole format with the two default texts.
//
// Reading never fails: a text that is not in the format reads as far as it
// goes. Missing fields read as empty strings and zeros; a number reads from
// its leading digits (0 without any, wrapping at 32 bits); a flags field
// shorter than nine characters reads its missing characters as exception 0
// and "no condition". The file names are the first two fields of record 1.
//
// Ownership: the segmentator owns its rules; pso_GetRuleAt lends one,
// v_TakeRuleAt takes one, pso_GiveRuleAt hands one out. Positions are
// 1-based; a position <= 0 counts from the end (-1 the last rule; for
// v_TakeRuleAt 0 appends). Costs: rules are few (six by default); every
// edit recomputes the stop characters in O(rules * stops).
//
// Threads: one thread at a time. pco_DetermineSegment only reads the rules,
// so a filled segmentator may serve several texts in turn.
#pragma once

#include "Foundation/Text/TextExport.h"
#include "Platform/Basis/Strings/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CT_RTF_FineSegment;

class QLX_TEXT_API CT_RTF_Segmentator
{
public:
  // The conditions a rule may set, numbered as in the flags field.
  enum et_Condition : unsigned
  {
    ec_SingleLetterDot = 1,      // tested at a full stop
    ec_NumberStop = 2,           // always
    ec_Unused = 3,               // read, kept and written back; never tested
    ec_ListAbbreviation = 4,     // at a full stop
    ec_GuessedAbbreviation = 5,  // at a full stop
    ec_TabsAfter = 6,            // at a stop other than a tab
    ec_FollowedByLowerCase = 7,  // always
    ec_OrdinalFollower = 8,      // at a full stop
  };
  static constexpr unsigned sn_Conditions = 8;
  static constexpr uint8_t sn_NoCondition = 2;

  struct QLX_TEXT_API st_Rule
  {
    static void* operator new(size_t n_Bytes) noexcept;
    static void operator delete(void* pv_Block) noexcept;

    // Two empty strings, the rest as v_Set() leaves it.
    st_Rule() { v_Set(); }
    // Empty name and stops, end rule, no least characters or words, one
    // trailing blank, one dot, no condition.
    void v_Set();
    void v_Set(const st_Rule* pcco_Other) { *this = *pcco_Other; }
    uint8_t n_GetCondition(unsigned n_Condition) const { return an_Conditions[n_Condition - 1]; }
    void v_SetCondition(unsigned n_Condition, uint8_t n_Value) { an_Conditions[n_Condition - 1] = n_Value; }

    CT_UString o_Name;
    int32_t i_Exception;                   // 0 an end rule, else a skip rule
    uint32_t n_LeadingCharacters;          // least characters up to and with the stop
    uint32_t n_LeadingWords;               // least words of the sentence
    CT_UString o_StopCharacters;           // where the rule applies
    uint32_t n_NumberOfDots;               // least consecutive dots at a full stop
    uint32_t n_TrailingWhiteSpace;         // least blanks + tabs after the stop
    uint8_t an_Conditions[sn_Conditions];  // condition k at [k - 1]
  };

  // The default rules texts: Far-Eastern for Chinese, Japanese and Korean,
  // the standard one for every other language.
  static const char16_t sauz_DefaultSegmentationRules[];
  static const char16_t sauz_DefaultSegmentationRulesFE[];
  // The footnote marks of help-compiler footnotes that carry no
  // translatable text: a note whose reference is one of them is no
  // sentence of its own.
  static const CT_UString sco_NonTranslatable;

  static void* operator new(size_t n_Bytes) noexcept;
  static void operator delete(void* pv_Block) noexcept;

  // No rules, no stop characters, empty file names.
  CT_RTF_Segmentator() = default;
  // The default rules of the language.
  explicit CT_RTF_Segmentator(unsigned n_Language) { v_Set(n_Language); }
  // A deep copy.
  explicit CT_RTF_Segmentator(const CT_RTF_Segmentator* pcco_Other) { v_Set(pcco_Other); }
  // Deletes every rule, the last first.
  ~CT_RTF_Segmentator();
  CT_RTF_Segmentator(const CT_RTF_Segmentator&) = delete;
  CT_RTF_Segmentator& operator=(const CT_RTF_Segmentator&) = delete;

  // Deletes every rule; empties the stop characters and both file names.
  void v_Set();
  // Deletes every rule and reads the language's default rules.
  void v_Set(unsigned n_Language);
  // Deletes every rule, then copies the other's stops, names and rules.
  void v_Set(const CT_RTF_Segmentator* pcco_Other);

  unsigned n_GetRules() const { return static_cast<unsigned>(m_apso_Rules.size()); }
  // The rule at the position, kept by the segmentator; null outside the
  // rules (0 is past the last).
  st_Rule* pso_GetRuleAt(int i_Position) const;
  // Inserts the rule so that it gets the position (a resolved position
  // past the end appends, one before the first inserts first) and takes
  // it. A null rule is ignored.
  void v_TakeRuleAt(st_Rule* pso_Rule, int i_Position);
  // Removes the rule at the position and hands it to the caller; null
  // outside the rules.
  st_Rule* pso_GiveRuleAt(int i_Position);

  const CT_UString* pcco_GetStopCharacters() const { return &m_o_StopCharacters; }

  // Replaces everything by the rules and file names of a rules text.
  void v_ReadRules(const CT_UString* pcco_Text);
  // Writes the rules and file names into the text, replacing its contents.
  void v_EmitRules(CT_UString* pco_Text) const;
  // Copies the file names into the arguments that are not null.
  void v_GetRuleFiles(CT_String* pco_Abbreviations, CT_String* pco_OrdinalFollowers) const;
  // Sets the names whose argument is not null.
  void v_SetRuleFiles(const CT_String* pcco_Abbreviations, const CT_String* pcco_OrdinalFollowers);

  // The default rules text of the language (CT_Language id).
  static void sv_GetDefaultRules(CT_UString* pco_Text, unsigned n_Language);

  // The sentence that starts at the piece *ppco_First: answers its last
  // piece and moves *ppco_First to its real first piece (empty pieces are
  // passed over, sticky tags pulled in when i_PullPreceding is set, a pair
  // of wrapping tags taken off). Null when no rule ends a sentence before
  // the pieces of the segment run out. May clear the guessed-abbreviation
  // property of the start piece; changes nothing else.
  CT_RTF_FineSegment* pco_DetermineSegment(CT_RTF_FineSegment** ppco_First, int i_PullPreceding) const;

  // Does the rule hold for a stop at the end of the piece, with the
  // characters and words counted since the sentence's start?
  static bool b_CheckRule(unsigned n_Characters, unsigned n_Words, const st_Rule* pcco_Rule,
                          const CT_RTF_FineSegment* pcco_Segment);

private:
  // Recomputes the stop characters from the end rules.
  void v_SetStopCharacters();
  // The 0-based index of a position by the rule above, counting among
  // n_Count slots; -1 outside 0..n_Count - 1.
  int i_Index(int i_Position, unsigned n_Count) const;
  // The first rule, from the last to the first, of the kind (end or skip)
  // that holds.
  const st_Rule* pcco_FindRule(bool b_Skip, unsigned n_Characters, unsigned n_Words,
                               const CT_RTF_FineSegment* pcco_Segment) const;

  std::vector<st_Rule*> m_apso_Rules;  // owned, in rule order
  CT_UString m_o_StopCharacters;       // each end-rule stop once, in rule order
  CT_UString m_o_AbbreviationFile;
  CT_UString m_o_OrdinalFollowerFile;
};

// CT_RecogniserPrefilter: tells, before a recogniser runs from a position,
// that it cannot accept there, so that the tokenizer does not run it.
//
// Most recognisers (e-mail addresses, file names, URLs, abbreviations,
// contractions, dates) accept only runs that hold a character outside
// [A-Za-z0-9]: a dot, an @, a blank, an apostrophe. A run that starts at a
// position consists of that position's alphanumeric stretch and then the
// character after it, so such a recogniser can accept only when it can read
// that character at all. On ordinary words (alphanumeric stretch, then a
// blank) it is skipped without a step.
//
// b_Build works the two facts out of the automaton: whether every accepting
// path reads a character outside [A-Za-z0-9] (no final state is reachable
// over records that can read an ASCII letter or digit, over epsilon and
// anchor records), and which characters below U+0400 any record can read;
// characters from U+0400 on count as readable. A case-independent automaton
// gets no filter (b_Skips is then always false). Sound by construction:
// the filter only skips runs the automaton would not accept.
//
// Costs: building O(records + distinct set labels x 1024); a query O(1).
// Read-only after the build.
#pragma once

#include <cstdint>

class CT_FSA;

class CT_RecogniserPrefilter
{
public:
  // The characters that end an alphanumeric stretch.
  static bool sb_IsAlnum(char16_t u)
  {
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
  }

  void v_Build(const CT_FSA* pcco_Fsa, bool b_CaseIndependent);
  // u_After is the character after the start's alphanumeric stretch (0: the
  // input ends there): true when the automaton cannot accept from the start.
  bool b_Skips(char16_t u_After) const
  {
    if (!m_b_NeedsOther)
      return false;
    if (u_After == 0)
      return true;
    return u_After < sn_Known && ((m_an_Reads[u_After >> 6] >> (u_After & 63)) & 1) == 0;
  }
  bool b_NeedsOther() const { return m_b_NeedsOther; }

private:
  static constexpr unsigned sn_Known = 0x400;

  bool m_b_NeedsOther = false;
  uint64_t m_an_Reads[sn_Known / 64] = {};
};

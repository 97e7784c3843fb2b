// CT_WordCompare: how alike two words are, from 0 (nothing in common) to 100
// (equal).
//
// Token diff uses it to score a word of the document against a differing
// word of a stored segment; the fuzzy-index encoders use it without tools to
// rate word matches. Equal words rate 100. With tools, equal stems rate 95
// and stems equal once a known prefix is cut off rate 85; otherwise the two
// stems (prefixes cut) are aligned character by character with weight base
// 3, and without tools the words themselves with weight base 5.
//
// The character alignment: equal characters anchor each other, the nearest
// partner first; the walk in text order breaks anchors that are out of
// order (moved) and pairs the characters of each gap with their best
// partner (equal after lower-casing and base-letter mapping costs little,
// different costs much) or leaves them unmatched. Every difference costs its
// kind's factor times the weight of its place: the first characters of a
// word weigh w, the last ones 1, in steps of ceil(length / w) characters.
// The penalty sum is scaled by the largest sum the two lengths allow.
// Unlike token diff, a small penalty may still round to 100.
//
// Words of any length are rated (the alignment keeps 32-bit positions).
// Cost: O(n1 x n2) character comparisons at worst, plus two stems and two
// prefix look-ups with tools; memory O(n1 + n2). Thread-safe as far as the
// tools are; no state. Never fails.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <string>

class CT_UString;
class CT_WordTools;

class QLX_LINGUA_API CT_WordCompare
{
public:
  // Which units a text holds, by their low 8 bits: a unit whose bit is
  // clear is not in the text, so the alignment skips the search for its
  // partners.
  struct st_UnitMask
  {
    uint64_t an[4] = {};
    void v_Add(char16_t u) { an[(u >> 6) & 3] |= uint64_t{1} << (u & 63); }
    bool b_MayHold(char16_t u) const { return (an[(u >> 6) & 3] >> (u & 63)) & 1; }
    // No unit of one text shares its low 8 bits with a unit of the other.
    bool b_Apart(const st_UnitMask& co) const
    {
      return ((an[0] & co.an[0]) | (an[1] & co.an[1]) | (an[2] & co.an[2]) | (an[3] & co.an[3])) == 0;
    }
  };
  // The masks of a text and of its folded form.
  struct st_Masks
  {
    st_UnitMask o_Units;
    st_UnitMask o_Folded;
  };

  // A word with what comparing it needs of the tools (its stem and the
  // length of a known prefix of the stem), worked out once, for a caller that
  // compares one word with many (token diff scores every pair of a gap).
  struct st_Prepared
  {
    std::u16string o_Word;
    std::u16string o_Stem;
    // The same, each character lower-cased and taken to its base letter.
    std::u16string o_FoldedWord;
    std::u16string o_FoldedStem;
    // The masks of the word and of the stem after its prefix.
    st_Masks so_WordMasks;
    st_Masks so_RestMasks;
    unsigned n_Prefix = 0;   // leading characters of o_Stem that form a known prefix
    bool b_Stemmed = false;  // o_Stem and n_Prefix hold (prepared with tools)
  };

  // The similarity of the first word to the second, 0 to 100. Tools may be null.
  static unsigned sn_Diff(const CT_UString* pcco_Word1, const CT_UString* pcco_Word2, const CT_WordTools* pcco_Tools);
  // Prepares a word for sn_Diff of prepared words; tools may be null.
  static void sv_Prepare(const CT_UString* pcco_Word, const CT_WordTools* pcco_Tools, st_Prepared* pso_Out);
  // As sn_Diff of the two words with the tools both were prepared with.
  static unsigned sn_Diff(const st_Prepared& cso_Word1, const st_Prepared& cso_Word2);
  // The texts sn_Diff compares (the words, or the stems after their
  // prefixes) have no character in common, nor one equal once folded, by
  // their masks: sn_Diff then scores the pair by the lengths at once.
  static bool sb_Disjoint(const st_Prepared& cso_Word1, const st_Prepared& cso_Word2);

private:
  // The alignment of two texts given with their folded forms (and the
  // masks of the second).
  static unsigned sn_Align(const char16_t* pcu_Text1, const char16_t* pcu_Folded1, unsigned n_Length1,
                           const char16_t* pcu_Text2, const char16_t* pcu_Folded2, unsigned n_Length2,
                           const st_Masks& cso_Masks2, unsigned n_Base);
};

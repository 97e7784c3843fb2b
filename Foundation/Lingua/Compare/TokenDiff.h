// CT_TokenDiff: aligns two tokenized segments and rates their similarity
// from 0 to 100.
//
// The first array is normally the document's segment, the second the source
// segment of a stored translation unit. Every token gets a status: aligned
// with a partner, moved (an equal partner out of order), unmatched (missing
// in the other segment, or added), or changed (paired with a different but
// comparable token). The match value the engine shows and the ranking of
// every fuzzy hit start from n_Diff's number; the statuses are what the
// match display colours.
//
// How: equal tokens anchor each other (the nearest first; a token shorter
// than 4 characters away from its own position only when the following
// tokens agree too). A walk in text order keeps the anchors that follow on,
// breaks those out of order (2 each), pairs the tokens of each gap by best
// score (word compare for words, 90 for other equal types; 2, 3 or 6 by
// score; only equal tokens align, a word compare that rounds up to 100 for
// different words counts as 99; a pair aligned across another pair of the
// gap counts as moved, 2) and marks the rest unmatched (1 for punctuation, 2
// for a TAG placeable, 5 in the first array, 7 in the second). Unmatched tokens that
// are equal across the arrays become moved at a cost of 2. With P the
// penalty sum and N the number of tokens, the result is 100 - 100 P / 3N
// (integer division, at least 0), and 99 when any penalty was paid. Two
// empty arrays rate 100.
//
// Tables: positions and partners are 32-bit, so segments of any length keep
// their statuses apart from positions. The arrays are not owned and must not
// change between v_Set and the last read of the results.
// Equal tokens must have equal surface texts (CT_Token::vb_IsEqual): a hash
// of the texts tells most unequal tokens apart without comparing them.
// Cost: O(n1 x n2) token comparisons for the anchors at worst (each looks
// outward from its own position, so similar segments cost about n1; a token
// whose text hash no token of the second array has is not looked for), plus
// one stem per word and g1 x g2 pair scores per gap of g1 and g2 tokens;
// memory O(n1 + n2) plus five bytes per pair of the largest gap (a huge gap
// is scored again in one pass per score level instead). The stems and
// prefixes of words, and the word compare scores of pairs of words with
// characters in common, are kept from one v_Set to the next while the tools
// stay the same (up to 4096 words, more are dropped at the next v_Set; up
// to 16384 pairs).
// One object per thread; never fails but allocation.
#pragma once

#include "Foundation/Lingua/Compare/PreparedWords.h"
#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/LinguaExport.h"

#include <cstdint>
#include <vector>

class CT_Token;
class CT_TokenArray;
class CT_WordTools;

class QLX_LINGUA_API CT_TokenDiff
{
public:
  // What the accessors report for a token.
  enum et_Status : uint32_t
  {
    es_Aligned = 65520,    // the entry holds a partner position
    es_Moved = 65530,      // an equal partner, out of order
    es_Unmatched = 65531,  // no partner: missing in the other segment, or added
    es_Changed = 65532,    // paired with a different but comparable token
    es_Free = 65535,       // not decided (before n_Diff, or outside the arrays)
  };

  CT_TokenDiff() = default;
  CT_TokenDiff(const CT_TokenArray* pcco_Tokens1, const CT_TokenArray* pcco_Tokens2, const CT_WordTools* pcco_Tools)
  {
    v_Set(pcco_Tokens1, pcco_Tokens2, pcco_Tools);
  }
  CT_TokenDiff(const CT_TokenDiff&) = delete;
  CT_TokenDiff& operator=(const CT_TokenDiff&) = delete;

  // Keeps the arrays and the tools (may be null) and sizes the tables for
  // the arrays' counts now.
  void v_Set(const CT_TokenArray* pcco_Tokens1, const CT_TokenArray* pcco_Tokens2, const CT_WordTools* pcco_Tools);
  // Back to the empty state.
  void v_Set();

  const CT_TokenArray* pcco_GetTokens1() const { return m_pcco_Tokens1; }
  const CT_TokenArray* pcco_GetTokens2() const { return m_pcco_Tokens2; }
  const CT_WordTools* pcco_GetLinguisticTool() const { return m_pcco_Tools; }

  // Aligns the arrays, fills the tables and returns the similarity 0..100.
  unsigned n_Diff();

  // Status of the token at a position of the first array. *pn_Partner (when
  // given) receives its partner-table entry: the position in the second
  // array it was related to, 0 when it never had a partner.
  et_Status eo_GetDiff1At(unsigned n_Position, unsigned* pn_Partner = nullptr) const;
  // Status of the token at a position p of the second array. For es_Aligned
  // *pn_Partner receives the partner's position in the first array, for
  // es_Unmatched 0, otherwise the smallest first-array position whose
  // partner-table entry is p (unchanged when there is none).
  et_Status eo_GetDiff2At(unsigned n_Position, unsigned* pn_Partner = nullptr) const;

  // Direct setters for callers that adjust a result. es_Aligned stores the
  // partner as the entry (a value below es_Aligned is taken as a partner
  // position too); any other status is stored as it is. Positions outside
  // the arrays are ignored.
  void v_SetDiff1At(et_Status eo_Status, unsigned n_Position, unsigned n_Partner);
  void v_SetDiff2At(et_Status eo_Status, unsigned n_Position, unsigned n_Partner = 0);

  // Checks a decided result (after n_Diff, or as a caller adjusted it):
  // every token of both arrays has a status other than es_Free; an aligned
  // token's partner lies in the other array, holds an equal token and names
  // it back; a moved or changed token's partner carries the same status; an
  // unmatched token of the first array has no partner. O(n1 + n2).
  bool b_IsValid() const;

  // Why a value is what it is, after n_Diff (until the next v_Set; 0
  // before): the penalty sum P the value came from (100 - 100 P / 3N); the
  // cost of leaving a token unmatched (1 punctuation, 2 a TAG placeable,
  // else 5 in the first array and 7 in the second); and the score 0..100
  // of the pair of the token at position k of the first array and the one
  // at m of the second as a gap scores it (0 for different types, word
  // compare for words, alphanumerics and unknown tokens with 99 for a
  // different pair that rounds to 100 and 10 for 0, 90 for other equal
  // types; 0 outside the arrays). A changed pair costs 2 from 90, 3 from
  // 70, else 6.
  uint64_t n_GetPenaltySum() const { return m_n_PenaltySum; }
  static unsigned sn_TokenPenalty(const CT_Token* pcco_Token, bool b_First);
  unsigned n_GetPairScore(unsigned k, unsigned m) const;

private:
  static constexpr uint32_t sn_NoWord = UINT32_MAX;
  // A token of one of the arrays with what comparing it needs, by position.
  struct st_PreparedToken
  {
    const CT_Token* pcco_Token = nullptr;
    uint32_t n_Hash = 0;    // of the surface text
    uint8_t n_Type = 0;     // the token's type (CT_Token::et_Type)
    uint8_t n_Penalty = 0;  // the cost of leaving it unmatched
    // The number of the word as compared in m_o_Words, found when first
    // scored (sn_NoWord before).
    uint32_t n_Word = sn_NoWord;
  };

  // Which text hashes occur among a segment's tokens, by the hash's low
  // bits: a token whose bit is clear has no equal token in that segment.
  struct st_HashSet
  {
    uint64_t an[16] = {};
    void v_Add(uint32_t n_Hash) { an[(n_Hash >> 6) & 15] |= uint64_t{1} << (n_Hash & 63); }
    bool b_MayHold(uint32_t n_Hash) const { return (an[(n_Hash >> 6) & 15] >> (n_Hash & 63)) & 1; }
  };

  // Fills the tokens' entries with their text hashes, and the set of the
  // hashes when one is given.
  static void sv_PrepareTokens(const CT_TokenArray* pcco_Tokens, unsigned n_Count, bool b_First,
                               std::vector<st_PreparedToken>& ao_Prepared, st_HashSet* pso_Hashes);

  // The token's word number in m_o_Words.
  uint32_t n_Word(std::vector<st_PreparedToken>& ao_Prepared, unsigned n_Position) const;
  uint32_t n_Entry(et_Status eo_Status, unsigned n_Partner) const;
  static et_Status seo_Report(uint32_t n_Entry);
  unsigned n_PairScore(unsigned k, unsigned m) const;
  // The tokens at a position of the first and one of the second array are equal.
  bool b_Equal(unsigned n_Position1, unsigned n_Position2) const;
  const CT_Token* pcco_Token1(unsigned n_Position) const;
  void v_Anchor(unsigned n1, unsigned n2);
  // Resolves the gap from g (first array) and j (second array) up to the
  // resynchronisation point r and its partner e.
  void v_ResolveGap(unsigned g, unsigned r, unsigned j, unsigned e, uint64_t& n_PenaltySum);
  // What is still free in the gaps has no partner.
  void v_LeaveUnmatched(unsigned g, unsigned r, unsigned j, unsigned e, uint64_t& n_PenaltySum);
  // Turns the aligned pairs of the first gap g..r-1 that cross another pair into moves.
  void v_MoveCrossedPairs(unsigned g, unsigned r, uint64_t& n_PenaltySum);
  void v_FindMoves(unsigned n1, unsigned n2, uint64_t& n_PenaltySum);

  const CT_TokenArray* m_pcco_Tokens1 = nullptr;
  const CT_TokenArray* m_pcco_Tokens2 = nullptr;
  // Entries: a partner position, or an internal state (sn_* in the source).
  std::vector<uint32_t> m_an_Status1;  // n1 + 2 entries, positions 1..n1 and one behind the end
  std::vector<uint32_t> m_an_Status2;  // n2 + 2 entries
  std::vector<uint32_t> m_an_Partner;  // n1 + 2 entries: position in the second array, 0 for none
  const CT_WordTools* m_pcco_Tools = nullptr;
  // Work tables of a gap, kept for their storage.
  std::vector<unsigned> m_an_Scratch;
  std::vector<uint8_t> m_an_Scores;
  std::vector<uint32_t> m_an_Order;
  // Words prepared for word compare, by position (filled as pairs are scored).
  mutable std::vector<st_PreparedToken> m_ao_Prepared1;
  mutable std::vector<st_PreparedToken> m_ao_Prepared2;
  st_HashSet m_so_Hashes2;      // of the second array's tokens
  uint64_t m_n_PenaltySum = 0;  // of the last n_Diff
  bool m_b_Decided = false;     // n_Diff ran since the last v_Set
  mutable CT_PreparedWords m_o_Words;
};

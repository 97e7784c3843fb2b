#include "Foundation/Lingua/Compare/WordCompare.h"

#include "Foundation/Lingua/Compare/WordTools.h"
#include "Platform/Basis/Strings/String.h"
#include "Platform/Basis/Text/CharMappings.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

CT_WordTools::~CT_WordTools() = default;

uint64_t CT_WordTools::sn_NextSerial()
{
  static std::atomic<uint64_t> sn_Serial{0};
  return ++sn_Serial;
}

namespace
{
// Map entries: a partner position in the other text, or one of these.
constexpr uint32_t sn_Free = 0xFFFFFFFFu;
constexpr uint32_t sn_Changed = 0xFFFFFFFDu;
constexpr uint32_t sn_Unmatched = 0xFFFFFFFCu;
constexpr uint32_t sn_Moved = 0xFFFFFFFBu;
constexpr uint32_t sn_FirstState = 0xFFFFFFF0u;

bool sb_IsPartner(uint32_t n_Entry)
{
  return n_Entry < sn_FirstState;
}

unsigned sn_Distance(unsigned a, unsigned b)
{
  return a > b ? a - b : b - a;
}

// Lower case, then the base letter: characters equal so compare as alike.
char16_t su_Fold(char16_t u)
{
  return CT_CharMappings::su_ToBase(CT_CharMappings::su_ToLower(u));
}

// The weight of a position (from 0) in a text of a length for a weight
// base: the first characters weigh the base, the last ones 1, in steps of
// ceil(length / base) characters.
class CT_PlaceWeight
{
public:
  constexpr CT_PlaceWeight(unsigned n_Base, unsigned n_Length)
    : m_n_Base(n_Base), m_n_Step((n_Length + n_Base - 1) / n_Base), m_b_Short(n_Length < n_Base)
  {
  }
  constexpr uint64_t operator()(unsigned n_Position) const
  {
    if (m_b_Short)
      return m_n_Base - n_Position;
    const unsigned n_Drop = n_Position / m_n_Step;
    return n_Drop + 1 >= m_n_Base ? 1 : m_n_Base - n_Drop;
  }

private:
  unsigned m_n_Base;
  unsigned m_n_Step;
  bool m_b_Short;
};

// The text folded character by character, and the masks of its characters
// from n_From on.
void sv_Fold(const std::u16string& o_Text, std::u16string* po_Folded, size_t n_From,
             CT_WordCompare::st_Masks* pso_Masks)
{
  po_Folded->resize(o_Text.size());
  *pso_Masks = CT_WordCompare::st_Masks();
  for (size_t n = 0; n < o_Text.size(); ++n)
  {
    (*po_Folded)[n] = su_Fold(o_Text[n]);
    if (n < n_From)
      continue;
    pso_Masks->o_Units.v_Add(o_Text[n]);
    pso_Masks->o_Folded.v_Add((*po_Folded)[n]);
  }
}

// The penalty sum scaled by the largest the two lengths allow, as 0 to 100.
constexpr unsigned sn_Score(uint64_t n_Penalty, unsigned n1, unsigned n2, unsigned w)
{
  const uint64_t n_Sum = uint64_t{w} * (w + 1) / 2;
  const uint64_t n_Divisor = 4 * (uint64_t{n1} + n2) * (n_Sum - n1 % w) / w;
  if (n_Divisor == 0)
    return 100;
  const uint64_t n_Quotient = 100 * n_Penalty / n_Divisor;
  return n_Quotient > 100 ? 0 : static_cast<unsigned>(100 - n_Quotient);
}

// The score of two texts of these lengths without a character in common,
// nor one equal once folded: there are no anchors, and the walk pairs the
// characters in order as changed and leaves the longer text's rest
// unmatched.
constexpr unsigned sn_DisjointScore(unsigned n1, unsigned n2, unsigned w)
{
  const CT_PlaceWeight n_Weight1(w, n1);
  const CT_PlaceWeight n_Weight2(w, n2);
  uint64_t n_Penalty = 0;
  for (unsigned k = 0; k < n1; ++k)
    n_Penalty += (k < n2 ? 6 : 4) * n_Weight1(k);
  for (unsigned m = n1; m < n2; ++m)
    n_Penalty += 4 * n_Weight2(m);
  return sn_Score(n_Penalty, n1, n2, w);
}

// That score for the lengths of most words and both weight bases (3 with
// tools, 5 without), worked out when compiling.
constexpr unsigned sn_TableLength = 32;
struct st_DisjointScores
{
  uint8_t an[2][sn_TableLength][sn_TableLength];
};
constexpr st_DisjointScores so_MakeDisjointScores()
{
  st_DisjointScores so{};
  for (unsigned n_Base = 0; n_Base < 2; ++n_Base)
    for (unsigned n1 = 0; n1 < sn_TableLength; ++n1)
      for (unsigned n2 = 0; n2 < sn_TableLength; ++n2)
        so.an[n_Base][n1][n2] = static_cast<uint8_t>(sn_DisjointScore(n1, n2, n_Base == 0 ? 3 : 5));
  return so;
}
constexpr st_DisjointScores sso_DisjointScores = so_MakeDisjointScores();

unsigned sn_DisjointScoreOf(unsigned n1, unsigned n2, unsigned w)
{
  if (n1 < sn_TableLength && n2 < sn_TableLength && (w == 3 || w == 5))
    return sso_DisjointScores.an[w == 3 ? 0 : 1][n1][n2];
  return sn_DisjointScore(n1, n2, w);
}

bool sb_Equal(const CT_UString& o1, const CT_UString& o2)
{
  return o1.vi_Compare(o2, 0, -1, 0) == 0;
}
}  // namespace

unsigned CT_WordCompare::sn_Align(const char16_t* pcu1, const char16_t* au_Folded1, unsigned n1, const char16_t* pcu2,
                                  const char16_t* au_Folded2, unsigned n2, const st_Masks& cso_Masks2, unsigned w)
{
  const st_UnitMask& o_Units2 = cso_Masks2.o_Units;
  const st_UnitMask& o_Folded2 = cso_Masks2.o_Folded;
  // Texts without a character in common, nor one equal once folded (the
  // only ways two characters can score), are scored by their lengths alone.
  // sn_Diff has already told most such pairs by their masks; where low bits
  // meet, the few characters concerned are looked for in the second text.
  bool b_Disjoint = true;
  for (unsigned a = 0; a < n1 && b_Disjoint; ++a)
  {
    if (!o_Units2.b_MayHold(pcu1[a]) && !o_Folded2.b_MayHold(au_Folded1[a]))
      continue;
    for (unsigned b = 0; b < n2 && b_Disjoint; ++b)
      b_Disjoint = pcu1[a] != pcu2[b] && au_Folded1[a] != au_Folded2[b];
  }
  if (b_Disjoint)
    return sn_DisjointScoreOf(n1, n2, w);

  const CT_PlaceWeight n_Weight1(w, n1);
  const CT_PlaceWeight n_Weight2(w, n2);
  uint64_t n_Penalty = 0;

  // Both maps in one block, on the stack for words of ordinary length (word
  // compare runs for every pair of a token diff's gap).
  constexpr size_t sn_Small = 128;
  uint32_t an_Small[sn_Small];
  std::vector<uint32_t> an_Large;
  const size_t n_Entries = size_t{n1} + n2 + 2;
  uint32_t* const an1 = n_Entries <= sn_Small ? an_Small : (an_Large.resize(n_Entries), an_Large.data());
  uint32_t* const an2 = an1 + n1 + 1;
  std::fill(an1, an1 + n_Entries, sn_Free);

  // Anchors: each character of the first text takes the nearest free equal
  // character of the second, the earlier one of two as near.
  for (unsigned a = 0; a < n1; ++a)
  {
    const char16_t u = pcu1[a];
    if (!o_Units2.b_MayHold(u))
      continue;
    const unsigned n_Reach = std::max(a, n2);
    for (unsigned d = 0; d <= n_Reach; ++d)
    {
      unsigned b = n2;
      if (d <= a && a - d < n2 && an2[a - d] == sn_Free && pcu2[a - d] == u)
        b = a - d;
      else if (d > 0 && a + d < n2 && an2[a + d] == sn_Free && pcu2[a + d] == u)
        b = a + d;
      if (b == n2)
        continue;
      an1[a] = b;
      an2[b] = a;
      break;
    }
  }
  an1[n1] = n2;

  // Walk in order, resolving each gap between two anchors that follow on.
  unsigned a = 0;
  unsigned b = 0;
  while (a < n1)
  {
    if (an1[a] == sn_Moved)
    {
      ++a;
      continue;
    }
    if (an1[a] == b)
    {
      ++a;
      ++b;
      while (b < n2 && an2[b] == sn_Moved)
        ++b;
      continue;
    }
    const unsigned g = a;
    unsigned r = a;
    for (; r < n1; ++r)
    {
      const uint32_t s = an1[r];
      if (sb_IsPartner(s) && sn_Distance(s, b) <= n2 / 2 && (n1 < 10 || an1[r + 1] == s + 1))
        break;
    }
    const unsigned e = r < n1 ? an1[r] : n2;

    for (unsigned k = g; k < r; ++k)
      if (sb_IsPartner(an1[k]))
      {
        an2[an1[k]] = sn_Moved;
        an1[k] = sn_Moved;
        n_Penalty += 2 * n_Weight1(k);
      }
    unsigned n_FreeCount = 0;
    for (unsigned m = b; m < e; ++m)
    {
      if (an2[m] == sn_Free)
        ++n_FreeCount;
      else if (sb_IsPartner(an2[m]))
      {
        an1[an2[m]] = sn_Moved;
        an2[m] = sn_Moved;
        n_Penalty += 2 * n_Weight2(m);
      }
    }
    for (unsigned k = g; k < r; ++k)
    {
      if (an1[k] != sn_Free)
        continue;
      if (n_FreeCount == 0)
      {
        an1[k] = sn_Unmatched;
        n_Penalty += 4 * n_Weight1(k);
        continue;
      }
      --n_FreeCount;
      // The best partner: 100 for an equal character, 90 for one equal once
      // folded, else 0; the first of the best. A character whose folded form
      // the second text lacks scores 0 everywhere: the first free one.
      unsigned n_Best = 0;
      unsigned n_BestScore = 0;
      bool b_Found = false;
      const bool b_Alike = o_Folded2.b_MayHold(au_Folded1[k]);
      for (unsigned m = b; m < e && m < n2; ++m)
      {
        if (an2[m] != sn_Free)
          continue;
        const unsigned n_Score = !b_Alike ? 0 : pcu1[k] == pcu2[m] ? 100 : au_Folded1[k] == au_Folded2[m] ? 90 : 0;
        if (!b_Found || n_Score > n_BestScore)
        {
          n_Best = m;
          n_BestScore = n_Score;
          b_Found = true;
          if (!b_Alike || n_Score == 100)
            break;
        }
      }
      if (!b_Found)
      {
        an1[k] = sn_Unmatched;
        n_Penalty += 4 * n_Weight1(k);
        continue;
      }
      if (n_BestScore == 100)
      {
        an1[k] = n_Best;
        an2[n_Best] = k;
        continue;
      }
      an1[k] = sn_Changed;
      an2[n_Best] = sn_Changed;
      n_Penalty += (n_BestScore == 90 ? 1 : 6) * n_Weight1(k);
    }
    for (unsigned m = b; m < e; ++m)
      if (an2[m] == sn_Free)
      {
        an2[m] = sn_Unmatched;
        n_Penalty += 4 * n_Weight2(m);
      }
    b = e;
    a = r;
  }
  for (unsigned m = b; m < n2; ++m)
    if (an2[m] == sn_Free)
    {
      an2[m] = sn_Unmatched;
      n_Penalty += 4 * n_Weight2(m);
    }

  return sn_Score(n_Penalty, n1, n2, w);
}

void CT_WordCompare::sv_Prepare(const CT_UString* pcco_Word, const CT_WordTools* pcco_Tools, st_Prepared* pso_Out)
{
  pso_Out->o_Word.assign(pcco_Word->o_GetText());
  sv_Fold(pso_Out->o_Word, &pso_Out->o_FoldedWord, 0, &pso_Out->so_WordMasks);
  pso_Out->b_Stemmed = false;
  pso_Out->n_Prefix = 0;
  pso_Out->o_Stem.clear();
  pso_Out->o_FoldedStem.clear();
  pso_Out->so_RestMasks = st_Masks();
  if (!pcco_Tools)
    return;
  const std::unique_ptr<CT_UString> pco_Stem(pcco_Tools->vpco_Stem(pcco_Word));
  if (!pco_Stem)
    return;
  pso_Out->o_Stem.assign(pco_Stem->o_GetText());
  pso_Out->n_Prefix = std::min(pcco_Tools->vn_HasPrefix(pco_Stem.get()), static_cast<unsigned>(pso_Out->o_Stem.size()));
  sv_Fold(pso_Out->o_Stem, &pso_Out->o_FoldedStem, pso_Out->n_Prefix, &pso_Out->so_RestMasks);
  pso_Out->b_Stemmed = true;
}

bool CT_WordCompare::sb_Disjoint(const st_Prepared& cso_Word1, const st_Prepared& cso_Word2)
{
  const bool b_Stems = cso_Word1.b_Stemmed && cso_Word2.b_Stemmed;
  const st_Masks& cso_Masks1 = b_Stems ? cso_Word1.so_RestMasks : cso_Word1.so_WordMasks;
  const st_Masks& cso_Masks2 = b_Stems ? cso_Word2.so_RestMasks : cso_Word2.so_WordMasks;
  return cso_Masks1.o_Units.b_Apart(cso_Masks2.o_Units) && cso_Masks1.o_Folded.b_Apart(cso_Masks2.o_Folded);
}

unsigned CT_WordCompare::sn_Diff(const st_Prepared& cso_Word1, const st_Prepared& cso_Word2)
{
  // Most pairs of unrelated words have no character in common, nor one
  // equal once folded: their masks tell them at once. The texts compared
  // (the words, or with tools the stems after their prefixes) then differ
  // unless both are empty, and so do the words and the stems (equal words
  // have equal stems, equal stems equal prefixes): the alignment would give
  // the score of the two lengths.
  const bool b_Stems = cso_Word1.b_Stemmed && cso_Word2.b_Stemmed;
  if (sb_Disjoint(cso_Word1, cso_Word2))
  {
    const size_t n1 = b_Stems ? cso_Word1.o_Stem.size() - cso_Word1.n_Prefix : cso_Word1.o_Word.size();
    const size_t n2 = b_Stems ? cso_Word2.o_Stem.size() - cso_Word2.n_Prefix : cso_Word2.o_Word.size();
    if (n1 + n2 != 0)
      return sn_DisjointScoreOf(static_cast<unsigned>(n1), static_cast<unsigned>(n2), b_Stems ? 3 : 5);
  }
  const std::u16string_view o_Word1(cso_Word1.o_Word);
  const std::u16string_view o_Word2(cso_Word2.o_Word);
  if (o_Word1 == o_Word2)
    return 100;
  if (!cso_Word1.b_Stemmed || !cso_Word2.b_Stemmed)
    return sn_Align(o_Word1.data(), cso_Word1.o_FoldedWord.data(), static_cast<unsigned>(o_Word1.size()),
                    o_Word2.data(), cso_Word2.o_FoldedWord.data(), static_cast<unsigned>(o_Word2.size()),
                    cso_Word2.so_WordMasks, 5);
  if (cso_Word1.o_Stem == cso_Word2.o_Stem)
    return 95;
  const std::u16string_view o_Rest1 = std::u16string_view(cso_Word1.o_Stem).substr(cso_Word1.n_Prefix);
  const std::u16string_view o_Rest2 = std::u16string_view(cso_Word2.o_Stem).substr(cso_Word2.n_Prefix);
  if ((cso_Word1.n_Prefix != 0 || cso_Word2.n_Prefix != 0) && o_Rest1 == o_Rest2)
    return 85;
  return sn_Align(o_Rest1.data(), cso_Word1.o_FoldedStem.data() + cso_Word1.n_Prefix,
                  static_cast<unsigned>(o_Rest1.size()), o_Rest2.data(),
                  cso_Word2.o_FoldedStem.data() + cso_Word2.n_Prefix, static_cast<unsigned>(o_Rest2.size()),
                  cso_Word2.so_RestMasks, 3);
}

unsigned CT_WordCompare::sn_Diff(const CT_UString* pcco_Word1, const CT_UString* pcco_Word2,
                                 const CT_WordTools* pcco_Tools)
{
  if (sb_Equal(*pcco_Word1, *pcco_Word2))
    return 100;
  st_Prepared so_Word1;
  st_Prepared so_Word2;
  sv_Prepare(pcco_Word1, pcco_Tools, &so_Word1);
  sv_Prepare(pcco_Word2, pcco_Tools, &so_Word2);
  return sn_Diff(so_Word1, so_Word2);
}

#include "Foundation/Lingua/Compare/TokenDiff.h"

#include "Foundation/Lingua/Compare/WordCompare.h"
#include "Foundation/Lingua/Compare/WordTools.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Platform/Basis/Core/Assert.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace
{
// A status is kept as its public value with the upper 16 bits set, so no
// position (a 32-bit count of tokens) can be mistaken for one.
constexpr uint32_t sn_StateBits = 0xFFFF0000u;
constexpr uint32_t sn_FirstState = sn_StateBits | CT_TokenDiff::es_Aligned;
constexpr uint32_t sn_Free = sn_StateBits | CT_TokenDiff::es_Free;
constexpr uint32_t sn_Moved = sn_StateBits | CT_TokenDiff::es_Moved;
constexpr uint32_t sn_Unmatched = sn_StateBits | CT_TokenDiff::es_Unmatched;
constexpr uint32_t sn_Changed = sn_StateBits | CT_TokenDiff::es_Changed;

// The largest gap whose pair scores are cached (entries of 1 byte).
constexpr uint64_t sn_MaxCachedPairs = uint64_t{1} << 26;

bool sb_IsPartner(uint32_t n_Entry)
{
  return n_Entry < sn_FirstState;
}

uint32_t sn_Distance(uint32_t a, uint32_t b)
{
  return a > b ? a - b : b - a;
}
}  // namespace

void CT_TokenDiff::v_Set(const CT_TokenArray* pcco_Tokens1, const CT_TokenArray* pcco_Tokens2,
                         const CT_WordTools* pcco_Tools)
{
  m_pcco_Tokens1 = pcco_Tokens1;
  m_pcco_Tokens2 = pcco_Tokens2;
  m_pcco_Tools = pcco_Tools;
  m_o_Words.v_Begin(pcco_Tools);
  const unsigned n1 = pcco_Tokens1 ? pcco_Tokens1->n_GetCount() : 0;
  const unsigned n2 = pcco_Tokens2 ? pcco_Tokens2->n_GetCount() : 0;
  m_an_Status1.assign(size_t{n1} + 2, sn_Free);
  m_an_Status2.assign(size_t{n2} + 2, sn_Free);
  m_an_Partner.assign(size_t{n1} + 2, 0);
  m_ao_Prepared1.resize(size_t{n1} + 2);
  m_ao_Prepared2.resize(size_t{n2} + 2);
  m_n_PenaltySum = 0;
  m_b_Decided = false;
}

void CT_TokenDiff::v_Set()
{
  m_pcco_Tokens1 = nullptr;
  m_pcco_Tokens2 = nullptr;
  m_pcco_Tools = nullptr;
  m_an_Status1.clear();
  m_an_Status2.clear();
  m_an_Partner.clear();
  m_n_PenaltySum = 0;
  m_b_Decided = false;
}

const CT_Token* CT_TokenDiff::pcco_Token1(unsigned n_Position) const
{
  return m_ao_Prepared1[n_Position].pcco_Token;
}

bool CT_TokenDiff::b_Equal(unsigned n_Position1, unsigned n_Position2) const
{
  // Equal tokens have equal surface texts: tokens whose texts differ in
  // their hash are told apart without the virtual comparison.
  const st_PreparedToken& cso_1 = m_ao_Prepared1[n_Position1];
  const st_PreparedToken& cso_2 = m_ao_Prepared2[n_Position2];
  return cso_1.pcco_Token && cso_2.pcco_Token && cso_1.n_Hash == cso_2.n_Hash &&
         cso_1.pcco_Token->vb_IsEqual(cso_2.pcco_Token);
}

void CT_TokenDiff::sv_PrepareTokens(const CT_TokenArray* pcco_Tokens, unsigned n_Count, bool b_First,
                                    std::vector<st_PreparedToken>& ao_Prepared, st_HashSet* pso_Hashes)
{
  if (pso_Hashes)
    *pso_Hashes = st_HashSet();
  const uint8_t n_Other = b_First ? 5 : 7;
  ao_Prepared.front() = st_PreparedToken{nullptr, 0, 0, n_Other, sn_NoWord};
  ao_Prepared.back() = ao_Prepared.front();
  for (unsigned n = 1; n + 1 < ao_Prepared.size(); ++n)
  {
    st_PreparedToken& so = ao_Prepared[n];
    so.n_Word = sn_NoWord;
    so.pcco_Token = n <= n_Count ? pcco_Tokens->pcco_GetAt(n) : nullptr;
    so.n_Hash = 0;
    so.n_Type = 0;
    so.n_Penalty = n_Other;
    if (!so.pcco_Token)
      continue;
    const CT_Token::et_Type eo_Type = so.pcco_Token->eo_GetType();
    so.n_Type = static_cast<uint8_t>(eo_Type);
    if (eo_Type == CT_Token::es_Punct || eo_Type == CT_Token::es_Predefined)
      so.n_Penalty = static_cast<uint8_t>(sn_TokenPenalty(so.pcco_Token, b_First));
    // FNV-1a of the surface text.
    uint32_t n_Hash = 2166136261u;
    for (const char16_t u : so.pcco_Token->vpcco_GetString()->o_GetText())
      n_Hash = (n_Hash ^ u) * 16777619u;
    so.n_Hash = n_Hash;
    if (pso_Hashes)
      pso_Hashes->v_Add(n_Hash);
  }
}

unsigned CT_TokenDiff::sn_TokenPenalty(const CT_Token* pcco_Token, bool b_First)
{
  if (pcco_Token)
  {
    if (pcco_Token->eo_GetType() == CT_Token::es_Punct)
      return 1;
    if (pcco_Token->eo_GetType() == CT_Token::es_Predefined)
    {
      const char16_t* qcuz_Class = pcco_Token->qcuz_GetClass();
      if (qcuz_Class && std::u16string_view(qcuz_Class) == u"TAG")
        return 2;
    }
  }
  return b_First ? 5 : 7;
}

unsigned CT_TokenDiff::n_GetPairScore(unsigned k, unsigned m) const
{
  // The prepared tokens are those of the last n_Diff only while the arrays
  // are the same ones.
  if (!m_b_Decided || k == 0 || m == 0 || k + 2 > m_ao_Prepared1.size() || m + 2 > m_ao_Prepared2.size())
    return 0;
  return n_PairScore(k, m);
}

unsigned CT_TokenDiff::n_PairScore(unsigned k, unsigned m) const
{
  const st_PreparedToken& cso_1 = m_ao_Prepared1[k];
  const st_PreparedToken& cso_2 = m_ao_Prepared2[m];
  if (!cso_1.pcco_Token || !cso_2.pcco_Token || cso_1.n_Type != cso_2.n_Type)
    return 0;
  switch (cso_1.n_Type)
  {
  case CT_Token::es_Word:
  case CT_Token::es_Alnum:
  case CT_Token::es_Unknown:
    break;
  default:
    return 90;
  }
  const unsigned n_Score = m_o_Words.n_Score(n_Word(m_ao_Prepared1, k), n_Word(m_ao_Prepared2, m));
  // Word compare may round a small difference up to 100; only equal tokens
  // may align, so such a pair counts as changed.
  if (n_Score == 100 && !b_Equal(k, m))
    return 99;
  return n_Score == 0 ? 10 : n_Score;
}

uint32_t CT_TokenDiff::n_Word(std::vector<st_PreparedToken>& ao_Prepared, unsigned n_Position) const
{
  // Words are compared with the tools (stems, prefixes), alphanumerics and
  // unknown tokens character by character. Each token is looked up once per
  // n_Diff, not once for every pair it is scored in.
  st_PreparedToken& so = ao_Prepared[n_Position];
  if (so.n_Word == sn_NoWord)
    so.n_Word = m_o_Words.n_Find(so.pcco_Token->vpcco_GetString(), so.n_Hash,
                                 so.pcco_Token->eo_GetType() == CT_Token::es_Word && m_pcco_Tools);
  return so.n_Word;
}

void CT_TokenDiff::v_Anchor(unsigned n1, unsigned n2)
{
  // Each token takes the nearest free equal token of the second array, the
  // smaller position on a tie. Looking outward from its own position finds
  // it after as many steps as it is far away, so similar segments anchor in
  // about linear time.
  // An equal token already anchored to an earlier token that stands farther
  // from it is taken over, and the earlier token is free again: otherwise a
  // word repeated in the second segment ("table ... table") keeps the far
  // anchor of a first word that has no equal partner nearby (a case
  // change), the nearer equal word finds its partner taken, and one edited
  // word costs a broken anchor, a missing and an added token.
  auto n_Distance = [](unsigned a, unsigned b) { return a > b ? a - b : b - a; };
  for (unsigned i = 1; i <= n1; ++i)
  {
    // Most tokens of unrelated segments have no equal token to look for.
    if (!m_so_Hashes2.b_MayHold(m_ao_Prepared1[i].n_Hash))
      continue;
    const CT_Token* pcco_Token = pcco_Token1(i);
    // A short token away from its own position needs the next token to agree too.
    const bool b_Context = i < n1 && pcco_Token && pcco_Token->vpcco_GetString()->vn_GetLength() < 4;
    auto b_Takes = [&](unsigned j) {
      if (m_an_Status2[j] != sn_Free && n_Distance(m_an_Status2[j], j) <= n_Distance(i, j))
        return false;
      if (!b_Equal(i, j))
        return false;
      return i == j || !b_Context || (j < n2 && b_Equal(i + 1, j + 1));
    };
    const unsigned n_Reach = std::max(i - 1, n2 > i ? n2 - i : 0);
    for (unsigned d = 0; d <= n_Reach; ++d)
    {
      unsigned j = 0;
      if (d < i && i - d <= n2 && b_Takes(i - d))
        j = i - d;
      else if (d > 0 && i + d <= n2 && b_Takes(i + d))
        j = i + d;
      if (j != 0)
      {
        if (m_an_Status2[j] != sn_Free)
        {
          m_an_Status1[m_an_Status2[j]] = sn_Free;
          m_an_Partner[m_an_Status2[j]] = 0;
        }
        m_an_Status1[i] = j;
        m_an_Partner[i] = j;
        m_an_Status2[j] = i;
        break;
      }
    }
  }
  m_an_Status1[n1 + 1] = n2 + 1;
}

void CT_TokenDiff::v_ResolveGap(unsigned g, unsigned r, unsigned j, unsigned e, uint64_t& n_PenaltySum)
{
  // Anchors inside the gaps are out of order: they become moves.
  for (unsigned k = g; k < r; ++k)
  {
    const uint32_t n_Entry = m_an_Status1[k];
    if (sb_IsPartner(n_Entry) && n_Entry != k)
    {
      m_an_Status2[n_Entry] = sn_Moved;
      m_an_Status1[k] = sn_Moved;
      n_PenaltySum += 2;
    }
  }
  unsigned n_FreeCount = 0;
  for (unsigned m = j; m < e; ++m)
  {
    const uint32_t n_Entry = m_an_Status2[m];
    if (n_Entry == sn_Free)
      ++n_FreeCount;
    else if (sb_IsPartner(n_Entry) && n_Entry != m)
    {
      m_an_Status1[n_Entry] = sn_Moved;
      m_an_Status2[m] = sn_Moved;
      n_PenaltySum += 2;
    }
  }

  // Pair the free tokens of both gaps, best pair first: the highest score,
  // then the smallest first position, then the smallest second one. Taking
  // a pair only removes candidates, so going once through all pairs in that
  // order and taking each whose two tokens are still free gives the same
  // pairs as rescanning the gap for the best pair after every take. The
  // scores (0..100) are computed once and sorted by counting into levels;
  // a huge gap keeps no table and takes one pass per level instead.
  unsigned n_FreeFirst = 0;
  for (unsigned k = g; k < r; ++k)
    n_FreeFirst += m_an_Status1[k] == sn_Free ? 1 : 0;
  unsigned n_Picks = std::min(n_FreeFirst, n_FreeCount);
  if (n_Picks == 0)
  {
    v_MoveCrossedPairs(g, r, n_PenaltySum);
    v_LeaveUnmatched(g, r, j, e, n_PenaltySum);
    return;
  }
  auto b_Take = [&](unsigned k, unsigned m, unsigned n_Level) {
    if (m_an_Status1[k] != sn_Free || m_an_Status2[m] != sn_Free)
      return false;
    --n_Picks;
    m_an_Partner[k] = m;
    if (n_Level == 100)
    {
      m_an_Status1[k] = m;
      m_an_Status2[m] = k;
    }
    else
    {
      m_an_Status1[k] = sn_Changed;
      m_an_Status2[m] = sn_Changed;
      n_PenaltySum += n_Level >= 90 ? 2 : (n_Level >= 70 ? 3 : 6);
    }
    return true;
  };
  const unsigned n_Width = e > j ? e - j : 0;
  const uint64_t n_Pairs = uint64_t{r - g} * n_Width;
  if (n_Pairs <= sn_MaxCachedPairs)
  {
    // Pair numbers (k - g) * width + (m - j) by level, the highest first.
    // Only the few levels that occur are counted and summed: bit v of
    // an_Seen marks level v, whose entry of an_Count is set on its first use.
    std::vector<uint8_t>& an_Scores = m_an_Scores;
    an_Scores.assign(n_Pairs, 0xFF);
    uint64_t an_Seen[2] = {0, 0};
    unsigned an_Count[101];
    unsigned n_Scored = 0;
    for (unsigned k = g; k < r; ++k)
      if (m_an_Status1[k] == sn_Free)
        for (unsigned m = j; m < e; ++m)
          if (m_an_Status2[m] == sn_Free)
          {
            const unsigned n_Value = std::min(n_PairScore(k, m), 100u);
            an_Scores[size_t{k - g} * n_Width + (m - j)] = static_cast<uint8_t>(n_Value);
            uint64_t& n_Seen = an_Seen[n_Value >> 6];
            const uint64_t n_Bit = uint64_t{1} << (n_Value & 63);
            if ((n_Seen & n_Bit) == 0)
            {
              n_Seen |= n_Bit;
              an_Count[n_Value] = 0;
            }
            ++an_Count[n_Value];
            ++n_Scored;
          }
    // Each level's count becomes its first place in the order.
    unsigned n_Place = 0;
    for (int i_Word = 1; i_Word >= 0; --i_Word)
      for (uint64_t n_Seen = an_Seen[i_Word]; n_Seen != 0;)
      {
        const unsigned n_Bit = static_cast<unsigned>(std::bit_width(n_Seen)) - 1;
        n_Seen &= ~(uint64_t{1} << n_Bit);
        unsigned& n_Count = an_Count[static_cast<unsigned>(i_Word) * 64 + n_Bit];
        const unsigned n_First = n_Place;
        n_Place += n_Count;
        n_Count = n_First;
      }
    std::vector<uint32_t>& an_Order = m_an_Order;
    an_Order.resize(n_Scored);
    for (uint32_t n_Pair = 0; n_Pair < n_Pairs; ++n_Pair)
      if (an_Scores[n_Pair] != 0xFF)
        an_Order[an_Count[an_Scores[n_Pair]]++] = n_Pair;
    for (size_t n = 0; n < an_Order.size() && n_Picks > 0; ++n)
    {
      const uint32_t n_Pair = an_Order[n];
      b_Take(g + n_Pair / n_Width, j + n_Pair % n_Width, an_Scores[n_Pair]);
    }
  }
  else
  {
    for (unsigned n_Level = 101; n_Level-- > 0 && n_Picks > 0;)
      for (unsigned k = g; k < r && n_Picks > 0; ++k)
        for (unsigned m = j; m < e && m_an_Status1[k] == sn_Free; ++m)
          if (m_an_Status2[m] == sn_Free && std::min(n_PairScore(k, m), 100u) == n_Level)
            b_Take(k, m, n_Level);
  }
  v_MoveCrossedPairs(g, r, n_PenaltySum);
  v_LeaveUnmatched(g, r, j, e, n_PenaltySum);
}

void CT_TokenDiff::v_LeaveUnmatched(unsigned g, unsigned r, unsigned j, unsigned e, uint64_t& n_PenaltySum)
{
  // What is left of the first gap has no partner.
  for (unsigned k = g; k < r; ++k)
    if (m_an_Status1[k] == sn_Free)
    {
      m_an_Status1[k] = sn_Unmatched;
      n_PenaltySum += m_ao_Prepared1[k].n_Penalty;
    }
  for (unsigned m = j; m < e; ++m)
    if (m_an_Status2[m] == sn_Free)
    {
      m_an_Status2[m] = sn_Unmatched;
      n_PenaltySum += m_ao_Prepared2[m].n_Penalty;
    }
}

void CT_TokenDiff::v_MoveCrossedPairs(unsigned g, unsigned r, uint64_t& n_PenaltySum)
{
  // The aligned pairs of the gap in first-array order. Those outside the
  // longest run whose partners ascend too are aligned across another pair:
  // they count as moved (2 each), so two tokens that trade places never
  // leave different segments rated 100.
  std::vector<unsigned>& an_Pairs = m_an_Scratch;
  an_Pairs.clear();
  for (unsigned k = g; k < r; ++k)
    if (sb_IsPartner(m_an_Status1[k]))
      an_Pairs.push_back(k);
  if (an_Pairs.size() < 2)
    return;
  // Longest ascending run of partners: an_Tail[l] is the pair ending the
  // best run of length l + 1 found so far, an_Before the pair before each.
  std::vector<unsigned> an_Tail;
  std::vector<unsigned> an_Before(an_Pairs.size(), UINT32_MAX);
  for (unsigned p = 0; p < an_Pairs.size(); ++p)
  {
    const uint32_t n_Partner = m_an_Status1[an_Pairs[p]];
    const auto it = std::lower_bound(an_Tail.begin(), an_Tail.end(), n_Partner,
                                     [&](unsigned q, uint32_t n) { return m_an_Status1[an_Pairs[q]] < n; });
    if (it != an_Tail.begin())
      an_Before[p] = *(it - 1);
    if (it == an_Tail.end())
      an_Tail.push_back(p);
    else
      *it = p;
  }
  std::vector<bool> ab_Kept(an_Pairs.size(), false);
  for (unsigned p = an_Tail.back(); p != UINT32_MAX; p = an_Before[p])
    ab_Kept[p] = true;
  for (unsigned p = 0; p < an_Pairs.size(); ++p)
  {
    if (ab_Kept[p])
      continue;
    const unsigned k = an_Pairs[p];
    const uint32_t m = m_an_Status1[k];
    m_an_Partner[k] = m;
    m_an_Status1[k] = sn_Moved;
    m_an_Status2[m] = sn_Moved;
    n_PenaltySum += 2;
  }
}

void CT_TokenDiff::v_FindMoves(unsigned n1, unsigned n2, uint64_t& n_PenaltySum)
{
  for (unsigned i = 1; i <= n1; ++i)
  {
    if (m_an_Status1[i] != sn_Unmatched || !m_so_Hashes2.b_MayHold(m_ao_Prepared1[i].n_Hash))
      continue;
    for (unsigned m = 1; m <= n2; ++m)
    {
      if (m_an_Status2[m] != sn_Unmatched || !b_Equal(i, m))
        continue;
      m_an_Partner[i] = m;
      m_an_Status1[i] = sn_Moved;
      m_an_Status2[m] = sn_Moved;
      // A move costs 2 instead of one missing and one added token.
      n_PenaltySum = n_PenaltySum + 2 - m_ao_Prepared1[i].n_Penalty - m_ao_Prepared2[m].n_Penalty;
      break;
    }
  }
}

unsigned CT_TokenDiff::n_Diff()
{
  const unsigned n1 = static_cast<unsigned>(m_an_Status1.size() >= 2 ? m_an_Status1.size() - 2 : 0);
  const unsigned n2 = static_cast<unsigned>(m_an_Status2.size() >= 2 ? m_an_Status2.size() - 2 : 0);
  if (m_an_Status1.empty())
    return 100;
  std::fill(m_an_Status1.begin(), m_an_Status1.end(), sn_Free);
  std::fill(m_an_Status2.begin(), m_an_Status2.end(), sn_Free);
  std::fill(m_an_Partner.begin(), m_an_Partner.end(), 0);
  sv_PrepareTokens(m_pcco_Tokens1, n1, true, m_ao_Prepared1, nullptr);
  sv_PrepareTokens(m_pcco_Tokens2, n2, false, m_ao_Prepared2, &m_so_Hashes2);
  uint64_t n_PenaltySum = 0;

  v_Anchor(n1, n2);

  unsigned i = 1;
  unsigned j = 1;
  while (i <= n1)
  {
    if (m_an_Status1[i] == sn_Moved)
    {
      ++i;
      continue;
    }
    if (m_an_Status1[i] == j)
    {
      ++i;
      ++j;
      while (j <= n2 && m_an_Status2[j] == sn_Moved)
        ++j;
      continue;
    }
    // A gap: find where the two arrays follow on again.
    unsigned r = i;
    for (; r <= n1; ++r)
    {
      const uint32_t s = m_an_Status1[r];
      if (sb_IsPartner(s) && sn_Distance(s, j) <= n2 / 2 && (n1 < 10 || m_an_Status1[r + 1] == s + 1))
        break;
    }
    const unsigned e = m_an_Status1[r];  // r == n1 + 1 holds n2 + 1
    v_ResolveGap(i, r, j, e, n_PenaltySum);
    j = e;
    i = r;
  }
  for (unsigned m = j; m <= n2; ++m)
    if (m_an_Status2[m] == sn_Free)
    {
      m_an_Status2[m] = sn_Unmatched;
      n_PenaltySum += m_ao_Prepared2[m].n_Penalty;
    }
  v_FindMoves(n1, n2, n_PenaltySum);
  QLX_ASSERT(b_IsValid());
  m_n_PenaltySum = n_PenaltySum;
  m_b_Decided = true;

  const uint64_t n_Tokens = uint64_t{n1} + n2;
  if (n_Tokens == 0)
    return 100;
  const uint64_t n_Quotient = 100 * n_PenaltySum / (3 * n_Tokens);
  if (n_Quotient > 100)
    return 0;
  if (n_Quotient == 0 && n_PenaltySum > 0)
    return 99;
  return static_cast<unsigned>(100 - n_Quotient);
}

bool CT_TokenDiff::b_IsValid() const
{
  const unsigned n1 = static_cast<unsigned>(m_an_Status1.size() >= 2 ? m_an_Status1.size() - 2 : 0);
  const unsigned n2 = static_cast<unsigned>(m_an_Status2.size() >= 2 ? m_an_Status2.size() - 2 : 0);
  for (unsigned i = 1; i <= n1; ++i)
  {
    unsigned n_Partner = 0;
    const et_Status eo_Status = eo_GetDiff1At(i, &n_Partner);
    const bool b_InRange = n_Partner >= 1 && n_Partner <= n2;
    switch (eo_Status)
    {
    case es_Aligned:
    {
      unsigned n_Back = 0;
      if (!b_InRange || eo_GetDiff2At(n_Partner, &n_Back) != es_Aligned || n_Back != i || !b_Equal(i, n_Partner))
        return false;
      break;
    }
    case es_Moved:
    case es_Changed:
      if (!b_InRange || eo_GetDiff2At(n_Partner) != eo_Status)
        return false;
      break;
    case es_Unmatched:
      if (n_Partner != 0)
        return false;
      break;
    default:
      return false;
    }
  }
  for (unsigned m = 1; m <= n2; ++m)
  {
    const uint32_t n_Entry = m_an_Status2[m];
    const et_Status eo_Status = seo_Report(n_Entry);
    if (eo_Status == es_Free)
      return false;
    if (eo_Status == es_Aligned && (n_Entry > n1 || seo_Report(m_an_Status1[n_Entry]) != es_Aligned))
      return false;
  }
  return true;
}

uint32_t CT_TokenDiff::n_Entry(et_Status eo_Status, unsigned n_Partner) const
{
  if (eo_Status == es_Aligned)
    return n_Partner;
  if (eo_Status < es_Aligned)
    return eo_Status;
  return sn_StateBits | (eo_Status & 0xFFFFu);
}

CT_TokenDiff::et_Status CT_TokenDiff::seo_Report(uint32_t n_Entry)
{
  return sb_IsPartner(n_Entry) ? es_Aligned : static_cast<et_Status>(n_Entry & 0xFFFFu);
}

CT_TokenDiff::et_Status CT_TokenDiff::eo_GetDiff1At(unsigned n_Position, unsigned* pn_Partner) const
{
  if (n_Position == 0 || n_Position + 2 > m_an_Status1.size())
    return es_Free;
  if (pn_Partner)
    *pn_Partner = m_an_Partner[n_Position];
  return seo_Report(m_an_Status1[n_Position]);
}

CT_TokenDiff::et_Status CT_TokenDiff::eo_GetDiff2At(unsigned n_Position, unsigned* pn_Partner) const
{
  if (n_Position == 0 || n_Position + 2 > m_an_Status2.size())
    return es_Free;
  const uint32_t n_Entry = m_an_Status2[n_Position];
  const et_Status eo_Status = seo_Report(n_Entry);
  if (!pn_Partner)
    return eo_Status;
  if (eo_Status == es_Aligned)
    *pn_Partner = n_Entry;
  else if (eo_Status == es_Unmatched)
    *pn_Partner = 0;
  else
    for (size_t i = 1; i + 1 < m_an_Partner.size(); ++i)
      if (m_an_Partner[i] == n_Position)
      {
        *pn_Partner = static_cast<unsigned>(i);
        break;
      }
  return eo_Status;
}

void CT_TokenDiff::v_SetDiff1At(et_Status eo_Status, unsigned n_Position, unsigned n_Partner)
{
  if (n_Position == 0 || n_Position + 2 > m_an_Status1.size())
    return;
  m_an_Status1[n_Position] = n_Entry(eo_Status, n_Partner);
  m_an_Partner[n_Position] = n_Partner;
}

void CT_TokenDiff::v_SetDiff2At(et_Status eo_Status, unsigned n_Position, unsigned n_Partner)
{
  if (n_Position == 0 || n_Position + 2 > m_an_Status2.size())
    return;
  m_an_Status2[n_Position] = n_Entry(eo_Status, n_Partner);
}

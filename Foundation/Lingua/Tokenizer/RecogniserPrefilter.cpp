#include "Foundation/Lingua/Tokenizer/RecogniserPrefilterInt.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"
#include "Platform/Basis/Containers/Buffer.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace
{
// The filters worked out so far, by the bytes of their compiled automaton:
// every tokenizer of a language reads the same automata again, and working
// one out walks its states once per candidate set. Bounded, since tests and
// tools may build any number of automata; never destroyed, since
// tokenizers may be set up during static destruction.
struct st_Known
{
  static constexpr size_t sn_MaxEntries = 4096;
  std::mutex o_Lock;
  std::unordered_map<std::string, CT_RecogniserPrefilter> o_Filters;
};

st_Known& so_Known()
{
  static st_Known* const spso = new st_Known;
  return *spso;
}

// The key of an automaton in st_Known: its bytes; empty when it has none to
// go by.
std::string so_Key(const CT_FSA* pcco_Fsa)
{
  const auto* pcco_Compiled = dynamic_cast<const CT_CompiledFSA*>(pcco_Fsa);
  const CT_Buffer* pcco_Bytes = pcco_Compiled ? pcco_Compiled->pcco_GetBuffer() : nullptr;
  if (!pcco_Bytes || pcco_Bytes->n_GetSize() == 0)
    return std::string();
  return std::string(static_cast<const char*>(pcco_Bytes->pcv_GetData()), pcco_Bytes->n_GetSize());
}
}  // namespace

void CT_RecogniserPrefilter::sv_Index(const char16_t* pcu_Items, unsigned n_Last, st_Index* pso_Index)
{
  const size_t n_Words = (n_Last + 1) / 64 + 1;
  const size_t n_SummaryWords = n_Words / 64 + 1;
  for (unsigned k = 0; k < 3; ++k)
  {
    pso_Index->an_Bits[k].assign(n_Words, 0);
    pso_Index->an_Summary[k].assign(n_SummaryWords, 0);
  }
  uint64_t* pn_Other = pso_Index->an_Bits[ek_Other].data();
  uint64_t* pn_Digit = pso_Index->an_Bits[ek_Digit].data();
  uint64_t* pn_Known = pso_Index->an_Bits[ek_Known].data();
  for (unsigned n = 0; n <= n_Last; ++n)
  {
    const char16_t u = pcu_Items[n];
    const uint64_t n_Bit = uint64_t{1} << (n & 63);
    if (u >= sn_Known)
    {
      pn_Other[n >> 6] |= n_Bit;
      pn_Digit[n >> 6] |= n_Bit;
    }
    else
    {
      pn_Known[n >> 6] |= n_Bit;
      if (u >= u'0' && u <= u'9')
        pn_Digit[n >> 6] |= n_Bit;
      else if (!sb_IsAlnum(u))
        pn_Other[n >> 6] |= n_Bit;
    }
  }
  // The 0 after the text is its own next of every kind: every search ends
  // there at the latest.
  const unsigned n_End = n_Last + 1;
  for (unsigned k = 0; k < 3; ++k)
  {
    pso_Index->an_Bits[k][n_End >> 6] |= uint64_t{1} << (n_End & 63);
    for (size_t w = 0; w < n_Words; ++w)
      if (pso_Index->an_Bits[k][w] != 0)
        pso_Index->an_Summary[k][w >> 6] |= uint64_t{1} << (w & 63);
  }
}

unsigned CT_RecogniserPrefilter::st_Text::n_NextFar(et_Kind e, unsigned n_Word) const
{
  const uint64_t* pn_Summary = pcso_Index->an_Summary[e].data();
  unsigned n_Summary = n_Word >> 6;
  uint64_t n_Here = pn_Summary[n_Summary] & (~uint64_t{0} << (n_Word & 63));
  while (n_Here == 0)
    n_Here = pn_Summary[++n_Summary];
  const unsigned n_Found = n_Summary * 64 + static_cast<unsigned>(__builtin_ctzll(n_Here));
  return n_Found * 64 + static_cast<unsigned>(__builtin_ctzll(pcso_Index->an_Bits[e][n_Found]));
}

void CT_RecogniserPrefilter::v_Build(const CT_FSA* pcco_Fsa, bool b_CaseIndependent)
{
  m_o_Reads = st_Set{};
  m_n_Sets = 0;
  v_Restart();
  if (!pcco_Fsa || b_CaseIndependent)
    return;
  std::string o_Key = so_Key(pcco_Fsa);
  st_Known& o = so_Known();
  if (!o_Key.empty())
  {
    const std::lock_guard<std::mutex> o_Guard(o.o_Lock);
    if (const auto it = o.o_Filters.find(o_Key); it != o.o_Filters.end())
    {
      *this = it->second;
      return;
    }
  }
  v_Work(pcco_Fsa);
  if (o_Key.empty())
    return;
  const std::lock_guard<std::mutex> o_Guard(o.o_Lock);
  if (o.o_Filters.size() < st_Known::sn_MaxEntries)
    o.o_Filters.emplace(std::move(o_Key), *this);
}

void CT_RecogniserPrefilter::v_Work(const CT_FSA* pcco_Fsa)
{
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();

  // What each set label can read below sn_Known (it may read anything
  // above), worked out once per label.
  std::vector<std::pair<uint32_t, st_Set>> ao_SetLabels;
  auto pcso_SetReads = [&](uint32_t n_Label) -> const st_Set& {
    for (const auto& [n_Known, so] : ao_SetLabels)
      if (n_Known == n_Label)
        return so;
    st_Set so{};
    for (unsigned u = 0; u < sn_Known; ++u)
      if (pcco_Fsa->b_SymbolContains(n_Label, static_cast<char16_t>(u), 0))
        so.an_Low[u >> 6] |= uint64_t{1} << (u & 63);
    so.b_High = true;
    ao_SetLabels.emplace_back(n_Label, so);
    return ao_SetLabels.back().second;
  };
  // Can a record of the label read a character outside the set?
  auto b_ReadsOutside = [&](uint32_t n_Label, const st_Set& so_Set) {
    if (n_Label < CT_FSA::es_None)
      return !so_Set.b_Holds(static_cast<char16_t>(n_Label));
    if (n_Label == CT_FSA::es_Any)
      return true;
    if (!CT_FSA::sb_IsCharSetLabel(n_Label))
      return false;
    const st_Set& so = pcso_SetReads(n_Label);
    bool b_Outside = !so_Set.b_High;
    for (unsigned k = 0; !b_Outside && k < sn_Known / 64; ++k)
      b_Outside = (so.an_Low[k] & ~so_Set.an_Low[k]) != 0;
    return b_Outside;
  };

  // The candidates: outside [A-Za-z0-9], the digits, and each single
  // character label that is no letter or digit.
  std::vector<st_Set> ao_Candidates(2);
  ao_Candidates[0].b_High = ao_Candidates[1].b_High = true;
  for (unsigned u = 0; u < sn_Known; ++u)
  {
    if (!sb_IsAlnum(static_cast<char16_t>(u)))
      ao_Candidates[0].an_Low[u >> 6] |= uint64_t{1} << (u & 63);
    if (u >= '0' && u <= '9')
      ao_Candidates[1].an_Low[u >> 6] |= uint64_t{1} << (u & 63);
  }
  std::vector<uint8_t> ab_Single(sn_Known, 0);
  std::vector<char16_t> au_Single(2, 0);  // by candidate: its one character
  for (unsigned n_State = 1; n_State <= n_States; ++n_State)
  {
    const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
    const unsigned n_Records = pcv_Records ? pcco_Fsa->vn_GetNrStateTransitions(n_State) : 0;
    for (unsigned n = 0; n < n_Records; ++n)
    {
      const uint32_t n_Label = CT_FSATransition::so_Read(pcv_Records, n).n_GetLabel();
      if (n_Label == CT_FSA::es_Epsilon || CT_FSA::sb_IsAnchor(n_Label))
        continue;
      if (n_Label < sn_Known)
        m_o_Reads.an_Low[n_Label >> 6] |= uint64_t{1} << (n_Label & 63);
      else if (n_Label == CT_FSA::es_Any)
        std::fill(std::begin(m_o_Reads.an_Low), std::end(m_o_Reads.an_Low), ~uint64_t{0});
      else if (CT_FSA::sb_IsCharSetLabel(n_Label))
      {
        const st_Set& so = pcso_SetReads(n_Label);
        for (unsigned k = 0; k < sn_Known / 64; ++k)
          m_o_Reads.an_Low[k] |= so.an_Low[k];
      }
      if (n_Label < sn_Known && !sb_IsAlnum(static_cast<char16_t>(n_Label)) && !ab_Single[n_Label])
      {
        ab_Single[n_Label] = 1;
        st_Set so_One{};
        so_One.an_Low[n_Label >> 6] |= uint64_t{1} << (n_Label & 63);
        ao_Candidates.push_back(so_One);
        au_Single.push_back(static_cast<char16_t>(n_Label));
      }
    }
  }
  m_o_Reads.b_High = true;
  m_b_ReadsAlnum = true;
  for (unsigned u = 0; u < 128; ++u)
    if (sb_IsAlnum(static_cast<char16_t>(u)) && !m_o_Reads.b_Holds(static_cast<char16_t>(u)))
      m_b_ReadsAlnum = false;

  // Does every accepting path read a member of the set?
  std::vector<uint8_t> ab_Reached;
  std::vector<unsigned> an_Pending;
  auto b_Must = [&](const st_Set& so_Set) {
    ab_Reached.assign(n_States + 1, 0);
    an_Pending.clear();
    for (unsigned n_State = 1; n_State <= n_States; ++n_State)
      if (pcco_Fsa->vb_IsInitialState(n_State))
      {
        ab_Reached[n_State] = 1;
        an_Pending.push_back(n_State);
      }
    while (!an_Pending.empty())
    {
      const unsigned n_State = an_Pending.back();
      an_Pending.pop_back();
      if (pcco_Fsa->vb_IsFinalState(n_State))
        return false;
      const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
      const unsigned n_Records = pcv_Records ? pcco_Fsa->vn_GetNrStateTransitions(n_State) : 0;
      for (unsigned n = 0; n < n_Records; ++n)
      {
        const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
        const unsigned n_Target = o.n_GetTargetState();
        if (n_Target == 0 || n_Target > n_States || ab_Reached[n_Target])
          continue;
        // Followed when the record can read a character outside the set.
        const uint32_t n_Label = o.n_GetLabel();
        if (n_Label != CT_FSA::es_Epsilon && !CT_FSA::sb_IsAnchor(n_Label) && !b_ReadsOutside(n_Label, so_Set))
          continue;
        ab_Reached[n_Target] = 1;
        an_Pending.push_back(n_Target);
      }
    }
    return true;
  };
  // The two wide sets, then the first single character that holds.
  for (size_t n = 0; n < ao_Candidates.size(); ++n)
  {
    if (!b_Must(ao_Candidates[n]))
      continue;
    m_aeo_Must[m_n_Sets] = n == 0 ? em_Other : n == 1 ? em_Digit : em_Char;
    m_au_Char[m_n_Sets++] = au_Single[n];
    if (n >= 2)
      break;
  }
}

bool CT_RecogniserPrefilter::b_SkipsSlow(unsigned n_Start, const st_Text& so_Text)
{
  const char16_t* pcu = so_Text.pcu_Items;
  // The cursors hold for starts from the one they were found at.
  if (n_Start < m_n_LastStart)
    v_Restart();
  m_n_LastStart = n_Start;
  if (m_n_Unreadable < n_Start)
  {
    // Alphanumeric stretches are crossed at once when all of them can be
    // read, and so are stretches from U+0400 on when those can.
    unsigned n = n_Start;
    for (;;)
    {
      const char16_t u = pcu[n];
      if (m_b_ReadsAlnum && sb_IsAlnum(u))
        n = so_Text.n_NextOther(n);
      else if (u >= sn_Known && m_o_Reads.b_High)
        n = so_Text.n_NextKnown(n);
      else if (b_Readable(u))
        ++n;
      else
        break;
    }
    m_n_Unreadable = n;
  }
  for (unsigned k = 0; k < m_n_Sets; ++k)
  {
    unsigned& n_Must = m_an_Must[k];
    if (n_Must < n_Start)
    {
      if (m_aeo_Must[k] == em_Other)
        n_Must = so_Text.n_NextOther(n_Start);
      else if (m_aeo_Must[k] == em_Digit)
        n_Must = so_Text.n_NextDigit(n_Start);
      else
      {
        // Past the first unreadable item the character does not matter.
        unsigned n = n_Start;
        while (n < m_n_Unreadable && pcu[n] != m_au_Char[k])
          n = sb_IsAlnum(pcu[n]) ? so_Text.n_NextOther(n) : pcu[n] >= sn_Known ? so_Text.n_NextKnown(n) : n + 1;
        n_Must = n;
      }
    }
    if (n_Must >= m_n_Unreadable)
      return true;
  }
  return false;
}

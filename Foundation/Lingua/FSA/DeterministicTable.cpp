#include "Foundation/Lingua/FSA/DeterministicTableInt.h"

#include "Foundation/Lingua/FSA/CompiledFSA.h"

#include <algorithm>
#include <new>
#include <unordered_map>

namespace
{
// Consecutive units that a state sends along one record.
struct st_Run
{
  uint32_t n_First;
  uint32_t n_Last;  // inclusive
  uint32_t n_Target;
  uint32_t n_Output;
};

struct st_Label
{
  uint32_t n_Unit;
  uint32_t n_Target;
  uint32_t n_Output;
};

// The state's runs, appended to pao_Runs; false when the state holds a
// record that the table cannot stand for.
bool sb_StateRuns(const CT_CompiledFSA* pcco_Fsa, unsigned n_State, std::vector<st_Label>* pao_Labels,
                  std::vector<st_Run>* pao_Runs)
{
  if (pcco_Fsa->n_GetClosureSize(n_State) != 0)
    return false;
  pao_Labels->clear();
  unsigned n_Any = 0;
  st_Run so_Any{0, 0xFFFF, 0, 0};
  const void* pcv_Records = pcco_Fsa->vpcv_GetStateTransitions(n_State);
  for (unsigned n = 0; n < pcco_Fsa->vn_GetNrStateTransitions(n_State); ++n)
  {
    const CT_FSATransition o = CT_FSATransition::so_Read(pcv_Records, n);
    const uint32_t n_Label = o.n_GetLabel();
    if (n_Label < CT_FSA::es_None)
      pao_Labels->push_back(st_Label{n_Label, o.n_GetTargetState(), o.n_GetOutput()});
    else if (n_Label == CT_FSA::es_Any)
    {
      ++n_Any;
      so_Any.n_Target = o.n_GetTargetState();
      so_Any.n_Output = o.n_GetOutput();
    }
    else if (n_Label == CT_FSA::es_Epsilon || CT_FSA::sb_IsAnchor(n_Label) || CT_FSA::sb_IsCharSetLabel(n_Label))
      return false;
  }
  if (n_Any != 0)
  {
    if (n_Any > 1 || !pao_Labels->empty())
      return false;
    pao_Runs->push_back(so_Any);
    return true;
  }
  // Often sorted already: the compiler keeps the label order of the records
  // that lead to one target, and a negated set leads all to one.
  const auto b_Before = [](const st_Label& a, const st_Label& b) { return a.n_Unit < b.n_Unit; };
  if (!std::is_sorted(pao_Labels->begin(), pao_Labels->end(), b_Before))
    std::sort(pao_Labels->begin(), pao_Labels->end(), b_Before);
  for (size_t n = 0; n < pao_Labels->size(); ++n)
  {
    const st_Label& so = (*pao_Labels)[n];
    if (n > 0 && (*pao_Labels)[n - 1].n_Unit == so.n_Unit)
      return false;
    st_Run* pso_Last = pao_Runs->empty() ? nullptr : &pao_Runs->back();
    if (n > 0 && pso_Last->n_Last + 1 == so.n_Unit && pso_Last->n_Target == so.n_Target &&
        pso_Last->n_Output == so.n_Output)
      pso_Last->n_Last = so.n_Unit;
    else
      pao_Runs->push_back(st_Run{so.n_Unit, so.n_Unit, so.n_Target, so.n_Output});
  }
  return true;
}

uint64_t sn_Pack(uint32_t n_Target, uint32_t n_Output)
{
  return n_Target == 0 ? 0 : (uint64_t{n_Target} << 32) | n_Output;
}
}  // namespace

void CT_DeterministicTable::v_Clear()
{
  m_n_States = 0;
  m_n_Classes = 0;
  m_n_Initial = 0;
  std::fill(std::begin(m_an_BlockOf), std::end(m_an_BlockOf), 0u);
  m_an_Classes.clear();
  m_aso_Steps.clear();
  m_ab_Final.clear();
  m_an_UserValue.clear();
}

// Units are cut into intervals wherever some state's runs begin or end, so
// every state sends all units of an interval along one record; intervals
// whose columns (the records of all states) are equal become one class.
bool CT_DeterministicTable::b_Build(const CT_CompiledFSA* pcco_Fsa)
{
  try
  {
    if (b_BuildTable(pcco_Fsa))
      return true;
  }
  catch (const std::bad_alloc&)
  {
  }
  v_Clear();
  return false;
}

bool CT_DeterministicTable::b_BuildTable(const CT_CompiledFSA* pcco_Fsa)
{
  v_Clear();
  if (!pcco_Fsa || !pcco_Fsa->b_IsValid())
    return false;
  const unsigned n_States = pcco_Fsa->vn_NumberOfStates();
  if (n_States == 0 || pcco_Fsa->vn_NumberOfStartStates() > 1)
    return false;

  std::vector<st_Run> aso_Runs;
  std::vector<uint32_t> an_RunStart(n_States + 2, 0);  // runs of state s: [start[s], start[s + 1])
  std::vector<st_Label> aso_Labels;
  for (unsigned n_State = 1; n_State <= n_States; ++n_State)
  {
    an_RunStart[n_State] = static_cast<uint32_t>(aso_Runs.size());
    if (!sb_StateRuns(pcco_Fsa, n_State, &aso_Labels, &aso_Runs))
      return false;
  }
  an_RunStart[n_States + 1] = static_cast<uint32_t>(aso_Runs.size());

  std::vector<uint8_t> ab_Cut(0x10000, 0);
  ab_Cut[0] = 1;
  for (const st_Run& so : aso_Runs)
  {
    ab_Cut[so.n_First] = 1;
    if (so.n_Last < 0xFFFF)
      ab_Cut[so.n_Last + 1] = 1;
  }
  std::vector<uint32_t> an_Starts;  // first unit of each interval, ascending
  for (uint32_t u = 0; u <= 0xFFFF; ++u)
    if (ab_Cut[u])
      an_Starts.push_back(u);
  const size_t n_Intervals = an_Starts.size();
  if (uint64_t{n_States + 1} * n_Intervals > sn_MaxEntries)
    return false;

  // Columns, interval by interval: the packed record of every state.
  std::vector<uint64_t> an_Columns(n_Intervals * n_States, 0);
  for (unsigned n_State = 1; n_State <= n_States; ++n_State)
    for (uint32_t n = an_RunStart[n_State]; n < an_RunStart[n_State + 1]; ++n)
    {
      const st_Run& so = aso_Runs[n];
      size_t n_Interval =
        static_cast<size_t>(std::lower_bound(an_Starts.begin(), an_Starts.end(), so.n_First) - an_Starts.begin());
      for (; n_Interval < n_Intervals && an_Starts[n_Interval] <= so.n_Last; ++n_Interval)
        an_Columns[n_Interval * n_States + (n_State - 1)] = sn_Pack(so.n_Target, so.n_Output);
    }

  std::vector<uint32_t> an_ClassOf(n_Intervals);
  std::vector<size_t> an_Representative;  // interval of each class
  std::unordered_multimap<uint64_t, uint32_t> o_ByHash;
  for (size_t n_Interval = 0; n_Interval < n_Intervals; ++n_Interval)
  {
    const uint64_t* pcn = &an_Columns[n_Interval * n_States];
    uint64_t n_Hash = 0xCBF29CE484222325ull;
    for (unsigned n = 0; n < n_States; ++n)
      n_Hash = (n_Hash ^ pcn[n]) * 0x100000001B3ull;
    uint32_t n_Class = static_cast<uint32_t>(an_Representative.size());
    const auto [it_First, it_Last] = o_ByHash.equal_range(n_Hash);
    for (auto it = it_First; it != it_Last; ++it)
      if (std::equal(pcn, pcn + n_States, &an_Columns[an_Representative[it->second] * n_States]))
      {
        n_Class = it->second;
        break;
      }
    if (n_Class == an_Representative.size())
    {
      an_Representative.push_back(n_Interval);
      o_ByHash.emplace(n_Hash, n_Class);
    }
    an_ClassOf[n_Interval] = n_Class;
  }
  const unsigned n_Classes = static_cast<unsigned>(an_Representative.size());

  m_aso_Steps.assign(size_t{n_States + 1} * n_Classes, st_Step{0, 0});
  for (unsigned n_Class = 0; n_Class < n_Classes; ++n_Class)
    for (unsigned n_State = 1; n_State <= n_States; ++n_State)
    {
      const uint64_t n_Packed = an_Columns[an_Representative[n_Class] * n_States + (n_State - 1)];
      m_aso_Steps[size_t{n_State} * n_Classes + n_Class] =
        st_Step{static_cast<uint32_t>(n_Packed >> 32), static_cast<uint32_t>(n_Packed)};
    }

  // Blocks of 256 units: one that lies inside one interval is the uniform
  // block of its class, shared; any other gets its own.
  std::unordered_map<uint32_t, uint32_t> o_UniformBlock;  // class -> offset
  size_t n_Interval = 0;
  for (uint32_t n_High = 0; n_High < 256; ++n_High)
  {
    const uint32_t n_Low = n_High << 8;
    while (n_Interval + 1 < n_Intervals && an_Starts[n_Interval + 1] <= n_Low)
      ++n_Interval;
    const bool b_Uniform = n_Interval + 1 == n_Intervals || an_Starts[n_Interval + 1] > n_Low + 0xFF;
    if (b_Uniform)
    {
      const uint32_t n_Class = an_ClassOf[n_Interval];
      const auto [it, b_New] = o_UniformBlock.try_emplace(n_Class, static_cast<uint32_t>(m_an_Classes.size()));
      if (b_New)
        m_an_Classes.insert(m_an_Classes.end(), 256, static_cast<uint16_t>(n_Class));
      m_an_BlockOf[n_High] = it->second;
      continue;
    }
    m_an_BlockOf[n_High] = static_cast<uint32_t>(m_an_Classes.size());
    size_t n_Walk = n_Interval;
    for (uint32_t u = n_Low; u <= n_Low + 0xFF; ++u)
    {
      while (n_Walk + 1 < n_Intervals && an_Starts[n_Walk + 1] <= u)
        ++n_Walk;
      m_an_Classes.push_back(static_cast<uint16_t>(an_ClassOf[n_Walk]));
    }
  }

  m_ab_Final.assign(n_States + 1, 0);
  m_an_UserValue.assign(n_States + 1, 0);
  // The entries' flags agree with the lists (the buffer check sees to it),
  // so no state is looked up in a list.
  for (unsigned n_State = 1; n_State <= n_States; ++n_State)
  {
    m_ab_Final[n_State] = pcco_Fsa->vb_HasStateProperty(n_State, CT_FSAState::ep_Final) ? 1 : 0;
    m_an_UserValue[n_State] = pcco_Fsa->vn_GetFinalStateUserValue(n_State);
    if (pcco_Fsa->vb_HasStateProperty(n_State, CT_FSAState::ep_Initial))
      m_n_Initial = n_State;
  }
  m_n_States = n_States;
  m_n_Classes = n_Classes;
  return true;
}

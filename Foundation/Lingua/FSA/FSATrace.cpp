#include "Foundation/Lingua/FSA/FSATrace.h"

#include "Platform/Basis/Core/ErrorManager.h"

#include <new>
#include <string>

namespace
{
// Arrays up to this many entries are kept for the next run.
constexpr size_t sn_KeptEntries = size_t{1} << 14;

template <typename T>
void sv_Empty(std::vector<T>* pao)
{
  if (pao->capacity() > sn_KeptEntries)
    std::vector<T>().swap(*pao);
  else
    pao->clear();
}
}  // namespace

void CT_FSATrace::v_Clear()
{
  sv_Empty(&m_ab_States);
  sv_Empty(&m_an_LastInto);
  sv_Empty(&m_aso_Records);
  m_n_Initial = 0;
  m_b_Broken = false;
}

void CT_FSATrace::v_Break()
{
  if (!m_b_Broken)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory");
    QLX_ADD_LOCATION();
  }
  m_b_Broken = true;
}

uint32_t CT_FSATrace::n_AddState(bool b_Initial, bool b_Final)
{
  if (m_b_Broken || m_ab_States.size() >= UINT32_MAX - 1)
  {
    v_Break();
    return 0;
  }
  try
  {
    m_an_LastInto.push_back(0);
    m_ab_States.push_back(b_Final ? eb_Final : 0);
  }
  catch (const std::bad_alloc&)
  {
    v_Break();
    return 0;
  }
  if (b_Initial && m_n_Initial + 1 == m_ab_States.size())
    ++m_n_Initial;
  return static_cast<uint32_t>(m_ab_States.size());
}

void CT_FSATrace::v_SetFinal(uint32_t n_State, bool b_Final)
{
  if (n_State == 0 || n_State > m_ab_States.size())
    return;
  uint8_t& b = m_ab_States[n_State - 1];
  b = b_Final ? (b | eb_Final) : (b & ~eb_Final);
}

void CT_FSATrace::v_AddRecord(uint32_t n_Source, uint32_t n_Unit, uint32_t n_Target)
{
  if (m_b_Broken || n_Source == 0 || n_Target == 0 || n_Source > m_ab_States.size() || n_Target > m_ab_States.size())
    return;
  if (m_aso_Records.size() >= UINT32_MAX - 1)
  {
    v_Break();
    return;
  }
  const char16_t u_Unit = static_cast<char16_t>(n_Unit <= 0xFFFF ? n_Unit : 0);
  // An exact duplicate is refused: it would win a tie at its later place.
  uint32_t& n_Last = m_an_LastInto[n_Target - 1];
  for (uint32_t n = n_Last; n != 0; n = m_aso_Records[n - 1].n_PreviousInto)
    if (m_aso_Records[n - 1].n_Source == n_Source && m_aso_Records[n - 1].u_Unit == u_Unit)
      return;
  try
  {
    m_aso_Records.push_back(st_Record{n_Source, n_Target, n_Last, u_Unit});
  }
  catch (const std::bad_alloc&)
  {
    v_Break();
    return;
  }
  n_Last = static_cast<uint32_t>(m_aso_Records.size());
  m_ab_States[n_Source - 1] |= eb_HasRecords;
}

// Records are scanned from the last: every record leaving a state is met
// before any record reaching it, so a state's choice is made when the first
// record reaching it is weighed. A state has a complete path when it is a
// final state without records or has taken a record.
bool CT_FSATrace::b_Generate(CT_UString* pco_Text) const
{
  pco_Text->vv_Clear();
  if (m_b_Broken || m_n_Initial == 0)
    return false;
  try
  {
    // By state - 1: the record taken (from 1; 0 none) and the length of the
    // output below its target.
    std::vector<uint32_t> an_Taken(m_ab_States.size(), 0);
    std::vector<uint32_t> an_Below(m_ab_States.size(), 0);
    const auto b_Complete = [&](uint32_t n_State) {
      return an_Taken[n_State - 1] != 0 || m_ab_States[n_State - 1] == eb_Final;
    };
    const auto n_Length = [&](uint32_t n_State) -> uint32_t {
      const uint32_t n_Taken = an_Taken[n_State - 1];
      return n_Taken == 0 ? 0 : an_Below[n_State - 1] + (m_aso_Records[n_Taken - 1].u_Unit != 0 ? 1 : 0);
    };
    for (size_t n = m_aso_Records.size(); n-- > 0;)
    {
      const st_Record& so = m_aso_Records[n];
      if (!b_Complete(so.n_Target))
        continue;
      const uint32_t n_Below = n_Length(so.n_Target);
      uint32_t& n_Taken = an_Taken[so.n_Source - 1];
      // The later record was weighed first and keeps a tie.
      if (n_Taken == 0 || n_Below > an_Below[so.n_Source - 1])
      {
        n_Taken = static_cast<uint32_t>(n + 1);
        an_Below[so.n_Source - 1] = n_Below;
      }
    }
    for (uint32_t n_Start = 1; n_Start <= m_n_Initial; ++n_Start)
    {
      if (!b_Complete(n_Start))
        continue;
      std::u16string o_Text;
      o_Text.reserve(n_Length(n_Start));
      for (uint32_t n_State = n_Start; an_Taken[n_State - 1] != 0;)
      {
        const st_Record& so = m_aso_Records[an_Taken[n_State - 1] - 1];
        if (so.u_Unit != 0)
          o_Text.push_back(so.u_Unit);
        n_State = so.n_Target;
      }
      *pco_Text = o_Text;
      return true;
    }
  }
  catch (const std::bad_alloc&)
  {
    CT_ErrorManager::spco_ErrorManager->v_SetError(8, u"Not enough memory");
    QLX_ADD_LOCATION();
    pco_Text->vv_Clear();
  }
  return false;
}

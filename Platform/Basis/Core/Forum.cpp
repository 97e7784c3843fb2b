#include "Platform/Basis/Core/Forum.h"

#include <algorithm>

QLX_DEFINE_TYPE_ROOT(CT_Forum)

// One speaking round, on the speaker's stack. Rounds of one forum chain from
// the innermost outwards so the destructor can tell every running round that
// its forum is gone.
struct CT_Forum::st_Round
{
  st_Round* pso_Outer;
  bool b_SpeakerDestroyed = false;
};

CT_Forum::~CT_Forum()
{
  for (st_Round* pso_Round = m_pso_Round; pso_Round != nullptr; pso_Round = pso_Round->pso_Outer)
    pso_Round->b_SpeakerDestroyed = true;

  // Leave the speakers; moved out first because a forum may listen to itself.
  const std::vector<CT_Forum*> apco_Speakers = std::move(m_apco_Speakers);
  m_apco_Speakers.clear();
  for (CT_Forum* pco_Speaker : apco_Speakers)
    pco_Speaker->b_DropListener(this);

  // Release the listeners.
  for (CT_Forum* pco_Listener : m_apco_Listeners)
    if (pco_Listener != nullptr)
      std::erase(pco_Listener->m_apco_Speakers, this);
}

void CT_Forum::vv_Update() {}

void CT_Forum::vv_Listen(CT_Forum*, unsigned, CT_ArgList) {}

unsigned CT_Forum::vn_Listen(CT_Forum*, unsigned, CT_ArgList)
{
  return 0;
}

void CT_Forum::vv_AddListener(CT_Forum* pco_Listener)
{
  if (pco_Listener == nullptr || std::ranges::find(m_apco_Listeners, pco_Listener) != m_apco_Listeners.end())
    return;
  m_apco_Listeners.push_back(pco_Listener);
  pco_Listener->m_apco_Speakers.push_back(this);
}

void CT_Forum::vv_RemoveListener(CT_Forum* pco_Listener)
{
  if (pco_Listener != nullptr && b_DropListener(pco_Listener))
    std::erase(pco_Listener->m_apco_Speakers, this);
}

bool CT_Forum::b_DropListener(CT_Forum* pco_Listener)
{
  const auto it = std::ranges::find(m_apco_Listeners, pco_Listener);
  if (it == m_apco_Listeners.end())
    return false;
  if (m_pso_Round != nullptr)
    *it = nullptr;  // keep the positions of the running rounds
  else
    m_apco_Listeners.erase(it);
  return true;
}

size_t CT_Forum::n_GetListenerCount() const
{
  return m_apco_Listeners.size() - static_cast<size_t>(std::ranges::count(m_apco_Listeners, nullptr));
}

void CT_Forum::vv_SpeakVA(CT_Forum* pco_Origin, unsigned n_Code, CT_ArgList o_Args)
{
  n_Deliver(pco_Origin, n_Code, o_Args, false);
}

unsigned CT_Forum::vn_SpeakVA(CT_Forum* pco_Origin, unsigned n_Code, CT_ArgList o_Args)
{
  return n_Deliver(pco_Origin, n_Code, o_Args, true);
}

unsigned CT_Forum::n_Deliver(CT_Forum* pco_Origin, unsigned n_Code, CT_ArgList o_Args, bool b_Ask)
{
  CT_Forum* const pco_Speaker = pco_Origin != nullptr ? pco_Origin : this;
  st_Round so_Round{m_pso_Round};
  m_pso_Round = &so_Round;

  // Listeners added during the round sit past n_Count and wait for the next.
  const size_t n_Count = m_apco_Listeners.size();
  unsigned n_Answer = 0;
  for (size_t n_Index = 0; n_Index < n_Count && n_Answer == 0; ++n_Index)
  {
    CT_Forum* const pco_Listener = m_apco_Listeners[n_Index];
    if (pco_Listener == nullptr)
      continue;
    if (b_Ask)
      n_Answer = pco_Listener->vn_Listen(pco_Speaker, n_Code, o_Args);
    else
      pco_Listener->vv_Listen(pco_Speaker, n_Code, o_Args);
    if (so_Round.b_SpeakerDestroyed)
      return n_Answer;  // `this` is gone: touch nothing of it
  }

  m_pso_Round = so_Round.pso_Outer;
  if (m_pso_Round == nullptr)
    std::erase(m_apco_Listeners, nullptr);
  return n_Answer;
}

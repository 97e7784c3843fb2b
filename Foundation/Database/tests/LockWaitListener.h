// A listener for a TM's or matrix database's lock wait: answers each round
// as the function says (the answer a lock question would give) and keeps
// the rounds heard, in order. Other notifications pass unanswered.
#pragma once

#include "Foundation/Database/MatrixDatabase/MatrixDatabase.h"
#include "Platform/Basis/Core/Forum.h"

#include <functional>
#include <utility>
#include <vector>

class CT_WaitListener : public CT_Forum
{
public:
  explicit CT_WaitListener(std::function<unsigned(unsigned)> pf) : m_pf_Answer(std::move(pf)) {}
  unsigned vn_Listen(CT_Forum*, unsigned n_Code, CT_ArgList o_Args) override
  {
    if (n_Code != CT_MatrixDatabase::sn_NotifyLockWait || o_Args.n_GetCount() != 1)
      return 0;
    const unsigned n_Round = static_cast<unsigned>(o_Args.n_GetUnsigned(0));
    m_an_Rounds.push_back(n_Round);
    return m_pf_Answer(n_Round);
  }
  std::function<unsigned(unsigned)> m_pf_Answer;
  std::vector<unsigned> m_an_Rounds;
};

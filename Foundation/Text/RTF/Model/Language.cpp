/*
 * Finds or makes the shared language objects and drops them again; both functions work on one
 * vector that is created at first use, and each hire needs exactly one matching fire.
 */
#include "Foundation/Text/RTF/Model/Language.h"

#include <vector>

namespace
{
// The registry: one object per language in use, newest last.
std::vector<CT_RTF_Language*>& sao_Languages()
{
  static std::vector<CT_RTF_Language*> sao;
  return sao;
}
}  // namespace

const CT_RTF_Language* CT_RTF_Language::spcco_Hire(int i_Language)
{
  std::vector<CT_RTF_Language*>& ao = sao_Languages();
  for (auto it = ao.rbegin(); it != ao.rend(); ++it)
    if ((*it)->m_i_Language == i_Language)
    {
      ++(*it)->m_n_References;
      return *it;
    }
  ao.push_back(new CT_RTF_Language(i_Language));
  return ao.back();
}

void CT_RTF_Language::sv_Fire(const CT_RTF_Language* pcco_Language)
{
  std::vector<CT_RTF_Language*>& ao = sao_Languages();
  for (auto it = ao.rbegin(); it != ao.rend(); ++it)
    if (*it == pcco_Language)
    {
      if (--(*it)->m_n_References == 0)
      {
        delete *it;
        // A reverse iterator's base() lies one element further on, so next(it).base() is this
        // entry itself.
        ao.erase(std::next(it).base());
      }
      return;
    }
}

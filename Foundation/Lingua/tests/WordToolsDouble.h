// A stand-in for a language's tools: stems and prefixes from small tables.
#pragma once

#include "Foundation/Lingua/Compare/WordTools.h"
#include "Platform/Basis/Strings/String.h"

#include <map>
#include <string>
#include <vector>

class CT_WordToolsDouble : public CT_WordTools
{
public:
  CT_WordToolsDouble(std::map<std::u16string, std::u16string> o_Stems, std::vector<std::u16string> ao_Prefixes)
    : m_o_Stems(std::move(o_Stems)), m_ao_Prefixes(std::move(ao_Prefixes))
  {
  }

  // The stem from the table, else the word itself.
  CT_UString* vpco_Stem(const CT_UString* pcco_Word) const override
  {
    ++m_n_Stems;
    const auto o_At = m_o_Stems.find(std::u16string(pcco_Word->o_GetText()));
    // The caller owns the returned string, also when the word has no entry and comes back
    // unchanged.
    return new CT_UString(o_At == m_o_Stems.end() ? pcco_Word->o_GetText() : std::u16string_view(o_At->second));
  }
  // The first matching prefix in list order wins. It must be shorter than the word, so that a rest
  // remains: with "un" listed, "unhappiness" gives 2 and "un" gives 0.
  unsigned vn_HasPrefix(const CT_UString* pcco_Word) const override
  {
    for (const std::u16string& o_Prefix : m_ao_Prefixes)
      if (pcco_Word->o_GetText().starts_with(o_Prefix) && o_Prefix.size() < pcco_Word->vn_GetLength())
        return static_cast<unsigned>(o_Prefix.size());
    return 0;
  }

  unsigned n_GetStemCalls() const { return m_n_Stems; }

private:
  std::map<std::u16string, std::u16string> m_o_Stems;
  std::vector<std::u16string> m_ao_Prefixes;
  // Mutable because the const vpco_Stem counts its calls, which lets a test show that no stemming
  // took place.
  mutable unsigned m_n_Stems = 0;
};

// CT_RTF_Language: a shared, counted object per language id that answers
// word questions for the text library. It knows no words: nothing is an
// abbreviation, and only a text that starts with '.' counts as an ordinal
// follower. The linguistic tools (CT_LinguisticTools) give the real answers;
// the segmentation uses those.
//
// Objects live in a registry, one per language in use: spcco_Hire finds
// (searching from the newest entry back) or makes the language's object
// and counts the hire; sv_Fire counts it down and deletes the object with
// its entry at 0. Firing an object the registry does not hold, or null,
// does nothing.
//
// Threads: one thread at a time (the registry has no lock).
#pragma once

#include "Foundation/Text/TextExport.h"

#include <cstdint>

class QLX_TEXT_API CT_RTF_Language
{
public:
  static const CT_RTF_Language* spcco_Hire(int i_Language);
  static void sv_Fire(const CT_RTF_Language* pcco_Language);

  int i_GetLanguage() const { return m_i_Language; }
  unsigned n_GetReferences() const { return m_n_References; }
  bool b_IsAbbreviation(const char16_t*) const { return false; }
  bool b_IsOrdinalFollower(const char16_t* qcuz_Text) const { return qcuz_Text && qcuz_Text[0] == u'.'; }

private:
  explicit CT_RTF_Language(int i_Language) : m_i_Language(i_Language) {}

  int32_t m_i_Language;
  uint32_t m_n_References = 1;
};

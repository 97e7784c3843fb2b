// CT_WordTools: what word compare and token diff need of a language's
// linguistic tools, stems and known prefixes.
//
// The per-language tool set implements it; word compare and token diff take
// it as an optional argument (null: no tools, plain character alignment).
// Implementations may cache (stems are asked for again and again), so one
// object is used by one thread at a time unless it says otherwise. Stems and
// prefixes must not change during an object's life: callers keep them.
#pragma once

#include "Foundation/Lingua/LinguaDLLMain.h"

#include <cstdint>

class CT_UString;

class QLX_LINGUA_API CT_WordTools
{
public:
  virtual ~CT_WordTools();

  // A new string with the stem of the word; the caller owns it. A language
  // without stemming gives a copy of the word. Never null.
  virtual CT_UString* vpco_Stem(const CT_UString* pcco_Word) const = 0;
  // The number of leading characters of the word that form a known prefix,
  // shorter than the word; 0 when it starts with none.
  virtual unsigned vn_HasPrefix(const CT_UString* pcco_Word) const = 0;
  // Tells this object from every other made in the process, also one made
  // later at the same address: a caller that keeps stems knows whose they are.
  uint64_t n_GetSerial() const { return m_n_Serial; }

protected:
  CT_WordTools() : m_n_Serial(sn_NextSerial()) {}
  CT_WordTools(const CT_WordTools&) : m_n_Serial(sn_NextSerial()) {}
  CT_WordTools& operator=(const CT_WordTools&) { return *this; }

private:
  static uint64_t sn_NextSerial();
  uint64_t m_n_Serial;
};

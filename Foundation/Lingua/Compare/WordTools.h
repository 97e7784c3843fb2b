// CT_WordTools: what word compare and token diff need of a language's
// linguistic tools, stems and known prefixes.
//
// The per-language tool set implements it; word compare and token diff take
// it as an optional argument (null: no tools, plain character alignment).
// Implementations may cache (stems are asked for again and again), so one
// object is used by one thread at a time unless it says otherwise.
#pragma once

#include "Foundation/Lingua/LinguaDLLMain.h"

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

protected:
  CT_WordTools() = default;
  CT_WordTools(const CT_WordTools&) = default;
  CT_WordTools& operator=(const CT_WordTools&) = default;
};

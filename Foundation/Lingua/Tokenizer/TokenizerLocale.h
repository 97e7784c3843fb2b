// CT_TokenizerLocale: what the tokenizer takes from the locale recognisers
// and the formatted tokens: the pattern of a locale's numbers, dates,
// times, measures or money, and the token that keeps the value a
// recognising transducer wrote.
//
// Used by the library and by the resource builder (which stores the
// recognisers of every language variant whose patterns differ from its
// language's first). Static members only; thread-safe (no state).
// Costs: building a pattern is linear in the locale's formats; making a
// token is one allocation plus the value's own parsing.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Platform/Basis/Strings/String.h"

class CT_TokenStreamPosition;

class QLX_LINGUA_API CT_TokenizerLocale
{
public:
  // The locale's pattern for type 6, 9, 10, 11 or 13 into *pco_Pattern;
  // false (the pattern empty) for another type or when the locale has none.
  static bool sb_GetPattern(CT_Token::et_Type eo_Type, unsigned n_Locale, CT_UString* pco_Pattern);
  // The case-expansion option the deterministic build gets for the type's
  // pattern (dates are matched without regard to case).
  static int si_GetOption(CT_Token::et_Type eo_Type) { return eo_Type == CT_Token::es_Date ? 1 : 0; }

  // A token of the type that keeps a value (number, date, time, measure,
  // money; any other type a formatted token without a value of its own),
  // with the surface text and positions, its value set from the output: in
  // the language's locale when b_Language, else in locale 0.
  static CT_Token* spco_CreateToken(CT_Token::et_Type eo_Type, const CT_UString* pcco_Surface,
                                    CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into,
                                    const CT_UString* pcco_Value, bool b_Language, unsigned n_Primary, unsigned n_Sub);
};

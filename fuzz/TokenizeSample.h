// For the fuzz targets of tokenizer rules: runs a tokenizer over a short
// text that exercises dates, amounts, abbreviations, quotes and ideographs,
// so that foreign automata, word lists and grouping automata all run.
#pragma once

#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Strings/String.h"

#include <cstdlib>

// Takes the parameters; aborts when the text gives no token at all or the
// token array fails its own check.
inline void sv_TokenizeSample(CT_TokenizerParameters* po_Parameters)
{
  CT_Tokenizer o_Tokenizer(po_Parameters);
  const CT_UString o_Text(
    u"On 3.4.1999, the U.N. said: \"50 % of NEW YORK's\nbudget\" \u2014 the GmbH paid \u65E5\u672C 12,50 DM for 5 km.");
  CT_StringTokenStream o_Stream(&o_Text);
  CT_TokenArray o_Tokens;
  o_Tokenizer.n_Tokenize(&o_Tokens, &o_Stream);
  if (o_Tokens.n_GetCount() == 0 || !o_Tokens.b_IsValid())
    std::abort();
}

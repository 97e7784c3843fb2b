// For the fuzz targets of tokenizer rules: runs a tokenizer over a short
// text that exercises dates, amounts, abbreviations, quotes and ideographs,
// so that foreign automata, word lists and grouping automata all run.
#pragma once

#include "Foundation/Lingua/Tokenizer/Tokenizer.h"
#include "Foundation/Lingua/Tokenizer/TokenizerParameters.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Lingua/Tokens/TokenStream.h"
#include "Platform/Basis/Strings/String.h"

#include <climits>
#include <cstdlib>
#include <string_view>

// Takes the parameters; aborts when the text gives no token at all, the
// token array fails its own check, or the tokens differ when they share
// their texts (as in a long input) or are held compactly from when each
// holds its own.
inline void sv_TokenizeSample(CT_TokenizerParameters* po_Parameters)
{
  CT_Tokenizer o_Tokenizer(po_Parameters);
  const CT_UString o_Text(
    u"On 3.4.1999, the U.N. said: \"50 % of NEW YORK's\nbudget\" \u2014 the GmbH paid \u65E5\u672C 12,50 DM for 5 km.");
  CT_TokenArray ao_Tokens[3];
  for (int k = 0; k < 3; ++k)
  {
    o_Tokenizer.v_SetShareFrom(k == 1 ? 0 : UINT_MAX);
    o_Tokenizer.v_SetCompactFrom(k == 2 ? 0 : UINT_MAX);
    CT_StringTokenStream o_Stream(&o_Text);
    o_Tokenizer.n_Tokenize(&ao_Tokens[k], &o_Stream);
  }
  const CT_TokenArray& o_Tokens = ao_Tokens[0];
  if (o_Tokens.n_GetCount() == 0 || !o_Tokens.b_IsValid() || !ao_Tokens[2].b_IsValid())
    std::abort();
  for (int k = 1; k < 3; ++k)
  {
    if (ao_Tokens[k].n_GetCount() != o_Tokens.n_GetCount())
      std::abort();
    for (unsigned n = 1; n <= o_Tokens.n_GetCount(); ++n)
    {
      const CT_Token* a = o_Tokens.pcco_GetAt(n);
      const CT_Token* b = ao_Tokens[k].pcco_GetAt(n);
      const char16_t* qcuz_A = a->qcuz_GetClass();
      const char16_t* qcuz_B = b->qcuz_GetClass();
      if (a->vpcco_GetType() != b->vpcco_GetType() || a->eo_GetType() != b->eo_GetType() ||
          a->n_GetUserType() != b->n_GetUserType() ||
          a->eo_GetClassificationMethod() != b->eo_GetClassificationMethod() ||
          a->eo_GetTokenizationMethod() != b->eo_GetTokenizationMethod() ||
          a->vpcco_GetString()->o_GetText() != b->vpcco_GetString()->o_GetText() ||
          (qcuz_A == nullptr) != (qcuz_B == nullptr) ||
          (qcuz_A && std::u16string_view(qcuz_A) != std::u16string_view(qcuz_B)))
        std::abort();
    }
  }
}

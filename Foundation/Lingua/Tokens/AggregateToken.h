// CT_AggregateToken: a token that is also the array of the tokens it groups.
//
// The tokenizer makes one when its grouping automaton recognises a run of
// tokens as one unit: the token part carries the group's type, class number
// and methods (tokenization method es_Grouped), the array part owns the
// grouped tokens in text order with a space as separator. The aggregate has
// no positions of its own: its start is its first token's, its end its last
// token's. Its surface text is rebuilt from the grouped tokens on every
// vpcco_GetString call (linear in their texts).
//
// Allocated from its own class pool; one thread at a time.
#pragma once

#include "Foundation/Lingua/LinguaExport.h"
#include "Foundation/Lingua/Tokens/Token.h"
#include "Foundation/Lingua/Tokens/TokenArray.h"
#include "Foundation/Memory/ClassPool.h"

class QLX_LINGUA_API CT_AggregateToken : public CT_Token, public CT_TokenArray
{
  QLX_TYPE(CT_AggregateToken)
  QLX_CLASS_POOL
public:
  CT_AggregateToken();
  explicit CT_AggregateToken(CT_Type* pco_Type);
  // The array part deletes the grouped tokens.
  ~CT_AggregateToken() override;

  // The grouped tokens' texts joined by the separator, rebuilt now.
  const CT_UString* vpcco_GetString() const override;
  // The first token's start and the last token's end; null when empty.
  const CT_TokenStreamPosition* vpcco_GetFrom() const override;
  const CT_TokenStreamPosition* vpcco_GetInto() const override;
  // Same run-time type, same type field and equal rebuilt texts.
  bool vb_IsEqual(const CT_Token* pcco_Other) const override;
  bool vb_IsSimilar(const CT_Token* pcco_Other) const override { return vb_IsEqual(pcco_Other); }

  static void sv_Init();
};

/*
 * Answers for text and position out of the tokens in the array part, so a change to the group
 * shows on the next call.
 */
#include "Foundation/Lingua/Tokens/AggregateToken.h"

QLX_DEFINE_TYPE(CT_AggregateToken, CT_Token)
QLX_DEFINE_CLASS_POOL(CT_AggregateToken, 64)

CT_AggregateToken::CT_AggregateToken() : CT_TokenArray(u' ')
{
  v_SetTokenizationMethod(es_Grouped);
}

CT_AggregateToken::CT_AggregateToken(CT_Type* pco_Type) : CT_TokenArray(u' ')
{
  pco_Type->v_SetPrototype(this);
}

CT_AggregateToken::~CT_AggregateToken() = default;

void CT_AggregateToken::sv_Init()
{
  static CT_AggregateToken so_Prototype(&sco_Type);
}

const CT_UString* CT_AggregateToken::vpcco_GetString() const
{
  // Aggregates live on the heap (or as the non-const prototype), so the
  // rebuild writes to an object that was never defined const.
  CT_AggregateToken* pco_This = const_cast<CT_AggregateToken*>(this);
  // The rebuild has to run before the stored string is handed out; otherwise the string could
  // still show an earlier state of the group.
  pco_This->v_Update();
  return pcco_GetString();
}

const CT_TokenStreamPosition* CT_AggregateToken::vpcco_GetFrom() const
{
  const CT_Token* pcco_First = pcco_GetAt(1);
  return pcco_First ? pcco_First->vpcco_GetFrom() : nullptr;
}

const CT_TokenStreamPosition* CT_AggregateToken::vpcco_GetInto() const
{
  // Positions start at 1, so the count is also the position of the last token.
  const CT_Token* pcco_Last = pcco_GetAt(n_GetCount());
  return pcco_Last ? pcco_Last->vpcco_GetInto() : nullptr;
}

bool CT_AggregateToken::vb_IsEqual(const CT_Token* pcco_Other) const
{
  return b_SameTypeAndText(pcco_Other);
}

#include "Foundation/Lingua/Tokenizer/TokenizerLocale.h"

bool CT_TokenizerLocale::sb_GetPattern(CT_Token::et_Type, unsigned, CT_UString* pco_Pattern)
{
  pco_Pattern->vv_Clear();
  return false;
}

CT_Token* CT_TokenizerLocale::spco_CreateToken(CT_Token::et_Type, const CT_UString* pcco_Surface,
                                               CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into,
                                               const CT_UString*, bool, unsigned, unsigned)
{
  return new CT_Token(pcco_Surface, pco_From, pco_Into);
}

/*
 * Turns a token type into the two things locale-dependent recognition needs: the regular
 * expression that finds such text, and the token object that keeps the recognised value. Both
 * functions switch over the same five types, so a new type with a value needs a case in each.
 * Nothing is kept between calls: the pattern goes into the caller's string and the new token is
 * returned to the caller.
 */
#include "Foundation/Lingua/Tokenizer/TokenizerLocale.h"

#include "Foundation/Lingua/Locale/DateTimeToRX.h"
#include "Foundation/Lingua/Locale/NumberFormatToRX.h"
#include "Foundation/Lingua/Tokens/FormattedToken.h"
#include "Foundation/Lingua/Tokens/MeasureToken.h"
#include "Foundation/Lingua/Tokens/NumericToken.h"

bool CT_TokenizerLocale::sb_GetPattern(CT_Token::et_Type eo_Type, unsigned n_Locale, CT_UString* pco_Pattern)
{
  // Cleared first so that an unsupported type does not leave the caller with the pattern of an
  // earlier call.
  pco_Pattern->vv_Clear();
  switch (eo_Type)
  {
  case CT_Token::es_Num:
    // Numbers end at a word boundary so that "12a" is not read as a number.
    CT_NumberFormatToRX::sv_NumberFormatToRX(pco_Pattern, n_Locale, true);
    break;
  case CT_Token::es_Date:
    CT_DateTimeToRX::sv_CalendarDatePatternsToRX(pco_Pattern, n_Locale);
    break;
  case CT_Token::es_Time:
    CT_DateTimeToRX::sv_TimePatternsToRX(pco_Pattern, n_Locale);
    break;
  case CT_Token::es_Measure:
    CT_NumberFormatToRX::sv_MeasureFormatToRX(pco_Pattern, n_Locale);
    break;
  case CT_Token::es_Money:
    CT_NumberFormatToRX::sv_CurrencyFormatToRX(pco_Pattern, n_Locale);
    break;
  default:
    return false;
  }
  // A format builder reports nothing itself; a pattern that is still empty is how a locale without
  // such formats is noticed.
  return !pco_Pattern->vb_IsEmpty();
}

CT_Token* CT_TokenizerLocale::spco_CreateToken(CT_Token::et_Type eo_Type, const CT_UString* pcco_Surface,
                                               CT_TokenStreamPosition* pco_From, CT_TokenStreamPosition* pco_Into,
                                               const CT_UString* pcco_Value, bool b_Language, unsigned n_Primary,
                                               unsigned n_Sub)
{
  // Held as the common formatted base, because the value is set through it after the switch,
  // whatever the type.
  CT_FormattedToken* pco_Token = nullptr;
  switch (eo_Type)
  {
  case CT_Token::es_Num:
    pco_Token = new CT_NumericToken(pcco_Surface, pco_From, pco_Into);
    break;
  case CT_Token::es_Date:
    pco_Token = new CT_DateToken(pcco_Surface, pco_From, pco_Into);
    break;
  case CT_Token::es_Time:
    pco_Token = new CT_TimeToken(pcco_Surface, pco_From, pco_Into);
    break;
  case CT_Token::es_Measure:
    pco_Token = new CT_MeasureToken(pcco_Surface, pco_From, pco_Into);
    break;
  case CT_Token::es_Money:
    pco_Token = new CT_MoneyToken(pcco_Surface, pco_From, pco_Into);
    break;
  default:
    pco_Token = new CT_FormattedToken(pcco_Surface, pco_From, pco_Into);
    break;
  }
  if (b_Language)
    pco_Token->vv_SetValue(pcco_Value, n_Primary, n_Sub);
  else
    pco_Token->vv_SetValue(pcco_Value, 0);
  return pco_Token;
}

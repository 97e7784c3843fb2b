/*
 * Splits a recognised measure or amount of money into its number and the text beside it, and
 * writes it again for a locale. In both classes vv_SetValue lets sv_FindExtra find the two parts,
 * has v_ComputeValue work out the number and then decides whether the token is valid. A measure
 * holds either a known unit or, for an unknown one, its own unit text; comparing and formatting
 * branch on which it is. The public format methods of the measure choose unit and value, and
 * v_FormatInternal does the writing, falling back to the surface text when it cannot.
 */
#include "Foundation/Lingua/Tokens/MeasureToken.h"

#include "Platform/Basis/Locale/LocaleInfo.h"

#include <algorithm>
#include <cmath>

QLX_DEFINE_TYPE(CT_MeasureToken, CT_NumericToken)
QLX_DEFINE_TYPE(CT_MoneyToken, CT_NumericToken)
QLX_DEFINE_CLASS_POOL(CT_MeasureToken, 64)
QLX_DEFINE_CLASS_POOL(CT_MoneyToken, 64)

using PU = CT_PhysicalUnit;

CT_MeasureToken::CT_MeasureToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                                 CT_TokenStreamPosition* pco_Into)
  : CT_NumericToken(pcco_String, pco_From, pco_Into)
{
}

CT_MeasureToken::CT_MeasureToken(CT_Type* pco_Type) : CT_NumericToken(pco_Type) {}

CT_MeasureToken::~CT_MeasureToken()
{
  // The token owns its unit text; it is null for a known unit.
  delete m_pco_UnitText;
}

void CT_MeasureToken::sv_Init()
{
  static CT_MeasureToken so_Prototype(&sco_Type);
}

void CT_MeasureToken::vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale)
{
  // A token can be given a value more than once, so the text of the previous one is freed and
  // cleared before anything else is decided.
  delete m_pco_UnitText;
  m_pco_UnitText = nullptr;
  const std::u16string_view o_Value = pcco_Value ? pcco_Value->o_GetText() : std::u16string_view();
  unsigned n_NumberStart = 0, n_NumberEnd = 0, n_ExtraStart = 0, n_ExtraEnd = 0;
  sv_FindExtra(o_Value, &n_NumberStart, &n_NumberEnd, &n_ExtraStart, &n_ExtraEnd);
  // The ends are exclusive. In "5 kg" the number ends at 1 and the unit starts at 2, so there is a
  // blank; in "5kg" both are 1 and there is none.
  m_b_Blank = n_NumberEnd < n_ExtraStart;
  const CT_UString o_Number(o_Value.substr(n_NumberStart, n_NumberEnd - n_NumberStart));
  // Has to come before the b_IsValid test below, which asks whether this number could be read.
  v_ComputeValue(&o_Number, n_Locale);
  v_SetFormat(pcco_Value);
  m_eo_Unit = PU::es_NoUnit;
  if (!b_IsValid())
    return;
  const std::u16string_view o_Extra = o_Value.substr(n_ExtraStart, n_ExtraEnd - n_ExtraStart);
  m_eo_Unit = PU::seo_Find(o_Extra, n_Locale);
  // An unknown unit is kept as text only when it directly follows the number. After a blank, or
  // with no text at all, the token becomes invalid instead.
  if (m_eo_Unit == PU::es_NoUnit && !o_Extra.empty() && !m_b_Blank)
    m_pco_UnitText = new CT_UString(o_Extra);
  else if (m_eo_Unit == PU::es_NoUnit)
    v_Invalidate();
}

bool CT_MeasureToken::b_SameKind(const CT_MeasureToken* pcco_Other) const
{
  // A unit text matches only the same text; a token with a unit text and one with a known unit are
  // of different kinds.
  if (m_pco_UnitText || pcco_Other->m_pco_UnitText)
    return m_pco_UnitText && pcco_Other->m_pco_UnitText && *m_pco_UnitText == pcco_Other->m_pco_UnitText->o_GetText();
  const PU::et_Type eo_Type = PU::seo_GetType(m_eo_Unit);
  if (eo_Type != PU::seo_GetType(pcco_Other->m_eo_Unit))
    return false;
  // Two ratios must have the very same unit, while for other types a common type is enough.
  return eo_Type != PU::es_Ratio || m_eo_Unit == pcco_Other->m_eo_Unit;
}

bool CT_MeasureToken::vb_IsSimilar(const CT_Token* pcco_Other) const
{
  if (!pcco_Other || !pcco_Other->vpv_IsA(vpcco_GetType()) || !b_IsValid())
    return CT_NumericToken::vb_IsSimilar(pcco_Other);
  const CT_MeasureToken* pcco =
    static_cast<const CT_MeasureToken*>(pcco_Other->vpv_IsKindOf(CT_MeasureToken::spcco_GetType()));
  if (!pcco || !pcco->b_IsValid())
    return CT_NumericToken::vb_IsSimilar(pcco_Other);
  // Values of different kinds cannot be compared, so only equality is left.
  if (!b_SameKind(pcco))
    return vb_IsEqual(pcco_Other);
  // Both have the same unit text here, so comparing the numbers is enough and no conversion is
  // needed.
  if (m_pco_UnitText)
    return CT_NumericToken::vb_IsSimilar(pcco_Other);
  // Both values go to the canonical unit of their common type first, so measures in different
  // units can still be similar.
  const PU::et_Unit eo_Canonical = PU::seo_CanonicalUnit(PU::seo_GetType(m_eo_Unit));
  return sb_ValueIsSimilar(PU::sr_Convert(r_GetValue(), m_eo_Unit, eo_Canonical),
                           PU::sr_Convert(pcco->r_GetValue(), pcco->m_eo_Unit, eo_Canonical));
}

void CT_MeasureToken::v_FormatInternal(unsigned n_Locale, PU::et_Unit eo_Unit, double r_Value, char16_t u_Group,
                                       char16_t u_Decimal, CT_UString* pco_Out) const
{
  // A number too large for a double has no figure to write.
  if (!b_IsValid() || !std::isfinite(r_Value))
  {
    *pco_Out = *vpcco_GetString();
    return;
  }
  const char16_t* qcuz_Unit = nullptr;
  bool b_Blank = false;
  // Here the unit is the token's own text and b_Blank stays false, which fits vv_SetValue: it
  // keeps such a text only when no blank was found.
  if (eo_Unit == PU::es_NoUnit)
    qcuz_Unit = qcuz_GetUnitString();
  else
  {
    qcuz_Unit = PU::sqcuz_GetPreferredAbbreviation(eo_Unit, &b_Blank);
    if (!qcuz_Unit)
    {
      // A unit without an abbreviation is written with its name, which gets a blank in any case.
      // An abbreviation gets one when the unit asks for it or the source had one.
      qcuz_Unit = PU::sqcuz_GetName(eo_Unit);
      b_Blank = true;
    }
    else
      b_Blank = b_Blank || m_b_Blank;
  }
  if (!qcuz_Unit)
  {
    *pco_Out = *vpcco_GetString();
    return;
  }
  unsigned n_Digits = n_FractionalDigits();
  unsigned n_LocaleDigits = 0;
  // Converting can produce a fraction the source did not have, so the locale's digit count serves
  // as a minimum: 0 source digits and 2 of the locale give 2, while 3 and 2 stay at 3. If the
  // lookup fails, the source's count is used.
  if (eo_Unit != m_eo_Unit && CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_IDIGITS, &n_LocaleDigits))
    n_Digits = std::max(n_Digits, n_LocaleDigits);
  // A number that keeps its unit is written from its text: through a double
  // it would lose fraction digits beyond six and digits beyond fifteen.
  if (eo_Unit == m_eo_Unit && r_Value == r_GetValue())
    sv_FormatInternal(pcco_GetCanonicalValue()->o_GetText(), n_Locale, u_Group, u_Decimal, n_Digits, pco_Out);
  else
    sv_FormatInternal(r_Value, n_Locale, u_Group, u_Decimal, n_Digits, pco_Out);
  // A written plus is put back unless the value has become negative, as happens when +10 °F turns
  // into about -12.2 °C.
  if (u_GetSign() == u'+' && r_Value >= 0.0)
    pco_Out->v_Insert(0, u'+');
  if (b_Blank)
    pco_Out->v_Append(u' ');
  pco_Out->v_Append(std::u16string_view(qcuz_Unit));
}

void CT_MeasureToken::vv_Format(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const
{
  if (!b_IsValid())
  {
    *pco_Out = *vpcco_GetString();
    return;
  }
  // There is nothing to convert for a unit known only as text, so this is settled before the
  // locale is examined.
  if (m_pco_UnitText)
  {
    v_FormatInternal(n_Locale, PU::es_NoUnit, r_GetValue(), u_Group, u_Decimal, pco_Out);
    return;
  }
  unsigned n_Country = 0;
  // The country code itself is not used; the lookup serves as a test that the locale's data can be
  // read.
  if (!CT_LocaleInfo::sb_LocaleIsInstalled(n_Locale) ||
      !CT_LocaleInfo::sb_GetLocaleInfo(n_Locale, CT_LocaleInfo::eo_ICOUNTRY, &n_Country))
  {
    *pco_Out = *vpcco_GetString();
    return;
  }
  // Starts as the token's own unit, which stands if the conversion does not set another.
  PU::et_Unit eo_Result = m_eo_Unit;
  const double r_Value = PU::sr_Convert(r_GetValue(), m_eo_Unit, n_Locale, &eo_Result);
  v_FormatInternal(n_Locale, eo_Result, r_Value, u_Group, u_Decimal, pco_Out);
}

void CT_MeasureToken::v_FormatToSystem(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, PU::et_System eo_System,
                                       CT_UString* pco_Out) const
{
  if (!b_IsValid())
  {
    *pco_Out = *vpcco_GetString();
    return;
  }
  if (m_pco_UnitText)
  {
    v_FormatInternal(n_Locale, PU::es_NoUnit, r_GetValue(), u_Group, u_Decimal, pco_Out);
    return;
  }
  PU::et_Unit eo_Result = m_eo_Unit;
  // The caller names the system of units here, instead of leaving the choice to the locale.
  const double r_Value = PU::sr_Convert(r_GetValue(), m_eo_Unit, eo_System, n_Locale, &eo_Result);
  v_FormatInternal(n_Locale, eo_Result, r_Value, u_Group, u_Decimal, pco_Out);
}

void CT_MeasureToken::v_FormatKeepUnit(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal,
                                       CT_UString* pco_Out) const
{
  // Passing the token's own unit and value makes v_FormatInternal write from the canonical text.
  // The check for an invalid token is made there too.
  v_FormatInternal(n_Locale, m_eo_Unit, r_GetValue(), u_Group, u_Decimal, pco_Out);
}

CT_MoneyToken::CT_MoneyToken(const CT_UString* pcco_String, CT_TokenStreamPosition* pco_From,
                             CT_TokenStreamPosition* pco_Into)
  : CT_NumericToken(pcco_String, pco_From, pco_Into)
{
}

CT_MoneyToken::CT_MoneyToken(CT_Type* pco_Type) : CT_NumericToken(pco_Type) {}

CT_MoneyToken::~CT_MoneyToken() = default;

void CT_MoneyToken::sv_Init()
{
  static CT_MoneyToken so_Prototype(&sco_Type);
}

void CT_MoneyToken::vv_SetValue(const CT_UString* pcco_Value, unsigned n_Locale)
{
  const std::u16string_view o_Value = pcco_Value ? pcco_Value->o_GetText() : std::u16string_view();
  unsigned n_NumberStart = 0, n_NumberEnd = 0, n_ExtraStart = 0, n_ExtraEnd = 0;
  sv_FindExtra(o_Value, &n_NumberStart, &n_NumberEnd, &n_ExtraStart, &n_ExtraEnd);
  m_o_Currency = o_Value.substr(n_ExtraStart, n_ExtraEnd - n_ExtraStart);
  // "5€" has its number at 0, so it comes first, and with both bounds at 1 there is no blank. In
  // "$ 5" the number starts at 2 and the currency ends at 1, so the currency comes first with a
  // blank.
  m_b_NumberFirst = n_NumberStart == 0;
  m_b_Blank = m_b_NumberFirst ? n_NumberEnd < n_ExtraStart : n_ExtraEnd < n_NumberStart;
  const CT_UString o_Number(o_Value.substr(n_NumberStart, n_NumberEnd - n_NumberStart));
  v_ComputeValue(&o_Number, n_Locale);
  v_SetFormat(pcco_Value);
  // An amount needs both a number and a currency. If either is missing, the currency is cleared
  // too, so that no half-read amount remains; the format is kept.
  if (!b_IsValid() || m_o_Currency.vb_IsEmpty() || o_Number.vb_IsEmpty())
  {
    v_Invalidate();
    m_o_Currency.vv_Clear();
  }
}

void CT_MoneyToken::vv_Format(unsigned n_Locale, char16_t u_Group, char16_t u_Decimal, CT_UString* pco_Out) const
{
  if (!b_IsValid())
  {
    *pco_Out = *vpcco_GetString();
    return;
  }
  CT_UString o_Number;
  // The qualified call formats the bare number; an unqualified one would come back to this
  // override without end.
  CT_NumericToken::vv_Format(n_Locale, u_Group, u_Decimal, &o_Number);
  pco_Out->vv_Clear();
  if (m_b_NumberFirst)
  {
    pco_Out->v_Append(o_Number);
    if (m_b_Blank)
      pco_Out->v_Append(u' ');
    pco_Out->v_Append(m_o_Currency);
  }
  else
  {
    pco_Out->v_Append(m_o_Currency);
    if (m_b_Blank)
      pco_Out->v_Append(u' ');
    pco_Out->v_Append(o_Number);
  }
}
